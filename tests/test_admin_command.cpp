// Admin command pass-through: the kernel structure, the result, the admin
// command record, the two lists, the log lines and the exception wrapping.
#include <gmock/gmock.h>
#include <gtest/gtest.h>


#include <cerrno>
#include <cstring>
#include <filesystem>
#include <regex>

#include "byte_builder.h"
#include "log_capture.h"
#include "nvme_admin_command.h"
#include "record_spool.h"
#include "simulated_controller.h"

using testing::HasSubstr;
using testing::StartsWith;
using vorn_test::Answer;
using vorn_test::ReceivedCommand;
using vorn_test::SimulatedNvmeController;

namespace {

// The descriptor is never opened, because the simulated controller answers every ioctl. The tests
// only check that 7 reaches the ioctl unchanged and shows up in the log lines.
constexpr NVME_ID FD = 7;

// Reads a little-endian dword straight from the raw 72 bytes, so the layout is checked
// independently of the decoded fields in ReceivedCommand. For example, the bytes 02 00 7F 00 read
// as 0x007F0002.
uint32_t Le32At(const std::array<uint8_t, 72>& raw, std::size_t offset) {
    return static_cast<uint32_t>(raw[offset]) | static_cast<uint32_t>(raw[offset + 1]) << 8 |
           static_cast<uint32_t>(raw[offset + 2]) << 16 | static_cast<uint32_t>(raw[offset + 3]) << 24;
}

uint64_t Le64At(const std::array<uint8_t, 72>& raw, std::size_t offset) {
    return static_cast<uint64_t>(Le32At(raw, offset)) | static_cast<uint64_t>(Le32At(raw, offset + 4)) << 32;
}

// One row of the structure test. opcode is an unsigned short so that values above 0xFF can be
// passed. cdw holds cdw10 to cdw15. When withBuffer is false, a null data pointer is sent.
// expectedOpcode is the byte that should land at offset 0.
struct CommandCase {
    const char* name;
    unsigned short opcode;
    unsigned int nsid;
    unsigned int cdw[6];
    bool withBuffer;
    unsigned int dataLength;
    uint8_t expectedOpcode;
};

// Each test gets a fresh controller, installed as the ioctl for the fixture's lifetime. seam_ is
// declared after drive_, so it is built after the controller and destroyed before it. Both lists
// start out as empty arrays.
class AdminCommand : public testing::Test {
protected:
    // Sends a command with cdw11 to cdw15 all zero, writing its records to both fixture lists.
    // allowed defaults to false.
    int Send(const std::string& name, unsigned short opcode, unsigned int nsid, unsigned int cdw10,
             unsigned char* buffer, unsigned int* result, unsigned int length, bool allowed = false) {
        return vorn::NvmeAdminCommand(FD, name, log1_, log2_, opcode, nsid, cdw10, 0, 0, 0, 0, 0, buffer, result,
                                      length, allowed);
    }

    SimulatedNvmeController drive_;
    vorn_test::ScopedIoctl seam_{drive_};
    Json::Value log1_{Json::arrayValue};
    Json::Value log2_{Json::arrayValue};
};

}  // namespace

