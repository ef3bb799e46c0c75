// The capability gates of a reading: which log pages and features the
// Identify Controller data lets a reading ask for, one gate at a time, and
// which notices of the Asynchronous Event Configuration it reports.
//
// The gates are written as the NVMe specification places them (byte and bit),
// not through the library's field offsets, so a wrong offset shows as well as
// a wrong bit. Every row closes one gate and leaves all the others open: a
// gate on the wrong bit then loses a command that should stay, or keeps the
// one that should go.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "feature_fixture.h"
#include "identify_image.h"
#include "log_capture.h"
#include "nvme_info.h"
#include "sample_drive.h"
#include "simulated_controller.h"

using vorn_test::FidText;
using vorn_test::IdentifyImage;

namespace {

constexpr NVME_ID DRIVE_FD = 7;

// Identify Controller byte positions (NVMe 1.4, Figure 247).
constexpr std::size_t CMIC = 76;
constexpr std::size_t OAES = 92;     // 4 bytes
constexpr std::size_t CTRATT = 96;   // 4 bytes
constexpr std::size_t OACS = 256;    // 2 bytes
constexpr std::size_t LPA = 261;
constexpr std::size_t APSTA = 265;
constexpr std::size_t HMPRE = 272;   // 4 bytes
constexpr std::size_t KAS = 320;     // 2 bytes
constexpr std::size_t HCTMA = 322;   // 2 bytes
constexpr std::size_t PELS = 352;    // 4 bytes
constexpr std::size_t ONCS = 520;    // 2 bytes
constexpr std::size_t VWC = 525;

// A 1.4 controller with every gate of a reading open and nothing else set:
// no namespace, one error log entry, a Persistent Event Log of 64 KiB. HMPRE
// is non-zero only in its top byte, so a gate that reads part of it shows.
IdentifyImage EveryGateOpen() {
    IdentifyImage image(0x00010400u);
    image.SetBit(OAES, 8).SetBit(LPA, 1).SetBit(LPA, 3).SetBit(LPA, 4).SetBit(OACS, 4).Le32(PELS, 1);
    image.SetBit(VWC, 0).SetBit(APSTA, 0).Le32(HMPRE, 0x01000000u).SetBit(ONCS, 6).Le16(KAS, 1).SetBit(HCTMA, 0)
        .SetBit(CTRATT, 1);
    return image;
}

// "log page 04h" for a Get Log Page of log 04h, "feature 0Ch" for a Get
// Features of feature 0Ch: what a command asks for, whatever its parameters.
std::set<std::string> AskedFor(const vorn_test::SimulatedNvmeController& drive) {
    std::set<std::string> asked;
    for (const vorn_test::ReceivedCommand& command : drive.Commands()) {
        if (command.opcode == vorn_test::OPCODE_GET_LOG_PAGE) {
            asked.insert("log page " + FidText(command.LogId()) + "h");
        } else if (command.opcode == vorn_test::OPCODE_GET_FEATURES) {
            asked.insert("feature " + FidText(command.Fid()) + "h");
        } else {
            asked.insert("opcode " + FidText(command.opcode) + "h");
        }
    }
    return asked;
}

// Everything a reading with every setting on asks for when every gate is open.
const std::set<std::string> EVERYTHING = {
    "log page 01h", "log page 02h", "log page 03h", "log page 04h", "log page 05h", "log page 06h",
    "log page 07h", "log page 08h", "log page 0Dh", "feature 01h", "feature 02h", "feature 04h",
    "feature 05h", "feature 06h", "feature 08h", "feature 0Ah", "feature 0Bh", "feature 0Ch",
    "feature 0Dh", "feature 0Eh", "feature 0Fh", "feature 10h", "feature 11h",
};

std::set<std::string> Without(std::set<std::string> all, const std::vector<std::string>& closed) {
    for (const std::string& name : closed) all.erase(name);
    return all;
}

struct GateCase {
    const char* gate;
    std::function<void(IdentifyImage&)> close;
    std::vector<std::string> closed;  // what the reading no longer asks for
};

}  // namespace

