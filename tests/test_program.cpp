// The whole program as a process (tests/program/quorvex_test_program): the
// command line, the command file and settings checks, drive selection, the
// log directory and trace file, the console lines, the end line and the exit
// status.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fake_host_tree.h"
#include "program_run.h"
#include "vorn_definitions.h"

namespace fs = std::filesystem;

namespace {

using vorn_test::FakeHostTree;
using vorn_test::ProgramRun;
using vorn_test::ReadWholeFile;

// Byte sequence the trace file must start with, directly followed by "[" (checked in
// TraceFileFollowsTheLogDirectory).
const std::string BOM = "\xEF\xBB\xBF";
// Name of the trace file, looked for in the working directory or in the log directory given with
// -d.
const std::string TRACE = "quorvex.trace.log";

// Reads an expected text from the directory named by the QUORVEX_GOLDEN_DIR build macro.
std::string Golden(const std::string& name) {
    return ReadWholeFile(std::string(QUORVEX_GOLDEN_DIR) + "/" + name);
}

// A command file of the type holding every member the type requires.
Json::Value FullCommandFile(const std::string& type) {
    // Any type other than "read" or "self-test" gets the sanitize list, so "sanitize" and unknown
    // types alike get every sanitize member.
    const std::vector<std::string>& required =
        type == "read" ? READINFO_PARAMETERS : (type == "self-test" ? SELFTEST_PARAMETERS : SANITIZE_PARAMETERS);
    Json::Value file;
    file["command type"] = type;
    // Every required member starts as false, which is enough for members read as booleans.
    for (const std::string& name : required) file[name] = false;
    // Set after the loop, so a string replaces the false the loop may have given it.
    file["short description"] = "test run";
    // isMember keeps text members the type does not require out of the file: assigning file[text]
    // would add them.
    for (const char* text : {"compare file", "rules file", "compare type", "sanitize type"}) {
        if (file.isMember(text)) file[text] = "";
    }
    return file;
}

// The document is taken by value, so the caller's full file stays unchanged.
Json::Value Without(Json::Value file, const std::vector<std::string>& names) {
    for (const std::string& name : names) file.removeMember(name);
    return file;
}

// One run: a fake host tree standing for "/" and a working directory.
struct Workspace : vorn_test::ProgramWorkspace {
    // The expected console: {BANNER}, {USAGE}, {HELP}, {CWD} and {ROOT} (the host tree) expanded.
    std::string Expand(std::string text) const {
        // The date stays as the {DATE} token, the same token Console puts in place of the build
        // date, so the two texts compare equal.
        const std::string banner = APPHEADER_LINE + "\n " + APP_NAME + " " + APP_VERSION + " - {DATE} - " +
                                   APP_COPYRIGHT + " - website: " + APP_SITE + "\n" + APPHEADER_LINE + "\n";
        const std::pair<std::string, std::string> tokens[] = {
            {"{BANNER}", banner}, {"{USAGE}", Golden("usage.txt")}, {"{HELP}", Golden("help.txt")}, {"{CWD}", Cwd()},
            {"{ROOT}", host.Root()}};
        for (const auto& [token, value] : tokens) {
            // The search resumes after the inserted value, so a value is never searched for tokens
            // again and a value that holds its own token cannot loop forever.
            for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size())) {
                text.replace(at, token.size(), value);
            }
        }
        return text;
    }
};

// The console with the build date of the banner replaced by {DATE}.
std::string Console(const ProgramRun& run) {
    std::string text = run.console;
    const std::string before = " " + APP_VERSION + " - ";
    const auto at = text.find(before);
    // Replaces the 19 characters after " <version> - " only when the console is long enough to
    // hold them; a console without a banner is left as it is.
    if (at != std::string::npos && text.size() >= at + before.size() + 19) text.replace(at + before.size(), 19, "{DATE}");
    return text;
}

// The last line of the console: the end line of every run but -h and -u.
std::string EndLine(const ProgramRun& run) {
    // Built from the run's own status: status 16 gives "[FAIL] quorvex returned 16\n", status 0
    // the PASS line.
    return run.status == 0 ? "[PASS] quorvex returned 0\n" : "[FAIL] quorvex returned " + std::to_string(run.status) + "\n";
}

