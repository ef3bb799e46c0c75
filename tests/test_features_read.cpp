// Reading features with Get Features: the commands each decoder sends, the
// switches and capability gates, the dumps, failed commands and failures
// inside a decoder.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "feature_fixture.h"

using vorn_test::Answer;
using vorn_test::FeatureTest;
using vorn_test::FidText;
using vorn_test::IdentifyImage;
namespace ID = IDCTRL;

namespace {

// Runs each Get Features decoder against a simulated controller and checks the commands it sends,
// the parameters, records and hex dumps it leaves, and how it fails. Each case resets the
// FeatureTest fixture and may change the settings, the Identify Controller image or the drive's
// answers. It then calls Run with a feature identifier and reads the results through Records,
// Parameters, Dumps and Errors. ExpectCommands checks every dword of each received command, and
// DumpedBytes counts the bytes a hex dump shows. In these cases Run returns 0 on success and 1
// when a command or decoder fails.
struct ExpectedCommand {
    std::string name;
    // Zero except for temperature threshold commands, where it carries the sensor and the
    // over/under selection.
    uint32_t cdw11;
    // Size of the data buffer in bytes; zero means the command sends no buffer.
    uint32_t dataLength;
};

// Checks every dword of the commands the drive received and the records they left.
void ExpectCommands(const vorn_test::SimulatedNvmeController& drive, const Json::Value& records,
                    const Json::Value& commandTimes, uint8_t fid, const std::vector<ExpectedCommand>& expected) {
    // All three lists must hold one entry per expected command before any of them is indexed.
    ASSERT_EQ(drive.Commands().size(), expected.size());
    ASSERT_EQ(records.size(), expected.size());
    ASSERT_EQ(commandTimes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("command " + std::to_string(i));
        const vorn_test::ReceivedCommand& command = drive.Commands()[i];
        EXPECT_EQ(command.opcode, 0x0A);
        EXPECT_EQ(command.nsid, 1u);
        EXPECT_EQ(command.cdw10, fid);  // FID in bits 7:0, SEL 0 (current value), nothing else
        EXPECT_EQ(command.cdw11, expected[i].cdw11);
        // CDW12 to CDW15 are ORed together so one check proves all four are zero.
        EXPECT_EQ(command.cdw12 | command.cdw13 | command.cdw14 | command.cdw15, 0u);
        EXPECT_EQ(command.dataLength, expected[i].dataLength);
        // A data address is passed exactly when the command has a data buffer.
        EXPECT_EQ(command.addr != 0, expected[i].dataLength != 0);
        EXPECT_EQ(records[static_cast<int>(i)]["admin command"].asString(), expected[i].name);
        EXPECT_EQ(records[static_cast<int>(i)]["return code"].asInt(), 0);
        // Plain reads record "allowed" as false; only ReadOptionalFeature records true, as the
        // last test shows.
        EXPECT_FALSE(records[static_cast<int>(i)]["allowed"].asBool());
        EXPECT_EQ(commandTimes[static_cast<int>(i)]["admin command"].asString(), expected[i].name);
    }
}

// How many bytes formatted hex data shows (the ".." placeholders are not bytes).
std::size_t DumpedBytes(const Json::Value& lines) {
    std::size_t count = 0;
    for (const Json::Value& line : lines) {
        const std::string text = line.asString();
        for (std::size_t i = 0; i < 16; ++i) {
            // Bytes 0 to 7 start at column 11 and bytes 8 to 15 at column 39, three columns apart.
            // For example, byte 9 sits at 39 + 3 = 42.
            const std::size_t place = (i < 8 ? 11 : 39) + 3 * (i % 8);
            // A column showing ".." is a byte the line does not hold, so it is not counted.
            if (text.compare(place, 2, "..") != 0) ++count;
        }
    }
    return count;
}

// With the switches on and every command succeeding, each decoder sends only its own commands. The
// record name gives the feature in decimal and adds CDW11 in hex when it is not zero.
TEST_F(FeatureTest, EachDecoderSendsItsGetFeaturesCommand) {
    const struct {
        uint8_t fid;
        std::vector<ExpectedCommand> commands;
    } cases[] = {
        {0x01, {{"Get Feature 1", 0, 0}}},
        {0x02, {{"Get Feature 2", 0, 0}}},
        // No "Temperature Sensor " entry in the document: the composite temperature only.
        {0x04, {{"Get Feature 4", 0, 0}, {"Get Feature 4 (0x100000)", 0x00100000, 0}}},
        {0x05, {{"Get Feature 5", 0, 0}}},
        {0x06, {{"Get Feature 6", 0, 0}}},
        {0x08, {{"Get Feature 8", 0, 0}}},
        {0x0A, {{"Get Feature 10", 0, 0}}},
        {0x0B, {{"Get Feature 11", 0, 0}}},
        {0x0C, {{"Get Feature 12", 0, 256}}},
        {0x0D, {{"Get Feature 13", 0, 4096}}},
        {0x0E, {{"Get Feature 14", 0, 8}}},
        {0x0F, {{"Get Feature 15", 0, 0}}},
        {0x10, {{"Get Feature 16", 0, 0}}},
        {0x11, {{"Get Feature 17", 0, 0}}},
        {0x12, {{"Get Feature 18", 0, 0}}},
        {0x13, {{"Get Feature 19", 0, 0}}},
        {0x14, {{"Get Feature 20", 0, 0}}},
        {0x15, {{"Get Feature 21", 0, 0}}},
    };
    drive_.SetDefaultAnswer(Answer::Success());
    for (const auto& c : cases) {
        SCOPED_TRACE("feature " + FidText(c.fid) + "h");
        // Reset runs before each case so the command and record lists hold only this case's
        // commands.
        Reset();
        EXPECT_EQ(Run(c.fid), 0);
        ExpectCommands(drive_, Records(), commandTimes_, c.fid, c.commands);
        EXPECT_FALSE(info_.isMember("raw hex data"));  // "log hex data" is off
        EXPECT_TRUE(Errors().empty());
    }
}

// The settings hold only "log hex data", so no read-feature switch is present. An absent switch
// counts as off: no decoder sends, records, logs or dumps anything.
TEST_F(FeatureTest, SwitchOffSendsNothing) {
    settings_ = Json::Value(Json::objectValue);
    settings_["log hex data"] = true;
    drive_.SetDefaultAnswer(Answer::Success());
    for (const auto& entry : vorn_test::AllFeatureDecoders()) {
        SCOPED_TRACE("feature " + FidText(entry.fid) + "h");
        Reset();
        EXPECT_EQ(Run(entry.fid), 0);
        EXPECT_TRUE(drive_.Commands().empty());
        EXPECT_EQ(Records().size(), 0u);
        EXPECT_EQ(commandTimes_.size(), 0u);
        EXPECT_EQ(Parameters().size(), 0u);
        EXPECT_FALSE(info_.isMember("raw hex data"));
        EXPECT_TRUE(log_.Lines().empty());
    }
}

// Each case clears the one Identify Controller field that a decoder checks before reading. The
// decoder then sends nothing and logs nothing.
TEST_F(FeatureTest, ClearCapabilitySendsNothing) {
    const struct {
        uint8_t fid;
        const char* field;
        IdentifyImage image;
    } cases[] = {
        {0x06, "VWC bit 0", vorn_test::AllFeaturesImage().FlipBit(ID::VWC, 0)},
        {0x0C, "APSTA bit 0", vorn_test::AllFeaturesImage().FlipBit(ID::APSTA, 0)},
        {0x0D, "HMPRE 0", vorn_test::AllFeaturesImage().Le32(ID::HMPRE, 0)},
        {0x0E, "ONCS bit 6", vorn_test::AllFeaturesImage().FlipBit(ID::ONCS, 6)},
        {0x0F, "KAS 0", vorn_test::AllFeaturesImage().Le16(ID::KAS, 0)},
        {0x10, "HCTMA bit 0", vorn_test::AllFeaturesImage().FlipBit(ID::HCTMA, 0)},
        {0x11, "CTRATT bit 1", vorn_test::AllFeaturesImage().FlipBit(ID::CTRATT, 1)},
    };
    settings_["log hex data"] = true;
    drive_.SetDefaultAnswer(Answer::Success());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        Reset();
        // The image is set after Reset so the cleared field applies to this case.
        idctrl_ = c.image;
        EXPECT_EQ(Run(c.fid), 0);
        EXPECT_TRUE(drive_.Commands().empty());
        EXPECT_EQ(Records().size(), 0u);
        EXPECT_EQ(Parameters().size(), 0u);
        EXPECT_FALSE(info_.isMember("raw hex data"));
        EXPECT_TRUE(log_.Lines().empty());
    }
}

