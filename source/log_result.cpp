/*
 * Builds a command's summary document and writes it into the log directory. BeginSummary starts
 * the document, and LogResult completes "_cmd" and writes it. SummaryRecords keeps the "command
 * times" records, and the sample records once there are any, in spools in the log directory, and
 * hands them back as streamed lists for the write. During a run, records go into the spools
 * through TakeCommandTimes and AppendSample. LogResult must come last.
 */
#include "log_result.h"

#include <cstring>
#include <filesystem>

#include "vorn.h"
#include "vorn_log.h"

namespace {
const std::string COMMAND_TIMES = "command times";
const std::vector<std::string> SAMPLE_RECORDS = {"read details", "sample"};

// The lambda holds the spool by reference, so the list is only usable while that spool lives.
vorn::StreamedList ListOf(std::vector<std::string> path, vorn::RecordSpool& spool) {
    return {std::move(path), spool.Size(), [&spool](std::size_t index) { return spool.Record(index); }};
}
}  // namespace

SummaryRecords::SummaryRecords(const std::string& logDirectory)
    : logDirectory_(logDirectory), commandTimes_(logDirectory) {}

void SummaryRecords::TakeCommandTimes(Json::Value& commandTimes) { commandTimes_.Take(commandTimes); }

void SummaryRecords::AppendSample(const Json::Value& record) {
    // The spool is opened with the first sample, so a run without samples has no sample list.
    if (!samples_) samples_ = std::make_unique<vorn::RecordSpool>(logDirectory_);
    samples_->Append(record);
}

bool SummaryRecords::Written() {
    const bool commandTimesWritten = commandTimes_.Flush();
    // A run with no sample spool counts its samples as written.
    const bool samplesWritten = !samples_ || samples_->Flush();
    if (commandTimesWritten && samplesWritten) return true;
    if (!failureLogged_) {
        // When command times flushed, the failure must be the samples spool, which is then
        // non-null. When both failed, the command times error is reported.
        const int error = commandTimesWritten ? samples_->Failure() : commandTimes_.Failure();
        VLOG_ERROR(std::string("Failed to write the summary records into the log directory: ") + std::strerror(error));
        failureLogged_ = true;
    }
    return false;
}

std::vector<vorn::StreamedList> SummaryRecords::Lists() {
    std::vector<vorn::StreamedList> lists = {ListOf({COMMAND_TIMES}, commandTimes_)};
    if (samples_) lists.push_back(ListOf(SAMPLE_RECORDS, *samples_));
    return lists;
}

Json::Value& BeginSummary(Json::Value& summary, const Json::Value& settings) {
    summary = Json::Value();
    Json::Value& commandTimes = summary[COMMAND_TIMES] = Json::Value(Json::arrayValue);
    summary["_cmd"]["begin time"] = vorn::GetTimestamp(false);
    summary["_settings"] = settings;
    return commandTimes;
}

std::string SummaryPath(const Json::Value& settings, const std::string& fileName) {
    return (std::filesystem::path(settings["common"]["log directory"].asString()) / fileName).string();
}

int LogResult(Json::Value& summary, int code, const std::string& message, const std::string& path,
              SummaryRecords* records) {
    VLOG_INFO(" ");
    if (!message.empty()) {
        if (code != 0) {
            VLOG_ERROR(message);
        } else {
            VLOG_INFO(message);
        }
        VLOG_INFO(" ");
    }
    Json::Value& cmd = summary["_cmd"];
    cmd["result"] = code == 0 ? "PASS" : "FAIL";
    cmd["return code"] = code;
    cmd["message"] = message;
    cmd["end time"] = vorn::GetTimestamp(false);
    // Without records, "command times" is written inline with the rest of the document.
    if (records == nullptr) {
        vorn::WriteJsonFile(path, summary);
        return code;
    }
    // The last command times go into the spool, and the check comes before any summary file is
    // written.
    records->TakeCommandTimes(summary[COMMAND_TIMES]);
    if (!records->Written()) throw vorn::VornError("Failed to write JSON data to file '" + path + "'");
    vorn::WriteJsonFile(path, summary, records->Lists());
    return code;
}
