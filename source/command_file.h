// The command file and the settings document.
//
// The command file is a JSON document whose name contains ".cmd.json"; its
// root object holds "command type" ("read", "self-test" or "sanitize") and the
// members that type requires (READINFO_PARAMETERS, SELFTEST_PARAMETERS,
// SANITIZE_PARAMETERS); other members are carried along unchanged.
//
// The settings document is the command file's root plus:
//   "_input":  "cmd file" (a copy of the file's root), "command line",
//              "cmd file name";
//   "common":  "log directory" (absolute, not normalised), "drive" (the
//              selected drive number), "nvme path" ("/dev/nvme" + drive);
//   the command-line overrides, written only when given: "compare file",
//   "rules file", "samples", "interval in ms", "extended self-test" (true).
// For "self-test" and "sanitize" it always holds "rules file" and "compare
// file" (null when nobody gave them).
#pragma once

#include <string>

#include <json/json.h>

#include "command_line.h"

// Reads the command file named on the command line (".cmd.json" appended when
// the name does not contain it), fills settings, checks it against its command
// type and selects the drive. Throws vorn::UsageError for a refused command
// file or drive ("NVMe drive <drive> was not found" for a drive that is not
// listed or is neither "*" nor decimal digits), vorn::VornError when the drive
// list is empty and no drive was named, Json::LogicError for a root or member
// of the wrong JSON type.
void BuildSettings(const CommandLine& line, const std::string& logDirectory, Json::Value& settings);
