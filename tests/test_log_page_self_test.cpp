// Device Self-test log (06h) decoding on built pages, and the page read
// through the dispatcher.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "identify_image.h"
#include "log_capture.h"
#include "log_page.h"
#include "log_page_self_test.h"
#include "nvme_images.h"
#include "raw_page.h"
#include "simulated_controller.h"
#include "parameter_values.h"

using vorn_test::ByteBuilder;
using vorn_test::SelfTestLog;
using vorn_test::SelfTestResult;

namespace {

// Each test builds a page with SelfTestLog, runs it through Decode and reads the result back from
// info_; log_ records what is logged meanwhile, so Errors() can return the error-level messages.
class SelfTestDecode : public testing::Test {
protected:
    // Runs once before the suite's first test, so every Decode call in the suite sees its effect.
    static void SetUpTestSuite() { vorn::ExpandParameterInfo(); }

    // bytesRead defaults to 564, the full length the decoder needs, and ShortPageIsRefused passes
    // 560 to get the refusal. The return value is the decoder's own: 0 on success and 1 for a
    // short page.
    int Decode(const ByteBuilder& bytes, uint32_t bytesRead = 564) {
        const vorn_test::RawPage<VORN_NVME_LOGPAGE_06_DATA> page(bytes, bytesRead);
        return vorn::ConvertLogPage6(info_, page.Get(), vorn_test::IdentifyImage(), page.BytesRead());
    }
    std::string Value(const std::string& name) const {
        return vorn_test::ParameterValue(info_, name);
    }
    // The decoded results sit in an array under nvme / self-test log, apart from the named
    // parameters that Value() reads.
    const Json::Value& List() const { return info_["nvme"]["self-test log"]; }
    std::vector<std::string> Errors() const { return log_.Messages(plog::error); }

    vorn_test::LogCapture log_{plog::info};
    Json::Value info_;
};

// Operation codes 0, 1, 2 and 0xE have names, and every other value reads Reserved. 0x11 would
// read Short if only its low nibble were checked, so this case shows the whole byte is matched.
// The completion byte, 45 here, is printed as plain decimal.
TEST_F(SelfTestDecode, CurrentOperationAndCompletion) {
    const struct {
        uint8_t operation;
        const char* text;
    } cases[] = {
        {0, "No Test In Progress"}, {1, "Short Test In Progress"}, {2, "Extended Test In Progress"},
        {0xE, "Vendor Specific"},   {3, "Reserved"},               {0x11, "Reserved"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Decode(SelfTestLog(c.operation, 45)), 0);
        EXPECT_EQ(Value("Current Self-Test Operation"), c.text) << int(c.operation);
        EXPECT_EQ(Value("Current Self-Test Completion"), "45");
    }
    EXPECT_EQ(info_["nvme"]["parameters"]["Current Self-Test Operation"]["source"].asString(), "Log Page 6");
}

// With no results the list is still written, as an empty array, and both counts are written as 0
// rather than left out.
TEST_F(SelfTestDecode, NoResults) {
    ASSERT_EQ(Decode(SelfTestLog(0, 0)), 0);  // every result slot FFh
    EXPECT_TRUE(List().isArray());
    EXPECT_EQ(List().size(), 0u);
    EXPECT_EQ(Value("Current Number Of Self-Tests"), "0");
    EXPECT_EQ(Value("Number Of Failed Self-Tests"), "0");
}

// The fields are, in order: status, segment, valid bits, power-on hours, namespace ID, failing
// LBA, status code type and status code. Status 0x27 splits into result code 7 (Failed) in the low
// nibble and type 2 (Extended) in the high one, and valid bits 0x0F turn on all four diagnostics.
TEST_F(SelfTestDecode, FailedResultWithEveryDiagnostic) {
    const SelfTestResult failed{0x27, 3, 0x0F, 1234567, 0xFFFFFFFF, ~uint64_t{0}, 2, 0x81};
    ASSERT_EQ(Decode(SelfTestLog(0, 0, {failed})), 0);

    ASSERT_EQ(List().size(), 1u);
    // The whole entry is compared, so any extra or missing key fails the test. The LBA and the
    // hours get thousands separators, while the namespace ID and the status codes do not.
    Json::Value expected(Json::objectValue);
    expected["Entry"] = "1";
    expected["Result"] = "Failed";
    expected["Result Code"] = "7";
    expected["Type"] = "Extended";
    expected["Segment Number"] = "3";
    expected["Namespace ID"] = "4294967295";
    expected["Failing LBA"] = "18,446,744,073,709,551,615";
    expected["Status Code Type"] = "2";
    expected["Status Code"] = "129";
    expected["Power On Hours"] = "1,234,567";
    EXPECT_EQ(List()[0], expected);
    EXPECT_EQ(Value("Current Number Of Self-Tests"), "1");
    EXPECT_EQ(Value("Number Of Failed Self-Tests"), "1");
}

// Valid bit 0 shows the namespace ID, bit 1 the failing LBA, bit 2 the status code type and bit 3
// the status code. Bits 7:4 show nothing.
TEST_F(SelfTestDecode, DiagnosticsShownByTheirValidBits) {
    const struct {
        uint8_t valid;
        const char* nsid;
        const char* lba;
        const char* sct;
        const char* sc;
    } cases[] = {
        {0x00, "", "", "", ""}, {0x01, "1", "", "", ""}, {0x02, "", "5,000", "", ""},
        {0x04, "", "", "2", ""}, {0x08, "", "", "", "129"}, {0xF0, "", "", "", ""},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Decode(SelfTestLog(0, 0, {{0x27, 3, c.valid, 10, 1, 5000, 2, 0x81}})), 0);
        const Json::Value& entry = List()[0];
        // A field whose valid bit is clear still appears as an empty string, so each entry keeps
        // all ten keys.
        EXPECT_EQ(entry.size(), 10u);
        EXPECT_EQ(entry["Namespace ID"].asString(), c.nsid) << int(c.valid);
        EXPECT_EQ(entry["Failing LBA"].asString(), c.lba) << int(c.valid);
        EXPECT_EQ(entry["Status Code Type"].asString(), c.sct) << int(c.valid);
        EXPECT_EQ(entry["Status Code"].asString(), c.sc) << int(c.valid);
    }
}