// Keep Alive is read only when KAS is exactly 1; KAS values of 2 and 65535 send no command and
// leave no parameter. A timeout of 1500 is shown as "1,500 mS".
TEST_F(FeatureTest, KeepAliveIsReadOnlyForAGranularityOfExactlyOne) {
    drive_.SetFeature(0x0F, 1500);
    for (uint16_t kas : {1, 2, 0xFFFF}) {
        SCOPED_TRACE("KAS " + std::to_string(kas));
        Reset();
        idctrl_ = vorn_test::AllFeaturesImage().Le16(ID::KAS, kas);
        EXPECT_EQ(Run(0x0F), 0);
        EXPECT_EQ(drive_.Commands().size(), kas == 1 ? 1u : 0u);
        EXPECT_EQ(Has("Keep Alive Timeout (KATO)"), kas == 1);
        if (kas == 1) EXPECT_EQ(Value("Keep Alive Timeout (KATO)"), "1,500 mS");
    }
}

TEST_F(FeatureTest, ThresholdsOfTheReportedSensors) {
    // The SMART / Health log of this reading reported sensors 2 and 5.
    vorn::AddParameter(info_["nvme"]["parameters"], "Temperature Sensor 2", "37 C");
    vorn::AddParameter(info_["nvme"]["parameters"], "Temperature Sensor 5", "40 C");
    settings_["log hex data"] = true;
    // CDW11 holds the sensor in bits 19:16 and selects the under threshold with bit 20, so
    // 0x00120000 is sensor 2 under. A result of 0xABCD0000 | 358 keeps 358 K in the low 16 bits,
    // shown as 85 C; 0 K is shown as -273 C.
    const uint32_t thresholds[][2] = {
        // CDW11, TMPTH (Kelvin); bits above 15 are not the threshold
        {0x00000000, 0xABCD0000 | 358}, {0x00100000, 273}, {0x00020000, 353},
        {0x00120000, 263}, {0x00050000, 343}, {0x00150000, 0},
    };
    for (const auto& t : thresholds) drive_.SetFeatureForCdw11(0x04, t[0], Answer::Result(t[1]));

    // Sensors come from the "Temperature Sensor" entries of the reading, so six commands go out:
    // composite, sensor 2 and sensor 5, each over then under.
    ASSERT_EQ(Run(0x04), 0);

    ExpectCommands(drive_, Records(), commandTimes_, 0x04,
                   {{"Get Feature 4", 0, 0},
                    {"Get Feature 4 (0x100000)", 0x00100000, 0},
                    {"Get Feature 4 (0x20000)", 0x00020000, 0},
                    {"Get Feature 4 (0x120000)", 0x00120000, 0},
                    {"Get Feature 4 (0x50000)", 0x00050000, 0},
                    {"Get Feature 4 (0x150000)", 0x00150000, 0}});
    EXPECT_EQ(Value("Composite Temperature Over Threshold"), "85 C");
    EXPECT_EQ(Value("Composite Temperature Under Threshold"), "0 C");
    EXPECT_EQ(Value("Temperature Sensor 2 Over Threshold"), "80 C");
    EXPECT_EQ(Value("Temperature Sensor 2 Under Threshold"), "-10 C");
    EXPECT_EQ(Value("Temperature Sensor 5 Over Threshold"), "70 C");
    EXPECT_EQ(Value("Temperature Sensor 5 Under Threshold"), "-273 C");
    // The two sensor readings added above plus the six thresholds.
    EXPECT_EQ(Parameters().size(), 2u + 6u);
    EXPECT_EQ(Parameters()["Temperature Sensor 2 Over Threshold"]["source"].asString(), "Get Feature 04h");

    const std::vector<std::string> keys = {
        "Feature 04h: Composite Over Threshold", "Feature 04h: Composite Under Threshold",
        "Feature 04h: Sensor 2 Over Threshold",  "Feature 04h: Sensor 2 Under Threshold",
        "Feature 04h: Sensor 5 Over Threshold",  "Feature 04h: Sensor 5 Under Threshold",
    };
    EXPECT_EQ(Dumps().getMemberNames().size(), keys.size());
    for (const std::string& key : keys) EXPECT_EQ(DumpedBytes(Dumps()[key]), 4u) << key;
    // The completion dword is dumped least significant byte first: 358 is 0x166, so the dump shows
    // 66 01, then CD AB from the upper bits.
    EXPECT_EQ(Dumps()["Feature 04h: Composite Over Threshold"][0].asString().substr(0, 22),
              "0x0000  |  66 01 CD AB");
}

