// The parameter values of each feature, decoded from what the simulated
// controller answers: completion dword 0 and, for 0Ch, 0Dh and 0Eh, the
// feature's data structure.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "byte_builder.h"
#include "feature_fixture.h"
#include "vorn.h"

using vorn_test::ByteBuilder;
using vorn_test::FidText;
using vorn_test::IdentifyImage;
namespace ID = IDCTRL;

namespace {

// One decoding case for Check: the feature id and the answer the simulated drive gives, paired
// with the complete map of parameters expected back. Check compares the whole parameter map, so a
// case must list every parameter the run adds, no more and no fewer.
struct ValueCase {
    const char* title;
    uint8_t fid;
    uint32_t result;                              // completion dword 0
    std::vector<uint8_t> data;                    // the data structure the drive returns
    std::map<std::string, std::string> expected;  // every parameter the feature adds, with its value
    // The Identify Controller image set before the run. Cases of 0Bh override it because notices
    // appear only for reported Identify bits. Cases of 0Ch pass the number their titles call NPSS,
    // which decides how many power state entries are decoded.
    IdentifyImage idctrl = vorn_test::AllFeaturesImage();
};

// A fixture that adds a table-driven Check on top of FeatureTest, so the many cases of one test
// share a single loop.
class FeatureValues : public vorn_test::FeatureTest {
protected:
    // Decodes each case on a fresh document and compares all its parameters.
    void Check(const std::vector<ValueCase>& cases) {
        for (const ValueCase& c : cases) {
            // Every case runs inside one test, so this trace is what tells a failure's feature and
            // title apart from the others.
            SCOPED_TRACE(std::string("feature ") + FidText(c.fid) + "h: " + c.title);
            // Reset runs before anything else, so the drive's answer and the image below are set
            // on the fresh document.
            Reset();
            drive_.SetFeature(c.fid, c.result, c.data);
            idctrl_ = c.idctrl;
            // ASSERT_EQ returns from Check itself, so a failed run skips every later case in the
            // list, not just this one.
            ASSERT_EQ(Run(c.fid), 0);
            std::map<std::string, std::string> actual;
            // Copying all member names into a sorted map lets the single comparison below report
            // missing and extra parameters alike. It also ignores the order in which the decoder
            // added them.
            for (const std::string& name : Parameters().getMemberNames()) actual[name] = Value(name);
            EXPECT_EQ(actual, c.expected);
            EXPECT_TRUE(Errors().empty());
        }
    }
};

// A controller that reports every asynchronous event notice.
IdentifyImage AllNoticesImage() {
    // The five OAES bits, CMIC bit 3 and LPA bit 3 are exactly the seven Identify bits that
    // NOTICES pairs with a notice, so every notice parameter appears on this image.
    IdentifyImage image = vorn_test::AllFeaturesImage();
    image.Le32(ID::OAES, (1u << 14) | (1u << 13) | (1u << 12) | (1u << 9) | (1u << 8))
        .SetBit(ID::CMIC, 3)
        .SetBit(ID::LPA, 3);
    return image;
}

// Feature 01h: bits 2:0 are the burst, with 7 meaning no limit. Each weight is a byte plus one; in
// 0x01FF0007, byte 1 is 0x00 giving 1, byte 2 is 0xFF giving 256, and byte 3 is 0x01 giving 2. In
// 0xFF0000F8 the set bits 7:3 leave the burst at 0. Feature 02h 0xFFFFFF5F has low byte 0x5F, so
// bits 4:0 give power state 31 and bits 7:5 give hint 2. Feature 05h 0x012C is 300 × 100 = 30,000
// mS.
TEST_F(FeatureValues, FeaturesOneToEleven) {
    // Feature 08h: the threshold is bits 7:0 plus one and the time is bits 15:8 × 100 uS, so 0xFF
    // gives 25,500. For 0Bh 0x5505, bits 14, 12, 10 and 8 are set and 13, 11 and 9 clear, and 0x05
    // is the SMART byte. On the default image only the SMART parameter appears.
    Check({
        {"burst 7 is no limit; weights are the field plus one", 0x01, 0x01FF0007, {},
         {{"Arbitration Burst (AB)", "No Limit"}, {"Low Priority Weight (LPW)", "1"},
          {"Medium Priority Weight (MPW)", "256"}, {"High Priority Weight (HPW)", "2"}}},
        {"burst 0 is two to the 0; weight 255 gives 256", 0x01, 0xFF0000F8, {},
         {{"Arbitration Burst (AB)", "0 (2^0=1)"}, {"Low Priority Weight (LPW)", "1"},
          {"Medium Priority Weight (MPW)", "1"}, {"High Priority Weight (HPW)", "256"}}},
        {"burst 6", 0x01, 0x00000006, {},
         {{"Arbitration Burst (AB)", "6 (2^6=64)"}, {"Low Priority Weight (LPW)", "1"},
          {"Medium Priority Weight (MPW)", "1"}, {"High Priority Weight (HPW)", "1"}}},
        {"power state and workload hint", 0x02, 0xFFFFFF5F, {},
         {{"Current Power State (PS)", "31"}, {"Workload Hint (WH)", "2"}}},
        {"TLER 0 is no timeout", 0x05, 0x00010000, {},
         {{"Time Limited Error Recovery (TLER)", "No Timeout"},
          {"Deallocated or Unwritten Logical Block Error Enable (DULBE)", "Enabled"}}},
        {"TLER in 100 ms units", 0x05, 0xFFFE012C, {},
         {{"Time Limited Error Recovery (TLER)", "30,000 mS"},
          {"Deallocated or Unwritten Logical Block Error Enable (DULBE)", "Disabled"}}},
        {"TLER at its largest", 0x05, 0x0000FFFF, {},
         {{"Time Limited Error Recovery (TLER)", "6,553,500 mS"},
          {"Deallocated or Unwritten Logical Block Error Enable (DULBE)", "Disabled"}}},
        {"write cache enabled", 0x06, 0xFFFFFFFF, {}, {{"Volatile Write Cache Enable (WCE)", "Enabled"}}},
        {"write cache disabled", 0x06, 0xFFFFFFFE, {}, {{"Volatile Write Cache Enable (WCE)", "Disabled"}}},
        {"time 0 is no delay; threshold 0 gives 1", 0x08, 0xFFFF0000, {},
         {{"Aggregation Time (TIME)", "No Delay"}, {"Aggregation Threshold (THR)", "1"}}},
        {"time in 100 us units; threshold 255 gives 256", 0x08, 0x0000FFFF, {},
         {{"Aggregation Time (TIME)", "25,500 uS"}, {"Aggregation Threshold (THR)", "256"}}},
        {"disable normal", 0x0A, 0x00000001, {}, {{"Disable Normal (DN)", "Supported"}}},
        {"normal", 0x0A, 0xFFFFFFFE, {}, {{"Disable Normal (DN)", "Not Supported"}}},
        {"no notices reported: the SMART warnings only", 0x0B, 0xFFFFFFFF, {},
         {{"SMART Critical Warning Notices Enable", "0xFF"}}},
        {"every notice reported", 0x0B, 0x00005505, {},
         {{"Endurance Group Aggregate Log Change Notices Enable", "Enabled"},
          {"LBA Status Information Notices Enable", "Disabled"},
          {"Predictable Latency Aggregate Log Change Notices Enable", "Enabled"},
          {"Asymmetric Namespace Access Change Notices Enable", "Disabled"},
          {"Telemetry Log Notices Enable", "Enabled"},
          {"Firmware Activation Notices Enable", "Disabled"},
          {"Namespace Attribute Notices Enable", "Enabled"},
          {"SMART Critical Warning Notices Enable", "0x05"}},
         AllNoticesImage()},
        {"one notice reported", 0x0B, 0x00000400, {},
         {{"Telemetry Log Notices Enable", "Enabled"}, {"SMART Critical Warning Notices Enable", "0x00"}},
         vorn_test::AllFeaturesImage().SetBit(ID::LPA, 3)},
    });
}

// The notices of the Asynchronous Event Configuration (0Bh): the dword bit of
// each and the Identify Controller bit that says the controller has it.
struct Notice {
    // The notice's parameter name as the decoder writes it.
    const char* name;
    // Its bit in completion dword 0 of feature 0Bh.
    unsigned int dwordBit;
    // The Identify Controller field offset that holds the bit reporting the notice.
    std::size_t identifyField;
    unsigned int identifyBit;
};

// Five notices use the same bit number in OAES as in the dword. The namespace access notice (dword
// bit 11) depends on CMIC bit 3, and the telemetry notice (bit 10) on LPA bit 3.
const Notice NOTICES[] = {
    {"Endurance Group Aggregate Log Change Notices Enable", 14, ID::OAES, 14},
    {"LBA Status Information Notices Enable", 13, ID::OAES, 13},
    {"Predictable Latency Aggregate Log Change Notices Enable", 12, ID::OAES, 12},
    {"Asymmetric Namespace Access Change Notices Enable", 11, ID::CMIC, 3},
    {"Telemetry Log Notices Enable", 10, ID::LPA, 3},
    {"Firmware Activation Notices Enable", 9, ID::OAES, 9},
    {"Namespace Attribute Notices Enable", 8, ID::OAES, 8},
};

// Formats the low byte as 0x plus two uppercase digits, the way the SMART parameter is printed: 5
// gives "0x05" and 0xF7 gives "0xF7". The masks drop any bits above 7.
std::string Hex2(unsigned int value) {
    static const char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[(value >> 4) & 0xF] + digits[value & 0xF];
}

// Each Identify Controller bit alone adds exactly its own notice.
TEST_F(FeatureValues, EachReportedNoticeAloneAddsOnlyItsOwnParameter) {
    // The dword sets every bit, so a missing parameter can only come from its Identify bit being
    // clear.
    for (const Notice& notice : NOTICES) {
        SCOPED_TRACE(notice.name);
        Reset();
        drive_.SetFeature(0x0B, 0xFFFFFFFF);
        idctrl_ = vorn_test::AllFeaturesImage().SetBit(notice.identifyField, notice.identifyBit);
        ASSERT_EQ(Run(0x0B), 0);
        // Its own notice plus the SMART warnings; a second notice here would show that some
        // Identify bit gates the wrong notice.
        EXPECT_EQ(Parameters().size(), 2u);
        EXPECT_EQ(Value(notice.name), "Enabled");
        EXPECT_EQ(Value("SMART Critical Warning Notices Enable"), "0xFF");
    }
}

// Each bit of the dword alone, and every bit but that one, on a controller
// that reports every notice: exactly its own notice differs from the others;
// bits 7:0 are the SMART warnings.
TEST_F(FeatureValues, EachNoticeBitEnablesOnlyItsOwnNotice) {
    // Each of the 32 bits is tried alone and as the only clear bit, which covers the reserved bits
    // 31:15 and 7:0 as well as the seven notice bits.
    for (unsigned int bit = 0; bit < 32; ++bit) {
        for (bool alone : {true, false}) {
            SCOPED_TRACE("bit " + std::to_string(bit) + (alone ? " alone" : " clear"));
            // For bit 10, "alone" is 0x00000400 and "clear" is 0xFFFFFBFF.
            const uint32_t dword = alone ? 1u << bit : ~(1u << bit);
            Reset();
            drive_.SetFeature(0x0B, dword);
            idctrl_ = AllNoticesImage();
            ASSERT_EQ(Run(0x0B), 0);
            // Seven notices plus SMART make eight parameters whatever the dword, because
            // AllNoticesImage reports all seven.
            EXPECT_EQ(Parameters().size(), std::size(NOTICES) + 1u);
            for (const Notice& notice : NOTICES) {
                // Enabled exactly when the notice's bit is set. Alone, only the notice whose bit
                // it is reads Enabled. Cleared, only that notice reads Disabled and the rest read
                // Enabled.
                EXPECT_EQ(Value(notice.name), (notice.dwordBit == bit) == alone ? "Enabled" : "Disabled") << notice.name;
            }
            // Bits 7:0 pass through as the SMART byte: bit 3 alone gives 0x08, bit 3 cleared gives
            // 0xF7, and bit 20 alone gives 0x00.
            EXPECT_EQ(Value("SMART Critical Warning Notices Enable"), Hex2(dword & 0xFFu));
        }
    }
}

// The parameters of one bit of the completion dword: the bit set alone, or
// with every other bit, gives the text of a set bit; every other bit alone, or
// all of them together, the text of a clear one.
TEST_F(FeatureValues, EachOneBitParameterReadsOnlyItsOwnBit) {
    // One row per single-bit parameter: the feature, the parameter, the bit it reads, and the
    // texts for set and clear.
    const struct {
        uint8_t fid;
        const char* name;
        unsigned int bit;
        const char* set;
        const char* clear;
    } flags[] = {
        {0x05, "Deallocated or Unwritten Logical Block Error Enable (DULBE)", 16, "Enabled", "Disabled"},
        {0x06, "Volatile Write Cache Enable (WCE)", 0, "Enabled", "Disabled"},
        {0x0A, "Disable Normal (DN)", 0, "Supported", "Not Supported"},
        {0x0C, "Autonomous Power State Transition Enable (APSTE)", 0, "Enabled", "Disabled"},
        {0x0D, "Enable Host Memory (EHM)", 0, "Enabled", "Disabled"},
        {0x11, "Non-Operational Power State Permissive Mode Enable (NOPPME)", 0, "Enabled", "Disabled"},
        {0x13, "Predictable Latency Enable", 0, "Enabled", "Disabled"},
    };
    for (const auto& flag : flags) {
        const uint32_t own = 1u << flag.bit;
        // All ones must still read as set, and all ones but its bit must read as clear. Together
        // these show no other bit can flip the answer.
        std::vector<std::pair<uint32_t, const char*>> dwords = {{~0u, flag.set}, {~own, flag.clear}};
        // Each bit alone reads as set only at the parameter's own bit, giving 34 dwords per row in
        // all.
        for (unsigned int bit = 0; bit < 32; ++bit) dwords.push_back({1u << bit, bit == flag.bit ? flag.set : flag.clear});
        for (const auto& dword : dwords) {
            SCOPED_TRACE(std::string(flag.name) + ", dword " + std::to_string(dword.first));
            Reset();
            drive_.SetFeature(flag.fid, dword.first);
            ASSERT_EQ(Run(flag.fid), 0);
            EXPECT_EQ(Value(flag.name), dword.second);
        }
    }
}

// Fields of several bits: each with its top bit set alone, and with the bits
// just above and just below it, which must not change it.
TEST_F(FeatureValues, FieldsOfSeveralBitsKeepToTheirBits) {
    // Le64 writes all eight bytes, then byte 6 is overwritten with the attributes. Byte 7 keeps
    // whatever Le64 wrote, which is zero for any millisecond value under 2^56.
    const auto timestamp = [](uint64_t ms, uint8_t attributes) {
        return ByteBuilder(8).Le64(0, ms).Le8(6, attributes).Bytes();
    };
    // Traces: 0x80808000 puts 0x80 in each weight, giving 129. TLER 0x8000 is 32,768 × 100 mS.
    // TMT2 0x8000 K minus 273 is 32,495 C, and TMT1 1 K is -272 C. The window select uses bits
    // 2:0, so 0xFFFFFFF9 reads 1, a deterministic window. For 15h, bits 15:0 are the report
    // interval and 31:16 the poll interval, each × 100 mS and printed without separators. Origin
    // 0x08 (origin 4) decodes as a date, while 0xF0 leaves the origin 0 and decodes as elapsed
    // time.
    Check({
        {"burst bit 2 alone", 0x01, 0x00000004, {},
         {{"Arbitration Burst (AB)", "4 (2^4=16)"}, {"Low Priority Weight (LPW)", "1"},
          {"Medium Priority Weight (MPW)", "1"}, {"High Priority Weight (HPW)", "1"}}},
        {"top bit of each weight", 0x01, 0x80808000, {},
         {{"Arbitration Burst (AB)", "0 (2^0=1)"}, {"Low Priority Weight (LPW)", "129"},
          {"Medium Priority Weight (MPW)", "129"}, {"High Priority Weight (HPW)", "129"}}},
        {"bit 8 alone is the low weight's", 0x01, 0x00000100, {},
         {{"Arbitration Burst (AB)", "0 (2^0=1)"}, {"Low Priority Weight (LPW)", "2"},
          {"Medium Priority Weight (MPW)", "1"}, {"High Priority Weight (HPW)", "1"}}},
        {"top bit of the power state", 0x02, 0x00000010, {},
         {{"Current Power State (PS)", "16"}, {"Workload Hint (WH)", "0"}}},
        {"bit 5 is the workload hint's", 0x02, 0x00000020, {},
         {{"Current Power State (PS)", "0"}, {"Workload Hint (WH)", "1"}}},
        {"top bit of the workload hint", 0x02, 0x00000080, {},
         {{"Current Power State (PS)", "0"}, {"Workload Hint (WH)", "4"}}},
        {"bit 8 is neither", 0x02, 0xFFFFFF00, {},
         {{"Current Power State (PS)", "0"}, {"Workload Hint (WH)", "0"}}},
        {"TLER top bit", 0x05, 0x00008000, {},
         {{"Time Limited Error Recovery (TLER)", "3,276,800 mS"},
          {"Deallocated or Unwritten Logical Block Error Enable (DULBE)", "Disabled"}}},
        {"top bit of time and threshold", 0x08, 0x00008080, {},
         {{"Aggregation Time (TIME)", "12,800 uS"}, {"Aggregation Threshold (THR)", "129"}}},
        {"bit 8 is the time's", 0x08, 0x00000100, {},
         {{"Aggregation Time (TIME)", "100 uS"}, {"Aggregation Threshold (THR)", "1"}}},
        {"bit 16 is neither", 0x08, 0xFFFF0000, {},
         {{"Aggregation Time (TIME)", "No Delay"}, {"Aggregation Threshold (THR)", "1"}}},
        {"top bit of TMT2, below TMT1", 0x10, 0x00008000, {},
         {{"Thermal Management Temperature 1 (TMT1)", "Disabled"},
          {"Thermal Management Temperature 2 (TMT2)", "32,495 C"}}},
        {"bit 16 is TMT1's", 0x10, 0x00010000, {},
         {{"Thermal Management Temperature 1 (TMT1)", "-272 C"},
          {"Thermal Management Temperature 2 (TMT2)", "Disabled"}}},
        {"top bit of the read recovery level", 0x12, 0x00000008, {}, {{"Read Recovery Level (RRL)", "8"}}},
        {"top bit of the window select", 0x14, 0x00000005, {}, {{"Predictable Latency Mode Window Select", "Reserved"}}},
        {"top bit with window 2", 0x14, 0x00000006, {}, {{"Predictable Latency Mode Window Select", "Reserved"}}},
        {"bit 3 is not the window's", 0x14, 0xFFFFFFF9, {},
         {{"Predictable Latency Mode Window Select", "Deterministic Window (DTWIN)"}}},
        {"top bit of the report interval, below the poll interval", 0x15, 0x00008000, {},
         {{"LBA Status Information Poll Interval (LSIPI)", "0 mS"},
          {"LBA Status Information Report Interval (LSIRI)", "3276800 mS"}}},
        {"bit 16 is the poll interval's", 0x15, 0x00010000, {},
         {{"LBA Status Information Poll Interval (LSIPI)", "100 mS"},
          {"LBA Status Information Report Interval (LSIRI)", "0 mS"}}},
        {"top bit of the milliseconds", 0x0E, 0, timestamp(uint64_t{1} << 47, 0x00),
         {{"Timestamp", "140,737,488,355,328 mS"},
          {"Timestamp Decoded", vorn::MillisecondsToTimeString(140737488355328.0, 3)},
          {"Timestamp Origin", "Controller Reset"},
          {"Timestamp Stopped", "False"}}},
        {"Synch just above the milliseconds", 0x0E, 0, timestamp(0, 0x01),
         {{"Timestamp", "0 mS"},
          {"Timestamp Decoded", vorn::MillisecondsToTimeString(0.0, 3)},
          {"Timestamp Origin", "Controller Reset"},
          {"Timestamp Stopped", "True"}}},
        {"top bit of the origin", 0x0E, 0, timestamp(999, 0x08),
         {{"Timestamp", "999 mS"},
          {"Timestamp Decoded", vorn::MillisecondsToDate(999)},
          {"Timestamp Origin", "Host Programmed"},
          {"Timestamp Stopped", "False"}}},
        {"bits above the origin", 0x0E, 0, timestamp(999, 0xF0),
         {{"Timestamp", "999 mS"},
          {"Timestamp Decoded", vorn::MillisecondsToTimeString(999.0, 3)},
          {"Timestamp Origin", "Controller Reset"},
          {"Timestamp Stopped", "False"}}},
    });
}

// Bits 15:0 are kelvin minus 273, so 0x157 = 343 K gives 70 C and 0x8000 gives 32,495 C. Unlike
// TMT1 and TMT2, a zero threshold prints -273 C rather than Disabled. Both parameters are expected
// to show the same value.
TEST_F(FeatureValues, TemperatureThresholdsOfTheCompositeTemperature) {
    Check({
        {"343 K is 70 C; bits above 15 are not the threshold", 0x04, 0xFFFF0157, {},
         {{"Composite Temperature Over Threshold", "70 C"}, {"Composite Temperature Under Threshold", "70 C"}}},
        {"0 K", 0x04, 0, {},
         {{"Composite Temperature Over Threshold", "-273 C"}, {"Composite Temperature Under Threshold", "-273 C"}}},
        {"the top bit of TMPTH counts, bit 16 does not", 0x04, 0x00018000, {},
         {{"Composite Temperature Over Threshold", "32,495 C"}, {"Composite Temperature Under Threshold", "32,495 C"}}},
    });
}

// KATO uses all 32 bits as milliseconds. TMT1 0xFFFF gives 65,535 − 273 = 65,262 C. The read
// recovery level is bits 3:0, so 0xFFFFFFF0 reads 0. Window 0xFFFFFFFA has bits 2:0 of 010, which
// is 2, the non-deterministic window. Intervals 0xFFFF0001 give a poll of 65,535 × 100 and a
// report of 1 × 100.
TEST_F(FeatureValues, FeaturesTwelveToTwentyOne) {
    Check({
        {"KATO 0 is disabled", 0x0F, 0, {}, {{"Keep Alive Timeout (KATO)", "Disabled"}}},
        {"KATO in milliseconds", 0x0F, 0xFFFFFFFF, {}, {{"Keep Alive Timeout (KATO)", "4,294,967,295 mS"}}},
        {"TMT1 0 is disabled, TMT2 343 K", 0x10, 0x00000157, {},
         {{"Thermal Management Temperature 1 (TMT1)", "Disabled"},
          {"Thermal Management Temperature 2 (TMT2)", "70 C"}}},
        {"TMT1 65535 K, TMT2 0", 0x10, 0xFFFF0000, {},
         {{"Thermal Management Temperature 1 (TMT1)", "65,262 C"},
          {"Thermal Management Temperature 2 (TMT2)", "Disabled"}}},
        {"permissive mode", 0x11, 0x00000001, {},
         {{"Non-Operational Power State Permissive Mode Enable (NOPPME)", "Enabled"}}},
        {"read recovery level: bits 3:0", 0x12, 0xFFFFFFF0, {}, {{"Read Recovery Level (RRL)", "0"}}},
        {"read recovery level 15", 0x12, 0x0000000F, {}, {{"Read Recovery Level (RRL)", "15"}}},
        {"predictable latency", 0x13, 0x00000001, {}, {{"Predictable Latency Enable", "Enabled"}}},
        {"window 0", 0x14, 0, {}, {{"Predictable Latency Mode Window Select", "Reserved"}}},
        {"window 1", 0x14, 1, {}, {{"Predictable Latency Mode Window Select", "Deterministic Window (DTWIN)"}}},
        {"window 2", 0x14, 0xFFFFFFFA, {},
         {{"Predictable Latency Mode Window Select", "Non-Deterministic Window (NDWIN)"}}},
        {"window 3", 0x14, 3, {}, {{"Predictable Latency Mode Window Select", "Reserved"}}},
        {"window 7", 0x14, 7, {}, {{"Predictable Latency Mode Window Select", "Reserved"}}},
        {"LBA status intervals 0", 0x15, 0, {},
         {{"LBA Status Information Poll Interval (LSIPI)", "0 mS"},
          {"LBA Status Information Report Interval (LSIRI)", "0 mS"}}},
        {"LBA status intervals in 100 ms units, plain digits", 0x15, 0xFFFF0001, {},
         {{"LBA Status Information Poll Interval (LSIPI)", "6553500 mS"},
          {"LBA Status Information Report Interval (LSIRI)", "100 mS"}}},
    });
}

TEST_F(FeatureValues, AutonomousPowerStateTransition) {
    // An entry's low dword: ITPT in bits 31:8 (milliseconds), ITPS in bits 7:3.
    const auto entry = [](uint32_t itpt, uint32_t itps, uint32_t low) { return (itpt << 8) | (itps << 3) | low; };
    // Entries are eight bytes apart. With NPSS 0, the entry at offset 8 is not decoded. In the
    // second case, ITPT 0 prints Disabled and adds no ITPS, the largest 24-bit ITPT gives
    // 16,777,215 mS, and an all-ones upper dword at offset 12 changes nothing. APSTE is bit 0 of
    // the dword.
    Check({
        {"NPSS 0: one entry", 0x0C, 0xFFFFFFFF,
         ByteBuilder(256).Le32(0, entry(1500, 3, 0)).Le32(8, entry(7, 1, 0)).Bytes(),
         {{"Autonomous Power State Transition Enable (APSTE)", "Enabled"},
          {"Power State 0 Idle Time Prior to Transition (ITPT)", "1,500 mS"},
          {"Power State 0 Idle Transition Power State (ITPS)", "3"}},
         vorn_test::AllFeaturesImage(0)},
        {"ITPT 0 is disabled and has no ITPS", 0x0C, 0xFFFFFFFE,
         ByteBuilder(256).Le32(0, entry(0, 31, 7)).Le32(8, entry(0xFFFFFF, 31, 7)).Le32(12, 0xFFFFFFFF).Bytes(),
         {{"Autonomous Power State Transition Enable (APSTE)", "Disabled"},
          {"Power State 0 Idle Time Prior to Transition (ITPT)", "Disabled"},
          {"Power State 1 Idle Time Prior to Transition (ITPT)", "16,777,215 mS"},
          {"Power State 1 Idle Transition Power State (ITPS)", "31"}},
         vorn_test::AllFeaturesImage(1)},
    });
}

TEST_F(FeatureValues, AutonomousPowerStateTransitionOfAllThirtyTwoStates) {
    ByteBuilder entries(256);
    // State s gets ITPT s + 1 and ITPS s, so every entry is nonzero and distinct, and entry 31 can
    // be told from the others.
    for (uint32_t state = 0; state < 32; ++state) entries.Le32(8 * state, ((state + 1) << 8) | (state << 3));
    drive_.SetFeature(0x0C, 1, entries.Bytes());
    idctrl_ = vorn_test::AllFeaturesImage(31);

    ASSERT_EQ(Run(0x0C), 0);

    // One APSTE parameter plus an ITPT and an ITPS for each of the 32 states gives 65; an image of
    // 31 decodes 32 entries.
    EXPECT_EQ(Parameters().size(), 1u + 2u * 32u);
    EXPECT_EQ(Value("Power State 31 Idle Time Prior to Transition (ITPT)"), "32 mS");
    EXPECT_EQ(Value("Power State 31 Idle Transition Power State (ITPS)"), "31");
}

TEST_F(FeatureValues, HostMemoryBuffer) {
    // HSIZE, HMDLAL, HMDLAU and HMDLEC are the dwords at offsets 0, 4, 8 and 12, and the all-ones
    // bytes after offset 16 must not show up in any parameter. Sizes and counts print with
    // separators, while addresses print as eight hex digits.
    Check({
        {"attributes", 0x0D, 0x00000001,
         ByteBuilder(4096).Le32(0, 4096).Le32(4, 0x12345678).Le32(8, 0xABCDEF01).Le32(12, 1000).Fill(16, 4080, 0xFF)
             .Bytes(),
         {{"Enable Host Memory (EHM)", "Enabled"},
          {"Host Memory Buffer Size (HSIZE)", "4,096"},
          {"Host Memory Descriptor List Address (HMDLAL)", "0x12345678"},
          {"Host Memory Descriptor List Address (HMDLAU)", "0xABCDEF01"},
          {"Host Memory Descriptor List Entry Count (HMDLEC)", "1,000"}}},
        // The drive transfers only the first 4 bytes: the rest of the buffer reads as 0.
        {"a short transfer", 0x0D, 0x00000000, ByteBuilder(4).Le32(0, 16).Bytes(),
         {{"Enable Host Memory (EHM)", "Disabled"},
          {"Host Memory Buffer Size (HSIZE)", "16"},
          {"Host Memory Descriptor List Address (HMDLAL)", "0x00000000"},
          {"Host Memory Descriptor List Address (HMDLAU)", "0x00000000"},
          {"Host Memory Descriptor List Entry Count (HMDLEC)", "0"}}},
    });
}

TEST_F(FeatureValues, Timestamp) {
    // Bytes 5:0 the milliseconds; byte 6 Synch in bit 0, the origin in bits 3:1.
    const auto timestamp = [](uint64_t ms, uint8_t attributes) {
        // Unlike the other timestamp helper, this one also sets byte 7 to 0xFF, showing the byte
        // above the attributes is ignored.
        return ByteBuilder(8).Le64(0, ms).Le8(6, attributes).Le8(7, 0xFF).Bytes();
    };
    const uint64_t hostSet = 1700000000123ull;
    // 90,061,001 mS is 25 hours (90,000,000), 1 minute (60,000) and 1.001 seconds, which is 25.017
    // hours. Attributes 0x03 mean Synch 1 and origin 1, and 0x0E means origin 7 with Synch 0. Any
    // nonzero origin switches the decoded text to a date.
    Check({
        {"counting from the controller reset", 0x0E, 0, timestamp(90061001, 0x00),
         {{"Timestamp", "90,061,001 mS"},
          {"Timestamp Decoded", "25.017 Hours (25:01:01.001)"},
          {"Timestamp Origin", "Controller Reset"},
          {"Timestamp Stopped", "False"}}},
        {"set by the host, stopped", 0x0E, 0, timestamp(hostSet, 0x03),
         {{"Timestamp", "1,700,000,000,123 mS"},
          {"Timestamp Decoded", vorn::MillisecondsToDate(hostSet)},
          {"Timestamp Origin", "Host Programmed"},
          {"Timestamp Stopped", "True"}}},
        {"any origin but 0 is host programmed", 0x0E, 0, timestamp(999, 0x0E),
         {{"Timestamp", "999 mS"},
          {"Timestamp Decoded", vorn::MillisecondsToDate(999)},
          {"Timestamp Origin", "Host Programmed"},
          {"Timestamp Stopped", "False"}}},
        {"48 bits of milliseconds", 0x0E, 0, timestamp(0xFFFFFFFFFFFFull, 0x00),
         {{"Timestamp", "281,474,976,710,655 mS"},
          {"Timestamp Decoded", vorn::MillisecondsToTimeString(281474976710655.0, 3)},
          {"Timestamp Origin", "Controller Reset"},
          {"Timestamp Stopped", "False"}}},
    });
}

}  // namespace
