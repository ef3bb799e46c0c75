// The "sanitize" command on the simulated controller and the fake clock: the
// Sanitize Status log scripted poll by poll, the sanitize types and their
// capability bits, the status entries and the summary document.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "byte_builder.h"
#include "commands.h"
#include "identify_image.h"
#include "log_result.h"
#include "operation_fixture.h"
#include "program_run.h"
#include "spool_write.h"
#include "summary_files.h"

using vorn_test::Answer;
using vorn_test::ByteBuilder;
using vorn_test::IdentifyImage;
using vorn_test::OperationRun;

namespace {

// This is a nonzero NVMe status the fake drive can answer with instead of an errno, so each
// refusal is tried both ways.
constexpr int NVME_STATUS = 0x4002;
constexpr uint32_t NONE = 0xFFFFFFFFu;  // no estimate reported
// This error line is logged for each failed read of log page 0x81.
const std::string LOG_FAILURE = "Failed to read log page 81 for status update";
// These are the names the summary's "command times" list gives each command; CommandNames returns
// them in sending order.
const std::string IDENTIFY = "Identify Controller";
const std::string LOG = "Get Log Page 0x81";
const std::string START = "Start Sanitize";

// A controller whose SANICAP is as given (bit 0 crypto, 1 block, 2 overwrite).
std::vector<uint8_t> SanitizeDrive(uint32_t sanicap) { return IdentifyImage().Le32(IDCTRL::SANICAP, sanicap).Bytes(); }

// The Sanitize Status log: SPROG, SSTAT, SCDW10 and the three estimates.
Answer SanitizeStatus(uint16_t sprog, uint16_t sstat, uint32_t scdw10 = 0, uint32_t overwrite = NONE,
                 uint32_t blockErase = NONE, uint32_t cryptoErase = NONE) {
    // Builds a 512-byte little-endian image with SPROG at byte 0 and SSTAT at 2. SCDW10 is at 4,
    // and the overwrite, block erase and crypto erase estimates are at 8, 12 and 16. An estimate
    // of NONE leaves its member out of the entry, as EntriesAndConsoleLines shows for overwrite.
    return Answer::Data(ByteBuilder(512)
                            .Le16(0, sprog)
                            .Le16(2, sstat)
                            .Le32(4, scdw10)
                            .Le32(8, overwrite)
                            .Le32(12, blockErase)
                            .Le32(16, cryptoErase)
                            .Bytes());
}
// SPROG 0xFFFF counts as complete (100 %). In the cases below, an ended SSTAT of 1 or 4 passes and
// 0 or 3 fails, while an SSTAT of 2 keeps the polling going.
Answer NeverSanitized() { return SanitizeStatus(0xFFFF, 0); }
Answer InProgress(uint16_t sprog) { return SanitizeStatus(sprog, 2); }
Answer Ended(uint16_t sstat) { return SanitizeStatus(0xFFFF, sstat); }

// "percent complete" as the entries hold it: SPROG x 100 / 65535.
std::string Percent(uint16_t sprog) { return OperationRun::JsonText(sprog * 100.0 / 65535.0); }

constexpr int NO_END = -1;  // the details hold no end members

// Each case is run by RunCases on a fresh OperationRun, so no drive, clock or log state carries
// over between cases.
struct Case {
    const char* name;
    std::vector<Answer> log;       // the initial read, then one answer per poll
    std::vector<Answer> sanitize;  // the start command ({}: success)
    // The value Sanitize returns, which is also expected as the summary's "_cmd" "return code".
    int status;
    std::vector<std::string> percents;  // each entry's "percent complete" as JSON text
    std::vector<std::string> statuses;  // each entry's "status" as JSON text
    int returnCode;                     // the details' "return code"
    std::vector<std::string> errors;
    std::vector<std::string> commands = {};  // the command times' names ({}: not checked)
};

// Every case runs a block erase on a controller whose SANICAP has only the block erase bit set.
void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OperationRun run;
        run.drive.SetIdentifyController(SanitizeDrive(0x2));
        run.drive.ScriptLogPage(0x81, c.log);
        if (!c.sanitize.empty()) run.drive.SetSanitizeAnswers(c.sanitize);
        run.settings["sanitize type"] = "block";

