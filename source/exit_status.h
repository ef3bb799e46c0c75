// Exit statuses of quorvex. The process returns the status of its command, or
// the status of the failure that ended the run; lab scripts and CI rely on
// these numbers.
#pragma once

namespace exit_status {

constexpr int PASS = 0;             // the command passed; also after the help or usage text
constexpr int USAGE_ERROR = 16;     // command line, command file, rules or compare file refused
constexpr int LIBRARY_ERROR = 17;   // a library error, an unexpected failure, an empty drive list
constexpr int DRIVE_NOT_FOUND = 19; // the requested drive is not in the drive list

// Read command.
constexpr int READ_SAMPLES_FAILED = 21;  // some samples failed, fewer than "fail limit"
constexpr int READ_FAIL_LIMIT = 22;      // the failed samples reached "fail limit"

// Self-test command.
constexpr int SELFTEST_NOT_SUPPORTED = 30;
constexpr int SELFTEST_NOT_STARTED = 31;
constexpr int SELFTEST_NO_EXTENDED_TIME = 32;  // extended test asked for, drive gives no extended test time
constexpr int SELFTEST_FAILED = 33;
constexpr int SELFTEST_NOT_ABORTED = 34;
constexpr int SELFTEST_LOG_UNREADABLE = 36;    // log page 06h unreadable after the abort

// Sanitize command.
constexpr int SANITIZE_BLOCK_ERASE_NOT_SUPPORTED = 40;
constexpr int SANITIZE_CRYPTO_ERASE_NOT_SUPPORTED = 41;
constexpr int SANITIZE_OVERWRITE_NOT_SUPPORTED = 42;
constexpr int SANITIZE_NOT_STARTED = 43;
constexpr int SANITIZE_FAILED = 44;

}  // namespace exit_status
