// The "read" command on a simulated drive and a fake wait clock: which sample
// files are written, the statuses and end messages, the failure messages, the
// compare document, rules, the banner and progress lines, the fixed-rate
// schedule, Ctrl-C at every stage, and the failures that end the command.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "byte_builder.h"
#include "commands.h"
#include "fake_clock.h"
#include "fake_host_tree.h"
#include "getinfo.h"
#include "identify_image.h"
#include "log_capture.h"
#include "program_run.h"
#include "read_command_file.h"
#include "rules_file.h"
#include "simulated_controller.h"
#include "spool_write.h"
#include "summary_files.h"
#include "vorn.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vorn_test::Answer;
using vorn_test::ByteBuilder;

namespace {

// The exact info line Read logs for each Ctrl-C press it reports; Notices() and the program tests
// count it and expect a " " line right before each one.
const std::string NOTICE = " <CTRL C> detected, gracefully exiting";

// A SMART / Health log: composite temperature in Kelvin, power on hours.
Answer Smart(uint16_t kelvin = 310, uint64_t powerOnHours = 100) {
    // A 512-byte log page with the temperature as a 16-bit value at byte 1 and the power on hours
    // as a 128-bit value at byte 128. The default 310 K is shown as "37 C" in the banner, the
    // progress lines and the sample records, and 318 K crosses a 40 C rule.
    return Answer::Data(ByteBuilder(512).Le16(1, kelvin).Le128(128, powerOnHours).Bytes());
}
// An answer with a status and no data: a sample whose SMART read gets it is recorded as "Sample n
// failed read" with return code 1.
const Answer SMART_FAILS = Answer::Status(0x4002);

// The rule record of a rule text, as a rules file gives it.
Json::Value Rule(const std::string& text) {
    // ParseRuleText fills the record and returns an error text, so any refusal fails the calling
    // test here rather than giving an empty rule.
    Json::Value record;
    EXPECT_EQ(ParseRuleText(text, record), "");
    return record;
}

using vorn_test::ReadCommandFile;

// Read run directly on a simulated drive that answers Identify Controller and
// the SMART / Health log (two admin commands per sample), with a fake clock.
class ReadCommand : public ::testing::Test {
public:  // the tables of cases set the fixture up through lambdas
    // Runs once for the whole suite, before any test reads or compares a parameter.
    static void SetUpTestSuite() { vorn::ExpandParameterInfo(); }

    void SetUp() override {
        // Keeps the SIGINT disposition from before the test so TearDown can put it back; otherwise
        // the Ctrl-C handler that Read installs would outlive the test.
        ASSERT_EQ(sigaction(SIGINT, nullptr, &previousAction_), 0);
        // The model name is padded to 40 characters, 11 for "Example SSD" plus 29 spaces.
        drive_.SetIdentifyController(vorn_test::IdentifyImage(0x00010400u)
                                         .Le16(IDCTRL::SSVID, 0x144D)
                                         .Text(IDCTRL::MN, "Example SSD" + std::string(29, ' '))
                                         .Bytes());
        Reset();
    }
    void TearDown() override {
        // Restoring the action and clearing the counted presses keeps a press from one test from
        // ending the next test's run.
        sigaction(SIGINT, &previousAction_, nullptr);
        ResetCtrlCPresses();
    }

    // A new run: one sample of 1000 ms that passes, an empty log directory,
    // Ctrl-C not pressed.
    void Reset() {
        // Cleared first so that a press left over from an earlier case cannot end this run at its
        // first sample.
        ResetCtrlCPresses();
        // Recreated each time because a failure case removes the device node.
        host_.File("/dev/nvme0", "");
        // Empties the log directory so that SampleFiles, Entries and FileNames see only this run's
        // files.
        for (const auto& entry : fs::directory_iterator(Dir())) fs::remove_all(entry.path());
        Smarts({Smart()});
        // Fresh settings from the "unit run" command file, pointed at the fake log directory and
        // the fake device node, because Read writes back into settings_ (for example the completed
        // rules file path).
        settings_ = ReadCommandFile("unit run");
        settings_["common"]["log directory"] = Dir();
        settings_["common"]["drive"] = "0";
        settings_["common"]["nvme path"] = "/dev/nvme0";
        log_.Clear();
        commandCount_ = 0;
        onCommand_ = nullptr;
    }

    // The zero defaults are used by most tests; with a fail limit of 0, any failed sample gives
    // status 22.
    void Set(uint32_t samples, uint32_t intervalMs, uint32_t failLimit = 0, uint32_t logRate = 0,
             uint32_t displayRate = 0) {
        settings_["samples"] = samples;
        settings_["interval in ms"] = intervalMs;
        settings_["fail limit"] = failLimit;
        settings_["log sample rate"] = logRate;
        settings_["display sample rate"] = displayRate;
    }
    // One SMART answer per sample; the last one repeats.
    void Smarts(std::vector<Answer> answers) { drive_.ScriptLogPage(0x02, std::move(answers)); }
    // Answers where every sample passes but those listed fail their read.
    static std::vector<Answer> FailingAt(uint32_t samples, const std::set<uint32_t>& failing) {
        std::vector<Answer> answers;
        // Sample numbers start at 1. For example, FailingAt(5, {3}) gives Smart, Smart,
        // SMART_FAILS, Smart, Smart.
        for (uint32_t n = 1; n <= samples; ++n) answers.push_back(failing.count(n) ? SMART_FAILS : Smart());
        return answers;
    }
    // Runs before admin command `index` (0, 1, ...) of the run: sample k
    // issues commands 2k - 2 (Identify Controller) and 2k - 1 (SMART).
    void OnCommand(std::function<void(int index)> hook) { onCommand_ = std::move(hook); }
    // Raises the signal synchronously on this thread, so the handler Read installed has counted
    // the press before PressCtrlC returns.
    static void PressCtrlC() { std::raise(SIGINT); }

    // Read may change settings_, for example by completing the rules file name, and later checks
    // rely on this.
    int Run() { return Read(settings_); }

