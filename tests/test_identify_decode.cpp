// Decoding of Identify Controller data into parameter entries: controller
// capabilities, command set attributes, power states, version gates.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "identify_controller.h"
#include "identify_image.h"
#include "log_capture.h"
#include "parameter_values.h"

using vorn_test::FullImage;
using vorn_test::IdentifyImage;
namespace ID = IDCTRL;

namespace {

// A version packs the major number into bits 31:16, the minor into 15:8 and the tertiary into 7:0,
// so 0x00010201 is 1.2.1, and the Version (VER) entry prints it that way.
constexpr unsigned int V121 = 0x00010201u;
constexpr unsigned int V13 = 0x00010300u;
constexpr unsigned int V14 = 0x00010400u;

// All tests of the suite share one JSON document, one highest-version counter and one log capture.
// Decode writes into all three. Tests that decode more than once therefore reset info_, highest_
// or the log themselves wherever a count or a version is checked.
class IdentifyDecode : public ::testing::Test {
protected:
    // This runs once, before the first test of the suite, not before each test. Every decode
    // checks its entry names against the parameter descriptions it sets up.
    static void SetUpTestSuite() { vorn::ExpandParameterInfo(); }

    // The converter returns 0 on success and 1 when the drive is refused or an entry name is
    // unknown. logHex adds a "raw hex data" member beside "nvme". highest_ is only ever raised.
    int Decode(const IdentifyImage& image, bool logHex = false) {
        return vorn::ConvertIdentifyController(image, info_, logHex, highest_);
    }
    // operator[] on a const Json::Value does not create members, so these lookups never add
    // entries to info_.
    const Json::Value& Parameters() const { return info_["nvme"]["parameters"]; }
    bool Has(const std::string& name) const { return Parameters().isMember(name); }
    std::string Value(const std::string& name) const {
        return vorn_test::ParameterValue(info_, name);
    }
    // These are the error-severity messages only, in the order they were logged.
    std::vector<std::string> Errors() const { return log_.Messages(plog::error); }

    // One row of a field table: what the image of a 1.4 drive gets, and the
    // value its parameter must then read.
    struct FieldCase {
        const char* name;
        // The setup changes the image of a 1.4 drive, so no version gate can hide the entry under
        // test.
        std::function<void(IdentifyImage&)> setup;
        std::string value;
    };
    // Each case starts from a fresh image and an emptied document, so an entry left by an earlier
    // case cannot satisfy a later one. ASSERT stops the rest of the table at the first decode that
    // fails.
    void ExpectValues(const std::vector<FieldCase>& cases) {
        for (const FieldCase& c : cases) {
            IdentifyImage image(V14);
            c.setup(image);
            info_ = Json::Value();
            ASSERT_EQ(Decode(image), 0) << c.name;
            EXPECT_EQ(Value(c.name), c.value) << c.name << " = " << c.value;
        }
    }

