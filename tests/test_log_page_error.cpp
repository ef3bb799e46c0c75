// Decoding of the Error Information log (page 01h) into the "error log" list
// and "Total Errors": entry texts, empty entries, version gates, the walk's
// bounds.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "byte_builder.h"
#include "identify_image.h"
#include "log_capture.h"
#include "log_page_error.h"
#include "raw_page.h"

using vorn_test::ByteBuilder;
using vorn_test::IdentifyImage;

namespace {

// Tests ConvertLogPage1, which turns an Error Information page of 64-byte entries into the "error
// log" array and the "Total Errors" parameter. Each test writes fields into a 16384-byte page at
// offsets from At. RawPage presents the page as the page struct together with a bytes-read count,
// and an Identify image's ELPE sets how many entries belong to the drive. The checks cover each
// field's text and sentinels, skipping of entries whose Error Count is zero, members gated by the
// version carried in "Highest Version Detected", and the limits set by ELPE and the bytes read.
constexpr unsigned int V13 = 0x00010300u;
constexpr unsigned int V14 = 0x00010400u;

// Byte of field `field` in entry k.
constexpr std::size_t At(std::size_t k, std::size_t field) { return 64 * k + field; }
// Byte offsets of each field within a 64-byte entry. For example, At(2, STATUS) = 128 + 12 = 140.
constexpr std::size_t COUNT = 0, SQID = 8, CMDID = 10, STATUS = 12, LOCATION = 14, LBA = 16, NSID = 24,
                      VENDOR = 28, TRANSPORT = 29, COMMAND_SPECIFIC = 32, TRANSPORT_INFO = 40;

IdentifyImage Controller(unsigned int version, uint8_t elpe) {
    IdentifyImage image(version);
    image.U8(IDCTRL::ELPE, elpe);
    return image;
}

// 16384 bytes is 256 entries of 64 bytes, the most that an ELPE of 255 allows.
ByteBuilder Page() { return ByteBuilder(16384); }

class ErrorLog : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vorn::ExpandParameterInfo(); }

    // bytesRead defaults to the whole page. ConvertLogPage1 returns 0 when complete and 1 when the
    // page is short.
    int Decode(const ByteBuilder& page, const IdentifyImage& idctrl, uint32_t bytesRead = 16384) {
        vorn_test::RawPage<VORN_NVME_LOGPAGE_01_DATA> raw(page.Bytes(), bytesRead);
        return vorn::ConvertLogPage1(info_, raw.Get(), idctrl, bytesRead);
    }
    const Json::Value& List() const { return info_["nvme"]["error log"]; }
    std::string TotalErrors() const { return info_["nvme"]["parameters"]["Total Errors"]["value"].asString(); }
    unsigned int CarriedVersion() const {
        return info_["nvme"]["parameters"]["Highest Version Detected"]["value"].asUInt();
    }

    vorn_test::LogCapture log_{plog::info};
    Json::Value info_;
};

// JSON equality compares every member, so an expected entry built here catches extra members as
// well as missing ones.
Json::Value Entry(std::initializer_list<std::pair<const char*, const char*>> members) {
    Json::Value entry(Json::objectValue);
    for (const auto& member : members) entry[member.first] = member.second;
    return entry;
}

