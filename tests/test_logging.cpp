// Log-line formatters, the console and trace file sinks, and the trace level.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "vorn.h"
#include "vorn_log.h"

namespace fs = std::filesystem;
using vorn::logging::MAIN_LOGGER;
using vorn::logging::TRACE_LOGGER;

namespace {

// Every field the trace formatter prints is fixed, so the expected lines can be written out in
// full; only severity and message vary.
plog::Record MakeRecord(plog::Severity severity, const std::string& message) {
    plog::Record record;
    record.seconds = 1704067509;  // 2024-01-01 00:05:09 UTC
    record.millis = 7;
    record.severity = severity;
    record.func = "vorn::ReadJsonFile";
    record.line = 123;
    record.message = message;
    return record;
}

// Reads the bytes unchanged, a byte order mark included; a file that cannot be opened reads as an
// empty text.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Flushes first so that records still buffered are included, and rewinds so that each call returns
// everything written since the file was created.
std::string ReadAll(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) text.append(buffer, n);
    return text;
}

// Both loggers on a temporary console file and a temporary trace file.
class Loggers : public ::testing::Test {
protected:
    // TZ is set to UTC so the printed timestamps do not depend on the machine; mkdtemp fills in
    // the X characters of pattern in place.
    void SetUp() override {
        setenv("TZ", "UTC0", 1);
        tzset();
        char pattern[] = "/tmp/quorvex-log-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // A temporary file takes the console's place and is removed when closed.
        console_ = std::tmpfile();
        ASSERT_NE(console_, nullptr);
    }
    // The loggers are shut down before the console file is closed, since both sinks write to it.
    void TearDown() override {
        vorn::logging::ShutdownLoggers();
        std::fclose(console_);
        fs::remove_all(dir_);
    }
    // The trace file's warnings go to the console file too.
    void Init(bool colour, const std::string& tracePath = "") {
        // An empty tracePath selects the default trace file in the test directory.
        const std::string path = tracePath.empty() ? TracePath() : tracePath;
        vorn::logging::InitLoggers(std::make_shared<vorn::logging::ColorConsoleSink>(console_, colour),
                                   std::make_shared<vorn::logging::TraceFileSink>(path, console_, colour));
    }
    std::string TracePath() const { return (dir_ / "quorvex.trace.log").string(); }

    fs::path dir_;
    std::FILE* console_ = nullptr;
};

}  // namespace

