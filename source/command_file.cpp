#include "command_file.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "vorn.h"
#include "vorn_linux.h"
#include "vorn_log.h"

namespace {

const std::string COMMAND_FILE_EXTENSION = ".cmd.json";
const std::string DEVICE_PATH_PREFIX = "/dev/nvme";
const std::string ANY_DRIVE = "*";

std::string CommandFileName(const std::string& name) {
    return name.find(COMMAND_FILE_EXTENSION) == std::string::npos ? name + COMMAND_FILE_EXTENSION : name;
}

Json::Value ReadCommandFile(const std::string& name) {
    std::error_code error;
    if (!std::filesystem::exists(name, error)) throw vorn::UsageError("Did not find command file: " + name + "\n");
    Json::Value root;
    try {
        vorn::ReadJsonFile(name, root);
    } catch (...) {
        throw vorn::UsageError("Failed to parse JSON in command file: " + name);
    }
    VLOG_INFO(" Command file:   " + std::filesystem::absolute(name).string());
    return root;
}

// The command file's root, then what the run adds to it. A root that is no
// object (nor null) makes the first member access throw Json::LogicError.
void FillSettings(const Json::Value& root, const CommandLine& line, const std::string& commandFileName,
                  const std::string& logDirectory, Json::Value& settings) {
    settings = root;
    Json::Value& input = settings["_input"];
    input["cmd file"] = root;
    input["command line"] = line.text;
    input["cmd file name"] = commandFileName;
    Json::Value& common = settings["common"];
    common["log directory"] = logDirectory;
    common["drive"] = line.drive;
    if (!line.compareFile.empty()) settings["compare file"] = line.compareFile;
    if (!line.rulesFile.empty()) settings["rules file"] = line.rulesFile;
    if (line.samples != -1) settings["samples"] = line.samples;
    if (line.interval != -1) settings["interval in ms"] = line.interval;
    if (line.extended) settings["extended self-test"] = true;
}

// Self-test and sanitize read no rules, compare file, samples or interval.
// The first two are looked up in the settings document (so the command file
// cannot name them either) and stay in it, null when nobody gave them.
void CheckDriveOperation(const std::string& type, const CommandLine& line, Json::Value& settings) {
    const std::string prefix = "Command type " + type + " does not use ";
    if (!settings["rules file"].asString().empty()) throw vorn::UsageError(prefix + "rules file");
    if (!settings["compare file"].asString().empty()) throw vorn::UsageError(prefix + "compare file");
    if (line.samples != -1) throw vorn::UsageError(prefix + "--samples");
    if (line.interval != -1) throw vorn::UsageError(prefix + "--interval");
}

// The members the command type requires, after the checks of the type.
const std::vector<std::string>& CheckCommandType(const std::string& type, const CommandLine& line,
                                                 Json::Value& settings) {
    if (type == "read") {
        if (line.extended) throw vorn::UsageError("Command type read does not use --extended");
        return READINFO_PARAMETERS;
    }
    if (type == "self-test") {
        CheckDriveOperation(type, line, settings);
        return SELFTEST_PARAMETERS;
    }
    if (type == "sanitize") {
        CheckDriveOperation(type, line, settings);
        return SANITIZE_PARAMETERS;
    }
    throw vorn::UsageError("cmd file contains illegal cmd type: " + type);
}

// One line per missing member, in list order, all in one error.
void CheckRequiredMembers(const Json::Value& root, const std::string& type, const std::vector<std::string>& required) {
    std::string missing;
    for (const std::string& name : required) {
        if (!root.isMember(name)) {
            missing += "Invalid cmd file, missing parameter '" + name + "' required for '" + type + "' cmd type \n";
        }
    }
    if (!missing.empty()) throw vorn::UsageError(missing);
}

bool IsDriveNumber(const std::string& drive) {
    return !drive.empty() && std::all_of(drive.begin(), drive.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string DriveNotFound(const std::string& drive) {
    return "NVMe drive " + drive + " was not found";
}

// "*" becomes the first drive the system lists; a named drive must be listed.
// A named drive is used unchecked when the system lists none.
std::string SelectDrive(const std::string& type, std::string drive) {
    // Sanitize erases the drive: it runs only on a drive the user named.
    if (drive == ANY_DRIVE && type == "sanitize") {
        throw vorn::UsageError("Command type sanitize needs the drive named with -n, --nvme #: it never picks a drive");
    }
    // The drive text becomes part of a device path opened read-write.
    if (drive != ANY_DRIVE && !IsDriveNumber(drive)) throw vorn::UsageError(DriveNotFound(drive));
    try {
        const std::vector<std::string> drives = vorn::GetNvmeDriveList();
        if (drives.empty()) throw vorn::VornError("No NVMe drives found");
        if (drive == ANY_DRIVE) drive = drives.front();
        if (std::find(drives.begin(), drives.end(), drive) == drives.end()) {
            throw vorn::UsageError(DriveNotFound(drive));
        }
    } catch (const vorn::VornError& e) {
        if (drive == ANY_DRIVE) {
            throw vorn::VornError(
                "Failed to get list of NVMe drives from OS and NVMe drive not specified (eg: --nvme 0)\n Error Message: " +
                std::string(e.what()));
        }
    }
    return drive;
}

}  // namespace

void BuildSettings(const CommandLine& line, const std::string& logDirectory, Json::Value& settings) {
    const std::string name = CommandFileName(line.commandFileName);
    const Json::Value root = ReadCommandFile(name);
    FillSettings(root, line, name, logDirectory, settings);

    const std::string type = root["command type"].asString();
    const std::vector<std::string>& required = CheckCommandType(type, line, settings);
    CheckRequiredMembers(root, type, required);

    const std::string drive = SelectDrive(type, line.drive);
    settings["common"]["drive"] = drive;
    settings["common"]["nvme path"] = DEVICE_PATH_PREFIX + drive;
    VLOG_INFO(" NVMe:            " + DEVICE_PATH_PREFIX + drive);
}