TEST_F(AdminCommand, FillsTheKernelStructureFieldByField) {
    const CommandCase cases[] = {
        {"Identify Controller", 0x06, 0, {1, 0, 0, 0, 0, 0}, true, 4096, 0x06},
        {"Get Log Page 0x02", 0x02, 0xFFFFFFFFu, {0x007F0002, 0, 0, 0, 0, 0}, true, 512, 0x02},
        {"Start Sanitize", 0x84, 0xFFFFFFFFu, {2, 0, 0, 0, 0, 0}, false, 0, 0x84},
        {"every dword", 0x0A, 1, {0x80000001u, 0x12345678, 0x9ABCDEF0u, 0x0F0F0F0F, 0xF0F0F0F0u, 0xFFFFFFFFu}, true, 64,
         0x0A},
        {"wide opcode", 0x1FF, 0, {0, 0, 0, 0, 0, 0}, false, 0, 0xFF},
    };
    // For each case, ClearCommands makes Commands()[0] this case's command. The success default
    // answers it without any registration.
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        drive_.ClearCommands();
        drive_.SetDefaultAnswer(Answer::Success());
        // The buffer is one byte longer than dataLength, so data() is non-null even when
        // dataLength is 0.
        std::vector<unsigned char> buffer(c.dataLength + 1);
        unsigned char* data = c.withBuffer ? buffer.data() : nullptr;
        ASSERT_EQ(vorn::NvmeAdminCommand(FD, c.name, log1_, log2_, c.opcode, c.nsid, c.cdw[0], c.cdw[1], c.cdw[2],
                                         c.cdw[3], c.cdw[4], c.cdw[5], data, nullptr, c.dataLength, false),
                  0);
        ASSERT_EQ(drive_.Commands().size(), 1u);
        const ReceivedCommand& cmd = drive_.Commands()[0];
        EXPECT_EQ(cmd.fd, FD);
        // The request code is compared as a raw number, so any change in the request the library
        // passes is caught.
        EXPECT_EQ(cmd.request, 0xC0484E41ul);
        const auto& raw = cmd.raw;
        // In the "wide opcode" case, 0x1FF is sent but only 0xFF arrives in byte 0.
        EXPECT_EQ(raw[0], c.expectedOpcode);
        EXPECT_EQ(raw[1], 0);                                     // flags
        EXPECT_EQ(raw[2] | raw[3], 0);                            // reserved
        EXPECT_EQ(Le32At(raw, 4), c.nsid);
        EXPECT_EQ(Le64At(raw, 8), 0u);                            // cdw2, cdw3
        EXPECT_EQ(Le64At(raw, 16), 0u);                           // metadata
        EXPECT_EQ(Le64At(raw, 24), reinterpret_cast<uintptr_t>(data));
        EXPECT_EQ(Le32At(raw, 32), 0u);                           // metadata_len
        EXPECT_EQ(Le32At(raw, 36), c.dataLength);
        // cdw10 to cdw15 sit at offsets 40 to 60, four bytes apart. The "every dword" row sets the
        // high bits, so a sign or truncation error in any dword would show.
        for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(Le32At(raw, 40 + 4 * i), c.cdw[i]) << "cdw" << 10 + i;
        EXPECT_EQ(Le32At(raw, 64), 0u);                           // timeout_ms: the kernel's default
        EXPECT_EQ(Le32At(raw, 68), 0u);                           // result: output only
    }
}

// The feature is registered with result 3 and two data bytes, and data_len is 2. buffer[2] and
// buffer[3] must keep their zeros.
TEST_F(AdminCommand, SuccessStoresDataAndCompletionDwordAndRecordsTheCommand) {
    drive_.SetFeature(0x02, 0x00000003u, {0xAA, 0xBB});
    unsigned char buffer[4] = {};
    unsigned int result = 0xDEADBEEF;
    EXPECT_EQ(Send("Get Feature 2", 0x0A, 1, 0x02, buffer, &result, 2), 0);
    EXPECT_EQ(result, 3u);
    EXPECT_EQ(buffer[0], 0xAA);
    EXPECT_EQ(buffer[1], 0xBB);
    EXPECT_EQ(buffer[2], 0);  // never more than data_len

    ASSERT_EQ(log1_.size(), 1u);
    const Json::Value& record = log1_[0];
    // The names come back in sorted key order, so this checks that the record holds exactly these
    // six members.
    EXPECT_EQ(record.getMemberNames(),
              (std::vector<std::string>{"admin command", "allowed", "bytes returned", "return code", "time in ms",
                                        "timestamp"}));
    EXPECT_EQ(record["admin command"], "Get Feature 2");
    EXPECT_TRUE(record["return code"].isInt());
    EXPECT_EQ(record["return code"].asInt(), 0);
    EXPECT_EQ(record["bytes returned"], "N/A");
    EXPECT_EQ(record["allowed"], false);
    ASSERT_TRUE(record["time in ms"].isDouble());
    const double ms = record["time in ms"].asDouble();
    EXPECT_GE(ms, 0.0);
    // The time survives a round trip through float, which shows it was stored from a float and
    // widened to a double.
    EXPECT_EQ(ms, static_cast<double>(static_cast<float>(ms)));  // a float widened
    // The timestamp has millisecond precision and an optional " DST" suffix.
    EXPECT_TRUE(std::regex_match(record["timestamp"].asString(),
                                 std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}( DST)?)")));
    // The second list receives an identical copy of the record.
    EXPECT_EQ(log2_, log1_);

    // A null result pointer discards dword 0.
    EXPECT_EQ(Send("Get Feature 2", 0x0A, 1, 0x02, buffer, nullptr, 2), 0);
}