    // The capture records info level and above. Tests that read the per-entry trace raise the main
    // logger to verbose themselves.
    vorn_test::LogCapture log_{plog::info};
    Json::Value info_;
    // It starts at 0, so the first decode sets it to the drive's own version.
    unsigned int highest_ = 0;
};

// This helper has its own document and counter, so two decodes can be compared side by side
// without touching the fixture's state. A non-zero status shows up as a failed EXPECT, not a stop.
Json::Value DecodedParameters(const IdentifyImage& image) {
    Json::Value info;
    unsigned int highest = 0;
    EXPECT_EQ(vorn::ConvertIdentifyController(image, info, false, highest), 0);
    return info["nvme"]["parameters"];
}

// ---------------------------------------------------------------------------
// Entry counts and entries
// ---------------------------------------------------------------------------
TEST_F(IdentifyDecode, AllZeroDriveOfVersion121GetsOnlyTheUngatedEntries) {
    // Apart from its version field the image is all zero, so it yields only the entries that no
    // version and no capability bit depend on. The names listed below are gated, and none of them
    // may appear.
    ASSERT_EQ(Decode(IdentifyImage(V121)), 0);
    EXPECT_EQ(Parameters().size(), 71u + 11u);  // 71 fixed entries and power state 0
    EXPECT_EQ(highest_, V121);
    EXPECT_TRUE(Errors().empty());
    const Json::Value& entry = Parameters()["Version (VER)"];
    EXPECT_EQ(entry["name"].asString(), "Version (VER)");
    EXPECT_EQ(entry["value"].asString(), "1.2.1");
    EXPECT_EQ(entry["source"].asString(), "Identify Controller");
    EXPECT_EQ(Parameters()["Controller Vendor"]["source"].asString(), "Calculated");
    for (const char* name : {"Asymmetric Namespace Access Reporting", "Device Self-test Command", "NVM Sets",
                             "FRU Globally Unique Identifier (FGUID)", "Controller Type (CNTRLTYPE)",
                             "Total NVM Capacity (TNVMCAP)", "Number of RPMB Units", "Maximum Number Allowed Namespaces (MNAN)",
                             "Keyed SGL Data Block descriptor", "NVMe Storage Device (NVMESD)", "VPD Write Cycles Remaining (VWCR)"}) {
        EXPECT_FALSE(Has(name)) << name;
    }
    // Without logHex no raw dump is written.
    EXPECT_FALSE(info_.isMember("raw hex data"));
}

// Going by the power-state counts, FullImage(3) reports four power states, FullImage(1) two and
// FullImage(0) one. So this decode yields 145 fixed entries plus 4 × 11.
TEST_F(IdentifyDecode, FullVersion14DriveGetsEveryEntry) {
    ASSERT_EQ(Decode(FullImage(3), true), 0);
    EXPECT_EQ(Parameters().size(), 145u + 4u * 11u);
    EXPECT_EQ(highest_, V14);
    EXPECT_TRUE(Errors().empty());
    ASSERT_EQ(info_["raw hex data"]["Identify Controller"].size(), 256u);
    EXPECT_EQ(info_["raw hex data"]["Identify Controller"][0].asString().size(), 105u);
    for (const auto& name : Parameters().getMemberNames()) {
        const Json::Value& entry = Parameters()[name];
        // Every entry is an object of exactly four members, and its "name" equals the key it is
        // stored under.
        EXPECT_EQ(entry.size(), 4u) << name;
        EXPECT_EQ(entry["name"].asString(), name);
        EXPECT_TRUE(entry["value"].isString()) << name;
    }
    // The closing verbose line is only built when verbose logging is on.
    log_.Clear();
    // The capture still listens at its own level. Only the logger's ceiling is raised, and that is
    // what lets the timing line be built. Its duration varies, so only the start of the message is
    // matched.
    vorn::logging::SetMaxSeverity(vorn::logging::MAIN_LOGGER, plog::verbose);
    ASSERT_EQ(Decode(FullImage(3)), 0);
    ASSERT_FALSE(log_.Lines().empty());
    EXPECT_EQ(log_.Lines().back().message.rfind("Identify controller binary data converted to JSON in ", 0), 0u);
}

// The entries are added in the order of the structure's tables, which the
// trace shows: within a field that order is not always bit order.
TEST_F(IdentifyDecode, EntriesAreAddedInTableOrder) {
    // At verbose level each entry is logged as "Adding parameter '<name>' = ..." at the moment it
    // is added, and that trace gives the order.
    vorn::logging::SetMaxSeverity(vorn::logging::MAIN_LOGGER, plog::verbose);
    ASSERT_EQ(Decode(FullImage(1)), 0);
    const std::string prefix = "Adding parameter '";
    std::vector<std::string> added;
    for (const auto& line : log_.Lines()) {
        if (line.message.rfind(prefix, 0) == 0) {
            // The name is the text between the prefix and the first "' = " after it.
            added.push_back(line.message.substr(prefix.size(), line.message.find("' = ") - prefix.size()));
        }
    }
    // The count is 145 fixed entries plus two power states of 11 entries each. The fixed ones come
    // first, so index 144 is the last of them.
    ASSERT_EQ(added.size(), 145u + 2u * 11u);
    EXPECT_EQ(added.front(), "Controller Vendor");
    EXPECT_EQ(added[144], "NVM Subsystem NVMe Qualified Name (SUBNQN)");  // last of the 145 fixed entries

    // The list is checked as a subsequence. Each name must occur after the one before it, and
    // other entries may sit between them. So it pins down only the relative order of these names.
    const std::vector<std::string> inOrder = {
        "Controller Vendor", "Subsystem Vendor", "PCI Vendor ID (VID)", "PCI Subsystem Vendor ID (SSVID)",
        "Serial Number (SN)", "Model Number (MN)", "Firmware Revision (FR)", "Version (VER)",
        "Firmware Activation Notices", "Namespace Attribute Notices", "Asymmetric Namespace Access Change Notices",
        "FRU Globally Unique Identifier (FGUID)", "Command Retry Delay Time 1 (CRDT1)",
        "PCIe Management Endpoint (PCIEME)", "SMBus Management Endpoint (SMBUSME)",
        "Namespace Management and Attachment Commands", "Firmware Commit and Image Download Commands",
        "Format NVM Command", "Security Send and Security Receive Command", "Device Self-test Command",
        "Firmware Activation Without Reset", "Firmware Slots", "Firmware Slot 1 Read Status",
        "Host Memory Buffer Preferred Size (HMPRE)", "Host Memory Buffer Minimum Size (HMMIN)",
        "Replay Protected Memory Blocks (RPMBS)", "Number of RPMB Units", "Extended Device Self-test Time (EDSTT)",
        "Host Controlled Thermal Management (HCTMA)", "Minimum Thermal Management Temperature (MNTMT)",
        "Maximum Thermal Management Temperature (MXTMT)", "Overwrite Sanitize", "Block Erase Sanitize",
        "Crypto Erase Sanitize", "No-Deallocate Inhibited (NDI)", "Persistent Event Log Size (PELS)",
        "Maximum Submission Queue Entry Size", "Required Submission Queue Entry Size",
        "Compare and Write Fused Operation", "Format All Namespaces", "Atomic Compare & Write Unit (ACWU)",
        "SGL support in NVM command", "Maximum Number Allowed Namespaces (MNAN)",
        "NVM Subsystem NVMe Qualified Name (SUBNQN)",
    };
    std::size_t previous = 0;
    for (const auto& name : inOrder) {
        // The search begins at the previous match, not one past it. That is still correct because
        // the listed names are all distinct.
        const auto at = std::find(added.begin() + static_cast<std::ptrdiff_t>(previous), added.end(), name);
        ASSERT_NE(at, added.end()) << name << " not added after its predecessor";
        previous = static_cast<std::size_t>(at - added.begin());
    }

    const char* const powerState[] = {
        " Maximum Power (MP)", " Active Power (ACTP)", " Active Power Workload (APW)", " Idle Power (IDLP)",
        " Non-Operational State (NOPS)", " Entry Latency (ENLAT)", " Exit Latency (EXLAT)",
        " Relative Read Throughput (RRT)", " Relative Read Latency (RRL)", " Relative Write Throughput (RWT)",
        " Relative Write Latency (RWL)"};
    // Indexes 145 to 166 hold the power states. i / 11 picks the state and i % 11 the field, so i
    // = 12 expects "Power State 1 Active Power (ACTP)".
    for (std::size_t i = 0; i < 22; ++i) {
        EXPECT_EQ(added[145 + i], "Power State " + std::to_string(i / 11) + powerState[i % 11]);
    }
}

TEST_F(IdentifyDecode, ValuesOfTheFullDrive) {
    ASSERT_EQ(Decode(FullImage(0)), 0);
    // Texts are compared byte for byte. Fixed-width text fields keep their trailing spaces. Counts
    // such as MAXCMD and NN are printed without grouping, while MNAN and the capacities are
    // grouped. Unit fields show the raw count next to the converted size: HMPRE is 8,192 units of
    // 4 KiB, which makes 32,768 KiB, and CRDT1 is 5 units of 100 ms, which makes 500 mS.
    const std::pair<const char*, std::string> expected[] = {
        {"Controller Vendor", "Intel"},
        {"Subsystem Vendor", "Samsung"},
        {"PCI Vendor ID (VID)", "0x8086"},
        {"PCI Subsystem Vendor ID (SSVID)", "0x144D"},
        {"Serial Number (SN)", "SN0123456789        "},
        {"Model Number (MN)", "Example NVMe Drive 1TB                  "},
        {"Firmware Revision (FR)", "1.0.0   "},
        {"Recommended Arbitration Burst (RAB)", "2 (2^2=4)"},
        {"IEEE OUI Identifier (IEEE)", "5c-d2-e4"},
        {"NVM Subsystem PCIe Ports", "Multiple"},
        {"NVM Subsystem Controllers", "Multiple"},
        {"Associated Function Type", "SR-IOV Virtual"},
        {"Asymmetric Namespace Access Reporting", "Supported"},
        {"Maximum Data Transfer Size (MDTS)", "5 (2^5=32)"},
        {"Controller ID (CNTLID)", "1"},
        {"Version (VER)", "1.4.0"},
        {"RTD3 Resume Latency (RTD3R)", "1,500,000 uS (1.500 sec)"},
        {"RTD3 Entry Latency (RTD3E)", "8,000,000 uS (8.000 sec)"},
        {"Read Recovery Levels Supported (RRLS)", "0x001F"},
        {"Controller Type (CNTRLTYPE)", "I/O Controller"},
        {"FRU Globally Unique Identifier (FGUID)", "010000-000000000000000000000000ff"},
        {"Command Retry Delay Time 1 (CRDT1)", "5 (500 mS)"},
        {"Command Retry Delay Time 2 (CRDT2)", "10 (1,000 mS)"},
        {"Command Retry Delay Time 3 (CRDT3)", "20 (2,000 mS)"},
        {"NVMe Storage Device (NVMESD)", "Supported"},
        {"NVMe Enclosure (NVMEE)", "Not Supported"},
        {"VPD Write Cycles Remaining (VWCR)", "5"},
        {"Abort Command Limit (ACL)", "4"},
        {"Asynchronous Event Request Limit (AERL)", "8"},
        {"Firmware Slots", "3"},
        {"Firmware Slot 1 Read Status", "Read only"},
        {"Firmware Activation Without Reset", "Supported"},
        {"Error Log Page Entries (ELPE)", "64"},
        {"Number of Power States Support (NPSS)", "1"},
        {"Admin Vendor Specific command handling", "Not Vendor Specific"},
        {"Warning Composite Temperature Threshold (WCTEMP)", "80 C"},
        {"Critical Composite Temperature Threshold (CCTEMP)", "85 C"},
        {"Maximum Time for Firmware Activation (MTFA)", "5,000 mS"},
        {"Host Memory Buffer Preferred Size (HMPRE)", "8,192 (32,768 KiB)"},
        {"Host Memory Buffer Minimum Size (HMMIN)", "256 (1,024 KiB)"},
        {"Total NVM Capacity (TNVMCAP)", "1,000,204,886,016"},
        {"Unallocated NVM Capacity (UNVMCAP)", "0"},
        {"Replay Protected Memory Blocks (RPMBS)", "Supported"},
        {"Number of RPMB Units", "2"},
        {"RPMB Authentication Method", "HMAC SHA - 256"},
        {"RPMB Total Size", "1 (128KiB units)"},
        {"RPMB Access Size", "1 (512B units)"},
        {"Extended Device Self-test Time (EDSTT)", "10 Min"},
        {"One Self-Test", "Per System"},
        {"Firmware Update Granularity (FWUG)", "8 KiB"},
        {"Keep Alive Support (KAS)", "1,000 mS"},
        {"Host Controlled Thermal Management (HCTMA)", "Supported"},
        {"Minimum Thermal Management Temperature (MNTMT)", "40 C"},
        {"Maximum Thermal Management Temperature (MXTMT)", "85 C"},
        {"No-Deallocate Inhibited (NDI)", "Supported"},
        {"No-Deallocate Modifies Media After Sanitize (NODMMAS)", "Media not modified"},
        {"Host Memory Buffer Minimum Descriptor Entry Size (HMMINDS)", "1 (4 KiB)"},
        {"Host Memory Maximum Descriptors Entries (HMMAXD)", "8"},
        {"ANA Transition Time (ANATT)", "10 sec"},
        {"ANA Group Identifier Maximum (ANAGRPMAX)", "32"},
        {"Persistent Event Log Size (PELS)", "256 KiB"},
        {"Maximum Submission Queue Entry Size", "6 (2^6=64)"},
        {"Required Submission Queue Entry Size", "6 (2^6=64)"},
        {"Maximum Completion Queue Entry Size", "4 (2^4=16)"},
        {"Maximum Outstanding Commands (MAXCMD)", "1024"},
        {"Number of Namespaces (NN)", "1"},
        {"Volatile Write Cache Flush All NSID", "Supported"},
        {"Atomic Write Unit Normal (AWUN)", "All Commands"},
        {"Atomic Write Unit Power Fail (AWUPF)", "1"},
        {"Vendor Specific Command Configuration", "Not Vendor Specific"},
        {"Atomic Compare & Write Unit (ACWU)", "1"},
        {"SGL support in NVM command", "Supported"},
        {"SGL - Transport SGL Data Block Descriptor", "Supported"},
        {"Maximum Number Allowed Namespaces (MNAN)", "1,024"},
        {"NVM Subsystem NVMe Qualified Name (SUBNQN)", "nqn.2014-08.org.nvmexpress:example"},
    };
    // Streaming the name tells which row failed.
    for (const auto& e : expected) EXPECT_EQ(Value(e.first), e.second) << e.first;
}

// Field values and their texts: each case sets fields of a 1.4 image (so every
// gate passes) and checks one entry.
TEST_F(IdentifyDecode, ValueForms) {
    // Several fields are 0-based counts shown plus one: ELPE 255 → 256, NPSS 4 → 5, AWUN 0xFFFE →
    // 65535. HMMIN reads "Not Supported" whenever HMPRE is 0. FWUG counts 4 KiB units, so 0xFE →
    // 1,016 KiB, and 0xFF is its own word. PELS 0xFFFFFFFF × 64 KiB gives 274,877,906,880 KiB. The
    // 16-byte capacities print in full. FR keeps every byte, NUL included, while SUBNQN stops at
    // its first NUL, so a zero first byte makes it empty.
    ExpectValues({
        {"Error Log Page Entries (ELPE)", [](IdentifyImage& i) { i.U8(ID::ELPE, 255); }, "256"},
        {"Number of Power States Support (NPSS)", [](IdentifyImage& i) { i.U8(ID::NPSS, 4); }, "5"},
        {"Abort Command Limit (ACL)", [](IdentifyImage& i) { i.U8(ID::ACL, 255); }, "256"},
        {"Atomic Write Unit Normal (AWUN)", [](IdentifyImage& i) { i.Le16(ID::AWUN, 0); }, "1"},
        {"Atomic Write Unit Normal (AWUN)", [](IdentifyImage& i) { i.Le16(ID::AWUN, 0xFFFE); }, "65535"},
        {"Atomic Write Unit Power Fail (AWUPF)", [](IdentifyImage& i) { i.Le16(ID::AWUPF, 0xFFFF); }, "65536"},
        {"Atomic Compare & Write Unit (ACWU)", [](IdentifyImage& i) { i.SetBit(ID::FUSES, 0).Le16(ID::ACWU, 0xFFFF); }, "65,536"},
        {"Warning Composite Temperature Threshold (WCTEMP)", [](IdentifyImage&) {}, "Not Reported"},
        {"Warning Composite Temperature Threshold (WCTEMP)", [](IdentifyImage& i) { i.Le16(ID::WCTEMP, 100); }, "-173 C"},
        {"Host Memory Buffer Preferred Size (HMPRE)", [](IdentifyImage& i) { i.Le32(ID::HMMIN, 9); }, "Not Supported"},
        {"Host Memory Buffer Minimum Size (HMMIN)", [](IdentifyImage& i) { i.Le32(ID::HMMIN, 9); }, "Not Supported"},
        {"Host Memory Buffer Minimum Size (HMMIN)", [](IdentifyImage& i) { i.Le32(ID::HMPRE, 8192); }, "Any Amount"},
        {"Host Memory Buffer Preferred Size (HMPRE)", [](IdentifyImage& i) { i.Le32(ID::HMPRE, 0xFFFFFFFF); }, "4,294,967,295 (17,179,869,180 KiB)"},
        {"Maximum Time for Firmware Activation (MTFA)", [](IdentifyImage&) {}, "Undefined"},
        {"Maximum Time for Firmware Activation (MTFA)", [](IdentifyImage& i) { i.Le16(ID::MTFA, 0xFFFF); }, "6,553,500 mS"},
        {"Keep Alive Support (KAS)", [](IdentifyImage&) {}, "Not Supported"},
        {"Firmware Update Granularity (FWUG)", [](IdentifyImage& i) { i.U8(ID::FWUG, 0xFF); }, "Unrestricted"},
        {"Firmware Update Granularity (FWUG)", [](IdentifyImage&) {}, "Not Reported"},
        {"Firmware Update Granularity (FWUG)", [](IdentifyImage& i) { i.U8(ID::FWUG, 0xFE); }, "1,016 KiB"},
        {"One Self-Test", [](IdentifyImage&) {}, "Per Controller"},
        {"Maximum Data Transfer Size (MDTS)", [](IdentifyImage&) {}, "Unrestricted"},
        {"RTD3 Resume Latency (RTD3R)", [](IdentifyImage&) {}, "Not Reported"},
        {"RTD3 Entry Latency (RTD3E)", [](IdentifyImage& i) { i.Le32(ID::RTD3E, 0xFFFFFFFF); }, "4,294,967,295 uS (4,294.967 sec)"},
        {"Controller Vendor", [](IdentifyImage& i) { i.Le16(ID::VID, 0x144D); }, "Samsung"},
        {"Controller Vendor", [](IdentifyImage& i) { i.Le16(ID::VID, 0x1B36); }, "Unknown"},
        {"PCI Vendor ID (VID)", [](IdentifyImage& i) { i.Le16(ID::VID, 0x1b36); }, "0x1B36"},
        {"Subsystem Vendor", [](IdentifyImage& i) { i.Le16(ID::SSVID, 0x1C5C); }, "SK Hynix"},
        {"Controller ID (CNTLID)", [](IdentifyImage& i) { i.Le16(ID::CNTLID, 65535); }, "65535"},
        {"Number of Namespaces (NN)", [](IdentifyImage& i) { i.Le32(ID::NN, 1000000); }, "1000000"},
        {"Maximum Outstanding Commands (MAXCMD)", [](IdentifyImage&) {}, "Not Supported"},
        {"Controller Type (CNTRLTYPE)", [](IdentifyImage&) {}, "Not Reported"},
        {"Controller Type (CNTRLTYPE)", [](IdentifyImage& i) { i.U8(ID::CNTRLTYPE, 3); }, "Admin Controller"},
        {"Controller Type (CNTRLTYPE)", [](IdentifyImage& i) { i.U8(ID::CNTRLTYPE, 200); }, "Reserved"},
        {"Read Recovery Levels Supported (RRLS)", [](IdentifyImage& i) { i.Le16(ID::RRLS, 0xABCD); }, "0xABCD"},
        {"Command Retry Delay Time 2 (CRDT2)", [](IdentifyImage& i) { i.Le16(ID::CRDT2, 0xFFFF); }, "65,535 (6,553,500 mS)"},
        {"Host Memory Buffer Minimum Descriptor Entry Size (HMMINDS)", [](IdentifyImage&) {}, "No limitations"},
        {"Host Memory Maximum Descriptors Entries (HMMAXD)", [](IdentifyImage&) {}, "Not Reported"},
        {"NVM Set Identifier Maximum (NSETIDMAX)", [](IdentifyImage& i) { i.Le16(ID::NSETIDMAX, 4096); }, "4,096"},
        {"ANA Transition Time (ANATT)", [](IdentifyImage&) {}, "Not Supported"},
        {"Number of ANA Group Identifiers (NANAGRPID)", [](IdentifyImage&) {}, "Not Supported"},
        {"No-Deallocate Modifies Media After Sanitize (NODMMAS)", [](IdentifyImage&) {}, "Media modification undefined"},
        {"No-Deallocate Modifies Media After Sanitize (NODMMAS)", [](IdentifyImage& i) { i.Le32(ID::SANICAP, 0x80000000u); }, "Media modified"},
        {"No-Deallocate Modifies Media After Sanitize (NODMMAS)", [](IdentifyImage& i) { i.Le32(ID::SANICAP, 0xC0000000u); }, "Reserved"},
        {"Volatile Write Cache Flush All NSID", [](IdentifyImage&) {}, "Not Reported"},
        {"Volatile Write Cache Flush All NSID", [](IdentifyImage& i) { i.U8(ID::VWC, 0x02); }, "Reserved"},
        {"Volatile Write Cache Flush All NSID", [](IdentifyImage& i) { i.U8(ID::VWC, 0x04); }, "Not Supported"},
        {"Firmware Slots", [](IdentifyImage& i) { i.U8(ID::FRMW, 0x0E); }, "7"},
        {"Replay Protected Memory Blocks (RPMBS)", [](IdentifyImage& i) { i.Le32(ID::RPMBS, 0xFFFFFFF8u); }, "Not Supported"},
        {"Number of RPMB Units", [](IdentifyImage& i) { i.Le32(ID::RPMBS, 0x00000007u); }, "7"},
        {"RPMB Authentication Method", [](IdentifyImage& i) { i.Le32(ID::RPMBS, 0x00000009u); }, "Reserved"},
        {"RPMB Total Size", [](IdentifyImage& i) { i.Le32(ID::RPMBS, 0xFFFF0001u); }, "256 (128KiB units)"},
        {"RPMB Access Size", [](IdentifyImage& i) { i.Le32(ID::RPMBS, 0xFFFF0001u); }, "256 (512B units)"},
        {"Total NVM Capacity (TNVMCAP)", [](IdentifyImage& i) { i.SetBit(ID::OACS, 3).U8(ID::TNVMCAP + 8, 1); }, "18,446,744,073,709,551,616"},
        {"Unallocated NVM Capacity (UNVMCAP)", [](IdentifyImage& i) { i.SetBit(ID::OACS, 3).Fill(ID::UNVMCAP, 16, 0xFF); }, "340,282,366,920,938,463,463,374,607,431,768,211,455"},
        // 64 KiB units, taken in 64 bits: the largest size does not wrap.
        {"Persistent Event Log Size (PELS)", [](IdentifyImage& i) { i.SetBit(ID::LPA, 4).Le32(ID::PELS, 0xFFFFFFFFu); }, "274,877,906,880 KiB"},
        {"Maximum Number Allowed Namespaces (MNAN)", [](IdentifyImage&) {}, "0"},
        {"Minimum Thermal Management Temperature (MNTMT)", [](IdentifyImage&) {}, "Not Reported"},
        {"Serial Number (SN)", [](IdentifyImage& i) { i.Text(ID::SN, "ABCDEFGHIJKLMN      "); }, "ABCDEFGHIJKLMN      "},
        {"Firmware Revision (FR)", [](IdentifyImage& i) { i.Text(ID::FR, "{0}{}%s"); }, std::string("{0}{}%s\0", 8)},  // a NUL stays
        {"IEEE OUI Identifier (IEEE)", [](IdentifyImage&) {}, "00-00-00"},
        {"SGL support in NVM command", [](IdentifyImage& i) { i.U8(ID::SGLS, 2); }, "Supported With Requirement"},
        {"SGL support in NVM command", [](IdentifyImage& i) { i.U8(ID::SGLS, 3); }, "Reserved"},
        {"NVM Subsystem NVMe Qualified Name (SUBNQN)", [](IdentifyImage& i) { i.Text(ID::SUBNQN, std::string("nqn.a\0b", 7)); }, "nqn.a"},
        {"NVM Subsystem NVMe Qualified Name (SUBNQN)", [](IdentifyImage& i) { i.Text(ID::SUBNQN + 1, "not read"); }, ""},
    });
}

// Every field that has a text of its own for 0 gets it when that field alone
// is 0: the full drive (every such field non-zero, and power state 0 with
// every power and latency reported) with one field cleared.
TEST_F(IdentifyDecode, EachFieldWithAZeroTextGetsItWhenItAloneIsZero) {
    using Setup = std::function<void(IdentifyImage&)>;
    // Some zero texts come from a field other than the one displayed: HMMIN becomes "Not
    // Supported" through HMPRE 0 but "Any Amount" through its own 0. RPMBS is cleared with
    // 0xFFFFFFF8, so only its unit count in bits 2:0 goes to 0. VWC 0x01 keeps the cache bit but
    // clears the flush bits 2:1.
    const struct {
        const char* name;
        Setup clear;
        const char* zeroText;
    } cases[] = {
        {"Maximum Data Transfer Size (MDTS)", [](IdentifyImage& i) { i.U8(ID::MDTS, 0); }, "Unrestricted"},
        {"RTD3 Resume Latency (RTD3R)", [](IdentifyImage& i) { i.Le32(ID::RTD3R, 0); }, "Not Reported"},
        {"RTD3 Entry Latency (RTD3E)", [](IdentifyImage& i) { i.Le32(ID::RTD3E, 0); }, "Not Reported"},
        {"Controller Type (CNTRLTYPE)", [](IdentifyImage& i) { i.U8(ID::CNTRLTYPE, 0); }, "Not Reported"},
        {"Warning Composite Temperature Threshold (WCTEMP)", [](IdentifyImage& i) { i.Le16(ID::WCTEMP, 0); }, "Not Reported"},
        {"Critical Composite Temperature Threshold (CCTEMP)", [](IdentifyImage& i) { i.Le16(ID::CCTEMP, 0); }, "Not Reported"},
        {"Maximum Time for Firmware Activation (MTFA)", [](IdentifyImage& i) { i.Le16(ID::MTFA, 0); }, "Undefined"},
        {"Host Memory Buffer Preferred Size (HMPRE)", [](IdentifyImage& i) { i.Le32(ID::HMPRE, 0); }, "Not Supported"},
        {"Host Memory Buffer Minimum Size (HMMIN)", [](IdentifyImage& i) { i.Le32(ID::HMPRE, 0); }, "Not Supported"},
        {"Host Memory Buffer Minimum Size (HMMIN)", [](IdentifyImage& i) { i.Le32(ID::HMMIN, 0); }, "Any Amount"},
        {"Replay Protected Memory Blocks (RPMBS)", [](IdentifyImage& i) { i.Le32(ID::RPMBS, 0xFFFFFFF8u); }, "Not Supported"},
        {"One Self-Test", [](IdentifyImage& i) { i.U8(ID::DSTO, 0); }, "Per Controller"},
        {"Firmware Update Granularity (FWUG)", [](IdentifyImage& i) { i.U8(ID::FWUG, 0); }, "Not Reported"},
        {"Keep Alive Support (KAS)", [](IdentifyImage& i) { i.Le16(ID::KAS, 0); }, "Not Supported"},
        {"Minimum Thermal Management Temperature (MNTMT)", [](IdentifyImage& i) { i.Le16(ID::MNTMT, 0); }, "Not Reported"},
        {"Maximum Thermal Management Temperature (MXTMT)", [](IdentifyImage& i) { i.Le16(ID::MXTMT, 0); }, "Not Reported"},
        {"Host Memory Buffer Minimum Descriptor Entry Size (HMMINDS)", [](IdentifyImage& i) { i.Le32(ID::HMMINDS, 0); }, "No limitations"},
        {"Host Memory Maximum Descriptors Entries (HMMAXD)", [](IdentifyImage& i) { i.Le16(ID::HMMAXD, 0); }, "Not Reported"},
        {"ANA Transition Time (ANATT)", [](IdentifyImage& i) { i.U8(ID::ANATT, 0); }, "Not Supported"},
        {"ANA Group Identifier Maximum (ANAGRPMAX)", [](IdentifyImage& i) { i.Le32(ID::ANAGRPMAX, 0); }, "Not Supported"},
        {"Number of ANA Group Identifiers (NANAGRPID)", [](IdentifyImage& i) { i.Le32(ID::NANAGRPID, 0); }, "Not Supported"},
        {"Maximum Outstanding Commands (MAXCMD)", [](IdentifyImage& i) { i.Le16(ID::MAXCMD, 0); }, "Not Supported"},
        {"Volatile Write Cache Flush All NSID", [](IdentifyImage& i) { i.U8(ID::VWC, 0x01); }, "Not Reported"},
        {"Power State 0 Maximum Power (MP)", [](IdentifyImage& i) { i.Psd16(0, 0, 0); }, "Not Reported"},
        {"Power State 0 Active Power (ACTP)", [](IdentifyImage& i) { i.Psd16(0, 20, 0); }, "Not Reported"},
        {"Power State 0 Active Power Workload (APW)", [](IdentifyImage& i) { i.Psd8(0, 22, 0x40); }, "No workload"},
        {"Power State 0 Idle Power (IDLP)", [](IdentifyImage& i) { i.Psd16(0, 16, 0); }, "Not Reported"},
        {"Power State 0 Entry Latency (ENLAT)", [](IdentifyImage& i) { i.Psd32(0, 4, 0); }, "Not Reported"},
        {"Power State 0 Exit Latency (EXLAT)", [](IdentifyImage& i) { i.Psd32(0, 8, 0); }, "Not Reported"},
    };
    IdentifyImage full = FullImage(0);
    // These values give power state 0 a valid scale and a workload. Byte 22 = 0x41 holds APS 01b
    // and APW 1, and byte 18 = 0x40 holds IPS 01b. With the powers and both latencies non-zero,
    // each cleared field below is the only thing that moves its entry to the zero text.
    full.Psd16(0, 20, 800).Psd8(0, 22, 0x41).Psd16(0, 16, 800).Psd8(0, 18, 0x40).Psd32(0, 4, 5).Psd32(0, 8, 7);
    const Json::Value before = DecodedParameters(full);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(before.isMember(c.name));
        // This check proves the full image does not already show the zero text; without it, a case
        // would pass even if clearing did nothing.
        EXPECT_NE(before[c.name]["value"].asString(), c.zeroText);
        // Every case copies the full image, so exactly one field is cleared per decode.
        IdentifyImage image = full;
        c.clear(image);
        const Json::Value after = DecodedParameters(image);
        EXPECT_EQ(after[c.name]["value"].asString(), c.zeroText);
    }
}