    std::string Dir() const { return logs_.Root(); }
    // Names are given relative to the log tree's root, so "x.json" becomes the real path of
    // "/x.json" in logs_.
    std::string PathOf(const std::string& name) const { return logs_.RealPath("/" + name); }
    // The numbers of the sample files in the log directory.
    std::vector<int> SampleFiles() const {
        std::set<int> numbers;
        // Only numbered sample files match; the single-sample name nvme.info.json does not.
        const std::regex name(R"(nvme\.info\.sample-(\d+)\.json)");
        for (const auto& entry : fs::directory_iterator(Dir())) {
            std::smatch match;
            const std::string file = entry.path().filename().string();
            if (std::regex_match(file, match, name)) numbers.insert(std::stoi(match[1]));
        }
        // Because the numbers come from a set, they are sorted numerically and without duplicates:
        // sample-10, sample-1 and sample-5 give {1, 5, 10}, not the order the names sort in.
        return std::vector<int>(numbers.begin(), numbers.end());
    }
    std::set<fs::path> Entries() const {
        // Every entry in the log directory, including subdirectories and any leftover temporary
        // files, so before and after snapshots show anything a failed run left behind.
        return std::set<fs::path>{fs::directory_iterator(Dir()), fs::directory_iterator()};
    }
    Json::Value ReadFile(const std::string& name) const {
        Json::Value document;
        vorn::ReadJsonFile(PathOf(name), document);
        return document;
    }
    Json::Value Summary() const { return ReadFile("read.summary.json"); }
    std::vector<std::string> SampleMessages() const {
        std::vector<std::string> messages;
        const Json::Value summary = Summary();
        // The records appear in run order, so index n - 1 belongs to sample n.
        for (const Json::Value& record : summary["read details"]["sample"]) messages.push_back(record["message"].asString());
        return messages;
    }
    // Info-level lines in the order they were logged; the banner and end-line checks depend on
    // that order.
    std::vector<std::string> Info() const { return log_.Messages(plog::info); }
    int Notices() const {
        const std::vector<std::string> info = Info();
        int count = 0;
        // Besides counting, it checks that each notice comes right after a " " line; a notice as
        // the very first line fails that check.
        for (std::size_t i = 0; i < info.size(); ++i) {
            if (info[i] != NOTICE) continue;
            ++count;
            EXPECT_TRUE(i > 0 && info[i - 1] == " ");
        }
        return count;
    }
    // Destroying the wait-clock seam sends Read's waits to the real clock, so clock_ records no
    // sleeps afterwards.
    void UseRealClock() { clockSeam_.reset(); }

