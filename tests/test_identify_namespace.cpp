// Identify Namespace: the read, the decoding of namespace 1 into parameter
// entries, its version gates, LBA formats and sizes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "identify_namespace.h"
#include "log_capture.h"
#include "nvme_images.h"
#include "simulated_controller.h"
#include "parameter_values.h"

using testing::StartsWith;
using vorn_test::NamespaceImage;
namespace NS = IDNS;

namespace {

// The descriptor handed to every read; the simulated controller records it with each command, so
// the reading test can check that all of them carry 5.
constexpr NVME_ID FD = 5;
// Versions are packed like the NVMe version register: major in bits 31:16, minor in 15:8, tertiary
// in 7:0. So 0x00010201 is 1.2.1, and plain unsigned comparison orders them: V121 < V13 < V14.
constexpr unsigned int V121 = 0x00010201u;
constexpr unsigned int V12 = 0x00010200u;
constexpr unsigned int V13 = 0x00010300u;
constexpr unsigned int V14 = 0x00010400u;

// Decodes an image, or reads through the simulated ioctl, into info_. It then reads entries back
// by name from info_["nvme"]["parameters"] while log_ collects what the decoder printed.
class IdentifyNamespace : public testing::Test {
protected:
    // Runs once before the suite's first case. Each decode then finds the parameter descriptions
    // that entry names are checked against; a name with no description makes the decode fail, as
    // the LBA 16 case shows.
    static void SetUpTestSuite() { vorn::ExpandParameterInfo(); }

    // Resets highest_ to the controller version before every decode. The decoder raises highest_
    // when it meets a field of a later version, so without the reset one case's raise would carry
    // into the next case's expectation.
    int Decode(const NamespaceImage& image, unsigned int version = V14, bool logHex = false) {
        highest_ = version;
        return vorn::ConvertIdentifyNamespace(image.Data(), info_, logHex, version, highest_);
    }
    // Always claims a 1.4 controller. The raw bytes land in data_, and one timing per command is
    // appended to commandTimes_.
    int Get(unsigned int nsid, bool logHex = false) {
        return vorn::GetIdentifyNamespace(FD, data_, nsid, info_, logHex, V14, highest_, commandTimes_);
    }
    const Json::Value& Parameters() const { return info_["nvme"]["parameters"]; }
    bool Has(const std::string& name) const { return Parameters().isMember(name); }
    // Returns the printed text of an entry, such as "1,000" for a count, so cases compare exactly
    // what a reader of the output sees.
    std::string Value(const std::string& name) const {
        return vorn_test::ParameterValue(info_, name);
    }
    // Only error-severity lines, so the failure cases can check the decoder's error text alone.
    std::vector<std::string> Errors() const { return log_.Messages(plog::error); }

