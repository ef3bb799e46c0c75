/*
 * Keeps summary records in a nameless temporary file and gives them back in order. Each record is
 * encoded into out_. Admin command records of an exact shape get a short form whose command names
 * are interned in names_; any other value gets a tagged recursive encoding. out_ is written to the
 * file once it reaches FLUSH_SIZE, and the write and open calls can be replaced process-wide.
 * Reading must start with Record(0), which flushes and rewinds, and continue index by index.
 * Numbers are stored in host byte order, and the name table lives only in the object. The first
 * failure is kept in failure_, later records are dropped, and Rewind reports it.
 */
#include "record_spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include "nvme_admin_command.h"
#include "vorn_definitions.h"

namespace vorn {

namespace {

ssize_t SystemWrite(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }

// A function-local static, so one replaceable write serves every RecordSpool in the process.
SpoolWriteFunction& CurrentWrite() {
    static SpoolWriteFunction function = SystemWrite;
    return function;
}

int SystemOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int SystemMkostemp(char* pattern, int flags) { return ::mkostemp(pattern, flags); }
int SystemUnlink(const char* path) { return ::unlink(path); }
int SystemClose(int fd) { return ::close(fd); }

SpoolOpenCalls& CurrentOpenCalls() {
    static SpoolOpenCalls calls{SystemOpen, SystemMkostemp, SystemUnlink, SystemClose};
    return calls;
}

// What is buffered is written once it passes this size, so that one sample
// of a drive with many namespaces never holds much more.
constexpr std::size_t FLUSH_SIZE = 64 * 1024;
// Bytes fetched per pread when reading back.
constexpr std::size_t READ_SIZE = 64 * 1024;
// Deeper than any document the program makes; a guard against a damaged file.
constexpr unsigned int MAX_DEPTH = 1000;

// The record kinds and the value types of the encoding.
enum Tag : unsigned char {
    // A record starts with one of these two bytes; a value starts with one of the value tags,
    // numbered 0 to 8 from NULL_VALUE.
    COMMAND_RECORD = 'A',  // an admin command record, below
    VALUE = 'V',           // any other value
    NULL_VALUE = 0,
    INT_VALUE,     // int64
    UINT_VALUE,    // uint64
    REAL_VALUE,    // the double's bits
    FALSE_VALUE,
    TRUE_VALUE,
    STRING_VALUE,  // uint32 length, the bytes
    ARRAY_VALUE,   // uint32 count, the elements
    OBJECT_VALUE,  // uint32 count, then each member's name (as a string) and value
};

// An admin command record: uint8 timestamp length, the timestamp, uint32 name
// index, int32 return code, the float time in ms, uint8 allowed.
constexpr std::size_t MAX_TIMESTAMP = std::numeric_limits<uint8_t>::max();
constexpr Json::ArrayIndex RECORD_MEMBERS = 6;

// Raw host-order bytes; ReadBytes reads them back the same way.
template <typename Number>
void Put(std::string& out, Number number) {
    out.append(reinterpret_cast<const char*>(&number), sizeof number);
}

void PutLength(std::string& out, std::size_t length) {
    if (length > std::numeric_limits<uint32_t>::max()) throw std::length_error("A record too long for the spool");
    Put(out, static_cast<uint32_t>(length));
}

void PutText(std::string& out, const char* begin, const char* end) {
    PutLength(out, static_cast<std::size_t>(end - begin));
    out.append(begin, end);
}

// Recursive encoding. Example: the array [true, "ab"] gives ARRAY_VALUE, a 4-byte count 2,
// TRUE_VALUE, STRING_VALUE, a 4-byte length 2, then 'a' and 'b': 13 bytes.
void EncodeValue(std::string& out, const Json::Value& value) {
    switch (value.type()) {
        case Json::nullValue: out += static_cast<char>(NULL_VALUE); return;
        case Json::intValue:
            out += static_cast<char>(INT_VALUE);
            Put(out, static_cast<int64_t>(value.asLargestInt()));
            return;
        case Json::uintValue:
            out += static_cast<char>(UINT_VALUE);
            Put(out, static_cast<uint64_t>(value.asLargestUInt()));
            return;
        case Json::realValue:
            out += static_cast<char>(REAL_VALUE);
            Put(out, value.asDouble());
            return;
        case Json::booleanValue: out += static_cast<char>(value.asBool() ? TRUE_VALUE : FALSE_VALUE); return;
        case Json::stringValue: {
            // Starting from an empty range means the range stays valid even if getString leaves
            // the pointers unset.
            const char* begin = "";
            const char* end = begin;
            value.getString(&begin, &end);
            out += static_cast<char>(STRING_VALUE);
            PutText(out, begin, end);
            return;
        }
        case Json::arrayValue:
            out += static_cast<char>(ARRAY_VALUE);
            PutLength(out, value.size());
            for (const Json::Value& element : value) EncodeValue(out, element);
            return;
        case Json::objectValue:
            out += static_cast<char>(OBJECT_VALUE);
            PutLength(out, value.size());
            for (auto member = value.begin(); member != value.end(); ++member) {
                const char* end = nullptr;
                // The name is taken as a begin/end range, so a name holding NUL bytes keeps its
                // full length.
                const char* name = member.memberName(&end);
                PutText(out, name, end);
                EncodeValue(out, *member);
            }
            return;
    }
}

// The member `key` of record when it has exactly the type `type`.
const Json::Value* MemberOfType(const Json::Value& record, const char* key, Json::ValueType type) {
    // Looked up with an explicit end pointer; a wrong type counts the same as a missing member.
    const Json::Value* member = record.find(key, key + std::strlen(key));
    return member != nullptr && member->type() == type ? member : nullptr;
}

// Every inconsistency found while reading back ends here as a VornError.
[[noreturn]] void Damaged() { throw VornError("The spool of the summary records cannot be read back"); }

}  // namespace

// Returns the previous function so the caller can restore it; an empty function restores the
// system write.
SpoolWriteFunction SetSpoolWriteFunction(SpoolWriteFunction function) {
    SpoolWriteFunction previous = CurrentWrite();
    CurrentWrite() = function ? std::move(function) : SpoolWriteFunction(SystemWrite);
    return previous;
}

// Each call is replaced on its own; an empty member falls back to its system call.
SpoolOpenCalls SetSpoolOpenCalls(SpoolOpenCalls calls) {
    SpoolOpenCalls previous = CurrentOpenCalls();
    SpoolOpenCalls& current = CurrentOpenCalls();
    current.open = calls.open ? std::move(calls.open) : SystemOpen;
    current.mkostemp = calls.mkostemp ? std::move(calls.mkostemp) : SystemMkostemp;
    current.unlink = calls.unlink ? std::move(calls.unlink) : SystemUnlink;
    current.close = calls.close ? std::move(calls.close) : SystemClose;
    return previous;
}

// Returns an open descriptor of a file with no name, or -1 with errno set. An empty directory
// means the current one. O_TMPFILE is tried first, then a named file that is unlinked at once.
int OpenNamelessFile(const std::string& directory, bool allowTmpFile) {
    const SpoolOpenCalls& calls = CurrentOpenCalls();
    const std::string folder = directory.empty() ? "." : directory;
    if (allowTmpFile) {
        const int fd = calls.open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        // Only a file system without O_TMPFILE is worth the second way.
        if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    }
    // mkostemp fills in the six X's; the unlink below removes the name, so only the descriptor
    // keeps the file.
    std::string path = (std::filesystem::path(folder) / ".quorvex-spool-XXXXXX").string();
    const int fd = calls.mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    if (calls.unlink(path.c_str()) != 0) {
        // errno is saved around close, which may change it, so the caller sees the unlink error.
        const int error = errno;
        calls.close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// An open failure is not thrown here. It is stored by Fail, with EIO when errno is 0, so records
// are silently dropped and Rewind throws.
RecordSpool::RecordSpool(const std::string& directory) : fd_(OpenNamelessFile(directory)) {
    if (fd_ < 0) Fail(errno != 0 ? errno : EIO);
    // Slightly more than FLUSH_SIZE, because the last record can pass the limit before the flush.
    out_.reserve(FLUSH_SIZE + 4096);
}

RecordSpool::~RecordSpool() {
    // Closing the last descriptor of the nameless file frees its space.
    if (fd_ >= 0) ::close(fd_);
}

void RecordSpool::Take(Json::Value& list) {
    for (const Json::Value& record : list) Encode(record);
    // The list is left as an empty array, not null, so its records are held only in the spool.
    list = Json::Value(Json::arrayValue);
}

void RecordSpool::Append(const Json::Value& record) { Encode(record); }

void RecordSpool::Encode(const Json::Value& record) {
    // After a failure nothing is encoded and size_ stops growing, so size_ counts only records
    // that were encoded.
    if (failure_ != 0) return;
    if (!EncodeCommandRecord(record)) {
        out_ += static_cast<char>(VALUE);
        EncodeValue(out_, record);
    }
    ++size_;
    FlushIfFull();
}

// Encodes record when it is exactly what LINUX_ADMIN_COMMAND makes: six
// members of the record's types, "bytes returned" "N/A", a return code of 32
// bits and a time that a float holds exactly. False writes nothing.
bool RecordSpool::EncodeCommandRecord(const Json::Value& record) {
    // Cheap shape checks come first; any mismatch falls back to the general encoding without
    // writing.
    if (!record.isObject() || record.size() != RECORD_MEMBERS) return false;
    const Json::Value* timestamp = MemberOfType(record, "timestamp", Json::stringValue);
    const Json::Value* name = MemberOfType(record, "admin command", Json::stringValue);
    const Json::Value* returnCode = MemberOfType(record, "return code", Json::intValue);
    const Json::Value* bytes = MemberOfType(record, "bytes returned", Json::stringValue);
    const Json::Value* time = MemberOfType(record, "time in ms", Json::realValue);
    const Json::Value* allowed = MemberOfType(record, "allowed", Json::booleanValue);
    if (!timestamp || !name || !returnCode || !bytes || !time || !allowed) return false;
    const std::string text = timestamp->asString();
    // The timestamp must fit the one-byte length. isInt ensures the code fits the int32 stored
    // below.
    if (text.size() > MAX_TIMESTAMP || bytes->asString() != "N/A" || !returnCode->isInt()) return false;
    const double milliseconds = time->asDouble();
    // Written negated so that NaN, for which every comparison is false, is rejected together with
    // infinities.
    if (!(std::fabs(milliseconds) <= std::numeric_limits<float>::max())) return false;
    const float timeInMs = static_cast<float>(milliseconds);
    // A round-trip check: 1.5 passes, but 0.1 fails because the float nearest 0.1 differs from the
    // double, so that record takes the general form.
    if (static_cast<double>(timeInMs) != milliseconds) return false;

    // Layout size is 1 + 1 + n + 4 + 4 + 4 + 1 bytes; a 19-character timestamp gives 34 bytes.
    // "bytes returned" and the key names are not stored.
    out_ += static_cast<char>(COMMAND_RECORD);
    out_ += static_cast<char>(text.size());
    out_ += text;
    Put(out_, NameIndex(name->asString()));
    Put(out_, static_cast<int32_t>(returnCode->asInt()));
    Put(out_, timeInMs);
    out_ += static_cast<char>(allowed->asBool() ? 1 : 0);
    return true;
}

uint32_t RecordSpool::NameIndex(const std::string& name) {
    // Interning: the first sighting of a name gets the next index, names_.size(). Names "a", "b",
    // "a" give 0, 1, 0.
    const auto [entry, added] = nameIndexes_.emplace(name, static_cast<uint32_t>(names_.size()));
    if (added) names_.push_back(name);
    return entry->second;
}

void RecordSpool::Fail(int error) {
    // Only the first error is kept. Clearing out_ drops whatever was buffered, so nothing more
    // reaches the file.
    if (failure_ == 0) failure_ = error;
    out_.clear();
}

void RecordSpool::FlushIfFull() {
    if (out_.size() >= FLUSH_SIZE) Flush();
}

bool RecordSpool::Flush() {
    const char* data = out_.data();
    std::size_t left = out_.size();
    // The loop handles partial writes and retries on EINTR. fileSize_ counts only bytes actually
    // written, which bounds every later read.
    while (failure_ == 0 && left > 0) {
        // Cleared first, so a replaced write that fails without setting errno is reported as EIO.
        errno = 0;
        const ssize_t written = CurrentWrite()(fd_, data, left);
        if (written < 0 && errno == EINTR) continue;
        // A write of zero bytes would loop forever, so it is treated as a failure.
        if (written <= 0) {
            Fail(written < 0 && errno != 0 ? errno : EIO);
            break;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
        fileSize_ += static_cast<uint64_t>(written);
    }
    out_.clear();
    // False also when an earlier failure stopped writing before this call.
    return failure_ == 0;
}

// Reading back ------------------------------------------------------------------

Json::Value RecordSpool::Record(std::size_t index) {
    // Index 0 always rewinds, so a reader can start over; any other index must be the next one in
    // order.
    if (index == 0) Rewind();
    if (index != next_) throw std::logic_error("The spool gives its records in order");
    if (index >= size_) throw std::out_of_range("No record " + std::to_string(index) + " in the spool");
    unsigned char kind = 0;
    ReadBytes(&kind, 1);
    if (kind != COMMAND_RECORD && kind != VALUE) Damaged();
    Json::Value record = kind == COMMAND_RECORD ? DecodeCommandRecord() : DecodeValue(0);
    ++next_;
    return record;
}

void RecordSpool::Rewind() {
    // Everything still buffered is written first, so the file holds every record before reading
    // starts. pread leaves the file offset alone, so records added after reading still append at
    // the end.
    if (!Flush()) {
        throw VornError(std::string("The summary records could not be written: ") + std::strerror(failure_));
    }
    // Only the read cursors are reset; names_ and the file stay as they are.
    in_.clear();
    in_.reserve(READ_SIZE);
    inAt_ = 0;
    readAt_ = 0;
    next_ = 0;
}

void RecordSpool::ReadBytes(void* data, std::size_t size) {
    char* to = static_cast<char*>(data);
    while (size > 0) {
        // The buffer is refilled from readAt_ when it is used up. Asking for bytes beyond
        // fileSize_ means a record runs past what was written.
        if (inAt_ == in_.size()) {
            if (readAt_ >= fileSize_) Damaged();
            const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(READ_SIZE, fileSize_ - readAt_));
            in_.resize(want);
            const ssize_t got = ::pread(fd_, in_.data(), want, static_cast<off_t>(readAt_));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) Damaged();
            in_.resize(static_cast<std::size_t>(got));
            inAt_ = 0;
            readAt_ += static_cast<uint64_t>(got);
        }
        const std::size_t piece = std::min(size, in_.size() - inAt_);
        std::memcpy(to, in_.data() + inAt_, piece);
        inAt_ += piece;
        to += piece;
        size -= piece;
    }
}

// A length or count, bounded by what the file still holds: every item takes
// at least smallestItem bytes.
std::size_t RecordSpool::ReadLength(std::size_t smallestItem) {
    // Bounds a damaged length before anything is allocated: a count of 1000 with smallestItem 5
    // needs at least 5000 unread bytes. Unread bytes are those left in the file plus those left in
    // the buffer.
    uint32_t length = 0;
    ReadBytes(&length, sizeof length);
    const uint64_t left = fileSize_ - readAt_ + (in_.size() - inAt_);
    if (static_cast<uint64_t>(length) * smallestItem > left) Damaged();
    return length;
}

Json::Value RecordSpool::DecodeValue(unsigned int depth) {
    // The depth limit turns a damaged, deeply nested file into Damaged instead of deep recursion.
    if (depth > MAX_DEPTH) Damaged();
    unsigned char tag = 0;
    ReadBytes(&tag, 1);
    switch (tag) {
        case NULL_VALUE: return Json::Value();
        case INT_VALUE: {
            int64_t number = 0;
            ReadBytes(&number, sizeof number);
            return Json::Value(static_cast<Json::Int64>(number));
        }
        case UINT_VALUE: {
            uint64_t number = 0;
            ReadBytes(&number, sizeof number);
            return Json::Value(static_cast<Json::UInt64>(number));
        }
        case REAL_VALUE: {
            double number = 0;
            ReadBytes(&number, sizeof number);
            return Json::Value(number);
        }
        case FALSE_VALUE: return Json::Value(false);
        case TRUE_VALUE: return Json::Value(true);
        case STRING_VALUE: {
            std::string text(ReadLength(1), '\0');
            ReadBytes(text.data(), text.size());
            return Json::Value(text.data(), text.data() + text.size());
        }
        case ARRAY_VALUE: {
            Json::Value array(Json::arrayValue);
            for (std::size_t count = ReadLength(1); count > 0; --count) array.append(DecodeValue(depth + 1));
            return array;
        }
        case OBJECT_VALUE: {
            Json::Value object(Json::objectValue);
            // A member: at least a name length and a value tag.
            for (std::size_t count = ReadLength(sizeof(uint32_t) + 1); count > 0; --count) {
                std::string name(ReadLength(1), '\0');
                ReadBytes(name.data(), name.size());
                // A repeated name keeps the value of its last occurrence.
                object[name] = DecodeValue(depth + 1);
            }
            return object;
        }
        default: Damaged();
    }
}

// Reads the fields in exactly the order EncodeCommandRecord wrote them.
Json::Value RecordSpool::DecodeCommandRecord() {
    unsigned char length = 0;
    ReadBytes(&length, 1);
    std::string timestamp(length, '\0');
    ReadBytes(timestamp.data(), timestamp.size());
    uint32_t name = 0;
    int32_t returnCode = 0;
    float timeInMs = 0;
    unsigned char allowed = 0;
    ReadBytes(&name, sizeof name);
    ReadBytes(&returnCode, sizeof returnCode);
    ReadBytes(&timeInMs, sizeof timeInMs);
    ReadBytes(&allowed, 1);
    // The index must come from this object's names_, filled while encoding.
    if (name >= names_.size()) Damaged();
    return MakeAdminCommandRecord(timestamp, names_[name], returnCode, static_cast<double>(timeInMs), allowed != 0);
}

}  // namespace vorn
