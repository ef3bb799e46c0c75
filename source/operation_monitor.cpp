#include "operation_monitor.h"

#include <chrono>
#include <filesystem>
#include <iomanip>
#include <sstream>

#include <boost/multiprecision/cpp_int.hpp>

#include "log_page.h"
#include "log_page_smart.h"
#include "log_result.h"
#include "nvme_admin_command.h"
#include "vorn.h"
#include "vorn_log.h"
#include "wait_clock.h"

namespace {

constexpr std::chrono::seconds POLL_PERIOD{1};
const char* const POLL_LOOP = "the operation monitor's status polls";

// SMART snapshot ---------------------------------------------------------------
// Nine values of the SMART / Health Information log (NVMe 1.4 layout) in
// every entry whose status log read succeeded, when "read smart data" is set.
constexpr uint8_t SMART_LOG = 0x02;
const std::string SMART_FAILURE = "Failed to read log page 2 for status update";
const std::string COMPOSITE_TEMPERATURE = "Composite Temperature";

struct SmartContext {
    const VORN_NVME_LOGPAGE_02_DATA& page;

    uint64_t Value(vorn::Field field) const { return vorn::FieldValue(page.raw, sizeof page.raw, field); }
    boost::multiprecision::uint128_t Counter(std::size_t offset) const {
        return vorn::To128bitNumber(page.Bytes(offset, 16));
    }
};

using SmartRow = vorn::DecodeRow<SmartContext>;
constexpr auto Always = vorn::Always<SmartContext>;

std::string Plain(const SmartContext&, uint64_t value) { return std::to_string(value); }
std::string Temperature(const SmartContext&, uint64_t kelvin) { return vorn::ToTemp(static_cast<uint16_t>(kelvin)); }

template <std::size_t Offset>
std::string Counter(const SmartContext& c, uint64_t) {
    return vorn::ToBigNumberString(c.Counter(Offset));
}

// A data unit counter in gigabytes, as the SMART / Health decoder gives it.
template <std::size_t Offset>
std::string Gigabytes(const SmartContext& c, uint64_t) {
    return vorn::DataUnitsInGigabytes(c.Counter(Offset));
}

const SmartRow SMART_SNAPSHOT_ROWS[] = {
    {"Composite Temperature", vorn::Whole(1, 2), Always, Temperature},
    {"Percentage Used", vorn::Whole(5, 1), Always, Plain},
    {"Power On Hours", vorn::NO_FIELD, Always, Counter<128>},
    {"Data Read", vorn::NO_FIELD, Always, Gigabytes<32>},
    {"Data Written", vorn::NO_FIELD, Always, Gigabytes<48>},
    {"Warning Composite Temperature Time", vorn::Whole(192, 4), Always, Plain},
    {"Critical Composite Temperature Time", vorn::Whole(196, 4), Always, Plain},
    {"Thermal Management Temperature 1 Time", vorn::Whole(224, 4), Always, Plain},
    {"Thermal Management Temperature 2 Time", vorn::Whole(228, 4), Always, Plain},
};

// One run ----------------------------------------------------------------------
struct Run {
    Run(const Json::Value& settingsDocument, const OperationPieces& commandPieces)
        : settings(settingsDocument), pieces(commandPieces), records(settings["common"]["log directory"].asString()) {}

    const Json::Value& settings;
    const OperationPieces& pieces;

    Json::Value summary;
    Json::Value* commandTimes = nullptr;  // the summary's "command times"
    SummaryRecords records;               // the command times taken out of it at each poll
    Json::Value noList;                   // the first command list of every admin command: none
    std::string summaryPath;

    unsigned int displaySeconds = 0;
    bool readSmart = false;
    OperationPlan plan;

    NVME_ID fd = -1;
    int64_t errors = 0;  // 64 bits: a read's error number is added whole
    VORN_NVME_IDENTIFY_CONTROLLER_DATA identify;
    StatusLog statusLog;
    VORN_NVME_LOGPAGE_02_DATA smart;

    // The schedule and the elapsed times run on the monotonic clock; the
    // time-of-day texts on the system clock.
    vorn::SteadyTime startTime;
    vorn::SteadyTime nextPoll;
    vorn::SteadyTime nextDisplay;
    vorn::SteadyTime abortDeadline;
    double lastProgress = 0.0;
    std::string elapsed;  // the elapsed-time text of the current poll

