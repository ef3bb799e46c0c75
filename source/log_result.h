// The summary document of a command: "_cmd" (begin and end time, message,
// result, return code), "_settings" (a copy of the settings document),
// "command times" (one admin command record per admin command of the run) and
// the command's details member ("read details", "selftest details" or
// "sanitize details"). A command sets it up at its start (BeginSummary) and
// ends every normal path with LogResult, which writes it into the log
// directory; a command left by a failure writes none.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <json/json.h>

#include "record_spool.h"
#include "vorn.h"

inline const std::string READ_SUMMARY_NAME = "read.summary.json";
inline const std::string SELFTEST_SUMMARY_NAME = "selftest.summary.json";
inline const std::string SANITIZE_SUMMARY_NAME = "sanitize.summary.json";

// Makes summary a new document: "command times" an empty array, "_cmd"/"begin
// time" now, "_settings" a copy of settings. Returns "command times", the
// command times list to pass as the second command log of every admin command
// (it stays valid while members are added to the document).
Json::Value& BeginSummary(Json::Value& summary, const Json::Value& settings);

// The summary file of the run: "common"/"log directory" joined with fileName.
std::string SummaryPath(const Json::Value& settings, const std::string& fileName);

// The records of a run's summary lists, kept in spool files in the log
// directory (record_spool.h) from the moment they are made until LogResult
// streams them into the summary: "command times" for every command, and
// "read details"/"sample" for the read command. Memory stays flat however
// long the run.
class SummaryRecords {
public:
    explicit SummaryRecords(const std::string& logDirectory);

    // Moves the records of the command times list (an array) into the spool
    // and leaves it empty.
    void TakeCommandTimes(Json::Value& commandTimes);
    // Appends a sample record to "read details"/"sample".
    void AppendSample(const Json::Value& record);
    // Writes what is buffered: false when the records could not be written,
    // now or earlier, after logging that at error severity (once a run).
    bool Written();
    // The summary's lists as the spools give them back.
    std::vector<vorn::StreamedList> Lists();

private:
    std::string logDirectory_;
    vorn::RecordSpool commandTimes_;
    std::unique_ptr<vorn::RecordSpool> samples_;  // opened with the first sample record
    bool failureLogged_ = false;
};

// Logs the closing message (a blank line, then the message at error severity
// when code is not 0, at info severity when it is, then a blank line; only one
// blank line when message is empty), completes "_cmd" ("result" "PASS" or
// "FAIL", "return code", "message", "end time") and writes the document to path
// with vorn::WriteJsonFile. Returns code. A file that cannot be written throws
// the writer's vorn::VornError (the run then ends with 17).
// With `records`, the records still in "command times" are taken into them,
// and the summary's lists are streamed from them; records that could not be
// written throw the same vorn::VornError as a failed write, and no summary is
// written.
int LogResult(Json::Value& summary, int code, const std::string& message, const std::string& path,
              SummaryRecords* records = nullptr);
