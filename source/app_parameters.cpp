#include "app_parameters.h"

#include "app_logging.h"
#include "command_file.h"
#include "command_line.h"
#include "vorn_definitions.h"

void GetAppParameters(unsigned int argc, const char** argv, Json::Value& settings) {
    SetUpLoggers();
    vorn::ExpandParameterInfo();
    const CommandLine line = ReadCommandLine(argc, argv);

    const LogDirectorySetUp logDirectory = SetUpLogDirectory(line.logDirectory);
    LogOpeningRecords(line.text);
    // The banner and the trace file come first, so that these reports land in it.
    if (!line.invalidArguments.empty()) throw vorn::UsageError(line.invalidArguments);
    // Before the command file and the drive: no drive command runs without
    // a place for its record.
    if (!logDirectory.failure.empty()) throw vorn::UsageError(logDirectory.failure);

    BuildSettings(line, logDirectory.absolute, settings);
}