// ---------------------------------------------------------------------------
// Entries
// ---------------------------------------------------------------------------
TEST_F(ErrorLog, UsedEntriesAreListedInPageOrderAndEmptyOnesSkipped) {
    auto page = Page();
    // Entry 0: nothing specific, nothing applicable.
    page.Le64(At(0, COUNT), 1).Le16(At(0, SQID), 0xFFFF).Le16(At(0, CMDID), 0xFFFF).Le16(At(0, LOCATION), 0xFFFF)
        .Le64(At(0, LBA), ~uint64_t{0}).Le32(At(0, NSID), 0xFFFFFFFF);
    // Entry 1 is empty although its other fields are not.
    page.Le16(At(1, SQID), 7).Le8(At(1, TRANSPORT), 3);
    // Entry 2: every field with a value.
    page.Le64(At(2, COUNT), 1234567).Le16(At(2, SQID), 2).Le16(At(2, CMDID), 0x1234).Le16(At(2, STATUS), 0x4003)
        .Le16(At(2, LOCATION), 0x0305).Le64(At(2, LBA), 1000000).Le32(At(2, NSID), 1).Le8(At(2, VENDOR), 0xC0)
        .Le8(At(2, TRANSPORT), 3).Le64(At(2, COMMAND_SPECIFIC), 0x0123456789ABCDEFull).Le16(At(2, TRANSPORT_INFO), 1234);
    // Entry 3 empty; entry 4 used, but beyond ELPE.
    page.Le64(At(4, COUNT), 9);

    // ELPE 3 covers entries 0 to 3. Entry 1 has an Error Count of 0 and is skipped, and entry 4
    // lies outside, so two entries are listed.
    ASSERT_EQ(Decode(page, Controller(V14, 3)), 0);
    ASSERT_EQ(List().size(), 2u);
    EXPECT_EQ(List()[0], Entry({{"Error Count", "1"}, {"Submission Queue ID", "Not Specific"},
                                {"Command ID", "Not Specific"}, {"Phase Tag", "0x0"}, {"Status Field", "0x0000"},
                                {"Bit Location", "Not Specific"}, {"Byte Location", "Not Specific"},
                                {"LBA", "Not Applicable"}, {"Namespace", "Not Applicable"},
                                {"Vendor Specific Info", "Not Applicable"}, {"Transport Type", "Not Applicable"},
                                {"Command Specific Info", "0x0000000000000000"}, {" Transport Type Info", "Reserved"}}));
    // Status 0x4003 splits into Phase Tag bit 0 = 1 and bits 15:1 = 0x2001. Location 0x0305 splits
    // into byte 5 and bit 3. 0x1234 prints as 4,660.
    EXPECT_EQ(List()[1], Entry({{"Error Count", "1,234,567"}, {"Submission Queue ID", "2"}, {"Command ID", "4,660"},
                                {"Phase Tag", "0x1"}, {"Status Field", "0x2001"}, {"Bit Location", "3"},
                                {"Byte Location", "5"}, {"LBA", "1,000,000"}, {"Namespace", "1"},
                                {"Vendor Specific Info", "0xC0"}, {"Transport Type", "TCP"},
                                {"Command Specific Info", "0x0123456789ABCDEF"}, {" Transport Type Info", "1,234"}}));
    EXPECT_EQ(TotalErrors(), "2");
    // The parameter records the page it came from.
    EXPECT_EQ(info_["nvme"]["parameters"]["Total Errors"]["source"].asString(), "Log Page 1");
}

TEST_F(ErrorLog, TransportTypeTexts) {
    struct Case {
        uint8_t type;
        const char* text;
        const char* info;
    } cases[] = {
        {0, "Not Applicable", "Reserved"}, {1, "RDMA", "Reserved"},        {2, "Fibre Channel", "Reserved"},
        {3, "TCP", "1,234"},               {4, "Reserved", "Reserved"},    {0xFD, "Reserved", "Reserved"},
        {0xFE, "Intra-host", "Reserved"},  {0xFF, "Reserved", "Reserved"},
    };
    // Every case decodes into the same info_, and the list is replaced each time. Only TCP shows
    // the Transport Type Info number.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(Decode(Page().Le64(COUNT, 1).Le8(TRANSPORT, c.type).Le16(TRANSPORT_INFO, 1234), Controller(V14, 0)), 0);
        ASSERT_EQ(List().size(), 1u);
        EXPECT_EQ(List()[0]["Transport Type"].asString(), c.text);
        EXPECT_EQ(List()[0][" Transport Type Info"].asString(), c.info);
    }
}

