#include "vorn.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
#include <random>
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

std::string GetHiResDiffTimeString(SteadyTime start, int precision) {
    const std::chrono::duration<double, std::milli> elapsed = SteadyNow() - start;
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

bool Put(std::streambuf& out, const std::string& text) {
    return out.sputn(text.data(), static_cast<std::streamsize>(text.size())) == static_cast<std::streamsize>(text.size());
}

// The member at `path` of value (each step an object's member).
Json::Value& MemberAt(Json::Value& value, const std::vector<std::string>& path) {
    Json::Value* member = &value;
    for (const std::string& name : path) member = &(*member)[name];
    return *member;
}

// The library writer's text of the elements of a list at `path` that carry
// comments: each element is written inside the list's own nesting, so that its
// comments are indented and its comma placed exactly as in the whole
// document (a comment on the element's line follows its comma), and cut out
// of that text. After an element that is not the last, the number 0 stands
// for the rest of the list.
class CommentedElementWriter {
public:
    explicit CommentedElementWriter(const std::vector<std::string>& path) : path_(path) {
        const std::string indent(path.size(), '\t');
        const std::string nextOnly = Nest(Json::Value(0), false);
        const std::string listEnd = "\n" + indent + "]";
        const std::string next = "\n" + indent + "\t0";
        prefix_ = nextOnly.substr(0, nextOnly.rfind(next + listEnd));
        lastSuffix_ = nextOnly.substr(prefix_.size() + next.size());
        suffix_ = next + lastSuffix_;
    }

    // The element's text from the line end before it, with its comma when it
    // is not the last.
    std::string Text(Json::Value element, bool last) const {
        const std::string text = Nest(std::move(element), !last);
        const std::string& suffix = last ? lastSuffix_ : suffix_;
        return text.substr(prefix_.size(), text.size() - prefix_.size() - suffix.size());
    }

private:
    // The library writer's text of a document holding only the list at the
    // path, with `first` and, when `more`, the number 0 after it.
    std::string Nest(Json::Value first, bool more) const {
        Json::Value root(Json::objectValue);
        Json::Value& list = MemberAt(root, path_);
        list = Json::Value(Json::arrayValue);
        list.append(std::move(first));
        if (more) list.append(0);
        return Json::writeString(Json::StreamWriterBuilder(), root);
    }

    std::vector<std::string> path_;
    std::string prefix_;      // up to the list's "["
    std::string suffix_;      // from the line end before the 0 that follows
    std::string lastSuffix_;  // from the line end before the list's "]"
};

// Writes the elements of `list` as the library's writer lays out a non-empty
// list whose member's line is indented `depth` tabs, after the member's name:
// the brackets on lines of their own at that depth, each element on its own
// line one tab deeper. The elements have a writer of their own: the
// document's has finished its text. In the text of an element without
// comments every line end is the writer's own and is followed by the
// element's indentation; one with comments is written in its place.
bool WriteListElements(std::streambuf& out, const StreamedList& list, std::size_t depth) {
    const std::unique_ptr<Json::StreamWriter> writer(Json::StreamWriterBuilder().newStreamWriter());
    std::unique_ptr<CommentedElementWriter> commented;
    const std::string indent(depth, '\t');
    std::string text = "\n" + indent + "[";
    for (std::size_t index = 0; index < list.size; ++index) {
        Json::Value value = list.element(index);
        const bool last = index + 1 == list.size;
        if (HasComments(value)) {
            if (!commented) commented = std::make_unique<CommentedElementWriter>(list.path);
            text += commented->Text(std::move(value), last);
        } else {
            std::ostringstream element;
            writer->write(value, &element);
            text += "\n\t" + indent;
            for (const char c : element.str()) {
                text += c;
                if (c == '\n') text += "\t" + indent;
            }
            if (!last) text += ",";
        }
        if (!Put(out, text)) return false;
        text.clear();
    }
    return Put(out, "\n" + indent + "]");
}

// A text that stands nowhere in a document by chance: 128 random bits.
std::string RandomToken() {
    std::random_device device;
    std::ostringstream token;
    token << "quorvex-streamed-list-" << std::hex;
    for (int i = 0; i < 4; ++i) token << std::setw(8) << std::setfill('0') << device();
    return token.str();
}

// Where a list's elements go in the library writer's text: the quoted token
// that stands in place of the list.
struct Splice {
    std::size_t at;
    std::size_t length;
    const StreamedList* list;
};

// The library writer's text of value with a token in place of every
// non-empty list, and where each token stands. A token found twice (a text of
// the document spelling it) makes new tokens.
std::string TextWithTokens(const Json::Value& value, const std::vector<StreamedList>& lists,
                           std::vector<Splice>& splices) {
    for (;;) {
        Json::Value copy = value;
        std::vector<std::pair<std::string, const StreamedList*>> tokens;
        for (const StreamedList& list : lists) {
            if (list.size == 0) continue;
            const std::string token = RandomToken();
            // The token takes the list's place; the member keeps its comments.
            Json::Value tokenValue(token);
            MemberAt(copy, list.path).swapPayload(tokenValue);
            tokens.emplace_back("\"" + token + "\"", &list);
        }
        const std::string text = Json::writeString(Json::StreamWriterBuilder(), copy);
        splices.clear();
        for (const auto& [quoted, list] : tokens) {
            const std::size_t at = text.find(quoted);
            if (at == std::string::npos || text.find(quoted, at + 1) != std::string::npos) break;
            splices.push_back({at, quoted.size(), list});
        }
        if (splices.size() == tokens.size()) {
            std::sort(splices.begin(), splices.end(), [](const Splice& a, const Splice& b) { return a.at < b.at; });
            return text;
        }
    }
}

// Streams `value` with the library's default writer into fd, with the
// elements of `lists` in place of their empty arrays. The document without
// its lists is small: its text is made whole, with a token in place of each
// list, then written piece by piece, each token replaced by its list's
// elements.
bool StreamWithLibraryWriter(int fd, const Json::Value& value, const std::vector<StreamedList>& lists) {
    FileDescriptorBuffer buffer(fd);
    std::vector<Splice> splices;
    const std::string text = TextWithTokens(value, lists, splices);
    std::size_t done = 0;
    for (const Splice& splice : splices) {
        if (!Put(buffer, text.substr(done, splice.at - done)) ||
            !WriteListElements(buffer, *splice.list, splice.list->path.size())) {
            return false;
        }
        done = splice.at + splice.length;
    }
    return Put(buffer, text.substr(done)) && buffer.pubsync() == 0 && !buffer.Failed();
}

// Streams the default writer's bytes of `value` (and `lists`) into fd, the
// empty file it was given: through the fast writer, or, for a document with
// comments, through the library's writer from the start again.
bool StreamJson(int fd, const Json::Value& value, const std::vector<StreamedList>& lists) {
    {
        FileDescriptorBuffer buffer(fd);
        switch (WriteJsonText(buffer, value, &lists)) {
            case JsonWriteResult::Written: return buffer.pubsync() == 0 && !buffer.Failed();
            case JsonWriteResult::Failed: return false;
            case JsonWriteResult::HasComments: break;
        }
    }
    if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) return false;
    return StreamWithLibraryWriter(fd, value, lists);
}

