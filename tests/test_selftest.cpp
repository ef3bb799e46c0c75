// The "self-test" command on the simulated controller and the fake clock: the
// Device Self-test log scripted poll by poll, from the capability check to the
// verdict, the abort and the summary document.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "byte_builder.h"
#include "commands.h"
#include "identify_image.h"
#include "log_result.h"
#include "nvme_images.h"
#include "operation_fixture.h"
#include "program_run.h"
#include "spool_write.h"
#include "summary_files.h"

using vorn_test::Answer;
using vorn_test::IdentifyImage;
using vorn_test::OperationRun;
using vorn_test::SelfTestLog;

namespace {

// This is a nonzero NVMe status the fake drive can answer with instead of an errno, so starts,
// aborts and Identify are each refused both ways.
constexpr int NVME_STATUS = 0x4002;
const std::string LOG_FAILURE = "Failed to read log page 6 for status update";
// Logged when the read after an abort does not show result 1, the code that Aborted() writes.
const std::string NOT_RECORDED = "Result status field is not 'Operation was aborted by a Device Self-test command'";
// Logged when the read after an abort still shows a test running.
const std::string STILL_RUNNING = "Operation field is not 'No device self-test operation in progress'";

// A controller with the Device Self-test command; EDSTT as given.
std::vector<uint8_t> SelfTestDrive(uint16_t extendedMinutes = 0) {
    // OACS bit 4 announces the Device Self-test command. EDSTT is the extended test's time in
    // minutes, and it is 0 unless given.
    return IdentifyImage().SetBit(IDCTRL::OACS, 4).Le16(IDCTRL::EDSTT, extendedMinutes).Bytes();
}

// Device Self-test logs: a test running with its completion; no test running
// with the newest result's code (and its power-on hours).
Answer Running(uint8_t operation, uint8_t completion, int newestResult = -1) {
    // The newest result byte is 0x10 | code, with the result in the low nibble. Running(0x0E, 20,
    // 0), for example, shows a different operation whose newest result is 0.
    if (newestResult < 0) return Answer::Data(SelfTestLog(operation, completion).Bytes());
    return Answer::Data(SelfTestLog(operation, completion, {{static_cast<uint8_t>(0x10 | newestResult)}}).Bytes());
}
// Operation 0 means no test is running. The entry holds the newest result code and its power-on
// hours; Idle uses code 0 and Aborted uses code 1.
Answer Ended(uint8_t resultCode, uint64_t powerOnHours = 0) {
    return Answer::Data(SelfTestLog(0, 0, {{static_cast<uint8_t>(0x10 | resultCode), 0, 0, powerOnHours}}).Bytes());
}
Answer Idle() { return Ended(0); }
Answer Aborted() { return Ended(1); }
Answer Unreadable() { return Answer::Errno(EIO); }

constexpr int NO_END = -1;  // the details hold no end members

struct Case {
    const char* name;
    // The number of seconds into the test at which a poll sends the abort instead of making an
    // entry; 0 means no abort is sent.
    unsigned int abortTime;
    std::vector<Answer> log;       // the initial read, then one answer per read
    std::vector<Answer> selfTest;  // the start command, then the abort ({}: success)
    int status;
    std::vector<std::string> percents;  // each entry's "percent complete" as JSON text
    int returnCode;                     // the details' "return code"
    std::vector<std::string> errors;    // the error lines
    std::vector<std::string> commands = {};  // the command times' names ({}: not checked)
};

// Every case is a short test on a controller that has the command and EDSTT 0.
void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OperationRun run;
        run.drive.SetIdentifyController(SelfTestDrive());
        run.drive.ScriptLogPage(0x06, c.log);
        if (!c.selfTest.empty()) run.drive.SetSelfTestAnswers(c.selfTest);
        run.settings["extended self-test"] = false;
        run.settings["abort time"] = c.abortTime;

