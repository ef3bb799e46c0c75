// Every number a summary reports, checked on a simulated drive whose values
// all differ (distinct_drive.h): the read command's sample records and its
// "read details" counts, the self-test's and the sanitize command's banner,
// console lines, status entries with their SMART snapshot, and details. A
// value copied from a neighbouring field, or a count that is not added up,
// shows here as a wrong text. Every expected text is written out by hand
// from the bytes the drive serves.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "commands.h"
#include "distinct_drive.h"
#include "fake_clock.h"
#include "fake_host_tree.h"
#include "getinfo.h"
#include "log_capture.h"
#include "log_result.h"
#include "operation_fixture.h"
#include "read_command_file.h"
#include "rules_file.h"
#include "scoped_time_zone.h"
#include "simulated_controller.h"
#include "vorn.h"

using vorn_test::Answer;
using vorn_test::OperationRun;
using vorn_test::SmartFields;

namespace {

// Member name and the text expected in it.
using Texts = std::vector<std::pair<std::string, std::string>>;

// Checks each member of `object` against its expected text.
void ExpectTexts(const Json::Value& object, const Texts& expected) {
    for (const auto& member : expected) {
        EXPECT_EQ(object.get(member.first, Json::Value()), Json::Value(member.second)) << member.first;
    }
}

// One row of a table of expected texts, paired with its column names.
Texts Row(const std::vector<std::string>& names, const std::vector<std::string>& texts) {
    EXPECT_EQ(names.size(), texts.size());
    Texts row;
    for (std::size_t i = 0; i < names.size() && i < texts.size(); ++i) row.emplace_back(names[i], texts[i]);
    return row;
}

// "2024-03-05 14:07:09.042": GetTimestamp(false) under a time zone without DST.
const std::regex TIMESTAMP_FORM(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})");

std::vector<std::string> PercentLines(const vorn_test::LogCapture& log) {
    return vorn_test::LinesContaining(log.Messages(plog::info), "% complete ");
}

// The `count` lines that begin `before` lines ahead of the first `line`;
// empty when there is no such line or too few lines around it.
std::vector<std::string> LinesAround(const std::vector<std::string>& lines, const std::string& line, std::size_t before,
                                     std::size_t count) {
    for (std::size_t i = before; i < lines.size(); ++i) {
        if (lines[i] != line) continue;
        if (i - before + count > lines.size()) return {};
        const auto first = lines.begin() + static_cast<std::ptrdiff_t>(i - before);
        return std::vector<std::string>(first, first + static_cast<std::ptrdiff_t>(count));
    }
    return {};
}

uint64_t NowMilliseconds() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count());
}

// ---------------------------------------------------------------------------
// The read command
// ---------------------------------------------------------------------------

// The members a sample record copies: the columns of each sample's `record`.
const std::vector<std::string> RECORD_MEMBERS = {
    "Composite Temperature", "Percentage Used", "Data Read", "Data Written", "Warning Composite Temperature Time",
    "Critical Composite Temperature Time", "Thermal Management Temperature 1 Time",
    "Thermal Management Temperature 2 Time", "Controller Busy Time", "Drive Timestamp", "Current Power State"};

// One sample of the read run: what the drive serves and what its record holds.
struct Sample {
    SmartFields smart;
    uint8_t powerState;
    uint64_t driveMilliseconds;  // the Timestamp feature
    std::string message;
    int returnCode;
    Texts record;  // the copied members, as the record must hold them
};

