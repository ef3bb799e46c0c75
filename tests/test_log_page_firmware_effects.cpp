// Firmware Slot Information (03h) and Commands Supported and Effects (05h)
// decoding on built pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "byte_builder.h"
#include "identify_image.h"
#include "log_capture.h"
#include "log_page_firmware_effects.h"
#include "raw_page.h"
#include "parameter_values.h"

using vorn_test::ByteBuilder;
using vorn_test::IdentifyImage;

namespace {

// Each helper wraps the built bytes in a RawPage with the given bytes-read count and runs one
// converter into info_. info_ is kept across calls in a test, so a later call overwrites or adds
// parameters unless the test resets info_ itself.
class FirmwareEffects : public testing::Test {
protected:
    // Runs once before any test of the suite, so the converters never run before
    // ExpandParameterInfo has been called.
    static void SetUpTestSuite() { vorn::ExpandParameterInfo(); }

    // Only FRMW is set in the identify image, so the slot count comes from frmw alone. The default
    // of 512 bytes is exactly what the converter needs: ShortFirmwarePageIsRefused shows 511
    // refused with "512 needed".
    int Slots(const ByteBuilder& bytes, uint8_t frmw, uint32_t bytesRead = 512) {
        const vorn_test::RawPage<VORN_NVME_LOGPAGE_03_DATA> page(bytes, bytesRead);
        return vorn::ConvertLogPage3(info_, page.Get(), IdentifyImage().U8(IDCTRL::FRMW, frmw), page.BytesRead());
    }
    // The default of 4096 is the full length the converter needs; ShortEffectsPageIsRefused shows
    // 2048 refused with "4096 needed".
    int Effects(const ByteBuilder& bytes, uint32_t bytesRead = 4096) {
        const vorn_test::RawPage<VORN_NVME_LOGPAGE_05_DATA> page(bytes, bytesRead);
        return vorn::ConvertLogPage5(info_, page.Get(), IdentifyImage(), page.BytesRead());
    }
    // Tells an absent parameter from one whose value is empty, which Value alone cannot do: slot 3
    // below is present but empty, while slots 4 to 7 are absent.
    bool Has(const std::string& name) const { return info_["nvme"]["parameters"].isMember(name); }
    std::string Value(const std::string& name) const {
        return vorn_test::ParameterValue(info_, name);
    }
    const Json::Value& CommandLog() const { return info_["nvme"]["command log"]; }
    // Only messages the capture recorded at error severity, so a passing decode is expected to
    // leave this empty.
    std::vector<std::string> Errors() const { return log_.Messages(plog::error); }