        EXPECT_EQ(SelfTest(run.settings), c.status);
        const Json::Value summary = run.Summary(SELFTEST_SUMMARY_NAME);
        EXPECT_EQ(summary["_cmd"]["return code"], c.status);
        const Json::Value& details = summary["selftest details"];
        EXPECT_EQ(OperationRun::EntryMembers(details, "percent complete"), c.percents);
        // Without "read smart data", each entry still has a "Composite Temperature" member, and it
        // is null.
        EXPECT_EQ(OperationRun::EntryMembers(details, "Composite Temperature"),
                  std::vector<std::string>(c.percents.size(), "null"));  // no SMART snapshot asked for
        EXPECT_EQ(details["return code"], c.returnCode == NO_END ? Json::Value() : Json::Value(c.returnCode));
        EXPECT_EQ(details.isMember("end time"), c.returnCode != NO_END);
        EXPECT_EQ(run.Errors(), c.errors);
        if (!c.commands.empty()) {
            EXPECT_EQ(OperationRun::CommandNames(summary), c.commands);
        }
    }
}

// START names the start command whatever the test type; every case in RunCases runs a short one.
const std::string LOG = "Get Log Page 0x06";
const std::string START = "Start Extended Self-Test";
const std::string ABORT = "Abort Self-Test";
const std::string IDENTIFY = "Identify Controller";

}  // namespace

// The first read only fills the initial entry, which always shows 0. A poll ends the run when its
// log shows no test or a different operation byte (0x0E, or 0x11 with extra bits), using that
// log's newest result. A result of 0 passes, and any other result gives 33 with the result as the
// return code. A failed read fails the run with 33 without stopping it, and a refused start gives
// 31.
TEST(SelfTest, RunsToTheEndOfTheTest) {
    RunCases({
        {"short test passes, EDSTT 0 not looked at", 0, {Idle(), Running(1, 30), Running(1, 60), Idle()}, {}, 0,
         {"\"0\"", "\"30\"", "\"60\"", "\"0\""}, 0, {}, {IDENTIFY, LOG, START, LOG, LOG, LOG}},
        {"the initial entry shows 0 whatever the log holds", 0, {Running(1, 70), Idle()}, {}, 0, {"\"0\"", "\"0\""}, 0, {}},
        {"a result other than 0 fails", 0, {Idle(), Running(1, 50), Ended(7)}, {}, 33, {"\"0\"", "\"50\"", "\"0\""}, 7,
         {" SELF-TEST FAILED"}},
        {"progress that goes backwards fails", 0, {Idle(), Running(1, 50), Running(1, 40), Idle()}, {}, 33,
         {"\"0\"", "\"50\"", "\"40\"", "\"0\""}, 0,
         {"Progress must increase.  Last progress: 50 Current progress: 40", " SELF-TEST FAILED"}},
        {"progress that stays is fine", 0, {Idle(), Running(1, 50), Running(1, 50), Idle()}, {}, 0,
         {"\"0\"", "\"50\"", "\"50\"", "\"0\""}, 0, {}},
        {"another test shown ends the run with that log's result", 0, {Idle(), Running(0x0E, 20, 0)}, {}, 0,
         {"\"0\"", "\"20\""}, 0, {}},
        {"reserved bits in the operation byte: not the test started", 0, {Idle(), Running(0x11, 40, 5)}, {}, 33,
         {"\"0\"", "\"40\""}, 5, {" SELF-TEST FAILED"}},
        {"a failed initial read still starts the test but fails the run", 0, {Unreadable(), Running(1, 50), Idle()}, {},
         33, {"\"0\"", "\"50\"", "\"0\""}, 0, {LOG_FAILURE, " SELF-TEST FAILED"}, {IDENTIFY, LOG, START, LOG, LOG}},
        {"a failed poll makes a failure entry", 0, {Idle(), Unreadable(), Idle()}, {}, 33, {"\"0\"", "\"\"", "\"0\""}, 0,
         {LOG_FAILURE, " SELF-TEST FAILED"}},
        {"a start refused by errno: nothing polled", 0, {Idle()}, {Answer::Errno(EIO)}, 31, {"\"0\""}, NO_END,
         {"Self-test did NOT start"}, {IDENTIFY, LOG, START}},
        {"a start answered with an NVMe status did not start", 0, {Idle()}, {Answer::Status(NVME_STATUS)}, 31, {"\"0\""},
         NO_END, {"Self-test did NOT start"}, {IDENTIFY, LOG, START}},
    });
}

