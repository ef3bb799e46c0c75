// The "sanitize" command: erases the user data of the drive with a block
// erase, overwrite or crypto erase sanitize operation under the operation
// monitor (operation_monitor.h) and writes "sanitize.summary.json".
#include "commands.h"
#include "exit_status.h"
#include "log_result.h"
#include "operation_monitor.h"

namespace {

// Sent as the start command, with CDW10 taken from the plan's SANACT value.
constexpr uint8_t SANITIZE = 0x84;  // admin opcode
// Read on each status update, LOGPAGE_81_LENGTH bytes at a time.
constexpr uint8_t SANITIZE_STATUS_LOG = 0x81;

// The sanitize types: the Sanitize Action (SANACT, CDW10 bits 2:0 of the NVMe
// Sanitize command) each starts and the SANICAP bit that says the controller
// has it.
struct SanitizeType {
    const char* name;  // the "sanitize type" text, compared exactly
    // SANACT value written into CDW10; for example, "overwrite" starts action 3.
    uint32_t action;
    // Bit of the Identify SANICAP field that Plan tests; a zero there means the drive refuses this
    // type.
    unsigned int capabilityBit;
    // Exit status returned when the capability bit is clear.
    int unsupportedCode;
    const char* unsupportedMessage;
};

// Looked up by exact name in Plan; a name matching no row is refused with USAGE_ERROR.
const SanitizeType SANITIZE_TYPES[] = {
    {"block", 2, 1, exit_status::SANITIZE_BLOCK_ERASE_NOT_SUPPORTED, "Device does NOT support block erase"},
    {"overwrite", 3, 2, exit_status::SANITIZE_OVERWRITE_NOT_SUPPORTED, "Device does NOT support overwrite"},
    {"crypto", 4, 0, exit_status::SANITIZE_CRYPTO_ERASE_NOT_SUPPORTED, "Device does NOT support crypto erase"},
};

// Sanitize Status log (log identifier 81h, NVMe 1.4).
constexpr vorn::Field SPROG = vorn::Whole(0, 2);
// Taken from the 2-byte little-endian value at offset 2: shift 0, count 3.
constexpr vorn::Field MOST_RECENT_STATUS = vorn::Bits(2, 2, 0, 3);  // SSTAT bits 2:0
// Bit 8 of that 2-byte value, which is bit 0 of byte 3.
constexpr vorn::Field GLOBAL_DATA_ERASED = vorn::Bits(2, 2, 8, 1);  // SSTAT bit 8
// Recorded in the initial entry as "sanitize command".
constexpr vorn::Field SCDW10 = vorn::Whole(4, 4);

// The drive's time estimates: FFFFFFFFh means none is reported.
struct Estimate {
    // Key written into the initial entry only when the drive reports an estimate.
    const char* member;
    vorn::Field field;
};
const Estimate ESTIMATES[] = {
    {"overwrite seconds", vorn::Whole(8, 4)},
    {"block erase seconds", vorn::Whole(12, 4)},
    {"crypto erase seconds", vorn::Whole(16, 4)},
};
// Every estimate is a 4-byte field, so this all-ones value is the largest it can hold.
constexpr uint64_t NO_ESTIMATE = 0xFFFFFFFFu;

// Sanitize status values (SSTAT bits 2:0).
constexpr int IN_PROGRESS = 2;
// Both this value and COMPLETED_WITH_DEALLOCATION count as a pass in resultPasses.
constexpr int COMPLETED = 1;
constexpr int COMPLETED_WITH_DEALLOCATION = 4;

// Example: an SPROG of 32768 gives 32768 * 100 / 65535 ≈ 50.0 percent.
constexpr double FULL_PROGRESS = 65535.0;  // SPROG of a finished operation

// cdw10 is set even when the capability bit is clear, so a refused plan still names its action. An
// unknown type leaves cdw10 at its default, and runTimeEstimate is "N/A" in every case.
OperationPlan Plan(const std::string& type, const VORN_NVME_IDENTIFY_CONTROLLER_DATA& identify) {
    OperationPlan plan;
    plan.runTimeEstimate = "N/A";
    for (const SanitizeType& known : SANITIZE_TYPES) {
        if (type != known.name) continue;
        plan.cdw10 = known.action;
        if (identify.Bit(IDCTRL::SANICAP, known.capabilityBit) == 0) {
            plan.refusalCode = known.unsupportedCode;
            plan.refusalMessage = known.unsupportedMessage;
        }
        return plan;
    }
    plan.refusalCode = exit_status::USAGE_ERROR;
    plan.refusalMessage = "Unsupported sanitize type: " + type;
    return plan;
}

// Serves both as the polled status in Decode and as the final result that resultPasses judges.
int Status(const StatusLog& log) { return static_cast<int>(log.Value(MOST_RECENT_STATUS)); }

// The started code is not consulted: the operation counts as running only while SSTAT reads
// IN_PROGRESS (2), whatever started it.
OperationStatus Decode(const StatusLog& log, uint32_t) {
    OperationStatus status;
    status.status = Status(log);
    status.progress = static_cast<double>(log.Value(SPROG)) * 100.0 / FULL_PROGRESS;
    status.percent = status.progress;
    status.running = status.status == IN_PROGRESS;
    return status;
}

// Records only the global data erase bit, as 0 or 1.
void FillFinalEntry(const StatusLog& log, Json::Value& entry) {
    entry["global data erase"] = static_cast<int>(log.Value(GLOBAL_DATA_ERASED));
}

// Decode is reused so the initial percentage is computed exactly as the polled ones are. The final
// entry's member is added here too, so the initial entry also carries the global data erase bit.
void FillInitialEntry(const StatusLog& log, Json::Value& entry) {
    const OperationStatus status = Decode(log, 0);
    entry["percent complete"] = status.percent;
    entry["status"] = status.status;
    FillFinalEntry(log, entry);
    entry["sanitize command"] = static_cast<Json::UInt>(log.Value(SCDW10));
    for (const Estimate& estimate : ESTIMATES) {
        const uint64_t seconds = log.Value(estimate.field);
        // Each estimate the drive reports is stored as a number of seconds; unreported ones leave
        // no key at all.
        if (seconds != NO_ESTIMATE) entry[estimate.member] = static_cast<Json::UInt>(seconds);
    }
}

// The two lambdas share `type` by reference: plan looks up whatever readSettings last stored
// there. The string must therefore outlive every use of the returned pieces.
OperationPieces SanitizePieces(std::string& type) {
    OperationPieces pieces;
    pieces.functionName = "Sanitize";
    pieces.sourcePath = "source/sanitize";
    pieces.standardExceptionLine = 350;
    pieces.otherExceptionLine = 355;
    pieces.summaryFileName = SANITIZE_SUMMARY_NAME;
    pieces.detailsMember = "sanitize details";
    pieces.readSettings = [&type](const Json::Value& settings) { type = settings["sanitize type"].asString(); };
    pieces.plan = [&type](const VORN_NVME_IDENTIFY_CONTROLLER_DATA& identify) { return Plan(type, identify); };
    pieces.statusLogId = SANITIZE_STATUS_LOG;
    pieces.statusLogLength = LOGPAGE_81_LENGTH;
    pieces.statusLogFailure = "Failed to read log page 81 for status update";
    pieces.decode = Decode;
    pieces.fillInitialEntry = FillInitialEntry;
    pieces.fillFinalEntry = FillFinalEntry;
    pieces.percentWidth = 6;
    pieces.percentDecimals = 1;
    pieces.startCommandName = "Start Sanitize";
    pieces.startOpcode = SANITIZE;
    pieces.notStartedCode = exit_status::SANITIZE_NOT_STARTED;
    pieces.notStartedMessage = "Sanitize did NOT start";
    pieces.result = Status;
    // Passes for SSTAT 1 (completed) or 4 (completed with deallocation); any other status fails
    // with SANITIZE_FAILED.
    pieces.resultPasses = [](int status) { return status == COMPLETED || status == COMPLETED_WITH_DEALLOCATION; };
    pieces.resultLabel = " Sanitize Result:    ";
    pieces.passMessage = " SANITIZE PASSED";
    pieces.failCode = exit_status::SANITIZE_FAILED;
    pieces.failMessage = " SANITIZE FAILED";
    return pieces;
}

}  // namespace

// type lives in this frame for the whole RunOperation call, which keeps the references captured by
// the pieces valid.
int Sanitize(Json::Value& settings) {
    std::string type;
    return RunOperation(settings, SanitizePieces(type));
}
