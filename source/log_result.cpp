#include "log_result.h"

#include <filesystem>

#include "vorn.h"
#include "vorn_log.h"

namespace {
const std::string COMMAND_TIMES = "command times";
}  // namespace

Json::Value& BeginSummary(Json::Value& summary, const Json::Value& settings) {
    summary = Json::Value();
    Json::Value& commandTimes = summary[COMMAND_TIMES] = Json::Value(Json::arrayValue);
    summary["_cmd"]["begin time"] = vorn::GetTimestamp(false);
    summary["_settings"] = settings;
    return commandTimes;
}

std::string SummaryPath(const Json::Value& settings, const std::string& fileName) {
    return (std::filesystem::path(settings["common"]["log directory"].asString()) / fileName).string();
}

int LogResult(Json::Value& summary, int code, const std::string& message, const std::string& path,
              vorn::CommandRecordLog* commandLog) {
    VLOG_INFO(" ");
    if (!message.empty()) {
        if (code != 0) {
            VLOG_ERROR(message);
        } else {
            VLOG_INFO(message);
        }
        VLOG_INFO(" ");
    }
    Json::Value& cmd = summary["_cmd"];
    cmd["result"] = code == 0 ? "PASS" : "FAIL";
    cmd["return code"] = code;
    cmd["message"] = message;
    cmd["end time"] = vorn::GetTimestamp(false);
    if (commandLog == nullptr) {
        vorn::WriteJsonFile(path, summary);
        return code;
    }
    commandLog->Take(summary[COMMAND_TIMES]);
    vorn::WriteJsonFile(path, summary, {COMMAND_TIMES, commandLog->Size(), [commandLog](std::size_t index) {
                                            return commandLog->Record(index);
                                        }});
    return code;
}