// Start of the console of a run that reaches its command; drive "1" gives the line "/dev/nvme1".
std::string StartUpLines(const std::string& drive) {
    return "{BANNER} Command file:   {CWD}/read.cmd.json\n NVMe:            /dev/nvme" + drive + "\n";
}

std::string UsageError(const std::string& messageLines) {
    // Callers add the blank line themselves where the program prints one, as after the "Invalid
    // parameter" lines.
    return "{USAGE}USAGE ERROR\n" + messageLines;
}

// Not an exit status: it marks a case whose status is not compared.
constexpr int ANY_STATUS = -1;  // a run that reaches its command: the command decides

struct Case {
    const char* name;
    std::function<void(Workspace&)> setUp;
    std::vector<std::string> arguments;
    int status;           // ANY_STATUS: reaches the command
    std::string console;  // the whole console before the end line (0: -h, -u, no end line); ANY_STATUS: its beginning
    // Run after the console checks against the same workspace, to look at files the run left
    // behind.
    std::function<void(const Workspace&)> check = nullptr;  // what the run left behind
};

void WithReadFile(Workspace& w) {
    // Drive "0" is added so that checks after the command file find a drive.
    w.CommandFile("read.cmd.json", FullCommandFile("read")).Drive("0");
}

void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh workspace for each case, so no file or directory carries over between cases.
        Workspace w;
        if (c.setUp) c.setUp(w);
        const ProgramRun run = w.Run(c.arguments);
        // Nothing may reach the error stream in any case; every message is expected on the
        // console.
        EXPECT_EQ(run.errors, "");
        const std::string console = Console(run);
        const std::string expected = w.Expand(c.console);
        // With ANY_STATUS only the expected beginning and the end line are compared, since the
        // command's own output in between is not fixed here.
        if (c.status == ANY_STATUS) {
            const std::string end = EndLine(run);
            EXPECT_EQ(console.substr(0, expected.size()), expected);
            // std::min keeps the offset valid when the console is shorter than the end line; the
            // comparison then fails instead of throwing.
            EXPECT_EQ(console.substr(console.size() - std::min(console.size(), end.size())), end);
        } else {
            EXPECT_EQ(run.status, c.status);
            // Status 0 runs (-h, -u) print no end line; every other status has EndLine appended to
            // the expected text.
            EXPECT_EQ(console, c.status == 0 ? expected : expected + EndLine(run));
        }
        if (c.check) c.check(w);
    }
}

}  // namespace

// Command-line refusals end with status 16 after all the arguments are read; a value option with
// no value is refused before the banner is printed.
TEST(Program, HelpUsageAndCommandLineRefusals) {
    // With no arguments the command file is read.cmd.json; a first argument such as "run" gives
    // run.cmd.json.
    const std::string missingRead = "Did not find command file: read.cmd.json\n\n";
    RunCases({
        {"-h", nullptr, {"-h"}, 0, "{HELP}"},
        {"--help", nullptr, {"--help"}, 0, "{HELP}"},
        {"-u", nullptr, {"-u"}, 0, "{USAGE}"},
        {"--usage after a -v", nullptr, {"read", "-v", "--usage"}, 0, "{USAGE}"},
        {"-h ends reading: -z is not reported", nullptr, {"read", "-z", "-h"}, 0, "{HELP}"},
        {"unrecognised options, reported after the banner in order", nullptr, {"read", "-z", "-y"}, 16,
         "{BANNER}" + UsageError("Invalid parameter on command line: '-z'\nInvalid parameter on command line: '-y'\n\n")},
        {"no joined, grouped or prefix forms", nullptr, {"read", "--nvme=0", "-n0", "-vx", "-rules", "--Help"}, 16,
         "{BANNER}" + UsageError("Invalid parameter on command line: '--nvme=0'\n"
                                 "Invalid parameter on command line: '-n0'\n"
                                 "Invalid parameter on command line: '-vx'\n"
                                 "Invalid parameter on command line: '-rules'\n"
                                 "Invalid parameter on command line: '--Help'\n\n")},
        {"a command file name after an option", nullptr, {"-n", "1", "selftest"}, 16,
         "{BANNER}" + UsageError("Invalid parameter on command line: 'selftest'\n\n")},
        {"a value option at the end", nullptr, {"read", "-n"}, 16, UsageError("-n is missing a value\n")},
        {"a long value option at the end", nullptr, {"read", "-d", "logs", "--samples"}, 16,
         UsageError("--samples is missing a value\n")},
        {"samples without digits", nullptr, {"read", "-s", "abc"}, 17,
         "\nUnhandled Exception:\nstoi\n @ Main:  source/quorvex 489\n"},
        {"interval out of range", nullptr, {"read", "-i", "2147483648"}, 17,
         "\nUnhandled Exception:\nstoi\n @ Main:  source/quorvex 489\n"},
        {"no command file", nullptr, {}, 16, "{BANNER}" + UsageError(missingRead)},
    });
}

