// The parameter values of each feature, decoded from what the simulated
// controller answers: completion dword 0 and, for 0Ch, 0Dh and 0Eh, the
// feature's data structure.
#include <gtest/gtest.h>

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

struct ValueCase {
    const char* title;
    uint8_t fid;
    uint32_t result;                              // completion dword 0
    std::vector<uint8_t> data;                    // the data structure the drive returns
    std::map<std::string, std::string> expected;  // every parameter the feature adds, with its value
    IdentifyImage idctrl = vorn_test::AllFeaturesImage();
};

class FeatureValues : public vorn_test::FeatureTest {
protected:
    // Decodes each case on a fresh document and compares all its parameters.
    void Check(const std::vector<ValueCase>& cases) {
        for (const ValueCase& c : cases) {
            SCOPED_TRACE(std::string("feature ") + FidText(c.fid) + "h: " + c.title);
            Reset();
            drive_.SetFeature(c.fid, c.result, c.data);
            idctrl_ = c.idctrl;
            ASSERT_EQ(Run(c.fid), 0);
            std::map<std::string, std::string> actual;
            for (const std::string& name : Parameters().getMemberNames()) actual[name] = Value(name);
            EXPECT_EQ(actual, c.expected);
            EXPECT_TRUE(Errors().empty());
        }
    }
};

// A controller that reports every asynchronous event notice.
IdentifyImage AllNoticesImage() {
    IdentifyImage image = vorn_test::AllFeaturesImage();
    image.Le32(ID::OAES, (1u << 14) | (1u << 13) | (1u << 12) | (1u << 9) | (1u << 8))
        .SetBit(ID::CMIC, 3)
        .SetBit(ID::LPA, 3);
    return image;
}

TEST_F(FeatureValues, FeaturesOneToEleven) {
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

TEST_F(FeatureValues, TemperatureThresholdsOfTheCompositeTemperature) {
    Check({
        {"343 K is 70 C; bits above 15 are not the threshold", 0x04, 0xFFFF0157, {},
         {{"Composite Temperature Over Threshold", "70 C"}, {"Composite Temperature Under Threshold", "70 C"}}},
        {"0 K", 0x04, 0, {},
         {{"Composite Temperature Over Threshold", "-273 C"}, {"Composite Temperature Under Threshold", "-273 C"}}},
    });
}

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
    for (uint32_t state = 0; state < 32; ++state) entries.Le32(8 * state, ((state + 1) << 8) | (state << 3));
    drive_.SetFeature(0x0C, 1, entries.Bytes());
    idctrl_ = vorn_test::AllFeaturesImage(31);

    ASSERT_EQ(Run(0x0C), 0);

    EXPECT_EQ(Parameters().size(), 1u + 2u * 32u);
    EXPECT_EQ(Value("Power State 31 Idle Time Prior to Transition (ITPT)"), "32 mS");
    EXPECT_EQ(Value("Power State 31 Idle Transition Power State (ITPS)"), "31");
}

TEST_F(FeatureValues, HostMemoryBuffer) {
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
        return ByteBuilder(8).Le64(0, ms).Le8(6, attributes).Le8(7, 0xFF).Bytes();
    };
    const uint64_t hostSet = 1700000000123ull;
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