    Json::Value& Details() { return summary[pieces.detailsMember]; }
    Json::Value& Statuses() { return Details()["status"]; }
};

// Closes the drive on every way out of the run, the early statuses and the
// failures included, so that no descriptor outlives the command.
struct DriveGuard {
    Run& run;
    ~DriveGuard() {
        if (run.fd >= 0) vorn::CloseNvmeId(run.fd);
    }
};

void ReadSettings(Run& run) {
    run.displaySeconds = run.settings["display sample interval in sec"].asUInt();
    run.pieces.readSettings(run.settings);
    run.readSmart = run.settings["read smart data"].asBool();
}

// A drive that cannot be opened is the user's error: the wrong drive number.
NVME_ID OpenDrive(const Json::Value& settings) {
    try {
        return vorn::GetNvmeId(settings["common"]["nvme path"].asString(), true);
    } catch (const vorn::VornError& e) {
        throw vorn::UsageError(e.what());
    }
}

bool ReadStatusLog(Run& run) {
    return vorn::ReadLogPage(run.pieces.statusLogId, run.pieces.statusLogLength, run.fd, run.statusLog.bytes.data(),
                             run.noList, *run.commandTimes, 0) == 0;
}

int SendCommand(Run& run, const std::string& name, uint32_t cdw10) {
    return vorn::NvmeAdminCommand(run.fd, name, run.noList, *run.commandTimes, run.pieces.startOpcode, ALL_NAMESPACES,
                                  cdw10, 0, 0, 0, 0, 0, nullptr, nullptr, 0, false);
}

// Console texts ----------------------------------------------------------------
std::string PercentText(const Run& run, double progress) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(run.pieces.percentDecimals) << std::setw(run.pieces.percentWidth)
         << progress;
    return text.str();
}

std::string StartLine(const Run& run) {
    std::ostringstream text;
    text << std::setw(run.pieces.percentWidth) << 0 << "% complete at start";
    return text.str();
}

std::string ProgressLine(const Run& run, double progress) {
    return PercentText(run, progress) + "% complete after " + run.elapsed;
}

// The stream's default notation: whole percents without a fraction.
std::string ProgressNumber(double progress) {
    std::ostringstream text;
    text << progress;
    return text.str();
}

// Entries ----------------------------------------------------------------------
// What stands between a console line and its temperature.
const std::string START_TEMPERATURE = "   Temp: ";
const std::string PROGRESS_TEMPERATURE = "  Temp: ";

// The entry's console line, with the SMART snapshot when it is asked for. A
// failed SMART read replaces the line by its error and marks the entry.
void Report(Run& run, Json::Value& entry, const std::string& line, const std::string& temperature) {
    if (!run.readSmart) {
        VLOG_INFO(line);
        return;
    }
    if (vorn::ReadLogPage(SMART_LOG, LOGPAGE_02_LENGTH, run.fd, run.smart.raw, run.noList, *run.commandTimes, 0) != 0) {
        ++run.errors;
        entry["message"] = SMART_FAILURE;
        VLOG_ERROR(SMART_FAILURE);
        return;
    }
    SmartContext context{run.smart};
    vorn::AddMembers(context, SMART_SNAPSHOT_ROWS, entry);
    VLOG_INFO(line + temperature + entry[COMPOSITE_TEMPERATURE].asString());
}

void AppendFailureEntry(Run& run, const std::string& percent) {
    ++run.errors;
    Json::Value entry(Json::objectValue);
    entry["percent complete"] = percent;
    entry["timestamp"] = vorn::GetTimestamp(false);
    entry["message"] = run.pieces.statusLogFailure;
    VLOG_ERROR(run.pieces.statusLogFailure);
    run.Statuses().append(entry);
}

void RecordInitialStatus(Run& run) {
    if (!ReadStatusLog(run)) {
        AppendFailureEntry(run, "0");
        return;
    }
    Json::Value entry(Json::objectValue);
    run.pieces.fillInitialEntry(run.statusLog, entry);
    entry["timestamp"] = vorn::GetTimestamp(false);
    entry["message"] = "";
    Report(run, entry, StartLine(run), START_TEMPERATURE);
    run.Statuses().append(entry);
}