    vorn_test::LogCapture log_{plog::info};
    Json::Value info_;
};

// ---------------------------------------------------------------------------
// Firmware Slot Information
// ---------------------------------------------------------------------------
TEST_F(FirmwareEffects, ActiveAndPendingSlot) {
    // AFI is byte 0: active slot from bits 2:0, pending slot from bits 6:4, with pending 0 shown
    // as "Not Reported". For example, 0x88 sets only the reserved bits 3 and 7, so active is 0 and
    // pending is not reported.
    const struct {
        uint8_t afi;
        const char* active;
        const char* pending;
    } cases[] = {
        {0x11, "1", "1"}, {0x02, "2", "Not Reported"}, {0x77, "7", "7"}, {0x88, "0", "Not Reported"},  // reserved bits
    };
    for (const auto& c : cases) {
        // info_ is not reset between cases; each call overwrites both slot parameters, so a stale
        // value cannot pass a later case.
        ASSERT_EQ(Slots(ByteBuilder(512).Le8(0, c.afi), 0), 0);
        EXPECT_EQ(Value("Firmware Active Slot"), c.active) << int(c.afi);
        EXPECT_EQ(Value("Firmware Pending Slot"), c.pending) << int(c.afi);
    }
    // Every parameter carries the log page it came from as its source.
    EXPECT_EQ(info_["nvme"]["parameters"]["Firmware Active Slot"]["source"].asString(), "Log Page 3");
}

TEST_F(FirmwareEffects, RevisionsOfTheSlotsTheControllerHas) {
    ByteBuilder page(512);
    // Slot n's revision is the 8 bytes at offset 8 * n. Padding is kept as read: blanks stay
    // blanks, NULs stay NULs.
    page.Text(8, "1.0.0", 8)                                  // blank-padded
        .Text(16, std::string("AB\0\0\0\0\0\0", 8))          // NUL-padded
        // slot 3 empty
        .Text(32, "SLOT4REV").Text(56, "SLOT7REV");            // beyond FRMW's count

    // 0x06 is binary 0110, so bits 3:1 give 3. Slots 1 to 3 are reported; slot 3's all-zero bytes
    // give an empty value rather than no parameter.
    ASSERT_EQ(Slots(page, 0x06), 0);  // FRMW bits 3:1 = 3 slots

    EXPECT_EQ(Value("Firmware Slot 1 Revision"), "1.0.0   ");
    EXPECT_EQ(Value("Firmware Slot 2 Revision"), std::string("AB\0\0\0\0\0\0", 8));
    EXPECT_EQ(Value("Firmware Slot 3 Revision"), "");
    // Revisions past the slot count are not written at all, even though bytes were placed at
    // offsets 32 and 56.
    for (int slot = 4; slot <= 7; ++slot) EXPECT_FALSE(Has("Firmware Slot " + std::to_string(slot) + " Revision"));
    EXPECT_TRUE(Errors().empty());
}

// The slot count is FRMW bits 3:1: bit 0 below it and bit 4 above it add no
// slot, its top bit alone is 4 slots.
TEST_F(FirmwareEffects, SlotCountIsFrmwBits3To1) {
    ByteBuilder page(512);
    // Every slot has a revision, so only FRMW decides how many appear.
    for (int slot = 1; slot <= 7; ++slot) page.Text(8 * slot, "REV" + std::to_string(slot), 8);
    const struct {
        uint8_t frmw;
        int slots;
    } cases[] = {{0x01, 0}, {0x02, 1}, {0x08, 4}, {0x10, 0}, {0xF1, 0}, {0x1E, 7}};
    for (const auto& c : cases) {
        // Reset so that Has sees only this case's slots; a larger earlier case would otherwise
        // leave its higher slots in place.
        info_ = Json::Value();
        ASSERT_EQ(Slots(page, c.frmw), 0);
        for (int slot = 1; slot <= 7; ++slot) {
            EXPECT_EQ(Has("Firmware Slot " + std::to_string(slot) + " Revision"), slot <= c.slots)
                << "FRMW " << std::hex << int(c.frmw) << ", slot " << std::dec << slot;
        }
    }
}

TEST_F(FirmwareEffects, SlotCountFromFrmw) {
    const ByteBuilder page = ByteBuilder(512).Text(8, "REVISION").Text(56, "SEVENTH!");
    // With bits 3:1 clear the count is 0, so not even slot 1 is reported.
    ASSERT_EQ(Slots(page, 0x01), 0);  // slot 1 read only, no slot count
    EXPECT_FALSE(Has("Firmware Slot 1 Revision"));
    // 0x0F gives 7 slots, so offset 56 (slot 7) is now read as well. info_ was not reset, but the
    // first call added no slot parameters.
    ASSERT_EQ(Slots(page, 0x0F), 0);
    EXPECT_EQ(Value("Firmware Slot 1 Revision"), "REVISION");
    EXPECT_EQ(Value("Firmware Slot 7 Revision"), "SEVENTH!");
}

TEST_F(FirmwareEffects, ShortFirmwarePageIsRefused) {
    // One byte short: the call returns 1, logs one error, and writes nothing, so info_ stays null.
    EXPECT_EQ(Slots(ByteBuilder(512).Le8(0, 0x11), 0x0E, 511), 1);
    EXPECT_EQ(Errors(), std::vector<std::string>{"Failed to read log page 0x03 : 511 bytes read, 512 needed"});
    EXPECT_TRUE(info_.isNull());
}

// ---------------------------------------------------------------------------
// Commands Supported and Effects
// ---------------------------------------------------------------------------
constexpr std::size_t IO = 1024;  // the I/O command dwords follow the 256 admin dwords

// Admin opcode n's dword is at 4 * n and I/O opcode n's dword is at IO + 4 * n.
TEST_F(FirmwareEffects, SupportedCommandsInPageOrder) {
    ByteBuilder page(4096);
    // Admin 7 has every bit except bit 0, and it is left out. Only bit 0 (CSUPP) decides whether a
    // command is listed.
    page.Le32(IO + 4 * 2, 0x1).Le32(4 * 6, 0x1)
        .Le32(4 * 7, 0xFFFFFFFE);  // every effect but CSUPP: not listed

    ASSERT_EQ(Effects(page), 0);

    ASSERT_EQ(CommandLog().size(), 2u);
    // Admin entries come before I/O entries, even though the I/O dword was written first.
    EXPECT_EQ(CommandLog()[0]["Type"].asString(), "Admin Command 6");
    EXPECT_EQ(CommandLog()[1]["Type"].asString(), "IO Command 2");
    EXPECT_EQ(Value("Supported Admin Commands"), "1");
    EXPECT_EQ(Value("Supported IO Commands"), "1");
}

// Opcode 255 is the last admin dword. Each case checks only the members named in it.
TEST_F(FirmwareEffects, EntryMembers) {
    const struct {
        uint32_t dword;
        std::vector<std::pair<const char*, const char*>> members;
    } cases[] = {
        {0x00000001, {{"Supported", "Yes"}, {"Logical Block Content Change (LBCC)", "No"},
                      {"Namespace Capability Change (NCC)", "No"}, {"Namespace Inventory Change (NIC)", "No"},
                      {"Controller Capability Change (CCC)", "No"}, {"UUID Selection Supported", "Not Supported"},
                      {"Command Submission and Execution (CSE)", "No Restriction"}}},
        {0x0009001F, {{"Logical Block Content Change (LBCC)", "Yes"}, {"Namespace Capability Change (NCC)", "Yes"},
                      {"Namespace Inventory Change (NIC)", "Yes"}, {"Controller Capability Change (CCC)", "Yes"},
                      {"UUID Selection Supported", "Supported"},
                      {"Command Submission and Execution (CSE)", "Same Namespace Restriction"}}},
        {0x00020003, {{"Logical Block Content Change (LBCC)", "Yes"}, {"Namespace Capability Change (NCC)", "No"},
                      {"Command Submission and Execution (CSE)", "Any Namespace Restriction"}}},
        {0x00030001, {{"Command Submission and Execution (CSE)", "Reserved"}}},
        {0xFFF7FFE1, {{"Command Submission and Execution (CSE)", "Reserved"}, {"UUID Selection Supported", "Not Supported"},
                      {"Controller Capability Change (CCC)", "No"}}},  // reserved bits set
    };
    for (const auto& c : cases) {
        // A fresh page each time, and the command log is replaced on every call, so it never holds
        // more than this one entry.
        ASSERT_EQ(Effects(ByteBuilder(4096).Le32(4 * 255, c.dword)), 0);
        ASSERT_EQ(CommandLog().size(), 1u);
        const Json::Value& entry = CommandLog()[0];
        // Type plus the seven effect members. Reserved bits, as in the last case, add no members.
        EXPECT_EQ(entry.size(), 8u);
        EXPECT_EQ(entry["Type"].asString(), "Admin Command 255");
        for (const auto& member : c.members) EXPECT_EQ(entry[member.first].asString(), member.second) << std::hex << c.dword;
    }
}

// The effect members that are one bit each, with their text when the bit is set
// and when it is clear.
struct EffectBit {
    // The command log member name that this bit drives.
    const char* member;
    unsigned int bit;
    const char* set;
    const char* clear;
};

// Bit positions in the effects dword. CSE (bits 18:16) is a three-bit field and is covered by its
// own test.
const EffectBit EFFECT_BITS[] = {
    {"Logical Block Content Change (LBCC)", 1, "Yes", "No"},
    {"Namespace Capability Change (NCC)", 2, "Yes", "No"},
    {"Namespace Inventory Change (NIC)", 3, "Yes", "No"},
    {"Controller Capability Change (CCC)", 4, "Yes", "No"},
    {"UUID Selection Supported", 19, "Supported", "Not Supported"},
};

// Every bit above CSUPP set alone: a named bit turns only its own member, and
// a reserved bit or a CSE bit turns none of the one-bit members. Every bit but
// one set: only that bit's member is clear.
TEST_F(FirmwareEffects, EachEffectBitTurnsOnlyItsOwnMember) {
    // Bits 1 to 31 only. Bit 0 is CSUPP and must stay set for the entry to be listed at all.
    for (unsigned int bit = 1; bit < 32; ++bit) {
        for (bool alone : {true, false}) {
            SCOPED_TRACE("bit " + std::to_string(bit) + (alone ? " alone" : " clear"));
            // "Alone" keeps bit 0 plus the tested bit, for example 0x00080001 for bit 19. "Clear"
            // sets every bit except the tested one, and since bit is at least 1, bit 0 stays set.
            const uint32_t dword = alone ? 1u | (1u << bit) : ~(1u << bit);
            ASSERT_EQ(Effects(ByteBuilder(4096).Le32(0, dword)), 0);
            ASSERT_EQ(CommandLog().size(), 1u);
            const Json::Value& entry = CommandLog()[0];
            EXPECT_EQ(entry["Supported"].asString(), "Yes");
            for (const EffectBit& effect : EFFECT_BITS) {
                // When alone, a member shows its set text exactly when it is the tested bit. When
                // clear, it shows its clear text exactly then. For any other bit, including
                // reserved and CSE bits, the result is all clear or all set, in the same way.
                EXPECT_EQ(entry[effect.member].asString(), (effect.bit == bit) == alone ? effect.set : effect.clear)
                    << effect.member;
            }
        }
    }
}

// CSE is bits 18:16: its top bit alone is 4 ("Reserved"); the bits just
// above (USS) and just below (reserved) leave it 0.
TEST_F(FirmwareEffects, CommandSubmissionAndExecutionIsBits18To16) {
    // CSE is (dword >> 16) & 7: 0x00040001 gives 4 ("Reserved"), 0x00080001 (bit 19) gives 0,
    // 0x00008001 (bit 15) gives 0, and 0xFFF0FFFF clears bits 19:16, so it gives 0.
    const struct {
        uint32_t dword;
        const char* cse;
    } cases[] = {
        {0x00010001, "Same Namespace Restriction"}, {0x00020001, "Any Namespace Restriction"},
        {0x00040001, "Reserved"},                   {0x00080001, "No Restriction"},
        {0x00008001, "No Restriction"},             {0xFFF0FFFF, "No Restriction"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Effects(ByteBuilder(4096).Le32(0, c.dword)), 0);
        ASSERT_EQ(CommandLog().size(), 1u);
        EXPECT_EQ(CommandLog()[0]["Command Submission and Execution (CSE)"].asString(), c.cse) << std::hex << c.dword;
    }
}

TEST_F(FirmwareEffects, EveryCommandSupportedAndNone) {
    ByteBuilder all(4096);
    // Bytes 0 to 2047 hold the 256 admin dwords and the 256 I/O dwords, each with CSUPP set.
    for (std::size_t i = 0; i < 512; ++i) all.Le32(4 * i, 1);
    all.Fill(2048, 2048, 0xFF);  // reserved half: not read
    ASSERT_EQ(Effects(all), 0);
    // Only the 512 command dwords are decoded, so the 0xFF bytes above them add no entries. Index
    // 255 is the last admin entry and index 511 the last I/O entry.
    ASSERT_EQ(CommandLog().size(), 512u);
    EXPECT_EQ(CommandLog()[255]["Type"].asString(), "Admin Command 255");
    EXPECT_EQ(CommandLog()[511]["Type"].asString(), "IO Command 255");
    EXPECT_EQ(Value("Supported Admin Commands"), "256");
    EXPECT_EQ(Value("Supported IO Commands"), "256");

    // A later page replaces the list.
    ASSERT_EQ(Effects(ByteBuilder(4096)), 0);
    // An all-zero page leaves an empty array and counts of "0". The log is rebuilt each call, not
    // appended to.
    EXPECT_TRUE(CommandLog().isArray());
    EXPECT_EQ(CommandLog().size(), 0u);
    EXPECT_EQ(Value("Supported Admin Commands"), "0");
    EXPECT_EQ(Value("Supported IO Commands"), "0");
}

TEST_F(FirmwareEffects, ShortEffectsPageIsRefused) {
    // Half the page read: refused whatever the bytes hold, and info_ is left untouched.
    EXPECT_EQ(Effects(ByteBuilder(4096).Le32(0, 1), 2048), 1);
    EXPECT_EQ(Errors(), std::vector<std::string>{"Failed to read log page 0x05 : 2048 bytes read, 4096 needed"});
    EXPECT_TRUE(info_.isNull());
}

}  // namespace