// The first poll whose time reaches abortTime seconds sends the abort in place of its entry, and
// one more read decides the outcome. Result 1 passes with 0; anything else gives 33 with
// NOT_RECORDED, and a test still running adds STILL_RUNNING. A poll whose read failed skips the
// time check, so the abort waits for the next good read. The abort is sent even after the test has
// ended. A refused abort gives 34, and an unreadable log afterwards gives 36.
TEST(SelfTest, AbortsAtTheSetTime) {
    RunCases({
        {"abort at the set time, recorded by the drive", 3,
         {Idle(), Running(1, 10), Running(1, 20), Running(1, 30), Aborted()}, {}, 0, {"\"0\"", "\"10\"", "\"20\""}, 1, {},
         {IDENTIFY, LOG, START, LOG, LOG, LOG, ABORT, LOG}},
        {"abort time 1: at the first poll", 1, {Idle(), Running(1, 10), Aborted()}, {}, 0, {"\"0\""}, 1, {},
         {IDENTIFY, LOG, START, LOG, ABORT, LOG}},
        {"a poll whose read failed makes no abort check", 1, {Idle(), Unreadable(), Running(1, 10), Aborted()}, {}, 33,
         {"\"0\"", "\"\""}, 1, {LOG_FAILURE, " SELF-TEST FAILED"}, {IDENTIFY, LOG, START, LOG, LOG, ABORT, LOG}},
        {"the test ended before the abort poll: still aborted, then 33", 2, {Idle(), Running(1, 90), Idle(), Idle()}, {},
         33, {"\"0\"", "\"90\""}, 0, {NOT_RECORDED, " SELF-TEST FAILED"}},
        {"a drive that goes on testing after the abort", 1, {Idle(), Running(1, 10), Running(1, 20, 0)}, {}, 33,
         {"\"0\""}, 0, {STILL_RUNNING, NOT_RECORDED, " SELF-TEST FAILED"}},
        {"an abort refused by errno", 1, {Idle(), Running(1, 10)}, {Answer::Success(), Answer::Errno(EIO)}, 34, {"\"0\""},
         NO_END, {"Self-test did NOT abort"}},
        {"an abort answered with an NVMe status", 1, {Idle(), Running(1, 10)},
         {Answer::Success(), Answer::Status(NVME_STATUS)}, 34, {"\"0\""}, NO_END, {"Self-test did NOT abort"}},
        {"log page 06h unreadable after the abort", 1, {Idle(), Running(1, 10), Unreadable()}, {}, 36, {"\"0\""}, NO_END,
         {"Log Page 6 read failed after abort test"}},
    });
}

TEST(SelfTest, AbortCommandAndItsEndLines) {
    OperationRun run;
    run.drive.SetIdentifyController(SelfTestDrive());
    run.drive.ScriptLogPage(0x06, {Idle(), Running(1, 10), Ended(1, 12345)});
    run.settings["extended self-test"] = false;
    run.settings["abort time"] = 1;
    ASSERT_EQ(SelfTest(run.settings), 0);

    const auto commands = run.drive.CommandsWithOpcode(vorn_test::OPCODE_DEVICE_SELF_TEST);
    ASSERT_EQ(commands.size(), 2u);
    // The abort is the second Device Self-test command: CDW10 0x0F, sent to all namespaces with no
    // data.
    EXPECT_EQ(commands[1].cdw10, 0x0Fu);
    EXPECT_EQ(commands[1].nsid, 0xFFFFFFFFu);
    EXPECT_EQ(commands[1].dataLength, 0u);
    const Json::Value details = run.Summary(SELFTEST_SUMMARY_NAME)["selftest details"];
    // The details record the newest result as text, and its power-on hours with thousands
    // separators.
    EXPECT_EQ(details["log page 6 result"], "1");
    EXPECT_EQ(details["log page 6 power on hours"], "12,345");
    EXPECT_TRUE(run.log.Contains(plog::info, " Self-Test Result  : 1"));
    EXPECT_TRUE(run.log.Contains(plog::info, " SELF-TEST PASSED"));
}