Json::Value StatusEntry(const OperationStatus& status) {
    Json::Value entry(Json::objectValue);
    entry["percent complete"] = status.percent;
    entry["timestamp"] = vorn::GetTimestamp(false);
    entry["message"] = "";
    entry["status"] = status.status;
    return entry;
}

void AppendProgressEntry(Run& run, const OperationStatus& status) {
    run.nextDisplay += std::chrono::seconds(run.displaySeconds);
    if (status.progress < run.lastProgress) {
        VLOG_ERROR("Progress must increase.  Last progress: " + ProgressNumber(run.lastProgress) +
                   " Current progress: " + ProgressNumber(status.progress));
        ++run.errors;
    }
    run.lastProgress = status.progress;
    Json::Value entry = StatusEntry(status);
    Report(run, entry, ProgressLine(run, status.progress), PROGRESS_TEMPERATURE);
    run.Statuses().append(entry);
}

// The end of the operation ------------------------------------------------------
void FinishDetails(Run& run) {
    Json::Value& details = run.Details();
    details["end time"] = vorn::GetTimestamp(false);
    details["run time"] = run.elapsed;
    details["run time in ms"] =
        std::chrono::duration<double, std::milli>(vorn::SteadyNow() - run.startTime).count();
    details["return code"] = run.pieces.result(run.statusLog);
    if (run.pieces.addDetails) run.pieces.addDetails(run.statusLog, details);
}

void LogEndLines(Run& run, const std::string& resultLabel) {
    const Json::Value& details = run.Details();
    VLOG_INFO(" ");
    VLOG_INFO(resultLabel + std::to_string(details["return code"].asInt()));
    VLOG_INFO(" End Time:           " + details["end time"].asString());
    VLOG_INFO(" Run Time:           " + details["run time"].asString());
    VLOG_INFO(" Summary File        " + run.summaryPath);
}

void AppendFinalEntry(Run& run, const OperationStatus& status) {
    if (!run.pieces.resultPasses(run.pieces.result(run.statusLog))) ++run.errors;
    Json::Value entry = StatusEntry(status);
    if (run.pieces.fillFinalEntry) run.pieces.fillFinalEntry(run.statusLog, entry);
    Report(run, entry, ProgressLine(run, status.progress), PROGRESS_TEMPERATURE);
    FinishDetails(run);
    run.Statuses().append(entry);
    LogEndLines(run, run.pieces.resultLabel);
}

// Writes the summary and logs the closing message; returns code.
int End(Run& run, int code, const std::string& message) {
    return LogResult(run.summary, code, message, run.summaryPath, &run.records);
}

// Records that cannot be kept end the run where they failed: the monitor
// stops, the drive is closed, and LogResult finds the failure and writes no
// summary. The operation has no result to show.
int StopForRecords(Run& run) {
    vorn::CloseNvmeId(run.fd);
    run.fd = -1;
    VLOG_INFO(" ");
    VLOG_INFO(" End Time:           " + vorn::GetTimestamp(false));
    VLOG_INFO(" Run Time:           " + vorn::GetHiResDiffTimeString(run.startTime, 1));
    VLOG_INFO(" Summary File        " + run.summaryPath);
    return End(run, run.pieces.failCode, run.pieces.failMessage);
}

bool AbortIsDue(const Run& run) {
    return run.pieces.abort && run.plan.abortAfterSeconds != 0 && run.abortDeadline < run.nextPoll;
}

// Aborts the operation and checks that the drive recorded the abort. Returns
// the status when the run ends here, nothing when the verdict follows.
std::optional<int> Abort(Run& run) {
    const OperationAbort& abort = *run.pieces.abort;
    if (SendCommand(run, abort.commandName, abort.cdw10) != 0) {
        return End(run, abort.notAbortedCode, abort.notAbortedMessage);
    }
    if (!ReadStatusLog(run)) {
        return End(run, abort.unreadableCode, abort.unreadableMessage);
    }
    run.errors += abort.failedChecks(run.statusLog);
    FinishDetails(run);
    LogEndLines(run, abort.resultLabel);
    return std::nullopt;
}

