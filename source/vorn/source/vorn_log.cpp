/*
 * Implements the two loggers declared in the header. A log statement reaches Write, which trims
 * the pretty-function text and hands plain text to the main logger. The main logger's ForwardSink
 * relays each record to the trace logger, whose TraceFileSink writes VornTxtFormatter lines to the
 * trace file; the console sink then writes VornFormatter lines. Both sinks build their lines from
 * ToRecord. The loggers and the trace sink live in file-scope globals: records are dropped until
 * InitLoggers runs and again after ShutdownLoggers.
 */
#include "vorn_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vorn {
namespace logging {

namespace {

// Indexed by TRACE_LOGGER and MAIN_LOGGER; an empty entry makes ShouldLog false and Write return
// at once.
std::shared_ptr<spdlog::logger> g_loggers[2];
// Held apart from the trace logger so that SetTraceFileName can reach the sink.
std::shared_ptr<TraceFileSink> g_traceFile;

// Passes every record of the main logger on to the trace logger, which applies
// its own maximum severity.
class ForwardSink : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
public:
    explicit ForwardSink(std::shared_ptr<spdlog::logger> target) : target_(std::move(target)) {}

protected:
    // The trace logger checks its own level inside log, so a record the main logger passes can
    // still be dropped here.
    void sink_it_(const spdlog::details::log_msg& msg) override {
        target_->log(msg.time, msg.source, msg.level, msg.payload);
    }
    void flush_() override { target_->flush(); }

private:
    std::shared_ptr<spdlog::logger> target_;
};

// Pairs a severity with the escape text written before its line; info, debug and verbose have no
// entry and stay uncoloured.
struct ColourCodes {
    plog::Severity severity;
    const char* before;
};

constexpr ColourCodes CONSOLE_COLOURS[] = {
    {plog::fatal, "\x1b[97m\x1b[41m"},  // bright white on red
    {plog::error, "\x1b[91m"},          // bright red
    {plog::warning, "\x1b[93m"},        // bright yellow
};

// Resets the attributes and erases to the end of the line, so that a background colour does not
// run on past the text.
constexpr const char* CONSOLE_RESET = "\x1b[0m\x1b[0K";

constexpr const char UTF8_BOM[] = "\xEF\xBB\xBF";

// Whether the whole text went to the stream (errno tells why when not).
bool WriteText(std::FILE* out, const std::string& text) {
    // With an item size of 1, fwrite's count is the number of bytes written.
    return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

// A console line, in its severity's colour when `colour` is set.
void WriteConsoleLine(std::FILE* out, bool colour, plog::Severity severity, const std::string& line) {
    if (colour) {
        for (const auto& codes : CONSOLE_COLOURS) {
            if (codes.severity == severity) std::fputs(codes.before, out);
        }
    }
    (void)WriteText(out, line);
    if (colour) std::fputs(CONSOLE_RESET, out);
    std::fflush(out);
}

}  // namespace

// Any other value, none included, maps to off, so SetMaxSeverity with none silences that logger.
spdlog::level::level_enum ToSpdlogLevel(plog::Severity severity) {
    switch (severity) {
        case plog::fatal: return spdlog::level::critical;
        case plog::error: return spdlog::level::err;
        case plog::warning: return spdlog::level::warn;
        case plog::info: return spdlog::level::info;
        case plog::debug: return spdlog::level::debug;
        case plog::verbose: return spdlog::level::trace;
        default: return spdlog::level::off;
    }
}

// off and any unlisted level give none, which GetMaxSeverity also returns for a missing logger.
plog::Severity FromSpdlogLevel(spdlog::level::level_enum level) {
    switch (level) {
        case spdlog::level::critical: return plog::fatal;
        case spdlog::level::err: return plog::error;
        case spdlog::level::warn: return plog::warning;
        case spdlog::level::info: return plog::info;
        case spdlog::level::debug: return plog::debug;
        case spdlog::level::trace: return plog::verbose;
        default: return plog::none;
    }
}

// Example "int vorn::F(int)": end stops at '(', no "operator" precedes it, and the scan back finds
// the blank after "int", giving "vorn::F". Null gives "", and text without '(' is returned whole.
std::string FunctionName(const char* prettyFunction) {
    if (prettyFunction == nullptr) return std::string();
    const char* begin = prettyFunction;
    const char* end = std::strchr(begin, '(');
    if (end == nullptr) return std::string(begin);
    // An operator's own '<' and '>' are no template brackets: scan from before its symbol.
    const char* scan = end;
    while (scan > begin && std::strchr("<>=!+-*/%^&|~,[]", *(scan - 1)) != nullptr) --scan;
    // For "bool X::operator<(const X&)" scan stops just after "operator", so its '<' is not
    // counted as a template bracket.
    if (scan - begin < 8 || std::strncmp(scan - 8, "operator", 8) != 0) scan = end;
    // The last blank before the parameter list that stands outside a template
    // argument list ("Table<A, N>::Walk") ends the return type.
    int depth = 0;
    // Walking left, each '>' opens a level and each '<' closes one, so the blank in "Table<A, N>"
    // lies at depth 1 and is passed over.
    for (const char* i = scan; i > begin; --i) {
        const char c = *(i - 1);
        if (c == '>') {
            ++depth;
        } else if (c == '<') {
            if (depth > 0) --depth;
        } else if (c == ' ' && depth == 0) {
            begin = i;
            break;
        }
    }
    return std::string(begin, end);
}

plog::Record ToRecord(const spdlog::details::log_msg& msg) {
    using namespace std::chrono;
    plog::Record record;
    // Truncation toward zero can leave a negative remainder for times before the epoch; the clamp
    // below keeps millis between 0 and 999.
    const auto seconds = time_point_cast<std::chrono::seconds>(msg.time);
    record.seconds = system_clock::to_time_t(seconds);
    const auto millis = duration_cast<milliseconds>(msg.time - seconds).count();
    record.millis = static_cast<unsigned short>(millis < 0 ? 0 : (millis > 999 ? 999 : millis));
    record.severity = FromSpdlogLevel(msg.level);
    record.func = msg.source.funcname != nullptr ? msg.source.funcname : "";
    record.line = msg.source.line < 0 ? 0 : static_cast<std::size_t>(msg.source.line);
    record.message.assign(msg.payload.data(), msg.payload.size());
    return record;
}

// ---------------------------------------------------------------------------
// Console sink
// ---------------------------------------------------------------------------
void ColorConsoleSink::sink_it_(const spdlog::details::log_msg& msg) {
    const plog::Record record = ToRecord(msg);
    WriteConsoleLine(out_, colour_, record.severity, plog::VornFormatter::format(record));
}

// ---------------------------------------------------------------------------
// Trace file sink
// ---------------------------------------------------------------------------
TraceFileSink::~TraceFileSink() {
    if (file_ != nullptr) std::fclose(file_);
}

// mutex_ is the base sink's lock that also guards sink_it_, so the file cannot be closed halfway
// through a write; warned_ is reset so that the new path gets its own warning.
void TraceFileSink::setFileName(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    path_ = path;
    warned_ = false;
}

bool TraceFileSink::open() {
    // The program runs as root in directories that others may write: a
    // symbolic link at the trace file's name is not followed (the record is
    // lost instead), and an existing file is only appended to.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        WarnOnce("Failed to open", errno);
        return false;
    }
    // Until fdopen succeeds nothing owns the descriptor, so a failure closes it here.
    file_ = ::fdopen(fd, "ab");
    if (file_ == nullptr) {
        WarnOnce("Failed to open", errno);
        ::close(fd);
        return false;
    }
    // An end position of 0 means the file was empty on opening: only then are the byte-order mark
    // and the header written.
    std::fseek(file_, 0, SEEK_END);
    if (std::ftell(file_) == 0) {
        std::fputs(UTF8_BOM, file_);
        (void)WriteText(file_, plog::VornTxtFormatter::header());
    }
    return true;
}

