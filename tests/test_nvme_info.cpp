// One complete reading of a (simulated) drive: the order of the admin
// commands, the capability data kept across readings, the namespace sizes,
// the log page sizes, the calculated parameters and the verdict.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "byte_builder.h"
#include "identify_image.h"
#include "log_capture.h"
#include "nvme_info.h"
#include "simulated_controller.h"

using vorn_test::Answer;
using vorn_test::ByteBuilder;
using vorn_test::IdentifyImage;

namespace {

// The descriptor passed to GetNvmeInfo in every reading of the fixture.
constexpr NVME_ID DRIVE_FD = 5;

// Identify Namespace data of NSZE blocks of 2^LBADS bytes in LBA format 1.
std::vector<uint8_t> NamespaceImage(uint64_t nsze, uint8_t lbads) {
    // Writes NSZE at byte 0 and sets FLBAS at byte 26 to select LBA format 1. That format's LBADS
    // sits at byte 134: formats start at byte 128, take four bytes each and hold LBADS in their
    // third byte. For example, 1953525168 blocks of 2^9 bytes make 1,000,204,886,016 bytes.
    return ByteBuilder(4096).Le64(0, nsze).Le8(26, 1).Le8(128 + 4 + 2, lbads).Bytes();
}

// A telemetry log whose header names `da3lb` as the last block of Data Area 3.
std::vector<uint8_t> TelemetryLog(uint16_t da3lb) {
    // The buffer covers the header block and the blocks up to da3lb, 512 bytes each, so da3lb 2
    // gives 1,536 bytes. Byte 0 holds the log identifier, and bytes 12 and 13 hold the last block.
    ByteBuilder log(512u * (da3lb + 1u));
    log.Le8(0, 0x07).Le16(12, da3lb);
    return log.Bytes();
}

// A settings document whose every read setting (and "log hex data") is `on`.
Json::Value Settings(bool on) {
    // rfind at position 0 tests for the prefix "read ", so only the read settings and hex logging
    // are set. The drive and path feed the description and OS Location texts.
    Json::Value settings(Json::objectValue);
    for (const std::string& key : READINFO_PARAMETERS) {
        if (key.rfind("read ", 0) == 0 || key == "log hex data") settings[key] = on;
    }
    settings["common"]["drive"] = "0";
    settings["common"]["nvme path"] = "/dev/nvme0";
    return settings;
}

std::vector<std::string> Repeat(const std::string& name, std::size_t count) {
    return std::vector<std::string>(count, name);
}

// Concatenates the parts in order to build expected command lists.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Readings of a simulated drive that answers every command a reading can
// send: Identify Controller from the image given, namespaces 1 to 3 of
// 1,000,204,886,016 bytes each, every log page and every feature.
class NvmeInfo : public ::testing::Test {
protected:
    // Parameter descriptions are expanded once for the suite before any reading, as readings look
    // names up in PARAMETER_INFO.
    static void SetUpTestSuite() { vorn::ExpandParameterInfo(); }

    // Serves `image` and every log page and feature a reading can ask for.
    void ServeDrive(const IdentifyImage& image) {
        drive_.SetIdentifyController(image.Bytes());
        // 1953525168 blocks of 512 bytes for each of namespaces 1 to 3.
        for (uint32_t nsid = 1; nsid <= 3; ++nsid) drive_.SetIdentifyNamespace(nsid, NamespaceImage(1953525168, 9));
        // SMART / Health with temperature sensor 1 reporting 310 K.
        drive_.SetLogPage(0x02, ByteBuilder(512).Le16(1, 310).Le16(200, 310).Bytes());
        // Zero-filled 16 KiB pages for the other log identifiers.
        for (uint8_t lid : {0x01, 0x03, 0x04, 0x05, 0x06}) drive_.SetLogPage(lid, ByteBuilder(16384).Bytes());
        // Page 0x07 gets DA3LB 2 (a body of three blocks), and page 0x08 gets DA3LB 0.
        drive_.SetLogPage(0x07, TelemetryLog(2));
        drive_.SetLogPage(0x08, TelemetryLog(0));
        drive_.SetLogPage(0x0D, ByteBuilder(512).Le8(0, 0x0D).Le64(8, 512).Bytes(), 1);
        drive_.SetLogPage(0x0D, Answer::Success(), 2);
        // Every feature a reading may ask for answers with 4 KiB of zeros.
        for (uint8_t fid : {0x01, 0x02, 0x04, 0x05, 0x06, 0x08, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11}) {
            drive_.SetFeature(fid, 0, std::vector<uint8_t>(4096, 0));
        }
    }

    bool Read() {
        // Each reading starts with an empty result and an empty list of received commands. idctrl_
        // and commandTimes_ carry over, as across the readings of one run.
        info_ = Json::Value();
        drive_.ClearCommands();
        return vorn::GetNvmeInfo(DRIVE_FD, idctrl_, settings_, commandTimes_, info_);
    }

