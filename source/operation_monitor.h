// The operation monitor: the one run shared by the commands that start a long
// drive operation and watch it to its end ("self-test", "sanitize").
//
// A run opens the drive, reads Identify Controller, lets the command check the
// capability, records the command's status log once, sends the start command
// and then reads the status log once a second, on an absolute schedule on the
// waiting loops' monotonic clock (wait_clock.h), until the drive reports the
// operation ended (or the command's abort fires). Every entry, line and
// document member that both commands share is made here; what differs is
// given by the command as its OperationPieces. The summary document
// (log_result.h) gets the command's details member ("run time estimate",
// "status", "begin time", and at the end "end time", "run time",
// "run time in ms", "return code" and the command's extra details); the
// elapsed times are on that monotonic clock, the time-of-day texts on the
// system clock.
//
// Every admin command's record goes to the summary's "command times" only,
// and from there, before the start command and at every poll, into the
// summary's spool (log_result.h). Records that cannot be kept end the run
// there: no operation is started, or the polling stops, and no summary is
// written. There is no time-out and no signal handler: a drive that keeps
// reporting the operation running keeps the monitor polling.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <json/json.h>

#include "decode_table.h"
#include "identify_controller.h"

// One read of the command's status log, as the drive returned it.
struct StatusLog {
    std::vector<unsigned char> bytes;

    // Throws std::out_of_range for a field outside the log.
    uint64_t Value(vorn::Field field) const { return vorn::FieldValue(bytes.data(), bytes.size(), field); }
};

// What the command starts, decided from the Identify Controller data; or why
// it starts nothing.
struct OperationPlan {
    int refusalCode = 0;  // not 0: the command ends with this status and message
    std::string refusalMessage;
    uint32_t cdw10 = 0;  // CDW10 of the start command
    std::string runTimeEstimate;
    unsigned int abortAfterSeconds = 0;  // 0: never (only a command with an OperationAbort aborts)
};

// The state of the operation that one successful status log read shows.
struct OperationStatus {
    int status = 0;            // the entries' "status"
    Json::Value percent;       // the entries' "percent complete"
    double progress = 0.0;     // the number of the progress rule and of the console lines
    bool running = false;      // false: the operation has ended
};

// A command that can abort its operation after a set time: the abort is the
// start command's opcode with its own CDW10.
struct OperationAbort {
    std::string commandName;  // the abort command's admin command record name
    uint32_t cdw10 = 0;
    int notAbortedCode = 0;  // the abort command failed
    std::string notAbortedMessage;
    int unreadableCode = 0;  // the status log read right after the abort failed
    std::string unreadableMessage;
    std::string resultLabel;  // the end lines' result label after an abort
    // Checks that the status log read after the abort records it: logs each
    // failed check at error level and returns how many failed.
    std::function<int(const StatusLog&)> failedChecks;
};

// Everything in which one command's run differs from another's.
struct OperationPieces {
    // The command's own name in the location line of an unexpected failure.
    const char* functionName = "";
    const char* sourcePath = "";
    int standardExceptionLine = 0;
    int otherExceptionLine = 0;

    std::string summaryFileName;
    std::string detailsMember;

    // Reads the command's own settings (between "display sample interval in
    // sec" and "read smart data"); a value of the wrong type throws.
    std::function<void(const Json::Value& settings)> readSettings;
    // The capability check, the start command's CDW10 and the estimate.
    std::function<OperationPlan(const VORN_NVME_IDENTIFY_CONTROLLER_DATA&)> plan;

    uint8_t statusLogId = 0;
    uint32_t statusLogLength = 0;
    std::string statusLogFailure;  // the entries' and error line's text of a failed read
    // Decodes a read; startedCdw10 is the CDW10 the start command carried.
    std::function<OperationStatus(const StatusLog&, uint32_t startedCdw10)> decode;
    // The initial entry's "percent complete", "status" and own members.
    std::function<void(const StatusLog&, Json::Value& entry)> fillInitialEntry;
    // The final entry's own members, beyond those of a progress entry (may be empty).
    std::function<void(const StatusLog&, Json::Value& entry)> fillFinalEntry;

    // The percent in the console lines: right-aligned in this many columns,
    // with this many decimals.
    int percentWidth = 0;
    int percentDecimals = 0;

    std::string startCommandName;
    uint8_t startOpcode = 0;
    int notStartedCode = 0;
    std::string notStartedMessage;

    // The decoded result of the ended operation (details "return code"), and
    // whether it passes.
    std::function<int(const StatusLog&)> result;
    std::function<bool(int result)> resultPasses;
    // The details' own members at the end (may be empty).
    std::function<void(const StatusLog&, Json::Value& details)> addDetails;
    std::string resultLabel;

    std::string passMessage;
    int failCode = 0;
    std::string failMessage;

    std::optional<OperationAbort> abort;
};

// Runs the command described by pieces with the settings document: returns
// the status that LogResult wrote into the summary file. A drive that cannot
// be opened throws vorn::UsageError; vorn::UsageError and vorn::VornError pass
// unchanged; any other exception is rethrown with the command's location line.
int RunOperation(const Json::Value& settings, const OperationPieces& pieces);
