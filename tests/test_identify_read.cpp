// Reading Identify Controller from a (simulated) drive and decoding it:
// the admin command, its records, and the failures of the read.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "identify_controller.h"
#include "identify_image.h"
#include "log_capture.h"
#include "simulated_controller.h"

using vorn_test::FullImage;
using vorn_test::IdentifyImage;

namespace {

constexpr NVME_ID DRIVE_FD = 7;

// Each test gets a fresh fixture. The members are built in declaration order, so drive_ exists
// before seam_ is bound to it, and log_ captures from the start.
class IdentifyRead : public ::testing::Test {
protected:
    // Runs once before the suite's first test, not before each test.
    static void SetUpTestSuite() { vorn::ExpandParameterInfo(); }

    // Hands the fixture's buffer, document, highest-version counter and command-time list to the
    // reader. The tests expect 0 when the read and decoding succeed, and 1 when either fails.
    int Get(bool logHex = false) {
        return vorn::GetIdentifyController(DRIVE_FD, data_, info_, logHex, highest_, commandTimes_);
    }
    // Read through const access, so a member that is missing yields a null value of size 0 and is
    // not created in info_.
    const Json::Value& Parameters() const { return info_["nvme"]["parameters"]; }
    const Json::Value& Commands() const { return info_["_metadata"]["commands"]; }
    // Only messages logged at error level; the tests use this to count failure lines.
    std::vector<std::string> Errors() const { return log_.Messages(plog::error); }

