#include "vorn.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <limits>
#include <memory>
#include <sstream>
#include <vector>

#include "json_writer.h"
#include "vorn_log.h"

namespace vorn {

std::string PowerOfTwoText(unsigned int exponent) {
    const std::string number = std::to_string(exponent);
    const boost::multiprecision::cpp_int power = boost::multiprecision::cpp_int(1) << exponent;
    return number + " (2^" + number + "=" + power.str() + ")";
}

// ---------------------------------------------------------------------------
// Rethrow convention at boundary functions
// ---------------------------------------------------------------------------
[[noreturn]] void RethrowAtBoundary(const char* name, const char* path, int line) {
    std::ostringstream text;
    try {
        throw;
    } catch (const std::exception& e) {
        text << e.what();
    } catch (...) {
        text << "Unknown exception type";
    }
    text << std::endl << " @ " << name << " " << path << " " << line;
    throw std::runtime_error(text.str());
}

// ---------------------------------------------------------------------------
// 128-bit numbers and number parsing
// ---------------------------------------------------------------------------
namespace {

// Separators left of the '.' (or of the end when there is none).
std::string WithSeparators(std::string text) {
    const std::string::size_type point = text.find('.');
    InsertThousandsSeparators(text, point == std::string::npos ? text.size() : point);
    return text;
}

}  // namespace

boost::multiprecision::uint128_t To128bitNumber(const unsigned char* bytes) {
    boost::multiprecision::uint128_t value = LittleEndianAt(bytes, 16, 8, 8);
    value <<= 64;
    value |= LittleEndianAt(bytes, 16, 0, 8);
    return value;
}

namespace {

template <typename Integer>
std::string GroupedInteger(const Integer& value) {
    std::ostringstream stream;
    stream << value;
    std::string text = stream.str();
    InsertThousandsSeparators(text, text.size());
    return text;
}

}  // namespace

std::string ToBigNumberString(const boost::multiprecision::uint128_t& value) { return GroupedInteger(value); }

std::string ToBigNumberString(const boost::multiprecision::int128_t& value) { return GroupedInteger(value); }

std::string ToBigFloatNumberString(const boost::multiprecision::cpp_bin_float_quad& value, int precision) {
    if (precision <= 0 && boost::multiprecision::isfinite(value)) {
        // The number type writes every digit for precision 0: round to a whole number instead.
        return GroupedInteger(boost::multiprecision::cpp_int(boost::multiprecision::round(value)));
    }
    std::ostringstream stream;
    stream << std::fixed << std::setprecision(precision) << value;
    // Infinity and NaN have no digits to group: their text comes back as written.
    if (!boost::multiprecision::isfinite(value)) return stream.str();
    return WithSeparators(stream.str());
}

bool ToLongDouble(std::string text, long double& value) {
    Trim(text);
    RemoveCommas(text);
    try {
        value = std::stold(text);
        return true;
    } catch (...) {
        return false;
    }
}

bool ToLongLong(std::string text, long long& value) {
    Trim(text);
    RemoveCommas(text);
    try {
        value = std::stoll(text, nullptr, 10);
        return true;
    } catch (...) {
        return false;
    }
}

// ---------------------------------------------------------------------------
// Time texts
// ---------------------------------------------------------------------------
namespace {

std::string FormatTime(const std::tm& t, const char* format) {
    char buffer[64];
    const size_t length = std::strftime(buffer, sizeof(buffer), format, &t);
    return std::string(buffer, length);
}

std::string ThreeDigits(uint64_t millis) {
    std::ostringstream stream;
    stream << std::setfill('0') << std::setw(3) << millis;
    return stream.str();
}

std::tm LocalTime(std::time_t seconds) {
    std::tm t{};
    if (localtime_r(&seconds, &t) == nullptr) t = std::tm{};
    return t;
}

std::string LocalStamp(std::time_t seconds, uint64_t millis) {
    const std::tm t = LocalTime(seconds);
    return FormatTime(t, "%F %T") + "." + ThreeDigits(millis) + (t.tm_isdst > 0 ? " DST" : "");
}

// Now as whole seconds since the epoch and the milliseconds of that second.
void Now(std::time_t& seconds, uint64_t& millis) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto whole = time_point_cast<std::chrono::seconds>(now);
    seconds = system_clock::to_time_t(whole);
    const auto ms = duration_cast<milliseconds>(now - whole).count();
    millis = static_cast<uint64_t>(ms < 0 ? 0 : ms);
}

std::string Fixed(double value, unsigned int precision) {
    std::ostringstream stream;
    stream << std::fixed << std::setprecision(static_cast<int>(precision)) << value;
    return stream.str();
}

std::string TwoDigits(uint64_t value) {
    std::ostringstream stream;
    stream << std::setfill('0') << std::setw(2) << value;
    return stream.str();
}

}  // namespace

