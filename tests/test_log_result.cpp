// The summary document: its set-up, LogResult's log lines, members and key
// order, and a summary that cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "fake_host_tree.h"
#include "log_capture.h"
#include "log_result.h"
#include "program_run.h"
#include "vorn_definitions.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a settings document for a self-test run whose log directory is a fresh temporary
// directory with "." appended, so summary paths built from it keep that extra component, as the
// expected path in the first test shows.
class Summary : public ::testing::Test {
protected:
    void SetUp() override {
        settings_["command type"] = "self-test";
        settings_["common"]["log directory"] = (dir_ / ".").string();
    }

    vorn_test::FakeHostTree temporary_;  // a temporary directory, removed at the end
    // Declared after temporary_, so the directory already exists when its root is read; members
    // are built in declaration order.
    const fs::path dir_ = temporary_.Root();
    Json::Value settings_;
};

// Positions of the texts in the file, which must rise.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& parts) {
    // Each search starts just past the previous match, so the parts must appear in the given order
    // without overlapping; a failed assertion here ends only this helper, not the calling test.
    std::string::size_type previous = 0;
    for (const std::string& part : parts) {
        const auto at = text.find(part, previous);
        ASSERT_NE(at, std::string::npos) << part << " in\n" << text;
        previous = at + part.size();
    }
}

}  // namespace

TEST_F(Summary, SetUpThenLogResultWritesEveryMemberInKeyOrder) {
    // The document starts as a string, not an object. The members checked below show that
    // BeginSummary replaces whatever the document held.
    Json::Value summary("left over");
    // The returned reference points at the "command times" array inside summary, so the record
    // appended through it appears in the written file.
    Json::Value& commandTimes = BeginSummary(summary, settings_);
    summary["selftest details"] = Json::Value();  // inserted after the list: the reference stays valid
    Json::Value record;
    record["admin command"] = "Identify Controller";
    commandTimes.append(record);
    settings_["common"]["drive"] = "changed later";  // "_settings" is a copy

    const std::string path = SummaryPath(settings_, SELFTEST_SUMMARY_NAME);
    EXPECT_EQ(path, (dir_ / "." / "selftest.summary.json").string());
    vorn_test::LogCapture log(plog::info);  // without the writer's debug line
    // LogResult hands back the return code it was given.
    EXPECT_EQ(LogResult(summary, 33, "Self-test failed", path), 33);

    const std::vector<vorn_test::LogCapture::Line> expected = {
        {plog::info, "", " "}, {plog::error, "", "Self-test failed"}, {plog::info, "", " "}};
    // Only severity and message are compared. The closing error line stands between two lines that
    // each hold a single blank.
    ASSERT_EQ(log.Lines().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(log.Lines()[i].severity, expected[i].severity);
        EXPECT_EQ(log.Lines()[i].message, expected[i].message);
    }

    const std::string text = vorn_test::ReadWholeFile(path);
    // The expected order is alphabetical at each level, because a Json::Value object keeps its
    // members sorted by key.
    ExpectInOrder(text, {"\"_cmd\" : ", "\"begin time\" : \"", "\"end time\" : \"", "\"message\" : \"Self-test failed\"",
                         "\"result\" : \"FAIL\"", "\"return code\" : 33", "\"_settings\" : ",
                         "\"command type\" : \"self-test\"", "\"command times\" : ",
                         "\"admin command\" : \"Identify Controller\"", "\"selftest details\" : null"});
    EXPECT_EQ(text.find("changed later"), std::string::npos);

    Json::Value written;
    std::istringstream stream(text);
    // Parsing the text back checks that no member beyond those listed was written.
    stream >> written;
    EXPECT_EQ(written.getMemberNames(),
              (std::vector<std::string>{"_cmd", "_settings", "command times", "selftest details"}));
    EXPECT_EQ(written["_cmd"].getMemberNames(),
              (std::vector<std::string>{"begin time", "end time", "message", "result", "return code"}));
    // Local time with milliseconds, optionally followed by " DST".
    const std::regex timestamp("\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}( DST)?");
    EXPECT_TRUE(std::regex_match(written["_cmd"]["begin time"].asString(), timestamp));
    EXPECT_TRUE(std::regex_match(written["_cmd"]["end time"].asString(), timestamp));
}

// A code of 0 gives PASS and any other code, negative ones included, gives FAIL. A non-empty
// message gets its own line between two blank lines, at error severity for a nonzero code and at
// info for 0. Without a message, only one blank line is logged.
TEST_F(Summary, ResultAndMessageLinesPerCode) {
    const struct {
        int code;
        std::string message;
        std::vector<std::pair<plog::Severity, std::string>> lines;
        std::string result;
    } cases[] = {
        {0, "", {{plog::info, " "}}, "PASS"},
        {17, "", {{plog::info, " "}}, "FAIL"},  // no error line without a message
        {0, "done", {{plog::info, " "}, {plog::info, "done"}, {plog::info, " "}}, "PASS"},
        {-1, "odd", {{plog::info, " "}, {plog::error, "odd"}, {plog::info, " "}}, "FAIL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Json::Value summary;
        BeginSummary(summary, settings_);
        // Created after BeginSummary, so only the lines logged by LogResult are counted.
        vorn_test::LogCapture log(plog::info);  // without the writer's debug line
        EXPECT_EQ(LogResult(summary, c.code, c.message, SummaryPath(settings_, READ_SUMMARY_NAME)), c.code);
        ASSERT_EQ(log.Lines().size(), c.lines.size());
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(log.Lines()[i].severity, c.lines[i].first);
            EXPECT_EQ(log.Lines()[i].message, c.lines[i].second);
        }
        Json::Value written;
        // Every case writes the same file in the log directory, replacing the summary of the case
        // before.
        std::istringstream stream(vorn_test::ReadWholeFile((dir_ / READ_SUMMARY_NAME).string()));
        stream >> written;
        EXPECT_EQ(written["_cmd"]["result"].asString(), c.result);
        EXPECT_EQ(written["_cmd"]["return code"], Json::Value(c.code));
        EXPECT_TRUE(written["_cmd"]["message"].isString());
        EXPECT_EQ(written["_cmd"]["message"].asString(), c.message);
        // With no record appended, "command times" is written as an empty array rather than null.
        EXPECT_EQ(written["command times"], Json::Value(Json::arrayValue));
    }
}

TEST_F(Summary, UnwritableSummaryThrowsAfterTheClosingLines) {
    Json::Value summary;
    BeginSummary(summary, settings_);
    // The directory "gone" is never created, so the path built from this setting cannot be
    // written.
    settings_["common"]["log directory"] = (dir_ / "gone").string();
    const std::string path = SummaryPath(settings_, SANITIZE_SUMMARY_NAME);
    vorn_test::LogCapture log(plog::info);  // without the writer's debug line
    EXPECT_THROW(LogResult(summary, 0, "Sanitize passed", path), vorn::VornError);
    // The message line is captured although LogResult throws, so the closing lines are logged
    // before the write fails.
    EXPECT_TRUE(log.Contains(plog::info, "Sanitize passed"));
    EXPECT_FALSE(fs::exists(path));
}
