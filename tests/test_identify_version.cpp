// NVMe version gates, version texts and identifier texts.
#include <gtest/gtest.h>

#include "vorn_nvme.h"

namespace {

// Each of bits 23:16, 15:8 and 7:0 is printed as an unsigned decimal, joined by dots. For example,
// 0x00FF8081 gives 255, 0x80 = 128 and 0x81 = 129, never negative. Bits from 24 upward are
// dropped.
TEST(NvmeVersion, TextOfEachByteUnsigned) {
    const struct {
        unsigned long value;
        const char* text;
    } cases[] = {
        {0x00010400ul, "1.4.0"},   {0x00010201ul, "1.2.1"}, {0x00020000ul, "2.0.0"},
        {0x00000000ul, "0.0.0"},   {0x00010300ul, "1.3.0"}, {0x0001FFFFul, "1.255.255"},
        {0xFF010400ul, "1.4.0"},   // bits 31:24 are not part of the text
        {0x00FF8081ul, "255.128.129"},
        {0x100010400ul, "1.4.0"},  // nor anything above bit 31
    };
    // The value is streamed in hex into the failure message, so a failing case is easy to find.
    for (const auto& c : cases) EXPECT_EQ(vorn::GetNvmeVersion(c.value), c.text) << std::hex << c.value;
}

TEST(NvmeVersion, GatesLiftTheHighestVersionOnlyWhenTheyPass) {
    using Gate = bool (*)(unsigned int, unsigned int&, unsigned long long);
    // A gate passes when the version reaches its level or the field is non-zero. On a pass,
    // highest is raised to the gate's level but never lowered. On a fail, highest is left as it
    // was. For example, version 0x00020000 with highest 0 passes 1.4 and sets highest to
    // 0x00010400, the gate's level, not 2.0.
    const struct {
        Gate gate;
        unsigned int version;
        unsigned int highestBefore;
        unsigned long long field;
        bool passes;
        unsigned int highestAfter;
    } cases[] = {
        {vorn::IsVersion1p4, 0x00010400u, 0x00010201u, 0, true, 0x00010400u},
        {vorn::IsVersion1p4, 0x00010400u, 0x00010400u, 0, true, 0x00010400u},
        {vorn::IsVersion1p4, 0x000103FFu, 0x000103FFu, 0, false, 0x000103FFu},
        {vorn::IsVersion1p4, 0x00010300u, 0x00010300u, 1, true, 0x00010400u},
        {vorn::IsVersion1p4, 0x00010300u, 0x00020000u, 1, true, 0x00020000u},  // never lowered
        {vorn::IsVersion1p4, 0x00010201u, 0x00010201u, 1ull << 40, true, 0x00010400u},  // 64-bit field
        {vorn::IsVersion1p4, 0x00020000u, 0, 0, true, 0x00010400u},
        {vorn::IsVersion1p3, 0x00010201u, 0x00010201u, 0, false, 0x00010201u},
        {vorn::IsVersion1p3, 0x00010201u, 0x00010201u, 2, true, 0x00010300u},
        {vorn::IsVersion1p3, 0x00010300u, 0x00010300u, 0, true, 0x00010300u},
        {vorn::IsVersion1p3, 0x00010201u, 0x00010400u, 1, true, 0x00010400u},
    };
    for (const auto& c : cases) {
        unsigned int highest = c.highestBefore;
        // Both the pass result and the updated highest value are checked for every case.
        EXPECT_EQ(c.gate(c.version, highest, c.field), c.passes) << std::hex << c.version << " " << c.field;
        EXPECT_EQ(highest, c.highestAfter) << std::hex << c.version << " " << c.field;
    }
}

// Hex digits come out lowercase.
TEST(IdentifierTexts, ByteOrderSeparatorsAndLength) {
    const unsigned char counting[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                        0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};
    const unsigned char fguid[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                     0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    const unsigned char eui[8] = {0x00, 0x25, 0x38, 0x5A, 0x91, 0xB0, 0x12, 0x34};
    const unsigned char oui[3] = {0xE4, 0xD2, 0x5C};
    const unsigned char zeros[16] = {};

    // FGUID is the first 3 bytes, a dash, then the other 13 bytes: 6 + 1 + 26 = 33 characters.
    EXPECT_EQ(vorn::GetFguid(fguid), "001122-33445566778899aabbccddeeff");
    EXPECT_EQ(vorn::GetFguid(zeros), "000000-" + std::string(26, '0'));
    // EUI-64 is 3 bytes, a dash, then 5 bytes: 6 + 1 + 10 = 17 characters.
    EXPECT_EQ(vorn::GetEuid(eui), "002538-5a91b01234");
    // NGUID is split 8, 3 and 5 bytes: 16 + 1 + 6 + 1 + 10 = 34 characters.
    EXPECT_EQ(vorn::GetNguid(counting), "0001020304050607-08090a-0b0c0d0e0f");
    // The OUI bytes are printed in reverse order, with a dash between each byte: 3 × 2 + 2 = 8
    // characters.
    EXPECT_EQ(vorn::GetIeeeOui(oui), "5c-d2-e4");
    EXPECT_EQ(vorn::GetFguid(fguid).size(), 33u);
    EXPECT_EQ(vorn::GetEuid(eui).size(), 17u);
    EXPECT_EQ(vorn::GetNguid(counting).size(), 34u);
    EXPECT_EQ(vorn::GetIeeeOui(oui).size(), 8u);
}

}  // namespace
