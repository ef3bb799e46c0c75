// The commands of quorvex. Each takes the settings document of the run (see
// app_parameters.h) and returns its status, which becomes the exit status
// unchanged (exit_status.h). A command ends normally with the result of
// LogResult (log_result.h); vorn::UsageError and vorn::VornError pass through
// it unchanged, any other exception is rethrown with its location line
// (vorn::RethrowAtBoundary).
#pragma once

#include <json/json.h>

// "read" (getinfo.cpp): samples the drive and writes "read.summary.json".
int Read(Json::Value& settings);
// "self-test" (selftest.cpp): runs a device self-test, writes "selftest.summary.json".
int SelfTest(const Json::Value& settings);
// "sanitize" (sanitize.cpp): runs a sanitize operation, writes "sanitize.summary.json".
int Sanitize(Json::Value& settings);
// "format" and "update": do nothing and return 0.
int Format(Json::Value& settings);
int Update(Json::Value& settings);
