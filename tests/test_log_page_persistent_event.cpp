// Decoding of the Persistent Event Log (log page 0Dh): header parameters,
// supported events, the event log list and its counters, and a walk that
// stays inside the bytes read whatever the drive's lengths and counts say.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "byte_builder.h"
#include "event_log_builder.h"
#include "log_capture.h"
#include "log_page_persistent_event.h"
#include "vorn.h"
#include "scoped_time_zone.h"
#include "parameter_values.h"

using vorn_test::EventHeader;
using vorn_test::EventLogBuilder;
using vorn_test::HardwareErrorData;
using vorn_test::InformationWord;
using vorn_test::PcieErrorInfo;

namespace {

// The length of the whole log structure; the walk must never go past it, even when the bytes-read
// count is larger.
constexpr uint32_t PAGE_LENGTH = LOGPAGE_0D_LENGTH;
constexpr uint64_t MARCH_5_2024 = 1709647629042ull;  // 2024-03-05 14:07:09.042 UTC
// 0xABCD in bits 63:48, above the 48-bit timestamp field. OR-ing it into a stamp checks that
// decoding masks those bits off.
constexpr uint64_t ATTRIBUTE_BITS = 0xABCDull << 48;

// Health counters of the event log. CountersRaised walks this list.
const char* const COUNTER_NAMES[] = {
    "Suspect Persistent Events", "Critical Persistent Events", "PCIe Correctable Errors",
    "PCIe Uncorrectable Fatal Errors", "PCIe Uncorrectable Non-fatal Errors", "PCIe Link Status Change Events",
    "PCIe Link Inactive Events", "Controller Fatal Events", "Write Fault Errors", "Unrecovered Read Errors",
    "End-to-end Check Errors", "Miscompare Errors", "Persistent Memory Unreliable Events",
    "Volatile Backup Memory Failure Events", "Media Read-only Events", "NVM Subsystem Unreliable Events",
};

// Supported Events Bitmap: parameter and event type.
const std::pair<const char*, uint8_t> SUPPORTED_FLAGS[] = {
    {"SMART Snapshot Event Supported", 0x01},      {"Firmware Commit Event Supported", 0x02},
    {"Timestamp Change Event Supported", 0x03},    {"Power On/Reset Event Supported", 0x04},
    {"Hardware Error Event Supported", 0x05},      {"Change Namespace Event Supported", 0x06},
    {"Format NVM Start Event Supported", 0x07},    {"Format NVM Complete Event Supported", 0x08},
    {"Sanitize Start Event Supported", 0x09},      {"Sanitize Complete Event Supported", 0x0A},
    {"Set Feature Event Supported", 0x0B},         {"Telemetry Log Event Supported", 0x0C},
    {"Thermal Excursion Event Supported", 0x0D},   {"Vendor Specific Event Supported", 0xDE},
    {"TCG Defined Event Supported", 0xDF},
};

// Decode runs the event log decoder on a built page into info_. The overload with bytesRead limits
// how much of the page counts as read.
class PersistentEventLog : public ::testing::Test {
protected:
    int Decode(const std::vector<uint8_t>& page) { return vorn_test::DecodeEventLog(page, info_); }
    int Decode(const std::vector<uint8_t>& page, uint32_t bytesRead) {
        return vorn_test::DecodeEventLog(page, bytesRead, info_);
    }
    const Json::Value& Events() const { return info_["nvme"]["event log"]; }
    const Json::Value& Parameters() const { return info_["nvme"]["parameters"]; }
    std::string Value(const std::string& name) const {
        return vorn_test::ParameterValue(info_, name);
    }
    // The counters that are not "0".
    std::map<std::string, std::string> CountersRaised() const {
        std::map<std::string, std::string> raised;
        for (const char* name : COUNTER_NAMES) {
            if (Value(name) != "0") raised[name] = Value(name);
        }
        return raised;
    }