    // Captures every level from verbose up, so the debug timing lines can be checked as well as
    // info and error.
    vorn_test::LogCapture log_{plog::verbose};
    vorn_test::FakeHostTree host_;
    // Declared after host_, so it is built after host_ and released before it; it points the
    // program's host paths at host_ for the fixture's lifetime.
    vorn_test::ScopedRootPrefix root_{host_};
    // A separate tree for the log directory, so host files and written documents never mix.
    vorn_test::FakeHostTree logs_;
    vorn_test::SimulatedNvmeController drive_;
    int commandCount_ = 0;
    std::function<void(int)> onCommand_;
    // Each ioctl takes the next 0-based index before the hook runs, so commandCount_ counts every
    // admin command the run issues, including ones that fail. The lambda uses commandCount_,
    // onCommand_ and drive_, all declared before it, so they outlive the seam.
    vorn_test::ScopedIoctl seam_{vorn::IoctlFunction([this](int fd, unsigned long request, void* argument) {
        const int index = commandCount_++;
        if (onCommand_) onCommand_(index);
        return drive_.Ioctl(fd, request, argument);
    })};
    vorn_test::FakeClock clock_;
    // Built in place around clock_, so by default Read waits on the fake clock and never really
    // sleeps.
    std::optional<vorn_test::ScopedWaitClock> clockSeam_{std::in_place, clock_};
    Json::Value settings_{Json::objectValue};
    struct sigaction previousAction_ {};
};

TEST_F(ReadCommand, WriteDecisionStatusAndEndMessage) {
    struct Case {
        const char* name;
        uint32_t samples, failLimit, logRate;
        std::set<uint32_t> failing;
        std::vector<int> files;  // sample files; {0}: "nvme.info.json"
        int status;
        std::string message;
    };
    // File rule as the cases show it: sample 1 and the last sample always get a file, every
    // logRate-th sample does too, and a failed sample gets one only while fewer failures than the
    // fail limit have been seen. With limit 3 and failures at 2, 4, 6 and 8, the files are 1, 2,
    // 4, 6 and 10. The status is 22 once the failures reach the limit (any failure when the limit
    // is 0), 21 below it, and 0 with none. A one-sample run leaves the counts out of its message.
    const Case cases[] = {
        {"fail limit 3, four failures", 10, 3, 0, {2, 4, 6, 8}, {1, 2, 4, 6, 10}, 22,
         " Found errors on 4 samples of 10 total samples"},
        {"fail limit 3, two failures", 10, 3, 0, {2, 4}, {1, 2, 4, 10}, 21, " Found errors on 2 samples of 10 total samples"},
        {"fail limit 0: no file for failing, status 22", 5, 0, 0, {3}, {1, 5}, 22,
         " Found errors on 1 samples of 5 total samples"},
        {"log sample rate 5", 12, 0, 5, {}, {1, 5, 10, 12}, 0, " No errors found on 12 samples"},
        {"one sample", 1, 0, 0, {}, {0}, 0, " No errors found "},
        {"one failed sample below the limit", 1, 2, 0, {1}, {0}, 21, " Found errors"},
        {"one failed sample at the limit", 1, 1, 0, {1}, {0}, 22, " Found errors"},
        {"no sample", 0, 0, 0, {}, {}, 0, " No errors found on 0 samples"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        Set(c.samples, 1000, c.failLimit, c.logRate);
        Smarts(FailingAt(c.samples, c.failing));

        EXPECT_EQ(Run(), c.status);

        // A one-sample run writes nvme.info.json instead of numbered files, which the case table
        // writes as {0}.
        const bool single = fs::exists(PathOf("nvme.info.json"));
        EXPECT_EQ(single ? std::vector<int>{0} : SampleFiles(), c.files);
        const Json::Value summary = Summary();
        EXPECT_EQ(summary["_cmd"]["return code"].asInt(), c.status);
        EXPECT_EQ(summary["_cmd"]["message"].asString(), c.message);
        EXPECT_EQ(summary["_cmd"]["result"].asString(), c.status == 0 ? "PASS" : "FAIL");
        EXPECT_TRUE(log_.Contains(c.status == 0 ? plog::info : plog::error, c.message));
        // Two admin commands per sample, each with one "command times" entry, so 10 samples give
        // 20 of each and 0 samples give none.
        EXPECT_EQ(commandCount_, static_cast<int>(2 * c.samples));
        EXPECT_EQ(summary["command times"].size(), 2 * c.samples);
        const Json::Value& records = summary["read details"]["sample"];
        ASSERT_EQ(records.size(), c.samples);
        for (uint32_t n = 1; n <= c.samples; ++n) {
            const bool failed = c.failing.count(n) != 0;
            // The sample record's return code is 1 for a failed read and 0 otherwise, independent
            // of the run's status.
            EXPECT_EQ(records[n - 1]["return code"].asInt(), failed ? 1 : 0);
            EXPECT_EQ(records[n - 1]["message"].asString(),
                      failed ? "Sample " + std::to_string(n) + " failed read" : "PASSED");
        }
    }
}

TEST_F(ReadCommand, FailureMessagesRulesFromTheCommandFileAndComparisonWithSampleOne) {
    // Fail limit 10, so the two failing samples stay below it and the status is 21.
    Set(3, 1000, 10);
    settings_["read log page 03h"] = true;
    // Page 03h's third answer fails, so sample 3 is a failed read even though its SMART answer has
    // data.
    drive_.ScriptLogPage(0x03, {Smart(), Smart(), SMART_FAILS});
    // Sample 2 drops the power on hours from 100 to 50 (a compare failure). Sample 3 drops them to
    // 40 and reads 318 K, which is 45 C and breaks the 40 C rule.
    Smarts({Smart(310, 100), Smart(310, 50), Smart(318, 40)});
    settings_["rules"]["rules"].append(Rule("'Composite Temperature' < 40 C"));

    EXPECT_EQ(Run(), 21);

    EXPECT_EQ(SampleMessages(), (std::vector<std::string>{"PASSED", "Sample 2 failed compare",
                                                          "Sample 3 failed read and verify and compare"}));
    const Json::Value details = Summary()["read details"];
    // Samples 2 and 3 each give one counter mismatch (the hours); nothing static differs.
    EXPECT_EQ(details["counter mismatches"].asUInt(), 2u);
    EXPECT_EQ(details["static mismatches"].asUInt(), 0u);
    // A rules document of the command file is used as it stands.
    EXPECT_TRUE(log_.Contains(plog::info, " Rules File:         "));
    EXPECT_EQ(ReadFile("nvme.info.sample-3.json")["rule violations"].size(), 1u);
    // Sample 2 and 3 are compared with sample 1 as it was read.
    const Json::Value sample2 = ReadFile("nvme.info.sample-2.json");
    EXPECT_EQ(sample2["compare mismatches"][0]["name"].asString(), "Power On Hours");
    // "100" is sample 1's value, not sample 2's previous value, so each sample is compared with
    // sample 1 as it was first read.
    EXPECT_EQ(sample2["compare mismatches"][0]["compare_value"].asString(), "100");
    EXPECT_EQ(Summary()["_cmd"]["message"].asString(), " Found errors on 2 samples of 3 total samples");
}

TEST_F(ReadCommand, SampleOneIsLabelledWithTheDefaultRulesUnlessACompareFileIsGiven) {
    // With "all" and no compare file, sample 1 still keeps the default types (counter for the
    // hours, ignore for the host timestamp) and is not compared.
    settings_["compare type"] = "all";
    Set(1, 1000);
    ASSERT_EQ(Run(), 0);
    const Json::Value first = ReadFile("nvme.info.json");
    EXPECT_FALSE(first.isMember("compare mismatches"));  // not compared
    EXPECT_EQ(first["nvme"]["parameters"]["Power On Hours"]["compare type"].asString(), "counter");
    EXPECT_EQ(first["nvme"]["parameters"]["Host Timestamp"]["compare type"].asString(), "ignore");

    fs::rename(PathOf("nvme.info.json"), PathOf("earlier.json"));
    settings_["compare file"] = PathOf("earlier.json");
    // One hour more than the 100 saved in the earlier file; under "all" with a compare file the
    // hours become "exact", so this difference of 1 is a static mismatch and, with fail limit 0,
    // gives status 22.
    Smarts({Smart(310, 101)});
    log_.Clear();
    EXPECT_EQ(Run(), 22);  // "all": the grown counter is an exact difference
    const Json::Value compared = ReadFile("nvme.info.json");
    EXPECT_EQ(compared["nvme"]["parameters"]["Power On Hours"]["compare type"].asString(), "exact");
    EXPECT_EQ(compared["static mismatches"].asUInt(), 1u);
    EXPECT_TRUE(log_.Contains(plog::info, " Compare File:       " + PathOf("earlier.json")));
    const Json::Value summary = Summary();
    // The summary's settings leave out the compare file and the rules, while settings_ still holds
    // the path that was set.
    EXPECT_FALSE(summary["_settings"].isMember("compare file"));
    EXPECT_FALSE(summary["_settings"].isMember("rules"));
    EXPECT_EQ(settings_["compare file"].asString(), PathOf("earlier.json"));
}

TEST_F(ReadCommand, RulesFileIsCompletedAndShownInTheBanner) {
    logs_.RawFile("/limits.rules.json", R"({"rules": ["'Composite Temperature' < 30 C"]})");
    // The name is given without an extension; Read finds "limits.rules.json" and writes the full
    // path back into settings_.
    settings_["rules file"] = PathOf("limits");
    // 37 C breaks the 30 C rule; with fail limit 0 that one failed sample gives 22.
    EXPECT_EQ(Run(), 22);
    EXPECT_EQ(settings_["rules file"].asString(), PathOf("limits.rules.json"));
    EXPECT_EQ(settings_["rules"]["rules"][0]["limit"].asString(), "30 C");
    EXPECT_TRUE(log_.Contains(plog::info, " Rules File:         " + PathOf("limits.rules.json")));
    const Json::Value summary = Summary();
    // The summary records the setting as it was given, not the completed path Read stored in
    // settings_.
    EXPECT_EQ(summary["_settings"]["rules file"].asString(), PathOf("limits"));  // as received
    EXPECT_FALSE(summary["_settings"].isMember("rules"));
    EXPECT_EQ(SampleMessages(), std::vector<std::string>{"Sample 1 failed verify"});
}

TEST_F(ReadCommand, BannerProgressAndEndLines) {
    Set(10, 1000, 0, 0, 5);
    ASSERT_EQ(Run(), 0);
    const Json::Value summary = Summary();
    const std::vector<std::string> info = Info();
    // The banner is the first ten info lines, from the leading " " to the empty line after the
    // temperature.
    const std::vector<std::string> banner(info.begin(), info.begin() + 10);
    EXPECT_EQ(banner, (std::vector<std::string>{
                          " ", " ---- unit run ----", "", " Begin Time:         " + summary["_cmd"]["begin time"].asString(),
                          " Estimated Run Time: 10.00 Seconds (10.000)", " Samples:            10",
                          " Sample Interval:    1000mS", " Log Directory:      " + Dir(), " Device Temp:        37 C", ""}));
    const std::vector<std::string> rest(info.begin() + 10, info.end());
    // Display rate 5 gives progress lines at samples 5 and 10, followed by the seven end lines.
    ASSERT_EQ(rest.size(), 9u);
    EXPECT_EQ(rest[0], "     5 samples completed in 5.00 Seconds (5.000)   (Device Temp 37 C)");
    EXPECT_EQ(rest[1], "    10 samples completed in 10.00 Seconds (10.000)   (Device Temp 37 C)");
    const Json::Value& details = summary["read details"];
    EXPECT_EQ(std::vector<std::string>(rest.begin() + 2, rest.end()),
              (std::vector<std::string>{" ", " End Time:           " + details["end time"].asString(),
                                        " Run Time:           " + details["run time"].asString(),
                                        " Summary File        " + PathOf("read.summary.json"), " ",
                                        " No errors found on 10 samples", " "}));

    // One sample: no estimate, no sample count, no interval.
    log_.Clear();
    // Not reset, so the earlier run's files stay in the log directory; only the info lines are
    // checked.
    Set(1, 1000);
    ASSERT_EQ(Run(), 0);
    const std::vector<std::string> single = Info();
    // With one sample, the Begin Time, Log Directory and Device Temp lines follow one another,
    // with no estimate, sample count or interval lines between them.
    EXPECT_EQ(std::vector<std::string>(single.begin() + 3, single.begin() + 6),
              (std::vector<std::string>{" Begin Time:         " + Summary()["_cmd"]["begin time"].asString(),
                                        " Log Directory:      " + Dir(), " Device Temp:        37 C"}));
    // No sample: the drive is opened and closed, the estimate is zero.
    log_.Clear();
    Set(0, 1000);
    ASSERT_EQ(Run(), 0);
    // With zero samples, the estimate is zero and is shown in milliseconds.
    EXPECT_TRUE(log_.Contains(plog::info, " Estimated Run Time: 0.00 Milliseconds"));
}

// Every elapsed time of a run is the monotonic clock's, the one the schedule
// waits on: on the fake clock they are exact, whatever the system clock does
// meanwhile. Each admin command takes 150 ms, so a sample takes 300 ms.
TEST_F(ReadCommand, ElapsedTimesFollowTheScheduleClock) {
    // Display rate 1 gives a progress line after every sample.
    Set(5, 2000, 0, 0, 1);
    OnCommand([&](int) { clock_.Advance(150ms); });
    ASSERT_EQ(Run(), 0);

    // Sample k ends after its 2000 ms wait, so progress is k times 2000 ms, even though each
    // sample itself takes only 300 ms.
    EXPECT_EQ(vorn_test::LinesContaining(Info(), " samples completed in "), (std::vector<std::string>{
                            "     1 samples completed in 2.00 Seconds (2.000)   (Device Temp 37 C)",
                            "     2 samples completed in 4.00 Seconds (4.000)   (Device Temp 37 C)",
                            "     3 samples completed in 6.00 Seconds (6.000)   (Device Temp 37 C)",
                            "     4 samples completed in 8.00 Seconds (8.000)   (Device Temp 37 C)",
                            "     5 samples completed in 10.00 Seconds (10.000)   (Device Temp 37 C)",
                        }));
    // Five intervals of 2000 ms, including the wait after the last sample.
    EXPECT_TRUE(log_.Contains(plog::info, " Run Time:           10.00 Seconds (10.000)"));
    const Json::Value summary = Summary();
    EXPECT_EQ(summary["read details"]["run time"], "10.00 Seconds (10.000)");
    for (const Json::Value& record : summary["read details"]["sample"]) {
        EXPECT_EQ(record["run time"], "300.00 Milliseconds");
    }
    // The debug lines' times too: the reading of each sample.
    const std::vector<std::string> debug = log_.Messages(plog::debug);
    // One debug line per sample, each giving the 300 ms of its two commands.
    EXPECT_EQ(std::count(debug.begin(), debug.end(), "Get Nvme Information completed in 300.000 Milliseconds"), 5);
}

TEST_F(ReadCommand, SampleRecordsCarryTheHealthValues) {
    Set(2, 1000);
    // Reading feature 02h adds "Current Power State" to the records, taken from the drive's value
    // 3.
    settings_["read feature 02h"] = true;
    drive_.SetFeature(0x02, 0x3);
    Smarts({Smart(), SMART_FAILS});
    // Sample 2's SMART read fails; with fail limit 0 that gives 22.
    ASSERT_EQ(Run(), 22);
    const Json::Value records = Summary()["read details"]["sample"];
    EXPECT_EQ(records[0]["Composite Temperature"].asString(), "37 C");
    EXPECT_EQ(records[0]["Current Power State"].asString(), "3");
    EXPECT_FALSE(records[0].isMember("Drive Timestamp"));
    // Without the SMART / Health log the nine health values are null.
    EXPECT_TRUE(records[1]["Composite Temperature"].isNull());
    EXPECT_TRUE(records[1]["Controller Busy Time"].isNull());
    EXPECT_NE(records[1]["Host Timestamp"].asString(), "");
    // Sample 2's record counts its members, so an added or dropped field fails the test.
    EXPECT_EQ(records[1].size(), 4u + 10u + 1u);
    // Nothing advances the fake clock here, so a sample takes zero time.
    EXPECT_EQ(records[1]["run time"], "0.00 Milliseconds");
}

TEST(SampleRecord, NullSampleHoldsTheFirstFourMembersOnly) {
    // A null sample with a start 1500 ms in the past: the run time is measured from that start,
    // and the timestamp is passed through as given.
    const Json::Value record = GetSampleInfo(1, "Sample 2 failed read", Json::Value(),
                                             vorn::SteadyNow() - 1500ms, "2024-03-01 14:05:09.123");
    // getMemberNames lists the members in sorted order, so this also checks that no health value
    // was added.
    EXPECT_EQ(record.getMemberNames(), (std::vector<std::string>{"message", "return code", "run time", "timestamp"}));
    EXPECT_EQ(record["return code"].asInt(), 1);
    // Only the prefix is checked, because the real time between building the start and measuring
    // it lengthens the value a little.
    EXPECT_EQ(record["run time"].asString().substr(0, 14), "1.50 Seconds (");
}

TEST(SampleRecord, PciLocationInUniqueDescription) {
    struct Case {
        const char* description;
        const char* location;
        const char* expected;
    };
    // From the cases: the location must be the full "Bus b, device d, function f", and the
    // description must contain " : " with text after it. Then "NVMe 0 : Vendor Model 512GB" with
    // bus 3 becomes "NVMe 0 [3:0:0] - Vendor Model 512GB"; otherwise the description is returned
    // unchanged.
    const Case cases[] = {
        {"NVMe 0 : Vendor Model 512GB", "Bus 3, device 0, function 0", "NVMe 0 [3:0:0] - Vendor Model 512GB"},
        {"NVMe 12 : Samsung SSD 1000GB", "Bus 129, device 31, function 7", "NVMe 12 [129:31:7] - Samsung SSD 1000GB"},
        {"NVMe 0 : Vendor Model", "N/A", "NVMe 0 : Vendor Model"},
        {"NVMe 0 : Vendor Model", "", "NVMe 0 : Vendor Model"},
        {"NVMe 0 : Vendor Model", "Bus 3", "NVMe 0 : Vendor Model"},
        {"NVMe 0 : Vendor Model", "Bus 3, device 0", "NVMe 0 : Vendor Model"},
        {"no colon here", "Bus 3, device 0, function 0", "no colon here"},
        {":", "Bus 3, device 0, function 0", ":"},
        {"NVMe 0 :", "Bus 3, device 0, function 0", "NVMe 0 :"},
        {"NVMe 0:x", "Bus 3, device 0, function 0", "NVMe 0:x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WithPciLocation(c.description, c.location), c.expected) << c.description << " | " << c.location;
    }
}

TEST_F(ReadCommand, HostInformationPutsThePciLocationIntoUniqueDescription) {
    struct Case {
        const char* name;
        std::optional<std::string> address;
        const char* expected;
    };
    const Case cases[] = {
        {"drive on PCI bus 1", "0000:01:00.0", "NVMe 0 [1:0:0] - Samsung Example SSD"},
        {"no PCI device: location N/A", std::nullopt, "NVMe 0 : Samsung Example SSD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own host tree and makes it the root for the length of the
        // iteration, so it also needs its own device node and host files.
        vorn_test::FakeHostTree host;
        host.File("/dev/nvme0", "").AddHostFiles();
        vorn_test::PciDevice port;
        // A port whose secondary bus is 1, with the SSD below it; the namespace's PCI address
        // 0000:01:00.0 then gives [1:0:0].
        port.address = "0000:00:01.1";
        port.secondaryBusNumber = "1";
        host.AddPciDevice(port);
        vorn_test::PciDevice ssd;
        ssd.parent = port.address;
        host.AddPciDevice(ssd);
        vorn_test::NvmeNamespace ns;
        // Without an address the location is N/A, and the description keeps its " : " form.
        ns.pciAddress = c.address;
        host.AddNvmeNamespace(ns);
        vorn_test::ScopedRootPrefix root(host);
        settings_["read system data"] = true;
        ASSERT_EQ(Run(), 0);
        EXPECT_EQ(ReadFile("nvme.info.json")["nvme"]["parameters"]["Unique Description"]["value"].asString(), c.expected);
    }
}

TEST_F(ReadCommand, OverrunningSampleIsFollowedAtOnceWithoutShiftingTheDeadlines) {
    // Five samples 100 ms apart. Even command indices are Identify Controller, so each starting
    // time is recorded there.
    Set(5, 100);
    std::vector<std::chrono::milliseconds> starts;
    OnCommand([&](int index) {
        if (index % 2 == 0) starts.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(clock_.Now() - clock_.Start()));
        // Index 3 is sample 2's SMART command; it ends at 350 ms, past the 200 ms and 300 ms
        // deadlines.
        if (index == 3) clock_.Advance(250ms);  // sample 2 takes 250 ms
    });
    ASSERT_EQ(Run(), 0);
    // Samples 3 and 4 start at 350 ms with no wait because their deadlines have passed; sample 5
    // waits for its unchanged 400 ms deadline.
    EXPECT_EQ(starts, (std::vector<std::chrono::milliseconds>{0ms, 100ms, 350ms, 350ms, 400ms}));
    // The recorded sleeps are the deadlines waited for: 100 after sample 1, 400 after sample 4 and
    // 500 after sample 5, with none after the overrun.
    EXPECT_EQ(clock_.Sleeps(), (std::vector<std::chrono::nanoseconds>{100ms, 400ms, 500ms}));

    // An interval of 0 runs the samples back to back.
    Set(3, 0);
    const std::size_t before = clock_.Sleeps().size();
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(clock_.Sleeps().size(), before);
}

TEST_F(ReadCommand, CtrlCEndsTheRunAfterTheSampleInProgress) {
    enum class Where { DriveOpen, Command, Records, Sleep };
    struct Case {
        const char* name;
        uint32_t samples;
        Where where;
        // Command indices follow the numbering of OnCommand; spool write 2k - 2 is sample k's
        // "command times" write; sleep i is the wait after sample i + 1.
        std::vector<int> at;  // command, spool write or sleep indices at which Ctrl-C is pressed
        std::set<uint32_t> failing;
        std::vector<int> files;
        std::size_t records;
        std::size_t sleeps;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"during the drive open", 5, Where::DriveOpen, {}, {}, {1}, 1, 0, 0, " No errors found on 1 samples"},
        {"during sample 4 of 10", 10, Where::Command, {7}, {}, {1, 4}, 4, 3, 0, " No errors found on 4 samples"},
        {"during the wait after sample 2", 5, Where::Sleep, {1}, {}, {1, 3}, 3, 2, 0, " No errors found on 3 samples"},
        {"during the last wait", 3, Where::Sleep, {2}, {}, {1, 3}, 3, 3, 0, " No errors found on 3 samples"},
        {"pressed twice during sample 2", 5, Where::Command, {2, 3}, {}, {1, 2}, 2, 1, 0, " No errors found on 2 samples"},
        {"the interrupted sample failed", 5, Where::Command, {3}, {2}, {1, 2}, 2, 1, 21,
         " Found errors on 1 samples of 2 total samples"},
        // Sample 2's records are written after its file was decided on: the
        // run ends after sample 3, which has its file like every last sample.
        {"while sample 2's records are kept", 5, Where::Records, {2}, {}, {1, 3}, 3, 2, 0,
         " No errors found on 3 samples"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        Set(c.samples, 1000, 5);
        Smarts(FailingAt(c.samples, c.failing));
        // This case's own clock and seam, so the sleeps counted are only this run's.
        vorn_test::FakeClock clock;
        vorn_test::ScopedWaitClock clockSeam(clock);
        const auto pressAt = [&c](int index) {
            for (int at : c.at) {
                if (at == index) PressCtrlC();
            }
        };
        log_.OnLine([&c](const vorn_test::LogCapture::Line& line) {
            // The press comes while the drive is being opened; sample 1 is still read, and there
            // is no wait.
            if (c.where == Where::DriveOpen && line.message.rfind("Opened file descriptor", 0) == 0) PressCtrlC();
        });
        // Only command cases use the hook; the others clear one left by an earlier iteration.
        OnCommand(c.where == Where::Command ? std::function<void(int)>(pressAt) : nullptr);
        // The records take two writes a sample: "command times", then the sample record.
        int spoolWrites = 0;
        vorn_test::ScopedSpoolWrite records([&](int fd, const void* data, std::size_t size) {
            if (c.where == Where::Records) pressAt(spoolWrites);
            ++spoolWrites;
            // Passes each write through to the real file, so the spool works and is only watched.
            return ::write(fd, data, size);
        });
        clock.OnSleep([&](int index, vorn::SteadyTime) {
            if (c.where == Where::Sleep) pressAt(index);
        });

        EXPECT_EQ(Run(), c.status);

        log_.OnLine(nullptr);
        EXPECT_EQ(SampleFiles(), c.files);
        // Nothing of the summary's spool is left: the sample files and the summary only.
        EXPECT_EQ(vorn_test::FileNames(Dir()).size(), c.files.size() + 1);
        EXPECT_EQ(Summary()["read details"]["sample"].size(), c.records);
        EXPECT_EQ(clock.Sleeps().size(), c.sleeps);
        EXPECT_EQ(Summary()["_cmd"]["message"].asString(), c.message);
        // One notice per press, and the drive-open case presses once.
        EXPECT_EQ(Notices(), c.where == Where::DriveOpen ? 1 : static_cast<int>(c.at.size()));
    }
}

// A run that would sample for ever (here 4,294,967,295 samples) fails its
// test once the fake clock gives up, with a message that names the loop.
TEST_F(ReadCommand, EndlessScheduleEndsOnTheFakeClocksLimit) {
    // 4294967295 is the largest 32-bit unsigned count, so the loop would in effect never end.
    Set(4294967295u, 1000);
    // The fake clock throws on the sleep after its fifth.
    clock_.SetSleepLimit(5);
    try {
        Run();
        ADD_FAILURE() << "the run ended by itself";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "The fake clock gave up after 5 sleeps in the read command's sampling schedule: a waiting loop that "
                  "never ends\n @ Read source/getinfo 425");
    }
    // Six samples are read: five each end with a counted sleep, and the sleep after the sixth
    // sample is the one that throws.
    EXPECT_EQ(commandCount_, 2 * 6);
}

// The loop tells the presses it sees; a later one (during the end lines) and
// one before a failure that ends the command wait for the end of the run,
// which tells each exactly once.
TEST_F(ReadCommand, CtrlCNoticesAreToldOnceAcrossTheLoopAndTheEndOfTheRun) {
    {
        SCOPED_TRACE("pressed during sample 1, and again during the end lines");
        Set(2, 1000);
        OnCommand([](int index) {
            // Index 0 is sample 1's Identify Controller; the loop reports this press.
            if (index == 0) PressCtrlC();
        });
        log_.OnLine([](const vorn_test::LogCapture::Line& line) {
            // This press comes after the loop, while the end lines are logged, so Read does not
            // report it.
            if (line.message.rfind(" Summary File", 0) == 0) PressCtrlC();
        });
        EXPECT_EQ(Run(), 0);
        log_.OnLine(nullptr);
        EXPECT_EQ(Notices(), 1);
        // The second call finds nothing new, so each press is told exactly once across both calls.
        LogCtrlCNotices();
        LogCtrlCNotices();
        EXPECT_EQ(Notices(), 2);
    }
    {
        SCOPED_TRACE("pressed before a preparation failure");
        Reset();
        // The missing rules file ends the command with a usage error before the loop starts.
        settings_["rules file"] = PathOf("none");
        // Without the handler, raising SIGINT would end the test process.
        InstallCtrlCHandler();  // as Read has it when it loads the rules file
        PressCtrlC();
        EXPECT_THROW(Run(), vorn::UsageError);
        EXPECT_EQ(Notices(), 0);
        LogCtrlCNotices();
        EXPECT_EQ(Notices(), 1);
    }
}

TEST_F(ReadCommand, FailuresThatEndTheCommandWriteNothing) {
    enum class Kind { Usage, Library, Unexpected };
    struct Case {
        const char* name;
        std::function<void(ReadCommand&)> setUp;
        Kind kind;
        std::string message;  // the exception's text
    };
    const std::string dir = Dir();
    // From the cases: missing files and bad compare files are usage errors, the drive open is a
    // library error, and a setting of the wrong type is a plain runtime error carrying its place.
    const Case cases[] = {
        {"missing rules file", [](ReadCommand& t) { t.settings_["rules file"] = t.PathOf("none"); }, Kind::Usage,
         "Failed to find rules file: " + dir + "/none.rules.json"},
        {"missing compare file", [](ReadCommand& t) { t.settings_["compare file"] = t.PathOf("none.json"); },
         Kind::Usage, "Failed to find compare file: " + dir + "/none.json"},
        {"compare file that is no JSON",
         [](ReadCommand& t) {
             t.logs_.RawFile("/bad.json", "{");
             t.settings_["compare file"] = t.PathOf("bad.json");
         },
         Kind::Usage, "Failed to parse JSON in compare file: " + dir + "/bad.json"},
        {"compare file of another type",
         [](ReadCommand& t) {
             t.logs_.RawFile("/other.json", R"({"_metadata": {"file type": "summary"}})");
             t.settings_["compare file"] = t.PathOf("other.json");
         },
         Kind::Usage, "Invalid compare file: " + dir + "/other.json"},
        {"compare file whose root is an array",
         [](ReadCommand& t) {
             t.logs_.RawFile("/array.json", "[1]");
             t.settings_["compare file"] = t.PathOf("array.json");
         },
         Kind::Usage, "Invalid compare file: " + dir + "/array.json"},
        {"drive that cannot be opened", [](ReadCommand& t) { t.host_.Remove("/dev/nvme0"); }, Kind::Library,
         "Failed to open file descriptor for NVME drive '/dev/nvme0'"},
        {"a setting of the wrong type", [](ReadCommand& t) { t.settings_["samples"] = "many"; }, Kind::Unexpected,
         "Value is not convertible to UInt.\n @ Read source/getinfo 425"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        c.setUp(*this);
        const std::set<fs::path> before = Entries();
        try {
            Run();
            ADD_FAILURE() << "no exception";
        } catch (const vorn::UsageError& e) {
            EXPECT_EQ(c.kind, Kind::Usage);
            EXPECT_EQ(std::string(e.what()), c.message);
        } catch (const vorn::VornError& e) {
            EXPECT_EQ(c.kind, Kind::Library);
            EXPECT_EQ(std::string(e.what()), c.message);
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(c.kind, Kind::Unexpected);
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        // The directory is unchanged and no admin command was issued: every one of these failures
        // happens before the drive is used or anything is written.
        EXPECT_EQ(Entries(), before);
        EXPECT_EQ(commandCount_, 0);
    }
}

TEST_F(ReadCommand, SampleFileThatCannotBeWrittenEndsTheCommandAndKeepsEarlierFiles) {
    Set(3, 1000);
    // An empty directory at sample 3's path, so only the last sample's file cannot be opened.
    logs_.Directory("/nvme.info.sample-3.json");  // in the way of the last sample's file
    try {
        Run();
        ADD_FAILURE() << "no failure";
    } catch (const vorn::VornError& e) {
        EXPECT_EQ(std::string(e.what()), "Could not open file to write JSON data to '" +
                                             (fs::path(Dir()) / "nvme.info.sample-3.json").string() + "'");
    }
    EXPECT_EQ(ReadFile("nvme.info.sample-1.json")["_metadata"]["file type"].asString(), "nvme info");
    // The directory is left empty, and sample 1's document is whole.
    EXPECT_TRUE(fs::is_empty(PathOf("nvme.info.sample-3.json")));
    // Sample 1's file and the directory: no temporary file, and no summary.
    EXPECT_EQ(Entries().size(), 2u);  // no temporary file, no summary
    // Three samples were read (6 commands) before sample 3's file failed.
    EXPECT_EQ(commandCount_, 6);
    // No end lines are logged when a sample file cannot be written.
    for (const std::string& line : Info()) EXPECT_EQ(line.find(" End Time:"), std::string::npos);
}

TEST_F(ReadCommand, RealClockKeepsTheInterval) {
    UseRealClock();
    Set(3, 100);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Run(), 0);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, 300ms);  // it also waits after the last sample
    // A loose upper bound, so a slow machine does not fail the test.
    EXPECT_LT(elapsed, 3s);
    // The fake clock was detached, so the run's waits went to the real clock.
    EXPECT_TRUE(clock_.Sleeps().empty());
    EXPECT_EQ(SampleFiles(), (std::vector<int>{1, 3}));
}

// The summary's records wait in the spool while the run goes on; the summary
// file is the library writer's text of the whole document with every record
// in it, also when the settings carry a comment; the log directory holds the
// documents only.
TEST_F(ReadCommand, SummaryRecordsFromTheSpoolGiveTheLibraryWritersBytes) {
    for (const bool comments : {false, true}) {
        SCOPED_TRACE(comments);
        Reset();
        Set(4, 1000);
        // A comment on one setting checks that the summary still matches the library's own output
        // when it carries comments.
        if (comments) settings_["short description"].setComment(std::string("// a note"), Json::commentAfterOnSameLine);
        EXPECT_EQ(Run(), 0);
        const std::string text = vorn_test::ReadWholeFile(PathOf("read.summary.json"));
        // LibraryTextOf gives the library writer's text of the same document, so the summary bytes
        // must equal what that writer produces.
        EXPECT_EQ(text, vorn_test::LibraryTextOf(text));
        EXPECT_EQ(text.find("// a note") != std::string::npos, comments);
        const Json::Value summary = Summary();
        // Four samples with two commands each.
        EXPECT_EQ(summary["command times"].size(), 8u);
        EXPECT_EQ(SampleMessages(), std::vector<std::string>(4, "PASSED"));
        EXPECT_EQ(vorn_test::FileNames(Dir()), (std::vector<std::string>{"nvme.info.sample-1.json",
                                                                          "nvme.info.sample-4.json",
                                                                          "read.summary.json"}));
    }
}

// Records that cannot be kept (a full disk) end the run at the sample where
// they failed, with the end lines and the closing message; the sample files
// written stay, and no summary is written.
// The failure told is that of the spool that failed: the records take two
// writes a sample, "command times" (writes 0, 2, ...) and then the sample
// records (writes 1, 3, ...), each in a spool of its own.
TEST_F(ReadCommand, RecordsThatCannotBeKeptEndTheRunAtThatSample) {
    const struct {
        const char* name;
        vorn::SpoolWriteFunction write;
        const char* error;
    } cases[] = {
        {"every write fails from sample 2", vorn_test::FailingFrom(2, ENOSPC), "No space left on device"},
        {"the command times fail from sample 2", vorn_test::FailingSpoolFrom(2, EFBIG), "File too large"},
        {"the sample records fail from sample 2", vorn_test::FailingSpoolFrom(3, EDQUOT), "Disk quota exceeded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        Set(5, 1000);
        vorn_test::ScopedSpoolWrite full(c.write);
        // The path in the message is absolute even though the summary is never written.
        const std::string path = fs::absolute(fs::path(Dir()) / "read.summary.json").string();
        try {
            Run();
            ADD_FAILURE() << "no failure";
        } catch (const vorn::VornError& e) {
            EXPECT_EQ(std::string(e.what()), "Failed to write JSON data to file '" + path + "'");
        }
        // Four commands: the run stops at sample 2, where keeping its records failed.
        EXPECT_EQ(commandCount_, 4);  // two samples read
        // The error is told once, with the system's text for the failed spool's error number.
        EXPECT_EQ(log_.Messages(plog::error),
                  (std::vector<std::string>{"Failed to write the summary records into the log directory: " +
                                            std::string(c.error)}));
        const std::vector<std::string> info = Info();
        const auto summaryLine = std::find(info.begin(), info.end(), " Summary File        " + path);
        ASSERT_NE(summaryLine, info.end());
        // The end lines, including the end message with the count of samples read, are still
        // logged after the failure.
        EXPECT_NE(std::find(summaryLine, info.end(), " No errors found on 2 samples"), info.end());
        // Sample 2's file is not written, sample 1's file stays, and no summary or spool file
        // remains.
        EXPECT_EQ(vorn_test::FileNames(Dir()), std::vector<std::string>{"nvme.info.sample-1.json"});
    }
}


// The read command as the whole program runs it (quorvex_test_program): the
// console, the exit status and the files in the log directory.
class ReadProgram : public ::testing::Test {
public:
    void SetUp() override {
        // A host with an NVMe namespace that has no PCI address, so the program finds the drive
        // without a PCI location.
        host_.Directory("/sys/block");
        vorn_test::NvmeNamespace ns;
        ns.pciAddress = std::nullopt;
        host_.AddNvmeNamespace(ns);
        host_.File("/dev/nvme0", "");
        command_ = ReadCommandFile("program run");
        // The rule allows up to 80 C, which the drive's 37 C passes; the run reads 3 samples,
        // shows progress after each, and has a fail limit of 1.
        command_["rules file"] = "limits";
        command_["samples"] = 3;
        command_["display sample rate"] = 1;
        command_["fail limit"] = 1;
        work_.RawFile("/limits.rules.json", R"({"rules": ["'Composite Temperature' < 80 C"]})");
    }

    vorn_test::ProgramRun Run(const std::string& controller, const std::vector<std::string>& more = {}) {
        // Rewritten on each run, so changes to command_ made after SetUp reach the program.
        work_.RawFile("/read.cmd.json", Json::writeString(Json::StreamWriterBuilder(), command_));
        std::vector<std::string> arguments{"read", "-d", "logs"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        // The controller name picks the simulated drive's behaviour for the run, and the extra
        // arguments follow "read -d logs".
        return vorn_test::RunProgram(work_.Root(), host_.Root(), arguments, controller);
    }
    // Canonical, because the program prints resolved absolute paths in its console lines.
    std::string Cwd() const { return fs::canonical(work_.Root()).string(); }
    std::vector<std::string> Lines(const vorn_test::ProgramRun& run) const {
        std::vector<std::string> lines;
        std::istringstream console(run.console);
        for (std::string line; std::getline(console, line);) lines.push_back(line);
        return lines;
    }
    bool Has(const vorn_test::ProgramRun& run, const std::string& line) const {
        const std::vector<std::string> lines = Lines(run);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    std::vector<std::string> LogFiles() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(work_.RealPath("/logs"))) names.insert(entry.path().filename().string());
        // The trace log is left out, so only the read command's documents are compared; the set
        // sorts the names.
        names.erase("quorvex.trace.log");
        return std::vector<std::string>(names.begin(), names.end());
    }

    vorn_test::FakeHostTree host_;
    vorn_test::FakeHostTree work_;
    Json::Value command_;
};

TEST_F(ReadProgram, PassingRunShowsBannerProgressAndEndLines) {
    const vorn_test::ProgramRun run = Run("read-healthy");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    for (const char* line : {" ---- program run ----", " Estimated Run Time: 3.00 Seconds (3.000)",
                                    " Samples:            3", " Sample Interval:    1000mS",
                                    " Device Temp:        37 C", " No errors found on 3 samples"}) {
        EXPECT_TRUE(Has(run, line)) << line;
    }
    EXPECT_TRUE(Has(run, " Rules File:         " + Cwd() + "/limits.rules.json"));
    EXPECT_TRUE(Has(run, " Log Directory:      " + Cwd() + "/logs"));
    EXPECT_TRUE(Has(run, " Summary File        " + Cwd() + "/logs/read.summary.json"));
    EXPECT_EQ(vorn_test::LinesContaining(Lines(run), " samples completed in "), (std::vector<std::string>{
                            "     1 samples completed in 1.00 Seconds (1.000)   (Device Temp 37 C)",
                            "     2 samples completed in 2.00 Seconds (2.000)   (Device Temp 37 C)",
                            "     3 samples completed in 3.00 Seconds (3.000)   (Device Temp 37 C)",
                        }));
    EXPECT_EQ(Lines(run).back(), "[PASS] quorvex returned 0");
    // With 3 samples and no log rate, only the first and last samples get files.
    EXPECT_EQ(LogFiles(), (std::vector<std::string>{"nvme.info.sample-1.json", "nvme.info.sample-3.json",
                                                     "read.summary.json"}));
}

TEST_F(ReadProgram, CtrlCDuringTheFirstWaitEndsAfterTheNextSample) {
    command_["samples"] = 5;
    // A press during the wait after sample 1 still lets sample 2 run, which is written as the last
    // sample.
    const vorn_test::ProgramRun run = Run("read-ctrl-c-in-first-wait");
    EXPECT_EQ(run.status, 0);
    const std::vector<std::string> lines = Lines(run);
    const auto notice = std::find(lines.begin(), lines.end(), NOTICE);
    ASSERT_NE(notice, lines.end());
    EXPECT_EQ(*(notice - 1), " ");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), NOTICE), 1);
    EXPECT_TRUE(Has(run, " No errors found on 2 samples"));
    EXPECT_EQ(LogFiles(), (std::vector<std::string>{"nvme.info.sample-1.json", "nvme.info.sample-2.json",
                                                     "read.summary.json"}));
}