TEST_F(FeatureTest, ThresholdsFailWithTheFirstFailedCommand) {
    vorn::AddParameter(info_["nvme"]["parameters"], "Temperature Sensor 3", "30 C");
    settings_["log hex data"] = true;
    drive_.SetFeature(0x04, 343);
    drive_.SetFeatureForCdw11(0x04, 0x00030000, Answer::Errno(EIO));  // sensor 3 over: the third command

    EXPECT_EQ(Run(0x04), 1);

    // The first failure stops the decoder, so no fourth command is sent.
    EXPECT_EQ(drive_.Commands().size(), 3u);
    ASSERT_EQ(Records().size(), 3u);
    EXPECT_EQ(Records()[2]["admin command"].asString(), "Get Feature 4 (0x30000)");
    EXPECT_EQ(Records()[2]["return code"].asInt(), EIO);
    EXPECT_EQ(Parameters().size(), 1u);  // the sensor reading only: no threshold at all
    // No dump is written, not even for the two thresholds read before the failure.
    EXPECT_FALSE(info_.isMember("raw hex data"));
}

// Both kinds of failure must leave one record with the failure's return code and nothing decoded.
// One comes from the call itself (EIO), the other from the status the drive completes with.
TEST_F(FeatureTest, FailedCommandLeavesNoParameterAndNoDump) {
    const struct {
        const char* title;
        Answer answer;
        int returnCode;
    } answers[] = {
        {"ioctl fails", Answer::Errno(EIO), EIO},
        // The drive completes Get Features with an error status (feature not supported).
        {"NVMe status", Answer::Status(0x4002, 0x12345678), 0x4002},
    };
    settings_["log hex data"] = true;
    for (const auto& a : answers) {
        drive_.SetDefaultAnswer(a.answer);
        for (const auto& entry : vorn_test::AllFeatureDecoders()) {
            SCOPED_TRACE(std::string(a.title) + ", feature " + FidText(entry.fid) + "h");
            Reset();
            EXPECT_EQ(Run(entry.fid), 1);
            EXPECT_EQ(drive_.Commands().size(), 1u);  // later commands of 04h are not sent
            ASSERT_EQ(Records().size(), 1u);
            EXPECT_EQ(Records()[0]["return code"].asInt(), a.returnCode);
            EXPECT_FALSE(Records()[0]["allowed"].asBool());
            EXPECT_EQ(commandTimes_.size(), 1u);
            EXPECT_EQ(Parameters().size(), 0u);
            EXPECT_FALSE(info_.isMember("raw hex data"));
        }
    }
}