    // Sets the time zone to UTC for the fixture's lifetime, so the expected times below are plain
    // UTC text.
    vorn_test::ScopedTimeZone zone_{"UTC0"};
    vorn_test::LogCapture log_{plog::info};
    Json::Value info_;
};

TEST_F(PersistentEventLog, HeaderParametersWithoutEvents) {
    // The header goes at offsets 0 to 511, and the builder adds no events here.
    const auto page = EventLogBuilder()
                          .Timestamp(ATTRIBUTE_BITS | MARCH_5_2024)
                          .PowerOnHours(5, 1)
                          .PowerCycles(1234567)
                          .Bytes();
    ASSERT_EQ(Decode(page), 0);
    EXPECT_EQ(Value("Total Events"), "0");
    EXPECT_EQ(Value("Power Cycle Count"), "1,234,567");
    // The attribute bits are gone: only bits 47:0 are shown, with thousands separators.
    EXPECT_EQ(Value("Event Log Timestamp"), "1,709,647,629,042 mS");
    EXPECT_EQ(Value("Event Log Time"), "2024-03-05 14:07:09.042");
    // The hours come from two 64-bit halves, low 5 and high 1: 1 * 2^64 + 5 =
    // 18,446,744,073,709,551,621.
    EXPECT_EQ(Value("Event Log Power On Hours"), "18,446,744,073,709,551,621");
    EXPECT_EQ(Parameters()["Total Events"]["source"].asString(), "Log Page D");
    // The event log is an empty array, not missing, when the page has no events.
    EXPECT_TRUE(Events().isArray());
    EXPECT_EQ(Events().size(), 0u);
    for (const char* name : COUNTER_NAMES) EXPECT_EQ(Value(name), "0") << name;
    for (const auto& flag : SUPPORTED_FLAGS) EXPECT_EQ(Value(flag.first), "Not Supported") << flag.first;
    EXPECT_TRUE(log_.Messages(plog::error).empty());
}

// The Supported Events Bitmap is indexed by event type, so type 0xDE is bit 0xDE of the bitmap.
TEST_F(PersistentEventLog, EachSupportedEventBitHasItsOwnFlag) {
    for (const auto& set : SUPPORTED_FLAGS) {
        // Reset before each decode so no flag survives from the previous bitmap.
        info_ = Json::Value();
        ASSERT_EQ(Decode(EventLogBuilder().Supports(set.second).Bytes()), 0);
        for (const auto& flag : SUPPORTED_FLAGS) {
            EXPECT_EQ(Value(flag.first), flag.first == set.first ? "Supported" : "Not Supported")
                << "bit " << int(set.second) << ": " << flag.first;
        }
        // Every other bit of the bitmap set: only this flag is clear.
        EventLogBuilder allBut;
        // Every other type bit from 0 to 255, reserved ones included, is set.
        for (unsigned int type = 0; type < 256; ++type) {
            if (type != set.second) allBut.Supports(static_cast<uint8_t>(type));
        }
        info_ = Json::Value();
        ASSERT_EQ(Decode(allBut.Bytes()), 0);
        for (const auto& flag : SUPPORTED_FLAGS) {
            EXPECT_EQ(Value(flag.first), flag.first == set.first ? "Not Supported" : "Supported")
                << "all but bit " << int(set.second) << ": " << flag.first;
        }
    }
}

TEST_F(PersistentEventLog, TypeTexts) {
    const std::pair<uint8_t, const char*> types[] = {
        {0x00, "Reserved"},         {0x01, "SMART Snapshot"},    {0x02, "Firmware Commit"},
        {0x03, "Timestamp Change"}, {0x04, "Power On or Reset"}, {0x05, "Hardware Error"},
        {0x06, "Namespace Change"}, {0x07, "Format NVM Start"},  {0x08, "Format NVM End"},
        {0x09, "Sanitize Start"},   {0x0A, "Sanitize End"},      {0x0B, "Set Feature"},
        {0x0C, "Telemetry Log"},    {0x0D, "Thermal Excursion"}, {0x0E, "Reserved"},
        {0xDD, "Reserved"},         {0xDE, "Vendor Specific"},   {0xDF, "TCG Defined"},
        {0xE0, "Reserved"},         {0xFF, "Reserved"},
    };
    EventLogBuilder builder;
    // Sixteen zero data bytes for each event; the events stay in the order they were added, so
    // index i matches types[i].
    for (const auto& type : types) builder.Event(type.first, std::vector<uint8_t>(16, 0));
    ASSERT_EQ(Decode(builder.Bytes()), 0);
    // Reserved and unknown types are still listed, each with its own entry.
    ASSERT_EQ(Events().size(), std::size(types));
    for (Json::ArrayIndex i = 0; i < Events().size(); ++i) {
        EXPECT_EQ(Events()[i]["Type"].asString(), types[i].second) << int(types[i].first);
    }
}

// One event alone in a page: its details, health and counters.
struct EventCase {
    const char* name;
    uint8_t type;
    std::vector<uint8_t> data;
    std::string details;
    const char* health;
    // Every counter not named here must read "0" after the decode.
    std::map<std::string, std::string> counters;  // those not 0
};

// Turns a braced list into the byte vector that the builder takes.
std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> bytes) { return bytes; }
// Hardware error data: the error code followed by one 16-bit information word.
std::vector<uint8_t> Hardware(uint16_t code, uint16_t word) { return HardwareErrorData(code, InformationWord(word)); }
std::vector<uint8_t> Pcie(uint16_t code, uint16_t status, uint16_t aer, uint32_t aerStatus) {
    return HardwareErrorData(code, PcieErrorInfo(status, aer, aerStatus));
}
// Sixteen bytes: the previous timestamp at offset 0 and the milliseconds since reset at offset 8,
// both little-endian.
std::vector<uint8_t> TimestampChange(uint64_t previous, uint64_t sinceReset) {
    return vorn_test::ByteBuilder(16).Le64(0, previous).Le64(8, sinceReset).Bytes();
}

