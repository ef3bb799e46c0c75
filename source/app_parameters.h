// Start-up of quorvex: from the command line to the settings document.
#pragma once

#include <json/json.h>

// Sets up both loggers, expands the parameter dictionary, reads the command
// line, creates the log directory with a new trace file, logs the banner,
// reads the command file into settings (command_file.h) and selects the drive.
// Throws vorn::UsageError "help" / "usage" for -h / -u, vorn::UsageError for a
// refused command line or command file ("Failed to make log directory: <dir>"
// for a log directory that cannot be made), vorn::VornError for an empty drive
// list when no drive was named, and the standard library's errors for a bad
// number or a failed file-system operation.
void GetAppParameters(unsigned int argc, const char** argv, Json::Value& settings);
