// The program's own description of its command line.
#pragma once

// Logs the usage text (full false: shown for -u/--usage and before every usage
// error) or the help text with examples (full true: -h/--help), one info
// record per line through the main logger.
void DisplayUsage(bool full);