// The expected text for device status 0x9 and correctable AER 0x41, shared by the correctable PCIe
// case.
const std::string PCIE_9_41 =
    " Device Status = 0x9 : Correctable error: Unsupported request<br>Correctable AER = 0x41 : Receiver error: Bad TLP error";

// Health rules these cases fix: a correctable PCIe error is Suspect, other counted hardware errors
// are Critical and also raise Critical Persistent Events, and a temperature-only SMART error, a
// controller fatal status and unknown codes stay Good. The thermal data is delta byte then type
// byte; with bit 7 clear the delta is bits 6:0, as in 0x7F giving 127.
const EventCase EVENT_CASES[] = {
    {"no details", 0x02, {}, "", "Good", {}},
    {"reserved type 0Eh", 0x0E, Bytes({1, 2, 3}), "", "Good", {}},
    {"reserved type 00h", 0x00, {}, "", "Good", {}},
    {"timestamp change: attribute bits do not change the date", 0x03,
     TimestampChange(0xFFFFull << 48 | MARCH_5_2024, 1234567),
     "Changed from :2024-03-05 14:07:09.042<br> Milliseconds from controller reset: 1,234,567 mS", "Good", {}},
    {"hardware error code 0", 0x05, Hardware(0, 0xFFFF), "", "Good", {}},
    {"PCIe correctable", 0x05, Pcie(1, 0x9, 1, 0x41), "PCIe Correctable Error<br>" + PCIE_9_41, "Suspect",
     {{"PCIe Correctable Errors", "1"}, {"Suspect Persistent Events", "1"}}},
    {"PCIe non-fatal", 0x05, Pcie(2, 0x2, 1, 0x00040000),
     "PCIe Uncorrectable Non-fatal Error<br> Device Status = 0x2 : Non-fatal error<br>Uncorrectable AER = 0x40000 : Malformed TLP",
     "Critical", {{"PCIe Uncorrectable Non-fatal Errors", "1"}, {"Critical Persistent Events", "1"}}},
    {"PCIe fatal", 0x05, Pcie(3, 0x4, 0, 0),
     "PCIe Uncorrectable Fatal Error<br> Device Status = 0x4 : Fatal error<br>PCI AER not supported", "Critical",
     {{"PCIe Uncorrectable Fatal Errors", "1"}, {"Critical Persistent Events", "1"}}},
    {"link status change", 0x05, Hardware(4, 0x1043), "PCIe Link Status Change<br>Link Status Register = 0x1043",
     "Critical", {{"PCIe Link Status Change Events", "1"}, {"Critical Persistent Events", "1"}}},
    {"link not active", 0x05, HardwareErrorData(5), "PCIe Link Not Active", "Critical",
     {{"PCIe Link Inactive Events", "1"}, {"Critical Persistent Events", "1"}}},
    {"SMART errors 0003h count no SMART counter", 0x05, Hardware(6, 0x0003),
     "SMART Errors: Exceeded Temperature Threshold: Available Spare Capacity Below Threshold: ", "Critical",
     {{"Critical Persistent Events", "1"}}},
    {"SMART errors 0024h: two counters, one critical event", 0x05, Hardware(6, 0x0024),
     "SMART Errors: Persistent Memory Region Unreliable: NVM Subsystem Unreliable: ", "Critical",
     {{"Persistent Memory Unreliable Events", "1"}, {"NVM Subsystem Unreliable Events", "1"},
      {"Critical Persistent Events", "1"}}},
    {"SMART errors 0018h", 0x05, Hardware(6, 0x0018), "SMART Errors: Volatile Memory Backup Failed: Media Read-only: ",
     "Critical",
     {{"Volatile Backup Memory Failure Events", "1"}, {"Media Read-only Events", "1"},
      {"Critical Persistent Events", "1"}}},
    {"SMART temperature alone is good", 0x05, Hardware(6, 0x0002), "SMART Errors: Exceeded Temperature Threshold: ",
     "Good", {}},
    {"endurance group warning", 0x05, HardwareErrorData(7), "Endurance Group Critical Warning Condition", "Good", {}},
    {"unsafe shutdown", 0x05, HardwareErrorData(8), "Unsafe Shutdown", "Good", {}},
    {"controller fatal counts but stays good", 0x05, HardwareErrorData(9), "Controller Fatal Status", "Good",
     {{"Controller Fatal Events", "1"}}},
    {"write fault", 0x05, Hardware(0x0A, 0x80), "Media and Data Integrity Errors: Write fault: ", "Critical",
     {{"Write Fault Errors", "1"}, {"Critical Persistent Events", "1"}}},
    {"unrecovered read", 0x05, Hardware(0x0A, 0x81), "Media and Data Integrity Errors: Unrecovered read error: ",
     "Critical", {{"Unrecovered Read Errors", "1"}, {"Critical Persistent Events", "1"}}},
    {"end-to-end 82h", 0x05, Hardware(0x0A, 0x82), "Media and Data Integrity Errors: End-to-end error: ", "Critical",
     {{"End-to-end Check Errors", "1"}, {"Critical Persistent Events", "1"}}},
    {"end-to-end 83h", 0x05, Hardware(0x0A, 0x83), "Media and Data Integrity Errors: End-to-end error: ", "Critical",
     {{"End-to-end Check Errors", "1"}, {"Critical Persistent Events", "1"}}},
    {"end-to-end 84h", 0x05, Hardware(0x0A, 0x84), "Media and Data Integrity Errors: End-to-end error: ", "Critical",
     {{"End-to-end Check Errors", "1"}, {"Critical Persistent Events", "1"}}},
    {"miscompare", 0x05, Hardware(0x0A, 0x85), "Media and Data Integrity Errors: Miscompare error: ", "Critical",
     {{"Miscompare Errors", "1"}, {"Critical Persistent Events", "1"}}},
    {"unknown media status is still critical", 0x05, Hardware(0x0A, 0x86), "Media and Data Integrity Errors: ",
     "Critical", {{"Critical Persistent Events", "1"}}},
    {"hardware error code 0Bh", 0x05, Hardware(0x0B, 0xFFFF), "", "Good", {}},
    {"thermal 05h 01h", 0x0D, Bytes({0x05, 0x01}), "Exceeded WCTEMP threshold<br>Delta: 5 C ", "Good", {}},
    {"thermal 83h 88h", 0x0D, Bytes({0x83, 0x88}),
     "Returned below WCTEMP threshold or above Under threshold<br>Delta: -3 C ", "Good", {}},
    {"thermal 00h 42h", 0x0D, Bytes({0x00, 0x42}), "Unknown type 66<br>Delta: 0 C ", "Good", {}},
    {"thermal FFh F5h", 0x0D, Bytes({0xFF, 0xF5}), "Vendor specific<br>Delta: -7 C ", "Good", {}},
    {"thermal 7Fh B0h", 0x0D, Bytes({0x7F, 0xB0}), "Exceeded Under temperature threshold<br>Delta: 127 C ", "Good", {}},
    // With bit 7 set the delta is the negative of the low three bits: bit 2 counts, bit 3 does not.
    {"thermal 84h 01h", 0x0D, Bytes({0x84, 0x01}), "Exceeded WCTEMP threshold<br>Delta: -4 C ", "Good", {}},
    {"thermal 88h 01h", 0x0D, Bytes({0x88, 0x01}), "Exceeded WCTEMP threshold<br>Delta: 0 C ", "Good", {}},
    {"thermal 01h 89h", 0x0D, Bytes({0x01, 0x89}),
     "Returned below throttle threshold (throttling stopped)<br>Delta: 1 C ", "Good", {}},
};