// An errno failure makes the function return the positive errno (EIO, which is 5), not -1. The
// same line is logged at debug when allowed is true and at error when it is false, and never at
// the other severity.
TEST_F(AdminCommand, ErrnoFailureIsReturnedRecordedAndLoggedBySeverityOfAllowed) {
    drive_.SetIdentify(vorn_test::CNS_CONTROLLER, 0, Answer::Errno(EIO));
    const std::regex line(
        R"( FAILED Identify Controller ioctl\(file_descriptor,NVME_IOCTL_ADMIN_CMD,cmd\) failed with code 5 'Input/output error'\. Completed in [0-9.e-]+ mS)");
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        vorn_test::LogCapture log(plog::debug);
        log1_ = Json::Value(Json::arrayValue);
        unsigned int result = 0xDEADBEEF;
        unsigned char buffer[16] = {};
        EXPECT_EQ(Send("Identify Controller", 0x06, 0, 1, buffer, &result, sizeof(buffer), allowed), EIO);
        // result keeps its sentinel value, because nothing is written to it when the command
        // fails.
        EXPECT_EQ(result, 0xDEADBEEFu);  // untouched on failure
        ASSERT_EQ(log1_.size(), 1u);
        EXPECT_EQ(log1_[0]["return code"].asInt(), EIO);
        EXPECT_EQ(log1_[0]["allowed"].asBool(), allowed);
        const auto failed = log.Messages(allowed ? plog::debug : plog::error);
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_TRUE(std::regex_match(failed[0], line)) << failed[0];
        EXPECT_TRUE(log.Messages(allowed ? plog::error : plog::debug).empty());
        // The first captured line has to come from the LINUX_ADMIN_COMMAND function.
        EXPECT_EQ(log.Lines()[0].function, "LINUX_ADMIN_COMMAND");
    }
}

// This ioctl fails with -1 but leaves errno at 0. The library reports EIO in that case, so a
// failed ioctl is never returned or recorded as 0.
TEST_F(AdminCommand, FailedIoctlThatLeftErrnoAtZeroIsReportedAsEio) {
    vorn_test::ScopedIoctl failing([](int, unsigned long, void*) {
        errno = 0;
        return -1;
    });
    vorn_test::LogCapture log(plog::debug);
    EXPECT_EQ(Send("Identify Controller", 0x06, 0, 1, nullptr, nullptr, 0), EIO);
    ASSERT_EQ(log1_.size(), 1u);
    EXPECT_EQ(log1_[0]["return code"].asInt(), EIO);
    const auto errors = log.Messages(plog::error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], StartsWith(" FAILED Identify Controller ioctl(file_descriptor,NVME_IOCTL_ADMIN_CMD,cmd) "
                                      "failed with code 5 'Input/output error'. Completed in "));
}

// The status answer carries dword 0 = 0x55. The function returns the status, 0x4109, and still
// leaves result unwritten. The status is printed in hexadecimal.
TEST_F(AdminCommand, NvmeStatusIsAFailureNamedInHex) {
    drive_.SetLogPage(0x0D, Answer::Status(0x4109, 0x55));
    vorn_test::LogCapture log(plog::debug);
    unsigned char buffer[8];
    std::memset(buffer, 0, sizeof(buffer));
    unsigned int result = 0xDEADBEEF;
    EXPECT_EQ(Send("Get Log Page 0x0D", 0x02, 0xFFFFFFFFu, 0x0001000D, buffer, &result, sizeof(buffer)), 0x4109);
    EXPECT_EQ(result, 0xDEADBEEFu);  // a failed command's dword 0 is not handed out
    ASSERT_EQ(log1_.size(), 1u);
    EXPECT_EQ(log1_[0]["return code"].asInt(), 0x4109);
    const auto errors = log.Messages(plog::error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], StartsWith(" FAILED Get Log Page 0x0D ioctl(file_descriptor,NVME_IOCTL_ADMIN_CMD,cmd) "
                                      "failed with NVMe status 0x4109. Completed in "));
    EXPECT_THAT(errors[0], testing::EndsWith(" mS"));
}