std::string GetTimestamp(bool utc) {
    std::time_t seconds;
    uint64_t millis;
    Now(seconds, millis);
    if (!utc) return LocalStamp(seconds, millis);
    std::tm t{};
    gmtime_r(&seconds, &t);
    return FormatTime(t, "%F %T") + "." + ThreeDigits(millis) + " UTC";
}

std::string MillisecondsToDate(unsigned long long ms) {
    return LocalStamp(static_cast<std::time_t>(ms / 1000), ms % 1000);
}

std::string MillisecondsToTimeString(double ms, unsigned int precision) {
    // Negative and NaN durations stay in milliseconds; the clock parts are only
    // computed where the value is known to be at least one second.
    if (!(ms >= static_cast<double>(MILLISECONDS_IN_SEC))) return Fixed(ms, precision) + " Milliseconds";
    const double limit = 18446744073709551615.0;
    const uint64_t t = ms >= limit ? std::numeric_limits<uint64_t>::max() : static_cast<uint64_t>(ms);
    const uint64_t millis = t % 1000;
    if (ms < static_cast<double>(MILLISECONDS_IN_MIN)) {
        return Fixed(ms / 1000, precision) + " Seconds (" + std::to_string((t % 60000) / 1000) + "." +
               ThreeDigits(millis) + ")";
    }
    if (ms < static_cast<double>(MILLISECONDS_IN_HR)) {
        return Fixed(ms / 60000, precision) + " Minutes (" + std::to_string((t % 3600000) / 60000) + ":" +
               TwoDigits((t % 60000) / 1000) + "." + ThreeDigits(millis) + ")";
    }
    return Fixed(ms / 3600000, precision) + " Hours (" + std::to_string(t / 3600000) + ":" +
           TwoDigits((t % 3600000) / 60000) + ":" + TwoDigits((t % 60000) / 1000) + "." + ThreeDigits(millis) + ")";
}

std::string GetHiResDiffTimeString(std::chrono::system_clock::time_point start, int precision) {
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::system_clock::now() - start;
    return MillisecondsToTimeString(elapsed.count(), precision < 0 ? 0u : static_cast<unsigned int>(precision));
}

uint64_t TimestampToMilliseconds(const std::string& timestamp) {
    std::tm t{};
    strptime(timestamp.c_str(), "%Y-%m-%d %H:%M:%S.", &t);
    const std::string::size_type point = timestamp.rfind('.');
    const std::string digits = point == std::string::npos ? timestamp.substr(0, 3) : timestamp.substr(point + 1, 3);
    const uint64_t millis = static_cast<uint64_t>(std::stoi(digits, nullptr, 10));
    if (timestamp.find("UTC") != std::string::npos) {
        tzset();
        return static_cast<uint64_t>(mktime(&t) - timezone) * 1000 + millis;
    }
    t.tm_isdst = timestamp.find("DST") != std::string::npos ? 1 : 0;
    return static_cast<uint64_t>(mktime(&t)) * 1000 + millis;
}

std::string GetTimeDateString() {
    std::time_t seconds;
    uint64_t millis;
    Now(seconds, millis);
    return FormatTime(LocalTime(seconds), "%Y%m%d_%H%M%S");
}

