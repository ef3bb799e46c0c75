// Value-formatting templates, text helpers and the PCI vendor lookup.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vorn_definitions.h"

using namespace vorn;

// Digit groups are counted from the right end of the digits, so the minus sign never forms a group
// of its own: -123456 gives "-123,456" and not "-,123,456". The most negative int has a magnitude
// one past INT_MAX, yet it still prints in full as "-2,147,483,648".
TEST(Formatting, NumberStringGroupsThreeDigitsNeverAfterMinus) {
    // Every call runs while the array is built, before any comparison is made, so each row holds a
    // finished text next to the text it should equal.
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {ToNumberString(0), "0"},
        {ToNumberString(999), "999"},
        {ToNumberString(1000), "1,000"},
        {ToNumberString(4294967295u), "4,294,967,295"},
        {ToNumberString(18446744073709551615ull), "18,446,744,073,709,551,615"},
        {ToNumberString(static_cast<unsigned char>(255)), "255"},
        {ToNumberString(static_cast<unsigned short>(65535)), "65,535"},
        {ToNumberString(-273), "-273"},
        {ToNumberString(-1000), "-1,000"},
        {ToNumberString(-123456), "-123,456"},
        {ToNumberString(-12), "-12"},
        {ToNumberString(std::numeric_limits<int>::min()), "-2,147,483,648"},
    };
    // A failing row shows both texts, and that is enough to tell which call it came from.
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

// The digit count sets the width in both directions. Fewer digits than the value needs keep only
// the lowest ones: 0x1234 with 1 digit gives "0x4", and 0x1FF with 2 gives "0xFF". A count of 0
// leaves just "0x". Letters come out upper case whatever case the literal used.
TEST(Formatting, HexStringFixedDigitsUpperCase) {
    EXPECT_EQ(ToHexString(static_cast<unsigned char>(0xC5), 2), "0xC5");
    EXPECT_EQ(ToHexString(static_cast<unsigned short>(0x1F), 4), "0x001F");
    EXPECT_EQ(ToHexString(static_cast<unsigned short>(0x1234), 1), "0x4");
    EXPECT_EQ(ToHexString(static_cast<unsigned short>(0x00C5), 1), "0x5");
    EXPECT_EQ(ToHexString(0x1FFu, 2), "0xFF");
    EXPECT_EQ(ToHexString(0x8086u, 0), "0x");
    EXPECT_EQ(ToHexString(0xFEDCBA9876543210ull, 16), "0xFEDCBA9876543210");
    // More digits than the value has: leading zeros, no undefined shift.
    EXPECT_EQ(ToHexString(static_cast<unsigned char>(0xAB), 20), "0x000000000000000000AB");
}

// Only the value 1 reads as the positive word. A non-zero 2 or 3 gives the negative one, so a
// caller must pass a single bit that is already masked and shifted down to bit 0.
TEST(Formatting, FlagWordsOnlyForExactlyOne) {
    EXPECT_EQ(ToSupported(1), "Supported");
    EXPECT_EQ(ToSupported(0), "Not Supported");
    EXPECT_EQ(ToSupported(2u), "Not Supported");
    EXPECT_EQ(ToYes(static_cast<unsigned char>(1)), "Yes");
    EXPECT_EQ(ToYes(3u), "No");
    EXPECT_EQ(ToEnabled(1u), "Enabled");
    EXPECT_EQ(ToEnabled(2u), "Disabled");
}

// The power is written as a plain integer without commas, even past 64 bits: 2^64 prints as
// 18446744073709551616. For 255 only the leading digits are checked, because rfind at position 0
// can match only a prefix of the long result.
TEST(Formatting, PowerOfTwoHasNoSeparators) {
    EXPECT_EQ(ToPowerOfTwo(static_cast<unsigned char>(0)), "0 (2^0=1)");
    EXPECT_EQ(ToPowerOfTwo(static_cast<unsigned char>(9)), "9 (2^9=512)");
    EXPECT_EQ(ToPowerOfTwo(20u), "20 (2^20=1048576)");
    EXPECT_EQ(ToPowerOfTwo(31u), "31 (2^31=2147483648)");
    EXPECT_EQ(ToPowerOfTwo(static_cast<unsigned char>(64)), "64 (2^64=18446744073709551616)");
    const std::string largest = ToPowerOfTwo(static_cast<unsigned char>(255));
    EXPECT_EQ(largest.rfind("255 (2^255=5789604461865809771178549250434395392663499233282028201972879200395656481996", 0), 0u);
}

