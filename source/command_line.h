// The command line of quorvex:
//   quorvex <command file> [-n,--nvme #] [-d,--dir <directory>] [COMMAND-OPTIONS] [-x,-v,-h,-u] [--export]
// with the command options -s/--samples, -i/--interval, -c/--compare,
// -r/--rules and -e/--extended.
#pragma once

#include <string>

// The values of the command line, with their defaults.
struct CommandLine {
    std::string commandFileName = "read";  // the command file read.cmd.json
    std::string logDirectory = ".";        // the working directory
    std::string logDirectoryOption;        // the option as typed that gave logDirectory (-d, --dir)
    std::string drive = "*";               // the first drive the system lists
    std::string compareFile;               // empty: not given
    std::string rulesFile;                 // empty: not given
    int samples = -1;                      // -1: not given
    int interval = -1;                     // -1: not given (milliseconds)
    bool extended = false;
    std::string text;              // the program path and every argument, each after one blank
    std::string invalidArguments;  // one line per unrecognised argument, reported after the banner
};

// Reads argv[1] to argv[argc-1] from left to right. Options match whole
// arguments exactly: no prefixes, no joined values, no grouped short options.
// A value option takes the next argument whatever it is. --export writes the
// parameter export files and -v / -x set the log severity the moment they are
// read. Throws vorn::UsageError "help" / "usage" for -h / -u (arguments after
// them are not read), "<option> is missing a value" for a value option at the
// end, and std::invalid_argument / std::out_of_range for a number of -s or -i
// without digits or outside the signed 32-bit range. Unrecognised arguments
// are collected in invalidArguments. Once every argument is read, an empty log
// directory (the last -d or --dir given "") throws "<option as typed> is given
// an empty directory name".
CommandLine ReadCommandLine(unsigned int argc, const char** argv);