void TraceFileSink::WarnOnce(const char* what, int error) {
    // Without a console stream, or once warned for this path, a failure stays silent.
    if (warned_ || console_ == nullptr) return;
    warned_ = true;
    const std::string reason = error != 0 ? std::strerror(error) : "unknown error";
    WriteConsoleLine(console_, colour_, plog::warning,
                     std::string(what) + " trace file: " + path_ + " (" + reason + ")\n");
}

void TraceFileSink::sink_it_(const spdlog::details::log_msg& msg) {
    if (path_.empty()) return;                  // no trace file
    if (file_ == nullptr && !open()) return;    // the record is lost; the next one tries again
    // Cleared so that a failure which sets no errno is reported as "unknown error".
    errno = 0;
    const bool written = WriteText(file_, plog::VornTxtFormatter::format(ToRecord(msg)));
    // Each record is flushed, so a buffered write error shows up here rather than being lost.
    if (std::fflush(file_) != 0 || !written) {
        WarnOnce("Failed to write to", errno);
        std::clearerr(file_);  // a later record may get through (space freed)
    }
}

void TraceFileSink::flush_() {
    if (file_ != nullptr) std::fflush(file_);
}

// ---------------------------------------------------------------------------
// The two loggers
// ---------------------------------------------------------------------------
void InitLoggers() {
    // A second call returns here and keeps the sinks of the first.
    if (g_loggers[MAIN_LOGGER]) return;
    // Colour only when stdout is a terminal; redirected output gets no escape codes.
    const bool terminal = isatty(fileno(stdout)) == 1;
    InitLoggers(std::make_shared<ColorConsoleSink>(stdout, terminal),
                std::make_shared<TraceFileSink>(TRACELOG_NAME, stdout, terminal));
}

