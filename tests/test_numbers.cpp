// 128-bit numbers and number parsing.
#include <gtest/gtest.h>

#include <array>

#include "vorn.h"

using namespace vorn;
using boost::multiprecision::cpp_bin_float_quad;
using boost::multiprecision::int128_t;
using boost::multiprecision::uint128_t;

TEST(BigNumbers, SixteenBytesLittleEndian) {
    // Seventeen bytes, so that the sixteen read from data() + 1 stay inside the array.
    std::array<unsigned char, 17> bytes{};
    bytes[1] = 1;  // an odd address: no alignment assumed
    EXPECT_EQ(ToBigNumberString(To128bitNumber(bytes.data() + 1)), "1");
    bytes = {};
    // Only byte 8 is set, which gives 2^64: the bytes are read least significant first.
    bytes[8] = 1;
    EXPECT_EQ(ToBigNumberString(To128bitNumber(bytes.data())), "18,446,744,073,709,551,616");
    // All sixteen bytes at 0xFF give 2^128 - 1, the largest value.
    bytes.fill(0xFF);
    EXPECT_EQ(ToBigNumberString(To128bitNumber(bytes.data())),
              "340,282,366,920,938,463,463,374,607,431,768,211,455");
}

// Digits are grouped in threes from the right with commas; no comma ever follows the minus sign,
// as -100 shows.
TEST(BigNumbers, SignedTextsNeverGroupAfterMinus) {
    EXPECT_EQ(ToBigNumberString(int128_t(0)), "0");
    EXPECT_EQ(ToBigNumberString(int128_t(-100)), "-100");
    EXPECT_EQ(ToBigNumberString(int128_t(-1000)), "-1,000");
    EXPECT_EQ(ToBigNumberString(int128_t(-123456)), "-123,456");
    EXPECT_EQ(ToBigNumberString(uint128_t(999)), "999");
}

TEST(BigNumbers, FloatTextsAreRounded) {
    // Values are rounded to the decimals asked for: 1234.5678 with one decimal gives 1,234.6, and
    // 1234566.5 with none gives 1,234,567.
    EXPECT_EQ(ToBigFloatNumberString(cpp_bin_float_quad("1234.5678"), 1), "1,234.6");
    EXPECT_EQ(ToBigFloatNumberString(cpp_bin_float_quad(0), 3), "0.000");
    EXPECT_EQ(ToBigFloatNumberString(cpp_bin_float_quad("-123456.25"), 1), "-123,456.2");
    EXPECT_EQ(ToBigFloatNumberString(cpp_bin_float_quad("1234566.5"), 0), "1,234,567");
    EXPECT_EQ(ToBigFloatNumberString(cpp_bin_float_quad("-1234.4"), 0), "-1,234");
    const cpp_bin_float_quad infinity = std::numeric_limits<cpp_bin_float_quad>::infinity();
    // Infinity is printed without grouping and begins with "inf".
    EXPECT_EQ(ToBigFloatNumberString(infinity, 3).find(','), std::string::npos);
    EXPECT_EQ(ToBigFloatNumberString(infinity, 3).find("inf"), 0u);
}

TEST(NumberParsing, LongDouble) {
    long double value = -1;
    // Leading and trailing white space, commas and a trailing unit are ignored.
    EXPECT_TRUE(ToLongDouble("  1,234.5 GB \n", value));
    EXPECT_EQ(value, 1234.5L);
    value = 7;
    for (const char* text : {"N/A", "Not Supported", "", "   ", "1e999999"}) {
        // Each refusal leaves the output at 7; "1e999999" is refused as out of range.
        EXPECT_FALSE(ToLongDouble(text, value)) << text;
        EXPECT_EQ(value, 7) << text;
    }
    EXPECT_TRUE(ToLongDouble("-2.5e3 C", value));
    EXPECT_EQ(value, -2500);
}

TEST(NumberParsing, LongLong) {
    long long value = 0;
    // The fraction is cut off, not rounded: 12.9 gives 12.
    EXPECT_TRUE(ToLongLong("12.9", value));
    EXPECT_EQ(value, 12);
    EXPECT_TRUE(ToLongLong("-5", value));
    EXPECT_EQ(value, -5);
    EXPECT_TRUE(ToLongLong("0x1F", value));
    // Parsing stops at the "x", so a hexadecimal text yields 0 and still counts as success.
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(ToLongLong("1,234,567 bytes", value));
    EXPECT_EQ(value, 1234567);
    value = 3;
    // 2^63 is one past the largest long long and is refused.
    EXPECT_FALSE(ToLongLong("9223372036854775808", value));
    EXPECT_FALSE(ToLongLong("N/A", value));
    EXPECT_EQ(value, 3);
    const std::string text = " 1,000 ";
    EXPECT_TRUE(ToLongLong(text, value));
    // The input text is left as it was.
    EXPECT_EQ(text, " 1,000 ");
}
