// The summary document of a command: "_cmd" (begin and end time, message,
// result, return code), "_settings" (a copy of the settings document),
// "command times" (one admin command record per admin command of the run) and
// the command's details member ("read details", "selftest details" or
// "sanitize details"). A command sets it up at its start (BeginSummary) and
// ends every normal path with LogResult, which writes it into the log
// directory; a command left by a failure writes none.
#pragma once

#include <string>

#include <json/json.h>

#include "nvme_admin_command.h"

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

// Logs the closing message (a blank line, then the message at error severity
// when code is not 0, at info severity when it is, then a blank line; only one
// blank line when message is empty), completes "_cmd" ("result" "PASS" or
// "FAIL", "return code", "message", "end time") and writes the document to path
// with vorn::WriteJsonFile. Returns code. A file that cannot be written throws
// the writer's vorn::VornError (the run then ends with 17).
// A long run keeps its admin command records in `commandLog` (taking them out
// of "command times" as it goes): the records still in "command times" are
// taken too, and the log is written as the "command times" list.
int LogResult(Json::Value& summary, int code, const std::string& message, const std::string& path,
              vorn::CommandRecordLog* commandLog = nullptr);
