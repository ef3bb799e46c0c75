// The "read" command: takes "samples" readings of the drive at a fixed rate,
// verifies and compares each, keeps the documents that matter and ends with a
// status a script can act on. Runs last hours to days, so the schedule keeps
// absolute deadlines on the monotonic clock, memory holds one sample document
// at a time (the summary's records wait in spool files), and Ctrl-C ends the
// run after the sample in progress.
#include "getinfo.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include "commands.h"
#include "exit_status.h"
#include "json_member.h"
#include "log_result.h"
#include "nvme_compare.h"
#include "nvme_info.h"
#include "nvme_rules.h"
#include "rules_file.h"
#include "vorn.h"
#include "vorn_linux.h"
#include "vorn_log.h"
#include "vorn_nvme.h"
#include "wait_clock.h"

volatile std::sig_atomic_t GLOBAL_EXIT_GRACEFULLY = 0;
volatile std::sig_atomic_t CTRL_C_PRESSES = 0;

namespace {

std::sig_atomic_t g_ctrlCNoticesTold = 0;  // presses whose notice is logged

}  // namespace

void handleCtrlC(int) {
    if (CTRL_C_PRESSES < SIG_ATOMIC_MAX) CTRL_C_PRESSES = CTRL_C_PRESSES + 1;
    GLOBAL_EXIT_GRACEFULLY = 1;
}

void InstallCtrlCHandler() {
    struct sigaction action {};
    action.sa_handler = handleCtrlC;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    (void)sigaction(SIGINT, &action, nullptr);
}

void LogCtrlCNotices() {
    for (const std::sig_atomic_t presses = CTRL_C_PRESSES; g_ctrlCNoticesTold < presses; ++g_ctrlCNoticesTold) {
        VLOG_INFO(" ");
        VLOG_INFO(" <CTRL C> detected, gracefully exiting");
    }
}

void ResetCtrlCPresses() {
    GLOBAL_EXIT_GRACEFULLY = 0;
    CTRL_C_PRESSES = 0;
    g_ctrlCNoticesTold = 0;
}

namespace {

// The health values a reader of the summary follows over time: record member
// and the parameter whose "value" it copies.
struct SampleValue {
    const char* member;
    const char* parameter;
};

const SampleValue ALWAYS_RECORDED[] = {
    {"Composite Temperature", "Composite Temperature"},
    {"Percentage Used", "Percentage Used"},
    {"Data Read", "Data Read"},
    {"Data Written", "Data Written"},
    {"Warning Composite Temperature Time", "Warning Composite Temperature Time"},
    {"Critical Composite Temperature Time", "Critical Composite Temperature Time"},
    {"Thermal Management Temperature 1 Time", "Thermal Management Temperature 1 Time"},
    {"Thermal Management Temperature 2 Time", "Thermal Management Temperature 2 Time"},
    {"Controller Busy Time", "Controller Busy Time"},
    {"Host Timestamp", "Host Timestamp"},
};

const SampleValue RECORDED_WHEN_PRESENT[] = {
    {"Drive Timestamp", "Timestamp"},
    {"Current Power State", "Current Power State (PS)"},
};

// The sample's "nvme"/"parameters", or null; nothing is added by looking.
const Json::Value* Parameters(const Json::Value& sample) {
    if (!sample.isObject()) return nullptr;
    const Json::Value* nvme = vorn::FindMember(sample, "nvme");
    if (nvme == nullptr || !nvme->isObject()) return nullptr;
    const Json::Value* parameters = vorn::FindMember(*nvme, "parameters");
    return parameters != nullptr && parameters->isObject() ? parameters : nullptr;
}

bool HasParameter(const Json::Value& sample, const std::string& name) {
    const Json::Value* parameters = Parameters(sample);
    return parameters != nullptr && vorn::FindMember(*parameters, name) != nullptr;
}

// The "value" of the parameter `name`; null when the sample lacks it.
Json::Value ParameterValue(const Json::Value& sample, const std::string& name) {
    const Json::Value* parameters = Parameters(sample);
    const Json::Value* entry = parameters == nullptr ? nullptr : vorn::FindMember(*parameters, name);
    const Json::Value* value = entry == nullptr || !entry->isObject() ? nullptr : vorn::FindMember(*entry, "value");
    return value == nullptr ? Json::Value() : *value;
}

}  // namespace