TEST_F(PersistentEventLog, EventDetailsHealthAndCounters) {
    // A fresh info_ for each case, and the counters must match exactly, so an event that raises an
    // extra counter fails.
    for (const EventCase& c : EVENT_CASES) {
        info_ = Json::Value();
        ASSERT_EQ(Decode(EventLogBuilder().Event(c.type, c.data).Bytes()), 0) << c.name;
        ASSERT_EQ(Events().size(), 1u) << c.name;
        EXPECT_EQ(Events()[0]["Details"].asString(), c.details) << c.name;
        EXPECT_EQ(Events()[0]["Health"].asString(), c.health) << c.name;
        EXPECT_EQ(CountersRaised(), c.counters) << c.name;
    }
}

// SMART errors (hardware error code 6): each bit of the information word set
// alone gives exactly its own text, counter and health; the bits above 5 name
// nothing.
TEST_F(PersistentEventLog, EachSmartErrorBitAlone) {
    const struct {
        unsigned int bit;
        const char* text;
        const char* counter;  // or null
        const char* health;
    } bits[] = {
        {0, "Available Spare Capacity Below Threshold: ", nullptr, "Critical"},
        {1, "Exceeded Temperature Threshold: ", nullptr, "Good"},
        {2, "NVM Subsystem Unreliable: ", "NVM Subsystem Unreliable Events", "Critical"},
        {3, "Media Read-only: ", "Media Read-only Events", "Critical"},
        {4, "Volatile Memory Backup Failed: ", "Volatile Backup Memory Failure Events", "Critical"},
        {5, "Persistent Memory Region Unreliable: ", "Persistent Memory Unreliable Events", "Critical"},
    };
    // Bits 6 to 15 match no named entry, so they expect the bare prefix, Good health and no
    // counters.
    for (unsigned int bit = 0; bit < 16; ++bit) {
        SCOPED_TRACE("bit " + std::to_string(bit));
        std::string text;
        std::map<std::string, std::string> counters;
        std::string health = "Good";
        for (const auto& named : bits) {
            if (named.bit != bit) continue;
            text = named.text;
            if (named.counter != nullptr) counters[named.counter] = "1";
            health = named.health;
        }
        // Every Critical event also raises the critical counter. For example, bit 3 gives "Media
        // Read-only: " with Media Read-only Events = 1 and Critical Persistent Events = 1.
        if (health == "Critical") counters["Critical Persistent Events"] = "1";
        info_ = Json::Value();
        // Every bit position from 0 to 15 gets its own single-event page.
        ASSERT_EQ(Decode(EventLogBuilder().Event(0x05, Hardware(6, static_cast<uint16_t>(1u << bit))).Bytes()), 0);
        ASSERT_EQ(Events().size(), 1u);
        EXPECT_EQ(Events()[0]["Details"].asString(), "SMART Errors: " + text);
        EXPECT_EQ(Events()[0]["Health"].asString(), health);
        EXPECT_EQ(CountersRaised(), counters);
    }
}