// Five samples. Sample 1 is the compare document; the values the records
// follow change at every sample, and no counter falls below sample 1's
// except where a sample shows a fault:
//   3: critical warning bits 0, 1 and 3 (three static mismatches); power
//      cycles and unsafe shutdowns below sample 1's (two counter mismatches);
//   4: 63 C breaks the rule "< 60 C";
//   5: 67 C breaks the rule; critical warning bit 2 (one static mismatch);
//      host read and write commands, media errors and error log entries
//      below sample 1's (four counter mismatches).
std::vector<Sample> FiveSamples() {
    std::vector<Sample> samples(5);

    Sample& s1 = samples[0];  // the defaults of SmartFields
    s1.powerState = 4;
    s1.driveMilliseconds = 987654321;
    s1.message = "PASSED";
    s1.returnCode = 0;
    s1.record = Row(RECORD_MEMBERS, {"37 C", "3 %", "1,024.000 GB", "768.000 GB", "11 Min", "7 Min", "1,234 Sec",
                                     "567 Sec", "890 Min", "987,654,321 mS", "4"});

    Sample& s2 = samples[1];
    s2.smart.compositeKelvin = 312;
    s2.smart.percentageUsed = 4;
    s2.smart.dataUnitsRead = 2000500;
    s2.smart.dataUnitsWritten = 1501000;
    s2.smart.hostReadCommands = 9001000;
    s2.smart.hostWriteCommands = 8001000;
    s2.smart.controllerBusyMinutes = 903;
    s2.smart.powerCycles = 67;
    s2.smart.powerOnHours = 4322;
    s2.smart.warningTemperatureMinutes = 12;
    s2.smart.criticalTemperatureMinutes = 8;
    s2.smart.thermalManagement1Seconds = 1240;
    s2.smart.thermalManagement2Seconds = 570;
    s2.powerState = 2;
    s2.driveMilliseconds = 987655321;
    s2.message = "PASSED";
    s2.returnCode = 0;
    s2.record = Row(RECORD_MEMBERS, {"39 C", "4 %", "1,024.256 GB", "768.512 GB", "12 Min", "8 Min", "1,240 Sec",
                                     "570 Sec", "903 Min", "987,655,321 mS", "2"});

    Sample& s3 = samples[2];
    s3.smart.criticalWarning = 0x0B;
    s3.smart.compositeKelvin = 315;
    s3.smart.percentageUsed = 5;
    s3.smart.dataUnitsRead = 2001000;
    s3.smart.dataUnitsWritten = 1502000;
    s3.smart.hostReadCommands = 9002000;
    s3.smart.hostWriteCommands = 8002000;
    s3.smart.controllerBusyMinutes = 915;
    s3.smart.powerCycles = 60;
    s3.smart.powerOnHours = 4323;
    s3.smart.unsafeShutdowns = 10;
    s3.smart.warningTemperatureMinutes = 13;
    s3.smart.criticalTemperatureMinutes = 9;
    s3.smart.thermalManagement1Seconds = 1250;
    s3.smart.thermalManagement2Seconds = 575;
    s3.powerState = 1;
    s3.driveMilliseconds = 987656321;
    s3.message = "Sample 3 failed compare";
    s3.returnCode = 1;
    s3.record = Row(RECORD_MEMBERS, {"42 C", "5 %", "1,024.512 GB", "769.024 GB", "13 Min", "9 Min", "1,250 Sec",
                                     "575 Sec", "915 Min", "987,656,321 mS", "1"});

    Sample& s4 = samples[3];
    s4.smart.compositeKelvin = 336;
    s4.smart.percentageUsed = 6;
    s4.smart.dataUnitsRead = 2001500;
    s4.smart.dataUnitsWritten = 1503000;
    s4.smart.hostReadCommands = 9003000;
    s4.smart.hostWriteCommands = 8003000;
    s4.smart.controllerBusyMinutes = 930;
    s4.smart.powerCycles = 68;
    s4.smart.powerOnHours = 4324;
    s4.smart.warningTemperatureMinutes = 14;
    s4.smart.criticalTemperatureMinutes = 10;
    s4.smart.thermalManagement1Seconds = 1260;
    s4.smart.thermalManagement2Seconds = 580;
    s4.powerState = 0;
    s4.driveMilliseconds = 987657321;
    s4.message = "Sample 4 failed verify";
    s4.returnCode = 1;
    s4.record = Row(RECORD_MEMBERS, {"63 C", "6 %", "1,024.768 GB", "769.536 GB", "14 Min", "10 Min", "1,260 Sec",
                                     "580 Sec", "930 Min", "987,657,321 mS", "0"});

    Sample& s5 = samples[4];
    s5.smart.criticalWarning = 0x04;
    s5.smart.compositeKelvin = 340;
    s5.smart.percentageUsed = 7;
    s5.smart.dataUnitsRead = 2002000;
    s5.smart.dataUnitsWritten = 1504000;
    s5.smart.hostReadCommands = 8999000;
    s5.smart.hostWriteCommands = 7999000;
    s5.smart.controllerBusyMinutes = 945;
    s5.smart.powerCycles = 69;
    s5.smart.powerOnHours = 4325;
    s5.smart.mediaErrors = 1;
    s5.smart.errorLogEntries = 40;
    s5.smart.warningTemperatureMinutes = 15;
    s5.smart.criticalTemperatureMinutes = 11;
    s5.smart.thermalManagement1Seconds = 1270;
    s5.smart.thermalManagement2Seconds = 585;
    s5.powerState = 3;
    s5.driveMilliseconds = 987658321;
    s5.message = "Sample 5 failed verify and compare";
    s5.returnCode = 1;
    s5.record = Row(RECORD_MEMBERS, {"67 C", "7 %", "1,025.024 GB", "770.048 GB", "15 Min", "11 Min", "1,270 Sec",
                                     "585 Sec", "945 Min", "987,658,321 mS", "3"});
    return samples;
}