// Every answer has completion dword 0x44332211 and 4096 bytes of 0xA5, so the dump sizes show how
// many bytes each decoder takes. Feature 0Ch takes 8 bytes per power state (NPSS 0 gives 8, NPSS
// 31 gives 32 × 8 = 256), 0Dh takes 16 and 0Eh takes 8.
TEST_F(FeatureTest, DumpsTheCompletionDwordAndTheDataStructure) {
    const struct {
        uint8_t fid;
        uint8_t npss;
        std::vector<std::pair<std::string, std::size_t>> dumps;  // key, bytes shown
    } cases[] = {
        {0x01, 0, {{"Feature 01h: Arbitration", 4}}},
        {0x06, 0, {{"Feature 06h: Volatile Cache Enable", 4}}},
        {0x0B, 0, {{"Feature 0Bh: Asynchronous Event Configuration", 4}}},
        {0x0C, 0, {{"Feature 0Ch: Autonomous Power State Transition", 4},
                   {"Feature 0Ch: Autonomous Power State Transition Buffer", 8}}},
        {0x0C, 31, {{"Feature 0Ch: Autonomous Power State Transition", 4},
                    {"Feature 0Ch: Autonomous Power State Transition Buffer", 256}}},
        {0x0D, 0, {{"Feature 0Dh: Host Memory Buffer", 4}, {"Feature 0Dh: Host Memory Buffer Data Buffer", 16}}},
        {0x0E, 0, {{"Feature 0Eh: Timestamp", 8}}},
        {0x0F, 0, {{"Feature 0Fh: Keep Alive Timer", 4}}},
        {0x10, 0, {{"Feature 10h: Host Controlled Thermal Management", 4}}},
        {0x11, 0, {{"Feature 11h: Non-Operational Power State Config", 4}}},
        {0x15, 0, {{"Feature 15h: LBA Status Information", 4}}},
    };
    settings_["log hex data"] = true;
    drive_.SetDefaultAnswer(Answer::Result(0x44332211, std::vector<uint8_t>(4096, 0xA5)));
    for (const auto& c : cases) {
        SCOPED_TRACE("feature " + FidText(c.fid) + "h, NPSS " + std::to_string(c.npss));
        Reset();
        idctrl_ = vorn_test::AllFeaturesImage(c.npss);
        EXPECT_EQ(Run(c.fid), 0);
        EXPECT_EQ(Dumps().getMemberNames().size(), c.dumps.size());
        for (const auto& dump : c.dumps) EXPECT_EQ(DumpedBytes(Dumps()[dump.first]), dump.second) << dump.first;
        // Feature 0Eh is left out of this check; its only dump is the 8-byte one counted above.
        if (c.fid != 0x0E) {
            // The completion dword as it lies in memory: least significant byte first.
            EXPECT_EQ(Dumps()[c.dumps[0].first][0].asString().substr(0, 22), "0x0000  |  11 22 33 44");
        }
    }
}

