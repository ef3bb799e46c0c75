// End-to-end tests on the Linux kernel's own NVMe driver. They run as root
// inside the virtual machine of run-in-vm.sh, whose one emulated controller
// (QEMU's nvme device) is /dev/nvme0 at PCI address 0000:00:02.0 with the
// serial number QUORVEXE2E0001 and one namespace of 1 GiB. The expected
// values are what that controller reports (QEMU 7.2) and what the guest's
// sysfs was measured to hold. Each test leaves the document it built in the
// working directory, which run-in-vm.sh copies back to the host.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <json/json.h>

#include "e2e_support.h"
#include "identify_controller.h"
#include "nvme_admin_command.h"
#include "vorn.h"
#include "vorn_definitions.h"
#include "vorn_linux.h"
#include "vorn_log.h"
#include "vorn_nvme.h"

namespace {

using e2e::DRIVE_NUMBER;
using e2e::DRIVE_PATH;
using e2e::FirstLine;
using e2e::PaddedWithBlanks;
using e2e::SYSFS_CONTROLLER;
using e2e::ValueOf;

// One Identify Controller reading through the kernel pass-through.
struct IdentifyReading {
    VORN_NVME_IDENTIFY_CONTROLLER_DATA data{};
    Json::Value document;
    Json::Value commandTimes{Json::arrayValue};
    unsigned int highestVersion = 0;
    int result = -1;
};

IdentifyReading ReadIdentifyController(bool hexData) {
    IdentifyReading reading;
    NVME_ID drive = vorn::GetNvmeId(DRIVE_PATH, false);
    reading.result = vorn::GetIdentifyController(drive, reading.data, reading.document, hexData,
                                                 reading.highestVersion, reading.commandTimes);
    vorn::CloseNvmeId(drive);
    return reading;
}

TEST(VmDrive, DriveListHoldsTheOneEmulatedController) {
    EXPECT_EQ(vorn::GetNvmeDriveList(), std::vector<std::string>{DRIVE_NUMBER});
}

TEST(VmDrive, OpensTheControllerDeviceAndRefusesAMissingOne) {
    NVME_ID drive = vorn::GetNvmeId(DRIVE_PATH, false);
    EXPECT_GT(drive, 0);
    vorn::CloseNvmeId(drive);
    try {
        vorn::GetNvmeId("/dev/nvme1", false);
        FAIL() << "/dev/nvme1 does not exist in the guest";
    } catch (const vorn::VornError& error) {
        EXPECT_STREQ(error.what(), "Failed to open file descriptor for NVME drive '/dev/nvme1'");
    }
}

TEST(VmIdentifyController, DecodesWhatTheEmulatedControllerReports) {
    const IdentifyReading reading = ReadIdentifyController(true);
    ASSERT_EQ(reading.result, 0);
    vorn::WriteJsonFile("identify-controller.json", reading.document);

    const struct {
        const char* parameter;
        std::string value;
    } expected[] = {
        // 1B36h (Red Hat, QEMU's devices) and 1AF4h (Red Hat, virtio) are not
        // in the vendor table.
        {"Controller Vendor", "Unknown"},
        {"Subsystem Vendor", "Unknown"},
        {"PCI Vendor ID (VID)", "0x1B36"},
        {"PCI Subsystem Vendor ID (SSVID)", "0x1AF4"},
        {"Serial Number (SN)", PaddedWithBlanks("QUORVEXE2E0001", 20)},
        {"Model Number (MN)", PaddedWithBlanks("QEMU NVMe Ctrl", 40)},
        {"Version (VER)", "1.4.0"},
        {"Maximum Data Transfer Size (MDTS)", "7 (2^7=128)"},
        {"Controller ID (CNTLID)", "0"},
        {"Number of Namespaces (NN)", "256"},
        {"Firmware Slots", "1"},
        {"Firmware Slot 1 Read Status", "Read only"},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(ValueOf(reading.document, e.parameter), e.value) << e.parameter;
    }
    // The kernel driver read the same fields with its own Identify Controller
    // at probe time; the firmware revision is QEMU's version.
    EXPECT_EQ(ValueOf(reading.document, "Firmware Revision (FR)"), FirstLine(SYSFS_CONTROLLER + "firmware_rev"));
    EXPECT_EQ(ValueOf(reading.document, "Serial Number (SN)"), FirstLine(SYSFS_CONTROLLER + "serial"));
    EXPECT_EQ(ValueOf(reading.document, "Model Number (MN)"), FirstLine(SYSFS_CONTROLLER + "model"));

    EXPECT_EQ(reading.highestVersion, 0x00010400u);
    EXPECT_EQ(reading.data.U16(0), 0x1B36);  // the raw structure is kept for the caller
    EXPECT_FALSE(reading.document["raw hex data"]["Identify Controller"].isNull());
}

TEST(VmIdentifyController, RecordsTheAdminCommandInBothLists) {
    const IdentifyReading reading = ReadIdentifyController(false);
    ASSERT_EQ(reading.result, 0);
    const Json::Value& commands = reading.document["_metadata"]["commands"];
    ASSERT_TRUE(commands.isArray());
    ASSERT_EQ(commands.size(), 1u);
    const Json::Value& record = commands[0];
    EXPECT_EQ(record["admin command"].asString(), "Identify Controller");
    EXPECT_EQ(record["return code"].asInt(), 0);
    EXPECT_EQ(record["bytes returned"].asString(), "N/A");
    EXPECT_FALSE(record["allowed"].asBool());
    ASSERT_TRUE(record["time in ms"].isDouble());
    EXPECT_GE(record["time in ms"].asDouble(), 0.0);
    EXPECT_FALSE(record["timestamp"].asString().empty());
    ASSERT_EQ(reading.commandTimes.size(), 1u);
    EXPECT_EQ(reading.commandTimes[0], record);
    EXPECT_FALSE(reading.document["raw hex data"].isMember("Identify Controller"));
}

TEST(VmAdminCommand, CommandRefusedByTheDriveReturnsItsNvmeStatus) {
    // The emulated controller has no Device Self-test: the kernel completes
    // the ioctl with the NVMe status instead of -1, here Invalid Command
    // Opcode (status code 01h) with Do Not Retry (bit 14).
    NVME_ID drive = vorn::GetNvmeId(DRIVE_PATH, false);
    Json::Value noList;
    Json::Value commandTimes(Json::arrayValue);
    const int result = vorn::NvmeAdminCommand(drive, "Start Extended Self-Test", noList, commandTimes, 0x14,
                                              ALL_NAMESPACES, 1, 0, 0, 0, 0, 0, nullptr, nullptr, 0, true);
    vorn::CloseNvmeId(drive);
    EXPECT_EQ(result, 0x4001);
    EXPECT_TRUE(noList.isNull());
    ASSERT_EQ(commandTimes.size(), 1u);
    EXPECT_EQ(commandTimes[0]["admin command"].asString(), "Start Extended Self-Test");
    EXPECT_EQ(commandTimes[0]["return code"].asInt(), 0x4001);
    EXPECT_TRUE(commandTimes[0]["allowed"].asBool());
}

TEST(VmSystemInfo, ReadsTheGuestSysfs) {
    Json::Value document;
    ASSERT_EQ(vorn::GetSystemInfo(document, DRIVE_NUMBER, false), 0);
    vorn::WriteJsonFile("system-info.json", document);

    const Json::Value& system = document["_metadata"]["system"];
    Json::Value driveList(Json::arrayValue);
    driveList.append("DRIVE 0 : Unknown QEMU NVMe Ctrl 1GB");  // 1 GiB is 1.07 decimal GB
    EXPECT_EQ(system["nvme list"], driveList);
    EXPECT_EQ(system["hostname"].asString(), "quorvex-vm");
    EXPECT_EQ(system["username"].asString(), "NA");
    EXPECT_EQ(system["working directory"].asString(), "NA");
    // The DMI data of QEMU's default (i440FX) machine; it has no board vendor.
    EXPECT_EQ(system["model"].asString(), "Standard PC (i440FX + PIIX, 1996)");
    EXPECT_EQ(system["bios version"].asString(), FirstLine("/sys/class/dmi/id/bios_version"));
    EXPECT_EQ(system["manufacturer"].asString(), "N/A");
    EXPECT_EQ(system["uuid"].asString(), "N/A");  // the guest has no /etc/machine-id
    if (std::ifstream("/etc/os-release")) {
        EXPECT_NE(system["os"].asString(), "N/A");
    }

    const struct {
        const char* parameter;
        const char* value;
    } expected[] = {
        {"PCI Device ID", "0x0010"},
        {"PCI Rated Width", "x1"},
        {"PCI Width", "x1"},
        {"PCI Rated Bandwidth", "2.5 GT/s"},
        {"PCI Bandwidth", "2.5 GT/s"},
        {"PCI Rated Speed", "Gen1 2.5GT/s"},
        {"PCI Speed", "Gen1 2.5GT/s"},
        {"PCI Location", "Bus 0, device 2, function 0"},
    };
    for (const auto& e : expected) EXPECT_EQ(ValueOf(document, e.parameter), e.value) << e.parameter;
    // Bus 0 has no bridge above it.
    EXPECT_FALSE(document["nvme"]["parameters"].isMember("Root PCI Vendor ID"));
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    vorn::ExpandParameterInfo();  // the indexed names (power states), as at the program's start
    // The trace log (quorvex.trace.log in the working directory) shows every
    // admin command and parameter in verbose lines; the console shows info
    // and above, so that the test results stay readable.
    auto console = std::make_shared<vorn::logging::ColorConsoleSink>(stdout, false);
    console->set_level(vorn::logging::ToSpdlogLevel(plog::info));
    vorn::logging::InitLoggers(console, std::make_shared<vorn::logging::TraceFileSink>(TRACELOG_NAME));
    vorn::TraceLogVerbose(__FILE__, __LINE__);
    return RUN_ALL_TESTS();
}