Json::Value GetSampleInfo(int returnCode, const std::string& message, const Json::Value& sample,
                          vorn::SteadyTime start, const std::string& timestamp) {
    Json::Value record(Json::objectValue);
    record["message"] = message;
    record["return code"] = returnCode;
    record["timestamp"] = timestamp;
    record["run time"] = vorn::GetHiResDiffTimeString(start, 2);
    if (sample.isNull()) return record;
    for (const SampleValue& value : ALWAYS_RECORDED) record[value.member] = ParameterValue(sample, value.parameter);
    for (const SampleValue& value : RECORDED_WHEN_PRESENT) {
        if (HasParameter(sample, value.parameter)) record[value.member] = ParameterValue(sample, value.parameter);
    }
    return record;
}

std::string WithPciLocation(const std::string& uniqueDescription, const std::string& pciLocation) {
    // "Bus " bus ", device " device ", function " function
    const std::string busLabel = "Bus ";
    const std::string deviceLabel = ", device ";
    if (pciLocation.compare(0, busLabel.size(), busLabel) != 0) return uniqueDescription;
    const std::string::size_type busEnd = pciLocation.find(',', busLabel.size());
    const std::string::size_type device = pciLocation.find(deviceLabel);
    if (busEnd == std::string::npos || device == std::string::npos) return uniqueDescription;
    const std::string::size_type deviceStart = device + deviceLabel.size();
    const std::string::size_type deviceEnd = pciLocation.find(", fun", deviceStart);
    const std::string::size_type lastBlank = pciLocation.rfind(' ');
    if (deviceEnd == std::string::npos || lastBlank < deviceEnd) return uniqueDescription;

    // "NVMe " drive " : " vendor and model
    const std::string::size_type colon = uniqueDescription.find(':');
    if (colon == std::string::npos || colon == 0 || uniqueDescription[colon - 1] != ' ' ||
        colon + 2 > uniqueDescription.size()) {
        return uniqueDescription;
    }
    return uniqueDescription.substr(0, colon - 1) + " [" + pciLocation.substr(busLabel.size(), busEnd - busLabel.size()) +
           ":" + pciLocation.substr(deviceStart, deviceEnd - deviceStart) + ":" + pciLocation.substr(lastBlank + 1) +
           "] - " + uniqueDescription.substr(colon + 2);
}

namespace {

// The location line of an unexpected failure that leaves the command. The
// numbers are part of the texts that users and scripts see.
const char* const READ_PATH = "source/getinfo";
constexpr int READ_STD_EXCEPTION_LINE = 425;
constexpr int READ_OTHER_EXCEPTION_LINE = 430;

const char* const SAMPLING_LOOP = "the read command's sampling schedule";
const std::string SINGLE_SAMPLE_FILE = "nvme.info.json";
const std::string NVME_INFO_FILE_TYPE = "nvme info";

// The settings the command reads, read once (null or absent: 0, "", false).
struct ReadSettings {
    uint32_t samples = 0;
    uint32_t intervalMs = 0;
    uint32_t logSampleRate = 0;
    uint32_t displaySampleRate = 0;
    uint32_t failLimit = 0;
    std::string compareType;
    std::string nvmePath;
    std::string shortDescription;
    std::string logDirectory;
    bool readSystemData = false;
    bool readExtendedSystemData = false;
    std::string drive;

    explicit ReadSettings(const Json::Value& settings) {
        samples = settings["samples"].asUInt();
        intervalMs = settings["interval in ms"].asUInt();
        logSampleRate = settings["log sample rate"].asUInt();
        displaySampleRate = settings["display sample rate"].asUInt();
        failLimit = settings["fail limit"].asUInt();
        compareType = settings["compare type"].asString();
        nvmePath = settings["common"]["nvme path"].asString();
        shortDescription = settings["short description"].asString();
        logDirectory = settings["common"]["log directory"].asString();
        readSystemData = settings["read system data"].asBool();
        if (readSystemData) {
            readExtendedSystemData = settings["read extended system data"].asBool();
            drive = settings["common"]["drive"].asString();
        }
    }
};

// Whether Ctrl-C was pressed; tells the presses not yet told. The flag is
// read first: a press that comes after it is told here or at the end of the run.
bool CtrlCPressed() {
    const bool pressed = GLOBAL_EXIT_GRACEFULLY != 0;
    LogCtrlCNotices();
    return pressed;
}

// The open drive; closed when the command leaves, also by a failure.
class OpenDrive {
public:
    explicit OpenDrive(const std::string& path) : fd_(vorn::GetNvmeId(path, false)) {}
    ~OpenDrive() { Close(); }
    OpenDrive(const OpenDrive&) = delete;
    OpenDrive& operator=(const OpenDrive&) = delete;
    NVME_ID Fd() const { return fd_; }
    void Close() {
        if (fd_ >= 0) vorn::CloseNvmeId(fd_);
        fd_ = -1;
    }

private:
    NVME_ID fd_;
};

// The fixed-rate schedule: deadline k is the start plus k intervals on the
// monotonic clock, so neither slow samples nor a step of the system clock
// shift it. The elapsed times of the run count from the same start.
class Schedule {
public:
    explicit Schedule(uint32_t intervalMs) : interval_(intervalMs), start_(vorn::SteadyNow()) {}