std::string GetSystemDiffTimeString(const std::string& timestamp, int precision, unsigned long long& elapsed) {
    std::time_t seconds;
    uint64_t millis;
    Now(seconds, millis);
    const uint64_t now = static_cast<uint64_t>(seconds) * 1000 + millis;
    elapsed = now - TimestampToMilliseconds(timestamp);  // wraps when the stamp is in the future
    return MillisecondsToTimeString(static_cast<double>(elapsed), precision < 0 ? 0u : static_cast<unsigned int>(precision));
}

// ---------------------------------------------------------------------------
// JSON files
// ---------------------------------------------------------------------------
namespace {

bool WriteAll(int fd, const char* data, size_t left) {
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

// An output stream buffer that hands full chunks to a file descriptor, so that
// a document is written without its whole text in memory (a long run's summary
// holds every admin command record). A failed write is remembered and fails
// every later flush; the stream then turns bad.
class FileDescriptorBuffer : public std::streambuf {
public:
    explicit FileDescriptorBuffer(int fd) : fd_(fd), chunk_(64 * 1024) { setp(chunk_.data(), chunk_.data() + chunk_.size()); }
    bool Failed() const { return failed_; }

protected:
    int_type overflow(int_type ch) override {
        if (!Flush()) return traits_type::eof();
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(ch);
            pbump(1);
        }
        return traits_type::not_eof(ch);
    }
    int sync() override { return Flush() ? 0 : -1; }

private:
    bool Flush() {
        const size_t pending = static_cast<size_t>(pptr() - pbase());
        if (!failed_ && pending > 0 && !WriteAll(fd_, pbase(), pending)) failed_ = true;
        setp(chunk_.data(), chunk_.data() + chunk_.size());
        return !failed_;
    }

    int fd_;
    std::vector<char> chunk_;
    bool failed_ = false;
};

// Passes a document's text through to `out`, except the member line
// `pattern` (a newline, one tab, the member's quoted name, " : []"), which
// it replaces with what `writeList` writes. Only a top-level member starts a
// line with exactly one tab before a quote: strings never hold a raw newline
// and deeper members are indented further. The pattern's only newline is its
// first character, so a newline always starts a new match.
class ListSplicer : public std::streambuf {
public:
    ListSplicer(std::streambuf& out, std::string pattern, std::function<bool(std::streambuf&)> writeList)
        : out_(out), pattern_(std::move(pattern)), writeList_(std::move(writeList)) {}

    // Writes what is still held back; true when the list was spliced in and
    // every byte was passed on.
    bool Finish() { return Release() && spliced_ && !failed_; }

protected:
    int_type overflow(int_type ch) override {
        if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
        const char c = traits_type::to_char_type(ch);
        return Put(&c, 1) ? ch : traits_type::eof();
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        return Put(text, static_cast<size_t>(count)) ? count : 0;
    }

private:
    bool Pass(const char* text, size_t count) {
        if (!failed_ && count > 0 && out_.sputn(text, static_cast<std::streamsize>(count)) != static_cast<std::streamsize>(count)) {
            failed_ = true;
        }
        return !failed_;
    }
    bool Release() {
        const bool passed = Pass(held_.data(), held_.size());
        held_.clear();
        return passed;
    }

    bool Put(const char* text, size_t count) {
        size_t i = 0;
        while (i < count && !failed_) {
            if (held_.empty()) {
                if (spliced_) return Pass(text + i, count - i);
                const void* newline = std::memchr(text + i, '\n', count - i);
                const size_t end = newline ? static_cast<size_t>(static_cast<const char*>(newline) - text) : count;
                if (!Pass(text + i, end - i)) return false;
                i = end;
                if (i < count) {
                    held_.push_back('\n');
                    ++i;
                }
                continue;
            }
            const char c = text[i++];
            if (c == '\n') {
                if (!Release()) return false;
                held_.push_back(c);
                continue;
            }
            held_.push_back(c);
            if (pattern_.compare(0, held_.size(), held_) != 0) {
                if (!Release()) return false;
            } else if (held_.size() == pattern_.size()) {
                held_.clear();
                spliced_ = true;
                if (!writeList_(out_)) failed_ = true;
            }
        }
        return !failed_;
    }