bool IsFeature(const vorn_test::ReceivedCommand& command, uint8_t fid) {
    return command.opcode == vorn_test::OPCODE_GET_FEATURES && command.Fid() == fid;
}

// The read command run in-process on the distinct drive: Identify
// Controller, the SMART / Health log and features 02h and 0Eh each sample;
// the waits on a fake clock; the Ctrl-C handler that Read installs is put
// back afterwards.
class ReadReportedNumbers : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vorn::ExpandParameterInfo(); }

    void SetUp() override {
        ASSERT_EQ(sigaction(SIGINT, nullptr, &previousAction_), 0);
        ResetCtrlCPresses();
        host_.File("/dev/nvme0", "");
        drive_.SetIdentifyController(vorn_test::ReadDriveIdentify().Bytes());
    }
    void TearDown() override {
        sigaction(SIGINT, &previousAction_, nullptr);
        ResetCtrlCPresses();
    }

    // Serves one answer per sample for the SMART log and the two features.
    void Serve(const std::vector<Sample>& samples) {
        std::vector<Answer> smart;
        std::vector<Answer> powerManagement;
        std::vector<Answer> timestamp;
        for (const Sample& sample : samples) {
            smart.push_back(Answer::Data(vorn_test::SmartLog(sample.smart)));
            powerManagement.push_back(Answer::Result(vorn_test::PowerManagementResult(sample.powerState)));
            timestamp.push_back(Answer::Data(vorn_test::TimestampData(sample.driveMilliseconds)));
        }
        drive_.ScriptLogPage(0x02, smart);
        drive_.Serve([](const vorn_test::ReceivedCommand& c) { return IsFeature(c, 0x02); }, powerManagement);
        drive_.Serve([](const vorn_test::ReceivedCommand& c) { return IsFeature(c, 0x0E); }, timestamp);
    }

    // A read command file: Identify Controller, the SMART / Health log and
    // features 02h and 0Eh; no compare file, so sample 1 is the compare
    // document; one rule.
    Json::Value Settings(uint32_t samples) const {
        Json::Value settings = vorn_test::ReadCommandFile("distinct numbers");
        settings["read feature 02h"] = true;
        settings["read feature 0Eh"] = true;
        settings["samples"] = samples;
        settings["fail limit"] = 10;
        Json::Value rule;
        EXPECT_EQ(ParseRuleText("'Composite Temperature' < 60 C", rule), "");
        settings["rules"]["rules"].append(rule);
        settings["common"]["log directory"] = logs_.Root();
        settings["common"]["drive"] = "0";
        settings["common"]["nvme path"] = "/dev/nvme0";
        return settings;
    }

    Json::Value Summary() const {
        Json::Value summary;
        vorn::ReadJsonFile(logs_.RealPath("/read.summary.json"), summary);
        return summary;
    }

    vorn_test::ScopedTimeZone zone_{"UTC0"};
    vorn_test::LogCapture log_{plog::info};
    vorn_test::FakeHostTree host_;
    vorn_test::ScopedRootPrefix root_{host_};
    vorn_test::FakeHostTree logs_;
    vorn_test::SimulatedNvmeController drive_;
    vorn_test::ScopedIoctl seam_{drive_};
    vorn_test::FakeClock clock_;
    vorn_test::ScopedWaitClock clockSeam_{clock_};
    struct sigaction previousAction_ {};
};