TEST(Program, CommandFileRefusals) {
    const auto file = [](const std::string& name, const std::string& text) {
        // Writes raw text, so files that are not valid JSON can be tested; drive "0" is added so
        // that only the file can be the cause of a refusal.
        return [name, text](Workspace& w) { w.File(name, text).Drive("0"); };
    };
    const auto command = [](const Json::Value& document) {
        // Writes a JSON document as read.cmd.json, again with drive "0".
        return [document](Workspace& w) { w.CommandFile("read.cmd.json", document).Drive("0"); };
    };
    const std::string commandFile = "{BANNER} Command file:   {CWD}/read.cmd.json\n";
    const auto missing = [](const std::string& name, const std::string& type) {
        return "Invalid cmd file, missing parameter '" + name + "' required for '" + type + "' cmd type \n";
    };
    // Each variant below differs from a full file in one member only, so each case has one reason
    // to be refused.
    Json::Value selfTest = FullCommandFile("self-test");
    Json::Value upperCase = FullCommandFile("read");
    upperCase["command type"] = "Read";
    Json::Value numeric = FullCommandFile("read");
    numeric["command type"] = 5;
    Json::Value rulesNumber = selfTest;
    // A number in the rules file member is still refused as a rules file: having the member
    // counts, not its type.
    rulesNumber["rules file"] = 0;
    Json::Value priorityText = FullCommandFile("read");
    priorityText["high priority"] = "yes";
    Json::Value rulesText = FullCommandFile("sanitize");
    // A sanitize file that gains a rules file member, refused even when -n names a drive.
    rulesText["rules file"] = "any.rules.json";
    RunCases({
        {"missing command file", nullptr, {"run"}, 16, "{BANNER}" + UsageError("Did not find command file: run.cmd.json\n\n")},
        {"a directory named as the command file", [](Workspace& w) { w.work.Directory("/x.cmd.json"); }, {"x.cmd.json"}, 16,
         "{BANNER}" + UsageError("Failed to parse JSON in command file: x.cmd.json\n")},
        {"malformed command file", file("bad.cmd.json", "{\"command type\": "), {"bad"}, 16,
         "{BANNER}" + UsageError("Failed to parse JSON in command file: bad.cmd.json\n")},
        {"a root that is no object", file("read.cmd.json", "[1, 2]"), {}, 17,
         commandFile + "\nUnhandled Exception:\nin Json::Value::resolveReference(key, end): requires objectValue\n"
                       " @ Main:  source/quorvex 489\n"},
        {"a null root has no command type", file("read.cmd.json", "null"), {}, 16,
         commandFile + UsageError("cmd file contains illegal cmd type: \n")},
        {"command type compared exactly", command(upperCase), {}, 16,
         commandFile + UsageError("cmd file contains illegal cmd type: Read\n")},
        {"numeric command type", command(numeric), {}, 16, commandFile + UsageError("cmd file contains illegal cmd type: 5\n")},
        {"missing members: one error, every line, in list order",
         command(Without(FullCommandFile("read"), {"high priority", "samples", "short description"})), {}, 16,
         commandFile + UsageError(missing("short description", "read") + missing("samples", "read") +
                                  missing("high priority", "read") + "\n")},
        {"read feature 16h is required twice", command(Without(FullCommandFile("read"), {"read feature 16h"})), {}, 16,
         commandFile + UsageError(missing("read feature 16h", "read") + missing("read feature 16h", "read") + "\n")},
        {"the type checks come before the member check", command(Without(selfTest, {"abort time"})), {"read", "-s", "5"},
         16, commandFile + UsageError("Command type self-test does not use --samples\n")},
        {"self-test: rules file given as a number", command(rulesNumber), {}, 16,
         commandFile + UsageError("Command type self-test does not use rules file\n")},
        {"sanitize: rules file in the command file", command(rulesText), {"-n", "0"}, 16,
         commandFile + UsageError("Command type sanitize does not use rules file\n")},
        {"self-test: -c", command(selfTest), {"read", "-c", "earlier.json"}, 16,
         commandFile + UsageError("Command type self-test does not use compare file\n")},
        {"self-test: -i", command(selfTest), {"read", "-i", "10"}, 16,
         commandFile + UsageError("Command type self-test does not use --interval\n")},
        {"read: -e", command(FullCommandFile("read")), {"read", "-e"}, 16,
         commandFile + UsageError("Command type read does not use --extended\n")},
        {"self-test: -s -1 is no -s", command(selfTest), {"read", "-s", "-1"}, ANY_STATUS, StartUpLines("0")},
        {"self-test: -s 0 is a -s", command(selfTest), {"read", "-s", "0"}, 16,
         commandFile + UsageError("Command type self-test does not use --samples\n")},
        {"high priority that is no boolean", command(priorityText), {}, 17,
         StartUpLines("0") + "\nUnhandled Exception:\nValue is not convertible to bool.\n @ Main:  source/quorvex 489\n"},
        {"read: every option of the read command", command(FullCommandFile("read")),
         {"read", "-s", "3", "-i", "10", "-c", "earlier.json", "-r", "new-drive"}, ANY_STATUS, StartUpLines("0")},
    });
}