        EXPECT_EQ(Sanitize(run.settings), c.status);
        const Json::Value summary = run.Summary(SANITIZE_SUMMARY_NAME);
        EXPECT_EQ(summary["_cmd"]["return code"], c.status);
        const Json::Value& details = summary["sanitize details"];
        // None of the scripted logs gives a block erase estimate, so the details show N/A, even
        // when the initial read fails.
        EXPECT_EQ(details["run time estimate"], "N/A");
        EXPECT_EQ(OperationRun::EntryMembers(details, "percent complete"), c.percents);
        EXPECT_EQ(OperationRun::EntryMembers(details, "status"), c.statuses);
        // The details' return code is the last SSTAT read. With NO_END neither it nor "end time"
        // is present, which is what happens when the start fails.
        EXPECT_EQ(details["return code"], c.returnCode == NO_END ? Json::Value() : Json::Value(c.returnCode));
        EXPECT_EQ(details.isMember("end time"), c.returnCode != NO_END);
        EXPECT_EQ(run.Errors(), c.errors);
        if (!c.commands.empty()) {
            EXPECT_EQ(OperationRun::CommandNames(summary), c.commands);
        }
    }
}

}  // namespace

TEST(Sanitize, RunsToTheEndOfTheOperation) {
    // This is the text of 100 %, which the initial entry shows for a never-sanitized drive and the
    // final entry shows for an ended one.
    const std::string full = Percent(0xFFFF);
    // Percent(0x8000) is 32768 x 100 / 65535 = 50.0008 and Percent(0x4000) is 25.0004, the numbers
    // the "Progress must increase" line prints. A decreasing SPROG fails the run with 44, yet
    // polling goes on to the end, while an equal SPROG is accepted. A failed read gives a null
    // status and a string percent ("0" initially, empty for a poll) and fails the run without
    // stopping it. A refused start returns 43 and polls nothing.
    RunCases({
        {"a never sanitized drive, a block erase that passes", {NeverSanitized(), InProgress(0x8000), Ended(1)}, {}, 0,
         {full, Percent(0x8000), full}, {"0", "2", "1"}, 1, {}, {IDENTIFY, LOG, START, LOG, LOG}},
        {"ended by the first poll with status 4: passes", {NeverSanitized(), Ended(4)}, {}, 0, {full, full}, {"0", "4"},
         4, {}},
        {"final status 3 fails", {NeverSanitized(), InProgress(0x4000), Ended(3)}, {}, 44, {full, Percent(0x4000), full},
         {"0", "2", "3"}, 3, {" SANITIZE FAILED"}},
        {"final status 0 fails", {NeverSanitized(), Ended(0)}, {}, 44, {full, full}, {"0", "0"}, 0, {" SANITIZE FAILED"}},
        {"a decreasing SPROG fails", {NeverSanitized(), InProgress(0x8000), InProgress(0x4000), Ended(1)}, {}, 44,
         {full, Percent(0x8000), Percent(0x4000), full}, {"0", "2", "2", "1"}, 1,
         {"Progress must increase.  Last progress: 50.0008 Current progress: 25.0004", " SANITIZE FAILED"}},
        {"an SPROG that stays", {NeverSanitized(), InProgress(0x8000), InProgress(0x8000), Ended(1)}, {}, 0,
         {full, Percent(0x8000), Percent(0x8000), full}, {"0", "2", "2", "1"}, 1, {}},
        {"a failed initial read: still started, never passes", {Answer::Errno(EIO), Ended(1)}, {}, 44, {"\"0\"", full},
         {"null", "1"}, 1, {LOG_FAILURE, " SANITIZE FAILED"}, {IDENTIFY, LOG, START, LOG}},
        {"a failed poll", {NeverSanitized(), Answer::Errno(EIO), Ended(1)}, {}, 44, {full, "\"\"", full},
         {"0", "null", "1"}, 1, {LOG_FAILURE, " SANITIZE FAILED"}},
        {"a start refused by errno: nothing polled", {NeverSanitized()}, {Answer::Errno(EIO)}, 43, {full}, {"0"}, NO_END,
         {"Sanitize did NOT start"}, {IDENTIFY, LOG, START}},
        {"a start answered with an NVMe status did not start", {NeverSanitized()}, {Answer::Status(NVME_STATUS)}, 43,
         {full}, {"0"}, NO_END, {"Sanitize did NOT start"}, {IDENTIFY, LOG, START}},
    });
}