// Every member of every sample record, and every count of "read details".
TEST_F(ReadReportedNumbers, SampleRecordsAndCountsOfARunWhoseCountersChange) {
    const std::vector<Sample> samples = FiveSamples();
    Serve(samples);
    Json::Value settings = Settings(5);

    const uint64_t before = NowMilliseconds();
    EXPECT_EQ(Read(settings), 21);
    const uint64_t after = NowMilliseconds();

    const Json::Value summary = Summary();
    const Json::Value& details = summary["read details"];
    const Json::Value& records = details["sample"];
    ASSERT_EQ(records.size(), 5u);
    for (std::size_t n = 0; n < samples.size(); ++n) {
        SCOPED_TRACE("sample " + std::to_string(n + 1));
        const Json::Value& record = records[static_cast<Json::ArrayIndex>(n)];
        EXPECT_EQ(record.getMemberNames(),
                  (std::vector<std::string>{"Composite Temperature", "Controller Busy Time",
                                            "Critical Composite Temperature Time", "Current Power State",
                                            "Data Read", "Data Written", "Drive Timestamp", "Host Timestamp",
                                            "Percentage Used", "Thermal Management Temperature 1 Time",
                                            "Thermal Management Temperature 2 Time",
                                            "Warning Composite Temperature Time", "message", "return code",
                                            "run time", "timestamp"}));
        EXPECT_EQ(record["message"], samples[n].message);
        EXPECT_EQ(record["return code"], samples[n].returnCode);
        EXPECT_TRUE(std::regex_match(record["timestamp"].asString(), TIMESTAMP_FORM)) << record["timestamp"];
        EXPECT_EQ(record["run time"], "0.00 Milliseconds");  // no time passes on the fake clock within a sample
        ExpectTexts(record, samples[n].record);

        // The host's clock during the run, in milliseconds with ',' grouping:
        // far from the drive's own timestamp.
        std::smatch host;
        const std::string hostText = record["Host Timestamp"].asString();
        ASSERT_TRUE(std::regex_match(hostText, host, std::regex(R"((\d{1,3}(,\d{3})*) mS)"))) << hostText;
        const uint64_t hostMilliseconds = std::stoull(std::regex_replace(host[1].str(), std::regex(","), ""));
        EXPECT_GE(hostMilliseconds, before);
        EXPECT_LE(hostMilliseconds, after);
    }

    EXPECT_EQ(details["static mismatches"], 4);
    EXPECT_EQ(details["counter mismatches"], 6);
    EXPECT_EQ(summary["_cmd"]["message"], " Found errors on 3 samples of 5 total samples");
    EXPECT_EQ(summary["_cmd"]["return code"], 21);
    EXPECT_TRUE(log_.Contains(plog::error, " Found errors on 3 samples of 5 total samples"));
    EXPECT_EQ(drive_.CommandsWithOpcode(vorn_test::OPCODE_GET_FEATURES).size(), 10u);
}

// ---------------------------------------------------------------------------
// The SMART snapshot of the operation monitor
// ---------------------------------------------------------------------------

// Three SMART / Health logs for the initial, a progress and the final entry
// of an operation, and the nine snapshot members each must give (plain
// decimals, no units, but for the temperature and the data amounts).
struct Snapshot {
    SmartFields smart;
    Texts members;
};

// The nine members of a SMART snapshot: the columns of each snapshot's `members`.
const std::vector<std::string> SNAPSHOT_MEMBERS = {
    "Composite Temperature", "Percentage Used", "Power On Hours", "Data Read", "Data Written",
    "Warning Composite Temperature Time", "Critical Composite Temperature Time",
    "Thermal Management Temperature 1 Time", "Thermal Management Temperature 2 Time"};