TEST(Formatters, TraceLinePerSeverity) {
    // This test has no fixture, so it sets the time zone itself.
    setenv("TZ", "UTC0", 1);
    tzset();
    // Info and debug lines carry only stamp and message. The other severities add a tag padded to
    // five characters, then the function name with the line.
    const std::string stamp = "[2024-01-01 00:05:09.007]  ";
    const struct {
        plog::Severity severity;
        std::string line;
    } cases[] = {
        {plog::fatal, stamp + "FATAL [vorn::ReadJsonFile@123] m\n"},
        {plog::error, stamp + "ERROR [vorn::ReadJsonFile@123] m\n"},
        {plog::warning, stamp + "WARN  [vorn::ReadJsonFile@123] m\n"},
        {plog::info, stamp + "m\n"},
        {plog::debug, stamp + "m\n"},
        {plog::verbose, stamp + "VERB  [vorn::ReadJsonFile@123] m\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(plog::VornTxtFormatter::format(MakeRecord(c.severity, "m")), c.line);
    // A message that already ends in a newline still gets one more.
    EXPECT_EQ(plog::VornTxtFormatter::format(MakeRecord(plog::info, "two\n")), stamp + "two\n\n");
    EXPECT_EQ(plog::VornTxtFormatter::header(), "");
    // The console formatter prints the message and a newline, with no stamp or severity.
    EXPECT_EQ(plog::VornFormatter::format(MakeRecord(plog::error, "console")), "console\n");
}

// FunctionName keeps the qualified name from a full signature. It drops the return type, the
// parameter list, a trailing "[with ...]" part and a lambda suffix, and keeps class template
// arguments. Operator names keep their symbols even when these are angle brackets or an arrow. A
// text without parentheses comes back whole, and a null pointer gives an empty text.
TEST(Formatters, FunctionNameFromSignature) {
    using vorn::logging::FunctionName;
    EXPECT_EQ(FunctionName("int vorn::NvmeAdminCommand(NVME_ID, const std::string&)"), "vorn::NvmeAdminCommand");
    EXPECT_EQ(FunctionName("void vorn::ReadJsonFile(const string&, Json::Value&)"), "vorn::ReadJsonFile");
    EXPECT_EQ(FunctionName("int main(int, char**)"), "main");
    EXPECT_EQ(FunctionName("std::map<int, int> Build()"), "Build");
    EXPECT_EQ(FunctionName("std::string vorn::ToHex(T) [with T = int; std::string = std::__cxx11::basic_string<char>]"),
              "vorn::ToHex");
    EXPECT_EQ(FunctionName("void vorn::Table<A, N>::Walk() [with A = int; int N = 3]"), "vorn::Table<A, N>::Walk");
    EXPECT_EQ(FunctionName("std::vector<std::pair<int, int> > vorn::Pairs()"), "vorn::Pairs");
    EXPECT_EQ(FunctionName("std::ostream& vorn::operator<<(std::ostream&, const X&)"), "vorn::operator<<");
    EXPECT_EQ(FunctionName("T* vorn::Handle::operator->() const"), "vorn::Handle::operator->");
    EXPECT_EQ(FunctionName("bool vorn::Row::operator>(const Row&) const"), "vorn::Row::operator>");
    EXPECT_EQ(FunctionName("vorn::F()::<lambda(int)>"), "vorn::F");
    EXPECT_EQ(FunctionName("Odd"), "Odd");
    EXPECT_EQ(FunctionName(nullptr), "");
}

TEST_F(Loggers, ConsoleWithoutTerminalHasNoEscapes) {
    Init(false);
    VLOG_FATAL("f");
    VLOG_ERROR("e {} {0}");
    VLOG_INFO("i");
    // With colour off, the console gets each message and a newline, and the braces come out as
    // written.
    EXPECT_EQ(ReadAll(console_), "f\ne {} {0}\ni\n");
    // The trace logger gets the text unchanged too: never read as a format string.
    EXPECT_NE(ReadFile(TracePath()).find("] e {} {0}\n"), std::string::npos);
}

TEST_F(Loggers, ConsoleOnTerminalIsColouredBySeverity) {
    // With colour on, each line except the info line opens with a sequence for its severity. Every
    // line, the info line included, is followed by the same reset sequence.
    Init(true);
    VLOG_FATAL("f");
    VLOG_ERROR("e");
    VLOG_WARNING("w");
    VLOG_INFO("i");
    const std::string reset = "\x1b[0m\x1b[0K";
    EXPECT_EQ(ReadAll(console_), "\x1b[97m\x1b[41mf\n" + reset + "\x1b[91me\n" + reset + "\x1b[93mw\n" + reset + "i\n" + reset);
}

// The byte order mark is written only when the file is new. The second Init reopens the same path
// and appends without writing the mark again.
TEST_F(Loggers, TraceFileBeginsWithByteOrderMarkOnce) {
    Init(false);
    EXPECT_FALSE(fs::exists(TracePath()));  // opened only by the first record
    VLOG_INFO("first");
    // VTRACE_INFO reaches the trace file only, as the console check at the end shows.
    VTRACE_INFO("trace only");
    vorn::logging::ShutdownLoggers();
    Init(false);
    VLOG_ERROR("second");
    const std::string text = ReadFile(TracePath());
    // The function name in the error line is the test body, the member function gtest generates
    // for this test.
    const std::regex expected(
        "\xEF\xBB\xBF\\[[-0-9: .]{23}\\]  first\n"
        "\\[[-0-9: .]{23}\\]  trace only\n"
        "\\[[-0-9: .]{23}\\]  ERROR \\[Loggers_TraceFileBeginsWithByteOrderMarkOnce_Test::TestBody@\\d+\\] second\n");
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
    EXPECT_EQ(ReadAll(console_), "first\nsecond\n");  // the trace-only record is not on the console
}

TEST_F(Loggers, TraceFileCanMove) {
    Init(false);
    VLOG_INFO("before");
    const std::string moved = (dir_ / "logs.trace").string();
    // Records after the switch go to the new file, which gets its own byte order mark, while the
    // old file keeps what it had.
    vorn::logging::SetTraceFileName(moved);
    VLOG_INFO("after");
    EXPECT_NE(ReadFile(TracePath()).find("before"), std::string::npos);
    EXPECT_EQ(ReadFile(TracePath()).find("after"), std::string::npos);
    EXPECT_EQ(ReadFile(moved).substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(ReadFile(moved).find("after"), std::string::npos);
}

// The sink does not open the path when it is a symbolic link. The target keeps its text, the
// record is missing from the trace file, and the failure is printed on the console ahead of the
// record.
TEST_F(Loggers, TraceFileIsNotOpenedThroughASymbolicLink) {
    const std::string target = (dir_ / "elsewhere").string();
    std::ofstream(target) << "kept";
    fs::create_symlink(target, TracePath());
    Init(false);
    VLOG_INFO("lost");
    EXPECT_EQ(ReadFile(target), "kept");
    // Lost, but not silently.
    EXPECT_EQ(ReadAll(console_),
              "Failed to open trace file: " + TracePath() + " (Too many levels of symbolic links)\nlost\n");
}

// A failing path is reported once, at the first record that tries to open it. It is not reported
// again until SetTraceFileName names another path, and a path that opens ends the reports. With
// colour on, the report is in the warning colour and followed by the reset.
TEST_F(Loggers, TraceFileThatCannotBeOpenedIsReportedOncePerPath) {
    const fs::path gone = dir_ / "gone";
    fs::create_directory(gone);
    const std::string first = (gone / "quorvex.trace.log").string();
    Init(true, first);
    fs::remove(gone);  // the directory disappears before the first record
    VLOG_INFO("one");
    VLOG_ERROR("two");
    const std::string second = (dir_ / "missing" / "other.log").string();
    vorn::logging::SetTraceFileName(second);
    VLOG_INFO("three");
    VLOG_INFO("four");
    vorn::logging::SetTraceFileName(TracePath());
    VLOG_INFO("five");
    const std::string warning = "\x1b[93m", reset = "\x1b[0m\x1b[0K", red = "\x1b[91m";
    const auto notFound = [&](const std::string& path) {
        return warning + "Failed to open trace file: " + path + " (No such file or directory)\n" + reset;
    };
    EXPECT_EQ(ReadAll(console_), notFound(first) + "one\n" + reset + red + "two\n" + reset + notFound(second) +
                                     "three\n" + reset + "four\n" + reset + "five\n" + reset);
    EXPECT_NE(ReadFile(TracePath()).find("]  five\n"), std::string::npos);
}

TEST_F(Loggers, TraceFileThatCannotBeWrittenIsReportedOnce) {
    // /dev/full opens, but every write to it fails for lack of space. The failure is reported
    // once, at the first record, and not again for the second.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    Init(false, "/dev/full");
    VLOG_INFO("one");
    VLOG_WARNING("two");
    EXPECT_EQ(ReadAll(console_), "Failed to write to trace file: /dev/full (No space left on device)\none\ntwo\n");
}

// With an empty trace file name, nothing is opened and nothing is reported.
TEST_F(Loggers, NoTraceFileNoWarning) {
    Init(false);
    vorn::logging::SetTraceFileName("");  // as the tests' log capture has it
    VLOG_INFO("console only");
    EXPECT_EQ(ReadAll(console_), "console only\n");
    EXPECT_FALSE(fs::exists(TracePath()));
}

// The default level is info, so the first debug record is dropped. Each TraceLog call sets both
// loggers to its level and announces this on the console with the file and line it was given; at
// debug, verbose records stay hidden.
TEST_F(Loggers, TraceLevelSetsBothLoggers) {
    Init(false);
    VLOG_DEBUG("hidden");
    vorn::TraceLogDebug("file.cpp", 12);
    EXPECT_EQ(vorn::logging::GetMaxSeverity(TRACE_LOGGER), plog::debug);
    EXPECT_EQ(vorn::logging::GetMaxSeverity(MAIN_LOGGER), plog::debug);
    VLOG_DEBUG("shown");
    VLOG_VERBOSE("not at debug");
    vorn::TraceLogVerbose("file.cpp", 13);
    VLOG_VERBOSE("verbose");
    vorn::TraceLogInfo("file.cpp", 14);
    VLOG_DEBUG("hidden again");
    EXPECT_EQ(ReadAll(console_),
              "Trace logging set to DEBUG level in file file.cpp @line 12\nshown\n"
              "Trace logging set to VERBOSE level in file file.cpp @line 13\nverbose\n"
              "Trace logging set to INFO level in file file.cpp @line 14\n");
    const std::string trace = ReadFile(TracePath());
    EXPECT_NE(trace.find("]  shown\n"), std::string::npos);
    // The records logged while the level was above debug reach neither sink.
    EXPECT_EQ(trace.find("hidden"), std::string::npos);
}

TEST(LoggersAbsent, StatementsAreDroppedBeforeSetUp) {
    // Once the loggers are shut down, ShouldLog refuses even fatal records, and a log statement
    // writes nowhere without failing.
    vorn::logging::ShutdownLoggers();
    EXPECT_FALSE(vorn::logging::ShouldLog(MAIN_LOGGER, plog::fatal));
    VLOG_ERROR("nowhere");
}