TEST_F(ErrorLog, VendorSpecificInfoTexts) {
    struct Case {
        uint8_t value;
        const char* text;
    } cases[] = {{0, "Not Applicable"}, {1, "Invalid Value"}, {0x7F, "Invalid Value"},
                 {0x80, "0x80"},        {0xC0, "0xC0"},         {0xFF, "0xFF"}};
    // 0 is not applicable, 1 to 0x7F is invalid, and 0x80 and above prints as hex.
    for (const Case& c : cases) {
        ASSERT_EQ(Decode(Page().Le64(COUNT, 1).Le8(VENDOR, c.value), Controller(V14, 0)), 0);
        EXPECT_EQ(List()[0]["Vendor Specific Info"].asString(), c.text) << static_cast<int>(c.value);
    }
}

TEST_F(ErrorLog, LocationHalvesAndSentinelsOfTheFullWidthOnly) {
    // Each value is one below its field's all-ones sentinel and still prints as a number. Location
    // 0x07FF gives byte 255 and bit 7.
    ASSERT_EQ(Decode(Page().Le64(COUNT, 1).Le16(SQID, 0xFFFE).Le16(LOCATION, 0x07FF).Le64(LBA, ~uint64_t{0} - 1)
                         .Le32(NSID, 0xFFFFFFFE),
                     Controller(V14, 0)),
              0);
    const Json::Value& entry = List()[0];
    EXPECT_EQ(entry["Submission Queue ID"].asString(), "65,534");
    EXPECT_EQ(entry["Bit Location"].asString(), "7");
    EXPECT_EQ(entry["Byte Location"].asString(), "255");
    EXPECT_EQ(entry["LBA"].asString(), "18,446,744,073,709,551,614");
    EXPECT_EQ(entry["Namespace"].asString(), "4,294,967,294");
}

// Each field with a text of its own for its "no value" gets it when that field
// alone holds it, every other field of the entry holding a number.
TEST_F(ErrorLog, EachSpecialValueAloneGivesItsOwnText) {
    // Returns a fresh builder on each call, so the cases do not share edits. Every field holds an
    // ordinary number.
    const auto entry = [] {
        return Page().Le64(COUNT, 1).Le16(SQID, 1).Le16(CMDID, 2).Le16(LOCATION, 0x0203).Le64(LBA, 4)
            .Le32(NSID, 5).Le8(VENDOR, 0x80).Le8(TRANSPORT, 3).Le16(TRANSPORT_INFO, 6);
    };
    const struct {
        ByteBuilder page;
        std::vector<const char*> members;  // the members that change
        const char* text;
    } cases[] = {
        {entry().Le16(SQID, 0xFFFF), {"Submission Queue ID"}, "Not Specific"},
        {entry().Le16(CMDID, 0xFFFF), {"Command ID"}, "Not Specific"},
        {entry().Le16(LOCATION, 0xFFFF), {"Bit Location", "Byte Location"}, "Not Specific"},
        {entry().Le64(LBA, ~uint64_t{0}), {"LBA"}, "Not Applicable"},
        {entry().Le32(NSID, 0xFFFFFFFF), {"Namespace"}, "Not Applicable"},
        {entry().Le8(VENDOR, 0), {"Vendor Specific Info"}, "Not Applicable"},
        {entry().Le8(TRANSPORT, 0), {"Transport Type"}, "Not Applicable"},
    };
    // Decodes the baseline that every case is compared against.
    ASSERT_EQ(Decode(entry(), Controller(V14, 0)), 0);
    const Json::Value numbers = List()[0];
    EXPECT_EQ(numbers, Entry({{"Error Count", "1"}, {"Submission Queue ID", "1"}, {"Command ID", "2"},
                              {"Phase Tag", "0x0"}, {"Status Field", "0x0000"}, {"Bit Location", "2"},
                              {"Byte Location", "3"}, {"LBA", "4"}, {"Namespace", "5"},
                              {"Vendor Specific Info", "0x80"}, {"Transport Type", "TCP"},
                              {"Command Specific Info", "0x0000000000000000"}, {" Transport Type Info", "6"}}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.members.front());
        ASSERT_EQ(Decode(c.page, Controller(V14, 0)), 0);
        Json::Value expected = numbers;
        // The location sentinel sets both Bit Location and Byte Location.
        for (const char* member : c.members) expected[member] = c.text;
        // The transport information is TCP's only.
        if (std::string(c.members.front()) == "Transport Type") expected[" Transport Type Info"] = "Reserved";
        EXPECT_EQ(List()[0], expected);
    }
}