std::vector<Snapshot> ThreeSnapshots() {
    std::vector<Snapshot> snapshots(3);
    snapshots[0].members =
        Row(SNAPSHOT_MEMBERS, {"37 C", "3", "4,321", "1,024.000 GB", "768.000 GB", "11", "7", "1234", "567"});

    SmartFields& b = snapshots[1].smart;
    b.compositeKelvin = 318;
    b.percentageUsed = 8;
    b.powerOnHours = 5000;
    b.dataUnitsRead = 3000000;
    b.dataUnitsWritten = 2250000;
    b.warningTemperatureMinutes = 21;
    b.criticalTemperatureMinutes = 17;
    b.thermalManagement1Seconds = 2345;
    b.thermalManagement2Seconds = 678;
    snapshots[1].members =
        Row(SNAPSHOT_MEMBERS, {"45 C", "8", "5,000", "1,536.000 GB", "1,152.000 GB", "21", "17", "2345", "678"});

    SmartFields& c = snapshots[2].smart;
    c.compositeKelvin = 321;
    c.percentageUsed = 9;
    c.powerOnHours = 5001;
    c.dataUnitsRead = 3000250;
    c.dataUnitsWritten = 2250125;
    c.warningTemperatureMinutes = 22;
    c.criticalTemperatureMinutes = 18;
    c.thermalManagement1Seconds = 2346;
    c.thermalManagement2Seconds = 679;
    snapshots[2].members =
        Row(SNAPSHOT_MEMBERS, {"48 C", "9", "5,001", "1,536.128 GB", "1,152.064 GB", "22", "18", "2346", "679"});
    return snapshots;
}

std::vector<Answer> SmartAnswers(const std::vector<Snapshot>& snapshots) {
    std::vector<Answer> answers;
    for (const Snapshot& snapshot : snapshots) answers.push_back(Answer::Data(vorn_test::SmartLog(snapshot.smart)));
    return answers;
}

// The banner of an operation run: seven lines.
std::vector<std::string> Banner(const Json::Value& details, const std::string& estimate, const OperationRun& run) {
    return {" ",
            " ---- operation under test ----",
            "",
            " Begin Time:         " + details["begin time"].asString(),
            " Estimated Run Time: " + estimate,
            " Log Directory:      " + run.LogDirectory(),
            ""};
}

// The end lines: the result line, the times and the summary file.
std::vector<std::string> EndLines(const Json::Value& details, const std::string& resultLine,
                                  const OperationRun& run, const std::string& summaryName) {
    return {" ",
            resultLine,
            " End Time:           " + details["end time"].asString(),
            " Run Time:           " + details["run time"].asString(),
            " Summary File        " + run.LogDirectory() + "/" + summaryName};
}

void ExpectStartCommand(const OperationRun& run, uint8_t opcode, uint32_t cdw10) {
    const std::vector<vorn_test::ReceivedCommand> started = run.drive.CommandsWithOpcode(opcode);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].nsid, 0xFFFFFFFFu);
    EXPECT_EQ((std::vector<uint32_t>{started[0].cdw10, started[0].cdw11, started[0].cdw12, started[0].cdw13,
                                     started[0].cdw14, started[0].cdw15}),
              (std::vector<uint32_t>{cdw10, 0, 0, 0, 0, 0}));
    EXPECT_EQ(started[0].dataLength, 0u);
}

// ---------------------------------------------------------------------------
// Self-test
// ---------------------------------------------------------------------------

constexpr uint16_t EXTENDED_MINUTES = 1357;  // EDSTT: a plain decimal, no grouping

// A Device Self-test log while no test runs, or while test `code` runs, whose
// newest result is an older test's (result code 5, 1,111 hours).
Answer SelfTestRunning(uint8_t operation, uint8_t completion) {
    return Answer::Data(vorn_test::SelfTestLogWithNewest(operation, completion, 1, 5, 1111));
}
// The test of `code` has ended with `resultCode` at `powerOnHours`.
Answer SelfTestEnded(uint8_t code, uint8_t resultCode, uint64_t powerOnHours) {
    return Answer::Data(vorn_test::SelfTestLogWithNewest(0, 0, code, resultCode, powerOnHours));
}