TEST(Program, DriveSelection) {
    // Adds the listed drives to the fake host; an empty list leaves the host with no NVMe drives.
    const auto readFile = [](std::vector<std::string> drives) {
        return [drives](Workspace& w) {
            w.CommandFile("read.cmd.json", FullCommandFile("read"));
            for (const std::string& drive : drives) w.Drive(drive);
        };
    };
    const auto sanitizeFile = [](std::vector<std::string> drives) {
        return [drives](Workspace& w) {
            w.CommandFile("read.cmd.json", FullCommandFile("sanitize"));
            for (const std::string& drive : drives) w.Drive(drive);
        };
    };
    const std::string commandFile = "{BANNER} Command file:   {CWD}/read.cmd.json\n";
    // Sanitize is refused before the drive list is read, so the same text appears with an empty
    // list, with no -n and with -n *.
    const std::string sanitizeNeedsDrive =
        UsageError("Command type sanitize needs the drive named with -n, --nvme #: it never picks a drive\n");
    RunCases({
        {"drive 5 is not listed", readFile({"0"}), {"read", "-n", "5"}, 19,
         commandFile + UsageError("NVMe drive 5 was not found\n")},
        {"drive texts match exactly", readFile({"0"}), {"read", "-n", "00"}, 19,
         commandFile + UsageError("NVMe drive 00 was not found\n")},
        {"drive 0 with an empty list is used unchecked", readFile({}), {"read", "-n", "0"}, ANY_STATUS, StartUpLines("0")},
        {"drive * with an empty list", readFile({}), {}, 17,
         commandFile + "Failed to get list of NVMe drives from OS and NVMe drive not specified (eg: --nvme 0)\n"
                       " Error Message: No NVMe drives found\n"},
        {"a drive that is no number, with an empty list", readFile({}), {"read", "-n", "abc"}, 19,
         commandFile + UsageError("NVMe drive abc was not found\n")},
        {"a drive that is a path", readFile({"0"}), {"read", "-n", "0/../../tmp/x"}, 19,
         commandFile + UsageError("NVMe drive 0/../../tmp/x was not found\n")},
        {"sanitize without -n", sanitizeFile({"0"}), {}, 16, commandFile + sanitizeNeedsDrive},
        {"sanitize without -n, before the empty drive list", sanitizeFile({}), {}, 16, commandFile + sanitizeNeedsDrive},
        {"sanitize with -n *", sanitizeFile({"0"}), {"read", "-n", "*"}, 16, commandFile + sanitizeNeedsDrive},
        {"sanitize with -n 1", sanitizeFile({"0", "1"}), {"read", "-n", "1"}, ANY_STATUS, StartUpLines("1")},
        {"a block-device directory that cannot be listed", [](Workspace& w) {
             w.CommandFile("read.cmd.json", FullCommandFile("read"));
             // Removing the block-device directory makes its listing throw; the expected text
             // holds the path under {ROOT}, the fake host tree.
             w.host.Remove("/sys/block");
         }, {"read", "-n", "0"}, 17,
         commandFile + "\nUnhandled Exception:\nfilesystem error: directory iterator cannot open directory: No such file "
                       "or directory [{ROOT}/sys/block/]\n @ Main:  source/quorvex 489\n"},
        {"the later -n wins", readFile({"0"}), {"read", "-n", "5", "-n", "0"}, ANY_STATUS, StartUpLines("0")},
    });
}