// Time stamps are bits 47:0 of their 8 bytes: the top bit of the field counts,
// the bit just above it does not; the milliseconds since reset are all 64 bits.
TEST_F(PersistentEventLog, TimestampsAreBits47To0) {
    // Traced through a 48-bit mask: 1 << 48 gives 0, all ones gives 2^48 - 1 =
    // 281,474,976,710,655, and 1 << 47, the field's top bit, is kept.
    const struct {
        uint64_t stamp;
        uint64_t milliseconds;  // bits 47:0
        const char* text;
    } cases[] = {
        {uint64_t{1} << 47, uint64_t{1} << 47, "140,737,488,355,328 mS"},
        {uint64_t{1} << 48, 0, "0 mS"},
        {~uint64_t{0}, (uint64_t{1} << 48) - 1, "281,474,976,710,655 mS"},
        {uint64_t{1}, 1, "1 mS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        info_ = Json::Value();
        const auto page = EventLogBuilder()
                              .Timestamp(c.stamp)
                              .Event(0x03, TimestampChange(c.stamp, uint64_t{1} << 63), c.stamp)
                              .Bytes();
        ASSERT_EQ(Decode(page), 0);
        // The expected date comes from the library's own converter, so this test checks which bits
        // reach it, not how dates are formatted.
        const std::string date = vorn::MillisecondsToDate(c.milliseconds);
        EXPECT_EQ(Value("Event Log Timestamp"), c.text);
        EXPECT_EQ(Value("Event Log Time"), date);
        ASSERT_EQ(Events().size(), 1u);
        EXPECT_EQ(Events()[0]["Timestamp"].asString(), c.text);
        EXPECT_EQ(Events()[0]["Time"].asString(), date);
        EXPECT_EQ(Events()[0]["Details"].asString(),
                  "Changed from :" + date + "<br> Milliseconds from controller reset: 9,223,372,036,854,775,808 mS");
    }
    // Makes sure the 1 << 47 case really differs from 0, so a mask that dropped bit 47 would be
    // caught.
    EXPECT_NE(vorn::MillisecondsToDate(uint64_t{1} << 47), vorn::MillisecondsToDate(0));
}

TEST_F(PersistentEventLog, ThermalThresholdTexts) {
    // The type byte is the second data byte; a first byte of 0 keeps the delta at 0 in every case.
    const std::pair<uint8_t, const char*> kinds[] = {
        {0x02, "Exceeded CCTEMP threshold"}, {0x03, "Exceeded TMT1 threshold"},
        {0x04, "Exceeded TMT2 threshold"},   {0x05, "Exceeded vendor specific threshold"},
        {0xF0, "Vendor specific"},           {0xEF, "Unknown type 239"},
        {0x06, "Unknown type 6"},
    };
    for (const auto& kind : kinds) {
        info_ = Json::Value();
        ASSERT_EQ(Decode(EventLogBuilder().Event(0x0D, Bytes({0x00, kind.first})).Bytes()), 0);
        EXPECT_EQ(Events()[0]["Details"].asString(), std::string(kind.second) + "<br>Delta: 0 C ");
    }
}

TEST_F(PersistentEventLog, EntriesInLogOrderWithTimesAndControllers) {
    // EHL 29 and four vendor bytes move the data past where a plain event would have it; the
    // decoder must follow both lengths to find the thermal bytes.
    EventHeader wide;  // a longer header and vendor specific information before the data
    wide.type = 0x0D;
    wide.ehl = 29;
    wide.vsil = 4;
    wide.controller = 0xFFFF;
    wide.timestamp = 999;
    const auto page = EventLogBuilder()
                          .Event(0x05, Hardware(6, 0x0020), ATTRIBUTE_BITS | MARCH_5_2024, 1)
                          .EventWith(wide, {0xFF, 0xFF, 0xFF, 0xFF}, {0x05, 0x01})
                          .Event(0x05, Pcie(1, 0, 0, 0))
                          .Bytes();
    ASSERT_EQ(Decode(page), 0);
    ASSERT_EQ(Events().size(), 3u);
    const Json::Value& first = Events()[0];
    EXPECT_EQ(first["Entry"].asString(), "0");
    EXPECT_EQ(first["Type"].asString(), "Hardware Error");
    EXPECT_EQ(first["Time"].asString(), "2024-03-05 14:07:09.042");
    EXPECT_EQ(first["Timestamp"].asString(), "1,709,647,629,042 mS");
    EXPECT_EQ(first["Controller"].asString(), "1");
    EXPECT_EQ(first["Health"].asString(), "Critical");
    // Exactly seven members, so nothing beyond the checked fields and the details is added.
    EXPECT_EQ(first.getMemberNames().size(), 7u);
    const Json::Value& second = Events()[1];
    EXPECT_EQ(second["Entry"].asString(), "1");
    EXPECT_EQ(second["Details"].asString(), "Exceeded WCTEMP threshold<br>Delta: 5 C ");
    // 999 ms after the epoch, shown in UTC.
    EXPECT_EQ(second["Time"].asString(), "1970-01-01 00:00:00.999");
    EXPECT_EQ(second["Timestamp"].asString(), "999 mS");
    EXPECT_EQ(second["Controller"].asString(), "65535");
    EXPECT_EQ(Events()[2]["Entry"].asString(), "2");
    EXPECT_EQ(Events()[2]["Health"].asString(), "Suspect");
    // One critical hardware event (bit 5, persistent memory) and one suspect correctable PCIe
    // event.
    EXPECT_EQ(Value("Critical Persistent Events"), "1");
    EXPECT_EQ(Value("Suspect Persistent Events"), "1");
    EXPECT_EQ(Value("Persistent Memory Unreliable Events"), "1");
}

TEST_F(PersistentEventLog, TimesAreLocalWithDaylightSaving) {
    // Central European time with summer time: in July the offset is UTC+2, so 12:00 UTC reads
    // 14:00 with a " DST" suffix.
    vorn_test::ScopedTimeZone::Use("CET-1CEST,M3.5.0,M10.5.0/3");
    const uint64_t july = 1719835200500ull;  // 2024-07-01 12:00:00.500 UTC
    ASSERT_EQ(Decode(EventLogBuilder().Timestamp(july).Event(0x03, TimestampChange(july, 0), july).Bytes()), 0);
    EXPECT_EQ(Value("Event Log Time"), "2024-07-01 14:00:00.500 DST");
    EXPECT_EQ(Events()[0]["Time"].asString(), "2024-07-01 14:00:00.500 DST");
    EXPECT_EQ(Events()[0]["Details"].asString(),
              "Changed from :2024-07-01 14:00:00.500 DST<br> Milliseconds from controller reset: 0 mS");
}

TEST_F(PersistentEventLog, EachCallRebuildsTheListAndCounters) {
    // Two link-inactive events raise that counter to 2.
    ASSERT_EQ(Decode(EventLogBuilder().Event(0x05, HardwareErrorData(5)).Event(0x05, HardwareErrorData(5)).Bytes()), 0);
    ASSERT_EQ(Events().size(), 2u);
    EXPECT_EQ(Value("PCIe Link Inactive Events"), "2");
    // A second decode on the same info_ replaces the list and recomputes every counter from zero
    // instead of adding to the old values.
    ASSERT_EQ(Decode(EventLogBuilder().Event(0x01).Bytes()), 0);
    EXPECT_EQ(Events().size(), 1u);
    EXPECT_EQ(Value("PCIe Link Inactive Events"), "0");
    EXPECT_EQ(Value("Critical Persistent Events"), "0");
}

// The walk ---------------------------------------------------------------------

// A page, the bytes read of it, and how many events are listed.
struct WalkCase {
    const char* name;
    std::vector<uint8_t> page;
    uint32_t bytesRead;
    std::size_t events;
};

uint32_t Size(const std::vector<uint8_t>& page) { return static_cast<uint32_t>(page.size()); }

// Three events of 24, 30 and 48 bytes at 512, 536 and 566; the page ends at 614.
EventLogBuilder ThreeEvents() {
    return EventLogBuilder().Event(0x01).Event(0x0D, Bytes({1, 1, 0, 0, 0, 0})).Event(0x05, Pcie(2, 0, 1, 0));
}

// An event is listed only if its header and the data its type decodes both lie inside the bytes
// read. For example, 536 + 25 bytes read holds event 2's header but only one of its two thermal
// bytes, so the count is 1; 536 + 26 makes it 2.
std::vector<WalkCase> WalkCases() {
    const auto three = ThreeEvents().Bytes();
    EventHeader emptyHeader;  // EHL 21, EL 0: the next event right after the 24 header bytes
    emptyHeader.type = 0x04;
    EventLogBuilder headersOnly;
    // Headers only, packed to the structure's end: (PAGE_LENGTH - 512) / 24 of them.
    for (uint32_t i = 0; i < (PAGE_LENGTH - 512) / 24; ++i) headersOnly.EventWith(emptyHeader, {}, {});
    EventHeader farData;  // the vendor information pushes the data past everything read
    farData.type = 0x0D;
    // VSIL 0xFFFF with no vendor bytes supplied: only the header of this event needs to be read
    // for it to be listed.
    farData.vsil = 0xFFFF;
    farData.el = 0;
    const auto far = EventLogBuilder().Event(0x01).EventWith(farData, {}, {}).Bytes();
    // TLL limits where an event may start (an event starting exactly at TLL is still decoded),
    // TNEV limits the count, and a TLL, TNEV or bytes-read value past the buffer is bounded by the
    // bytes actually there.
    return {
        {"nothing read", three, 0, 0},
        {"one byte short of the header", three, 511, 0},
        {"header only", three, 512, 0},
        {"event header cut", three, 536 + 23, 1},
        {"thermal data cut", three, 536 + 24 + 1, 1},
        {"thermal data read", three, 536 + 24 + 2, 2},
        {"PCIe block cut", three, Size(three) - 1, 2},
        {"PCIe block read", three, Size(three), 3},
        {"correctable PCIe block cut", EventLogBuilder().Event(0x05, Pcie(1, 0, 1, 0)).Bytes(), 512 + 24 + 23, 0},
        {"hardware error code cut", EventLogBuilder().Event(0x05, HardwareErrorData(1)).Bytes(), 512 + 24 + 1, 0},
        {"information word cut", EventLogBuilder().Event(0x05, Hardware(4, 1)).Bytes(), 512 + 24 + 5, 0},
        {"timestamp change cut", EventLogBuilder().Event(0x03, TimestampChange(1, 2)).Bytes(), 512 + 24 + 15, 0},
        {"vendor information beyond the bytes read", far, Size(far), 1},
        {"second event starts beyond TLL", ThreeEvents().TotalLength(535).Bytes(), Size(three), 1},
        {"second event starts at TLL", ThreeEvents().TotalLength(536).Bytes(), Size(three), 2},
        {"TLL below the header still decodes the first event", ThreeEvents().TotalLength(0).Bytes(), Size(three), 1},
        {"TLL past the buffer", ThreeEvents().TotalLength(UINT64_MAX).TotalEvents(UINT32_MAX).Bytes(), Size(three), 3},
        {"TNEV below the events", ThreeEvents().TotalEvents(2).Bytes(), Size(three), 2},
        {"TNEV too large", ThreeEvents().TotalEvents(UINT32_MAX).Bytes(), Size(three), 3},
        {"bytes read beyond the structure", three, UINT32_MAX, 3},
        // The caller claims more than the structure holds: the walk stops at its end.
        {"event length 0 to the end of the structure", headersOnly.TotalEvents(UINT32_MAX).Bytes(), UINT32_MAX,
         (PAGE_LENGTH - 512) / 24},
        // EHL 0 and EL 0: every event 3 bytes after the last, until a 24-byte header no longer fits.
        {"tiny events", EventLogBuilder().TotalEvents(UINT32_MAX).TotalLength(UINT64_MAX).Bytes(), 8192,
         (8192 - 512 - 24) / 3 + 1},
    };
}

// Under AddressSanitizer the bytes after those read are poisoned: any read of
// them fails the test.
TEST_F(PersistentEventLog, WalkStaysInsideTheBytesRead) {
    for (const WalkCase& c : WalkCases()) {
        info_ = Json::Value();
        // Fewer than the 512 header bytes returns 1; anything else returns 0, however short the
        // events are.
        EXPECT_EQ(Decode(c.page, c.bytesRead), c.bytesRead < 512 ? 1 : 0) << c.name;
        EXPECT_EQ(Events().size(), c.events) << c.name;
    }
}

TEST_F(PersistentEventLog, ShortPageDecodesNothingAndFails) {
    // A list left over from an earlier decode.
    info_["nvme"]["event log"].append("an earlier event");
    EXPECT_EQ(Decode(ThreeEvents().Bytes(), 511), 1);
    EXPECT_TRUE(Events().isArray());
    EXPECT_EQ(Events().size(), 0u);
    // A refused page writes no parameters, and the list is emptied to an array rather than left
    // holding the earlier entry.
    EXPECT_FALSE(info_["nvme"].isMember("parameters"));
    EXPECT_EQ(log_.Messages(plog::error),
              std::vector<std::string>{"Failed to read log page 0x0D : 511 bytes read, 512 needed"});
}

// Random pages of random events and lengths, read to random sizes. Nothing may
// be read beyond the bytes read (AddressSanitizer sees it: the bytes not read
// are poisoned), the walk always ends, and the health counters agree with the list.
TEST_F(PersistentEventLog, RandomPagesFindNothing) {
    // A fixed seed, so every run builds the same 2000 pages.
    std::mt19937 random(0x0D0D2024u);
    // A uniform value from 0 to limit - 1; every limit passed here is at least 1.
    const auto below = [&random](uint32_t limit) { return std::uniform_int_distribution<uint32_t>(0, limit - 1)(random); };
    const auto bytes = [&](std::size_t count) {
        std::vector<uint8_t> out(count);
        for (uint8_t& b : out) b = static_cast<uint8_t>(below(256));
        return out;
    };
    const uint8_t types[] = {0x01, 0x03, 0x05, 0x05, 0x05, 0x0D, 0x0E, 0xDE};
    for (int round = 0; round < 2000; ++round) {
        EventLogBuilder builder;
        builder.Timestamp(random()).PowerOnHours(random(), random()).PowerCycles(random());
        // Lengths up to 64 KiB in a few pages only: they make large pages.
        const uint32_t lengthLimit = below(16) == 0 ? 65536 : 48;
        const uint32_t eventCount = below(12);
        for (uint32_t i = 0; i < eventCount; ++i) {
            EventHeader header;
            header.type = below(4) == 0 ? static_cast<uint8_t>(below(256)) : types[below(std::size(types))];
            header.ehl = below(3) == 0 ? static_cast<uint8_t>(below(256)) : 21;
            // VSIL may claim up to 65535 bytes, but at most 8 vendor bytes are written, so headers
            // often point past the bytes supplied.
            header.vsil = static_cast<uint16_t>(below(4) == 0 ? below(lengthLimit) : below(8));
            header.timestamp = (uint64_t{random()} << 32) | random();
            std::vector<uint8_t> data = bytes(below(32));
            // Code 0 to 11 in the first two bytes, little-endian, so most hardware error events
            // reach a real decoding branch.
            if (header.type == 0x05 && data.size() >= 2) {  // mostly known hardware error codes
                data[0] = static_cast<uint8_t>(below(12));
                data[1] = 0;
            }
            if (below(4) == 0) header.el = static_cast<uint16_t>(below(lengthLimit));
            builder.EventWith(header, bytes(std::min<uint32_t>(header.vsil, 8)), data);
        }
        if (below(2) == 0) builder.TotalEvents(below(3) == 0 ? UINT32_MAX : below(16));
        if (below(2) == 0) builder.TotalLength(below(3) == 0 ? UINT64_MAX : below(2048));
        const auto page = builder.Bytes();
        // Usually up to 63 bytes past the page, and in one round of 16 anything below 8192, so
        // both short reads and overclaims are covered.
        const uint32_t bytesRead = below(16) == 0 ? below(8192) : below(Size(page) + 64);

        Json::Value info;
        const int result = vorn_test::DecodeEventLog(page, bytesRead, info);
        ASSERT_EQ(result, bytesRead < 512 ? 1 : 0) << "round " << round;
        if (result != 0) continue;

        const Json::Value& parameters = info["nvme"]["parameters"];
        const Json::Value& events = info["nvme"]["event log"];
        // The listed events never exceed the Total Events header value.
        ASSERT_LE(events.size(), std::stoull(parameters["Total Events"]["value"].asString()));
        std::map<std::string, unsigned> health;
        // Counting the listed events by health must match the two health counters exactly.
        for (const Json::Value& event : events) ++health[event["Health"].asString()];
        EXPECT_EQ(std::to_string(health["Critical"]), parameters["Critical Persistent Events"]["value"].asString());
        EXPECT_EQ(std::to_string(health["Suspect"]), parameters["Suspect Persistent Events"]["value"].asString());
    }
}

}  // namespace