    std::vector<std::string> CommandNames() const {
        std::vector<std::string> names;
        // Names in the order the reading recorded its commands.
        for (const Json::Value& record : info_["_metadata"]["commands"]) names.push_back(record["admin command"].asString());
        return names;
    }
    // Data lengths of the Get Log Page commands for `lid`, in order.
    std::vector<uint64_t> LogLengths(uint8_t lid) const {
        std::vector<uint64_t> lengths;
        for (const auto& command : drive_.CommandsWithOpcode(vorn_test::OPCODE_GET_LOG_PAGE)) {
            // dataLength is the byte count that command requested.
            if (command.LogId() == lid) lengths.push_back(command.dataLength);
        }
        return lengths;
    }
    std::string Value(const std::string& name) const { return info_["nvme"]["parameters"][name]["value"].asString(); }
    bool Has(const std::string& name) const { return info_["nvme"]["parameters"].isMember(name); }
    std::string Result() const { return info_["_metadata"]["result"].asString(); }
    std::string ReadStatus() const { return info_["_metadata"]["read status"].asString(); }
    // A failed Identify Controller leaves the stored data all zero, and the next reading then
    // sends Identify Controller again.
    bool CapabilitiesEmpty() const { return vorn::AllZeros(idctrl_.raw, sizeof idctrl_.raw); }