TEST(CapabilityGates, EachGateClosesExactlyItsOwnLogPageOrFeature) {
    vorn::ExpandParameterInfo();
    vorn_test::LogCapture log(plog::debug);
    const GateCase cases[] = {
        {"every gate open", [](IdentifyImage&) {}, {}},
        {"OAES bit 8 (Namespace Attribute Notices)", [](IdentifyImage& i) { i.FlipBit(OAES, 8); }, {"log page 04h"}},
        {"LPA bit 1 (Commands Supported and Effects)", [](IdentifyImage& i) { i.FlipBit(LPA, 1); }, {"log page 05h"}},
        {"OACS bit 4 (Device Self-test)", [](IdentifyImage& i) { i.FlipBit(OACS, 4); }, {"log page 06h"}},
        {"LPA bit 3 (Telemetry)", [](IdentifyImage& i) { i.FlipBit(LPA, 3); }, {"log page 07h", "log page 08h"}},
        {"LPA bit 4 (Persistent Event Log)", [](IdentifyImage& i) { i.FlipBit(LPA, 4); }, {"log page 0Dh"}},
        {"VWC bit 0 (Volatile Write Cache)", [](IdentifyImage& i) { i.FlipBit(VWC, 0); }, {"feature 06h"}},
        {"APSTA bit 0 (Autonomous Power State Transition)", [](IdentifyImage& i) { i.FlipBit(APSTA, 0); },
         {"feature 0Ch"}},
        {"HMPRE 0 (Host Memory Buffer)", [](IdentifyImage& i) { i.Le32(HMPRE, 0); }, {"feature 0Dh"}},
        {"ONCS bit 6 (Timestamp)", [](IdentifyImage& i) { i.FlipBit(ONCS, 6); }, {"feature 0Eh"}},
        {"KAS 0 (Keep Alive Timer)", [](IdentifyImage& i) { i.Le16(KAS, 0); }, {"feature 0Fh"}},
        {"HCTMA bit 0 (Host Controlled Thermal Management)", [](IdentifyImage& i) { i.FlipBit(HCTMA, 0); },
         {"feature 10h"}},
        {"CTRATT bit 1 (Non-Operational Power State Permissive Mode)", [](IdentifyImage& i) { i.FlipBit(CTRATT, 1); },
         {"feature 11h"}},
    };
    // Every reader on; the capability data already stored, so no Identify command.
    Json::Value settings = vorn_test::SampleSettings(false);
    settings["read identify controller"] = false;
    settings["read identify namespace"] = false;
    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.gate);
        vorn_test::SimulatedNvmeController drive;
        vorn_test::ServeSampleDrive(drive, 0);
        vorn_test::ScopedIoctl seam(drive);
        IdentifyImage image = EveryGateOpen();
        c.close(image);
        VORN_NVME_IDENTIFY_CONTROLLER_DATA idctrl = image.Data();
        Json::Value commandTimes(Json::arrayValue);
        Json::Value info;

        EXPECT_TRUE(vorn::GetNvmeInfo(DRIVE_FD, idctrl, settings, commandTimes, info));
        EXPECT_EQ(AskedFor(drive), Without(EVERYTHING, c.closed));
    }
}