TEST(Program, StarSelectsTheFirstListedDrive) {
    Workspace w;
    // Drives are added as 1, 0, 3, so the first one listed need not be the lowest number.
    w.CommandFile("read.cmd.json", FullCommandFile("read")).Drive("1").Drive("0").Drive("3");
    // The expected drive is taken from the first entry the directory listing yields, not from the
    // order of the Drive calls above.
    const std::string first = fs::directory_iterator(w.host.RealPath("/sys/block"))->path().filename().string();
    // Takes the text from index 4 up to the next 'n': an entry "nvme3n1" gives "3".
    const std::string drive = first.substr(4, first.find('n', 4) - 4);
    const ProgramRun run = w.Run({});
    // Only the start-up lines are compared; the rest depends on the command.
    EXPECT_EQ(Console(run).substr(0, w.Expand(StartUpLines(drive)).size()), w.Expand(StartUpLines(drive)));
}

TEST(Program, LogDirectory) {
    const auto withRead = [](std::function<void(Workspace&)> more) {
        return [more](Workspace& w) {
            WithReadFile(w);
            more(w);
        };
    };
    const auto none = [](Workspace&) {};
    // Checks that the log directory was made and holds the trace file.
    const auto traceIn = [](const std::string& directory) {
        return [directory](const Workspace& w) {
            EXPECT_TRUE(fs::is_directory(w.Path(directory)));
            EXPECT_TRUE(fs::is_regular_file(w.Path(directory + "/" + TRACE)));
        };
    };
    // Trailing "/" and "/." name the same directory and missing parents are made; a regular file
    // at the path, or a path under one, is refused with status 16 right after the banner; "-d -v"
    // takes -v as the directory name; only the last -d counts, so an empty name is refused only
    // when nothing overrides it.
    RunCases({
        {"a directory whose parents are missing, ending in /", withRead(none), {"read", "-d", "logs/new/"}, ANY_STATUS,
         StartUpLines("0"), traceIn("logs/new")},
        {"a directory whose parents are missing, ending in /.", withRead(none), {"read", "-d", "logs/a/."}, ANY_STATUS,
         StartUpLines("0"), traceIn("logs/a")},
        {"an existing directory", withRead([](Workspace& w) { w.work.Directory("/logs"); }), {"read", "-d", "logs"},
         ANY_STATUS, StartUpLines("0"), traceIn("logs")},
        {"a regular file", withRead([](Workspace& w) { w.File("plain", "x"); }), {"read", "-d", "plain"}, 16,
         "{BANNER}" + UsageError("Failed to make log directory: {CWD}/plain\n")},
        {"a directory that cannot be made (under a regular file)", withRead([](Workspace& w) { w.File("plain", "x"); }),
         {"read", "-d", "plain/logs"}, 16, "{BANNER}" + UsageError("Failed to make log directory: {CWD}/plain/logs\n")},
        {"unrecognised arguments are reported first", withRead([](Workspace& w) { w.File("plain", "x"); }),
         {"read", "-d", "plain", "-z"}, 16, "{BANNER}" + UsageError("Invalid parameter on command line: '-z'\n\n")},
        {"-d -v: a directory named -v, logging at info", withRead(none), {"read", "-d", "-v"}, ANY_STATUS,
         StartUpLines("0"), traceIn("-v")},
        // An empty name is refused when it is the value that stands once the
        // whole command line is read: before the banner, any file or any
        // drive; the trace file stays in the working directory.
        {"-d with an empty name", withRead(none), {"read", "-d", ""}, 16,
         UsageError("-d is given an empty directory name\n"), traceIn(".")},
        {"--dir with an empty name, after a valid one", withRead(none), {"read", "--dir", "logs", "--dir", ""}, 16,
         UsageError("--dir is given an empty directory name\n"),
         [](const Workspace& w) { EXPECT_FALSE(fs::exists(w.Path("logs"))); }},
        {"-d with an empty name, after a valid -d", withRead(none), {"read", "-d", "logs", "-d", ""}, 16,
         UsageError("-d is given an empty directory name\n"),
         [](const Workspace& w) { EXPECT_FALSE(fs::exists(w.Path("logs"))); }},
        {"an empty name overridden by a later -d", withRead(none), {"read", "-d", "", "-d", "logs"}, ANY_STATUS,
         StartUpLines("0"), traceIn("logs")},
        {"an empty --dir overridden by a later -d", withRead(none), {"read", "--dir", "", "-d", "logs"}, ANY_STATUS,
         StartUpLines("0"), traceIn("logs")},
        {"-h after an empty name: the help text, as after -d logs", withRead(none), {"read", "-d", "", "-h"}, 0,
         "{HELP}"},
        {"-h after -d logs", withRead(none), {"read", "-d", "logs", "-h"}, 0, "{HELP}"},
    });
}