// The OACS bit is checked before EDSTT, so an extended test on a controller with neither gives 30,
// not 32. EDSTT matters only for an extended test. A failed Identify Controller counts as no
// support, and each refusal still writes a summary with the settings, null details and the
// Identify command alone.
TEST(SelfTest, CapabilityRefusalsStartNothing) {
    const struct {
        const char* name;
        Answer identify;
        bool extended;
        int status;
        const char* message;
    } cases[] = {
        {"no Device Self-test command", Answer::Data(IdentifyImage().Le16(IDCTRL::EDSTT, 10).Bytes()), false, 30,
         "Device does NOT support self-test"},
        {"no Device Self-test command, extended test with EDSTT 0", Answer::Data(IdentifyImage().Bytes()), true, 30,
         "Device does NOT support self-test"},
        {"extended test with EDSTT 0", Answer::Data(SelfTestDrive(0)), true, 32,
         "Device extended self-test duration (EDSTT) is 0"},
        {"Identify Controller failed (errno): nothing to go by", Answer::Errno(EIO), false, 30,
         "Device does NOT support self-test"},
        {"Identify Controller failed (NVMe status)", Answer::Status(NVME_STATUS), false, 30,
         "Device does NOT support self-test"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OperationRun run;
        run.drive.SetIdentify(0x01, 0, c.identify);
        run.settings["extended self-test"] = c.extended;
        run.settings["abort time"] = 0;
        EXPECT_EQ(SelfTest(run.settings), c.status);
        const Json::Value summary = run.Summary(SELFTEST_SUMMARY_NAME);
        EXPECT_EQ(summary["_cmd"]["message"], c.message);
        EXPECT_EQ(summary["_cmd"]["result"], "FAIL");
        EXPECT_TRUE(summary.isMember("selftest details"));
        EXPECT_TRUE(summary["selftest details"].isNull());
        EXPECT_EQ(OperationRun::CommandNames(summary), std::vector<std::string>{IDENTIFY});
        EXPECT_EQ(summary["_settings"], run.settings);
    }
}

// Two hours of an extended test, polled once a second, in no time: the
// schedule stays absolute even when a poll overruns its second, and every
// elapsed time is the monotonic clock's (here the fake one's) exactly.
TEST(SelfTest, ExtendedTestOfTwoHours) {
    // Poll n comes at n seconds and reads a completion of n x 100 / 7201, rounded down. Poll 601
    // therefore gives 8, and poll 6601 gives 91.
    constexpr int RUNNING_POLLS = 7200;
    OperationRun run;
    run.drive.SetIdentifyController(SelfTestDrive(120));
    std::vector<Answer> log{Idle()};
    for (int poll = 1; poll <= RUNNING_POLLS; ++poll) {
        log.push_back(Running(2, static_cast<uint8_t>(poll * 100 / (RUNNING_POLLS + 1))));
    }
    log.push_back(Ended(0, 12345));
    run.drive.ScriptLogPage(0x06, log);
    // The hundredth sleep overruns by 2.5 s. Because each deadline is absolute, the later
    // deadlines stay on whole seconds instead of shifting.
    run.clock.OnSleep([&run](int index, vorn::SteadyTime) {
        if (index == 99) run.clock.Advance(std::chrono::milliseconds(2500));  // a slow poll
    });
    run.settings["extended self-test"] = true;
    run.settings["abort time"] = 0;
    run.settings["display sample interval in sec"] = 600;

    ASSERT_EQ(SelfTest(run.settings), 0);
    // There is one sleep before each of the 7200 running polls and one before the final poll, and
    // sleep i ends at i + 1 seconds.
    ASSERT_EQ(run.clock.Sleeps().size(), static_cast<std::size_t>(RUNNING_POLLS + 1));
    for (std::size_t i = 0; i < run.clock.Sleeps().size(); ++i) {
        ASSERT_EQ(run.clock.Sleeps()[i], std::chrono::seconds(i + 1)) << i;
    }
    const auto start = run.drive.CommandsWithOpcode(vorn_test::OPCODE_DEVICE_SELF_TEST);
    ASSERT_EQ(start.size(), 1u);
    // CDW10 2 selects the extended test; the other dwords, the buffer address and the length are
    // all zero.
    EXPECT_EQ(start[0].cdw10, 2u);
    EXPECT_EQ(start[0].nsid, 0xFFFFFFFFu);
    for (uint32_t dword : {start[0].cdw11, start[0].cdw12, start[0].cdw13, start[0].cdw14, start[0].cdw15}) {
        EXPECT_EQ(dword, 0u);
    }
    EXPECT_EQ(start[0].dataLength, 0u);
    EXPECT_EQ(start[0].addr, 0u);

    const Json::Value summary = run.Summary(SELFTEST_SUMMARY_NAME);
    const Json::Value& details = summary["selftest details"];
    // The estimate comes from EDSTT 120.
    EXPECT_EQ(details["run time estimate"], "120 Minutes");
    // The initial entry, one a display interval after the 600th, 1200th, ... second, the final entry.
    EXPECT_EQ(OperationRun::EntryMembers(details, "percent complete"),
              (std::vector<std::string>{"\"0\"", "\"8\"", "\"16\"", "\"25\"", "\"33\"", "\"41\"", "\"50\"", "\"58\"",
                                        "\"66\"", "\"75\"", "\"83\"", "\"91\"", "\"0\""}));
    EXPECT_EQ(OperationRun::EntryMembers(details, "status"),
              (std::vector<std::string>{"0", "2", "2", "2", "2", "2", "2", "2", "2", "2", "2", "2", "0"}));
    EXPECT_EQ(details["log page 6 power on hours"], "12,345");
    // The final poll comes at 7201 s, which gives 2:00:01, and the same time is kept in
    // milliseconds as the double 7201000.
    EXPECT_EQ(details["run time"], "2.0 Hours (2:00:01.000)");
    EXPECT_TRUE(details["run time in ms"].isDouble());
    EXPECT_EQ(details["run time in ms"].asDouble(), 7201000.0);
    // The command times are Identify, the initial read, the start, the 7200 running polls and the
    // final poll.
    EXPECT_EQ(summary["command times"].size(), 1u + 1u + 1u + RUNNING_POLLS + 1u);
    const std::vector<std::string> info = run.log.Messages(plog::info);
    // With a 600-second interval, poll 601 is the first one strictly later than 600 s. The display
    // time then moves to 1200, so the lines fall at 10:01, 20:01 and so on, and the last line
    // shows the ended log's 0 %.
    EXPECT_EQ(vorn_test::LinesContaining(info, "% complete after "), (std::vector<std::string>{
                                "   8% complete after 10.0 Minutes (10:01.000)",
                                "  16% complete after 20.0 Minutes (20:01.000)",
                                "  25% complete after 30.0 Minutes (30:01.000)",
                                "  33% complete after 40.0 Minutes (40:01.000)",
                                "  41% complete after 50.0 Minutes (50:01.000)",
                                "  50% complete after 1.0 Hours (1:00:01.000)",
                                "  58% complete after 1.2 Hours (1:10:01.000)",
                                "  66% complete after 1.3 Hours (1:20:01.000)",
                                "  75% complete after 1.5 Hours (1:30:01.000)",
                                "  83% complete after 1.7 Hours (1:40:01.000)",
                                "  91% complete after 1.8 Hours (1:50:01.000)",
                                "   0% complete after 2.0 Hours (2:00:01.000)",
                            }));
    EXPECT_NE(std::find(info.begin(), info.end(), " Run Time:           2.0 Hours (2:00:01.000)"), info.end());
    EXPECT_NE(std::find(info.begin(), info.end(), " Estimated Run Time: 120 Minutes"), info.end());
    EXPECT_NE(std::find(info.begin(), info.end(), "   0% complete at start"), info.end());
    EXPECT_NE(std::find(info.begin(), info.end(), " Self-Test Result:   0"), info.end());
    EXPECT_NE(std::find(info.begin(), info.end(),
                        " Summary File        " + run.LogDirectory() + "/" + SELFTEST_SUMMARY_NAME),
              info.end());
}

// Progress entries come when a poll is strictly later than the display time,
// which then moves on by whole intervals.
TEST(SelfTest, DisplayInterval) {
    const struct {
        unsigned int interval;
        std::vector<std::string> percents;
    } cases[] = {
        {0, {"\"0\"", "\"10\"", "\"20\"", "\"30\"", "\"40\"", "\"50\"", "\"60\"", "\"0\""}},
        {2, {"\"0\"", "\"30\"", "\"50\"", "\"0\""}},
        {10, {"\"0\"", "\"0\""}},
    };
    // The polls fall at 1 to 7 seconds. Interval 0 makes an entry at every poll. With interval 2,
    // the poll at 3 s is later than 2 and gives 30, and the display time moves to 4. The poll at 5
    // s then gives 50, and the poll at 6 s is not later than 6. Interval 10 leaves only the
    // initial and final entries.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interval);
        OperationRun run;
        run.drive.SetIdentifyController(SelfTestDrive());
        run.drive.ScriptLogPage(0x06, {Idle(), Running(1, 10), Running(1, 20), Running(1, 30), Running(1, 40),
                                       Running(1, 50), Running(1, 60), Idle()});
        run.settings["extended self-test"] = false;
        run.settings["abort time"] = 0;
        run.settings["display sample interval in sec"] = c.interval;
        EXPECT_EQ(SelfTest(run.settings), 0);
        EXPECT_EQ(OperationRun::EntryMembers(run.Summary(SELFTEST_SUMMARY_NAME)["selftest details"], "percent complete"),
                  c.percents);
    }
}

