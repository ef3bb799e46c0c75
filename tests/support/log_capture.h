// Captures what the main logger writes, for tests of log lines.
//
//   vorn_test::LogCapture log(plog::verbose);   // both loggers up to verbose
//   ... run the code under test ...
//   EXPECT_TRUE(log.Contains(plog::error, " FAILED Identify Controller ..."));
//
// The constructor sets up both loggers with a capturing console sink (and a
// trace file sink without a file) at the given maximum severity; the
// destructor shuts them down again.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vorn_log.h"

namespace vorn_test {

class LogCapture {
public:
    // One record: severity, function name as the trace file shows it, text.
    struct Line {
        plog::Severity severity;
        std::string function;
        std::string message;
    };

    explicit LogCapture(plog::Severity maxSeverity = plog::verbose);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& Lines() const;
    // The messages of one severity, in order.
    std::vector<std::string> Messages(plog::Severity severity) const;
    bool Contains(plog::Severity severity, const std::string& message) const;
    void Clear();
    // Runs hook after every captured line, inside the log call (for instance
    // to press Ctrl-C while the code under test is at that line).
    void OnLine(std::function<void(const Line&)> hook);

private:
    class Sink;
    std::shared_ptr<Sink> sink_;
};

// The lines that hold `text`, in order (e.g. the progress lines of a run).
std::vector<std::string> LinesContaining(const std::vector<std::string>& lines, const std::string& text);

}  // namespace vorn_test