// A log directory that exists but cannot be written (here a read-only mount)
// ends start-up like one that cannot be made, before the command file is read
// and before any drive is looked for; the trace file stays in the working
// directory.
TEST(Program, LogDirectoryThatCannotBeWritten) {
    std::string unshare;
    // unshare is looked for at two fixed paths only; without it the test is skipped.
    for (const char* path : {"/usr/bin/unshare", "/bin/unshare"}) {
        if (unshare.empty() && fs::exists(path)) unshare = path;
    }
    if (unshare.empty()) GTEST_SKIP() << "no unshare to make a private mount namespace";
    Workspace w;
    WithReadFile(w);
    w.work.Directory("/logs");
    const std::string logs = w.Path("logs");
    // The read-only bind mount exists only in the mount namespace of the run.
    const std::string mountReadOnly = "mount --bind \"$0\" \"$0\" && mount -o remount,ro,bind \"$0\" \"$0\"";
    // Tries the same read-only bind mount in a throwaway namespace first, and skips the test where
    // mounting is not allowed; the logs path is passed as $0 of the shell script.
    const std::string probe = "'" + unshare + "' -m /bin/sh -c '" + mountReadOnly + "' '" + logs + "' >/dev/null 2>&1";
    if (std::system(probe.c_str()) != 0) GTEST_SKIP() << "mounting is not permitted here";

    // The shell mounts the directory read-only in its own namespace, then exec replaces itself
    // with the program, whose arguments come in as "$@", so only this run sees the read-only
    // mount.
    const std::vector<std::string> launcher{unshare, "-m", "/bin/sh", "-c", mountReadOnly + " && exec \"$@\"", logs};
    const ProgramRun run = vorn_test::RunProgram(w.work.Root(), w.host.Root(), {"read", "-d", "logs"}, "idle", launcher);
    EXPECT_EQ(run.status, 16);
    EXPECT_EQ(run.errors, "");
    // Exactly this console: no command file line, no drive line, no command.
    EXPECT_EQ(Console(run), w.Expand("{BANNER}" + UsageError("Failed to write to log directory: {CWD}/logs "
                                                             "(Read-only file system)\n") +
                                     "[FAIL] quorvex returned 16\n"));
    // Nothing was written into the read-only directory.
    EXPECT_TRUE(fs::is_empty(logs));
    const std::string trace = ReadWholeFile(w.Path(TRACE));
    EXPECT_NE(trace.find("Failed to write to log directory: " + w.Cwd() + "/logs (Read-only file system)"),
              std::string::npos);
    // No "Command file:" line in the trace shows the command file was never read.
    EXPECT_EQ(trace.find("Command file:"), std::string::npos);
}

