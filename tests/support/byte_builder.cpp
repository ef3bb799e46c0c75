/*
 * Writes fields into the fixed-size, zero-filled buffer. Every setter first calls Check, which
 * throws before any byte changes, and then either stores little-endian integers byte by byte or
 * copies text and raw bytes in.
 */
#include "byte_builder.h"

#include <algorithm>
#include <stdexcept>

namespace vorn_test {

void ByteBuilder::Check(std::size_t offset, std::size_t width) const {
    // Offset is tested on its own before width is compared with size minus offset, so a huge
    // offset or width cannot wrap the sum. An offset equal to the size with width 0 passes.
    if (offset > bytes_.size() || width > bytes_.size() - offset) {
        throw std::out_of_range("ByteBuilder: " + std::to_string(width) + " bytes at offset " +
                                std::to_string(offset) + " do not fit in " + std::to_string(bytes_.size()));
    }
}

ByteBuilder& ByteBuilder::Le(std::size_t offset, uint64_t value, std::size_t width) {
    Check(offset, width);
    // Byte i takes bits 8i to 8i+7 of the value: 0x1234 at width 2 gives 0x34 and then 0x12. Bits
    // above the width are dropped.
    for (std::size_t i = 0; i < width; ++i) bytes_[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    return *this;
}

ByteBuilder& ByteBuilder::Le128(std::size_t offset, uint64_t low, uint64_t high) {
    // All 16 bytes are checked up front, so a field running past the end fails before its low half
    // is written.
    Check(offset, 16);
    Le(offset, low, 8);
    return Le(offset + 8, high, 8);
}

ByteBuilder& ByteBuilder::Le128(std::size_t offset, const boost::multiprecision::uint128_t& value) {
    // Splits the value into its two 64-bit halves: 2^64 + 5 gives low 5 and high 1.
    const uint64_t low = static_cast<uint64_t>(value & 0xFFFFFFFFFFFFFFFFull);
    const uint64_t high = static_cast<uint64_t>(value >> 64);
    return Le128(offset, low, high);
}

ByteBuilder& ByteBuilder::Text(std::size_t offset, const std::string& text, std::size_t width, char pad) {
    // A text longer than width is written whole. "S123" with width 20 fills 20 bytes (4 of text,
    // 16 of pad), and with width 0 it fills just its 4.
    const std::size_t total = std::max(width, text.size());
    Check(offset, total);
    std::copy(text.begin(), text.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
    std::fill(bytes_.begin() + static_cast<std::ptrdiff_t>(offset + text.size()),
              bytes_.begin() + static_cast<std::ptrdiff_t>(offset + total), static_cast<uint8_t>(pad));
    return *this;
}

ByteBuilder& ByteBuilder::Raw(std::size_t offset, const std::vector<uint8_t>& bytes) {
    Check(offset, bytes.size());
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
    return *this;
}

ByteBuilder& ByteBuilder::Fill(std::size_t offset, std::size_t count, uint8_t value) {
    Check(offset, count);
    std::fill_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), count, value);
    return *this;
}

}  // namespace vorn_test