TEST(SelfTestReportedNumbers, BannerEntriesSnapshotsAndDetails) {
    const struct {
        const char* name;
        bool extended;
        uint8_t code;  // STC, and the operation byte while the test runs
        uint8_t completion;
        uint8_t resultCode;
        uint64_t powerOnHours;
        int status;
        // What the summary and the console must show.
        std::string estimate;
        std::vector<std::string> percents;  // "percent complete" of each entry, as JSON text
        std::vector<std::string> statuses;  // "status" of each entry
        std::string progressLine;
        std::string result;  // "log page 6 result"
        std::string hours;   // "log page 6 power on hours"
        std::string resultLine;
        std::string verdict;
    } cases[] = {
        {"short test that passes", false, 1, 35, 0, 24680, 0, "< 2 minutes", {"\"0\"", "\"35\"", "\"0\""},
         {"0", "1", "0"}, "  35% complete after 1.0 Seconds (1.000)  Temp: 45 C", "0", "24,680",
         " Self-Test Result:   0", " SELF-TEST PASSED"},
        // Power on hours 5 x 2^32 + 3: all eight bytes of the field count.
        {"extended test that ends with result 7", true, 2, 55, 7, 21474836483ull, 33, "1357 Minutes",
         {"\"0\"", "\"55\"", "\"0\""}, {"0", "2", "0"}, "  55% complete after 1.0 Seconds (1.000)  Temp: 45 C", "7",
         "21,474,836,483", " Self-Test Result:   7", " SELF-TEST FAILED"},
    };
    const std::vector<Snapshot> snapshots = ThreeSnapshots();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vorn_test::ScopedTimeZone zone("UTC0");
        OperationRun run;
        run.drive.SetIdentifyController(vorn_test::SelfTestDriveIdentify(EXTENDED_MINUTES).Bytes());
        run.drive.ScriptLogPage(0x06, {SelfTestRunning(0, 0), SelfTestRunning(c.code, c.completion),
                                       SelfTestEnded(c.code, c.resultCode, c.powerOnHours)});
        run.drive.ScriptLogPage(0x02, SmartAnswers(snapshots));
        run.settings["extended self-test"] = c.extended;
        run.settings["abort time"] = 0;
        run.settings["read smart data"] = true;

        EXPECT_EQ(SelfTest(run.settings), c.status);
        ExpectStartCommand(run, vorn_test::OPCODE_DEVICE_SELF_TEST, c.code);

        const Json::Value summary = run.Summary(SELFTEST_SUMMARY_NAME);
        const Json::Value& details = summary["selftest details"];
        EXPECT_EQ(details["run time estimate"], c.estimate);
        EXPECT_EQ(details["return code"], c.resultCode);
        EXPECT_EQ(details["log page 6 result"], c.result);
        EXPECT_EQ(details["log page 6 power on hours"], c.hours);
        EXPECT_EQ(details["run time"], "2.0 Seconds (2.000)");  // two polls

        const Json::Value& entries = details["status"];
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(OperationRun::EntryMembers(details, "percent complete"), c.percents);
        EXPECT_EQ(OperationRun::EntryMembers(details, "status"), c.statuses);
        EXPECT_EQ(OperationRun::EntryMembers(details, "message"), (std::vector<std::string>(3, "\"\"")));
        for (Json::ArrayIndex i = 0; i < entries.size(); ++i) {
            SCOPED_TRACE("entry " + std::to_string(i));
            EXPECT_EQ(entries[i].size(), 4u + 9u);  // percent, timestamp, message, status and the snapshot
            EXPECT_TRUE(std::regex_match(entries[i]["timestamp"].asString(), TIMESTAMP_FORM));
            ExpectTexts(entries[i], snapshots[i].members);
        }

        const std::vector<std::string> info = run.log.Messages(plog::info);
        EXPECT_EQ(LinesAround(info, " ---- operation under test ----", 1, 7), Banner(details, c.estimate, run));
        EXPECT_EQ(PercentLines(run.log),
                  (std::vector<std::string>{"   0% complete at start   Temp: 37 C", c.progressLine,
                                            "   0% complete after 2.0 Seconds (2.000)  Temp: 48 C"}));
        EXPECT_EQ(LinesAround(info, c.resultLine, 1, 5), EndLines(details, c.resultLine, run, SELFTEST_SUMMARY_NAME));
        EXPECT_EQ(summary["_cmd"]["message"], c.verdict);
    }
}

// ---------------------------------------------------------------------------
// Sanitize
// ---------------------------------------------------------------------------

// The Sanitize Status log of a poll: the SPROG and SSTAT given, the other
// fields distinct from the initial read's.
Answer SanitizePoll(uint16_t sprog, uint16_t sstat) {
    vorn_test::SanitizeStatusFields fields;
    fields.sprog = sprog;
    fields.sstat = sstat;
    fields.scdw10 = 0x00000333;
    fields.overwriteSeconds = 6001;
    fields.blockEraseSeconds = 202;
    fields.cryptoEraseSeconds = 33;
    return Answer::Data(vorn_test::SanitizeStatusLog(fields));
}