TEST(Program, TraceFileFollowsTheLogDirectory) {
    {
        SCOPED_TRACE("parents made, trace file there, none left in the working directory");
        Workspace w;
        WithReadFile(w);
        // A trace file left by an earlier run; with -d it must be gone from the working directory
        // afterwards.
        w.File(TRACE, "an earlier run\n");
        const ProgramRun run = w.Run({"read", "-d", "logs/new/"});
        EXPECT_FALSE(fs::exists(w.Path(TRACE)));
        const std::string trace = ReadWholeFile(w.Path("logs/new/" + TRACE));
        // The trace starts with the byte sequence in BOM, followed by the first bracketed line.
        EXPECT_EQ(trace.substr(0, BOM.size() + 1), BOM + "[");
        EXPECT_NE(trace.find("]  Command 'quorvex read -d logs/new/'\n"), std::string::npos);
        // The command line is written to the trace before the banner's header line.
        EXPECT_LT(trace.find("Command 'quorvex"), trace.find(APPHEADER_LINE));
        EXPECT_NE(trace.find("]   NVMe:            /dev/nvme0\n"), std::string::npos);
        EXPECT_EQ(run.console.find("Command 'quorvex"), std::string::npos);  // trace file only
    }
    {
        SCOPED_TRACE("a log directory that is a file: the trace file stays in the working directory");
        Workspace w;
        WithReadFile(w);
        w.File("plain", "x");
        w.Run({"read", "-d", "plain"});
        // The file named as the log directory keeps its content.
        EXPECT_EQ(ReadWholeFile(w.Path("plain")), "x");
        const std::string trace = ReadWholeFile(w.Path(TRACE));
        EXPECT_NE(trace.find("Failed to make log directory: " + w.Cwd() + "/plain"), std::string::npos);
        // The run stops before the command file is read.
        EXPECT_EQ(trace.find("Command file:"), std::string::npos);  // no command file read
    }
    {
        SCOPED_TRACE("the last -d wins and -d -v sets no severity");
        Workspace w;
        WithReadFile(w);
        // "first" is overridden and never made; -v is taken as the second directory name, so the
        // severity is not raised and no debug line appears.
        w.Run({"read", "-d", "first", "-d", "-v"});
        EXPECT_FALSE(fs::exists(w.Path("first")));
        const std::string trace = ReadWholeFile(w.Path("-v/" + TRACE));
        EXPECT_NE(trace.find("Command 'quorvex read -d first -d -v'"), std::string::npos);
        EXPECT_EQ(trace.find("Read JSON data from file"), std::string::npos);  // no debug line
    }
    {
        SCOPED_TRACE("-h leaves the help text in the working directory's trace file");
        Workspace w;
        w.Run({"read", "-h"});
        // -h needs no command file and still writes the trace file in the working directory.
        EXPECT_NE(ReadWholeFile(w.Path(TRACE)).find("Display verbose help information"), std::string::npos);
    }
}

TEST(Program, TraceFileIsNeverReachedThroughALinkNorRemovedRecursively) {
    Workspace w;
    WithReadFile(w);
    FakeHostTree elsewhere;
    // A file outside the workspace that both trace-file names point to through symbolic links.
    elsewhere.RawFile("/victim", "");
    const std::string victim = elsewhere.RealPath("/victim");
    w.work.Directory("/logs");
    fs::create_symlink(victim, w.Path(TRACE));
    fs::create_symlink(victim, w.Path("logs/" + TRACE));
    w.work.Directory("/keep/" + TRACE).RawFile("/keep/" + TRACE + "/inside", "kept");
    w.Run({"read", "-d", "logs"});
    // The link target stays empty, and both links are no longer links after the run; the trace
    // went into a regular file under logs.
    EXPECT_EQ(ReadWholeFile(victim), "");
    EXPECT_FALSE(fs::is_symlink(w.Path(TRACE)));
    EXPECT_FALSE(fs::is_symlink(w.Path("logs/" + TRACE)));
    EXPECT_NE(ReadWholeFile(w.Path("logs/" + TRACE)).find("Command 'quorvex read -d logs'"), std::string::npos);

    // A directory with the trace file's name is not replaced: its content is still there after the
    // run.
    w.Run({"read", "-d", "keep"});  // a directory at the trace file's name is left as it is
    EXPECT_EQ(ReadWholeFile(w.Path("keep/" + TRACE + "/inside")), "kept");
}

