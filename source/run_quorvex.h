// The whole program: the body of main.
#pragma once

// Builds the settings document (GetAppParameters), runs the one command its
// "command type" names and returns the exit status (exit_status.h): the
// command's status, or that of the failure that ended the run. Every run but
// a help or usage request ends with the line "[PASS] quorvex returned 0" or
// "[FAIL] quorvex returned <status>". Nothing leaves it as an exception.
int RunQuorvex(int argc, const char** argv);