// With both lists null, the command is still issued and none stays null rather than becoming an
// array. In the second call only the array list gains a record. Commands() shows that both
// commands reached the drive.
TEST_F(AdminCommand, NullListsAreSkippedButTheCommandIsIssued) {
    drive_.SetSanitizeAnswers({Answer::Success()});
    Json::Value none;
    Json::Value times(Json::arrayValue);
    EXPECT_EQ(vorn::NvmeAdminCommand(FD, "Start Sanitize", none, none, 0x84, 0xFFFFFFFFu, 2, 0, 0, 0, 0, 0, nullptr,
                                     nullptr, 0, false),
              0);
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(vorn::NvmeAdminCommand(FD, "Start Sanitize", none, times, 0x84, 0xFFFFFFFFu, 2, 0, 0, 0, 0, 0, nullptr,
                                     nullptr, 0, false),
              0);
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(times.size(), 1u);
    EXPECT_EQ(drive_.Commands().size(), 2u);
}

// The verbose lines print the values as signed ints. 0x114 shows as 276, 0xFFFFFFFF as -1 and
// 0x80000000 as -2147483648. The ninth line reports the elapsed time.
TEST_F(AdminCommand, LogsTheCommandAtVerboseWithSignedNumbers) {
    drive_.SetSelfTestAnswers({Answer::Success()});
    vorn_test::LogCapture log(plog::verbose);
    EXPECT_EQ(vorn::NvmeAdminCommand(FD, "Abort Self-Test", log1_, log2_, 0x114, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x80000000u,
                                     0, 0, 0, 0, nullptr, nullptr, 0, false),
              0);
    const auto lines = log.Messages(plog::verbose);
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 8),
              (std::vector<std::string>{
                  "Running NVMe Admin Abort Self-Test command using ioctl(file_descriptor,NVME_IOCTL_ADMIN_CMD,cmd)",
                  "cmd.opcode = 276", "cmd.nsid = -1", "cmd.addr = 0(address of buffer)", "cmd.data_len = 0",
                  "cdw10 = -1", "cdw11 = -2147483648", "file_descriptor = 7"}));
    EXPECT_TRUE(std::regex_match(lines[8], std::regex(R"(Abort Self-Test read in [0-9.e-]+ mS)"))) << lines[8];
    // 0x114 cut to 8 bits is 0x14, the Device Self-test opcode, which is why SetSelfTestAnswers
    // serves this command.
    EXPECT_EQ(drive_.Commands()[0].opcode, 0x14);  // only the low 8 bits reach the drive
}