// With NPSS above 31 the decoder goes past the 32 power states that the 256-byte buffer holds. It
// fails when it looks up the name for power state 32, but keeps what it decoded for states 0 to 31
// and the full buffer dump.
TEST_F(FeatureTest, ApstPastPowerState31FailsAtTheDictionaryWithinTheBuffer) {
    std::vector<uint8_t> entries(256, 0);
    entries[31 * 8 + 1] = 0x64;  // power state 31: ITPT 100 ms
    drive_.SetFeature(0x0C, 1, entries);
    settings_["log hex data"] = true;
    // Both 32 and 255 go past the last entry of the buffer, so both end the same way.
    for (uint8_t npss : {32, 255}) {
        SCOPED_TRACE("NPSS " + std::to_string(npss));
        Reset();
        idctrl_ = vorn_test::AllFeaturesImage(npss);

        EXPECT_EQ(Run(0x0C), 1);

        EXPECT_EQ(Value("Autonomous Power State Transition Enable (APSTE)"), "Enabled");
        EXPECT_EQ(Value("Power State 0 Idle Time Prior to Transition (ITPT)"), "Disabled");
        EXPECT_EQ(Value("Power State 31 Idle Time Prior to Transition (ITPT)"), "100 mS");
        EXPECT_EQ(Parameters().size(), 1u + 32u + 1u);  // APSTE, 32 ITPT, the ITPS of state 31
        EXPECT_EQ(DumpedBytes(Dumps()["Feature 0Ch: Autonomous Power State Transition Buffer"]), 256u);
        EXPECT_EQ(Errors(), std::vector<std::string>{"Failed to get feature 12 (0Ch): Parameter 'Power State 32 Idle "
                                                     "Time Prior to Transition (ITPT)' not in parameter descriptions"});
    }
}