// Records that cannot be kept end the run with 17 at the sample where that
// shows: a disk that fills up at sample 2, or a spool that cannot be opened
// (found after sample 1). The sample file written stays; nothing of the spool
// is left.
TEST_F(ReadProgram, RecordsThatCannotBeKeptEndWith17) {
    const struct {
        const char* controller;
        const char* failure;
        const char* endMessage;
    } cases[] = {
        {"read-records-fail-at-sample-2",
         "Failed to write the summary records into the log directory: No space left on device",
         " No errors found on 2 samples"},
        {"read-records-cannot-open", "Failed to write the summary records into the log directory: Permission denied",
         " No errors found on 1 samples"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.controller);
        fs::remove_all(work_.RealPath("/logs"));
        const vorn_test::ProgramRun run = Run(c.controller);
        EXPECT_EQ(run.status, 17);
        EXPECT_TRUE(Has(run, c.failure)) << run.console;
        EXPECT_TRUE(Has(run, c.endMessage)) << run.console;
        EXPECT_EQ(Lines(run).back(), "[FAIL] quorvex returned 17");
        // In both cases only sample 1's file stays, and nothing of the spool is left.
        EXPECT_EQ(LogFiles(), std::vector<std::string>{"nvme.info.sample-1.json"});
    }
}

