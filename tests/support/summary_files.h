// What a summary test checks in the log directory: the library writer's text
// of a file's JSON text (read back with its comments), and the names of the
// entries a directory holds.
#pragma once

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <json/json.h>

namespace vorn_test {

inline std::string LibraryTextOf(const std::string& text) {
    Json::Value value;
    std::istringstream stream(text);
    stream >> value;
    return Json::writeString(Json::StreamWriterBuilder(), value);
}

inline std::vector<std::string> FileNames(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace vorn_test