void WriteJsonDocument(const std::string& path, const Json::Value& value, const std::vector<StreamedList>& lists) {
    const auto start = vorn::SteadyNow();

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
        written = ::fchmod(fd, NewFileMode()) == 0 && StreamJson(fd, value, lists) && ::fsync(fd) == 0;
    } catch (...) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    written = (::close(fd) == 0) && written;
    if (!written) {
        ::unlink(temporary.c_str());
        throw VornError("Failed to write JSON data to file '" + path + "'");
    }
    // A path that cannot take the file (a directory stands there, say) is
    // told as a file that cannot be opened for writing.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        throw VornError("Could not open file to write JSON data to '" + path + "'");
    }
    VLOG_DEBUG("Wrote JSON data to file '" + path + "' in " + GetHiResDiffTimeString(start, 3));
}

}  // namespace

void WriteJsonFile(const std::string& path, const Json::Value& value) { WriteJsonDocument(path, value, {}); }

namespace {

// The empty array at list.path in value, or null.
const Json::Value* EmptyListAt(const Json::Value& value, const StreamedList& list) {
    const Json::Value* member = &value;
    for (const std::string& name : list.path) {
        member = member->isObject() ? member->find(name.data(), name.data() + name.size()) : nullptr;
        if (member == nullptr) return nullptr;
    }
    return member != &value && member->isArray() && member->empty() ? member : nullptr;
}

std::string PathText(const std::vector<std::string>& path) {
    std::string text;
    for (const std::string& name : path) text += (text.empty() ? "" : "/") + name;
    return text;
}

}  // namespace

void WriteJsonFile(const std::string& path, const Json::Value& value, const std::vector<StreamedList>& lists) {
    for (std::size_t i = 0; i < lists.size(); ++i) {
        const std::string where = PathText(lists[i].path);
        if (EmptyListAt(value, lists[i]) == nullptr) {
            throw VornError("Cannot write '" + path + "': the document holds no empty list '" + where + "'");
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (lists[j].path == lists[i].path) {
                throw VornError("Cannot write '" + path + "': two lists stand at '" + where + "'");
            }
        }
    }
    WriteJsonDocument(path, value, lists);
}

void WriteJsonFile(const std::string& path, const Json::Value& value, const StreamedList& list) {
    WriteJsonFile(path, value, std::vector<StreamedList>{list});
}

void ReadJsonFile(const std::string& path, Json::Value& value) {
    const auto start = vorn::SteadyNow();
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