// Result code 0 passes, codes 1 to 4 and 8 abort, 5 to 7 fail, and 0xA and 0xE are Reserved. Type
// 1 is Short, 2 Extended, 0xE Vendor Specific, and 0 and 3 are Reserved. Only failures raise the
// failed count, and only code 7 shows its segment, 9 here.
TEST_F(SelfTestDecode, ResultAndTypeTexts) {
    const struct {
        uint8_t status;
        const char* result;
        const char* type;
        const char* segment;
        bool failed;
    } cases[] = {
        {0x10, "Passed", "Short", "", false},    {0x21, "Aborted", "Extended", "", false},
        {0x12, "Aborted", "Short", "", false},   {0x13, "Aborted", "Short", "", false},
        {0x14, "Aborted", "Short", "", false},   {0x15, "Failed", "Short", "", true},
        {0x16, "Failed", "Short", "", true},     {0x17, "Failed", "Short", "9", true},
        {0x18, "Aborted", "Short", "", false},   {0xE9, "Aborted", "Vendor Specific", "", false},
        {0x0A, "Reserved", "Reserved", "", false}, {0x3E, "Reserved", "Reserved", "", false},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Decode(SelfTestLog(0, 0, {{c.status, 9}})), 0);
        ASSERT_EQ(List().size(), 1u) << int(c.status);
        EXPECT_EQ(List()[0]["Result"].asString(), c.result) << int(c.status);
        EXPECT_EQ(List()[0]["Result Code"].asString(), std::to_string(c.status & 0xF));
        EXPECT_EQ(List()[0]["Type"].asString(), c.type) << int(c.status);
        EXPECT_EQ(List()[0]["Segment Number"].asString(), c.segment) << int(c.status);
        EXPECT_EQ(Value("Current Number Of Self-Tests"), "1");
        EXPECT_EQ(Value("Number Of Failed Self-Tests"), c.failed ? "1" : "0") << int(c.status);
    }
}

// Slot 2 holds FFh and is skipped, yet the third slot still reads Entry 3, because the number is
// the slot's position and not the entry's place in the list. 0x25 is result code 5, so one of the
// two results counts as failed.
TEST_F(SelfTestDecode, EntryIsTheSlotNumberAndTheListIsRebuilt) {
    ASSERT_EQ(Decode(SelfTestLog(0, 0, {{0x10}, {0xFF}, {0x25}})), 0);
    ASSERT_EQ(List().size(), 2u);
    EXPECT_EQ(List()[0]["Entry"].asString(), "1");
    EXPECT_EQ(List()[1]["Entry"].asString(), "3");
    EXPECT_EQ(Value("Current Number Of Self-Tests"), "2");
    EXPECT_EQ(Value("Number Of Failed Self-Tests"), "1");

    // Twenty results, the last slot included; a later page replaces the list.
    ASSERT_EQ(Decode(SelfTestLog(0, 0, std::vector<SelfTestResult>(20, {0x10}))), 0);
    // Twenty entries rather than twenty-two shows that the second decode replaced the list instead
    // of appending to it.
    ASSERT_EQ(List().size(), 20u);
    EXPECT_EQ(List()[19]["Entry"].asString(), "20");
}

// 560 bytes falls short of the 564 needed, so the decoder returns 1, logs one error and writes
// nothing, which leaves info_ null.
TEST_F(SelfTestDecode, ShortPageIsRefused) {
    EXPECT_EQ(Decode(SelfTestLog(1, 45, {{0x10}}), 560), 1);
    EXPECT_EQ(Errors(), std::vector<std::string>{"Failed to read log page 0x06 : 560 bytes read, 564 needed"});
    EXPECT_TRUE(info_.isNull());
}

// The simulated drive answers the read GetLogPage issues while seam is in scope. Its page reports
// an Extended test at 30 percent and holds two results.
TEST_F(SelfTestDecode, ReadThroughTheDispatcher) {
    vorn_test::SimulatedNvmeController drive;
    vorn_test::ScopedIoctl seam(drive);
    drive.SetLogPage(0x06, SelfTestLog(2, 30, {{0x21}, {0x10}}).Bytes());
    Json::Value settings;
    // The first flag allows the 06h read. The second stores the raw bytes under raw hex data,
    // which is checked below.
    settings["read log page 06h"] = true;
    settings["log hex data"] = true;
    Json::Value commandTimes(Json::arrayValue);

    ASSERT_EQ(vorn::GetLogPage(0x06, 564, 3, info_, commandTimes, settings, vorn_test::IdentifyImage()), 0);

    EXPECT_EQ(Value("Current Self-Test Operation"), "Extended Test In Progress");
    EXPECT_EQ(List().size(), 2u);
    EXPECT_EQ(info_["raw hex data"]["log page 0x06"].size(), 36u);  // 564 bytes
    EXPECT_TRUE(Errors().empty());
}

}  // namespace