// A drive that never reports the end keeps the monitor polling: the
// controller ends the run by failing its Nth command.
TEST(SelfTest, EndlessRunsPollOnceASecond) {
    const struct {
        const char* name;
        Answer poll;
        std::vector<std::string> errors;  // per poll
        const char* line;                 // an info line of every poll
    } cases[] = {
        {"a status log that fails at every poll", Unreadable(), {LOG_FAILURE}, nullptr},
        {"a test that never moves on", Running(1, 50), {}, "  50% complete after "},
    };
    constexpr std::size_t POLLS = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OperationRun run;
        run.drive.SetIdentifyController(SelfTestDrive());
        run.drive.ScriptLogPage(0x06, {Idle(), c.poll});
        // The 14th command throws; the sleep before it is the 11th, hence POLLS + 1 sleeps.
        run.drive.EndRunAtCommand(3 + POLLS + 1);  // Identify, initial read, start, the polls, then the end
        run.settings["extended self-test"] = false;
        run.settings["abort time"] = 0;
        try {
            SelfTest(run.settings);
            ADD_FAILURE() << "the run ended by itself";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("run ended at command 14"), std::string::npos);
            EXPECT_NE(std::string(e.what()).find("\n @ SelfTest source/selftest 368"), std::string::npos) << e.what();
        }
        EXPECT_EQ(run.clock.Sleeps().size(), POLLS + 1);
        std::vector<std::string> errors;
        // Each poll repeats the case's error lines: one LOG_FAILURE per failed read, and none for
        // a stuck test, which logs its progress line at every poll instead.
        for (std::size_t poll = 0; poll < POLLS; ++poll) errors.insert(errors.end(), c.errors.begin(), c.errors.end());
        EXPECT_EQ(run.Errors(), errors);
        std::size_t lines = 0;
        for (const std::string& line : run.log.Messages(plog::info)) {
            if (c.line != nullptr && line.rfind(c.line, 0) == 0) ++lines;
        }
        EXPECT_EQ(lines, c.line == nullptr ? 0u : POLLS);
        EXPECT_TRUE(run.Summary(SELFTEST_SUMMARY_NAME).isNull());  // left by a failure: no summary
    }
}

