// The read command file tests start from: every reading switch off but
// Identify Controller and the SMART / Health log, one sample of 1000 ms, fail
// limit 0, compare type "default", no rules file and no compare file. A test
// changes the members it is about.
#pragma once

#include <string>

#include <json/json.h>

#include "vorn_definitions.h"

namespace vorn_test {

inline Json::Value ReadCommandFile(const std::string& description) {
    Json::Value file(Json::objectValue);
    for (const std::string& key : READINFO_PARAMETERS) file[key] = false;
    file["command type"] = "read";
    file["short description"] = description;
    file["compare type"] = "default";
    file["compare file"] = "";
    file["rules file"] = "";
    file["read identify controller"] = true;
    file["read log page 02h"] = true;
    file["samples"] = 1;
    file["interval in ms"] = 1000;
    file["log sample rate"] = 0;
    file["display sample rate"] = 0;
    file["fail limit"] = 0;
    return file;
}

}  // namespace vorn_test
