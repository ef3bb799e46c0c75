// The start-up steps that prepare logging and the parameter dictionary: the
// two loggers with the trace file, the parameter export of --export, the log
// directory that the trace file moves into, and the opening records.
#pragma once

#include <string>

#include "vorn_log.h"

inline const std::string PARAMETER_FILTER_FILE = "ALL.filter.json";
inline const std::string PARAMETER_LIST_FILE = "parameter_list.json";

// Removes an old "quorvex.trace.log" of the working directory (a plain remove:
// a directory of that name stays) and sets up both loggers at info severity
// with the trace file there; the file is created by the first record.
void SetUpLoggers();

// The maximum severity of both loggers (-v: verbose, -x: debug).
void SetLogSeverity(plog::Severity severity);

// Writes "ALL.filter.json" ({"filter": every parameter name}) and
// "parameter_list.json" ({"parameters": [{"name", "description", "source"}]})
// into the working directory, in dictionary order. Throws the writer's
// vorn::VornError.
void ExportParameters();

// What the log directory step found: the absolute directory text, and the
// usage error that ends start-up when the run's files cannot go there.
struct LogDirectorySetUp {
    std::string absolute;
    std::string failure;  // "" when the trace file moved into the directory
};

// Makes the log directory text absolute (joined to the working directory
// without normalising: "." gives "<cwd>/.") and creates it with its missing
// parents, then checks that a file can be created in it. When it can, the
// trace file moves into it, new for this run. Otherwise the trace file stays
// in the working directory and failure holds "Failed to make log directory:
// <absolute>" (no directory there) or "Failed to write to log directory:
// <absolute> (<reason>)" (a read-only mount, no write permission).
LogDirectorySetUp SetUpLogDirectory(const std::string& text);

// The trace-only record "Command '<command line>'" and the three banner lines.
void LogOpeningRecords(const std::string& commandLineText);