// A fault that keeps the monitor polling fails its test once the fake clock
// gives up, with a message that names the loop, long before memory runs out.
TEST(SelfTest, EndlessPollingEndsOnTheFakeClocksLimit) {
    OperationRun run;
    run.drive.SetIdentifyController(SelfTestDrive());
    run.drive.ScriptLogPage(0x06, {Idle(), Running(1, 50)});
    run.settings["extended self-test"] = false;
    run.settings["abort time"] = 0;
    // The twentieth sleep throws a message that names the polling loop, with SelfTest's location
    // appended.
    run.clock.SetSleepLimit(20);
    try {
        SelfTest(run.settings);
        ADD_FAILURE() << "the run ended by itself";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "The fake clock gave up after 20 sleeps in the operation monitor's status polls: a waiting loop that "
                  "never ends\n @ SelfTest source/selftest 368");
    }
    EXPECT_EQ(run.clock.Sleeps().size(), 20u);
}

TEST(SelfTest, SmartSnapshotInTheEntries) {
    // In this SMART log, byte 1 holds the temperature in kelvin (308 K is 35 C) and byte 5 the
    // percentage used. Data units read and written sit at 32 and 48, and power-on hours at 128.
    // The warning and critical temperature times are at 192 and 196, and the two thermal
    // management times at 224 and 228. A data unit is 512,000 bytes, so 2,000,000 units make
    // 1,024.000 GB.
    const std::vector<uint8_t> smart = vorn_test::ByteBuilder(512)
                                           .Le16(1, 308)
                                           .Le8(5, 7)
                                           .Le128(32, 2000000)
                                           .Le128(48, 3000000)
                                           .Le128(128, 1234567)
                                           .Le32(192, 11)
                                           .Le32(196, 12)
                                           .Le32(224, 13)
                                           .Le32(228, 4000000000u)
                                           .Bytes();
    OperationRun run;
    run.drive.SetIdentifyController(SelfTestDrive());
    run.drive.ScriptLogPage(0x06, {Idle(), Running(1, 50), Idle()});
    // One SMART read follows each status read; the third one, for the final entry, fails.
    run.drive.ScriptLogPage(0x02, {Answer::Data(smart), Answer::Data(smart), Answer::Errno(EIO)});
    run.settings["extended self-test"] = false;
    run.settings["abort time"] = 0;
    run.settings["read smart data"] = true;

    EXPECT_EQ(SelfTest(run.settings), 33);  // the SMART read of the final entry failed
    const Json::Value summary = run.Summary(SELFTEST_SUMMARY_NAME);
    const Json::Value& entries = summary["selftest details"]["status"];
    ASSERT_EQ(entries.size(), 3u);
    const std::pair<const char*, const char*> texts[] = {
        {"Composite Temperature", "35 C"},
        {"Percentage Used", "7"},
        {"Power On Hours", "1,234,567"},
        {"Data Read", "1,024.000 GB"},
        {"Data Written", "1,536.000 GB"},
        {"Warning Composite Temperature Time", "11"},
        {"Critical Composite Temperature Time", "12"},
        {"Thermal Management Temperature 1 Time", "13"},
        {"Thermal Management Temperature 2 Time", "4000000000"},
    };
    for (const Json::Value& entry : {entries[0], entries[1]}) {
        EXPECT_EQ(entry["message"], "");
        for (const auto& [member, text] : texts) EXPECT_EQ(entry[member], text) << member;
    }
    // The failed read puts its message into the final entry, which then has no SMART members, and
    // it makes the run return 33.
    EXPECT_EQ(entries[2]["message"], "Failed to read log page 2 for status update");
    EXPECT_FALSE(entries[2].isMember("Composite Temperature"));
    // The SMART read for the initial entry comes before the start command.
    EXPECT_EQ(OperationRun::CommandNames(summary),
              (std::vector<std::string>{IDENTIFY, LOG, "Get Log Page 0x02", START, LOG, "Get Log Page 0x02", LOG,
                                        "Get Log Page 0x02"}));

    const std::vector<std::string> percentLines =
        vorn_test::LinesContaining(run.log.Messages(plog::info), "% complete");
    ASSERT_EQ(percentLines.size(), 2u);  // the final poll's line gives way to the SMART failure
    EXPECT_EQ(percentLines[0], "   0% complete at start   Temp: 35 C");
    EXPECT_EQ(percentLines[1], "  50% complete after 1.0 Seconds (1.000)  Temp: 35 C");
    EXPECT_EQ(run.Errors(), (std::vector<std::string>{"Failed to read log page 2 for status update", " SELF-TEST FAILED"}));
}