TEST_F(FeatureTest, FailureInsideADecoderIsLoggedWithItsFeature) {
    // A string for "log hex data" makes the boolean conversion throw inside each decoder. The
    // decoder catches it and logs one error that names the feature.
    settings_["log hex data"] = "yes";  // not convertible to a boolean
    drive_.SetDefaultAnswer(Answer::Result(1, std::vector<uint8_t>(4096, 0)));
    const struct {
        uint8_t fid;
        const char* prefix;
    } cases[] = {
        {0x01, "Failed to get feature 1: "},
        {0x08, "Failed to get feature 8: "},
        {0x0A, "Failed to get feature 10 (0Ah): "},
        {0x0C, "Failed to get feature 12 (0Ch): "},
        {0x15, "Failed to get feature 21 (15h): "},
    };
    // The prefix gives the feature in decimal, with two-digit hex in parentheses from 10 up: 8 is
    // "8", while 21 is "21 (15h)".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        Reset();
        EXPECT_EQ(Run(c.fid), 1);
        ASSERT_EQ(Errors().size(), 1u);
        EXPECT_EQ(Errors()[0].rfind(c.prefix, 0), 0u) << Errors()[0];
        EXPECT_GT(Errors()[0].size(), std::string(c.prefix).size());
        EXPECT_EQ(Parameters().size(), 0u);
    }
}

// A non-boolean read switch is caught and logged for 05h, but for 04h the Json::LogicError escapes
// Run. In neither case is a command sent.
TEST_F(FeatureTest, OnlyTheTemperatureThresholdSwitchFailureReachesTheCaller) {
    settings_["read feature 04h"] = "yes";
    settings_["read feature 05h"] = "yes";
    EXPECT_THROW(Run(0x04), Json::LogicError);
    EXPECT_EQ(Run(0x05), 1);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0].rfind("Failed to get feature 5: ", 0), 0u) << Errors()[0];
    EXPECT_TRUE(drive_.Commands().empty());
}

// Calls ReadFeature and ReadOptionalFeature directly, outside any decoder.
TEST_F(FeatureTest, ReadFeatureAndItsOptionalTwin) {
    drive_.SetFeatureForCdw11(0x04, 0x00010000, Answer::Result(0x157));
    Json::Value metadata(Json::arrayValue);
    unsigned int result = 0;

    // A nonzero CDW11 is added in hex to the record's command name, and the completion dword is
    // stored in result.
    EXPECT_EQ(vorn::ReadFeature(DRIVE_FD, 0x04, 0x00010000, &result, nullptr, 0, metadata, commandTimes_), 0);
    EXPECT_EQ(result, 0x157u);
    EXPECT_EQ(drive_.Commands()[0].cdw10, 0x04u);
    EXPECT_EQ(drive_.Commands()[0].cdw11, 0x00010000u);
    EXPECT_EQ(metadata[0]["admin command"].asString(), "Get Feature 4 (0x10000)");
    EXPECT_FALSE(metadata[0]["allowed"].asBool());

    // Failures: the plain read is logged as an error, the optional one at debug only.
    drive_.SetFeature(0x0D, Answer::Errno(EINVAL));
    unsigned char buffer[16] = {};
    // The return value is the failed command's errno.
    EXPECT_EQ(vorn::ReadFeature(DRIVE_FD, 0x0D, 0, &result, buffer, 16, metadata, commandTimes_), EINVAL);
    EXPECT_EQ(Errors().size(), 1u);
    log_.Clear();
    // The optional read returns the same error, but it marks its record as allowed and logs at
    // debug level only.
    EXPECT_EQ(vorn::ReadOptionalFeature(DRIVE_FD, 0x0D, 0, &result, buffer, 16, metadata, commandTimes_), EINVAL);
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(log_.Messages(plog::debug).size(), 1u);
    // Three records: the success, the failed plain read and the failed optional read.
    ASSERT_EQ(metadata.size(), 3u);
    EXPECT_EQ(metadata[2]["admin command"].asString(), "Get Feature 13");
    EXPECT_TRUE(metadata[2]["allowed"].asBool());
    EXPECT_EQ(metadata[2]["return code"].asInt(), EINVAL);
    EXPECT_EQ(result, 0x157u);  // a failed command leaves the caller's dword alone
}

}  // namespace
