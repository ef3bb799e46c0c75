#include "app_logging.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <json/json.h>

#include "vorn.h"
#include "vorn_linux.h"

namespace {

const char* const TRACE_FILE_NAME = "quorvex.trace.log";

// Never recursive: this program runs as root in directories others may write,
// so whatever stands at the trace file's name is unlinked only when it is a
// file or a link (the link itself, not its target).
void RemoveOldTraceFile(const std::string& path) {
    (void)::unlink(path.c_str());
}

// Creates and removes a file of a unique name in the directory: for root,
// access() says nothing about a read-only mount, only a real creation does.
// Returns 0, or the errno value of the failed creation.
int ProbeFileCreation(const std::filesystem::path& directory) {
    std::string name = (directory / ".quorvex-probe-XXXXXX").string();
    const int fd = ::mkstemp(name.data());  // O_CREAT | O_EXCL: never an existing file
    if (fd < 0) return errno;
    (void)::unlink(name.c_str());
    (void)::close(fd);
    return 0;
}

}  // namespace

void SetUpLoggers() {
    TRACELOG_NAME = TRACE_FILE_NAME;
    RemoveOldTraceFile(TRACELOG_NAME);
    vorn::logging::InitLoggers();
    vorn::logging::SetTraceFileName(TRACELOG_NAME);
    SetLogSeverity(plog::info);
}

void SetLogSeverity(plog::Severity severity) {
    vorn::logging::SetMaxSeverity(vorn::logging::TRACE_LOGGER, severity);
    vorn::logging::SetMaxSeverity(vorn::logging::MAIN_LOGGER, severity);
}

void ExportParameters() {
    Json::Value filter(Json::arrayValue);
    Json::Value parameters(Json::arrayValue);
    for (const auto& [name, info] : PARAMETER_INFO) {
        filter.append(name);
        Json::Value parameter;
        parameter["name"] = name;
        parameter["description"] = info.description;
        parameter["source"] = info.source;
        parameters.append(parameter);
    }
    Json::Value filterDocument;
    filterDocument["filter"] = filter;
    vorn::WriteJsonFile(PARAMETER_FILTER_FILE, filterDocument);
    Json::Value listDocument;
    listDocument["parameters"] = parameters;
    vorn::WriteJsonFile(PARAMETER_LIST_FILE, listDocument);
}

LogDirectorySetUp SetUpLogDirectory(const std::string& text) {
    const std::filesystem::path directory = std::filesystem::absolute(text);
    LogDirectorySetUp setUp{directory.string(), ""};
    std::error_code error;
    // MakeDirectoryTree also accepts a plain file of that name: only a
    // directory can hold the trace file and the documents.
    if (vorn::MakeDirectoryTree(setUp.absolute) != 0 || !std::filesystem::is_directory(directory, error)) {
        setUp.failure = "Failed to make log directory: " + setUp.absolute;
        return setUp;
    }
    // Found now, before any drive command, not when the summary is written
    // after a sanitize has run with no trace of it.
    if (const int reason = ProbeFileCreation(directory); reason != 0) {
        setUp.failure = "Failed to write to log directory: " + setUp.absolute + " (" + std::strerror(reason) + ")";
        return setUp;
    }
    TRACELOG_NAME = (directory / TRACE_FILE_NAME).string();
    RemoveOldTraceFile(TRACELOG_NAME);
    vorn::logging::SetTraceFileName(TRACELOG_NAME);
    return setUp;
}

void LogOpeningRecords(const std::string& commandLineText) {
    VTRACE_INFO("Command '" + commandLineText + "'");
    VLOG_INFO(APPHEADER_LINE);
    VLOG_INFO(" " + APP_NAME + " " + APP_VERSION + " - " + BUILD_DATE + " - " + APP_COPYRIGHT + " - website: " + APP_SITE);
    VLOG_INFO(APPHEADER_LINE);
}