TEST(Sanitize, EntriesAndConsoleLines) {
    OperationRun run;
    run.drive.SetIdentifyController(SanitizeDrive(0x2));
    // SSTAT 0x0100 sets bit 8 with status 0, and SCDW10 0x202 comes back as "sanitize command".
    // The block estimate of 0 and the crypto estimate of 120 seconds appear as members, while the
    // overwrite estimate at NONE does not.
    run.drive.ScriptLogPage(0x81, {SanitizeStatus(0, 0x0100, 0x202, NONE, 0, 120), InProgress(0x8000), Ended(0x0101)});
    run.settings["sanitize type"] = "block";
    ASSERT_EQ(Sanitize(run.settings), 0);

    const Json::Value entries = run.Summary(SANITIZE_SUMMARY_NAME)["sanitize details"]["status"];
    ASSERT_EQ(entries.size(), 3u);
    // Only the first entry carries the estimates and the sanitize command. "global data erase"
    // appears in entries 0 and 2, whose SSTAT has bit 8 set, but not in entry 1, whose SSTAT is 2.
    EXPECT_EQ(entries[0].getMemberNames(),
              (std::vector<std::string>{"block erase seconds", "crypto erase seconds", "global data erase", "message",
                                        "percent complete", "sanitize command", "status", "timestamp"}));
    EXPECT_EQ(entries[0]["block erase seconds"].asUInt(), 0u);
    EXPECT_EQ(entries[0]["crypto erase seconds"].asUInt(), 120u);
    EXPECT_EQ(entries[0]["global data erase"], 1);
    EXPECT_EQ(entries[0]["sanitize command"].asUInt(), 0x202u);
    EXPECT_EQ(entries[0]["percent complete"].asDouble(), 0.0);
    EXPECT_EQ(entries[1].getMemberNames(),
              (std::vector<std::string>{"message", "percent complete", "status", "timestamp"}));
    EXPECT_EQ(entries[2].getMemberNames(),
              (std::vector<std::string>{"global data erase", "message", "percent complete", "status", "timestamp"}));
    EXPECT_EQ(entries[2]["global data erase"], 1);
    EXPECT_EQ(entries[2]["percent complete"].asDouble(), 100.0);

    // The fake clock puts one poll at each second, so the middle line comes at 1.0 s and the final
    // one at 2.0 s. The result of 1 comes from SSTAT 0x0101 with bit 8 left out.
    EXPECT_EQ(vorn_test::LinesContaining(run.log.Messages(plog::info), "% complete"),
              (std::vector<std::string>{"     0% complete at start", "  50.0% complete after 1.0 Seconds (1.000)",
                                        " 100.0% complete after 2.0 Seconds (2.000)"}));
    EXPECT_TRUE(run.log.Contains(plog::info, " Sanitize Result:    1"));
    EXPECT_TRUE(run.log.Contains(plog::info, " SANITIZE PASSED"));
}