// Reads the status log once a second until the operation has ended. Returns
// the status when the run ended inside (a failed abort), nothing when the
// verdict follows.
std::optional<int> Poll(Run& run) {
    for (;;) {
        run.records.TakeCommandTimes(*run.commandTimes);
        if (!run.records.Written()) return StopForRecords(run);
        vorn::SleepUntil(run.nextPoll, POLL_LOOP);
        run.nextPoll += POLL_PERIOD;
        run.elapsed = vorn::GetHiResDiffTimeString(run.startTime, 1);
        if (!ReadStatusLog(run)) {
            AppendFailureEntry(run, "");
            continue;
        }
        if (AbortIsDue(run)) return Abort(run);
        const OperationStatus status = run.pieces.decode(run.statusLog, run.plan.cdw10);
        if (!status.running) {
            AppendFinalEntry(run, status);
            return std::nullopt;
        }
        // Strictly later: with a display interval of 0 every poll makes an entry.
        if (vorn::SteadyNow() > run.nextDisplay) AppendProgressEntry(run, status);
    }
}

void LogBanner(Run& run) {
    const Json::Value& details = run.Details();
    VLOG_INFO(" ");
    VLOG_INFO(" ---- " + run.settings["short description"].asString() + " ----");
    VLOG_INFO("");
    VLOG_INFO(" Begin Time:         " + details["begin time"].asString());
    VLOG_INFO(" Estimated Run Time: " + details["run time estimate"].asString());
    VLOG_INFO(" Log Directory:      " + run.settings["common"]["log directory"].asString());
    VLOG_INFO("");
}

int Monitor(Run& run) {
    const OperationPieces& pieces = run.pieces;
    run.commandTimes = &BeginSummary(run.summary, run.settings);
    run.summary[pieces.detailsMember] = Json::Value();
    run.summaryPath = std::filesystem::absolute(SummaryPath(run.settings, pieces.summaryFileName)).string();
    ReadSettings(run);

    run.fd = OpenDrive(run.settings);
    DriveGuard guard{run};
    run.errors += vorn::ReadIdentifyController(run.fd, run.identify, run.noList, *run.commandTimes);

    run.plan = pieces.plan(run.identify);
    if (run.plan.refusalCode != 0) {
        return End(run, run.plan.refusalCode, run.plan.refusalMessage);
    }
    Json::Value& details = run.Details();
    details["run time estimate"] = run.plan.runTimeEstimate;
    details["status"] = Json::Value(Json::arrayValue);
    details["begin time"] = vorn::GetTimestamp(false);
    LogBanner(run);

    run.statusLog.bytes.assign(pieces.statusLogLength, 0);
    RecordInitialStatus(run);

    run.startTime = vorn::SteadyNow();
    run.nextPoll = run.startTime + POLL_PERIOD;
    run.nextDisplay = run.startTime + std::chrono::seconds(run.displaySeconds);
    run.abortDeadline = run.startTime + std::chrono::seconds(run.plan.abortAfterSeconds);
    // No operation is started whose records cannot be kept.
    run.records.TakeCommandTimes(*run.commandTimes);
    if (!run.records.Written()) return StopForRecords(run);
    if (SendCommand(run, pieces.startCommandName, run.plan.cdw10) != 0) {
        return End(run, pieces.notStartedCode, pieces.notStartedMessage);
    }

    if (const std::optional<int> ended = Poll(run)) return *ended;

    vorn::CloseNvmeId(run.fd);
    run.fd = -1;
    return run.errors == 0 ? End(run, 0, pieces.passMessage)
                           : End(run, pieces.failCode, pieces.failMessage);
}

}  // namespace

int RunOperation(const Json::Value& settings, const OperationPieces& pieces) {
    try {
        Run run(settings, pieces);
        return Monitor(run);
    } catch (const vorn::UsageError&) {
        throw;
    } catch (const vorn::VornError&) {
        throw;
    } catch (const std::exception&) {
        vorn::RethrowAtBoundary(pieces.functionName, pieces.sourcePath, pieces.standardExceptionLine);
    } catch (...) {
        vorn::RethrowAtBoundary(pieces.functionName, pieces.sourcePath, pieces.otherExceptionLine);
    }
}
