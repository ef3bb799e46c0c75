/*
 * Collects log output in memory for tests. The constructor installs a capturing sink as the
 * loggers' console sink and sets both loggers to one maximum severity; each record is converted,
 * appended and handed to an optional hook; the query methods read that list; the destructor shuts
 * the loggers down.
 */
#include "log_capture.h"

#include <algorithm>
#include <mutex>

#include <spdlog/sinks/base_sink.h>

namespace vorn_test {

class LogCapture::Sink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<Line> lines;
    std::function<void(const Line&)> hook;

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        // The spdlog message is turned back into a record so each Line keeps the severity,
        // function and text the library logged.
        const plog::Record record = vorn::logging::ToRecord(msg);
        lines.push_back({record.severity, record.func, record.message});
        // The hook runs after the line is stored, still inside base_sink's locked call.
        if (hook) hook(lines.back());
    }
    void flush_() override {}
};

LogCapture::LogCapture(plog::Severity maxSeverity) : sink_(std::make_shared<Sink>()) {
    vorn::logging::InitLoggers(sink_, std::make_shared<vorn::logging::TraceFileSink>(""));
    // Both loggers get the same cap, so neither passes lines the other would drop.
    vorn::logging::SetMaxSeverity(vorn::logging::TRACE_LOGGER, maxSeverity);
    vorn::logging::SetMaxSeverity(vorn::logging::MAIN_LOGGER, maxSeverity);
}

LogCapture::~LogCapture() {
    vorn::logging::ShutdownLoggers();
}

const std::vector<LogCapture::Line>& LogCapture::Lines() const {
    return sink_->lines;
}

std::vector<std::string> LogCapture::Messages(plog::Severity severity) const {
    std::vector<std::string> messages;
    for (const Line& line : sink_->lines) {
        if (line.severity == severity) messages.push_back(line.message);
    }
    return messages;
}

bool LogCapture::Contains(plog::Severity severity, const std::string& message) const {
    return std::any_of(sink_->lines.begin(), sink_->lines.end(), [&](const Line& line) {
        // Matches the whole message exactly; LinesContaining is the substring search.
        return line.severity == severity && line.message == message;
    });
}

void LogCapture::OnLine(std::function<void(const Line&)> hook) {
    sink_->hook = std::move(hook);
}

void LogCapture::Clear() {
    sink_->lines.clear();
}

std::vector<std::string> LinesContaining(const std::vector<std::string>& lines, const std::string& text) {
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        if (line.find(text) != std::string::npos) found.push_back(line);
    }
    return found;
}

}  // namespace vorn_test