TEST_F(AdminCommand, ExceptionsInsideLeaveAsRuntimeErrorsWithTheLocationLine) {
    struct Case {
        const char* name;
        std::function<void()> thrower;
        const char* firstLine;
        const char* line;
    };
    const Case cases[] = {
        {"std", [] { throw std::out_of_range("x"); }, "x", "417"},
        {"VornError passes no handler unchanged", [] { throw vorn::VornError("library"); }, "library", "417"},
        {"UsageError too", [] { throw vorn::UsageError("usage"); }, "usage", "417"},
        {"not a std::exception", [] { throw 42; }, "Unknown exception type", "422"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The throwing seam is installed for one iteration. It captures the case by reference, and
        // the case array outlives the seam.
        vorn_test::ScopedIoctl throwing([&c](int, unsigned long, void*) -> int {
            c.thrower();
            return 0;
        });
        // VornError and UsageError are caught before std::runtime_error. Even if they derive from
        // it, an exception passing through unchanged is still flagged.
        try {
            Send("Identify Controller", 0x06, 0, 1, nullptr, nullptr, 0);
            ADD_FAILURE() << "no exception";
        } catch (const vorn::VornError&) {
            ADD_FAILURE() << "VornError passed through";
        } catch (const vorn::UsageError&) {
            ADD_FAILURE() << "UsageError passed through";
        } catch (const std::runtime_error& e) {
            const std::string text = e.what();
            EXPECT_EQ(text, std::string(c.firstLine) + "\n @ LINUX_ADMIN_COMMAND source/vorn/source/nvme_admin_command " +
                                c.line);
        }
    }
}

// The list is a string, not an array. The command is still issued, as Commands() shows, and only
// then does adding the record fail. That failure comes out as a std::runtime_error.
TEST_F(AdminCommand, AListThatIsNoArrayFailsInsideTheBoundary) {
    Json::Value notAList = "text";
    drive_.SetDefaultAnswer(Answer::Success());
    EXPECT_THROW(vorn::NvmeAdminCommand(FD, "Identify Controller", notAList, log2_, 0x06, 0, 1, 0, 0, 0, 0, 0, nullptr,
                                        nullptr, 0, false),
                 std::runtime_error);
    EXPECT_EQ(drive_.Commands().size(), 1u);
}

// ---------------------------------------------------------------------------
// The simulated controller itself (the other test files rely on it)
// ---------------------------------------------------------------------------
TEST_F(AdminCommand, SimulatedLogPageIsSlicedByOffsetNumdAndDataLength) {
    // Little-endian stores make byte i of the 16-byte log equal to i. The log is registered for
    // LSP 1.
    const std::vector<uint8_t> log = vorn_test::ByteBuilder(16).Le64(0, 0x0706050403020100ull).Le64(8, 0x0F0E0D0C0B0A0908ull);
    drive_.SetLogPage(0x0D, log, 1);
    unsigned char buffer[12];
    std::memset(buffer, 0xEE, sizeof(buffer));
    // NUMD 1 (two dwords) from offset 4: bytes 4..11; data_len 12 allows more.
    EXPECT_EQ(vorn::NvmeAdminCommand(FD, "Get Log Page 0x0D", log1_, log2_, 0x02, 0xFFFFFFFFu, 0x0001010D, 0, 4, 0, 0,
                                     0, buffer, nullptr, sizeof(buffer), false),
              0);
    // cdw10 0x0001010D decodes to log 0x0D, LSP 1 and a low NUMD word of 1. That is 8 bytes from
    // offset 4, so buffer[0] is 4, buffer[7] is 11, and buffer[8] keeps its 0xEE.
    EXPECT_EQ(buffer[0], 4);
    EXPECT_EQ(buffer[7], 11);
    EXPECT_EQ(buffer[8], 0xEE);
    // NUMD 3 (16 bytes) from offset 12: only 4 bytes are left in the log.
    std::memset(buffer, 0xEE, sizeof(buffer));
    EXPECT_EQ(vorn::NvmeAdminCommand(FD, "Get Log Page 0x0D", log1_, log2_, 0x02, 0xFFFFFFFFu, 0x0003010D, 0, 12, 0, 0,
                                     0, buffer, nullptr, sizeof(buffer), false),
              0);
    // Bytes 12 to 15 fill buffer[0] to buffer[3]. buffer[4] onward is left as 0xEE, because the
    // log ends there.
    EXPECT_EQ(buffer[3], 15);
    EXPECT_EQ(buffer[4], 0xEE);
    // Another LSP is not served.
    EXPECT_EQ(vorn::NvmeAdminCommand(FD, "Get Log Page 0x0D", log1_, log2_, 0x02, 0xFFFFFFFFu, 0x0003020D, 0, 0, 0, 0,
                                     0, buffer, nullptr, sizeof(buffer), false),
              vorn_test::STATUS_INVALID_FIELD_DNR);
    // Commands()[1] is the second command: cdw12 of 12, LSP 1, and NUMD 3, giving (3 + 1) * 4 = 16
    // bytes.
    EXPECT_EQ(drive_.Commands()[1].LogOffset(), 12u);
    EXPECT_EQ(drive_.Commands()[1].Lsp(), 1u);
    EXPECT_EQ(drive_.Commands()[1].LogLength(), 16u);
}

// The errno answer comes back as a positive return code, so -rc marks failures in seen. NUMD 0
// asks for 4 bytes, but data_len 1 limits the write to one byte.
TEST_F(AdminCommand, SimulatedScriptAnswersInTurnAndRepeatsTheLast) {
    drive_.ScriptLogPage(0x06, {Answer::Data({1}), Answer::Errno(EBUSY), Answer::Data({3})});
    drive_.SetFeatureForCdw11(0x04, 0x00100000u, Answer::Result(0x157));
    drive_.SetFeature(0x04, 0x160);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        unsigned char byte = 0;
        const int rc = Send("Get Log Page 0x06", 0x02, 0xFFFFFFFFu, 0x00000006, &byte, nullptr, 1);
        seen.push_back(rc == 0 ? byte : -rc);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, -EBUSY, 3, 3}));

    // The registration made last wins: the any-CDW11 feature answer.
    unsigned int result = 0;
    // cdw11 0x00100000 matches the CDW11-specific registration too. The plain SetFeature was
    // registered later, however, so it wins with 0x160 instead of 0x157.
    EXPECT_EQ(vorn::NvmeAdminCommand(FD, "Get Feature 4", log1_, log2_, 0x0A, 1, 4, 0x00100000u, 0, 0, 0, 0, nullptr,
                                     &result, 0, false),
              0);
    EXPECT_EQ(result, 0x160u);
}

