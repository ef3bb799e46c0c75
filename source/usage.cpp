/*
 * Holds the command-line texts as arrays of log records and writes them through the main logger.
 * DisplayUsage always logs HEAD first, then either the short USAGE list or the longer HELP list
 * with examples, and finally one CLOSING record. LogRecords writes each array entry as its own
 * info record in array order, so an array's element order is its printed order and changing a text
 * changes the output one-for-one.
 */
#include "usage.h"

#include "vorn_log.h"

namespace {

// Each text is one log record, blanks included. A record ending in "\n" leaves
// an empty line after it. Backslashes are literal.
const char* const HEAD[] = {
    " ",
    " quorvex <command file> [-n,--nvme #] [-d,--dir <directory>] [COMMAND-OPTIONS] [-x,-v,-h,-u] [--export]",
    " ",
};

// One line per option, shown when full is false. HELP covers the same options with explanations
// and examples and also lists --export, which appears here only in HEAD's synopsis.
const char* const USAGE[] = {
    "   <command file>                  Path to command file with or without .cmd.json extension (default: read)",
    "   -n, --nvme  #                   Physical drive number. Example: 0 for nvme0 or PHYSICALDRIVE0 (default: *)",
    "   -d, --dir  <log directory>      Directory to log results (default: .)",
    " ",
    "   -r, --rules <rules file>        Path to rules file with or without .rules.json extension",
    "   -c, --compare <compare file>    Path to file to compare.  Must include full name with extension.",
    "   -i, --interval <interval>       Interval in mS between read samples.",
    "   -s, --samples <samples>         Number of read samples.",
    " ",
    "   -e, --extended                  Run extended self-test ",
    " ",
    "   -u, --usage                     Display this usage information",
    "   -h, --help                      Display verbose help information",
    "   -x                              Extra logging for debug",
    "   -v                              Verbose logging",
};

// Grouped as general options, then the COMMAND-OPTIONS for read, then those for self-test, then
// the logging switches and --export. The " " records and the trailing newlines keep the groups
// apart on screen.
const char* const HELP[] = {
    "    <command file>                 Path command file with or without .cmd.json extension",
    "                                   Example: quorvex.exe read ",
    "                                         Runs read.cmd.json from local directory\n",
    "   -n, --nvme #                    Physical drive number. Example: 0 for nvme0 or PHYSICALDRIVE0 (default: *)",
    "                                   Specifying * reads the first nvme drive reported by the OS",
    "                                   Example: -n 0",
    "                                      In Windows reads PHYSICALDRIVE0, in linux reads nvme0\n",
    "   -d, --dir  <log directory>      Directory to log results",
    "                                   The default log directory is the local directory: .",
    "                                   Example: quorvex  read ",
    "                                         Logs to: .",
    "                                   Example: quorvex read  --dir \\results\\mylog",
    "                                         In Windows logs to: \\results\\mylog\n",
    " ",
    "  COMMAND-OPTIONS for read command type:",
    " ",
    "   -r, --rules <rules file>        Path to rules file with or without .rules.json extension",
    "                                   Only applies to command type read",
    "                                   Overides the rules file specified in cmd file",
    "                                   Example: quorvex read  --rules new-drive ",
    "                                         Uses new-drive.rules.json in local directory\n",
    "   -c, --compare <compare file>    Path to file to compare.  Must include full name with extension.",
    "                                   The file to compare must a nvme.info.json file",
    "                                   Only applies to command type read",
    "                                   Overides the compare file specified in cmd file",
    "                                   Linux Example: --compare ./compare_files/nvme.info.json",
    "                                   Windows Example: --compare \\nvmeinfo\\results\\verify-new-drive-001\\nvme.info.json\n",
    "   -i, --interval <interval>       Interval in mS between read samples",
    "                                   Only applies to command type read when reading more than 1 sample\n",
    "   -s, --samples <samples>         Number of read samples ",
    "                                   Only applies to command type read\n",
    " ",
    "  COMMAND-OPTIONS for self-test command type:",
    " ",
    "   -e, --extended                  Run extended self-test ",
    "                                   Only applies to command type self-tests\n",
    " ",
    "   -u, --usage                     Display this usage information",
    "   -h, --help                      Display verbose help information",
    "   -x                              Extra logging for debug to console and quorvex.trace.log",
    "   -v                              Verbose logging to console and quorvex.trace.log",
    " ",
    "   --export                        Export parameter list to parameter_list.json and ALL.filter.json",
};

// A single blank, like HEAD's first and last records, so either text is framed by blank-looking
// lines.
const char* const CLOSING = " ";

// N is deduced from the array reference, so every table is walked whole without a separate count;
// a plain pointer would not match this signature.
template <std::size_t N>
void LogRecords(const char* const (&records)[N]) {
    for (const char* record : records) VLOG_INFO(record);
}

}  // namespace

// HEAD is logged in both modes, so the synopsis line always comes before the option list.
void DisplayUsage(bool full) {
    LogRecords(HEAD);
    if (full) {
        LogRecords(HELP);
    } else {
        LogRecords(USAGE);
    }
    VLOG_INFO(CLOSING);
}