// No check for existing loggers: this overload replaces both.
void InitLoggers(std::shared_ptr<spdlog::sinks::sink> console, std::shared_ptr<TraceFileSink> traceFile) {
    g_traceFile = std::move(traceFile);
    auto trace = std::make_shared<spdlog::logger>("trace", g_traceFile);
    auto forward = std::make_shared<ForwardSink>(trace);
    // forward comes first, so each record reaches the trace file before the console.
    auto main = std::make_shared<spdlog::logger>("main", spdlog::sinks_init_list{forward, std::move(console)});
    // At info, debug and verbose records are dropped until SetMaxSeverity lowers the limit.
    trace->set_level(spdlog::level::info);
    main->set_level(spdlog::level::info);
    g_loggers[TRACE_LOGGER] = trace;
    g_loggers[MAIN_LOGGER] = main;
}

void ShutdownLoggers() {
    g_loggers[MAIN_LOGGER].reset();
    g_loggers[TRACE_LOGGER].reset();
    // Once no shared pointer holds the sink any longer, its destructor closes the trace file.
    g_traceFile.reset();
}

void SetTraceFileName(const std::string& path) {
    if (g_traceFile) g_traceFile->setFileName(path);
}

void SetMaxSeverity(int instance, plog::Severity severity) {
    if (g_loggers[instance]) g_loggers[instance]->set_level(ToSpdlogLevel(severity));
}

plog::Severity GetMaxSeverity(int instance) {
    return g_loggers[instance] ? FromSpdlogLevel(g_loggers[instance]->level()) : plog::none;
}

bool ShouldLog(int instance, plog::Severity severity) {
    // VORN_LOG calls this before building the text, so disabled records cost no formatting.
    return g_loggers[instance] && g_loggers[instance]->should_log(ToSpdlogLevel(severity));
}

void Write(int instance, plog::Severity severity, const char* prettyFunction, int line, const std::string& message) {
    const auto& logger = g_loggers[instance];
    if (!logger) return;
    // source_loc keeps only the pointer, so the name is held in a local that outlives the log
    // call.
    const std::string function = FunctionName(prettyFunction);
    // Plain text, never a format string.
    logger->log(spdlog::source_loc{"", line, function.c_str()}, ToSpdlogLevel(severity),
                spdlog::string_view_t(message.data(), message.size()));
}

}  // namespace logging
}  // namespace vorn