// Fields of several bits within a larger field, each with its top bit set
// alone and with the bits just above and just below it, which must not change
// it. (The capability bits are walked one by one further down.)
TEST_F(IdentifyDecode, FieldsOfSeveralBitsKeepToTheirBits) {
    // RPMBS 0x0000FFC1 sets bits 7:6 and 15:8 around the method bits 5:3, yet (0xC1 >> 3) & 7 is
    // 0, so the method is still the first one. Total size is byte 2 plus one: 0x00808001 gives
    // 0x80 + 1 = 129. In byte 22 = 0x39, APW bits 2:0 are 1 and bits 5:3 are ignored. Byte 22 =
    // 0x3F leaves APS 00b, an invalid scale, and byte 19 never feeds IDLP.
    ExpectValues({
        // RPMBS: units 2:0, authentication method 5:3, total size 23:16, access size 31:24
        {"Number of RPMB Units", [](IdentifyImage& i) { i.Le32(ID::RPMBS, 0x00000004u); }, "4"},
        {"Replay Protected Memory Blocks (RPMBS)", [](IdentifyImage& i) { i.Le32(ID::RPMBS, 0x00000008u); }, "Not Supported"},
        {"RPMB Authentication Method", [](IdentifyImage& i) { i.Le32(ID::RPMBS, 0x00000004u); }, "HMAC SHA - 256"},
        {"RPMB Authentication Method", [](IdentifyImage& i) { i.Le32(ID::RPMBS, 0x00000021u); }, "Reserved"},
        {"RPMB Authentication Method", [](IdentifyImage& i) { i.Le32(ID::RPMBS, 0x0000FFC1u); }, "HMAC SHA - 256"},
        {"RPMB Total Size", [](IdentifyImage& i) { i.Le32(ID::RPMBS, 0x00808001u); }, "129 (128KiB units)"},
        {"RPMB Total Size", [](IdentifyImage& i) { i.Le32(ID::RPMBS, 0x0100FFFFu); }, "1 (128KiB units)"},
        {"RPMB Access Size", [](IdentifyImage& i) { i.Le32(ID::RPMBS, 0x80800001u); }, "129 (512B units)"},
        {"RPMB Access Size", [](IdentifyImage& i) { i.Le32(ID::RPMBS, 0x00FF0001u); }, "1 (512B units)"},
        // SQES and CQES: maximum 7:4, required 3:0
        {"Maximum Submission Queue Entry Size", [](IdentifyImage& i) { i.U8(ID::SQES, 0x80); }, "8 (2^8=256)"},
        {"Maximum Submission Queue Entry Size", [](IdentifyImage& i) { i.U8(ID::SQES, 0x0F); }, "0 (2^0=1)"},
        {"Required Submission Queue Entry Size", [](IdentifyImage& i) { i.U8(ID::SQES, 0x08); }, "8 (2^8=256)"},
        {"Required Submission Queue Entry Size", [](IdentifyImage& i) { i.U8(ID::SQES, 0xF0); }, "0 (2^0=1)"},
        {"Maximum Completion Queue Entry Size", [](IdentifyImage& i) { i.U8(ID::CQES, 0x80); }, "8 (2^8=256)"},
        {"Maximum Completion Queue Entry Size", [](IdentifyImage& i) { i.U8(ID::CQES, 0x0F); }, "0 (2^0=1)"},
        {"Required Completion Queue Entry Size", [](IdentifyImage& i) { i.U8(ID::CQES, 0x08); }, "8 (2^8=256)"},
        {"Required Completion Queue Entry Size", [](IdentifyImage& i) { i.U8(ID::CQES, 0xF0); }, "0 (2^0=1)"},
        // VWCI: the count in 6:0 below the valid bit 7
        {"VPD Write Cycles Remaining (VWCR)", [](IdentifyImage& i) { i.U8(ID::VWCI, 0xC0); }, "64"},
        {"VPD Write Cycles Remaining (VWCR)", [](IdentifyImage& i) { i.U8(ID::VWCI, 0x80); }, "0"},
        // Power state 0: APW 2:0 and APS 7:6 of byte 22, IPS 7:6 of byte 18
        {"Power State 0 Active Power Workload (APW)", [](IdentifyImage& i) { i.Psd8(0, 22, 0x04); }, "Reserved"},
        {"Power State 0 Active Power Workload (APW)", [](IdentifyImage& i) { i.Psd8(0, 22, 0x39); }, "Workload #1"},
        {"Power State 0 Active Power (ACTP)", [](IdentifyImage& i) { i.Psd16(0, 20, 800).Psd8(0, 22, 0x3F); }, "Invalid Power Scale"},
        {"Power State 0 Active Power (ACTP)", [](IdentifyImage& i) { i.Psd16(0, 20, 800).Psd8(0, 22, 0x80); }, "8 Watts"},
        {"Power State 0 Idle Power (IDLP)", [](IdentifyImage& i) { i.Psd16(0, 16, 800).Psd8(0, 18, 0x3F).Psd8(0, 19, 0xFF); }, "Invalid Power Scale"},
        {"Power State 0 Idle Power (IDLP)", [](IdentifyImage& i) { i.Psd16(0, 16, 800).Psd8(0, 18, 0x80); }, "8 Watts"},
    });
}

