// Helpers shared by the end-to-end tests in the virtual machine.
#pragma once

#include <fstream>
#include <string>

#include <json/json.h>

namespace e2e {

const std::string DRIVE_PATH = "/dev/nvme0";
const std::string DRIVE_NUMBER = "0";
const std::string SYSFS_CONTROLLER = "/sys/class/nvme/nvme0/";

// Returns the file's first line without its line feed, or an empty string when the file cannot be
// opened or is empty.
inline std::string FirstLine(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// Pads with trailing blanks, or cuts a longer text, to exactly `width` characters; "QEMU NVMe
// Ctrl" (14) at width 40 gains 26 blanks.
inline std::string PaddedWithBlanks(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

// A missing parameter gives an empty string rather than throwing.
inline std::string ValueOf(const Json::Value& document, const std::string& parameter) {
    return document["nvme"]["parameters"][parameter]["value"].asString();
}

}  // namespace e2e