// Presses the loop does not see (the run fails before it, or it has ended) are
// told by the end of the run: each once, right before the end line.
TEST_F(ReadProgram, EveryCtrlCIsToldBeforeTheEndLine) {
    struct Case {
        const char* name;
        const char* controller;
        std::string rules;  // the rules file's text
        std::vector<std::string> arguments;
        int status;
        int presses;
        std::string before;  // the line before the notices
    };
    const std::string rules = R"({"rules": ["'Composite Temperature' < 80 C"]})";
    const Case cases[] = {
        {"while the rules file is read, then a rule is refused", "read-ctrl-c-reading-rules",
         R"({"rules": ["Composite Temperature < 80 C"]})", {"-x"}, 16, 1, ""},  // the refusal ends in a line break
        {"during the end lines", "read-ctrl-c-at-summary-file-line", rules, {}, 0, 1, " "},
        {"during the end lines and during the summary", "read-ctrl-c-in-end-lines-and-summary", rules, {}, 0, 2, " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        work_.RawFile("/limits.rules.json", c.rules);
        const vorn_test::ProgramRun run = Run(c.controller, c.arguments);
        EXPECT_EQ(run.status, c.status);
        std::vector<std::string> lines = Lines(run);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), NOTICE), c.presses);
        std::vector<std::string> last{c.before};
        // The expected tail is the line before, then a " " and a notice for each press, then the
        // end line.
        for (int i = 0; i < c.presses; ++i) last.insert(last.end(), {" ", NOTICE});
        last.push_back(std::string(c.status == 0 ? "[PASS]" : "[FAIL]") + " quorvex returned " + std::to_string(c.status));
        ASSERT_GE(lines.size(), last.size());
        EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<std::ptrdiff_t>(last.size()), lines.end()), last);
    }
}