TEST_F(IdentifyDecode, RawTextsKeepEveryByte) {
    // The model is padded with NULs to the 40-byte field so the trailing zeros can be checked as
    // kept.
    std::string model = "Model With Trailing NULs";
    model.resize(40, '\0');
    const std::string subnqn(256, 'q');
    ASSERT_EQ(Decode(IdentifyImage(V121).Text(ID::MN, model).Text(ID::SUBNQN, subnqn)), 0);
    EXPECT_EQ(Value("Model Number (MN)"), model);
    EXPECT_EQ(Value("Model Number (MN)").size(), 40u);
    // An all-zero serial number comes back as 20 NUL bytes, not as an empty text.
    EXPECT_EQ(Value("Serial Number (SN)"), std::string(20, '\0'));
    EXPECT_EQ(Value("NVM Subsystem NVMe Qualified Name (SUBNQN)"), subnqn);  // no NUL: all 256 bytes, no more
}

// ---------------------------------------------------------------------------
// Capability bits: flipping one bit changes exactly the entries it decides.
// ---------------------------------------------------------------------------
TEST_F(IdentifyDecode, EachCapabilityBitChangesExactlyItsEntries) {
    // These are the names whose values follow SGL support as a whole. Clearing support bit 0 of
    // the baseline changes every one of them.
    const std::set<std::string> sglEntries = {
        "SGL support in NVM command", "Keyed SGL Data Block descriptor", "SGL Bit Bucket descriptor",
        "SGL byte aligned buffer of metadata", "SGL command longer than the amount of data",
        "SGL - MPTR containing an SGL Descriptor", "SGL - Address field specifies offset",
        "SGL - Transport SGL Data Block Descriptor"};
    // (first byte of the field, bit) -> the entries that bit decides
    struct Decided {
        // This is the first byte of the field as listed. The bit that follows counts on across
        // later bytes, so OAES bit 14 is bit 6 of byte OAES + 1.
        std::size_t offset;
        unsigned int bit;
        std::set<std::string> names;
    };
    // Each row holds the entries that flipping that one bit must change, and nothing else may
    // change. Multi-bit fields appear once for each of their bits: FRMW bits 1 to 3 all decide the
    // slot count.
    const Decided decided[] = {
        {ID::CMIC, 0, {"NVM Subsystem PCIe Ports"}},
        {ID::CMIC, 1, {"NVM Subsystem Controllers"}},
        {ID::CMIC, 2, {"Associated Function Type"}},
        {ID::CMIC, 3, {"Asymmetric Namespace Access Reporting"}},
        {ID::OAES, 8, {"Namespace Attribute Notices"}},
        {ID::OAES, 9, {"Firmware Activation Notices"}},
        {ID::OAES, 11, {"Asymmetric Namespace Access Change Notices"}},
        {ID::OAES, 12, {"Predictable Latency Event Log Change Notices"}},
        {ID::OAES, 13, {"LBA Status Information Notices"}},
        {ID::OAES, 14, {"Endurance Group Event Log Page Change Notices"}},
        {ID::CTRATT, 0, {"128-bit Host Identifier"}},
        {ID::CTRATT, 1, {"Non-Operational Power State Permissive Mode"}},
        {ID::CTRATT, 2, {"NVM Sets"}},
        {ID::CTRATT, 3, {"Read Recovery Levels"}},
        {ID::CTRATT, 4, {"Endurance Groups"}},
        {ID::CTRATT, 5, {"Predictable Latency Mode"}},
        {ID::CTRATT, 6, {"Traffic Based Keep Alive Support"}},
        {ID::CTRATT, 7, {"Namespace Granularity"}},
        {ID::CTRATT, 8, {"SQ Associations"}},
        {ID::CTRATT, 9, {"UUID List"}},
        {ID::NVMSR, 0, {"NVMe Storage Device (NVMESD)", "NVMe Enclosure (NVMEE)"}},
        {ID::NVMSR, 1, {"NVMe Storage Device (NVMESD)", "NVMe Enclosure (NVMEE)"}},
        {ID::VWCI, 7, {"VPD Write Cycles Remaining (VWCR)"}},
        {ID::MEC, 0, {"SMBus Management Endpoint (SMBUSME)"}},
        {ID::MEC, 1, {"PCIe Management Endpoint (PCIEME)"}},
        {ID::OACS, 0, {"Security Send and Security Receive Command"}},
        {ID::OACS, 1, {"Format NVM Command"}},
        {ID::OACS, 2, {"Firmware Commit and Image Download Commands"}},
        {ID::OACS, 3, {"Namespace Management and Attachment Commands", "Total NVM Capacity (TNVMCAP)", "Unallocated NVM Capacity (UNVMCAP)"}},
        {ID::OACS, 4, {"Device Self-test Command", "Extended Device Self-test Time (EDSTT)"}},
        {ID::OACS, 5, {"Directive Send and Directive Receive Commands"}},
        {ID::OACS, 6, {"NVME MI Send/Receive Commands"}},
        {ID::OACS, 7, {"Virtualization Mgt Command"}},
        {ID::OACS, 8, {"Doorbell Buffer Config Command"}},
        {ID::OACS, 9, {"Get LBA Status capability"}},
        {ID::FRMW, 0, {"Firmware Slot 1 Read Status"}},
        {ID::FRMW, 1, {"Firmware Slots"}},
        {ID::FRMW, 2, {"Firmware Slots"}},
        {ID::FRMW, 3, {"Firmware Slots"}},
        {ID::FRMW, 4, {"Firmware Activation Without Reset"}},
        {ID::LPA, 0, {"SMART/Health Log Page per Namespace"}},
        {ID::LPA, 1, {"Commands Supported and Effects Log Page"}},
        {ID::LPA, 2, {"Extended Data for Get Log Page"}},
        {ID::LPA, 3, {"Telemetry Log Notices"}},
        {ID::LPA, 4, {"Persistent Event Log", "Persistent Event Log Size (PELS)"}},
        {ID::AVSCC, 0, {"Admin Vendor Specific command handling"}},
        {ID::APSTA, 0, {"Autonomous Power State Transition"}},
        {ID::HCTMA, 0, {"Host Controlled Thermal Management (HCTMA)"}},
        {ID::SANICAP, 0, {"Crypto Erase Sanitize"}},
        {ID::SANICAP, 1, {"Block Erase Sanitize"}},
        {ID::SANICAP, 2, {"Overwrite Sanitize"}},
        {ID::SANICAP, 29, {"No-Deallocate Inhibited (NDI)"}},
        {ID::SANICAP, 30, {"No-Deallocate Modifies Media After Sanitize (NODMMAS)"}},
        {ID::SANICAP, 31, {"No-Deallocate Modifies Media After Sanitize (NODMMAS)"}},
        {ID::ANACAP, 0, {"Report ANA Optimized state"}},
        {ID::ANACAP, 1, {"Report ANA Non-Optimized state"}},
        {ID::ANACAP, 2, {"Report ANA Inaccessible state"}},
        {ID::ANACAP, 3, {"Report ANA Persistent Loss state"}},
        {ID::ANACAP, 4, {"Report ANA Change state"}},
        {ID::ANACAP, 6, {"Unchanged ANAGRPID"}},
        {ID::ANACAP, 7, {"Non-zero ANAGRPID"}},
        {ID::ONCS, 0, {"Compare NVM Command"}},
        {ID::ONCS, 1, {"Write Uncorrectable NVM Command"}},
        {ID::ONCS, 2, {"Dataset Management NVM Command"}},
        {ID::ONCS, 3, {"Write Zeroes NVM Command"}},
        {ID::ONCS, 4, {"Save/Select Fields in Features Command"}},
        {ID::ONCS, 5, {"Reservations"}},
        {ID::ONCS, 6, {"Timestamp Feature"}},
        {ID::ONCS, 7, {"Verify NVM Command"}},
        {ID::FUSES, 0, {"Compare and Write Fused Operation", "Atomic Compare & Write Unit (ACWU)"}},
        {ID::FNA, 0, {"Format All Namespaces"}},
        {ID::FNA, 1, {"Secure Erase All Namespaces"}},
        {ID::FNA, 2, {"Crypto Erase"}},
        {ID::VWC, 0, {"Volatile Write Cache (VWC)"}},
        {ID::VWC, 1, {"Volatile Write Cache Flush All NSID"}},
        {ID::VWC, 2, {"Volatile Write Cache Flush All NSID"}},
        {ID::NVSCC, 0, {"Vendor Specific Command Configuration"}},
        {ID::NWPC, 0, {"Write Protect Namespace States"}},
        {ID::NWPC, 1, {"Write Protect Until Power Cycle"}},
        {ID::NWPC, 2, {"Permanent Write Protect"}},
        {ID::SGLS, 0, sglEntries},  // SGL support drops to 0: the seven capabilities go
        {ID::SGLS, 1, {"SGL support in NVM command"}},
        {ID::SGLS, 2, {"Keyed SGL Data Block descriptor"}},
        {ID::SGLS, 16, {"SGL Bit Bucket descriptor"}},
        {ID::SGLS, 17, {"SGL byte aligned buffer of metadata"}},
        {ID::SGLS, 18, {"SGL command longer than the amount of data"}},
        {ID::SGLS, 19, {"SGL - MPTR containing an SGL Descriptor"}},
        {ID::SGLS, 20, {"SGL - Address field specifies offset"}},
        {ID::SGLS, 21, {"SGL - Transport SGL Data Block Descriptor"}},
    };
    // Every bit of these fields is walked; bits not listed above decide nothing.
    const struct {
        // A walk may run past the field it names. NVMSR with 3 bytes also covers VWCI and MEC,
        // FRMW with 2 covers LPA, AVSCC covers APSTA, FNA covers VWC and NVSCC covers NWPC. The
        // decided rows for those fields are reached only through these walks, because matching is
        // done by byte and bit.
        std::size_t offset;
        unsigned int bytes;
    } walked[] = {{ID::CMIC, 1}, {ID::OAES, 4}, {ID::CTRATT, 4}, {ID::NVMSR, 3}, {ID::OACS, 2},
                  {ID::FRMW, 2}, {ID::AVSCC, 2}, {ID::HCTMA, 2}, {ID::SANICAP, 4}, {ID::ANACAP, 1},
                  {ID::ONCS, 2}, {ID::FUSES, 2}, {ID::FNA, 2}, {ID::NVSCC, 2}, {ID::SGLS, 4}};

    // Where every walked bit is set, these bits decide other entries: each
    // NVMSR bit only its own entry, each VWCI count bit the count, and SGL
    // support stays non-zero.
    std::vector<Decided> decidedFromAllSet = {
        {ID::NVMSR, 0, {"NVMe Storage Device (NVMESD)"}},
        {ID::NVMSR, 1, {"NVMe Enclosure (NVMEE)"}},
        {ID::SGLS, 0, {"SGL support in NVM command"}},
    };
    // Bits 6:0 of VWCI are the count. They change VWCR only when the valid bit 7 is set, which
    // happens in the all-set pass.
    for (unsigned int bit = 0; bit < 7; ++bit) decidedFromAllSet.push_back({ID::VWCI, bit, {"VPD Write Cycles Remaining (VWCR)"}});

    // A 1.4 drive (every gate passes) whose only other bit is SGL support,
    // then one with every walked bit set. A bit that decides a one-bit entry
    // must change it from either side, so that entry cannot take in a
    // neighbouring bit either.
    for (bool allSet : {false, true}) {
        IdentifyImage baseline(V14);
        // Support bit 0 is set so that SGL support is non-zero, which lets each SGL capability bit
        // show on its own.
        baseline.SetBit(ID::SGLS, 0);
        if (allSet) {
            // The all-set pass fills every walked byte with 0xFF, the neighbouring fields
            // included.
            for (const auto& field : walked) baseline.Fill(field.offset, field.bytes, 0xFF);
        }
        const Json::Value before = DecodedParameters(baseline);
        // A row matches when its field offset plus bit / 8 gives the same byte and bit % 8 gives
        // the same bit. So rows for fields that overlap a walk are found by position, whatever
        // field the walk is named after.
        const auto decides = [](const Decided& d, std::size_t byte, unsigned int bit) {
            return d.offset + d.bit / 8 == byte && d.bit % 8 == bit;
        };
        for (const auto& field : walked) {
            for (unsigned int bit = 0; bit < 8 * field.bytes; ++bit) {
                const std::size_t byte = field.offset + bit / 8;
                std::set<std::string> expected;
                for (const auto& d : decided) {
                    // At most one row names a given byte and bit, so expected is either that row's
                    // set or stays empty, meaning the bit must change nothing.
                    if (decides(d, byte, bit % 8)) expected = d.names;
                }
                // In the all-set pass these rows replace the clear-pass answer for their bits,
                // because there the neighbouring bits are already set.
                for (const auto& d : decidedFromAllSet) {
                    if (allSet && decides(d, byte, bit % 8)) expected = d.names;
                }
                IdentifyImage flipped = baseline;
                // FlipBit takes the field's first byte and a bit index that may run past that
                // byte, the same numbering as the rows.
                flipped.FlipBit(field.offset, bit);
                // The changed names must equal the set exactly, so a stray extra change fails just
                // as a missing one does.
                EXPECT_EQ(vorn_test::ChangedParameterNames(before, DecodedParameters(flipped)), expected)
                    << (allSet ? "all set, " : "all clear, ") << "byte " << byte << " bit " << bit % 8;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Version gates of the decoder
// ---------------------------------------------------------------------------
TEST_F(IdentifyDecode, VersionGatesAndTheHighestDetectedVersion) {
    using Setup = std::function<void(IdentifyImage&)>;
    // A null value field marks a case where the entry must not exist at all.
    const char* const absent = nullptr;
    // Gated entries appear either when the drive's version is high enough or when the drive uses
    // the field anyway, and using it raises highest to that field's version. A CTRATT bit 2 set on
    // a 1.3 drive shows "Supported" and raises highest to 1.4. Below 1.3 only bit 0 of SGL support
    // counts: 2 gives "Not Supported" while 3 gives "Supported". EDSTT also needs OACS bit 4.
    const struct {
        unsigned int version;
        Setup setup;
        const char* name;
        const char* value;  // absent: no entry
        unsigned int highest;
    } cases[] = {
        {V13, [](IdentifyImage& i) { i.SetBit(ID::CTRATT, 2); }, "NVM Sets", "Supported", V14},
        {V13, [](IdentifyImage&) {}, "NVM Sets", absent, V13},
        {V14, [](IdentifyImage&) {}, "Controller Type (CNTRLTYPE)", "Not Reported", V14},
        {V13, [](IdentifyImage&) {}, "Controller Type (CNTRLTYPE)", absent, V13},
        {V13, [](IdentifyImage&) {}, "Non-Operational Power State Permissive Mode", "Not Supported", V13},
        {V121, [](IdentifyImage& i) { i.SetBit(ID::CTRATT, 1); }, "Non-Operational Power State Permissive Mode", "Supported", V13},
        {V121, [](IdentifyImage& i) { i.U8(ID::FGUID + 7, 1); }, "FRU Globally Unique Identifier (FGUID)", "000000-00000000010000000000000000", V13},
        {V13, [](IdentifyImage&) {}, "FRU Globally Unique Identifier (FGUID)", "000000-00000000000000000000000000", V13},
        {V13, [](IdentifyImage& i) { i.Le16(ID::EDSTT, 10).SetBit(ID::OACS, 4); }, "Extended Device Self-test Time (EDSTT)", "10 Min", V13},
        {V13, [](IdentifyImage& i) { i.Le16(ID::EDSTT, 10); }, "Extended Device Self-test Time (EDSTT)", absent, V13},
        {V121, [](IdentifyImage& i) { i.Le16(ID::EDSTT, 10); }, "Extended Device Self-test Time (EDSTT)", absent, V13},
        {V13, [](IdentifyImage&) {}, "Persistent Event Log", "Not Supported", V13},
        {V13, [](IdentifyImage& i) { i.Le32(ID::PELS, 4); }, "Persistent Event Log Size (PELS)", absent, V14},
        {V121, [](IdentifyImage& i) { i.SetBit(ID::LPA, 4); }, "Persistent Event Log", "Supported", V14},
        {V14, [](IdentifyImage& i) { i.SetBit(ID::LPA, 4).Le32(ID::PELS, 4); }, "Persistent Event Log Size (PELS)", "256 KiB", V14},
        {V13, [](IdentifyImage& i) { i.U8(ID::SGLS, 2); }, "SGL support in NVM command", "Supported With Requirement", V13},
        {V121, [](IdentifyImage& i) { i.U8(ID::SGLS, 2); }, "SGL support in NVM command", "Not Supported", V121},
        {V121, [](IdentifyImage& i) { i.U8(ID::SGLS, 2); }, "Keyed SGL Data Block descriptor", "Not Supported", V121},
        {0x000102FFu, [](IdentifyImage& i) { i.U8(ID::SGLS, 3); }, "SGL support in NVM command", "Supported", 0x000102FFu},
        {V121, [](IdentifyImage& i) { i.U8(ID::SGLS, 1); }, "SGL - Transport SGL Data Block Descriptor", absent, V121},
        {V121, [](IdentifyImage& i) { i.U8(ID::SGLS, 1).SetBit(ID::SGLS, 21); }, "SGL - Transport SGL Data Block Descriptor", "Supported", V14},
        {V121, [](IdentifyImage& i) { i.SetBit(ID::HCTMA, 0).Le16(ID::MNTMT, 343); }, "Minimum Thermal Management Temperature (MNTMT)", "70 C", V13},
        {V121, [](IdentifyImage& i) { i.Le16(ID::MXTMT, 343); }, "Maximum Thermal Management Temperature (MXTMT)", absent, V121},
        {V13, [](IdentifyImage&) {}, "Maximum Thermal Management Temperature (MXTMT)", "Not Reported", V13},
        {V121, [](IdentifyImage& i) { i.Le32(ID::MNAN, 5); }, "Maximum Number Allowed Namespaces (MNAN)", "5", V14},
        {V121, [](IdentifyImage& i) { i.U8(ID::DSTO, 1); }, "One Self-Test", "Per System", V13},
        {V121, [](IdentifyImage& i) { i.SetBit(ID::OAES, 14); }, "Endurance Group Event Log Page Change Notices", "Supported", V14},
        {0x00020000u, [](IdentifyImage&) {}, "UUID List", "Not Supported", 0x00020000u},
    };
    // Every case resets the document and the counter, so highest reflects this decode alone.
    for (const auto& c : cases) {
        IdentifyImage image(c.version);
        c.setup(image);
        info_ = Json::Value();
        highest_ = 0;
        ASSERT_EQ(Decode(image), 0) << c.name;
        if (c.value == absent) {
            EXPECT_FALSE(Has(c.name)) << c.name << " on " << std::hex << c.version;
        } else {
            EXPECT_EQ(Value(c.name), c.value) << c.name << " on " << std::hex << c.version;
        }
        // When the drive uses nothing newer, highest equals the drive's own version, even 2.0.
        EXPECT_EQ(highest_, c.highest) << c.name << " on " << std::hex << c.version;
    }
}

TEST_F(IdentifyDecode, HighestVersionIsNeverLowered) {
    // The counter starts above the drive's version. Because highest_ is only raised, decoding the
    // 1.4 image must leave it at 2.0.
    highest_ = 0x00020000u;
    ASSERT_EQ(Decode(FullImage()), 0);
    EXPECT_EQ(highest_, 0x00020000u);
}

TEST_F(IdentifyDecode, DrivesOlderThan121AreRefused) {
    // These cover 1.2.0, 1.0 and a zero version.
    for (unsigned int version : {0x00010200u, 0x00010000u, 0u}) {
        info_ = Json::Value();
        highest_ = 0;
        log_.Clear();
        IdentifyImage image = FullImage();
        image.Le32(ID::VER, version);
        // A refused drive returns 1. It still reports its version through highest and adds no
        // entries, and it writes no raw dump even with logHex set. One error line is logged.
        EXPECT_EQ(Decode(image, true), 1) << std::hex << version;
        EXPECT_EQ(highest_, version);
        EXPECT_FALSE(info_.isMember("raw hex data"));
        EXPECT_EQ(Parameters().size(), 0u);
        EXPECT_EQ(Errors(), std::vector<std::string>{
                                "Failed identify controller: Only NVMe drives with NVMe version 1.2.1 and above supported"});
    }
    // A refusal leaves nothing behind that stops a later 1.2.1 drive from decoding.
    EXPECT_EQ(Decode(IdentifyImage(V121)), 0);
}

// ---------------------------------------------------------------------------
// Power states
// ---------------------------------------------------------------------------
TEST_F(IdentifyDecode, PowerStateWattages) {
    // Maximum power uses 0.01 W units, or 0.0001 W when MXPS is set: 2500 gives 25 W, and 9 with
    // MXPS gives 0.0009 W. Active and idle power use 0.0001 W for scale 01b and 0.01 W for 10b,
    // and other scales are invalid. A zero value reads "Not Reported" before its scale is checked.
    // APW 0 means no workload, 1 and 2 name a workload, and 3 to 7 read "Reserved".
    const struct {
        uint16_t mp;
        uint8_t flags;  // byte 3: bit 0 MXPS, bit 1 NOPS
        uint16_t actp;
        uint8_t apwAps;  // byte 22: bits 2:0 APW, bits 7:6 APS
        uint16_t idlp;
        uint8_t ips;  // byte 18: bits 7:6 IPS
        const char* maxPower;
        const char* activePower;
        const char* workload;
        const char* idlePower;
    } cases[] = {
        {2500, 0x00, 800, 0x80, 800, 0x40, "25 Watts", "8 Watts", "No workload", "0.08 Watts"},
        {350, 0x00, 800, 0x01, 800, 0xC0, "3.5 Watts", "Invalid Power Scale", "Workload #1", "Invalid Power Scale"},
        {65535, 0x00, 0, 0xC2, 0, 0xC0, "655.35 Watts", "Not Reported", "Workload #2", "Not Reported"},
        {9, 0x01, 12345, 0x43, 12345, 0x80, "0.0009 Watts", "1.2345 Watts", "Reserved", "123.45 Watts"},
        {9000, 0x01, 65535, 0x47, 1, 0x40, "0.9 Watts", "6.5535 Watts", "Reserved", "0.0001 Watts"},
        {9000, 0xFE, 1, 0x80, 65535, 0x80, "90 Watts", "0.01 Watts", "No workload", "655.35 Watts"},
        {0, 0x03, 800, 0x00, 0, 0x00, "Not Reported", "Invalid Power Scale", "No workload", "Not Reported"},
    };
    // Trailing zeros are dropped from the watt text: 9000 × 0.0001 W shows as "0.9".
    for (const auto& c : cases) {
        // Each case writes power state 0 of a 1.2.1 image, the lowest version still accepted.
        IdentifyImage image(V121);
        image.Psd16(0, 0, c.mp).Psd8(0, 3, c.flags).Psd16(0, 20, c.actp).Psd8(0, 22, c.apwAps)
            .Psd16(0, 16, c.idlp).Psd8(0, 18, c.ips);
        info_ = Json::Value();
        ASSERT_EQ(Decode(image), 0);
        EXPECT_EQ(Value("Power State 0 Maximum Power (MP)"), c.maxPower) << c.mp;
        EXPECT_EQ(Value("Power State 0 Active Power (ACTP)"), c.activePower) << c.actp;
        EXPECT_EQ(Value("Power State 0 Active Power Workload (APW)"), c.workload);
        EXPECT_EQ(Value("Power State 0 Idle Power (IDLP)"), c.idlePower) << c.idlp;
    }
}

TEST_F(IdentifyDecode, PowerStateDescriptorFields) {
    IdentifyImage image(V121);
    // NPSS 2 means three states, 0 to 2, so the count below is 71 + 3 × 11.
    image.U8(ID::NPSS, 2)
        .Psd8(1, 3, 0x02)                                  // NOPS of state 1 only
        .Psd32(1, 4, 1500000).Psd32(1, 8, 999)             // ENLAT, EXLAT
        .Psd8(1, 12, 0xFF).Psd8(1, 13, 0xE3).Psd8(1, 14, 0x1F).Psd8(1, 15, 0x20)  // bits 4:0 only
        .Psd32(2, 4, 0xFFFFFFFFu);
    // The relative fields keep bits 4:0 only: 0xE3 gives 3 and 0x20 gives 0. ENLAT and EXLAT are
    // microseconds, shown with seconds cut to three decimals.
    ASSERT_EQ(Decode(image), 0);
    EXPECT_EQ(Parameters().size(), 71u + 3u * 11u);
    const std::pair<const char*, const char*> expected[] = {
        {"Power State 0 Maximum Power (MP)", "Not Reported"},
        {"Power State 0 Active Power (ACTP)", "Not Reported"},
        {"Power State 0 Active Power Workload (APW)", "No workload"},
        {"Power State 0 Idle Power (IDLP)", "Not Reported"},
        {"Power State 0 Non-Operational State (NOPS)", "False"},
        {"Power State 0 Entry Latency (ENLAT)", "Not Reported"},
        {"Power State 0 Exit Latency (EXLAT)", "Not Reported"},
        {"Power State 0 Relative Read Throughput (RRT)", "0"},
        {"Power State 0 Relative Read Latency (RRL)", "0"},
        {"Power State 0 Relative Write Throughput (RWT)", "0"},
        {"Power State 0 Relative Write Latency (RWL)", "0"},
        {"Power State 1 Non-Operational State (NOPS)", "True"},
        {"Power State 1 Entry Latency (ENLAT)", "1,500,000 uS (1.500 sec)"},
        {"Power State 1 Exit Latency (EXLAT)", "999 uS (0.000 sec)"},
        {"Power State 1 Relative Read Throughput (RRT)", "31"},
        {"Power State 1 Relative Read Latency (RRL)", "3"},
        {"Power State 1 Relative Write Throughput (RWT)", "31"},
        {"Power State 1 Relative Write Latency (RWL)", "0"},
        {"Power State 2 Non-Operational State (NOPS)", "False"},
        {"Power State 2 Entry Latency (ENLAT)", "4,294,967,295 uS (4,294.967 sec)"},
    };
    for (const auto& e : expected) EXPECT_EQ(Value(e.first), e.second) << e.first;
}

TEST_F(IdentifyDecode, PowerStatesUpToNpss) {
    // NPSS 31 means 32 states, and 32 × 11 = 352 entries.
    ASSERT_EQ(Decode(IdentifyImage(V121).U8(ID::NPSS, 31)), 0);
    EXPECT_EQ(Parameters().size(), 71u + 352u);
    EXPECT_TRUE(Has("Power State 31 Relative Write Latency (RWL)"));

    // A later reading with fewer states keeps the entries of the higher ones.
    ASSERT_EQ(Decode(IdentifyImage(V121).U8(ID::NPSS, 0).Psd16(0, 0, 100)), 0);
    // MP 100 with MXPS clear is 100 × 0.01 W, which shows as "1 Watts".
    EXPECT_EQ(Parameters().size(), 71u + 352u);
    EXPECT_EQ(Value("Power State 0 Maximum Power (MP)"), "1 Watts");
    EXPECT_EQ(Value("Number of Power States Support (NPSS)"), "1");
}

TEST_F(IdentifyDecode, MorePowerStatesThanTheDictionaryNamesFailAtState32) {
    // NPSS 32 asks for 33 states, one more than the parameter descriptions name.
    for (uint8_t npss : {32, 255}) {
        info_ = Json::Value();
        log_.Clear();
        vorn::logging::SetMaxSeverity(vorn::logging::MAIN_LOGGER, plog::verbose);
        IdentifyImage image(V121);
        // Every descriptor byte from PSD to the end of the 4096-byte image is set to 0xFF, so all
        // 32 named states hold non-zero values.
        image.U8(ID::NPSS, npss).Fill(ID::PSD, 4096 - ID::PSD, 0xFF);
        // States 0 to 31 are added. Then the first name of state 32 fails its lookup: the decode
        // returns 1, logs one error, and never reaches its closing timing line.
        EXPECT_EQ(Decode(image), 1);
        EXPECT_EQ(Parameters().size(), 71u + 32u * 11u);
        EXPECT_TRUE(Has("Power State 31 Relative Write Latency (RWL)"));
        EXPECT_EQ(Errors(), std::vector<std::string>{"Failed identify controller: Parameter 'Power State 32 Maximum "
                                                     "Power (MP)' not in parameter descriptions"});
        for (const auto& line : log_.Lines()) {
            EXPECT_EQ(line.message.find("converted to JSON"), std::string::npos);
        }
    }
}

TEST_F(IdentifyDecode, NullDocumentGetsItsParametersObject) {
    // The document starts as null. The converter must build "nvme" and its "parameters" object
    // itself.
    Json::Value info;
    unsigned int highest = 0;
    ASSERT_EQ(vorn::ConvertIdentifyController(IdentifyImage(V121), info, false, highest), 0);
    EXPECT_TRUE(info["nvme"]["parameters"].isObject());
}

}  // namespace