TEST(SelfTest, FailuresThatEndTheCommand) {
    {
        // The open fails before any command is sent.
        SCOPED_TRACE("a drive that cannot be opened is a usage error");
        OperationRun run;
        run.settings["common"]["nvme path"] = "/dev/nvme7";
        try {
            SelfTest(run.settings);
            ADD_FAILURE() << "no exception";
        } catch (const vorn::UsageError& e) {
            EXPECT_STREQ(e.what(), "Failed to open file descriptor for NVME drive '/dev/nvme7'");
        }
        EXPECT_TRUE(run.drive.Commands().empty());
    }
    {
        SCOPED_TRACE("a setting of the wrong type");
        OperationRun run;
        // A string stands where an unsigned number is expected. The JSON library's conversion
        // error propagates with the location appended, not as a usage error, and it comes before
        // any command or summary.
        run.settings["abort time"] = "soon";
        try {
            SelfTest(run.settings);
            ADD_FAILURE() << "no exception";
        } catch (const vorn::UsageError&) {
            ADD_FAILURE() << "a usage error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Value is not convertible to UInt.\n @ SelfTest source/selftest 368");
        }
        EXPECT_TRUE(run.drive.Commands().empty());
        EXPECT_TRUE(run.Summary(SELFTEST_SUMMARY_NAME).isNull());
    }
}