// A directory standing at a document's path: the run ends with 17 and the
// text of a file that cannot be opened for writing; the documents written
// before stay whole, the directory stays empty, and no temporary file is left.
TEST_F(ReadProgram, PathThatCannotTakeADocumentEndsWith17) {
    const struct {
        const char* inTheWay;
        std::vector<std::string> documents;  // written before, intact
        std::vector<std::string> before;     // the console lines before the failure
    } cases[] = {
        {"nvme.info.sample-3.json", {"nvme.info.sample-1.json"},
         {"     2 samples completed in 2.00 Seconds (2.000)   (Device Temp 37 C)"}},
        {"read.summary.json", {"nvme.info.sample-1.json", "nvme.info.sample-3.json"},
         {" No errors found on 3 samples", " "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inTheWay);
        fs::remove_all(work_.RealPath("/logs"));
        work_.Directory(std::string("/logs/") + c.inTheWay);
        const vorn_test::ProgramRun run = Run("read-healthy");
        EXPECT_EQ(run.status, 17);
        std::vector<std::string> last = c.before;
        last.push_back("Could not open file to write JSON data to '" + Cwd() + "/logs/" + c.inTheWay + "'");
        last.push_back("[FAIL] quorvex returned 17");
        const std::vector<std::string> lines = Lines(run);
        ASSERT_GE(lines.size(), last.size());
        EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<std::ptrdiff_t>(last.size()), lines.end()), last);
        std::vector<std::string> expected = c.documents;
        expected.push_back(c.inTheWay);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(LogFiles(), expected);
        // The directory in the way is left empty: nothing is written into it.
        EXPECT_TRUE(fs::is_empty(work_.RealPath(std::string("/logs/") + c.inTheWay)));
        for (const std::string& document : c.documents) {
            Json::Value back;
            vorn::ReadJsonFile(work_.RealPath("/logs/" + document), back);
            // Each document written before the failure reads back as a whole nvme info document.
            EXPECT_EQ(back["_metadata"]["file type"], "nvme info") << document;
        }
    }
}

TEST_F(ReadProgram, FailedSamplesAtTheFailLimitEndWith22) {
    // Both samples fail against a fail limit of 1, so the failures reach the limit and the status
    // is 22.
    command_["samples"] = 2;
    const vorn_test::ProgramRun run = Run("read-smart-fails");
    EXPECT_EQ(run.status, 22);
    EXPECT_TRUE(Has(run, " Found errors on 2 samples of 2 total samples"));
    EXPECT_EQ(Lines(run).back(), "[FAIL] quorvex returned 22");
}

}  // namespace
