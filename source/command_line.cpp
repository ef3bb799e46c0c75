#include "command_line.h"

#include "app_logging.h"
#include "vorn_definitions.h"

namespace {

// Signed decimal as the standard library parses it: leading white space, an
// optional sign, digits up to the first other character.
int ParseNumber(const std::string& value) {
    return std::stoi(value);
}

// apply gets the option as typed and its value.
struct ValueOption {
    const char* longName;
    const char* shortName;
    void (*apply)(CommandLine& line, const std::string& option, const std::string& value);
};

const ValueOption VALUE_OPTIONS[] = {
    {"--dir", "-d",
     [](CommandLine& line, const std::string& option, const std::string& value) {
         line.logDirectory = value;
         line.logDirectoryOption = option;
     }},
    {"--nvme", "-n", [](CommandLine& line, const std::string&, const std::string& value) { line.drive = value; }},
    {"--samples", "-s",
     [](CommandLine& line, const std::string&, const std::string& value) { line.samples = ParseNumber(value); }},
    {"--interval", "-i",
     [](CommandLine& line, const std::string&, const std::string& value) { line.interval = ParseNumber(value); }},
    {"--compare", "-c",
     [](CommandLine& line, const std::string&, const std::string& value) { line.compareFile = value; }},
    {"--rules", "-r", [](CommandLine& line, const std::string&, const std::string& value) { line.rulesFile = value; }},
};

// Options without a value; a null name has no such form.
struct FlagOption {
    const char* longName;
    const char* shortName;
    void (*apply)(CommandLine& line);
};

const FlagOption FLAG_OPTIONS[] = {
    {"--extended", "-e", [](CommandLine& line) { line.extended = true; }},
    {"--export", nullptr, [](CommandLine&) { ExportParameters(); }},
    {"--help", "-h", [](CommandLine&) { throw vorn::UsageError("help"); }},
    {"--usage", "-u", [](CommandLine&) { throw vorn::UsageError("usage"); }},
    {nullptr, "-v", [](CommandLine&) { SetLogSeverity(plog::verbose); }},
    {nullptr, "-x", [](CommandLine&) { SetLogSeverity(plog::debug); }},
};

bool Names(const char* longName, const char* shortName, const std::string& argument) {
    return (longName != nullptr && argument == longName) || (shortName != nullptr && argument == shortName);
}

// Applies the option the argument names, taking its value from argv[index + 1]
// (index then moves past it). False when no option has that name.
bool ApplyOption(CommandLine& line, unsigned int argc, const char** argv, unsigned int& index) {
    const std::string argument = argv[index];
    for (const ValueOption& option : VALUE_OPTIONS) {
        if (!Names(option.longName, option.shortName, argument)) continue;
        if (index + 1 >= argc) throw vorn::UsageError(argument + " is missing a value");
        ++index;
        option.apply(line, argument, argv[index]);
        return true;
    }
    for (const FlagOption& option : FLAG_OPTIONS) {
        if (!Names(option.longName, option.shortName, argument)) continue;
        option.apply(line);
        return true;
    }
    return false;
}

// The program path followed by each argument after one blank (not quoted).
std::string CommandLineText(unsigned int argc, const char** argv) {
    std::string text = argc > 0 ? argv[0] : "";
    for (unsigned int i = 1; i < argc; ++i) text += std::string(" ") + argv[i];
    return text;
}

}  // namespace

CommandLine ReadCommandLine(unsigned int argc, const char** argv) {
    CommandLine line;
    line.text = CommandLineText(argc, argv);
    for (unsigned int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if (index == 1 && (argument.empty() || argument[0] != '-')) {
            line.commandFileName = argument;
        } else if (!ApplyOption(line, argc, argv, index)) {
            line.invalidArguments += "Invalid parameter on command line: '" + argument + "'\n";
        }
    }
    // Only the value that stands counts (a later -d overrides an empty one).
    // An empty text names no directory, and no path can be made absolute from
    // it: refused before the banner, any file or any drive.
    if (line.logDirectory.empty()) {
        throw vorn::UsageError(line.logDirectoryOption + " is given an empty directory name");
    }
    return line;
}