// The records wait in the spool while the test runs; the summary file is the
// library writer's text of the whole document with every record in it, also
// when the settings carry a comment, and the log directory holds it alone.
TEST(SelfTest, SummaryRecordsFromTheSpoolGiveTheLibraryWritersBytes) {
    for (const bool comments : {false, true}) {
        SCOPED_TRACE(comments);
        OperationRun run;
        run.drive.SetIdentifyController(SelfTestDrive());
        run.drive.ScriptLogPage(0x06, {Idle(), Running(1, 30), Running(1, 60), Ended(0)});
        run.drive.SetLogPage(0x02, vorn_test::ByteBuilder(512).Le16(1, 310).Bytes());
        run.settings["read smart data"] = true;
        run.settings["extended self-test"] = false;
        run.settings["abort time"] = 0;
        if (comments) run.settings["short description"].setComment(std::string("// a note"), Json::commentAfterOnSameLine);

        EXPECT_EQ(SelfTest(run.settings), 0);
        const std::string text = vorn_test::ReadWholeFile(run.LogDirectory() + "/" + SELFTEST_SUMMARY_NAME);
        EXPECT_EQ(text, vorn_test::LibraryTextOf(text));
        EXPECT_EQ(text.find("// a note") != std::string::npos, comments);
        // Every command sent, the SMART reads included, has its time in the summary.
        EXPECT_EQ(run.Summary(SELFTEST_SUMMARY_NAME)["command times"].size(), run.drive.Commands().size());
        EXPECT_EQ(vorn_test::FileNames(run.LogDirectory()), std::vector<std::string>{SELFTEST_SUMMARY_NAME});
    }
}

// Records that cannot be kept (a full disk) end the run where they failed:
// no self-test is started, or polling stops; the closing message is logged,
// and no summary is written.
TEST(SelfTest, RecordsThatCannotBeKeptEndTheRunWithoutASummary) {
    const struct {
        const char* name;
        std::size_t writes;     // the spool's writes that succeed
        std::size_t commands;   // the commands sent
    } cases[] = {
        {"before the start: nothing is started", 0, 2},
        {"at the second poll: polling stops", 2, 4},
    };
    // If no write can be kept, the run ends before the start, after Identify and the initial read.
    // If two are kept, it ends after the first poll, four commands in all.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OperationRun run;
        run.drive.SetIdentifyController(SelfTestDrive());
        run.drive.ScriptLogPage(0x06, {Idle(), Running(1, 30), Running(1, 60), Running(1, 90), Ended(0)});
        run.settings["extended self-test"] = false;
        run.settings["abort time"] = 0;
        vorn_test::ScopedSpoolWrite full(vorn_test::FailingFrom(c.writes, ENOSPC));

        const std::string path = run.LogDirectory() + "/" + SELFTEST_SUMMARY_NAME;
        // The failure surfaces as a VornError that names the summary path; the "Summary File" line
        // is still logged, but no file is left.
        try {
            SelfTest(run.settings);
            ADD_FAILURE() << "no failure";
        } catch (const vorn::VornError& e) {
            EXPECT_EQ(std::string(e.what()), "Failed to write JSON data to file '" + path + "'");
        }
        EXPECT_EQ(run.drive.Commands().size(), c.commands);
        EXPECT_EQ(run.Errors(), (std::vector<std::string>{
                                    "Failed to write the summary records into the log directory: No space left on device",
                                    " SELF-TEST FAILED"}));
        EXPECT_TRUE(run.log.Contains(plog::info, " Summary File        " + path));
        EXPECT_TRUE(vorn_test::FileNames(run.LogDirectory()).empty());
    }
}
