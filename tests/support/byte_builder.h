// Byte fixtures for raw NVMe structures: a zero-filled buffer of fixed size
// with little-endian fields and ASCII texts put at byte offsets.
//
//   std::vector<uint8_t> id = vorn_test::ByteBuilder(4096)
//       .Le16(0, 0x144D)                  // VID
//       .Text(4, "S123", 20)              // SN, blank-padded to 20 bytes
//       .Le32(80, 0x00010400)             // VER 1.4
//       .Le128(280, 1000204886016)        // TNVMCAP
//       .Bytes();
//
// Every setter writes exactly its width and throws std::out_of_range when the
// field would not fit in the buffer, so a wrong offset fails the test loudly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/multiprecision/cpp_int.hpp>

namespace vorn_test {

class ByteBuilder {
public:
    explicit ByteBuilder(std::size_t size) : bytes_(size, 0) {}

    ByteBuilder& Le8(std::size_t offset, uint8_t value) { return Le(offset, value, 1); }
    ByteBuilder& Le16(std::size_t offset, uint16_t value) { return Le(offset, value, 2); }
    ByteBuilder& Le32(std::size_t offset, uint32_t value) { return Le(offset, value, 4); }
    ByteBuilder& Le64(std::size_t offset, uint64_t value) { return Le(offset, value, 8); }
    // 16 bytes: low is bytes 0-7, high bytes 8-15.
    ByteBuilder& Le128(std::size_t offset, uint64_t low, uint64_t high = 0);
    ByteBuilder& Le128(std::size_t offset, const boost::multiprecision::uint128_t& value);

    // The text's bytes; when width is larger than the text, the rest up to
    // width is filled with pad (blanks, as Identify texts are padded).
    ByteBuilder& Text(std::size_t offset, const std::string& text, std::size_t width = 0, char pad = ' ');
    // Raw bytes as given.
    ByteBuilder& Raw(std::size_t offset, const std::vector<uint8_t>& bytes);
    // count bytes of one value.
    ByteBuilder& Fill(std::size_t offset, std::size_t count, uint8_t value);

    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    std::size_t Size() const { return bytes_.size(); }
    operator const std::vector<uint8_t>&() const { return bytes_; }

private:
    ByteBuilder& Le(std::size_t offset, uint64_t value, std::size_t width);
    void Check(std::size_t offset, std::size_t width) const;
    std::vector<uint8_t> bytes_;
};

}  // namespace vorn_test