    // Captures from info severity upward; cases that look for verbose lines first raise the main
    // logger's maximum severity.
    vorn_test::LogCapture log_{plog::info};
    Json::Value info_;
    // Starts as an array so that size() counts the commands timed, even when none were.
    Json::Value commandTimes_{Json::arrayValue};
    // The read target; its address must reach the ioctl unchanged, as checked through
    // command.addr.
    VORN_NVME_IDENTIFY_NAMESPACE_DATA data_;
    unsigned int highest_ = V14;
};

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------
TEST_F(IdentifyNamespace, ReadsEachNamespaceWithTheSameCommandName) {
    // Declared before the seam, so it is destroyed after it and outlives every routed ioctl.
    vorn_test::SimulatedNvmeController drive;
    vorn_test::ScopedIoctl seam(drive);
    // An immediately invoked lambda builds a const image: 1000 blocks and format 0 with an LBADS
    // of 9, that is 512-byte blocks.
    const NamespaceImage image = [] { NamespaceImage i; i.Blocks(1000).Format(0, 9); return i; }();
    drive.SetIdentifyNamespace(1, image.Bytes());
    drive.SetIdentifyNamespace(7, image.Bytes());

    // Both reads share data_, so the second overwrites the first.
    ASSERT_EQ(Get(1), 0);
    ASSERT_EQ(Get(7), 0);

    // Commands are recorded in order, so index 0 is the read of nsid 1 and index 1 the read of
    // nsid 7.
    ASSERT_EQ(drive.Commands().size(), 2u);
    const uint32_t nsids[] = {1, 7};
    for (std::size_t i = 0; i < 2; ++i) {
        const vorn_test::ReceivedCommand& command = drive.Commands()[i];
        EXPECT_EQ(command.fd, FD);
        // 06h is the NVMe Identify admin opcode; cdw10 of 0 selects the namespace data structure.
        EXPECT_EQ(command.opcode, 0x06);
        EXPECT_EQ(command.nsid, nsids[i]);
        EXPECT_EQ(command.cdw10, 0u);  // CNS 00h
        EXPECT_EQ(command.cdw11 | command.cdw12 | command.cdw13 | command.cdw14 | command.cdw15, 0u);
        // The length of one Identify data structure.
        EXPECT_EQ(command.dataLength, 4096u);
        // The controller writes straight into data_.raw, so no copy is needed after the ioctl.
        EXPECT_EQ(command.addr, reinterpret_cast<uint64_t>(data_.raw));
        // Each command is named "Identify Namespace 1", even the read of nsid 7.
        EXPECT_EQ(info_["_metadata"]["commands"][static_cast<Json::ArrayIndex>(i)]["admin command"].asString(),
                  "Identify Namespace 1");
    }
    EXPECT_EQ(commandTimes_.size(), 2u);
    // data_ holds the last read (nsid 7), whose image also has 1000 blocks.
    EXPECT_EQ(data_.U64(NS::NSZE), 1000u);  // the caller gets every namespace's data
}

// Namespace 1 yields entries, raw hex and log lines. Namespace 2 is only read and recorded, and
// must leave the decoded state and highest_ as namespace 1 left them.
TEST_F(IdentifyNamespace, OnlyNamespaceOneIsDecoded) {
    vorn_test::SimulatedNvmeController drive;
    vorn_test::ScopedIoctl seam(drive);
    NamespaceImage first;
    // NSFEAT bit 3 (08h) is gated at 1.3, so on a 1.2.1 controller it must raise highest_.
    first.Blocks(1000).Format(0, 9).Le8(NS::NSFEAT, 0x08);
    drive.SetIdentifyNamespace(1, first.Bytes());
    // An inactive namespace: all zero.
    drive.SetIdentifyNamespace(2, NamespaceImage().Bytes());
    // Verbose, so the line that times the conversion is captured.
    vorn::logging::SetMaxSeverity(vorn::logging::MAIN_LOGGER, plog::verbose);

    highest_ = V121;
    // logHex is true, which is why raw hex data appears with its 256 entries.
    ASSERT_EQ(vorn::GetIdentifyNamespace(FD, data_, 1, info_, true, V121, highest_, commandTimes_), 0);
    const Json::Value afterFirst = info_;
    EXPECT_EQ(highest_, V13);  // the NGUID/EUID Not Reused gate
    ASSERT_EQ(info_["raw hex data"]["Identify Namespace 1"].size(), 256u);
    // The timing line is the last one logged by a successful decode of namespace 1.
    EXPECT_THAT(log_.Lines().back().message, StartsWith("Identify namespace 1 binary data converted to JSON in "));

    log_.Clear();
    highest_ = V121;
    ASSERT_EQ(vorn::GetIdentifyNamespace(FD, data_, 2, info_, true, V121, highest_, commandTimes_), 0);

    // The read of namespace 2 changes neither the decoded entries nor the raw hex of namespace 1.
    EXPECT_EQ(info_["nvme"], afterFirst["nvme"]);
    EXPECT_EQ(info_["raw hex data"], afterFirst["raw hex data"]);
    EXPECT_EQ(highest_, V121);
    EXPECT_EQ(Value("Namespace 1 Size in LBA (NSZE)"), "1,000");
    // The second read is still listed among the commands even though nothing was decoded from it.
    EXPECT_EQ(info_["_metadata"]["commands"].size(), 2u);
    // After Clear, the read of namespace 2 must log no line about identify namespace.
    for (const auto& line : log_.Lines()) EXPECT_EQ(line.message.find("Identify namespace"), std::string::npos);
}

TEST_F(IdentifyNamespace, FailedReadAddsNothing) {
    // One read fails at the ioctl with errno EIO and the other with a nonzero NVMe status; both
    // must be handled the same way.
    for (const vorn_test::Answer& answer : {vorn_test::Answer::Errno(EIO), vorn_test::Answer::Status(0x400B)}) {
        vorn_test::SimulatedNvmeController drive;
        vorn_test::ScopedIoctl seam(drive);
        drive.SetIdentify(0x00, 1, answer);
        info_ = Json::Value();
        // Filling the buffer with ABh makes the later AllZeros check prove the failed read cleared
        // it, rather than leaving it untouched.
        std::memset(data_.raw, 0xAB, sizeof data_.raw);

        // 1 signals a failed read; nothing is decoded and no raw hex is written.
        EXPECT_EQ(Get(1, true), 1);

        EXPECT_EQ(Parameters().size(), 0u);
        EXPECT_FALSE(info_.isMember("raw hex data"));
        ASSERT_TRUE(info_["_metadata"]["commands"].isArray());
        EXPECT_EQ(info_["_metadata"]["commands"].size(), 1u);
        EXPECT_TRUE(vorn::AllZeros(data_.raw, sizeof data_.raw));  // a zeroed buffer adds 0 bytes to the size
    }
    // The text "Failed identify namespace" belongs to decoding errors (see the last case), so a
    // failed read must not log it.
    for (const auto& line : Errors()) EXPECT_EQ(line.find("Failed identify namespace"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Field parameters
// ---------------------------------------------------------------------------
TEST_F(IdentifyNamespace, ZeroNamespaceOfAnOlderControllerGetsTheUngatedEntries) {
    // An all-zero image at 1.2.1: NLBAF 0 means one format, FLBAS 0 makes it active, and every
    // gate above 1.2.1 stays closed.
    ASSERT_EQ(Decode(NamespaceImage(), V121), 0);
    // 36 field rows without a gate, the Relative Performance of format 0 and
    // the sizes: the active format's LBADS of 0 counts as 2^0 bytes.
    EXPECT_EQ(Parameters().size(), 39u);
    EXPECT_EQ(Value("Namespace 1 Size"), "0 GB");
    EXPECT_EQ(highest_, V121);
    // NLBAF is zero-based: a stored 0 prints as 1, and a stored 15 prints as 16.
    EXPECT_EQ(Value("Namespace 1 Number of LBA Formats (NLBAF)"), "1");
    // The trailing asterisk marks the active format; an RP of 0 is Best Performance.
    EXPECT_EQ(Value("Namespace 1 LBA 0 Relative Performance (RP)"), "Best Performance *");
    EXPECT_EQ(Parameters()["Namespace 1 Shared"]["source"].asString(), "Identify Namespace");
    // Absent here are entries gated above 1.2.1, the percentage (which needs FPI bit 7) and LBADS
    // and MS, which are left out when 0.
    for (const char* name : {"Namespace 1 NGUID/EUID Not Reused", "Namespace 1 Format Percent Complete",
                             "Namespace 1 Deallocate Guard Field", "Namespace 1 Optimal IO Boundary (NOIOB)",
                             "Namespace 1 Preferred Write Granularity (NPWG)",
                             "Namespace 1 LBA 0 Data Size (LBADS)", "Namespace 1 LBA 0 Metadata Size (MS)"}) {
        EXPECT_FALSE(Has(name)) << name;
    }
}

TEST_F(IdentifyNamespace, ValueForms) {
    using Setup = std::function<void(NamespaceImage&)>;
    // Rows sharing a name cover different texts. DPS 0Bh has bits 2:0 = 3, giving Type 3, while
    // 04h gives Reserved. DPS 07h has bit 3 clear, giving Last 8 Bytes. FPI E4h has bit 7 set and
    // bits 6:0 = 64h, giving 100. NVMCAP with high half 1 and low half 0 is 2^64.
    const struct {
        const char* name;
        Setup setup;
        std::string value;
    } cases[] = {
        {"Namespace 1 Size in LBA (NSZE)", [](NamespaceImage& i) { i.Le64(NS::NSZE, ~uint64_t{0}); }, "18,446,744,073,709,551,615"},
        {"Namespace 1 Capacity (NCAP)", [](NamespaceImage& i) { i.Le64(NS::NCAP, 1234567); }, "1,234,567"},
        {"Namespace 1 Utilization (NUSE)", [](NamespaceImage& i) { i.Le64(NS::NUSE, 999); }, "999"},
        {"Namespace 1 Thin Provisioning", [](NamespaceImage& i) { i.Le8(NS::NSFEAT, 0x01); }, "Supported"},
        {"Namespace 1 Logical Block Error", [](NamespaceImage& i) { i.Le8(NS::NSFEAT, 0xFB); }, "Not Supported"},
        {"Namespace 1 IO Optimize Fields", [](NamespaceImage& i) { i.Le8(NS::NSFEAT, 0x10); }, "Supported"},
        {"Namespace 1 Number of LBA Formats (NLBAF)", [](NamespaceImage& i) { i.Le8(NS::NLBAF, 15); }, "16"},
        {"Namespace 1 Extended Data LBA", [](NamespaceImage& i) { i.Le8(NS::FLBAS, 0x10); }, "Supported"},
        {"Namespace 1 Active LBA Format", [](NamespaceImage& i) { i.Le8(NS::FLBAS, 0x1F); }, "15"},
        {"Namespace 1 Metadata Transfer Buffer", [](NamespaceImage& i) { i.Le8(NS::MC, 0x02); }, "Supported"},
        {"Namespace 1 Metadata Transfer Extended LBA", [](NamespaceImage& i) { i.Le8(NS::MC, 0x02); }, "Not Supported"},
        {"Namespace 1 Protection Type 2", [](NamespaceImage& i) { i.Le8(NS::DPC, 0x02); }, "Supported"},
        {"Namespace 1 Protection Last", [](NamespaceImage& i) { i.Le8(NS::DPC, 0x10); }, "Supported"},
        {"Namespace 1 Protection Information Enabled", [](NamespaceImage&) {}, "Disabled"},
        {"Namespace 1 Protection Information Enabled", [](NamespaceImage& i) { i.Le8(NS::DPS, 0x0B); }, "Type 3"},
        {"Namespace 1 Protection Information Enabled", [](NamespaceImage& i) { i.Le8(NS::DPS, 0x04); }, "Reserved"},
        {"Namespace 1 Protection Information First", [](NamespaceImage& i) { i.Le8(NS::DPS, 0x08); }, "First 8 Bytes"},
        {"Namespace 1 Protection Information First", [](NamespaceImage& i) { i.Le8(NS::DPS, 0x07); }, "Last 8 Bytes"},
        {"Namespace 1 Shared", [](NamespaceImage& i) { i.Le8(NS::NMIC, 0x01); }, "Supported"},
        {"Namespace 1 Persist Through Power Loss", [](NamespaceImage& i) { i.Le8(NS::RESCAP, 0x01); }, "Supported"},
        {"Namespace 1 Exclusive Access All Registrants Reservation", [](NamespaceImage& i) { i.Le8(NS::RESCAP, 0x40); }, "Supported"},
        {"Namespace 1 Ignore Existing Key Specification", [](NamespaceImage& i) { i.Le8(NS::RESCAP, 0x80); }, "1.3 or later"},
        {"Namespace 1 Ignore Existing Key Specification", [](NamespaceImage&) {}, "1.2.1 or earlier"},
        {"Namespace 1 Format Progress Indicator", [](NamespaceImage& i) { i.Le8(NS::FPI, 0x80); }, "Supported"},
        {"Namespace 1 Format Percent Complete", [](NamespaceImage& i) { i.Le8(NS::FPI, 0x80); }, "0"},
        {"Namespace 1 Format Percent Complete", [](NamespaceImage& i) { i.Le8(NS::FPI, 0xE4); }, "100"},
        {"Namespace 1 Deallocate Logical Block Value", [](NamespaceImage& i) { i.Le8(NS::DLFEAT, 0x02); }, "All FFh"},
        {"Namespace 1 Deallocate Logical Block Value", [](NamespaceImage& i) { i.Le8(NS::DLFEAT, 0x07); }, "Reserved"},
        {"Namespace 1 Deallocate Bit in Write Zeros", [](NamespaceImage& i) { i.Le8(NS::DLFEAT, 0x08); }, "Supported"},
        {"Namespace 1 Deallocate Guard Field", [](NamespaceImage& i) { i.Le8(NS::DLFEAT, 0x10); }, "Supported"},
        {"Namespace 1 Atomic Write Unit Normal (NAWUN)", [](NamespaceImage& i) { i.Le16(NS::NAWUN, 7); }, "Reserved"},
        {"Namespace 1 Atomic Write Unit Normal (NAWUN)", [](NamespaceImage& i) { i.Le8(NS::NSFEAT, 0x02); }, "Same as AWUN"},
        {"Namespace 1 Atomic Write Unit Normal (NAWUN)", [](NamespaceImage& i) { i.Le8(NS::NSFEAT, 0x02).Le16(NS::NAWUN, 7); }, "7"},
        {"Namespace 1 Atomic Write Unit Power Fail (NAWUPF)", [](NamespaceImage& i) { i.Le8(NS::NSFEAT, 0x02); }, "Same as AWUPF"},
        {"Namespace 1 Atomic Write Unit Power Fail (NAWUPF)", [](NamespaceImage& i) { i.Le8(NS::NSFEAT, 0x02).Le16(NS::NAWUPF, 0xFFFF); }, "65,535"},
        {"Namespace 1 Atomic Compare & Write Unit (NACWU)", [](NamespaceImage& i) { i.Le8(NS::NSFEAT, 0x02); }, "Same as ACWU"},
        {"Namespace 1 Atomic Compare & Write Unit (NACWU)", [](NamespaceImage& i) { i.Le16(NS::NACWU, 3); }, "Reserved"},
        {"Namespace 1 Atomic Boundary Size Normal (NABSN)", [](NamespaceImage&) {}, "No boundaries"},
        {"Namespace 1 Atomic Boundary Size Normal (NABSN)", [](NamespaceImage& i) { i.Le16(NS::NABSN, 8); }, "8"},
        {"Namespace 1 Atomic Boundary Offset (NABO)", [](NamespaceImage&) {}, "0"},
        {"Namespace 1 Atomic Boundary Size Power Fail (NABSPF)", [](NamespaceImage& i) { i.Le16(NS::NABSPF, 4096); }, "4,096"},
        {"Namespace 1 Optimal IO Boundary (NOIOB)", [](NamespaceImage&) {}, "Not Reported"},
        {"Namespace 1 Optimal IO Boundary (NOIOB)", [](NamespaceImage& i) { i.Le16(NS::NOIOB, 1024); }, "1,024"},
        {"Namespace 1 NVM Capacity (NVMCAP)", [](NamespaceImage& i) { i.Le128(NS::NVMCAP, 0, 1); }, "18,446,744,073,709,551,616"},
        {"Namespace 1 Preferred Write Granularity (NPWG)", [](NamespaceImage& i) { i.Le8(NS::NSFEAT, 0x10).Le16(NS::NPWG, 0xFFFF); }, "65,536"},
        {"Namespace 1 Preferred Write Alignment (NPWA)", [](NamespaceImage& i) { i.Le8(NS::NSFEAT, 0x10).Le16(NS::NPWA, 7); }, "8"},
        {"Namespace 1 Preferred Deallocate Granularity (NPDG)", [](NamespaceImage& i) { i.Le8(NS::NSFEAT, 0x10); }, "1"},
        {"Namespace 1 Preferred Deallocate Alignment (NPDA)", [](NamespaceImage& i) { i.Le16(NS::NPDA, 7); }, "Reserved"},
        {"Namespace 1 Optimal Write Size (NOWS)", [](NamespaceImage& i) { i.Le8(NS::NSFEAT, 0x10).Le16(NS::NOWS, 15); }, "16"},
        {"Namespace 1 ANA Group Identifier (ANAGRPID)", [](NamespaceImage&) {}, "Not Reported"},
        {"Namespace 1 ANA Group Identifier (ANAGRPID)", [](NamespaceImage& i) { i.Le32(NS::ANAGRPID, 0xFFFFFFFF); }, "4,294,967,295"},
        {"Namespace 1 Write Protected", [](NamespaceImage& i) { i.Le8(NS::NSATTR, 0x01); }, "Yes"},
        {"Namespace 1 Write Protected", [](NamespaceImage&) {}, "No"},
        {"Namespace 1 NVM Set Identifier (NVMSETID)", [](NamespaceImage&) {}, "Not Supported"},
        {"Namespace 1 NVM Set Identifier (NVMSETID)", [](NamespaceImage& i) { i.Le16(NS::NVMSETID, 2); }, "2"},
        {"Namespace 1 Endurance Group Identifier (ENDGID)", [](NamespaceImage& i) { i.Le16(NS::ENDGID, 1000); }, "1,000"},
        {"Namespace 1 Globally Unique Identifier (NGUID)", [](NamespaceImage& i) { i.Raw(NS::NGUID, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}); }, "0001020304050607-08090a-0b0c0d0e0f"},
        {"Namespace 1 IEEE Extended Unique Identifier (EUI64)", [](NamespaceImage& i) { i.Raw(NS::EUI64, {0x00, 0x25, 0x38, 0x5A, 0x91, 0xB0, 0x12, 0x34}); }, "002538-5a91b01234"},
    };
    // Each case starts from a fresh image and an empty info_, and Decode defaults to V14, so every
    // gate passes. NPWG FFFFh prints 65,536 because NPWG, NPWA and NOWS are printed one above the
    // stored value when NSFEAT bit 4 is set. Without that bit a nonzero field prints Reserved, as
    // NPDA 7 does. Likewise NAWUN 7 prints Reserved without NSFEAT bit 1.
    for (const auto& c : cases) {
        NamespaceImage image;
        c.setup(image);
        info_ = Json::Value();
        ASSERT_EQ(Decode(image), 0) << c.name;
        EXPECT_EQ(Value(c.name), c.value) << c.name << " = " << c.value;
    }
}

// Every field that has a text of its own for 0 gets it when that field alone
// is 0, the other fields holding values.
TEST_F(IdentifyNamespace, EachFieldWithAZeroTextGetsItWhenItAloneIsZero) {
    using Setup = std::function<void(NamespaceImage&)>;
    // Each row names a field and a setup that sets only that field to 0 (or the field's bits to
    // 0), plus the text 0 must produce.
    const struct {
        const char* name;
        Setup clear;
        const char* zeroText;
    } cases[] = {
        {"Namespace 1 Protection Information Enabled", [](NamespaceImage& i) { i.Le8(NS::DPS, 0x08); }, "Disabled"},
        {"Namespace 1 Deallocate Logical Block Value", [](NamespaceImage& i) { i.Le8(NS::DLFEAT, 0x18); }, "Not Reported"},
        {"Namespace 1 Atomic Write Unit Normal (NAWUN)", [](NamespaceImage& i) { i.Le16(NS::NAWUN, 0); }, "Same as AWUN"},
        {"Namespace 1 Atomic Write Unit Power Fail (NAWUPF)", [](NamespaceImage& i) { i.Le16(NS::NAWUPF, 0); }, "Same as AWUPF"},
        {"Namespace 1 Atomic Compare & Write Unit (NACWU)", [](NamespaceImage& i) { i.Le16(NS::NACWU, 0); }, "Same as ACWU"},
        {"Namespace 1 Atomic Boundary Size Normal (NABSN)", [](NamespaceImage& i) { i.Le16(NS::NABSN, 0); }, "No boundaries"},
        {"Namespace 1 Atomic Boundary Size Power Fail (NABSPF)", [](NamespaceImage& i) { i.Le16(NS::NABSPF, 0); }, "No boundaries"},
        {"Namespace 1 Optimal IO Boundary (NOIOB)", [](NamespaceImage& i) { i.Le16(NS::NOIOB, 0); }, "Not Reported"},
        {"Namespace 1 ANA Group Identifier (ANAGRPID)", [](NamespaceImage& i) { i.Le32(NS::ANAGRPID, 0); }, "Not Reported"},
        {"Namespace 1 NVM Set Identifier (NVMSETID)", [](NamespaceImage& i) { i.Le16(NS::NVMSETID, 0); }, "Not Supported"},
        {"Namespace 1 Endurance Group Identifier (ENDGID)", [](NamespaceImage& i) { i.Le16(NS::ENDGID, 0); }, "Not Supported"},
    };
    // Every field is nonzero. NSFEAT 12h sets bit 1 (atomic units) and bit 4 (IO optimize). DPS
    // 09h is type 1 with bit 3 set. DLFEAT 19h has bits 2:0 = 1 with bits 3 and 4 set. So clearing
    // DPS to 08h or DLFEAT to 18h zeroes only the multi-bit field and keeps its neighbours.
    NamespaceImage full;
    full.Blocks(1000).Format(0, 9).Le8(NS::NSFEAT, 0x12).Le8(NS::DPS, 0x09).Le8(NS::DLFEAT, 0x19)
        .Le16(NS::NAWUN, 1).Le16(NS::NAWUPF, 2).Le16(NS::NACWU, 3).Le16(NS::NABSN, 4).Le16(NS::NABO, 5)
        .Le16(NS::NABSPF, 6).Le16(NS::NOIOB, 7).Le32(NS::ANAGRPID, 8).Le16(NS::NVMSETID, 9).Le16(NS::ENDGID, 10);
    ASSERT_EQ(Decode(full), 0);
    // The snapshot proves each field's value differs from its zero text before clearing, so a case
    // cannot pass by never changing.
    const Json::Value before = Parameters();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(before.isMember(c.name));
        EXPECT_NE(before[c.name]["value"].asString(), c.zeroText);
        // A copy of the full image, so each case clears one field against an otherwise full image.
        NamespaceImage image = full;
        c.clear(image);
        info_ = Json::Value();
        ASSERT_EQ(Decode(image), 0);
        EXPECT_EQ(Value(c.name), c.zeroText);
    }
}

// Every bit of the capability and setting bytes flipped alone changes exactly
// the entries that bit decides: a text on a neighbouring bit, or a field read
// one bit too wide or too narrow, shows here.
TEST_F(IdentifyNamespace, EachBitChangesExactlyItsEntries) {
    using Names = std::set<std::string>;
    // NSFEAT bit 1 decides its own flag and how NAWUN, NAWUPF and NACWU are read, so flipping it
    // changes all four.
    const Names atomicUnits = {"Namespace 1 Atomic Writes", "Namespace 1 Atomic Write Unit Normal (NAWUN)",
                               "Namespace 1 Atomic Write Unit Power Fail (NAWUPF)",
                               "Namespace 1 Atomic Compare & Write Unit (NACWU)"};
    // NSFEAT bit 4 decides its flag and whether NPWG to NOWS print a value or Reserved.
    const Names ioOptimize = {"Namespace 1 IO Optimize Fields", "Namespace 1 Preferred Write Granularity (NPWG)",
                              "Namespace 1 Preferred Write Alignment (NPWA)",
                              "Namespace 1 Preferred Deallocate Granularity (NPDG)",
                              "Namespace 1 Preferred Deallocate Alignment (NPDA)", "Namespace 1 Optimal Write Size (NOWS)"};
    // The active format moves past the only format: its marker and the sizes go.
    const Names activeFormat = {"Namespace 1 Active LBA Format", "Namespace 1 LBA 0 Relative Performance (RP)",
                                "Namespace 1 Size", "Namespace 1 Size in GiB"};
    // Maps a (byte, bit) to the exact set of entries that flipping that bit alone must change. A
    // pair not listed here must change nothing.
    const struct {
        std::size_t offset;
        unsigned int bit;
        Names names;
    } decided[] = {
        {NS::NSFEAT, 0, {"Namespace 1 Thin Provisioning"}},
        {NS::NSFEAT, 1, atomicUnits},
        {NS::NSFEAT, 2, {"Namespace 1 Logical Block Error"}},
        {NS::NSFEAT, 3, {"Namespace 1 NGUID/EUID Not Reused"}},
        {NS::NSFEAT, 4, ioOptimize},
        {NS::FLBAS, 0, activeFormat},
        {NS::FLBAS, 1, activeFormat},
        {NS::FLBAS, 2, activeFormat},
        {NS::FLBAS, 3, activeFormat},
        {NS::FLBAS, 4, {"Namespace 1 Extended Data LBA"}},
        {NS::MC, 0, {"Namespace 1 Metadata Transfer Extended LBA"}},
        {NS::MC, 1, {"Namespace 1 Metadata Transfer Buffer"}},
        {NS::DPC, 0, {"Namespace 1 Protection Type 1"}},
        {NS::DPC, 1, {"Namespace 1 Protection Type 2"}},
        {NS::DPC, 2, {"Namespace 1 Protection Type 3"}},
        {NS::DPC, 3, {"Namespace 1 Protection First"}},
        {NS::DPC, 4, {"Namespace 1 Protection Last"}},
        {NS::DPS, 0, {"Namespace 1 Protection Information Enabled"}},
        {NS::DPS, 1, {"Namespace 1 Protection Information Enabled"}},
        {NS::DPS, 2, {"Namespace 1 Protection Information Enabled"}},
        {NS::DPS, 3, {"Namespace 1 Protection Information First"}},
        {NS::NMIC, 0, {"Namespace 1 Shared"}},
        {NS::RESCAP, 0, {"Namespace 1 Persist Through Power Loss"}},
        {NS::RESCAP, 1, {"Namespace 1 Write Exclusive Reservation"}},
        {NS::RESCAP, 2, {"Namespace 1 Exclusive Access Reservation"}},
        {NS::RESCAP, 3, {"Namespace 1 Write Exclusive Registrants Only Reservation"}},
        {NS::RESCAP, 4, {"Namespace 1 Exclusive Access Registrants Only Reservation"}},
        {NS::RESCAP, 5, {"Namespace 1 Write Exclusive All Registrants Reservation"}},
        {NS::RESCAP, 6, {"Namespace 1 Exclusive Access All Registrants Reservation"}},
        {NS::RESCAP, 7, {"Namespace 1 Ignore Existing Key Specification"}},
        // FPI 80h in the baseline: bits 6:0 are the percentage, bit 7 clear drops it.
        {NS::FPI, 0, {"Namespace 1 Format Percent Complete"}},
        {NS::FPI, 1, {"Namespace 1 Format Percent Complete"}},
        {NS::FPI, 2, {"Namespace 1 Format Percent Complete"}},
        {NS::FPI, 3, {"Namespace 1 Format Percent Complete"}},
        {NS::FPI, 4, {"Namespace 1 Format Percent Complete"}},
        {NS::FPI, 5, {"Namespace 1 Format Percent Complete"}},
        {NS::FPI, 6, {"Namespace 1 Format Percent Complete"}},
        {NS::FPI, 7, {"Namespace 1 Format Progress Indicator", "Namespace 1 Format Percent Complete"}},
        {NS::DLFEAT, 0, {"Namespace 1 Deallocate Logical Block Value"}},
        {NS::DLFEAT, 1, {"Namespace 1 Deallocate Logical Block Value"}},
        {NS::DLFEAT, 2, {"Namespace 1 Deallocate Logical Block Value"}},
        {NS::DLFEAT, 3, {"Namespace 1 Deallocate Bit in Write Zeros"}},
        {NS::DLFEAT, 4, {"Namespace 1 Deallocate Guard Field"}},
        {NS::NSATTR, 0, {"Namespace 1 Write Protected"}},
    };
    // Where every walked bit is set, a multi-bit field stays "Reserved" or the
    // active format stays beyond the formats when one of its bits is cleared.
    const struct {
        // Used only in the all-set pass, where it overrides decided. With DPS and DLFEAT bits 2:0
        // all set, clearing bit 0 or 1 gives 6 or 5, which stay Reserved. With FLBAS bits 3:0 at
        // 15, clearing one gives 14, 13, 11 or 7, all still past format 0, so only the number
        // changes.
        std::size_t offset;
        unsigned int bit;
        Names names;
    } decidedFromAllSet[] = {
        {NS::FLBAS, 0, {"Namespace 1 Active LBA Format"}},
        {NS::FLBAS, 1, {"Namespace 1 Active LBA Format"}},
        {NS::FLBAS, 2, {"Namespace 1 Active LBA Format"}},
        {NS::FLBAS, 3, {"Namespace 1 Active LBA Format"}},
        {NS::DPS, 0, {}},
        {NS::DPS, 1, {}},
        {NS::DLFEAT, 0, {}},
        {NS::DLFEAT, 1, {}},
        {NS::DLFEAT, 2, {}},
    };
    // Bytes 24 to 33 (NSFEAT to DLFEAT but NLBAF) and NSATTR.
    const struct {
        // A start offset and a length in bytes; the FLBAS span of 8 runs through DLFEAT.
        std::size_t offset;
        unsigned int bytes;
    } walked[] = {{NS::NSFEAT, 1}, {NS::FLBAS, 8}, {NS::NSATTR, 1}};

    // A 1.4 controller (every gate passes): every walked bit clear but a
    // format in progress, then every walked bit set. A bit that decides a
    // one-bit entry must change it from either side, so that entry cannot
    // take in a neighbouring bit either.
    for (bool allSet : {false, true}) {
        // FPI 80h keeps the percentage entry present in the all-clear pass, so flipping bits 6:0
        // changes its number instead of creating it.
        NamespaceImage baseline;
        baseline.Le8(NS::FPI, 0x80);
        // Filling also overwrites FPI with FFh, so bit 7 stays set and the percentage reads 127
        // before each flip.
        if (allSet) {
            for (const auto& field : walked) baseline.Fill(field.offset, field.bytes, 0xFF);
        }
        info_ = Json::Value();
        ASSERT_EQ(Decode(baseline), 0);
        const Json::Value before = Parameters();
        for (const auto& field : walked) {
            // bit / 8 picks the byte within a multi-byte span, and bit % 8 picks the bit inside
            // it.
            for (unsigned int bit = 0; bit < 8 * field.bytes; ++bit) {
                const std::size_t byte = field.offset + bit / 8;
                Names expected;
                // The scans keep the last match, and decidedFromAllSet is scanned second, so its
                // rows win in the all-set pass.
                for (const auto& d : decided) {
                    if (d.offset == byte && d.bit == bit % 8) expected = d.names;
                }
                for (const auto& d : decidedFromAllSet) {
                    if (allSet && d.offset == byte && d.bit == bit % 8) expected = d.names;
                }
                NamespaceImage flipped = baseline;
                // XOR toggles exactly one bit; every other byte stays as in the baseline.
                flipped.Le8(byte, static_cast<uint8_t>(flipped.Bytes()[byte] ^ (1u << (bit % 8))));
                info_ = Json::Value();
                ASSERT_EQ(Decode(flipped), 0);
                // The changed names must equal the expected set exactly, so both an extra change
                // and a missing one fail.
                EXPECT_EQ(vorn_test::ChangedParameterNames(before, Parameters()), expected)
                    << (allSet ? "all set, " : "all clear, ") << "byte " << byte << " bit " << bit % 8;
            }
        }
    }
}

// Version gates: (controller version, image) -> written or not, and the
// highest detected version after the decoding.
TEST_F(IdentifyNamespace, VersionGates) {
    using Setup = std::function<void(NamespaceImage&)>;
    // A value of "" means the entry must be absent, and highest is the expected highest_ after
    // decoding. NPWG rows show the gate reads the field itself: at 1.3 a zero field is absent even
    // with NSFEAT bit 4, while NPWG 3 is written and raises highest_ to 1.4. It prints Reserved
    // without bit 4 and 3 + 1 = 4 with it.
    const struct {
        const char* name;
        unsigned int version;
        Setup setup;
        std::string value;  // "" : not written
        unsigned int highest;
    } cases[] = {
        {"Namespace 1 NGUID/EUID Not Reused", V12, [](NamespaceImage& i) { i.Le8(NS::NSFEAT, 0x08); }, "Supported", V13},
        {"Namespace 1 NGUID/EUID Not Reused", V12, [](NamespaceImage&) {}, "", V12},
        {"Namespace 1 NGUID/EUID Not Reused", V13, [](NamespaceImage&) {}, "Not Supported", V13},
        {"Namespace 1 IO Optimize Fields", V13, [](NamespaceImage& i) { i.Le8(NS::NSFEAT, 0x10); }, "Supported", V14},
        {"Namespace 1 IO Optimize Fields", V13, [](NamespaceImage&) {}, "", V13},
        {"Namespace 1 Ignore Existing Key Specification", V121, [](NamespaceImage& i) { i.Le8(NS::RESCAP, 0x80); }, "1.3 or later", V13},
        {"Namespace 1 Deallocate Logical Block Value", V121, [](NamespaceImage& i) { i.Le8(NS::DLFEAT, 0x01); }, "All 00h", V13},
        {"Namespace 1 Deallocate Guard Field", V121, [](NamespaceImage& i) { i.Le8(NS::DLFEAT, 0x01); }, "Not Supported", V13},
        {"Namespace 1 Deallocate Bit in Write Zeros", V121, [](NamespaceImage& i) { i.Le8(NS::DLFEAT, 0x01); }, "Not Supported", V13},
        {"Namespace 1 Deallocate Bit in Write Zeros", V121, [](NamespaceImage&) {}, "", V121},
        {"Namespace 1 Optimal IO Boundary (NOIOB)", V121, [](NamespaceImage& i) { i.Le16(NS::NOIOB, 8); }, "8", V13},
        // NPWG to NOWS: the gate on the field itself, on both sides of NSFEAT bit 4.
        {"Namespace 1 Preferred Write Granularity (NPWG)", V13, [](NamespaceImage&) {}, "", V13},
        {"Namespace 1 Preferred Write Granularity (NPWG)", V14, [](NamespaceImage&) {}, "Reserved", V14},
        {"Namespace 1 Preferred Write Granularity (NPWG)", V13, [](NamespaceImage& i) { i.Le8(NS::NSFEAT, 0x10); }, "", V14},
        {"Namespace 1 Preferred Write Granularity (NPWG)", V13, [](NamespaceImage& i) { i.Le16(NS::NPWG, 3); }, "Reserved", V14},
        {"Namespace 1 Preferred Write Granularity (NPWG)", V13, [](NamespaceImage& i) { i.Le8(NS::NSFEAT, 0x10).Le16(NS::NPWG, 3); }, "4", V14},
        {"Namespace 1 Write Protected", V13, [](NamespaceImage& i) { i.Le8(NS::NSATTR, 0x01); }, "Yes", V14},
        {"Namespace 1 Endurance Group Identifier (ENDGID)", V13, [](NamespaceImage&) {}, "", V13},
        // Ungated rows ask nothing of the version.
        {"Namespace 1 Atomic Write Unit Normal (NAWUN)", V121, [](NamespaceImage& i) { i.Le8(NS::NSFEAT, 0x02).Le16(NS::NAWUN, 7); }, "7", V121},
    };
    // Decode resets highest_ to the case's version, so the expected highest counts only raises
    // from this image.
    for (const auto& c : cases) {
        NamespaceImage image;
        c.setup(image);
        info_ = Json::Value();
        ASSERT_EQ(Decode(image, c.version), 0) << c.name;
        // Has maps an absent entry to "", so presence and text are checked at once.
        EXPECT_EQ(Has(c.name) ? Value(c.name) : "", c.value) << c.name << " at " << std::hex << c.version;
        EXPECT_EQ(highest_, c.highest) << c.name << " at " << std::hex << c.version;
    }
}

// ---------------------------------------------------------------------------
// LBA formats and sizes
// ---------------------------------------------------------------------------
TEST_F(IdentifyNamespace, LbaFormats) {
    // Formats takes NLBAF and the active index: NLBAF 3 gives formats 0 to 3, and format 1 is
    // active. Each Format call is index, LBADS, MS and RP.
    NamespaceImage image;
    image.Blocks(1000000).Formats(3, 1)
        .Format(0, 9, 0, 2)       // 512 bytes, good performance
        .Format(1, 12, 8, 0)      // active: 4096 bytes, 8 bytes metadata
        .Format(2, 0, 16, 3)      // no data size
        .Format(3, 9, 0, 1);
    // Sizes come from the active format: 1,000,000 blocks of 2^12 bytes are 4,096,000,000 bytes.
    // That is 4 GB at 10^9 bytes and 3.8 GiB at 2^30 bytes.
    ASSERT_EQ(Decode(image), 0);

    // Only the active format's entries carry the asterisk; RP 0, 1, 2 and 3 print Best, Better,
    // Good and Degraded.
    const std::pair<const char*, const char*> expected[] = {
        {"Namespace 1 LBA 0 Data Size (LBADS)", "9 (2^9=512)"},
        {"Namespace 1 LBA 0 Relative Performance (RP)", "Good Performance"},
        {"Namespace 1 LBA 1 Metadata Size (MS)", "8"},
        {"Namespace 1 LBA 1 Data Size (LBADS)", "12 (2^12=4096) *"},
        {"Namespace 1 LBA 1 Relative Performance (RP)", "Best Performance *"},
        {"Namespace 1 LBA 2 Metadata Size (MS)", "16"},
        {"Namespace 1 LBA 2 Relative Performance (RP)", "Degraded Performance"},
        {"Namespace 1 LBA 3 Relative Performance (RP)", "Better Performance"},
        {"Namespace 1 Size", "4 GB"},
        {"Namespace 1 Size in GiB", "3.8 GiB"},
    };
    for (const auto& e : expected) EXPECT_EQ(Value(e.first), e.second) << e.first;
    // An MS of 0 and an LBADS of 0 are left out, and no format past NLBAF is written.
    EXPECT_FALSE(Has("Namespace 1 LBA 0 Metadata Size (MS)"));
    EXPECT_FALSE(Has("Namespace 1 LBA 2 Data Size (LBADS)"));
    EXPECT_FALSE(Has("Namespace 1 LBA 4 Relative Performance (RP)"));
}

// Multi-bit fields beside other bits of their byte: DLFEAT bits 2:0 and the
// relative performance, bits 1:0 of an LBA format's last byte.
TEST_F(IdentifyNamespace, FieldsOfSeveralBitsKeepToTheirBits) {
    // Only bits 2:0 count: 04h gives 4 (Reserved), 0Ah gives 2 (All FFh) and F9h gives 1 (All
    // 00h).
    const struct {
        uint8_t dlfeat;
        const char* value;
    } dlfeat[] = {{0x04, "Reserved"}, {0x0A, "All FFh"}, {0xF9, "All 00h"}};
    for (const auto& c : dlfeat) {
        NamespaceImage image;
        image.Le8(NS::DLFEAT, c.dlfeat);
        info_ = Json::Value();
        ASSERT_EQ(Decode(image), 0);
        EXPECT_EQ(Value("Namespace 1 Deallocate Logical Block Value"), c.value) << int(c.dlfeat);
    }
    const struct {
        uint8_t rp;
        const char* value;
    } rp[] = {{0x02, "Good Performance"}, {0x04, "Best Performance"}, {0xFD, "Better Performance"}};
    // Only bits 1:0 count: 04h gives 0 (Best) and FDh gives 1 (Better). Format 1 is active here,
    // so format 0 gets no asterisk.
    for (const auto& c : rp) {
        info_ = Json::Value();
        ASSERT_EQ(Decode(NamespaceImage().Formats(1, 1).Format(0, 9, 0, c.rp)), 0);
        EXPECT_EQ(Value("Namespace 1 LBA 0 Relative Performance (RP)"), c.value) << int(c.rp);
    }
}

TEST_F(IdentifyNamespace, Sizes) {
    // 1,000,215,216 × 512 = 512,110,190,592 bytes, which is 512 GB and 476.9 GiB. 1000 blocks with
    // an LBADS of 31 are 2,147,483,648,000 bytes, so 2147 GB and exactly 2000.0 GiB. An LBADS of
    // 32 or more writes no size entries.
    const struct {
        uint64_t blocks;
        uint8_t lbads;
        const char* gb;   // "" : no size parameters
        const char* gib;
    } cases[] = {
        {1000215216, 9, "512 GB", "476.9 GiB"},
        {1953525168, 9, "1000 GB", "931.5 GiB"},
        {0, 12, "0 GB", "0.0 GiB"},
        // No wrap past 64 bits: 2^64 blocks of 4096 bytes.
        {~uint64_t{0}, 12, "75557863725914 GB", "70368744177664.0 GiB"},
        {1000, 31, "2147 GB", "2000.0 GiB"},
        {1000, 32, "", ""},    // no size a namespace can have, and no undefined shift
        {1000, 255, "", ""},
        {999999999, 0, "1 GB", "0.9 GiB"},  // an LBADS of 0 counts as 2^0 bytes
    };
    // A fresh image per case, with format 0 as the only and active format carrying the case's
    // LBADS.
    for (const auto& c : cases) {
        info_ = Json::Value();
        NamespaceImage image;
        image.Blocks(c.blocks).Format(0, c.lbads);
        ASSERT_EQ(Decode(image), 0) << c.blocks << " " << int(c.lbads);
        EXPECT_EQ(Has("Namespace 1 Size") ? Value("Namespace 1 Size") : "", c.gb) << c.blocks << " " << int(c.lbads);
        EXPECT_EQ(Has("Namespace 1 Size in GiB") ? Value("Namespace 1 Size in GiB") : "", c.gib);
    }
}

// Blocks of 512 bytes just below, at and just above one GB (1,953,125 blocks)
// and one GiB (2,097,152 blocks), and on both sides of the point where a text
// rounds up: half a GB for the whole gigabytes, 0.95 GiB for the one decimal.
TEST_F(IdentifyNamespace, SizeTextsAtEveryUnitBoundary) {
    // GB texts round to whole units at 500,000,000 bytes, and GiB texts to one decimal. So
    // 1,992,294 blocks (0.9499998 GiB) stay 0.9, while one block more reaches 0.95 and prints 1.0.
    const struct {
        uint64_t blocks;
        const char* gb;
        const char* gib;
    } cases[] = {
        {976562, "0 GB", "0.5 GiB"},  // 499,999,744 bytes
        {976563, "1 GB", "0.5 GiB"},  // 500,000,256 bytes
        {1953124, "1 GB", "0.9 GiB"},
        {1953125, "1 GB", "0.9 GiB"},
        {1953126, "1 GB", "0.9 GiB"},
        {1992294, "1 GB", "0.9 GiB"},  // 0.9499998 GiB
        {1992295, "1 GB", "1.0 GiB"},  // 0.9500003 GiB
        {2097151, "1 GB", "1.0 GiB"},
        {2097152, "1 GB", "1.0 GiB"},
        {2097153, "1 GB", "1.0 GiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blocks);
        info_ = Json::Value();
        NamespaceImage image;
        image.Blocks(c.blocks).Format(0, 9);
        ASSERT_EQ(Decode(image), 0);
        EXPECT_EQ(Value("Namespace 1 Size"), c.gb);
        EXPECT_EQ(Value("Namespace 1 Size in GiB"), c.gib);
    }
}

// NLBAF 1 gives formats 0 and 1, but FLBAS selects 2. Its number is still printed, no format gets
// the asterisk, and with no active LBADS no size is derived.
TEST_F(IdentifyNamespace, ActiveFormatBeyondTheFormatsMarksNothing) {
    NamespaceImage image;
    image.Blocks(1000).Formats(1, 2).Format(0, 9).Format(1, 12).Format(2, 12);
    ASSERT_EQ(Decode(image), 0);
    EXPECT_EQ(Value("Namespace 1 Active LBA Format"), "2");
    EXPECT_EQ(Value("Namespace 1 LBA 1 Data Size (LBADS)"), "12 (2^12=4096)");
    EXPECT_FALSE(Has("Namespace 1 LBA 2 Data Size (LBADS)"));
    EXPECT_FALSE(Has("Namespace 1 Size"));
    EXPECT_FALSE(Has("Namespace 1 Size in GiB"));
}

// NLBAF 255 asks for 256 formats, but descriptions name formats only up to 15. For LBA 16 the
// LBADS and MS of 0 are left out, so RP is the first name that fails.
TEST_F(IdentifyNamespace, MoreFormatsThanTheDictionaryNamesFail) {
    vorn::logging::SetMaxSeverity(vorn::logging::MAIN_LOGGER, plog::verbose);
    NamespaceImage image;
    image.Blocks(1000).Formats(255, 0).Format(0, 9);

    // Decoding stops at the first unnamed entry and returns 1. Entries written before it remain,
    // while the sizes and the timing line never come.
    EXPECT_EQ(Decode(image), 1);

    EXPECT_EQ(Errors(), std::vector<std::string>{"Failed identify namespace: Parameter 'Namespace 1 LBA 16 Relative "
                                                 "Performance (RP)' not in parameter descriptions"});
    EXPECT_EQ(Value("Namespace 1 Number of LBA Formats (NLBAF)"), "256");
    EXPECT_TRUE(Has("Namespace 1 LBA 15 Relative Performance (RP)"));
    EXPECT_FALSE(Has("Namespace 1 Size"));
    for (const auto& line : log_.Lines()) EXPECT_EQ(line.message.find("binary data converted"), std::string::npos);
}

}  // namespace
