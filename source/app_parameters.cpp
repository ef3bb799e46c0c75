#include "app_parameters.h"

#include "app_logging.h"
#include "command_file.h"
#include "command_line.h"
#include "vorn_definitions.h"

void GetAppParameters(unsigned int argc, const char** argv, Json::Value& settings) {
    SetUpLoggers();
    vorn::ExpandParameterInfo();
    const CommandLine line = ReadCommandLine(argc, argv);

    std::string logDirectory;
    const bool logDirectoryMade = SetUpLogDirectory(line.logDirectory, logDirectory);
    LogOpeningRecords(line.text);
    // The banner and the trace file come first, so that these reports land in it.
    if (!line.invalidArguments.empty()) throw vorn::UsageError(line.invalidArguments);
    if (!logDirectoryMade) throw vorn::UsageError("Failed to make log directory: " + logDirectory);

    BuildSettings(line, logDirectory, settings);
}
