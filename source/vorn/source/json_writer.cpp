/*
 * Writes a Json::Value tree as text in a fixed layout: tabs per level, brackets on their own
 * lines, escaped strings and 17-digit reals. TextOut collects the text and sends it to the
 * streambuf in pieces of about 64 KiB, remembering when a write falls short. Writer walks the tree
 * recursively by depth. At each object member it matches the member's name against one step of
 * each streamed list's path, and where a path ends on an empty array it writes that list's
 * elements in its place. A comment found anywhere stops the walk with HasComments; otherwise a
 * final flush decides between Written and Failed.
 */
#include "json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "vorn.h"

namespace vorn {

namespace {

// Text is handed to the stream once this many bytes have built up.
constexpr std::size_t FLUSH_SIZE = 64 * 1024;

// Collects the text and hands it to the stream in large pieces.
class TextOut {
public:
    // A single Put can run past FLUSH_SIZE before it flushes. The extra 4096 bytes let a short
    // overshoot fit without a reallocation.
    explicit TextOut(std::streambuf& out) : out_(out) { text_.reserve(FLUSH_SIZE + 4096); }

    void Put(char c) {
        text_ += c;
        // The flush comes after the append, so a piece can exceed FLUSH_SIZE by the last text
        // appended.
        if (text_.size() >= FLUSH_SIZE) Flush();
    }
    void Put(const char* text, std::size_t length) {
        text_.append(text, length);
        if (text_.size() >= FLUSH_SIZE) Flush();
    }
    void Put(const char* text) { Put(text, std::strlen(text)); }
    // Does not check the threshold. The next Put, or the final Flush, sends these bytes.
    void NewLine(unsigned int depth) {
        text_ += '\n';
        text_.append(depth, '\t');
    }
    // A short sputn marks the writer failed for good. Later text is cleared without being sent,
    // and every later Flush returns false.
    bool Flush() {
        const auto length = static_cast<std::streamsize>(text_.size());
        if (!failed_ && length > 0 && out_.sputn(text_.data(), length) != length) failed_ = true;
        text_.clear();
        return !failed_;
    }

private:
    std::streambuf& out_;
    std::string text_;
    bool failed_ = false;
};

// The code point at `at`, advancing `at` to its last byte, as the JSON
// library reads UTF-8: continuation bytes are not checked, and a sequence cut
// short, an over-long form or a surrogate gives U+FFFD.
unsigned int NextCodePoint(const char*& at, const char* end) {
    // The caller advances one more byte after the return, so `at` must end on the sequence's last
    // byte.
    constexpr unsigned int REPLACEMENT = 0xFFFD;
    const auto byte = [&](std::ptrdiff_t i) { return static_cast<unsigned int>(static_cast<unsigned char>(at[i])); };
    const unsigned int first = byte(0);
    if (first < 0x80) return first;
    if (first < 0xE0) {
        // A cut-short sequence consumes only its lead byte. The bytes after it are then read as
        // characters of their own.
        if (end - at < 2) return REPLACEMENT;
        const unsigned int point = ((first & 0x1Fu) << 6) | (byte(1) & 0x3Fu);
        at += 1;
        // Example: C3 A9 gives (0x03 << 6) | 0x29 = U+00E9. The over-long C0 80 gives 0, which is
        // below 0x80, so it becomes U+FFFD.
        return point < 0x80 ? REPLACEMENT : point;
    }
    if (first < 0xF0) {
        if (end - at < 3) return REPLACEMENT;
        const unsigned int point = ((first & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
        at += 2;
        // Example: ED A0 80 decodes to 0xD800, a surrogate, so it becomes U+FFFD.
        if (point >= 0xD800 && point <= 0xDFFF) return REPLACEMENT;
        return point < 0x800 ? REPLACEMENT : point;
    }
    if (first < 0xF8) {
        if (end - at < 4) return REPLACEMENT;
        const unsigned int point =
            ((first & 0x07u) << 18) | ((byte(1) & 0x3Fu) << 12) | ((byte(2) & 0x3Fu) << 6) | (byte(3) & 0x3Fu);
        at += 3;
        // Example: F0 9F 98 80 gives 0x1F000 | 0x600 | 0 = U+1F600.
        return point < 0x10000 ? REPLACEMENT : point;
    }
    // Lead bytes F8 to FF consume one byte and give U+FFFD.
    return REPLACEMENT;
}

void PutUnicodeEscape(TextOut& out, unsigned int unit) {
    static const char HEX[] = "0123456789abcdef";
    const char text[6] = {'\\', 'u', HEX[(unit >> 12) & 0xF], HEX[(unit >> 8) & 0xF], HEX[(unit >> 4) & 0xF],
                          HEX[unit & 0xF]};
    out.Put(text, sizeof text);
}

// A quick scan that lets strings needing no escapes be copied whole. DEL (0x7F) counts as plain.
bool NeedsEscaping(const char* text, const char* end) {
    for (; text != end; ++text) {
        const auto c = static_cast<unsigned char>(*text);
        if (c == '\\' || c == '"' || c < 0x20 || c > 0x7F) return true;
    }
    return false;
}

void PutEscapedCharacter(TextOut& out, const char*& at, const char* end) {
    switch (*at) {
        case '"': out.Put("\\\"", 2); return;
        case '\\': out.Put("\\\\", 2); return;
        case '\b': out.Put("\\b", 2); return;
        case '\f': out.Put("\\f", 2); return;
        case '\n': out.Put("\\n", 2); return;
        case '\r': out.Put("\\r", 2); return;
        case '\t': out.Put("\\t", 2); return;
        default: break;
    }
    const unsigned int point = NextCodePoint(at, end);
    if (point < 0x20) {
        PutUnicodeEscape(out, point);
    } else if (point < 0x80) {
        out.Put(static_cast<char>(point));
    } else if (point < 0x10000) {
        PutUnicodeEscape(out, point);
    } else {
        const unsigned int above = point - 0x10000;
        PutUnicodeEscape(out, 0xD800 + ((above >> 10) & 0x3FF));
        PutUnicodeEscape(out, 0xDC00 + (above & 0x3FF));
    }
}

void PutQuoted(TextOut& out, const char* text, const char* end) {
    out.Put('"');
    if (!NeedsEscaping(text, end)) {
        out.Put(text, static_cast<std::size_t>(end - text));
    } else {
        // PutEscapedCharacter moves `at` to the last byte of a multi-byte sequence, so this ++
        // steps past the whole character.
        for (const char* at = text; at != end; ++at) PutEscapedCharacter(out, at, end);
    }
    out.Put('"');
}

// 17 significant digits, with ".0" where the text would read as an integer;
// no real number in JSON for infinities and NaN.
void PutReal(TextOut& out, double value) {
    // JSON has no number for NaN or infinity. NaN becomes null, and infinities become an
    // out-of-range exponent.
    if (std::isnan(value)) return out.Put("null");
    if (std::isinf(value)) return out.Put(value < 0 ? "-1e+9999" : "1e+9999");
    char text[40];
    // %.17g keeps enough digits to read back the same double: 0.1 becomes 0.10000000000000001. 2.0
    // prints as "2", and the next check adds ".0".
    const int length = std::snprintf(text, sizeof text, "%.17g", value);
    out.Put(text, static_cast<std::size_t>(length));
    // Text with an exponent, such as 1e+20, already reads as a real and gets no ".0".
    if (std::memchr(text, '.', static_cast<std::size_t>(length)) == nullptr &&
        std::memchr(text, 'e', static_cast<std::size_t>(length)) == nullptr) {
        out.Put(".0", 2);
    }
}

template <typename Integer>
void PutInteger(TextOut& out, Integer value) {
    // Twenty-four characters hold any 64-bit value with its sign, so to_chars cannot run out of
    // room.
    char text[24];
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
    out.Put(text, static_cast<std::size_t>(result.ptr - text));
}

// A comment in any of the three positions counts; only the value itself is checked, not its
// children.
bool HasOwnComment(const Json::Value& value) {
    return value.hasComment(Json::commentBefore) || value.hasComment(Json::commentAfterOnSameLine) ||
           value.hasComment(Json::commentAfter);
}

// The streamed lists whose path runs through the object being written.
using ListsHere = std::vector<const StreamedList*>;

// One Writer serves a single WriteJsonText call. rootLists_ points into the caller's vector, which
// must outlive the write.
class Writer {
public:
    Writer(std::streambuf& out, const std::vector<StreamedList>* lists) : out_(out) {
        if (lists == nullptr) return;
        for (const StreamedList& list : *lists) {
            // Lists with no elements or no path are dropped here, so their empty array is written
            // as plain "[]".
            if (list.size > 0 && !list.path.empty()) rootLists_.push_back(&list);
        }
    }

    // Stops at the first value with a comment, with part of the text written.
    JsonWriteResult Write(const Json::Value& value) {
        // Null when no lists apply, so WriteObject skips name matching altogether.
        const ListsHere* lists = rootLists_.empty() ? nullptr : &rootLists_;
        // Returns without a final flush. Text from earlier flushes may already be in the stream.
        if (!WriteValue(value, 0, true, lists)) return JsonWriteResult::HasComments;
        return out_.Flush() ? JsonWriteResult::Written : JsonWriteResult::Failed;
    }

private:
    // Writes value at `depth`; `onNewLine`: the writer has just started a
    // line for it (the root and list elements), so a non-empty list or
    // object needs none of its own. `lists`: the streamed lists whose path
    // leads into value (an object), or null. False when a value carries a
    // comment.
    bool WriteValue(const Json::Value& value, unsigned int depth, bool onNewLine, const ListsHere* lists = nullptr) {
        // Checked before the type, so a comment on any value, including a scalar, stops the write.
        if (HasOwnComment(value)) return false;
        switch (value.type()) {
            case Json::nullValue: out_.Put("null", 4); return true;
            case Json::intValue: PutInteger(out_, value.asLargestInt()); return true;
            case Json::uintValue: PutInteger(out_, value.asLargestUInt()); return true;
            case Json::realValue: PutReal(out_, value.asDouble()); return true;
            case Json::booleanValue: value.asBool() ? out_.Put("true", 4) : out_.Put("false", 5); return true;
            case Json::stringValue: {
                const char* begin = nullptr;
                const char* end = nullptr;
                if (value.getString(&begin, &end)) PutQuoted(out_, begin, end);
                return true;
            }
            case Json::arrayValue: return WriteArray(value, depth, onNewLine);
            case Json::objectValue: return WriteObject(value, depth, onNewLine, lists);
        }
        // Reached only for a type outside the enumerators listed above.
        return true;
    }

    bool WriteArray(const Json::Value& value, unsigned int depth, bool onNewLine) {
        // An empty array stays on the current line, as in "name" : [].
        if (value.empty()) {
            out_.Put("[]", 2);
            return true;
        }
        OpenBlock('[', depth, onNewLine);
        bool first = true;
        for (const Json::Value& element : value) {
            NextLine(first, depth + 1);
            // Elements get no lists: path steps match only object member names.
            if (!WriteValue(element, depth + 1, true)) return false;
        }
        CloseBlock(']', depth);
        return true;
    }

    // The members of an object at `depth` stand at step `depth` of a path.
    bool WriteObject(const Json::Value& value, unsigned int depth, bool onNewLine, const ListsHere* lists) {
        if (value.empty()) {
            out_.Put("{}", 2);
            return true;
        }
        // Example: {"a":[1]} writes "a" : , then [ on its own line at depth 1, 1 at depth 2, ] at
        // depth 1 and } at depth 0.
        OpenBlock('{', depth, onNewLine);
        bool first = true;
        // Reused for each member and cleared before each match, so no list carries over to the
        // next member.
        ListsHere inner;
        for (auto member = value.begin(); member != value.end(); ++member) {
            NextLine(first, depth + 1);
            char const* nameEnd = nullptr;
            const char* name = member.memberName(&nameEnd);
            PutQuoted(out_, name, nameEnd);
            out_.Put(" : ", 3);
            const StreamedList* streamed = nullptr;
            inner.clear();
            if (lists != nullptr) {
                const std::string_view memberName(name, static_cast<std::size_t>(nameEnd - name));
                for (const StreamedList* list : *lists) {
                    // Every list passed down to `depth` has a path longer than `depth`, so
                    // path[depth] is in range. The root lists' non-empty paths are the base case.
                    if (list->path[depth] != memberName) continue;
                    // Example: for path {"a","b"}, member "a" at depth 0 passes the list down, and
                    // member "b" at depth 1 is where it streams.
                    if (list->path.size() == depth + 1) {
                        streamed = list;
                    } else {
                        inner.push_back(list);
                    }
                }
            }
            // The list replaces the member only when that member is an empty array. Any other
            // value is written as it is, and the list is ignored.
            const bool written = streamed != nullptr && member->isArray() && member->empty()
                                     ? WriteStreamedList(*member, *streamed, depth + 1)
                                     : WriteValue(*member, depth + 1, false, inner.empty() ? nullptr : &inner);
            if (!written) return false;
        }
        CloseBlock('}', depth);
        return true;
    }

    // The list's elements in place of `member`, its empty array.
    bool WriteStreamedList(const Json::Value& member, const StreamedList& list, unsigned int depth) {
        // A comment on the placeholder array stops the write, as WriteValue would for that value.
        if (HasOwnComment(member)) return false;
        // Not on a new line, so the bracket gets its own line, as for an ordinary member array.
        OpenBlock('[', depth, false);
        bool first = true;
        for (std::size_t index = 0; index < list.size; ++index) {
            // Each element is produced from the list by index and written before the next one is
            // requested.
            const Json::Value element = list.element(index);
            NextLine(first, depth + 1);
            if (!WriteValue(element, depth + 1, true)) return false;
        }
        CloseBlock(']', depth);
        return true;
    }

    void OpenBlock(char bracket, unsigned int depth, bool onNewLine) {
        if (!onNewLine) out_.NewLine(depth);
        out_.Put(bracket);
    }
    void NextLine(bool& first, unsigned int depth) {
        // A comma ends the previous element or member, and the next one starts on a new line at
        // `depth`.
        if (!first) out_.Put(',');
        first = false;
        out_.NewLine(depth);
    }
    void CloseBlock(char bracket, unsigned int depth) {
        // The closing bracket goes on its own line at the block's depth, one tab less than its
        // contents.
        out_.NewLine(depth);
        out_.Put(bracket);
    }

    TextOut out_;
    // Pointers into the vector given to the constructor.
    ListsHere rootLists_;  // the lists with elements
};

}  // namespace

// Walks every array element and object member, stopping at the first comment found.
bool HasComments(const Json::Value& value) {
    if (HasOwnComment(value)) return true;
    if (!value.isArray() && !value.isObject()) return false;
    for (const Json::Value& child : value) {
        if (HasComments(child)) return true;
    }
    return false;
}

JsonWriteResult WriteJsonText(std::streambuf& out, const Json::Value& value, const std::vector<StreamedList>* lists) {
    // A fresh Writer per call, so no buffer or failure state carries over between documents.
    return Writer(out, lists).Write(value);
}

}  // namespace vorn
