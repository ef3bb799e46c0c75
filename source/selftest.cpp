// The "self-test" command: runs the drive's short or extended device
// self-test under the operation monitor (operation_monitor.h), optionally
// aborting it after "abort time" seconds, and writes "selftest.summary.json".
#include "commands.h"
#include "exit_status.h"
#include "log_result.h"
#include "operation_monitor.h"
#include "vorn_log.h"

namespace {

constexpr uint8_t DEVICE_SELF_TEST = 0x14;  // admin opcode
constexpr uint8_t SELF_TEST_LOG = 0x06;

// Self-test codes (STC, CDW10 bits 3:0 of the NVMe Device Self-test command).
constexpr uint32_t SHORT_TEST = 0x1;
constexpr uint32_t EXTENDED_TEST = 0x2;
constexpr uint32_t ABORT_TEST = 0xF;

// Device Self-test log (NVMe 1.4, Figures 208 and 209): the header and the newest result.
constexpr vorn::Field CURRENT_OPERATION = vorn::Whole(0, 1);  // the whole byte: reserved bits count
constexpr vorn::Field CURRENT_COMPLETION = vorn::Whole(1, 1);
constexpr vorn::Field NEWEST_RESULT_CODE = vorn::Bits(4, 1, 0, 4);
constexpr vorn::Field NEWEST_POWER_ON_HOURS = vorn::Whole(8, 8);

// Result codes of a Device Self-test result.
constexpr int COMPLETED_WITHOUT_ERROR = 0;
constexpr int ABORTED_BY_COMMAND = 1;
constexpr uint64_t NO_OPERATION = 0;

struct SelfTestSettings {
    unsigned int abortSeconds = 0;
    bool extended = false;
};

OperationPlan Plan(const SelfTestSettings& own, const VORN_NVME_IDENTIFY_CONTROLLER_DATA& identify) {
    OperationPlan plan;
    const uint16_t extendedMinutes = identify.U16(IDCTRL::EDSTT);
    if (identify.Bit(IDCTRL::OACS, 4) == 0) {
        plan.refusalCode = exit_status::SELFTEST_NOT_SUPPORTED;
        plan.refusalMessage = "Device does NOT support self-test";
    } else if (own.extended && extendedMinutes == 0) {
        plan.refusalCode = exit_status::SELFTEST_NO_EXTENDED_TIME;
        plan.refusalMessage = "Device extended self-test duration (EDSTT) is 0";
    }
    plan.cdw10 = own.extended ? EXTENDED_TEST : SHORT_TEST;
    plan.runTimeEstimate = own.extended ? std::to_string(extendedMinutes) + " Minutes" : "< 2 minutes";
    plan.abortAfterSeconds = own.abortSeconds;
    return plan;
}

int NewestResult(const StatusLog& log) { return static_cast<int>(log.Value(NEWEST_RESULT_CODE)); }

// The test this run started is running while the log shows its code as the
// current operation; anything else (none, another test) means it has ended.
OperationStatus Decode(const StatusLog& log, uint32_t startedCode) {
    OperationStatus status;
    const uint64_t completion = log.Value(CURRENT_COMPLETION);
    status.status = static_cast<int>(log.Value(CURRENT_OPERATION));
    status.percent = std::to_string(completion);
    status.progress = static_cast<double>(completion);
    status.running = log.Value(CURRENT_OPERATION) == startedCode;
    return status;
}

void FillInitialEntry(const StatusLog& log, Json::Value& entry) {
    entry["percent complete"] = "0";
    entry["status"] = static_cast<int>(log.Value(CURRENT_OPERATION));
}

void AddDetails(const StatusLog& log, Json::Value& details) {
    details["log page 6 result"] = std::to_string(NewestResult(log));
    details["log page 6 power on hours"] = vorn::ToNumberString(log.Value(NEWEST_POWER_ON_HOURS));
}

// After an abort no test may be running and the newest result must be the abort.
int FailedAbortChecks(const StatusLog& log) {
    int failed = 0;
    if (log.Value(CURRENT_OPERATION) != NO_OPERATION) {
        VLOG_ERROR("Operation field is not 'No device self-test operation in progress'");
        ++failed;
    }
    if (NewestResult(log) != ABORTED_BY_COMMAND) {
        VLOG_ERROR("Result status field is not 'Operation was aborted by a Device Self-test command'");
        ++failed;
    }
    return failed;
}

OperationPieces SelfTestPieces(SelfTestSettings& own) {
    OperationPieces pieces;
    pieces.functionName = "SelfTest";
    pieces.sourcePath = "source/selftest";
    pieces.standardExceptionLine = 368;
    pieces.otherExceptionLine = 373;
    pieces.summaryFileName = SELFTEST_SUMMARY_NAME;
    pieces.detailsMember = "selftest details";
    pieces.readSettings = [&own](const Json::Value& settings) {
        own.abortSeconds = settings["abort time"].asUInt();
        own.extended = settings["extended self-test"].asBool();
    };
    pieces.plan = [&own](const VORN_NVME_IDENTIFY_CONTROLLER_DATA& identify) { return Plan(own, identify); };
    pieces.statusLogId = SELF_TEST_LOG;
    pieces.statusLogLength = LOGPAGE_06_LENGTH;
    pieces.statusLogFailure = "Failed to read log page 6 for status update";
    pieces.decode = Decode;
    pieces.fillInitialEntry = FillInitialEntry;
    pieces.percentWidth = 4;
    pieces.percentDecimals = 0;
    // One name for the short and the extended test.
    pieces.startCommandName = "Start Extended Self-Test";
    pieces.startOpcode = DEVICE_SELF_TEST;
    pieces.notStartedCode = exit_status::SELFTEST_NOT_STARTED;
    pieces.notStartedMessage = "Self-test did NOT start";
    pieces.result = NewestResult;
    pieces.resultPasses = [](int result) { return result == COMPLETED_WITHOUT_ERROR; };
    pieces.addDetails = AddDetails;
    pieces.resultLabel = " Self-Test Result:   ";
    pieces.passMessage = " SELF-TEST PASSED";
    pieces.failCode = exit_status::SELFTEST_FAILED;
    pieces.failMessage = " SELF-TEST FAILED";
    pieces.abort = OperationAbort{"Abort Self-Test",
                                  ABORT_TEST,
                                  exit_status::SELFTEST_NOT_ABORTED,
                                  "Self-test did NOT abort",
                                  exit_status::SELFTEST_LOG_UNREADABLE,
                                  "Log Page 6 read failed after abort test",
                                  " Self-Test Result  : ",
                                  FailedAbortChecks};
    return pieces;
}

}  // namespace

int SelfTest(const Json::Value& settings) {
    SelfTestSettings own;
    return RunOperation(settings, SelfTestPieces(own));
}