// The start command of each type: only SANACT is set.
TEST(Sanitize, StartCommandOfEachType) {
    const struct {
        const char* type;
        uint32_t cdw10;
    } cases[] = {{"block", 2}, {"overwrite", 3}, {"crypto", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        OperationRun run;
        run.drive.SetIdentifyController(SanitizeDrive(0x7));
        run.drive.ScriptLogPage(0x81, {NeverSanitized(), Ended(1)});
        run.settings["sanitize type"] = c.type;
        ASSERT_EQ(Sanitize(run.settings), 0);
        const auto commands = run.drive.CommandsWithOpcode(vorn_test::OPCODE_SANITIZE);
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].cdw10, c.cdw10);
        // NSID all ones addresses every namespace, and no data buffer is passed.
        EXPECT_EQ(commands[0].nsid, 0xFFFFFFFFu);
        for (uint32_t dword : {commands[0].cdw11, commands[0].cdw12, commands[0].cdw13, commands[0].cdw14,
                               commands[0].cdw15, commands[0].dataLength}) {
            EXPECT_EQ(dword, 0u);
        }
        EXPECT_EQ(commands[0].addr, 0u);
        const auto logs = run.drive.CommandsWithOpcode(vorn_test::OPCODE_GET_LOG_PAGE);
        // There are two reads, the initial one and a single poll, and each is a full 512-byte read
        // of log 0x81 with LSP 0.
        ASSERT_EQ(logs.size(), 2u);
        EXPECT_EQ(logs[0].LogId(), 0x81);
        EXPECT_EQ(logs[0].LogLength(), 512u);
        EXPECT_EQ(logs[0].Lsp(), 0);
    }
}