    vorn_test::LogCapture log_{plog::debug};
    vorn_test::SimulatedNvmeController drive_;
    // Built after drive_, which it is given, and destroyed before it, since members are destroyed
    // in reverse order.
    vorn_test::ScopedIoctl seam_{drive_};
    // Capability data filled by a successful Identify Controller and consulted by later readings
    // to decide which commands to send.
    VORN_NVME_IDENTIFY_CONTROLLER_DATA idctrl_;
    Json::Value settings_ = Settings(true);
    // Shared by all readings of a test; each command of a reading appends one record.
    Json::Value commandTimes_{Json::arrayValue};
    Json::Value info_;
};

// The features read whatever the capabilities say; temperature sensor 1 is
// the one the served SMART / Health log reports.
const std::vector<std::string> UNGATED_FEATURES = {
    "Get Feature 1", "Get Feature 2", "Get Feature 4", "Get Feature 4 (0x100000)", "Get Feature 4 (0x10000)",
    "Get Feature 4 (0x110000)", "Get Feature 5", "Get Feature 8", "Get Feature 10", "Get Feature 11"};

TEST_F(NvmeInfo, FullReadingIssuesEveryCommandInOrder) {
    // The image reports two namespaces and a PELS of 1. The features beyond UNGATED_FEATURES in
    // the list below are those the image's capabilities allow.
    ServeDrive(vorn_test::FullImage().Le32(IDCTRL::NN, 2).Le32(IDCTRL::PELS, 1).Le16(IDCTRL::KAS, 1));

    EXPECT_TRUE(Read());

    // Both Identify Namespace records bear the same name, so the namespace ids are checked on the
    // commands themselves. Each telemetry page takes two commands, the header and then the body,
    // and the Persistent Event Log takes three.
    const std::vector<std::string> expected = Join({
        {"Identify Controller"},
        Repeat("Identify Namespace 1", 2),
        {"Get Log Page 0x01", "Get Log Page 0x02", "Get Log Page 0x03", "Get Log Page 0x04", "Get Log Page 0x05",
         "Get Log Page 0x06"},
        Repeat("Get Log Page 0x07", 2),
        Repeat("Get Log Page 0x08", 2),
        Repeat("Get Log Page 0x0D", 3),
        // Temperature sensor 1, reported by the SMART / Health log of this reading.
        {"Get Feature 1", "Get Feature 2", "Get Feature 4", "Get Feature 4 (0x100000)", "Get Feature 4 (0x10000)",
         "Get Feature 4 (0x110000)", "Get Feature 5", "Get Feature 6", "Get Feature 8", "Get Feature 10",
         "Get Feature 11", "Get Feature 12", "Get Feature 13", "Get Feature 14", "Get Feature 15",
         "Get Feature 16", "Get Feature 17"},
    });
    EXPECT_EQ(CommandNames(), expected);
    // Every command appears once in the reading's list, once in the run's list and once at the
    // drive.
    EXPECT_EQ(commandTimes_.size(), expected.size());
    EXPECT_EQ(drive_.Commands().size(), expected.size());

    // Namespaces 1 and 2, in order.
    const auto identify = drive_.CommandsWithOpcode(vorn_test::OPCODE_IDENTIFY);
    // Identify Controller comes first, then one command per namespace.
    ASSERT_EQ(identify.size(), 3u);
    EXPECT_EQ(identify[1].nsid, 1u);
    EXPECT_EQ(identify[2].nsid, 2u);
    // Sizes: 64 error entries; telemetry header then blocks 0 to DA3LB; PELS 1 is 64 KiB.
    EXPECT_EQ(LogLengths(0x01), std::vector<uint64_t>({64u * 64u}));
    // DA3LB 2 covers blocks 0 to 2, so the body is 3 × 512 bytes; DA3LB 0 leaves a body of one
    // block.
    EXPECT_EQ(LogLengths(0x07), std::vector<uint64_t>({512u, 3u * 512u}));
    EXPECT_EQ(LogLengths(0x08), std::vector<uint64_t>({512u, 512u}));
    EXPECT_EQ(LogLengths(0x0D), std::vector<uint64_t>({512u, 65536u, 512u}));

    EXPECT_EQ(Result(), "PASS");
    EXPECT_EQ(ReadStatus(), "All commands passed");
    EXPECT_EQ(info_["_metadata"]["file type"].asString(), "nvme info");
    EXPECT_EQ(info_["nvme"]["health status"].asString(), "Unknown");
    EXPECT_EQ(info_["nvme"]["temp status"].asString(), "Unknown");
    // With hex logging on, each telemetry header is also kept under raw hex data.
    EXPECT_EQ(info_["raw hex data"]["log page 7 pre"].size(), 32u);
    EXPECT_EQ(info_["raw hex data"]["log page 8 pre"].size(), 32u);

    EXPECT_EQ(Value("Model"), "Example NVMe Drive 1TB");
    EXPECT_EQ(Value("Model No Spaces"), "Example_NVMe_Drive_1TB");
    // Two namespaces of 1,000,204,886,016 bytes each give 2,000,409,772,032 bytes.
    EXPECT_EQ(Value("Size"), "2000409772032 Bytes");
    EXPECT_EQ(Value("Highest Version Detected"), "1.4.0");
    EXPECT_EQ(Value("OS Location"), "/dev/nvme0");
    // The description ends with the size text, here 2000GB, after the vendor word and the model.
    EXPECT_EQ(Value("Unique Description"), "NVMe 0 : Samsung Example NVMe Drive 1TB 2000GB");
    EXPECT_EQ(info_["nvme"]["parameters"]["Size"]["source"].asString(), "Calculated");
    const std::string timestamp = Value("Host Timestamp");
    ASSERT_GT(timestamp.size(), 3u);
    // The timestamp value ends with its unit, " mS".
    EXPECT_EQ(timestamp.substr(timestamp.size() - 3), " mS");
    EXPECT_FALSE(Value("Host Timestamp Decoded").empty());
}

TEST_F(NvmeInfo, EverySettingFalseReadsIdentifyControllerOnceForTheCapabilities) {
    // VER 0x00010300 is read as version 1.3.0, with the major number in the upper 16 bits and the
    // minor number in the byte below them.
    ServeDrive(vorn_test::FullImage().Le32(IDCTRL::VER, 0x00010300u));
    settings_ = Settings(false);

    // Even with every read setting off, Identify Controller is sent once so that idctrl_ gets
    // filled, and only the calculated parameters are produced.
    EXPECT_TRUE(Read());
    EXPECT_EQ(CommandNames(), std::vector<std::string>({"Identify Controller"}));
    EXPECT_EQ(std::memcmp(idctrl_.raw, vorn_test::FullImage().Le32(IDCTRL::VER, 0x00010300u).Data().raw, 4096), 0);
    EXPECT_EQ(info_["nvme"]["parameters"].getMemberNames(),
              std::vector<std::string>({"Highest Version Detected", "Host Timestamp", "Host Timestamp Decoded",
                                        "OS Location", "Unique Description"}));
    EXPECT_EQ(Value("Highest Version Detected"), "1.3.0");
    // No namespace is read, so no size text follows the model.
    EXPECT_EQ(Value("Unique Description"), "NVMe 0 : Samsung Example NVMe Drive 1TB");
    EXPECT_FALSE(info_.isMember("raw hex data"));

    // The capabilities are now stored and every setting is off, so the second reading sends
    // nothing and still passes. commandTimes_ keeps the single record of the first reading.
    EXPECT_TRUE(Read());
    EXPECT_TRUE(drive_.Commands().empty());
    EXPECT_EQ(info_["_metadata"]["commands"], Json::Value(Json::arrayValue));
    EXPECT_EQ(Result(), "PASS");
    EXPECT_EQ(ReadStatus(), "All commands passed");
    EXPECT_EQ(Value("Highest Version Detected"), "1.3.0");
    EXPECT_EQ(commandTimes_.size(), 1u);
}

TEST_F(NvmeInfo, FailedIdentifyControllerLeavesTheCapabilitiesEmptyUntilARead) {
    for (bool readIdentifyController : {true, false}) {
        SCOPED_TRACE(readIdentifyController);
        // Both the stored data and the drive are reset, so each pass starts from a first reading.
        idctrl_ = VORN_NVME_IDENTIFY_CONTROLLER_DATA();
        drive_ = vorn_test::SimulatedNvmeController();
        ServeDrive(vorn_test::FullImage());
        drive_.SetIdentify(vorn_test::CNS_CONTROLLER, 0, Answer::Errno(EIO));
        // The setting decides only whether the Model parameters appear; the failing command is
        // sent either way.
        settings_["read identify controller"] = readIdentifyController;

        EXPECT_FALSE(Read());
        EXPECT_TRUE(CapabilitiesEmpty());
        EXPECT_EQ(Result(), "FAIL");
        EXPECT_EQ(ReadStatus(), "Identify Controller failed");
        EXPECT_EQ(Has("Model"), readIdentifyController);
        if (readIdentifyController) {
            EXPECT_EQ(Value("Model"), "");
            EXPECT_EQ(Value("Model No Spaces"), "");
            EXPECT_FALSE(Has("Model Number (MN)"));
        }
        // Nothing gated by the capabilities: no namespace, 01h with one entry, the ungated features.
        EXPECT_EQ(CommandNames(), Join({{"Identify Controller", "Get Log Page 0x01", "Get Log Page 0x02",
                                         "Get Log Page 0x03"},
                                        UNGATED_FEATURES}));
        // With zero capabilities, the error log is read as a single 64-byte entry.
        EXPECT_EQ(LogLengths(0x01), std::vector<uint64_t>({64u}));
        // No vendor and an empty model (not 40 NUL characters); NN 0 gives the size text 0GB.
        EXPECT_EQ(Value("Unique Description"), "NVMe 0 : Unknown  0GB");

        // The next reading tries again and fills them.
        drive_.SetIdentifyController(vorn_test::FullImage().Bytes());
        EXPECT_TRUE(Read());
        EXPECT_FALSE(CapabilitiesEmpty());
        EXPECT_EQ(CommandNames().front(), "Identify Controller");
        EXPECT_EQ(drive_.CommandsWithOpcode(vorn_test::OPCODE_IDENTIFY).size(), 2u);  // controller, namespace 1
        EXPECT_EQ(Result(), "PASS");
    }
}

TEST_F(NvmeInfo, RefusedVersionStillFillsTheCapabilities) {
    ServeDrive(vorn_test::FullImage().Le32(IDCTRL::VER, 0x00010200u));

    // GetNvmeInfo returns false here, yet the verdict stays PASS because no command failed. The
    // capabilities are still stored and namespace 1 is still read, while Model stays empty.
    EXPECT_FALSE(Read());  // the decoder refuses NVMe 1.2
    EXPECT_EQ(Result(), "PASS");
    EXPECT_EQ(idctrl_.U32(IDCTRL::VER), 0x00010200u);
    EXPECT_EQ(Value("Model"), "");
    EXPECT_EQ(Value("Highest Version Detected"), "1.2.0");
    EXPECT_EQ(drive_.CommandsWithOpcode(vorn_test::OPCODE_IDENTIFY).size(), 2u);  // controller, namespace 1
}

// MN is padded with blanks by the NVMe standard, but NUL bytes stand in its
// place on some drives: the parameter keeps the raw 40 bytes, the model texts
// drop the padding of either kind.
TEST_F(NvmeInfo, ModelTextsCarryNoNulPadding) {
    // The two-argument string constructor keeps the embedded NUL bytes, where a plain literal
    // would end at the first one. Every case reads the one namespace of FullImage, hence 1000GB in
    // the description.
    const struct {
        const char* label;
        std::string mn;
        const char* model;
        const char* modelNoSpaces;
        const char* unique;
    } cases[] = {
        {"NUL-padded", std::string("Example Drive 1TB") + std::string(23, '\0'), "Example Drive 1TB",
         "Example_Drive_1TB", "NVMe 0 : Samsung Example Drive 1TB 1000GB"},
        {"NULs then blanks", std::string(" Example\0\0", 10) + std::string(30, ' '), "Example", "Example",
         "NVMe 0 : Samsung Example 1000GB"},
        {"all zero", std::string(40, '\0'), "", "", "NVMe 0 : Samsung  1000GB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        idctrl_ = VORN_NVME_IDENTIFY_CONTROLLER_DATA();
        ServeDrive(vorn_test::FullImage().Text(IDCTRL::MN, c.mn));

        EXPECT_TRUE(Read());
        // The parameter keeps all 40 bytes, NULs included.
        EXPECT_EQ(Value("Model Number (MN)"), c.mn);
        EXPECT_EQ(Value("Model"), c.model);
        EXPECT_EQ(Value("Model No Spaces"), c.modelNoSpaces);
        EXPECT_EQ(Value("Unique Description"), c.unique);
    }
}

// NN comes from the drive: a failing controller that answers all ones must
// not make a reading send billions of commands.
TEST_F(NvmeInfo, NamespacesReadAreBounded) {
    const struct {
        uint32_t nn;
        uint32_t read;
    } cases[] = {
        {3, 3},
        {MAX_NAMESPACES_READ, MAX_NAMESPACES_READ},
        {0xFFFFFFFEu, MAX_NAMESPACES_READ},
        {0xFFFFFFFFu, MAX_NAMESPACES_READ},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nn);
        log_.Clear();
        idctrl_ = VORN_NVME_IDENTIFY_CONTROLLER_DATA();
        drive_ = vorn_test::SimulatedNvmeController();
        ServeDrive(vorn_test::FullImage().Le32(IDCTRL::NN, c.nn));
        // Every Identify Namespace, whatever its id, is answered with 1000 blocks of 512 bytes, so
        // each namespace read adds 512,000 bytes to the size.
        drive_.Serve([](const vorn_test::ReceivedCommand& command) {
            return command.opcode == vorn_test::OPCODE_IDENTIFY && command.Cns() == vorn_test::CNS_NAMESPACE;
        }, {Answer::Data(NamespaceImage(1000, 9))});

        EXPECT_TRUE(Read());
        std::vector<uint32_t> nsids;
        for (const auto& command : drive_.CommandsWithOpcode(vorn_test::OPCODE_IDENTIFY)) {
            if (command.Cns() == vorn_test::CNS_NAMESPACE) nsids.push_back(command.nsid);
        }
        // Namespaces 1 up to the bound are read, in order.
        ASSERT_EQ(nsids.size(), c.read);
        EXPECT_EQ(nsids.front(), 1u);
        EXPECT_EQ(nsids.back(), c.read);
        EXPECT_EQ(Value("Size"), std::to_string(512000ull * c.read) + " Bytes");
        EXPECT_EQ(Result(), "PASS");
        std::vector<std::string> warnings;
        // The warning is expected only when NN exceeds the bound.
        if (c.read < c.nn) {
            warnings.push_back("The controller reports " + std::to_string(c.nn) +
                               " namespaces (NN); a reading identifies at most 1024, so namespaces 1 to 1024 are read");
        }
        EXPECT_EQ(log_.Messages(plog::warning), warnings);

        // The run's later readings take NN from the stored data: the same
        // namespaces, and the bound is not told again.
        log_.Clear();
        EXPECT_TRUE(Read());
        EXPECT_EQ(Value("Size"), std::to_string(512000ull * c.read) + " Bytes");
        EXPECT_EQ(log_.Messages(plog::warning), std::vector<std::string>{});
    }
}

TEST_F(NvmeInfo, StoredCapabilitiesGateLaterReadings) {
    ServeDrive(vorn_test::FullImage());
    ASSERT_TRUE(Read());

    // The drive now reports three namespaces and no optional log page: the
    // parameters show it, the reading still follows the stored data.
    drive_.SetIdentifyController(vorn_test::FullImage().Le32(IDCTRL::NN, 3).U8(IDCTRL::LPA, 0).Bytes());
    // Identify Controller is sent again and its parameters show the new NN. idctrl_ keeps the
    // stored NN 1 and the stored log page support, so only namespace 1 is read and the Persistent
    // Event Log is still requested.
    EXPECT_TRUE(Read());
    EXPECT_EQ(Value("Number of Namespaces (NN)"), "3");
    EXPECT_EQ(drive_.CommandsWithOpcode(vorn_test::OPCODE_IDENTIFY).size(), 2u);
    EXPECT_EQ(LogLengths(0x0D).size(), 3u);
    EXPECT_EQ(idctrl_.U32(IDCTRL::NN), 1u);
}

TEST_F(NvmeInfo, NamespaceSizesAddUp) {
    struct Case {
        uint32_t nn;
        std::vector<uint32_t> nsids;
        std::string size;
        std::string unique;
    };
    // NN 0 reads no namespace and gives 0 Bytes with the text 0GB. NN 3 gives 1e9 blocks of 4096
    // bytes plus 2e9 blocks of 512 bytes: 4,096,000,000,000 + 1,024,000,000,000 =
    // 5,120,000,000,000 bytes.
    const Case cases[] = {
        {0, {}, "0 Bytes", "NVMe 0 : Samsung Example NVMe Drive 1TB 0GB"},
        // Namespace 2 is inactive: all-zero data adds nothing.
        {3, {1, 2, 3}, "5120000000000 Bytes", "NVMe 0 : Samsung Example NVMe Drive 1TB 5120GB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nn);
        idctrl_ = VORN_NVME_IDENTIFY_CONTROLLER_DATA();
        ServeDrive(vorn_test::FullImage().Le32(IDCTRL::NN, c.nn));
        drive_.SetIdentifyNamespace(1, NamespaceImage(1000000000, 12));
        drive_.SetIdentifyNamespace(2, ByteBuilder(4096).Bytes());
        drive_.SetIdentifyNamespace(3, NamespaceImage(2000000000, 9));

        EXPECT_TRUE(Read());
        std::vector<uint32_t> nsids;
        for (const auto& command : drive_.CommandsWithOpcode(vorn_test::OPCODE_IDENTIFY)) {
            if (command.Cns() == vorn_test::CNS_NAMESPACE) nsids.push_back(command.nsid);
        }
        EXPECT_EQ(nsids, c.nsids);
        EXPECT_EQ(Value("Size"), c.size);
        EXPECT_EQ(Value("Unique Description"), c.unique);
    }
}

TEST_F(NvmeInfo, FailedNamespaceAddsNothingAndFailsTheReading) {
    ServeDrive(vorn_test::FullImage().Le32(IDCTRL::NN, 2));
    // Namespace 1 fails with a nonzero status, so only the 1000 × 512 bytes of namespace 2 are
    // counted. The read status names the failed commands in the order they were sent.
    drive_.SetIdentify(vorn_test::CNS_NAMESPACE, 1, Answer::Status(0x400B));
    drive_.SetIdentifyNamespace(2, NamespaceImage(1000, 9));
    drive_.SetLogPage(0x02, Answer::Errno(EIO));

    EXPECT_FALSE(Read());
    EXPECT_EQ(Value("Size"), "512000 Bytes");
    EXPECT_EQ(Result(), "FAIL");
    EXPECT_EQ(ReadStatus(), "Identify Namespace 1, Get Log Page 0x02 failed");
}

TEST_F(NvmeInfo, SizeBeyond64BitsSaturatesWithAWarning) {
    ServeDrive(vorn_test::FullImage().Le32(IDCTRL::NN, 2));
    // Namespace 1 has 2^60 blocks of 4096 bytes, which makes 2^72 bytes, beyond 64 bits. Namespace
    // 2's LBADS of 64 is not counted, and the total is clamped to 2^64 - 1.
    drive_.SetIdentifyNamespace(1, NamespaceImage(uint64_t{1} << 60, 12));
    drive_.SetIdentifyNamespace(2, NamespaceImage(1, 64));

    EXPECT_TRUE(Read());
    EXPECT_EQ(Value("Size"), "18446744073709551615 Bytes");
    // 18,446,744,073,709,551,615 divided by 10^9, rounded to one decimal.
    EXPECT_EQ(Value("Size in GB"), "18446744073.7 GB");
    EXPECT_TRUE(log_.Contains(plog::warning,
                              "Namespace 2 reports logical blocks of 2^64 bytes; its size is not counted"));
    EXPECT_TRUE(log_.Contains(plog::warning,
                              "The namespaces hold more than 18,446,744,073,709,551,615 bytes; the size is given "
                              "as that largest 64-bit value"));
}

TEST(NvmeInfoNamespaces, LastNamespaceIdIsNnUpToTheBound) {
    // NN 0 gives 0, so no namespace is read, and NN values above MAX_NAMESPACES_READ are clamped
    // to it.
    EXPECT_EQ(vorn::LastNamespaceId(0), 0u);
    EXPECT_EQ(vorn::LastNamespaceId(3), 3u);
    EXPECT_EQ(vorn::LastNamespaceId(MAX_NAMESPACES_READ - 1), MAX_NAMESPACES_READ - 1);
    EXPECT_EQ(vorn::LastNamespaceId(MAX_NAMESPACES_READ), MAX_NAMESPACES_READ);
    EXPECT_EQ(vorn::LastNamespaceId(MAX_NAMESPACES_READ + 1), MAX_NAMESPACES_READ);
    // Never the broadcast id.
    EXPECT_EQ(vorn::LastNamespaceId(0xFFFFFFFEu), MAX_NAMESPACES_READ);
    EXPECT_EQ(vorn::LastNamespaceId(0xFFFFFFFFu), MAX_NAMESPACES_READ);
}

TEST(NvmeInfoNamespaces, SizeIsNszeTimesTheBlockSizeOfTheFormatInUse) {
    vorn_test::LogCapture log(plog::warning);
    const auto size = [](const std::vector<uint8_t>& bytes) {
        VORN_NVME_IDENTIFY_NAMESPACE_DATA data;
        std::memcpy(data.raw, bytes.data(), sizeof data.raw);
        return vorn::NamespaceSizeBytes(data, 1);
    };
    // 1953525168 × 2^9 = 1,000,204,886,016.
    EXPECT_EQ(size(NamespaceImage(1953525168, 9)), 1000204886016u);
    // FLBAS selects format 3 (LBADS 12); format 0 (LBADS 9) is not the one in use.
    EXPECT_EQ(size(ByteBuilder(4096).Le64(0, 100).Le8(26, 0x13).Le8(130, 9).Le8(142, 12).Bytes()), 409600u);
    // Exact beyond 64 bits.
    EXPECT_EQ(size(NamespaceImage(~uint64_t{0}, 63)),
              boost::multiprecision::uint128_t(~uint64_t{0}) << 63);
    EXPECT_TRUE(log.Messages(plog::warning).empty());
    // LBADS 64 and 255 each give 0 and one warning, two warnings in all.
    EXPECT_EQ(size(NamespaceImage(1, 64)), 0u);
    EXPECT_EQ(size(NamespaceImage(1, 255)), 0u);
    EXPECT_EQ(log.Messages(plog::warning).size(), 2u);
}

TEST(NvmeInfoSizes, SizeParametersAndSizeText) {
    // Called here as well, since this test has no fixture to expand the descriptions.
    vorn::ExpandParameterInfo();
    const struct {
        uint64_t total;
        const char* bytes;
        const char* gib;
        const char* gb;
        const char* tb;
        const char* text;
    } cases[] = {
        {0, "0 Bytes", "0.0 GiB", "0.0 GB", "0.0 TB", "0GB"},
        {1000204886016u, "1000204886016 Bytes", "931.5 GiB", "1000.2 GB", "1.0 TB", "1000GB"},
        {512110190592u, "512110190592 Bytes", "476.9 GiB", "512.1 GB", "0.5 TB", "512GB"},
        {~uint64_t{0}, "18446744073709551615 Bytes", "17179869184.0 GiB", "18446744073.7 GB", "18446744.1 TB",
         "18446744074GB"},
    };
    for (const auto& c : cases) {
        Json::Value parameters;
        // The returned size text is the total in whole GB, and the four parameters give bytes,
        // then GiB, GB and TB with one decimal. For 1,000,204,886,016 bytes: divided by 2^30 is
        // 931.5 GiB, by 10^9 is 1000.2 GB, by 10^12 is 1.0 TB, and the text is 1000GB.
        EXPECT_EQ(vorn::AddSizeParameters(c.total, parameters), c.text);
        EXPECT_EQ(parameters["Size"]["value"].asString(), c.bytes);
        EXPECT_EQ(parameters["Size in GiB"]["value"].asString(), c.gib);
        EXPECT_EQ(parameters["Size in GB"]["value"].asString(), c.gb);
        EXPECT_EQ(parameters["Size in TB"]["value"].asString(), c.tb);
        // Nothing but these four parameters is added.
        EXPECT_EQ(parameters.size(), 4u);
    }
}

// Just below, at and just above one GiB, one GB and one TB, and on both sides
// of the point where a text rounds up to its next figure (x.x5 for the texts
// with one decimal, half a GB for the whole gigabytes of the size text).
TEST(NvmeInfoSizes, SizeTextsAtEveryUnitBoundary) {
    vorn::ExpandParameterInfo();
    const struct {
        uint64_t total;
        const char* gib;
        const char* gb;
        const char* tb;
        const char* text;
    } cases[] = {
        {1020054732u, "0.9 GiB", "1.0 GB", "0.0 TB", "1GB"},  // 0.94999999925 GiB
        {1020054733u, "1.0 GiB", "1.0 GB", "0.0 TB", "1GB"},  // 0.95000000019 GiB
        {1073741823u, "1.0 GiB", "1.1 GB", "0.0 TB", "1GB"},
        {1073741824u, "1.0 GiB", "1.1 GB", "0.0 TB", "1GB"},
        {1073741825u, "1.0 GiB", "1.1 GB", "0.0 TB", "1GB"},
        {499999999u, "0.5 GiB", "0.5 GB", "0.0 TB", "0GB"},
        {500000001u, "0.5 GiB", "0.5 GB", "0.0 TB", "1GB"},
        {949999999u, "0.9 GiB", "0.9 GB", "0.0 TB", "1GB"},
        {950000001u, "0.9 GiB", "1.0 GB", "0.0 TB", "1GB"},
        {999999999u, "0.9 GiB", "1.0 GB", "0.0 TB", "1GB"},
        {1000000000u, "0.9 GiB", "1.0 GB", "0.0 TB", "1GB"},
        {1000000001u, "0.9 GiB", "1.0 GB", "0.0 TB", "1GB"},
        {949999999999u, "884.8 GiB", "950.0 GB", "0.9 TB", "950GB"},
        {950000000001u, "884.8 GiB", "950.0 GB", "1.0 TB", "950GB"},
        {999999999999u, "931.3 GiB", "1000.0 GB", "1.0 TB", "1000GB"},
        {1000000000000u, "931.3 GiB", "1000.0 GB", "1.0 TB", "1000GB"},
        {1000000000001u, "931.3 GiB", "1000.0 GB", "1.0 TB", "1000GB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        Json::Value parameters;
        // The size text rounds half a GB up, so 499,999,999 bytes give 0GB and 500,000,001 bytes
        // give 1GB. With one decimal, 949,999,999 bytes are 0.9 GB and 950,000,001 bytes are 1.0
        // GB.
        EXPECT_EQ(vorn::AddSizeParameters(c.total, parameters), c.text);
        EXPECT_EQ(parameters["Size in GiB"]["value"].asString(), c.gib);
        EXPECT_EQ(parameters["Size in GB"]["value"].asString(), c.gb);
        EXPECT_EQ(parameters["Size in TB"]["value"].asString(), c.tb);
    }
}

// The vendor word comes from SSVID, and an unknown SSVID gives Unknown. A model that already
// begins with the vendor word, in any letter case, does not repeat it. The size text is left off
// when the model already ends with it, and blanks around the model are trimmed.
TEST(NvmeInfoUniqueDescription, VendorTakenOutOfTheModelAndSizeAddedOnce) {
    const struct {
        uint16_t ssvid;
        const char* model;
        const char* sizeText;
        const char* expected;
        char pad = ' ';
    } cases[] = {
        {0x8086, "Intel Example Drive", "1000GB", "NVMe 0 : Intel Example Drive 1000GB"},
        {0x8086, "INTEL EXAMPLE", "1000GB", "NVMe 0 : Intel EXAMPLE 1000GB"},
        {0x144D, "Example 1000GB", "1000GB", "NVMe 0 : Samsung Example 1000GB"},
        {0x144D, "Example 1000GB", "", "NVMe 0 : Samsung Example 1000GB"},
        {0x1234, "  Example  ", "512GB", "NVMe 0 : Unknown Example 512GB"},
        // NUL bytes pad like blanks: all-zero data gives an empty model.
        {0x8086, "Intel Example Drive", "1000GB", "NVMe 0 : Intel Example Drive 1000GB", '\0'},
        {0x0000, "", "", "NVMe 0 : Unknown ", '\0'},
        {0x0000, "", "0GB", "NVMe 0 : Unknown  0GB", '\0'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        std::string mn = c.model;
        // MN is padded to its 40 bytes with the case's pad character, a blank unless the case
        // names another.
        mn.resize(40, c.pad);
        const IdentifyImage image = IdentifyImage().Le16(IDCTRL::SSVID, c.ssvid).Text(IDCTRL::MN, mn);
        // Drive "0" gives the "NVMe 0" prefix.
        EXPECT_EQ(vorn::GetUniqueDescription(image, "0", c.sizeText), c.expected);
    }
}

TEST_F(NvmeInfo, PersistentEventLogSizeFollowsPels) {
    const struct {
        uint32_t pels;
        std::vector<uint64_t> lengths;
    } cases[] = {
        {0, {}},  // nothing to read: a warning, no failure
        {1, {512, 65536, 512}},
        {4, {512, LOGPAGE_0D_LENGTH, 512}},
        {0xFFFFFFFFu, {512, LOGPAGE_0D_LENGTH, 512}},  // 64 bits: no wrap to a small size
        {0x10001u, {512, LOGPAGE_0D_LENGTH, 512}},     // 32 bits would give 64 KiB
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pels);
        idctrl_ = VORN_NVME_IDENTIFY_CONTROLLER_DATA();
        log_.Clear();
        // PELS counts 64 KiB units, so PELS 1 reads 65,536 bytes between the two 512-byte
        // requests. The larger values tested are capped at LOGPAGE_0D_LENGTH.
        ServeDrive(vorn_test::FullImage().Le32(IDCTRL::PELS, c.pels));
        EXPECT_TRUE(Read());
        EXPECT_EQ(LogLengths(0x0D), c.lengths);
        // The warning appears only when PELS is 0.
        EXPECT_EQ(log_.Contains(plog::warning,
                                "Persistent Event Log not read: the controller reports a size (PELS) of 0"),
                  c.pels == 0);
    }
}

TEST_F(NvmeInfo, TelemetryLogSizeComesFromTheHeaderJustRead) {
    ServeDrive(vorn_test::FullImage());
    settings_["log hex data"] = false;
    drive_.SetLogPage(0x07, TelemetryLog(0));
    // DA3LB at bytes 12 and 13 is set to 0xFFFF, which covers 65,536 blocks of 512 bytes.
    drive_.SetLogPage(0x08, ByteBuilder(512).Le16(12, 0xFFFF).Bytes());  // the largest: 32 MiB

    EXPECT_TRUE(Read());
    EXPECT_EQ(LogLengths(0x07), std::vector<uint64_t>({512u, 512u}));  // the header block alone
    EXPECT_EQ(LogLengths(0x08), std::vector<uint64_t>({512u, 65536u * 512u}));
}

TEST_F(NvmeInfo, FailedTelemetryHeaderSkipsThePageWithoutCounting) {
    ServeDrive(vorn_test::FullImage());
    // The header of page 0x07 fails, so its body is not requested and no hex copy of the header is
    // kept. Page 0x08 is still read in full.
    drive_.SetLogPage(0x07, Answer::Errno(EIO));

    EXPECT_TRUE(Read());
    EXPECT_EQ(LogLengths(0x07), std::vector<uint64_t>({512u}));
    EXPECT_EQ(LogLengths(0x08).size(), 2u);
    EXPECT_FALSE(info_["raw hex data"].isMember("log page 7 pre"));
    EXPECT_EQ(Result(), "FAIL");
    // The failed header command is named in the read status.
    EXPECT_EQ(ReadStatus(), "Get Log Page 0x07 failed");
}

// A record fails the verdict only when its return code is nonzero and it is not allowed to fail.
// The read status lists the failed names in record order, joined by ", ", or says that all
// commands passed.
TEST(NvmeInfoVerdict, FailedCommandsAreThoseNotAllowedToFail) {
    const auto record = [](const char* name, int returnCode, bool allowed) {
        Json::Value r;
        r["admin command"] = name;
        r["return code"] = returnCode;
        r["allowed"] = allowed;
        return r;
    };
    const struct {
        std::vector<Json::Value> records;
        const char* result;
        const char* status;
    } cases[] = {
        {{}, "PASS", "All commands passed"},
        {{record("Identify Controller", 0, false), record("Get Feature 12", 0, true)}, "PASS", "All commands passed"},
        {{record("Get Feature 18", 0x4002, true)}, "PASS", "All commands passed"},
        {{record("Identify Controller", EIO, false)}, "FAIL", "Identify Controller failed"},
        {{record("Identify Controller", 0, false), record("Identify Namespace 1", 0x400B, false),
          record("Get Feature 18", 5, true), record("Get Log Page 0x02", EIO, false)},
         "FAIL", "Identify Namespace 1, Get Log Page 0x02 failed"},
    };
    for (const auto& c : cases) {
        Json::Value info;
        info["_metadata"]["commands"] = Json::Value(Json::arrayValue);
        // Records are appended in the order given.
        for (const Json::Value& r : c.records) info["_metadata"]["commands"].append(r);
        vorn::SetReadVerdict(info);
        EXPECT_EQ(info["_metadata"]["result"].asString(), c.result);
        EXPECT_EQ(info["_metadata"]["read status"].asString(), c.status);
    }
}

TEST_F(NvmeInfo, ExceptionsLeaveThroughTheBoundary) {
    ServeDrive(vorn_test::FullImage());

    // A setting of a type that does not convert to a boolean.
    settings_["read identify namespace"] = "yes";
    // An error other than VornError leaves GetNvmeInfo as a std::runtime_error. Its text is the
    // original message followed by a line that names the function and its location.
    try {
        Read();
        FAIL() << "no exception";
    } catch (const vorn::VornError&) {
        FAIL() << "a conversion error is not a VornError";
    } catch (const std::runtime_error& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("not convertible to bool"), std::string::npos) << text;
        EXPECT_EQ(text.substr(text.find('\n')), "\n @ GetNvmeInfo source/vorn/source/vorn_nvme 416");
    }

    // A VornError passes unchanged: a calculated parameter missing from the dictionary.
    settings_ = Settings(false);
    // Removes a dictionary entry for the test's scope and puts it back when destroyed, so later
    // tests see it again. name is declared before saved, so it is set before saved reads it.
    struct RemovedEntry {
        const char* name;
        parameter_info saved = PARAMETER_INFO.at(name);
        explicit RemovedEntry(const char* n) : name(n) { PARAMETER_INFO.erase(name); }
        ~RemovedEntry() { PARAMETER_INFO[name] = saved; }
    } removed("OS Location");
    try {
        Read();
        ADD_FAILURE() << "no exception";
    } catch (const vorn::VornError& e) {
        // The VornError reaches the caller with its own text.
        EXPECT_STREQ(e.what(), "Parameter 'OS Location' not in parameter descriptions");
    }
}

}  // namespace