    // Waits until deadline k; no wait when it has passed.
    void WaitForDeadline(uint64_t k) const {
        const vorn::SteadyTime deadline = Deadline(k);
        if (vorn::SteadyNow() < deadline) vorn::SleepUntil(deadline, SAMPLING_LOOP);
    }
    vorn::SteadyTime Start() const { return start_; }

private:
    // Saturates at the clock's end instead of overflowing.
    vorn::SteadyTime Deadline(uint64_t k) const {
        using Milliseconds = std::chrono::duration<int64_t, std::milli>;
        const uint64_t room = static_cast<uint64_t>(
            std::chrono::duration_cast<Milliseconds>(vorn::SteadyTime::max() - start_).count());
        if (interval_ != 0 && k > room / interval_) return vorn::SteadyTime::max();
        return start_ + Milliseconds(static_cast<int64_t>(k * interval_));
    }

    uint32_t interval_;
    vorn::SteadyTime start_;
};

bool IsNvmeInfoDocument(const Json::Value& document) {
    if (!document.isObject()) return false;
    const Json::Value* metadata = vorn::FindMember(document, "_metadata");
    if (metadata == nullptr || !metadata->isObject()) return false;
    const Json::Value* fileType = vorn::FindMember(*metadata, "file type");
    return fileType != nullptr && fileType->isString() && fileType->asString() == NVME_INFO_FILE_TYPE;
}

// Completes "rules file" and loads it into the settings' "rules"; without a
// rules file, a "rules" member of the command file stands. Returns the rules
// document.
Json::Value LoadRules(Json::Value& settings) {
    const std::string name = vorn::MemberText(settings, "rules file");
    if (!name.empty()) {
        const std::string path = GetRulesFilePath(name);
        settings["rules file"] = path;
        LoadRulesFile(path, settings["rules"]);
    }
    const Json::Value* rules = vorn::FindMember(settings, "rules");
    return rules == nullptr ? Json::Value() : *rules;
}

// Makes "compare file" absolute and reads it into `compare`; returns its path
// ("" when none is named).
std::string LoadCompareFile(Json::Value& settings, Json::Value& compare) {
    const std::string name = vorn::MemberText(settings, "compare file");
    if (name.empty()) return name;
    std::error_code error;
    const std::string path = std::filesystem::absolute(name, error).string();
    if (error || !std::filesystem::exists(path, error)) {
        throw vorn::UsageError("Failed to find compare file: " + (path.empty() ? name : path));
    }
    settings["compare file"] = path;
    try {
        vorn::ReadJsonFile(path, compare);
    } catch (const std::exception&) {
        throw vorn::UsageError("Failed to parse JSON in compare file: " + path);
    }
    if (!IsNvmeInfoDocument(compare)) throw vorn::UsageError("Invalid compare file: " + path);
    return path;
}

// A label padded with blanks to 21 characters, then the value.
std::string Labelled(const std::string& label, const std::string& value) {
    return " " + label + std::string(label.size() < 20 ? 20 - label.size() : 0, ' ') + value;
}

void LogBanner(const ReadSettings& read, const Json::Value& summary, const std::string& comparePath,
               const Json::Value& rules, const Json::Value& settings) {
    VLOG_INFO(" ");
    VLOG_INFO(" ---- " + read.shortDescription + " ----");
    VLOG_INFO("");
    VLOG_INFO(Labelled("Begin Time:", summary["_cmd"]["begin time"].asString()));
    if (read.samples != 1) {
        const uint64_t estimateMs = static_cast<uint64_t>(read.samples) * read.intervalMs;
        VLOG_INFO(Labelled("Estimated Run Time:", vorn::MillisecondsToTimeString(static_cast<double>(estimateMs), 2)));
        VLOG_INFO(Labelled("Samples:", std::to_string(read.samples)));
        VLOG_INFO(Labelled("Sample Interval:", std::to_string(read.intervalMs) + "mS"));
    }
    if (!comparePath.empty()) VLOG_INFO(Labelled("Compare File:", comparePath));
    if (!rules.isNull()) VLOG_INFO(Labelled("Rules File:", vorn::MemberText(settings, "rules file")));
    VLOG_INFO(Labelled("Log Directory:", read.logDirectory));
}

// The "value" of a parameter as text ("" when the sample lacks it).
std::string ValueText(const Json::Value& sample, const std::string& name) {
    const Json::Value value = ParameterValue(sample, name);
    return value.isArray() || value.isObject() ? std::string() : value.asString();
}

// Puts the drive's PCI location into "Unique Description" when the host part
// found it.
void AddPciLocation(Json::Value& sample) {
    if (!HasParameter(sample, "Unique Description") || !HasParameter(sample, "PCI Location")) return;
    const std::string description = ValueText(sample, "Unique Description");
    const std::string rewritten = WithPciLocation(description, ValueText(sample, "PCI Location"));
    // Only a description of the built form changes, so its entry is an object.
    if (rewritten != description) sample["nvme"]["parameters"]["Unique Description"]["value"] = rewritten;
}

// Labels every parameter entry of sample 1 with the compare type it would get
// under the default rules (the compare copy is taken before this).
void LabelCompareTypes(Json::Value& sample) {
    if (Parameters(sample) == nullptr) return;
    for (Json::Value& entry : sample["nvme"]["parameters"]) {
        if (!entry.isObject()) continue;
        const std::string name = vorn::MemberText(entry, "name");
        const std::string source = vorn::MemberText(entry, "source");
        entry["compare type"] = vorn::GetCompareType("default", name, source, true);
    }
}

void AddFailure(std::string& message, uint64_t n, const std::string& what) {
    message += message.empty() ? "Sample " + std::to_string(n) + " failed " + what : " and " + what;
}

void AddMismatchCounts(Json::Value& details, const Json::Value& sample) {
    for (const char* key : {"static mismatches", "counter mismatches"}) {
        const Json::Value* count = vorn::FindMember(sample, key);
        const Json::UInt64 added = count == nullptr ? 0 : count->asUInt64();
        details[key] = Json::Value(details[key].asUInt64() + added);
    }
}

std::string SampleFilePath(const ReadSettings& read, uint64_t n) {
    const std::string name = read.samples == 1 ? SINGLE_SAMPLE_FILE : "nvme.info.sample-" + std::to_string(n) + ".json";
    return (std::filesystem::path(read.logDirectory) / name).string();
}

void LogProgress(uint64_t n, const Schedule& schedule, bool showTemperature, const Json::Value& sample) {
    std::string number = std::to_string(n);
    if (number.size() < 6) number.insert(0, 6 - number.size(), ' ');
    std::string line = number + " samples completed in " + vorn::GetHiResDiffTimeString(schedule.Start(), 2);
    if (showTemperature) line += "   (Device Temp " + ValueText(sample, "Composite Temperature") + ")";
    VLOG_INFO(line);
}

struct Outcome {
    int status;
    std::string message;
};

Outcome EndOfRun(const ReadSettings& read, uint64_t failures, uint64_t completed) {
    if (failures == 0) {
        return {exit_status::PASS,
                read.samples == 1 ? " No errors found " : " No errors found on " + std::to_string(completed) + " samples"};
    }
    const int status = failures >= read.failLimit ? exit_status::READ_FAIL_LIMIT : exit_status::READ_SAMPLES_FAILED;
    return {status, read.samples == 1 ? " Found errors"
                                      : " Found errors on " + std::to_string(failures) + " samples of " +
                                            std::to_string(completed) + " total samples"};
}

int RunRead(Json::Value& settings) {
    VLOG_VERBOSE("read command started...");
    InstallCtrlCHandler();
    VORN_NVME_IDENTIFY_CONTROLLER_DATA idctrl;  // all zero until a reading fills it

    Json::Value summary;
    Json::Value& commandTimes = BeginSummary(summary, settings);
    Json::Value& details = summary["read details"];
    details["sample"] = Json::Value(Json::arrayValue);
    details["static mismatches"] = 0;
    details["counter mismatches"] = 0;

    Json::Value compare;
    const Json::Value rules = LoadRules(settings);
    const std::string comparePath = LoadCompareFile(settings, compare);
    const std::string summaryPath = SummaryPath(settings, READ_SUMMARY_NAME);
    summary["_settings"].removeMember("compare file");
    summary["_settings"].removeMember("rules");
    const ReadSettings read(settings);
    SummaryRecords records(read.logDirectory);  // "command times" and "sample" wait here

    OpenDrive drive(read.nvmePath);
    LogBanner(read, summary, comparePath, rules, settings);

    details["begin time"] = vorn::GetTimestamp(false);
    const Schedule schedule(read.intervalMs);
    std::string timestamp = vorn::GetTimestamp(false);
    uint64_t failures = 0;
    uint64_t completed = 0;
    bool showTemperature = false;

    for (uint64_t n = 1; n <= read.samples; ++n) {
        Json::Value sample;  // lives until its progress line is written
        bool failed = false;
        const vorn::SteadyTime sampleStart = vorn::SteadyNow();
        if (read.readSystemData) (void)vorn::GetSystemInfo(sample, read.drive, read.readExtendedSystemData);
        std::string message;
        if (!vorn::GetNvmeInfo(drive.Fd(), idctrl, settings, commandTimes, sample)) {
            failed = true;
            AddFailure(message, n, "read");
        }
        AddPciLocation(sample);
        if (n == 1) {
            showTemperature = HasParameter(sample, "Composite Temperature");
            if (showTemperature) VLOG_INFO(Labelled("Device Temp:", ValueText(sample, "Composite Temperature")));
            VLOG_INFO("");
        }
        if (!rules.isNull() && !vorn::VerifyNvmeInfo(sample, rules)) {
            failed = true;
            AddFailure(message, n, "verify");
        }
        if (!compare.isNull()) {
            if (!vorn::CompareNvmeInfo(compare, sample, read.compareType)) {
                failed = true;
                AddFailure(message, n, "compare");
                AddMismatchCounts(details, sample);
            }
        } else {
            compare = sample;
            LabelCompareTypes(sample);
        }

        // The flag is read once a sample: the sample the run ends on is the
        // one that saw it here, so it always has its document. A press while
        // its record is kept ends the run after the next sample.
        const bool lastSample = CtrlCPressed();
        const bool write = lastSample || (failed && failures < read.failLimit) || n == 1 || n == read.samples ||
                           (read.logSampleRate != 0 && n % read.logSampleRate == 0);
        if (write) vorn::WriteJsonFile(SampleFilePath(read, n), sample);
        records.AppendSample(GetSampleInfo(failed ? 1 : 0, failed ? message : "PASSED", sample, sampleStart, timestamp));
        // A sample ended by Ctrl-C counts like any other: its failure shows in
        // its file and record, so it shows in the status too.
        records.TakeCommandTimes(commandTimes);
        if (failed) ++failures;
        ++completed;
        // Records that cannot be kept end the run here: its summary cannot be
        // written, and LogResult says so.
        if (!records.Written()) break;
        if (lastSample) break;

        schedule.WaitForDeadline(n);
        timestamp = vorn::GetTimestamp(false);
        if (read.displaySampleRate != 0 && n % read.displaySampleRate == 0) {
            LogProgress(n, schedule, showTemperature, sample);
        }
    }
    LogCtrlCNotices();  // the presses during the last wait

    drive.Close();
    details["end time"] = vorn::GetTimestamp(false);
    details["run time"] = vorn::GetHiResDiffTimeString(schedule.Start(), 2);
    VLOG_INFO(" ");
    VLOG_INFO(Labelled("End Time:", details["end time"].asString()));
    VLOG_INFO(Labelled("Run Time:", details["run time"].asString()));
    VLOG_INFO(Labelled("Summary File", summaryPath));

    const Outcome outcome = EndOfRun(read, failures, completed);
    return LogResult(summary, outcome.status, outcome.message, summaryPath, &records);
}

}  // namespace

int Read(Json::Value& settings) {
    try {
        return RunRead(settings);
    } catch (const vorn::UsageError&) {
        throw;
    } catch (const vorn::VornError&) {
        throw;
    } catch (const std::exception&) {
        vorn::RethrowAtBoundary("Read", READ_PATH, READ_STD_EXCEPTION_LINE);
    } catch (...) {
        vorn::RethrowAtBoundary("Read", READ_PATH, READ_OTHER_EXCEPTION_LINE);
    }
}