// The type text is checked first and gives 16 even on a controller that supports everything. The
// SANICAP bit is checked next: 0x5 lacks block (40), 0x2 lacks crypto (41) and 0x3 lacks overwrite
// (42). A failed Identify Controller is read as no support at all.
TEST(Sanitize, RefusalsStartNothing) {
    const struct {
        const char* name;
        std::string type;
        Answer identify;
        int status;
        std::string message;
    } cases[] = {
        {"type texts are case-sensitive", "Block", Answer::Data(SanitizeDrive(0x7)), 16,
         "Unsupported sanitize type: Block"},
        {"an empty type", "", Answer::Data(SanitizeDrive(0x7)), 16, "Unsupported sanitize type: "},
        {"no block erase", "block", Answer::Data(SanitizeDrive(0x5)), 40, "Device does NOT support block erase"},
        {"crypto on a block-erase-only controller", "crypto", Answer::Data(SanitizeDrive(0x2)), 41,
         "Device does NOT support crypto erase"},
        {"no overwrite", "overwrite", Answer::Data(SanitizeDrive(0x3)), 42, "Device does NOT support overwrite"},
        {"Identify Controller failed: nothing to go by", "crypto", Answer::Errno(EIO), 41,
         "Device does NOT support crypto erase"},
        {"Identify Controller answered with an NVMe status", "overwrite", Answer::Status(NVME_STATUS), 42,
         "Device does NOT support overwrite"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OperationRun run;
        run.drive.SetIdentify(0x01, 0, c.identify);
        run.settings["sanitize type"] = c.type;
        EXPECT_EQ(Sanitize(run.settings), c.status);
        const Json::Value summary = run.Summary(SANITIZE_SUMMARY_NAME);
        EXPECT_EQ(summary["_cmd"]["message"], c.message);
        EXPECT_EQ(summary["_cmd"]["result"], "FAIL");
        // A refusal still writes a summary, with null details and only the Identify command, and
        // logs its message as the one error.
        EXPECT_TRUE(summary.isMember("sanitize details"));
        EXPECT_TRUE(summary["sanitize details"].isNull());
        EXPECT_EQ(OperationRun::CommandNames(summary), std::vector<std::string>{IDENTIFY});
        EXPECT_EQ(run.Errors(), std::vector<std::string>{c.message});
    }
}

TEST(Sanitize, FailuresThatEndTheCommand) {
    {
        // The open failure comes before the type check, so "Block" never gets its 16. The open
        // failure is thrown as a usage error and leaves no summary.
        SCOPED_TRACE("a drive that cannot be opened, with an unknown type: the open failure");
        OperationRun run;
        run.settings["common"]["nvme path"] = "/dev/nvme7";
        run.settings["sanitize type"] = "Block";
        try {
            Sanitize(run.settings);
            ADD_FAILURE() << "no exception";
        } catch (const vorn::UsageError& e) {
            EXPECT_STREQ(e.what(), "Failed to open file descriptor for NVME drive '/dev/nvme7'");
        }
        EXPECT_TRUE(run.Summary(SANITIZE_SUMMARY_NAME).isNull());
    }
    {
        SCOPED_TRACE("an operation that stays in progress: polled until the controller ends the run");
        OperationRun run;
        run.drive.SetIdentifyController(SanitizeDrive(0x2));
        run.drive.ScriptLogPage(0x81, {NeverSanitized(), InProgress(0x1000)});
        // The fake drive throws at the ninth command, which stops the run there.
        run.drive.EndRunAtCommand(3 + 5 + 1);  // Identify, initial read, start, five polls, then the end
        run.settings["sanitize type"] = "block";
        try {
            Sanitize(run.settings);
            ADD_FAILURE() << "the run ended by itself";
        } catch (const vorn::UsageError&) {
            ADD_FAILURE() << "a usage error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("\n @ Sanitize source/sanitize 350"), std::string::npos) << e.what();
        }
        // A sleep comes before each poll: five polls are answered, and the sixth sleep precedes
        // the command that ends the run. Nothing is logged as an error, and no summary is written.
        EXPECT_EQ(run.clock.Sleeps().size(), 6u);
        EXPECT_TRUE(run.Errors().empty());
        EXPECT_TRUE(run.Summary(SANITIZE_SUMMARY_NAME).isNull());
    }
}

// The records wait in the spool while the operation runs; the summary file is
// the library writer's text of the whole document, with comments in the
// settings too. Records that cannot be kept stop the polling: no summary.
TEST(Sanitize, SummaryRecordsComeFromTheSpoolOrEndTheRun) {
    // The run is identical in both passes; only the comment on the "sanitize type" setting
    // differs.
    for (const bool comments : {false, true}) {
        SCOPED_TRACE(comments);
        OperationRun run;
        run.drive.SetIdentifyController(SanitizeDrive(0x2));
        run.drive.ScriptLogPage(0x81, {NeverSanitized(), InProgress(0x4000), InProgress(0x8000), Ended(1)});
        run.settings["sanitize type"] = "block";
        if (comments) run.settings["sanitize type"].setComment(std::string("/* the type */"), Json::commentBefore);
        EXPECT_EQ(Sanitize(run.settings), 0);
        const std::string text = vorn_test::ReadWholeFile(run.LogDirectory() + "/" + SANITIZE_SUMMARY_NAME);
        // LibraryTextOf must give the text back unchanged, meaning the file holds exactly what the
        // library's writer produces for the document.
        EXPECT_EQ(text, vorn_test::LibraryTextOf(text));
        EXPECT_EQ(text.find("/* the type */") != std::string::npos, comments);
        EXPECT_EQ(OperationRun::CommandNames(run.Summary(SANITIZE_SUMMARY_NAME)),
                  (std::vector<std::string>{IDENTIFY, LOG, START, LOG, LOG, LOG}));
        // The spool leaves nothing behind, so the summary is the only file in the log directory.
        EXPECT_EQ(vorn_test::FileNames(run.LogDirectory()), std::vector<std::string>{SANITIZE_SUMMARY_NAME});
    }

    OperationRun run;
    run.drive.SetIdentifyController(SanitizeDrive(0x2));
    run.drive.ScriptLogPage(0x81, {NeverSanitized(), InProgress(0x4000), InProgress(0x8000), Ended(1)});
    run.settings["sanitize type"] = "block";
    // While `full` lives, the first two spool writes succeed and every later one fails with
    // ENOSPC.
    vorn_test::ScopedSpoolWrite full(vorn_test::FailingFrom(2, ENOSPC));
    // The failed write ends the run with a VornError rather than a return code. The write error
    // and the failure line are still logged, and no file is left.
    EXPECT_THROW(Sanitize(run.settings), vorn::VornError);
    EXPECT_EQ(run.drive.Commands().size(), 4u);  // Identify, the first read, the start and one poll
    EXPECT_EQ(run.Errors(), (std::vector<std::string>{
                                "Failed to write the summary records into the log directory: No space left on device",
                                " SANITIZE FAILED"}));
    EXPECT_TRUE(vorn_test::FileNames(run.LogDirectory()).empty());
}