TEST(SanitizeReportedNumbers, BannerEntriesAndDetailsOfEachType) {
    const struct {
        const char* type;
        uint32_t sanact;
        uint16_t finalSstat;
        int finalStatus;       // SSTAT bits 2:0
        int finalGlobalErase;  // SSTAT bit 8
        int exitStatus;
        std::vector<std::string> statuses;  // "status" of each entry
        std::string resultLine;
        std::string verdict;
    } cases[] = {
        {"block", 2, 0x0101, 1, 1, 0, {"3", "2", "1"}, " Sanitize Result:    1", " SANITIZE PASSED"},
        {"overwrite", 3, 0x0004, 4, 0, 0, {"3", "2", "4"}, " Sanitize Result:    4", " SANITIZE PASSED"},
        {"crypto", 4, 0x0003, 3, 0, 44, {"3", "2", "3"}, " Sanitize Result:    3", " SANITIZE FAILED"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        vorn_test::ScopedTimeZone zone("UTC0");
        OperationRun run;
        run.drive.SetIdentifyController(vorn_test::SanitizeDriveIdentify().Bytes());
        // Initial: SPROG 13107 (20.0), SSTAT 0103h, SCDW10 538, estimates 7201, 301 and 45 seconds.
        run.drive.ScriptLogPage(0x81, {Answer::Data(vorn_test::SanitizeStatusLog({})), SanitizePoll(26214, 0x0002),
                                       SanitizePoll(0xFFFF, c.finalSstat)});
        run.settings["sanitize type"] = c.type;

        EXPECT_EQ(Sanitize(run.settings), c.exitStatus);
        ExpectStartCommand(run, vorn_test::OPCODE_SANITIZE, c.sanact);

        const Json::Value summary = run.Summary(SANITIZE_SUMMARY_NAME);
        const Json::Value& details = summary["sanitize details"];
        EXPECT_EQ(details["run time estimate"], "N/A");
        EXPECT_EQ(details["return code"], c.finalStatus);

        const Json::Value& entries = details["status"];
        ASSERT_EQ(entries.size(), 3u);
        const Json::Value& initial = entries[0];
        EXPECT_EQ(initial.getMemberNames(),
                  (std::vector<std::string>{"block erase seconds", "crypto erase seconds", "global data erase",
                                            "message", "overwrite seconds", "percent complete", "sanitize command",
                                            "status", "timestamp"}));
        EXPECT_EQ(initial["global data erase"], 1);
        EXPECT_EQ(initial["sanitize command"], 538);
        EXPECT_EQ(initial["block erase seconds"], 301);
        EXPECT_EQ(initial["crypto erase seconds"], 45);
        EXPECT_EQ(initial["overwrite seconds"], 7201);
        EXPECT_EQ(initial["status"], 3);
        EXPECT_EQ(entries[2]["global data erase"], c.finalGlobalErase);
        EXPECT_EQ(OperationRun::EntryMembers(details, "status"), c.statuses);
        const double percents[] = {20.0, 40.0, 100.0};
        for (Json::ArrayIndex i = 0; i < entries.size(); ++i) {
            EXPECT_TRUE(entries[i]["percent complete"].isDouble()) << i;
            EXPECT_EQ(entries[i]["percent complete"].asDouble(), percents[i]) << i;
            EXPECT_TRUE(std::regex_match(entries[i]["timestamp"].asString(), TIMESTAMP_FORM)) << i;
        }

        const std::vector<std::string> info = run.log.Messages(plog::info);
        EXPECT_EQ(LinesAround(info, " ---- operation under test ----", 1, 7), Banner(details, "N/A", run));
        EXPECT_EQ(PercentLines(run.log),
                  (std::vector<std::string>{"     0% complete at start", "  40.0% complete after 1.0 Seconds (1.000)",
                                            " 100.0% complete after 2.0 Seconds (2.000)"}));
        EXPECT_EQ(LinesAround(info, c.resultLine, 1, 5), EndLines(details, c.resultLine, run, SANITIZE_SUMMARY_NAME));
        EXPECT_EQ(summary["_cmd"]["message"], c.verdict);
    }
}

}  // namespace