// The seconds are cut to three decimals, not rounded: 999 uS is 0.000999 sec and shows as 0.000,
// not 0.001. To4KibString multiplies by 4, and the top 32-bit value gives 17,179,869,180, which
// does not fit in 32 bits, so the product must be formed in a wider type.
TEST(Formatting, MicrosecondsAnd4KiBUnits) {
    EXPECT_EQ(ToMicroSecondString(0u), "0 uS (0.000 sec)");
    EXPECT_EQ(ToMicroSecondString(999u), "999 uS (0.000 sec)");
    EXPECT_EQ(ToMicroSecondString(1500000u), "1,500,000 uS (1.500 sec)");
    EXPECT_EQ(ToMicroSecondString(4294967295u), "4,294,967,295 uS (4,294.967 sec)");
    EXPECT_EQ(To4KibString(0u), "0 (0 KiB)");
    EXPECT_EQ(To4KibString(256u), "256 (1,024 KiB)");
    EXPECT_EQ(To4KibString(4294967295u), "4,294,967,295 (17,179,869,180 KiB)");
}

// The value is first rounded to six decimals and then cut to the asked count. 2.99999 at 1 decimal
// gives "2.9", a cut. 1.9999999 becomes 2.000000 in the six-decimal step and so gives "2.000".
// Asking for 9 decimals still yields only six, and negative values are grouped after the sign.
TEST(Formatting, FloatNumberStringCutsAfterSixDecimalRounding) {
    EXPECT_EQ(ToFloatNumberString(1234567.891, 3), "1,234,567.891");
    EXPECT_EQ(ToFloatNumberString(2.99999, 1), "2.9");
    EXPECT_EQ(ToFloatNumberString(1.9999999, 3), "2.000");
    EXPECT_EQ(ToFloatNumberString(-1234.5, 1), "-1,234.5");
    EXPECT_EQ(ToFloatNumberString(-123.5, 1), "-123.5");
    EXPECT_EQ(ToFloatNumberString(-123456.75, 1), "-123,456.7");
    EXPECT_EQ(ToFloatNumberString(-100, 3), "-100.000");
    EXPECT_EQ(ToFloatNumberString(1234.5, 3), "1,234.500");
    EXPECT_EQ(ToFloatNumberString(0.5, 6), "0.500000");
    EXPECT_EQ(ToFloatNumberString(0.5, 9), "0.500000");
}

// Non-finite values skip grouping and come out as std::to_string writes them. NaN is compared with
// std::to_string's own text, because the spelling and sign of NaN in that text depend on the C
// library.
TEST(Formatting, FloatNumberStringOfNonFiniteValuesIsTheStreamText) {
    EXPECT_EQ(ToFloatNumberString(std::numeric_limits<double>::infinity(), 1), "inf");
    EXPECT_EQ(ToFloatNumberString(-std::numeric_limits<double>::infinity(), 3), "-inf");
    EXPECT_EQ(ToFloatNumberString(std::nan(""), 1), std::to_string(std::nan("")));
    EXPECT_EQ(ToFloatNumberString(-std::nan(""), 3), std::to_string(-std::nan("")));
}

// The input is taken as kelvin with a whole-degree offset of 273: 343 gives 70 C and 0 gives -273
// C. The top 16-bit value, 65535, gives 65,262 C, grouped like any other number.
TEST(Formatting, TemperatureIsSignedCelsius) {
    EXPECT_EQ(ToTemp(343), "70 C");
    EXPECT_EQ(ToTemp(273), "0 C");
    EXPECT_EQ(ToTemp(0), "-273 C");
    EXPECT_EQ(ToTemp(65535), "65,262 C");
}

