// The byte layout of fuzz inputs: a reader that the targets take their inputs
// apart with, and a writer that builds seed inputs in the same layout.
//
// Fields are taken from the front, little-endian; a field that runs past the
// end of the input reads as 0 (so every byte string is a valid input). The
// rest of the input, after the fields a target takes, is usually what the
// drive or the file holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorn_fuzz {

class FuzzReader {
public:
    FuzzReader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    uint8_t U8() { return static_cast<uint8_t>(Le(1)); }
    uint16_t U16() { return static_cast<uint16_t>(Le(2)); }
    uint32_t U32() { return static_cast<uint32_t>(Le(4)); }
    // Up to `count` bytes (fewer at the end of the input).
    std::vector<uint8_t> Bytes(std::size_t count) {
        const std::size_t n = count < Remaining() ? count : Remaining();
        std::vector<uint8_t> bytes(data_ + offset_, data_ + offset_ + n);
        offset_ += n;
        return bytes;
    }
    // The text up to the next `separator` byte (which is skipped), or up to
    // the end of the input.
    std::string Text(char separator) {
        std::string text;
        while (offset_ < size_ && data_[offset_] != static_cast<uint8_t>(separator)) {
            text.push_back(static_cast<char>(data_[offset_++]));
        }
        if (offset_ < size_) ++offset_;
        return text;
    }
    std::vector<uint8_t> Rest() { return Bytes(Remaining()); }
    std::size_t Remaining() const { return size_ - offset_; }

private:
    uint64_t Le(std::size_t width) {
        uint64_t value = 0;
        for (std::size_t i = 0; i < width && offset_ < size_; ++i) {
            value |= static_cast<uint64_t>(data_[offset_++]) << (8 * i);
        }
        return value;
    }

    const uint8_t* data_;
    std::size_t size_;
    std::size_t offset_ = 0;
};

class FuzzWriter {
public:
    FuzzWriter& U8(uint8_t value) { return Le(value, 1); }
    FuzzWriter& U16(uint16_t value) { return Le(value, 2); }
    FuzzWriter& U32(uint32_t value) { return Le(value, 4); }
    FuzzWriter& Bytes(const std::vector<uint8_t>& bytes) {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    FuzzWriter& Text(const std::string& text, char separator) {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        bytes_.push_back(static_cast<uint8_t>(separator));
        return *this;
    }
    const std::vector<uint8_t>& Data() const { return bytes_; }

private:
    FuzzWriter& Le(uint64_t value, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i) bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    std::vector<uint8_t> bytes_;
};

}  // namespace vorn_fuzz