// The spool of a long run gives back every record it took, in order and
// exactly (types included, which decide the written text); what is not an
// admin command record is kept as it is.
TEST_F(AdminCommand, RecordSpoolGivesBackEveryRecordItTook) {
    // The four sends produce records for an allowed errno failure, a status failure, and a Get
    // Feature 2 that gets the default 0x4002 status because nothing is registered for it. The last
    // is a second errno failure.
    drive_.SetIdentify(vorn_test::CNS_CONTROLLER, 0, Answer::Errno(EIO));
    drive_.SetLogPage(0x0D, Answer::Status(0x4109, 0x55));
    unsigned char buffer[8] = {};
    Send("Identify Controller", 0x06, 0, 1, buffer, nullptr, sizeof(buffer), true);
    Send("Get Log Page 0x0D", 0x02, 0xFFFFFFFFu, 0x0001000D, buffer, nullptr, sizeof(buffer));
    Send("Get Feature 2", 0x0A, 1, 0x02, buffer, nullptr, 2);
    Send("Identify Controller", 0x06, 0, 1, buffer, nullptr, sizeof(buffer));
    ASSERT_EQ(log2_.size(), 4u);

    // These variants differ from library-made records in type or shape. They are an integer time,
    // an extra member, a 40-character timestamp, a time a float cannot hold exactly, one beyond
    // the float range, a string, and null.
    Json::Value foreign = log2_[0];
    foreign["time in ms"] = 3;  // an integer, no longer a real
    Json::Value extra = log2_[1];
    extra["extra"] = true;
    Json::Value longStamp = log2_[2];
    longStamp["timestamp"] = std::string(40, '9');
    Json::Value notAFloat = log2_[3];
    notAFloat["time in ms"] = 0.1;
    Json::Value beyondFloats = log2_[3];
    beyondFloats["time in ms"] = 1e300;
    for (const Json::Value& value :
         {foreign, extra, longStamp, notAFloat, beyondFloats, Json::Value("text"), Json::Value()}) {
        log2_.append(value);
    }

    // taken is copied first because Take empties log2_. The second Take appends a copy of record
    // 0, so the spool then holds 11 + 1 = 12 records.
    const Json::Value taken = log2_;
    vorn::RecordSpool log(std::filesystem::temp_directory_path().string());
    log.Take(log2_);
    EXPECT_TRUE(log2_.isArray());
    EXPECT_TRUE(log2_.empty());
    log2_.append(taken[0]);
    log.Take(log2_);

    ASSERT_EQ(log.Size(), taken.size() + 1);
    for (Json::ArrayIndex i = 0; i < taken.size(); ++i) {
        SCOPED_TRACE(i);
        // Comparing the written text catches a changed type that would otherwise print the same
        // value differently, such as 3 against 3.0.
        EXPECT_EQ(Json::writeString(Json::StreamWriterBuilder(), log.Record(i)),
                  Json::writeString(Json::StreamWriterBuilder(), taken[i]));
    }
    EXPECT_EQ(log.Record(taken.size()), taken[0]);
    // Record(Size()) is one past the end and throws std::out_of_range.
    EXPECT_THROW(log.Record(log.Size()), std::out_of_range);
}
