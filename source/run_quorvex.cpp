#include "run_quorvex.h"

#include <string>

#include <json/json.h>

#include "app_parameters.h"
#include "commands.h"
#include "exit_status.h"
#include "getinfo.h"
#include "json_member.h"
#include "usage.h"
#include "vorn_definitions.h"
#include "vorn_linux.h"
#include "vorn_log.h"

namespace {

// The location text of the unexpected-failure lines. The line numbers are
// part of the texts that users and scripts see; they are fixed, not taken from
// this file's layout.
const char* const MAIN_LOCATION = " @ Main:  source/quorvex ";
constexpr int MAIN_STD_EXCEPTION_LINE = 489;
constexpr int MAIN_OTHER_EXCEPTION_LINE = 495;

struct Command {
    const char* type;
    int (*run)(Json::Value& settings);
};

const Command COMMANDS[] = {
    {"read", Read},
    {"self-test", [](Json::Value& settings) { return SelfTest(settings); }},
    {"sanitize", Sanitize},
    {"format", Format},
    {"update", Update},
};

int RunCommand(Json::Value& settings) {
    const std::string type = vorn::MemberText(settings, "command type");
    for (const Command& command : COMMANDS) {
        if (type == command.type) return command.run(settings);
    }
    VLOG_FATAL("Illegal cmd type: " + type);
    return exit_status::LIBRARY_ERROR;
}

void ApplyHostSettings(const Json::Value& settings) {
    if (settings["high priority"].asBool()) (void)vorn::SetHighPriority();
    if (settings["high resolution timer"].asBool()) (void)vorn::SetTimerResolution(4);
}

void LogUnexpectedFailure(const std::string& message, int line) {
    VLOG_ERROR("\nUnhandled Exception:");
    VLOG_ERROR(message);
    VLOG_ERROR(MAIN_LOCATION + std::to_string(line));
}

void LogEndLine(int status) {
    const std::string text = APP_NAME + " returned " + std::to_string(status);
    if (status == exit_status::PASS) {
        VLOG_INFO("[PASS] " + text);
    } else {
        VLOG_FATAL("[FAIL] " + text);
    }
}

}  // namespace

int Format(Json::Value&) {
    return exit_status::PASS;
}

int Update(Json::Value&) {
    return exit_status::PASS;
}

int RunQuorvex(int argc, const char** argv) {
    int status = exit_status::PASS;
    try {
        Json::Value settings;
        GetAppParameters(static_cast<unsigned int>(argc), argv, settings);
        ApplyHostSettings(settings);
        status = RunCommand(settings);
    } catch (const vorn::UsageError& e) {
        const std::string message = e.what();
        if (message == "help" || message == "usage") {
            DisplayUsage(message == "help");
            return exit_status::PASS;
        }
        DisplayUsage(false);
        VLOG_ERROR("USAGE ERROR");
        VLOG_ERROR(message);
        status = message.find("was not found") != std::string::npos ? exit_status::DRIVE_NOT_FOUND
                                                                     : exit_status::USAGE_ERROR;
    } catch (const vorn::VornError& e) {
        VLOG_ERROR(e.what());
        status = exit_status::LIBRARY_ERROR;
    } catch (const std::exception& e) {
        LogUnexpectedFailure(e.what(), MAIN_STD_EXCEPTION_LINE);
        status = exit_status::LIBRARY_ERROR;
    } catch (...) {
        LogUnexpectedFailure(" Unknown exception type", MAIN_OTHER_EXCEPTION_LINE);
        status = exit_status::LIBRARY_ERROR;
    }
    // Presses the read loop did not tell (during the preparation of a run that
    // then failed, during the end lines and the summary): told here, before
    // the run's last line, whatever way the run ended.
    LogCtrlCNotices();
    LogEndLine(status);
    return status;
}