    std::streambuf& out_;
    const std::string pattern_;
    const std::function<bool(std::streambuf&)> writeList_;
    std::string held_;
    bool spliced_ = false;
    bool failed_ = false;
};

// Writes the elements of `list` as the writer writes a non-empty list of
// a top-level member, after the member's name: each element on its own
// line, indented two levels, the list's brackets one. The elements have a
// writer of their own: the document's is in the middle of its work.
bool WriteListElements(std::streambuf& out, const StreamedList& list) {
    const std::unique_ptr<Json::StreamWriter> writer(Json::StreamWriterBuilder().newStreamWriter());
    std::string text = " : \n\t[";
    for (std::size_t index = 0; index < list.size; ++index) {
        std::ostringstream element;
        writer->write(list.element(index), &element);
        text += index == 0 ? "\n\t\t" : ",\n\t\t";
        for (const char c : element.str()) {
            text += c;
            if (c == '\n') text += "\t\t";
        }
        if (out.sputn(text.data(), static_cast<std::streamsize>(text.size())) != static_cast<std::streamsize>(text.size())) {
            return false;
        }
        text.clear();
    }
    text = "\n\t]";
    return out.sputn(text.data(), static_cast<std::streamsize>(text.size())) == static_cast<std::streamsize>(text.size());
}

// Streams `value` with the library's default writer into fd; with `list`,
// its elements are written in place of the empty list of its member.
bool StreamWithLibraryWriter(int fd, const Json::Value& value, const StreamedList* list) {
    FileDescriptorBuffer buffer(fd);
    const std::unique_ptr<Json::StreamWriter> writer(Json::StreamWriterBuilder().newStreamWriter());
    if (list == nullptr || list->size == 0) {
        std::ostream stream(&buffer);
        writer->write(value, &stream);
        stream.flush();
        return stream.good() && !buffer.Failed();
    }
    const std::string line = "\n\t" + Json::valueToQuotedString(list->member.c_str());
    ListSplicer splicer(buffer, line + " : []", [&](std::streambuf& out) {
        return out.sputn(line.data(), static_cast<std::streamsize>(line.size())) ==
                   static_cast<std::streamsize>(line.size()) &&
               WriteListElements(out, *list);
    });
    std::ostream stream(&splicer);
    writer->write(value, &stream);
    const bool spliced = stream.good() && splicer.Finish();
    return spliced && buffer.pubsync() == 0 && !buffer.Failed();
}

// Streams the default writer's bytes of `value` (and `list`) into fd, the
// empty file it was given: through the fast writer, or, for a document with
// comments, through the library's writer from the start again.
bool StreamJson(int fd, const Json::Value& value, const StreamedList* list) {
    {
        FileDescriptorBuffer buffer(fd);
        switch (WriteJsonText(buffer, value, list)) {
            case JsonWriteResult::Written: return buffer.pubsync() == 0 && !buffer.Failed();
            case JsonWriteResult::Failed: return false;
            case JsonWriteResult::HasComments: break;
        }
    }
    if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) return false;
    return StreamWithLibraryWriter(fd, value, list);
}

void WriteJsonDocument(const std::string& path, const Json::Value& value, const StreamedList* list) {
    const auto start = std::chrono::system_clock::now();

    // The document is streamed into a temporary file beside the target, which
    // is renamed over the target only when every byte is on disk: a full disk,
    // a failed write or an exception while writing never leaves a truncated
    // document behind.
    const std::filesystem::path target(path);
    const std::filesystem::path directory = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::string temporary = (directory / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) throw VornError("Could not open file to write JSON data to '" + path + "'");

    bool written = false;
    try {
        written = ::fchmod(fd, NewFileMode()) == 0 && StreamJson(fd, value, list) && ::fsync(fd) == 0;
    } catch (...) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    written = (::close(fd) == 0) && written;
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        throw VornError("Failed to write JSON data to file '" + path + "'");
    }
    VLOG_DEBUG("Wrote JSON data to file '" + path + "' in " + GetHiResDiffTimeString(start, 3));
}

}  // namespace

