// Logging of quorvex: two loggers built on spdlog.
//
// The trace logger (instance 0) writes only the trace file; the main logger
// (instance 1) is used by every log statement and writes to the trace logger
// and then to the console. Severities, from most to least severe: fatal,
// error, warning, info, debug, verbose. Messages are passed to spdlog as plain
// text, never as format strings: drive-supplied text may hold braces.
#pragma once

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iomanip>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>

#include "vorn_definitions.h"

namespace plog {

enum Severity { none = 0, fatal = 1, error = 2, warning = 3, info = 4, debug = 5, verbose = 6 };

inline const char* severityToString(Severity severity) {
    switch (severity) {
        case fatal: return "FATAL";
        case error: return "ERROR";
        case warning: return "WARN";
        case info: return "INFO";
        case debug: return "DEBUG";
        case verbose: return "VERB";
        default: return "NONE";
    }
}

// One log record as the formatters see it.
struct Record {
    std::time_t seconds = 0;     // whole seconds since the epoch
    unsigned short millis = 0;   // 0 to 999
    Severity severity = none;
    std::string func;            // qualified function name, e.g. vorn::ReadJsonFile
    std::size_t line = 0;
    std::string message;
};

// Trace file line: "[YYYY-MM-DD hh:mm:ss.mmm]  " then, for severities other
// than info and debug, "SEVER [func@line] ", then the message and a line feed.
template <bool useUtcTime>
class VornTxtFormatterImpl {
public:
    static std::string header() { return std::string(); }

    static std::string format(const Record& record) {
        std::tm t{};
        if (useUtcTime) {
            gmtime_r(&record.seconds, &t);
        } else {
            localtime_r(&record.seconds, &t);
        }
        std::ostringstream ss;
        ss << "[" << t.tm_year + 1900 << "-" << std::setfill('0') << std::setw(2) << t.tm_mon + 1 << "-"
           << std::setw(2) << t.tm_mday << " " << std::setw(2) << t.tm_hour << ":" << std::setw(2) << t.tm_min
           << ":" << std::setw(2) << t.tm_sec << "." << std::setw(3) << record.millis << "]  ";
        if (record.severity != info && record.severity != debug) {
            ss << std::setfill(' ') << std::setw(5) << std::left << severityToString(record.severity) << " "
               << "[" << record.func << "@" << record.line << "] ";
        }
        ss << record.message << "\n";
        return ss.str();
    }
};

class VornTxtFormatter : public VornTxtFormatterImpl<false> {};

// Console line: the message and a line feed.
template <bool useUtcTime>
class VornFormatterImpl {
public:
    static std::string format(const Record& record) { return record.message + "\n"; }
};

class VornFormatter : public VornFormatterImpl<false> {};

}  // namespace plog

namespace vorn {
namespace logging {

constexpr int TRACE_LOGGER = 0;
constexpr int MAIN_LOGGER = 1;

spdlog::level::level_enum ToSpdlogLevel(plog::Severity severity);
plog::Severity FromSpdlogLevel(spdlog::level::level_enum level);

// The qualified function name from a __PRETTY_FUNCTION__ text, without return
// type and parameter list ("int vorn::F(int)" gives "vorn::F").
std::string FunctionName(const char* prettyFunction);

// The record a formatter sees for an spdlog message.
plog::Record ToRecord(const spdlog::details::log_msg& msg);

// Console sink: formats with VornFormatter; coloured by severity only when
// `colour` is set (stdout is a terminal).
class ColorConsoleSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    ColorConsoleSink(std::FILE* out, bool colour) : out_(out), colour_(colour) {}

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override;
    void flush_() override { std::fflush(out_); }

private:
    std::FILE* out_;
    bool colour_;
};

// Trace file sink: formats with VornTxtFormatter. The file is opened when the
// first record arrives after a path was given, appended to (never through a
// symbolic link), and begins with the UTF-8 byte-order mark when it is empty on
// opening. Every line is flushed. An empty path stands for no file (tests).
//
// A file that cannot be opened or written is reported once per path, as a
// warning line on `console` (coloured when `colour` is set), so that a run
// never loses its trace silently. The line is written straight to the stream:
// the sink runs inside the loggers and must not log through them.
class TraceFileSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit TraceFileSink(std::string path, std::FILE* console = stderr, bool colour = false)
        : path_(std::move(path)), console_(console), colour_(colour) {}
    ~TraceFileSink() override;
    // Points the sink at another file; the current file is closed.
    void setFileName(const std::string& path);

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override;
    void flush_() override;

private:
    bool open();
    // The warning "<what> trace file: <path> (<reason>)", once per path.
    void WarnOnce(const char* what, int error);
    std::string path_;
    std::FILE* file_ = nullptr;
    std::FILE* console_;
    bool colour_;
    bool warned_ = false;
};

// Creates both loggers on the first call (later calls change nothing): the
// console sink on stdout, the trace file sink on TRACELOG_NAME (its warnings
// on stdout too), both loggers at info severity.
void InitLoggers();
// The same with the given sinks (tests).
void InitLoggers(std::shared_ptr<spdlog::sinks::sink> console, std::shared_ptr<TraceFileSink> traceFile);
// Removes both loggers (tests); log statements are dropped until the next init.
void ShutdownLoggers();

// Points the trace file at a new path.
void SetTraceFileName(const std::string& path);

void SetMaxSeverity(int instance, plog::Severity severity);
plog::Severity GetMaxSeverity(int instance);

bool ShouldLog(int instance, plog::Severity severity);
void Write(int instance, plog::Severity severity, const char* prettyFunction, int line, const std::string& message);

}  // namespace logging
}  // namespace vorn

// Log statements. The text is only built when the severity is enabled.
#define VORN_LOG(instance, severity, text)                                                          \
    do {                                                                                            \
        if (::vorn::logging::ShouldLog((instance), (severity))) {                                   \
            ::vorn::logging::Write((instance), (severity), __PRETTY_FUNCTION__, __LINE__, (text));  \
        }                                                                                           \
    } while (false)

#define VLOG_FATAL(text) VORN_LOG(::vorn::logging::MAIN_LOGGER, ::plog::fatal, text)
#define VLOG_ERROR(text) VORN_LOG(::vorn::logging::MAIN_LOGGER, ::plog::error, text)
#define VLOG_WARNING(text) VORN_LOG(::vorn::logging::MAIN_LOGGER, ::plog::warning, text)
#define VLOG_INFO(text) VORN_LOG(::vorn::logging::MAIN_LOGGER, ::plog::info, text)
#define VLOG_DEBUG(text) VORN_LOG(::vorn::logging::MAIN_LOGGER, ::plog::debug, text)
#define VLOG_VERBOSE(text) VORN_LOG(::vorn::logging::MAIN_LOGGER, ::plog::verbose, text)
// Trace file only (the command-line record).
#define VTRACE_INFO(text) VORN_LOG(::vorn::logging::TRACE_LOGGER, ::plog::info, text)