TEST(Program, ExportWritesTheWholeDictionaryIntoTheWorkingDirectory) {
    Workspace w;
    // -x and --export together; the run ends with status 16 for the missing command file, but the
    // two files are still written.
    const ProgramRun run = w.Run({"read", "-x", "--export", "-d", "logs"});
    EXPECT_EQ(run.status, 16);  // no command file
    EXPECT_NE(run.console.find("Wrote JSON data to file 'ALL.filter.json' in "), std::string::npos);
    EXPECT_NE(run.console.find("Wrote JSON data to file 'parameter_list.json' in "), std::string::npos);
    // The exported files go to the working directory, not the log directory, while the trace file
    // does follow -d.
    EXPECT_FALSE(fs::exists(w.Path("logs/ALL.filter.json")));
    EXPECT_TRUE(fs::exists(w.Path("logs/" + TRACE)));

    Json::Value filter;
    Json::Value list;
    std::string errors;
    Json::CharReaderBuilder builder;
    std::istringstream filterText(ReadWholeFile(w.Path("ALL.filter.json")));
    std::istringstream listText(ReadWholeFile(w.Path("parameter_list.json")));
    ASSERT_TRUE(Json::parseFromStream(builder, filterText, &filter, &errors)) << errors;
    ASSERT_TRUE(Json::parseFromStream(builder, listText, &list, &errors)) << errors;
    EXPECT_EQ(filter.getMemberNames(), std::vector<std::string>{"filter"});
    EXPECT_EQ(list.getMemberNames(), std::vector<std::string>{"parameters"});
    // The filter and the parameter list both have 1137 entries and are compared index by index.
    ASSERT_EQ(filter["filter"].size(), 1137u);
    ASSERT_EQ(list["parameters"].size(), 1137u);
    for (Json::ArrayIndex i = 0; i < 1137u; ++i) {
        const Json::Value& parameter = list["parameters"][i];
        const std::string name = parameter["name"].asString();
        ASSERT_EQ(filter["filter"][i].asString(), name);
        ASSERT_EQ(name.find('#'), std::string::npos) << name;
        // Each parameter has exactly these three members, listed in this order by getMemberNames.
        ASSERT_EQ(parameter.getMemberNames(), (std::vector<std::string>{"description", "name", "source"}));
        if (i > 0) {
            // Strictly increasing, so a duplicate name also fails.
            ASSERT_LT(filter["filter"][i - 1].asString(), name);  // byte-wise order
        }
    }
    EXPECT_EQ(list["parameters"][0]["name"].asString(), filter["filter"][0].asString());
    const std::string text = ReadWholeFile(w.Path("ALL.filter.json"));
    // Byte-wise order puts "10" before "2" because '1' sorts before '2'.
    EXPECT_LT(text.find("\"Power State 10 Active Power (ACTP)\""), text.find("\"Power State 2 Active Power (ACTP)\""));
}

TEST(Program, MinusXAndMinusVShowDebugLines) {
    Workspace w;
    // The same workspace serves all three runs, so only the options differ between them.
    w.CommandFile("read.cmd.json", Without(FullCommandFile("read"), {"samples"})).Drive("0");
    const std::string debugLine = "Read JSON data from file 'read.cmd.json' in ";
    EXPECT_NE(w.Run({"read", "-x"}).console.find(debugLine), std::string::npos);
    EXPECT_NE(w.Run({"read", "-v"}).console.find(debugLine), std::string::npos);
    // Without -x or -v the debug line does not appear.
    EXPECT_EQ(w.Run({"read"}).console.find(debugLine), std::string::npos);
}