// The fields that share a word, each with its top bit set alone and with the
// bits just above and just below it: Phase Tag (bit 0) and Status Field
// (bits 15:1) of the status word; Byte Location (bits 7:0) and Bit Location
// (bits 10:8) of the parameter error location.
TEST_F(ErrorLog, FieldsOfASharedWordKeepToTheirBits) {
    // 0x0800 and 0xF800 set only bits above bit 10, so Bit Location stays 0. 0xFFFE gives byte 254
    // and bits 10:8 = 7.
    const struct {
        uint16_t status;
        uint16_t location;
        const char* phaseTag;
        const char* statusField;
        const char* bit;
        const char* byte;
    } cases[] = {
        {0x0001, 0x0000, "0x1", "0x0000", "0", "0"},
        {0x0002, 0x0001, "0x0", "0x0001", "0", "1"},  // the word after the status word is not its bit 16
        {0x8000, 0x0080, "0x0", "0x4000", "0", "128"},
        {0x0000, 0x0100, "0x0", "0x0000", "1", "0"},
        {0x0000, 0x0400, "0x0", "0x0000", "4", "0"},
        {0x0000, 0x0800, "0x0", "0x0000", "0", "0"},
        {0x0000, 0xF800, "0x0", "0x0000", "0", "0"},
        {0xFFFF, 0xFFFE, "0x1", "0x7FFF", "7", "254"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + std::to_string(c.location));
        ASSERT_EQ(Decode(Page().Le64(COUNT, 1).Le16(STATUS, c.status).Le16(LOCATION, c.location), Controller(V14, 0)), 0);
        const Json::Value& entry = List()[0];
        EXPECT_EQ(entry["Phase Tag"].asString(), c.phaseTag);
        EXPECT_EQ(entry["Status Field"].asString(), c.statusField);
        EXPECT_EQ(entry["Bit Location"].asString(), c.bit);
        EXPECT_EQ(entry["Byte Location"].asString(), c.byte);
    }
}

// ---------------------------------------------------------------------------
// Version gates
// ---------------------------------------------------------------------------
TEST_F(ErrorLog, TransportMembersOfAnOlderDriveOnlyWhenSet) {
    // With both the carried version and the drive at V13, the transport members are left out while
    // they are zero.
    info_["nvme"]["parameters"]["Highest Version Detected"]["value"] = V13;
    ASSERT_EQ(Decode(Page().Le64(COUNT, 1), Controller(V13, 0)), 0);
    EXPECT_FALSE(List()[0].isMember("Transport Type"));
    EXPECT_FALSE(List()[0].isMember(" Transport Type Info"));
    EXPECT_EQ(CarriedVersion(), V13);

    // A set Transport Type appears and raises the carried version to V14.
    ASSERT_EQ(Decode(Page().Le64(COUNT, 1).Le8(TRANSPORT, 1), Controller(V13, 0)), 0);
    EXPECT_EQ(List()[0]["Transport Type"].asString(), "RDMA");
    EXPECT_FALSE(List()[0].isMember(" Transport Type Info"));
    EXPECT_EQ(CarriedVersion(), V14);

    // The carried version is reset so the raise below comes from Transport Type Info alone.
    info_["nvme"]["parameters"]["Highest Version Detected"]["value"] = V13;
    ASSERT_EQ(Decode(Page().Le64(COUNT, 1).Le16(TRANSPORT_INFO, 5), Controller(V13, 0)), 0);
    EXPECT_FALSE(List()[0].isMember("Transport Type"));
    // Type 0 is not TCP, so the info reads "Reserved".
    EXPECT_EQ(List()[0][" Transport Type Info"].asString(), "Reserved");
    EXPECT_EQ(CarriedVersion(), V14);
}

