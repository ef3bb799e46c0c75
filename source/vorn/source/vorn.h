// Utilities of the library: 128-bit numbers and number parsing, time texts,
// JSON files and the hex dump, trace level.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/multiprecision/cpp_bin_float.hpp>
#include <boost/multiprecision/cpp_int.hpp>
#include <json/json.h>

#include "vorn_definitions.h"
#include "wait_clock.h"

namespace vorn {

// Little-endian unsigned value of `width` bytes (0 to 8) at `offset` of a
// buffer of `size` bytes. Throws std::out_of_range when the field does not lie
// wholly inside the buffer.
inline uint64_t LittleEndianAt(const unsigned char* data, std::size_t size, std::size_t offset,
                               std::size_t width) {
    if (width > 8 || offset > size || width > size - offset) {
        throw std::out_of_range("Field at byte " + std::to_string(offset) + " of " + std::to_string(width) +
                                " bytes lies outside a structure of " + std::to_string(size) + " bytes");
    }
    uint64_t value = 0;
    for (std::size_t i = width; i > 0; --i) {
        value = (value << 8) | data[offset + i - 1];
    }
    return value;
}

// A structure the drive returned, as raw bytes in the NVMe layout (multi-byte
// fields little-endian), read only through bounds-checked accessors: a field
// that does not lie wholly inside the structure throws std::out_of_range.
// A new object is all zero. The raw NVMe structures derive from it with their
// length, so that each is exactly that many bytes.
template <std::size_t Length>
struct RawStructure {
    static constexpr std::size_t LENGTH = Length;
    unsigned char raw[Length] = {};

    uint8_t U8(std::size_t offset) const { return static_cast<uint8_t>(LittleEndianAt(raw, Length, offset, 1)); }
    uint16_t U16(std::size_t offset) const { return static_cast<uint16_t>(LittleEndianAt(raw, Length, offset, 2)); }
    uint32_t U32(std::size_t offset) const { return static_cast<uint32_t>(LittleEndianAt(raw, Length, offset, 4)); }
    uint64_t U64(std::size_t offset) const { return LittleEndianAt(raw, Length, offset, 8); }
    // Bit `bit` of the little-endian field that starts at `offset` (0 or 1).
    unsigned int Bit(std::size_t offset, unsigned int bit) const { return (U8(offset + bit / 8) >> (bit % 8)) & 1u; }
    // The `length` bytes at `offset`.
    const unsigned char* Bytes(std::size_t offset, std::size_t length) const {
        if (offset > Length || length > Length - offset) {
            throw std::out_of_range("Bytes " + std::to_string(offset) + " to " + std::to_string(offset + length) +
                                    " lie outside a structure of " + std::to_string(Length) + " bytes");
        }
        return raw + offset;
    }
};

// 128-bit numbers -------------------------------------------------------------
// The 16 bytes little-endian, the first 8 bytes being the low half.
boost::multiprecision::uint128_t To128bitNumber(const unsigned char* bytes);
std::string ToBigNumberString(const boost::multiprecision::uint128_t& value);
std::string ToBigNumberString(const boost::multiprecision::int128_t& value);
std::string ToBigFloatNumberString(const boost::multiprecision::cpp_bin_float_quad& value, int precision);

// Number parsing: trims and removes ',' from a copy of text, then reads the
// leading number. False (value unchanged) when no number begins the text.
bool ToLongDouble(std::string text, long double& value);
bool ToLongLong(std::string text, long long& value);

// Time texts ------------------------------------------------------------------
// Now as "%F %T.mmm", then " DST" (local, daylight saving) or " UTC".
std::string GetTimestamp(bool utc);
std::string MillisecondsToDate(unsigned long long ms);
std::string MillisecondsToTimeString(double ms, unsigned int precision);
// The time from start, a SteadyNow() reading, to SteadyNow() now: a duration
// on the monotonic clock, never shifted by a step of the system clock.
std::string GetHiResDiffTimeString(SteadyTime start, int precision);
uint64_t TimestampToMilliseconds(const std::string& timestamp);
std::string GetTimeDateString();
std::string GetSystemDiffTimeString(const std::string& timestamp, int precision, unsigned long long& elapsed);

// JSON files and hex dump -----------------------------------------------------
// Written whole or not at all: the text is streamed (never held whole in
// memory) into a temporary file in the same directory, which is renamed over
// the target. The bytes are those of the default Json::StreamWriterBuilder.
void WriteJsonFile(const std::string& path, const Json::Value& value);

// A list of a document that is kept outside it, in a form of the caller's,
// and made element by element only while the document is written: the
// document holds the list as an empty array at `path`, the member names from
// the root down through objects ({"read details", "sample"}). The file's bytes
// are those of the document with the elements in the list.
struct StreamedList {
    std::vector<std::string> path;
    std::size_t size = 0;
    // Element `index`. The writer asks for 0, 1, 2 and on in order, and may
    // start over from 0 (a document with comments is written a second time).
    std::function<Json::Value(std::size_t index)> element;
};
// Throws VornError when value does not hold an empty array at the path of
// every list, or two lists share a path (nothing is written then).
void WriteJsonFile(const std::string& path, const Json::Value& value, const std::vector<StreamedList>& lists);
void WriteJsonFile(const std::string& path, const Json::Value& value, const StreamedList& list);
void ReadJsonFile(const std::string& path, Json::Value& value);
void ConvertStringToJson(const std::string& text, Json::Value& value);
// 16 bytes a line, 105 characters each.
void FormatHexData(const unsigned char* data, uint32_t length, Json::Value& out);
inline void FormatHexData(const char* data, uint32_t length, Json::Value& out) {
    FormatHexData(reinterpret_cast<const unsigned char*>(data), length, out);
}

// Trace level of both loggers -------------------------------------------------
void TraceLogDebug(std::string file, unsigned int line);
void TraceLogVerbose(std::string file, unsigned int line);
void TraceLogInfo(std::string file, unsigned int line);

}  // namespace vorn
