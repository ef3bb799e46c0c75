// The decoders' common shape: a raw structure is decoded by a table of rows,
// each naming a parameter, the field it shows, when it is written and how its
// value is written. Shared by every decoder of Identify data, log pages and
// features.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include <json/json.h>

#include "vorn.h"
#include "vorn_log.h"
#include "vorn_nvme.h"

namespace vorn {

// A field of a structure: `count` bits from bit `shift` of the little-endian
// value of `width` bytes at `offset`. Width 0 marks a row whose value text
// reads the bytes itself (texts, identifiers, 128-bit numbers).
struct Field {
    uint32_t offset;
    uint8_t width;
    uint8_t shift;
    uint8_t count;
};

constexpr Field Whole(uint32_t offset, uint8_t width) { return {offset, width, 0, static_cast<uint8_t>(8 * width)}; }
constexpr Field Bit(uint32_t offset, uint8_t bit) { return {offset + bit / 8u, 1, static_cast<uint8_t>(bit % 8), 1}; }
constexpr Field Bits(uint32_t offset, uint8_t width, uint8_t shift, uint8_t count) {
    return {offset, width, shift, count};
}
constexpr Field NO_FIELD{0, 0, 0, 0};

// The value of `field` in the `size` bytes at `data` (0 for NO_FIELD); throws
// std::out_of_range when the field does not lie wholly inside.
inline uint64_t FieldValue(const unsigned char* data, std::size_t size, Field field) {
    if (field.width == 0) return 0;
    const uint64_t whole = LittleEndianAt(data, size, field.offset, field.width);
    const uint64_t mask = field.count >= 64 ? ~uint64_t{0} : (uint64_t{1} << field.count) - 1;
    return (whole >> field.shift) & mask;
}

// texts[value], the last text standing for every larger value.
inline std::string Choice(uint64_t value, std::initializer_list<const char*> texts) {
    const uint64_t last = texts.size() - 1;
    return *(texts.begin() + (value < last ? value : last));
}

// One parameter row of a decoder whose decoding state is `Context`: its
// dictionary name, the field it shows, when it is written and how its value
// is written. A Context provides `uint64_t Value(Field) const`.
template <typename Context>
struct DecodeRow {
    const char* name;
    Field field;
    bool (*condition)(Context&, uint64_t value);
    std::string (*format)(const Context&, uint64_t value);
};

template <typename Context>
bool Always(Context&, uint64_t) {
    return true;
}

// The decoding state of an Identify structure: the data, the controller's
// version and the highest detected version that the version gates raise.
template <typename Data>
struct GatedContext {
    const Data& data;
    unsigned int version;
    unsigned int& highestVersion;

    uint64_t Value(Field field) const { return FieldValue(data.raw, sizeof data.raw, field); }
    bool Gate13(uint64_t field) { return IsVersion1p3(version, highestVersion, field); }
    bool Gate14(uint64_t field) { return IsVersion1p4(version, highestVersion, field); }
};

// Row conditions: the row's own value passes the NVMe 1.3 / 1.4 gate.
template <typename Context>
bool Gate13(Context& context, uint64_t value) {
    return context.Gate13(value);
}
template <typename Context>
bool Gate14(Context& context, uint64_t value) {
    return context.Gate14(value);
}

// Adds every row whose condition holds, in table order.
template <typename Context, std::size_t N>
void AddRows(Context& context, const DecodeRow<Context> (&rows)[N], Json::Value& parameters) {
    for (const DecodeRow<Context>& row : rows) {
        const uint64_t value = context.Value(row.field);
        if (row.condition(context, value)) {
            AddParameter(parameters, row.name, row.format(context, value));
        }
    }
}

// Runs one step of a reader or decoder that must not throw: an exception is
// logged at error level as `failure` followed by its text ("Unknown exception"
// for one that is not a standard exception) and gives 1; otherwise the step's
// own result.
template <typename Step>
int RunGuarded(const std::string& failure, Step step) {
    try {
        return step();
    } catch (const std::exception& e) {
        VLOG_ERROR(failure + e.what());
    } catch (...) {
        VLOG_ERROR(failure + "Unknown exception");
    }
    return 1;
}

// The document's admin command list, made an array at once so that the
// record of a failed read reaches the verdict.
inline Json::Value& MetadataCommands(Json::Value& info) {
    Json::Value& commands = info["_metadata"]["commands"];
    if (commands.isNull()) commands = Json::Value(Json::arrayValue);
    return commands;
}

// The document's parameter entries, made an object at once.
inline Json::Value& ParameterEntries(Json::Value& info) {
    Json::Value& parameters = info["nvme"]["parameters"];
    if (parameters.isNull()) parameters = Json::Value(Json::objectValue);
    return parameters;
}

// Sets object[name] to the value text of every row whose condition holds, in
// table order: the members of a plain list entry (error log, self-test log and
// the like) rather than parameter entries.
template <typename Context, std::size_t N>
void AddMembers(Context& context, const DecodeRow<Context> (&rows)[N], Json::Value& object) {
    for (const DecodeRow<Context>& row : rows) {
        const uint64_t value = context.Value(row.field);
        if (row.condition(context, value)) object[row.name] = row.format(context, value);
    }
}

// The start of every error line of a log page that was not read or not
// decoded ("Failed to read log page 0x0D : "), followed by the reason: one
// form for the reader, the dispatcher and the decoders.
inline std::string LogPageFailurePrefix(unsigned int logId) {
    return "Failed to read log page " + ToHexString(logId, 2) + " : ";
}

// Whether the `bytesRead` bytes read of log page `logId` hold the `needed`
// bytes that its decoder reads; logs the failure when they do not.
inline bool LogPageHolds(unsigned int logId, uint64_t bytesRead, uint64_t needed) {
    if (bytesRead >= needed) return true;
    VLOG_ERROR(LogPageFailurePrefix(logId) + std::to_string(bytesRead) + " bytes read, " + std::to_string(needed) +
               " needed");
    return false;
}

// Value texts every decoding context shares. They are templates over the
// context, so a row of any decoder names them directly (the row's function
// pointer type picks the context).
template <typename C> std::string Supported(const C&, uint64_t v) { return ToSupported(v); }
template <typename C> std::string YesNo(const C&, uint64_t v) { return ToYes(v); }
template <typename C> std::string Plain(const C&, uint64_t v) { return std::to_string(v); }
template <typename C> std::string Number(const C&, uint64_t v) { return ToNumberString(static_cast<unsigned long long>(v)); }
// Widened first, so the largest field values never wrap.
template <typename C> std::string PlusOnePlain(const C&, uint64_t v) { return std::to_string(v + 1); }
template <typename C> std::string PlusOneNumber(const C&, uint64_t v) { return ToNumberString(static_cast<unsigned long long>(v + 1)); }
template <typename C> std::string Hex4(const C&, uint64_t v) { return ToHexString(static_cast<uint16_t>(v), 4); }
template <typename C> std::string PowerOfTwo(const C&, uint64_t v) { return ToPowerOfTwo(static_cast<unsigned int>(v)); }
// A Kelvin field of 16 bits in degrees Celsius.
template <typename C> std::string Temperature(const C&, uint64_t v) { return ToTemp(static_cast<uint16_t>(v)); }

// Texts several decoders share.
constexpr char NOT_REPORTED[] = "Not Reported";
constexpr char NOT_SUPPORTED[] = "Not Supported";

}  // namespace vorn