// Only the ends are trimmed, so the inner space stays. Empty and all-blank inputs both end up
// empty.
TEST(TextHelpers, TrimRemovesOuterWhiteSpaceOnly) {
    std::string text = " \t\n two words \r\n\v\f";
    Trim(text);
    EXPECT_EQ(text, "two words");
    std::string empty;
    Trim(empty);
    EXPECT_EQ(empty, "");
    std::string blank = " \t \n";
    Trim(blank);
    EXPECT_EQ(blank, "");
    std::string high = "\xA0\xFFx\xA0";  // bytes above 7Fh are not white space
    Trim(high);
    EXPECT_EQ(high, "\xA0\xFFx\xA0");
}

// Every comma goes, leading and trailing ones too. The case helpers change only ASCII letters, so
// the byte C4h passes through both calls unchanged.
TEST(TextHelpers, RemoveCommasAndCase) {
    std::string number = ",1,234,567,";
    RemoveCommas(number);
    EXPECT_EQ(number, "1234567");
    std::string mixed = "Ab\xC4z";
    UpperCase(mixed);
    EXPECT_EQ(mixed, "AB\xC4Z");
    LowerCase(mixed);
    EXPECT_EQ(mixed, "ab\xC4z");
}

// A length of 0 counts as all zeros. The length alone bounds the scan, so the set byte at index 7
// is not seen when the length is 7.
TEST(TextHelpers, AllZeros) {
    unsigned char data[8] = {};
    EXPECT_TRUE(AllZeros(data, 0));
    EXPECT_TRUE(AllZeros(data, sizeof(data)));
    data[7] = 1;
    EXPECT_FALSE(AllZeros(data, sizeof(data)));
    EXPECT_TRUE(AllZeros(data, 7));
}

// An ID matches only as an exact text. "0X" with lower-case hex digits still finds its vendor, but
// a trailing newline, "N/A", a bare "0" or an empty text all give "Unknown".
TEST(TextHelpers, LookupPciVendor) {
    const struct {
        std::string id;
        std::string vendor;
    } cases[] = {
        {"0x144d", "Samsung"}, {"0X15b7", "Sandisk"},  {"0x8086", "Intel"}, {"0x1234", "Unknown"},
        {"0x144d\n", "Unknown"}, {"N/A", "Unknown"}, {"0", "Unknown"},   {"", "Unknown"},
    };
    for (const auto& c : cases) {
        // The argument is a copy, so the check that follows can show that the lookup leaves its
        // argument unchanged.
        const std::string id = c.id;
        EXPECT_EQ(LookupPciVendor(id), c.vendor) << c.id;
        EXPECT_EQ(id, c.id);
    }
}

// APPHEADER_LINE is 128 dashes. BUILD_DATE has the fixed 19-character form YYYY/MM/DD HH:MM:SS,
// checked position by position. ALL_NAMESPACES has all 32 bits set.
TEST(SharedConstants, ApplicationStrings) {
    EXPECT_EQ(APPHEADER_LINE.size(), 128u);
    EXPECT_EQ(APPHEADER_LINE.find_first_not_of('-'), std::string::npos);
    ASSERT_EQ(BUILD_DATE.size(), 19u);
    for (size_t i = 0; i < BUILD_DATE.size(); ++i) {
        const char c = BUILD_DATE[i];
        if (i == 4 || i == 7) {
            EXPECT_EQ(c, '/');
        } else if (i == 10) {
            EXPECT_EQ(c, ' ');
        } else if (i == 13 || i == 16) {
            EXPECT_EQ(c, ':');
        } else {
            EXPECT_TRUE(c >= '0' && c <= '9') << BUILD_DATE;
        }
    }
    EXPECT_EQ(APP_NAME, "quorvex");
    EXPECT_EQ(APP_VERSION, "0.9.8.0");
    EXPECT_EQ(ALL_NAMESPACES, 0xFFFFFFFFu);
}