void WriteJsonFile(const std::string& path, const Json::Value& value) { WriteJsonDocument(path, value, nullptr); }

void WriteJsonFile(const std::string& path, const Json::Value& value, const StreamedList& list) {
    const Json::Value* member = value.isObject() ? value.find(list.member.data(), list.member.data() + list.member.size()) : nullptr;
    if (member == nullptr || !member->isArray() || !member->empty()) {
        throw VornError("Cannot write '" + path + "': the document holds no empty list '" + list.member + "'");
    }
    WriteJsonDocument(path, value, &list);
}

void ReadJsonFile(const std::string& path, Json::Value& value) {
    const auto start = std::chrono::system_clock::now();
    std::ifstream file(path);
    if (!file.is_open()) throw VornError("Could not open file to read JSON data '" + path + "'");
    try {
        file >> value;
        file.close();
        VLOG_DEBUG("Read JSON data from file '" + path + "' in " + GetHiResDiffTimeString(start, 3));
    } catch (...) {
        throw VornError("Failed parsing JSON data from file '" + path + "'");
    }
}

void ConvertStringToJson(const std::string& text, Json::Value& value) {
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) {
        throw VornError("Failed to convert string to Json");
    }
}

// ---------------------------------------------------------------------------
// Hex dump
// ---------------------------------------------------------------------------
namespace {

constexpr const char HEX_LINE_TEMPLATE[] =
    "  |  .. .. .. .. .. .. .. ..  |  .. .. .. .. .. .. .. ..        . . . . . . . .  |  . . . . . . . .";
static_assert(sizeof(HEX_LINE_TEMPLATE) - 1 == 99, "hex line template is 99 characters");

constexpr size_t HEX_FIRST_PLACE = 11;
constexpr size_t CHAR_FIRST_PLACE = 70;

bool IsPrintable(unsigned char byte) { return byte > 0x1F && byte < 0x7F; }

}  // namespace

void FormatHexData(const unsigned char* data, uint32_t length, Json::Value& out) {
    out = Json::Value(Json::arrayValue);
    for (uint64_t offset = 0; offset < length; offset += 16) {
        std::string line = ToHexString(static_cast<uint32_t>(offset), 4) + HEX_LINE_TEMPLATE;
        size_t hex = HEX_FIRST_PLACE;
        size_t character = CHAR_FIRST_PLACE;
        for (uint64_t i = offset; i < offset + 16 && i < length; ++i) {
            const unsigned char byte = data[i];
            line[hex] = DIGITS[byte >> 4];
            line[hex + 1] = DIGITS[byte & 0x0F];
            if (IsPrintable(byte)) line[character] = static_cast<char>(byte);
            if (i - offset == 7) {
                hex += 7;
                character += 6;
            } else {
                hex += 3;
                character += 2;
            }
        }
        out.append(line);
    }
}

// ---------------------------------------------------------------------------
// Trace level of both loggers
// ---------------------------------------------------------------------------
namespace {

void SetTraceLevel(plog::Severity severity, const char* name, const std::string& file, unsigned int line) {
    logging::SetMaxSeverity(logging::TRACE_LOGGER, severity);
    logging::SetMaxSeverity(logging::MAIN_LOGGER, severity);
    VLOG_INFO(std::string("Trace logging set to ") + name + " level in file " + file + " @line " + std::to_string(line));
}

}  // namespace

void TraceLogDebug(std::string file, unsigned int line) { SetTraceLevel(plog::debug, "DEBUG", file, line); }
void TraceLogVerbose(std::string file, unsigned int line) { SetTraceLevel(plog::verbose, "VERBOSE", file, line); }
void TraceLogInfo(std::string file, unsigned int line) { SetTraceLevel(plog::info, "INFO", file, line); }

}  // namespace vorn