    // Captures from info level upward, so error lines logged by both the pass-through and the
    // decoder land here.
    vorn_test::LogCapture log_{plog::info};
    vorn_test::SimulatedNvmeController drive_;
    vorn_test::ScopedIoctl seam_{drive_};
    VORN_NVME_IDENTIFY_CONTROLLER_DATA data_;
    Json::Value info_;
    // Starts as an empty array. Each admin command sent adds one record, so a single read leaves
    // exactly one.
    Json::Value commandTimes_{Json::arrayValue};
    // Highest NVMe version seen so far. It starts at zero, and the tests check how a read lifts it
    // or leaves it.
    unsigned int highest_ = 0;
};

TEST_F(IdentifyRead, ReadsWithTheIdentifyControllerCommandAndDecodes) {
    const IdentifyImage image = FullImage(1);
    drive_.SetIdentifyController(image.Bytes());

    // Hex logging is on, so the raw hex dump is expected below.
    ASSERT_EQ(Get(true), 0);

    ASSERT_EQ(drive_.Commands().size(), 1u);
    const vorn_test::ReceivedCommand& command = drive_.Commands()[0];
    EXPECT_EQ(command.fd, DRIVE_FD);
    // The admin opcode and CDW10 value the simulated drive must receive. Namespace id 0 and every
    // other command dword 0.
    EXPECT_EQ(command.opcode, 0x06);
    EXPECT_EQ(command.nsid, 0u);
    EXPECT_EQ(command.cdw10, 1u);
    EXPECT_EQ(command.cdw11 | command.cdw12 | command.cdw13 | command.cdw14 | command.cdw15, 0u);
    // The whole 4096-byte structure is transferred straight into data_.raw; the next line checks
    // the address is that buffer.
    EXPECT_EQ(command.dataLength, 4096u);
    EXPECT_EQ(command.addr, reinterpret_cast<uint64_t>(data_.raw));
    EXPECT_EQ(std::memcmp(data_.raw, image.Data().raw, sizeof data_.raw), 0);

    ASSERT_TRUE(Commands().isArray());
    ASSERT_EQ(Commands().size(), 1u);
    EXPECT_EQ(Commands()[0]["admin command"].asString(), "Identify Controller");
    EXPECT_EQ(Commands()[0]["return code"].asInt(), 0);
    // The record carries an "allowed" flag, and this read sets it false.
    EXPECT_FALSE(Commands()[0]["allowed"].asBool());
    EXPECT_EQ(commandTimes_.size(), 1u);

    EXPECT_EQ(Parameters().size(), 145u + 2u * 11u);
    // The model number keeps its trailing space padding; it is not trimmed.
    EXPECT_EQ(Parameters()["Model Number (MN)"]["value"].asString(), "Example NVMe Drive 1TB                  ");
    // A successful decode lifts highest_ from its initial zero.
    EXPECT_EQ(highest_, 0x00010400u);
    // 4096 bytes at 16 per hex line (see the HexDump tests) give 256 lines.
    EXPECT_EQ(info_["raw hex data"]["Identify Controller"].size(), 256u);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(IdentifyRead, FailedReadReturnsOneAndWritesNoParameter) {
    // One failure at the ioctl level (an errno) and one reported by the drive as a completion
    // status. The record's return code must carry whichever value came back.
    const struct {
        vorn_test::Answer answer;
        int returnCode;
    } cases[] = {
        {vorn_test::Answer::Errno(EIO), EIO},
        {vorn_test::Answer::Status(0x4002), 0x4002},  // the drive completed it with an error status
    };
    for (const auto& c : cases) {
        // The loop reuses one fixture, so every piece of state is reset before each case.
        info_ = Json::Value();
        commandTimes_ = Json::Value(Json::arrayValue);
        // A non-zero starting value, so the check below shows that a failed read leaves it
        // untouched.
        highest_ = 0x00010300u;
        log_.Clear();
        // Fills the buffer with a non-zero pattern, so the all-zeros check afterwards proves the
        // reader cleared it itself.
        std::memset(data_.raw, 0xAB, sizeof data_.raw);
        // Answers the identify command for the same CNS and namespace values the first test saw.
        drive_.SetIdentify(0x01, 0, c.answer);

        // Both the errno and the status failure map to the same return value of 1.
        EXPECT_EQ(Get(true), 1);

        EXPECT_EQ(highest_, 0x00010300u);
        EXPECT_EQ(Parameters().size(), 0u);
        EXPECT_FALSE(info_.isMember("raw hex data"));
        // The record of the failed command reaches the document's command list.
        ASSERT_TRUE(Commands().isArray());
        ASSERT_EQ(Commands().size(), 1u);
        EXPECT_EQ(Commands()[0]["return code"].asInt(), c.returnCode);
        EXPECT_EQ(commandTimes_.size(), 1u);
        // The buffer was cleared before the command, so nothing stale is left in it.
        EXPECT_TRUE(vorn::AllZeros(data_.raw, sizeof data_.raw));
        // The pass-through logged the failure; the decoder adds no line of its own.
        for (const auto& line : Errors()) EXPECT_EQ(line.find("Failed identify controller"), std::string::npos);
    }
}

TEST_F(IdentifyRead, RefusedVersionKeepsTheDataRead) {
    IdentifyImage image = FullImage();
    // Sets the version field to 1.2.0, just below the 1.2.1 floor named in the expected error.
    image.Le32(IDCTRL::VER, 0x00010200u);
    drive_.SetIdentifyController(image.Bytes());

    EXPECT_EQ(Get(true), 1);

    // The refused version still reaches highest_, even though nothing is decoded.
    EXPECT_EQ(highest_, 0x00010200u);
    EXPECT_EQ(Parameters().size(), 0u);
    EXPECT_FALSE(info_.isMember("raw hex data"));
    EXPECT_EQ(std::memcmp(data_.raw, image.Data().raw, sizeof data_.raw), 0);
    // The command itself succeeded. The refusal comes from decoding the version, not from the
    // drive.
    EXPECT_EQ(Commands()[0]["return code"].asInt(), 0);
    EXPECT_EQ(Errors(), std::vector<std::string>{
                            "Failed identify controller: Only NVMe drives with NVMe version 1.2.1 and above supported"});
}

TEST_F(IdentifyRead, ExceptionOfTheReadIsCaughtAndLogged) {
    drive_.SetIdentifyController(FullImage().Bytes());
    // With a string where an array is expected, appending the command record fails inside the
    // read. The tests expect that failure to be caught and logged, not to escape.
    info_["_metadata"]["commands"] = "not a list";  // the record cannot be appended

    // Hex logging stays off; this test checks only the error path.
    EXPECT_EQ(Get(), 1);

    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0].rfind("Failed identify controller: ", 0), 0u);
    // The logged text includes where the exception arose.
    EXPECT_NE(Errors()[0].find(" @ LINUX_ADMIN_COMMAND "), std::string::npos);
    EXPECT_EQ(Parameters().size(), 0u);
}

TEST_F(IdentifyRead, ReadIdentifyControllerPassesTheResultAndSkipsANullList) {
    drive_.SetIdentify(0x01, 0, vorn_test::Answer::Errno(ENODEV));
    Json::Value none;
    // The pass-through's errno is returned unchanged, not mapped to 1. A null command list passed
    // in stays null, while commandTimes_ still gets its record.
    EXPECT_EQ(vorn::ReadIdentifyController(DRIVE_FD, data_, none, commandTimes_), ENODEV);
    EXPECT_TRUE(none.isNull());
    ASSERT_EQ(commandTimes_.size(), 1u);
    EXPECT_EQ(commandTimes_[0]["admin command"].asString(), "Identify Controller");

    // A second read on the same buffer, with a drive answering version 1.2.1.
    drive_.SetIdentifyController(IdentifyImage(0x00010201u).Bytes());
    EXPECT_EQ(vorn::ReadIdentifyController(DRIVE_FD, data_, none, commandTimes_), 0);
    EXPECT_EQ(data_.U32(IDCTRL::VER), 0x00010201u);
    EXPECT_EQ(Errors().size(), 1u);  // the pass-through's line for the ENODEV failure
}

}  // namespace