TEST_F(ErrorLog, ACarriedVersionTextFailsBeforeTheList) {
    // The string version makes the read throw. Neither the list nor Total Errors changes, so the
    // version is read before either is written.
    info_["nvme"]["error log"] = "earlier";
    info_["nvme"]["parameters"]["Highest Version Detected"]["value"] = "1.4.0";
    EXPECT_THROW(Decode(Page().Le64(COUNT, 1), Controller(V14, 0)), Json::LogicError);
    EXPECT_EQ(List().asString(), "earlier");
    EXPECT_FALSE(info_["nvme"]["parameters"].isMember("Total Errors"));
}

// ---------------------------------------------------------------------------
// Bounds of the walk
// ---------------------------------------------------------------------------
TEST_F(ErrorLog, ElpeBoundsTheWalk) {
    // ELPE is zero-based, so the walk covers ELPE + 1 entries. An entry just past that range is
    // not counted.
    struct Case {
        uint8_t elpe;
        std::size_t usedEntry;
        const char* total;
    } cases[] = {
        {0, 0, "1"},      // one entry
        {0, 1, "0"},      // the second entry is not the drive's
        {255, 255, "1"},  // 256 entries: the last is reached and the walk ends
        {254, 255, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.elpe));
        // One used entry, at usedEntry, with a count of 42.
        ASSERT_EQ(Decode(Page().Le64(At(c.usedEntry, COUNT), 42), Controller(V14, c.elpe)), 0);
        EXPECT_EQ(TotalErrors(), c.total);
        EXPECT_EQ(List().size(), std::stoul(c.total));
    }
}

TEST_F(ErrorLog, NoUsedEntryGivesAnEmptyListAndReplacesTheEarlierOne) {
    // The earlier one-element list must be replaced by an empty array.
    info_["nvme"]["error log"].append("earlier");
    ASSERT_EQ(Decode(Page(), Controller(V14, 255)), 0);
    EXPECT_TRUE(List().isArray());
    EXPECT_EQ(List().size(), 0u);
    EXPECT_EQ(TotalErrors(), "0");
}

TEST_F(ErrorLog, ShortPageListsOnlyTheEntriesReadAndFails) {
    auto page = Page();
    // Entries 0 to 5 get counts 1 to 6.
    for (std::size_t k = 0; k < 6; ++k) page.Le64(At(k, COUNT), k + 1);
    struct Case {
        uint32_t bytesRead;
        const char* total;
    } cases[] = {{0, "0"}, {63, "0"}, {3 * 64 + 10, "3"}, {6 * 64, "6"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytesRead);
        log_.Clear();
        // ELPE 255 needs 256 × 64 = 16384 bytes, so every case is short. The call returns 1 but
        // still writes the list and the total.
        EXPECT_EQ(Decode(page, Controller(V14, 255), c.bytesRead), 1);
        EXPECT_EQ(TotalErrors(), c.total);
        EXPECT_EQ(List().size(), std::stoul(c.total));
        EXPECT_TRUE(log_.Contains(plog::error, "Failed to read log page 0x01 : " + std::to_string(c.bytesRead) +
                                                   " bytes read, 16384 needed"));
    }
    // Exactly the drive's entries read: complete.
    log_.Clear();
    // ELPE 5 means 6 entries, or 384 bytes, which is exactly what was read.
    EXPECT_EQ(Decode(page, Controller(V14, 5), 6 * 64), 0);
    EXPECT_EQ(TotalErrors(), "6");
    EXPECT_TRUE(log_.Messages(plog::error).empty());
}

}  // namespace