// The gates that compare a whole field: HMPRE opens on any non-zero value,
// KAS only on exactly 1.
TEST(CapabilityGates, WholeFieldGatesReadEveryByteOfTheirField) {
    vorn::ExpandParameterInfo();
    vorn_test::LogCapture log(plog::debug);
    const struct {
        const char* field;
        std::function<void(IdentifyImage&)> set;
        uint8_t fid;
        bool read;
    } cases[] = {
        {"HMPRE 1", [](IdentifyImage& i) { i.Le32(HMPRE, 1); }, 0x0D, true},
        {"HMPRE 100h", [](IdentifyImage& i) { i.Le32(HMPRE, 0x100); }, 0x0D, true},
        {"HMPRE 10000h", [](IdentifyImage& i) { i.Le32(HMPRE, 0x10000); }, 0x0D, true},
        {"HMPRE 80000000h", [](IdentifyImage& i) { i.Le32(HMPRE, 0x80000000u); }, 0x0D, true},
        {"HMPRE 0", [](IdentifyImage& i) { i.Le32(HMPRE, 0); }, 0x0D, false},
        {"KAS 1", [](IdentifyImage& i) { i.Le16(KAS, 1); }, 0x0F, true},
        {"KAS 0", [](IdentifyImage& i) { i.Le16(KAS, 0); }, 0x0F, false},
        {"KAS 2", [](IdentifyImage& i) { i.Le16(KAS, 2); }, 0x0F, false},
        {"KAS 3: bit 0 set, but not 1", [](IdentifyImage& i) { i.Le16(KAS, 3); }, 0x0F, false},
        {"KAS 101h: low byte 1, but not 1", [](IdentifyImage& i) { i.Le16(KAS, 0x0101); }, 0x0F, false},
        {"KAS FFFFh", [](IdentifyImage& i) { i.Le16(KAS, 0xFFFF); }, 0x0F, false},
    };
    const Json::Value settings = vorn_test::AllFeaturesOn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        vorn_test::SimulatedNvmeController drive;
        drive.SetDefaultAnswer(vorn_test::Answer::Success());
        vorn_test::ScopedIoctl seam(drive);
        IdentifyImage image = EveryGateOpen();
        c.set(image);
        Json::Value info;
        Json::Value commandTimes(Json::arrayValue);

        EXPECT_EQ(vorn_test::DecoderFor(c.fid)(DRIVE_FD, info, commandTimes, settings, image), 0);
        EXPECT_EQ(drive.Commands().size(), c.read ? 1u : 0u);
    }
}

// The notices of the Asynchronous Event Configuration (0Bh): each parameter
// has its own capability bit; the SMART warnings are always reported.
class NoticeGates : public vorn_test::FeatureTest {};

TEST_F(NoticeGates, EachNoticeGateClosesExactlyItsOwnNotice) {
    const std::set<std::string> everyNotice = {
        "Endurance Group Aggregate Log Change Notices Enable", "LBA Status Information Notices Enable",
        "Predictable Latency Aggregate Log Change Notices Enable", "Asymmetric Namespace Access Change Notices Enable",
        "Telemetry Log Notices Enable", "Firmware Activation Notices Enable", "Namespace Attribute Notices Enable",
        "SMART Critical Warning Notices Enable"};
    const GateCase cases[] = {
        {"every notice reported", [](IdentifyImage&) {}, {}},
        {"OAES bit 14", [](IdentifyImage& i) { i.FlipBit(OAES, 14); },
         {"Endurance Group Aggregate Log Change Notices Enable"}},
        {"OAES bit 13", [](IdentifyImage& i) { i.FlipBit(OAES, 13); }, {"LBA Status Information Notices Enable"}},
        {"OAES bit 12", [](IdentifyImage& i) { i.FlipBit(OAES, 12); },
         {"Predictable Latency Aggregate Log Change Notices Enable"}},
        {"CMIC bit 3", [](IdentifyImage& i) { i.FlipBit(CMIC, 3); },
         {"Asymmetric Namespace Access Change Notices Enable"}},
        {"LPA bit 3", [](IdentifyImage& i) { i.FlipBit(LPA, 3); }, {"Telemetry Log Notices Enable"}},
        {"OAES bit 9", [](IdentifyImage& i) { i.FlipBit(OAES, 9); }, {"Firmware Activation Notices Enable"}},
        {"OAES bit 8", [](IdentifyImage& i) { i.FlipBit(OAES, 8); }, {"Namespace Attribute Notices Enable"}},
    };
    drive_.SetFeature(0x0B, 0);
    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.gate);
        Reset();
        idctrl_ = IdentifyImage(0x00010400u);
        for (unsigned int bit : {8u, 9u, 12u, 13u, 14u}) idctrl_.SetBit(OAES, bit);
        idctrl_.SetBit(CMIC, 3).SetBit(LPA, 3);
        c.close(idctrl_);

        EXPECT_EQ(Run(0x0B), 0);
        const std::vector<std::string> names = Parameters().getMemberNames();
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), Without(everyNotice, c.closed));
    }
}
