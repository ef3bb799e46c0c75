// Reading log pages: the Get Log Page command, the setting of each page, the
// Persistent Event Log's reporting context, refused sizes, the dispatch to the
// decoders and the hex dump of each page.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "byte_builder.h"
#include "identify_image.h"
#include "log_capture.h"
#include "log_page.h"
#include "simulated_controller.h"

using testing::ElementsAre;
using testing::StartsWith;
using vorn_test::Answer;
using vorn_test::ByteBuilder;
using vorn_test::IdentifyImage;

namespace {

// Tests the log-page reader by routing its ioctls to a simulated NVMe controller and reading back
// what it writes into the fixture's JSON. ReadLogPage is checked for the command dwords it builds
// and the sizes it refuses. GetLogPage is checked for how each page's setting gates the read, how
// failed reads, decoder refusals and decoder exceptions fail the page, and how the Persistent
// Event Log read sits between release and establish reads. LogPageDumpLength is checked for where
// each hex dump ends. FD is passed as the descriptor and compared with what the controller
// records.
constexpr NVME_ID FD = 9;
// LSP values of the Persistent Event Log's context reads. The simulated controller keys registered
// pages by log identifier and LSP, so data meant for the page read of 0Dh is registered under
// LSP_ESTABLISH.
constexpr uint8_t LSP_RELEASE = 2;
constexpr uint8_t LSP_ESTABLISH = 1;

// Lines of a hex dump of `bytes` bytes.
Json::ArrayIndex DumpLines(uint64_t bytes) { return static_cast<Json::ArrayIndex>((bytes + 15) / 16); }

// Holds the output JSON, the command timings and the settings that GetLogPage fills or reads,
// together with the controller that answers its commands.
class LogPage : public testing::Test {
protected:
    // Runs once for the whole suite, so any test that edits PARAMETER_INFO must put it back before
    // later tests run.
    static void SetUpTestSuite() { vorn::ExpandParameterInfo(); }
    // A page nothing registered reads as zeros.
    void SetUp() override { drive_.SetDefaultAnswer(Answer::Success()); }

    // GetLogPage returns 0 when the page was read and 1 when it failed or its setting was not a
    // bool.
    int Get(unsigned int logId, unsigned int size) {
        return vorn::GetLogPage(logId, size, FD, info_, commandTimes_, settings_, idctrl_);
    }
    // Asks for the pages, with or without their hex dumps.
    void Want(std::initializer_list<const char*> pages, bool logHex = false) {
        // Each page is named by its setting key, such as "04h".
        for (const char* page : pages) settings_[std::string("read log page ") + page] = true;
        // This is set on every call, so the last call to Want decides the dumps of all pages.
        settings_["log hex data"] = logHex;
    }
    // GetLogPage appends one record here for each command it sends.
    const Json::Value& Commands() const { return info_["_metadata"]["commands"]; }
    const Json::Value& Dump(const char* key) const { return info_["raw hex data"][key]; }
    std::vector<std::string> Errors() const { return log_.Messages(plog::error); }
    // Picks opcode 0x02 only, so the count covers the Persistent Event Log's context reads as well
    // as its page read.
    std::vector<vorn_test::ReceivedCommand> LogReads() const {
        return drive_.CommandsWithOpcode(vorn_test::OPCODE_GET_LOG_PAGE);
    }

    vorn_test::LogCapture log_{plog::info};
    vorn_test::SimulatedNvmeController drive_;
    // Declared after drive_, so the controller exists before commands are routed to it and is
    // still alive when the routing ends.
    vorn_test::ScopedIoctl seam_{drive_};
    Json::Value info_;
    // One entry is appended for each command sent, so its size counts the commands.
    Json::Value commandTimes_{Json::arrayValue};
    Json::Value settings_{Json::objectValue};
    IdentifyImage idctrl_{0x00010400u};
};

// ---------------------------------------------------------------------------
// The Get Log Page command
// ---------------------------------------------------------------------------
TEST_F(LogPage, CommandDwordsForEachSizeAndLsp) {
    // Expected dwords follow the Get Log Page layout: bits 7:0 hold the log identifier, bits 11:8
    // the LSP, and bits 31:16 the low half of NUMD, a zero-based dword count (size / 4 - 1) whose
    // high half goes in cdw11. For example, 564 bytes is 141 dwords, so NUMD is 140 = 0x8C and
    // cdw10 is 0x008C0006.
    const struct {
        unsigned int logId;
        unsigned int size;
        unsigned char lsp;
        const char* name;
        uint32_t cdw10;
        uint32_t cdw11;
    } cases[] = {
        {0x02, 4, 0, "Get Log Page 0x02", 0x00000002, 0},            // NUMD 0
        {0x02, 512, 0, "Get Log Page 0x02", 0x007F0002, 0},          // NUMD 127
        {0x06, 564, 0, "Get Log Page 0x06", 0x008C0006, 0},          // NUMD 140
        {0x05, 4096, 0, "Get Log Page 0x05", 0x03FF0005, 0},         // NUMD 1023
        {0x0D, 256 * 1024, 1, "Get Log Page 0x0D", 0xFFFF010D, 0},   // NUMD 65535
        {0x0D, 512 * 1024, 2, "Get Log Page 0x0D", 0xFFFF020D, 1},   // NUMD 131071: NUMDU 1
        {0xC0, 512, 0xFF, "Get Log Page 0xC0", 0x007F0FC0, 0},       // LSP keeps 4 bits, RAE stays 0
    };
    // Commands and timings are reset for each case, so the counts below cover that one read only.
    for (const auto& c : cases) {
        drive_.ClearCommands();
        Json::Value metadata(Json::arrayValue);
        commandTimes_ = Json::Value(Json::arrayValue);
        std::vector<unsigned char> buffer(c.size);

        // ReadLogPage takes the LSP directly and writes into a local metadata array instead of
        // info_.
        ASSERT_EQ(vorn::ReadLogPage(c.logId, c.size, FD, buffer.data(), metadata, commandTimes_, c.lsp), 0) << c.name;

        ASSERT_EQ(drive_.Commands().size(), 1u);
        const vorn_test::ReceivedCommand& command = drive_.Commands()[0];
        EXPECT_EQ(command.fd, FD);
        EXPECT_EQ(command.opcode, 0x02);
        EXPECT_EQ(command.nsid, 0xFFFFFFFFu);
        EXPECT_EQ(command.cdw10, c.cdw10) << c.name << " " << c.size;
        EXPECT_EQ(command.cdw11, c.cdw11) << c.name << " " << c.size;
        EXPECT_EQ(command.cdw12 | command.cdw13 | command.cdw14 | command.cdw15, 0u);
        EXPECT_EQ(command.dataLength, c.size);
        EXPECT_EQ(command.addr, reinterpret_cast<uint64_t>(buffer.data()));
        EXPECT_EQ(command.LogLength(), c.size);  // never more than the buffer
        ASSERT_EQ(metadata.size(), 1u);
        EXPECT_EQ(metadata[0]["admin command"].asString(), c.name);
        EXPECT_FALSE(metadata[0]["allowed"].asBool());
        EXPECT_EQ(commandTimes_.size(), 1u);
    }
}

TEST_F(LogPage, ShortTransferLeavesZerosNotOldBytes) {
    // The page holds only 8 bytes while the buffer starts as 0xAB, so bytes 8 to 511 reading as
    // zero shows the buffer is cleared rather than left with its old contents.
    drive_.SetLogPage(0x03, ByteBuilder(8).Fill(0, 8, 0x11).Bytes());
    std::vector<unsigned char> buffer(512, 0xAB);
    Json::Value metadata(Json::arrayValue);

    ASSERT_EQ(vorn::ReadLogPage(0x03, 512, FD, buffer.data(), metadata, commandTimes_, 0), 0);

    EXPECT_EQ(buffer[7], 0x11);
    EXPECT_TRUE(vorn::AllZeros(buffer.data() + 8, 504));
}

TEST_F(LogPage, SizesNoDwordCountExpressesAreRefusedWithoutACommand) {
    // Each size is zero or not a multiple of four. NUMD counts from one dword, so no value gives 0
    // bytes, and 510 bytes would be 127.5 dwords.
    for (unsigned int size : {0u, 1u, 2u, 3u, 6u, 510u}) {
        log_.Clear();
        std::vector<unsigned char> buffer(512, 0xAB);
        Json::Value metadata(Json::arrayValue);

        EXPECT_EQ(vorn::ReadLogPage(0x07, size, FD, buffer.data(), metadata, commandTimes_, 0), EINVAL) << size;

        EXPECT_EQ(Errors(), std::vector<std::string>{"Failed to read log page 0x07 : a size of " +
                                                     std::to_string(size) + " bytes is not a whole number of dwords"});
        EXPECT_EQ(metadata.size(), 0u);
    }
    Json::Value metadata(Json::arrayValue);
    // A null buffer is refused too. The checks that follow cover every call in this test: none
    // sent a command or recorded a time.
    EXPECT_EQ(vorn::ReadLogPage(0x02, 512, FD, nullptr, metadata, commandTimes_, 0), EINVAL);
    EXPECT_TRUE(drive_.Commands().empty());
    EXPECT_EQ(commandTimes_.size(), 0u);
}

// ---------------------------------------------------------------------------
// The setting of each page
// ---------------------------------------------------------------------------
TEST_F(LogPage, SettingDecidesWhetherThePageIsRead) {
    const struct {
        const char* label;
        Json::Value setting;  // null: absent
        int result;
        std::size_t commands;
    } cases[] = {
        {"absent", Json::Value(), 0, 0},
        {"false", Json::Value(false), 0, 0},
        {"true", Json::Value(true), 0, 1},
        {"a string", Json::Value("yes"), 1, 0},
    };
    // Registered once for every case, so only the setting differs between cases.
    drive_.SetLogPage(0x04, ByteBuilder(4096).Bytes());
    for (const auto& c : cases) {
        // info_ is reset so that a case which sends nothing can be checked as leaving it null.
        info_ = Json::Value();
        settings_ = Json::Value(Json::objectValue);
        if (!c.setting.isNull()) settings_["read log page 04h"] = c.setting;
        drive_.ClearCommands();
        log_.Clear();

        EXPECT_EQ(Get(0x04, 4096), c.result) << c.label;

        EXPECT_EQ(drive_.Commands().size(), c.commands) << c.label;
        if (c.commands == 0) {
            EXPECT_TRUE(info_.isNull()) << c.label << ": nothing is written";
        }
    }
    // The string case is a failure of the page, logged with its identifier.
    ASSERT_EQ(Errors().size(), 1u);
    // Only the string case's message is left, because log_ is cleared at the top of each case and
    // that case runs last.
    EXPECT_THAT(Errors()[0], StartsWith("Failed to read log page 0x04 : "));

    log_.Clear();
    // "true" as a string is not a bool either, so the page fails without being read.
    settings_["read log page 02h"] = "true";
    EXPECT_EQ(Get(0x02, 512), 1);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_THAT(Errors()[0], StartsWith("Failed to read log page 0x02 : "));
}

TEST_F(LogPage, PagesWithoutDecoderAreReadAndDumpedWhole) {
    const struct {
        unsigned int logId;
        unsigned int size;
        const char* dump;
    } cases[] = {{0x04, 4096, "log page 0x04"}, {0x07, 1024, "log page 0x07"}, {0x08, 512, "log page 0x08"}};
    Want({"04h", "07h", "08h"}, true);
    for (const auto& c : cases) {
        // Each page is filled whole. The dump has ceil(size / 16) lines and its last line starts
        // at offset size - 16: 1024 bytes gives 64 lines, the last at 1008.
        drive_.SetLogPage(static_cast<uint8_t>(c.logId), ByteBuilder(c.size).Fill(0, c.size, 0x5A).Bytes());
        ASSERT_EQ(Get(c.logId, c.size), 0) << c.dump;
        ASSERT_EQ(Dump(c.dump).size(), DumpLines(c.size)) << c.dump;
        EXPECT_THAT(Dump(c.dump)[DumpLines(c.size) - 1].asString(), StartsWith(vorn::ToHexString(c.size - 16, 4)));
    }
    // These pages have no decoder, so no parameters are written.
    EXPECT_FALSE(info_["nvme"].isMember("parameters"));
    EXPECT_EQ(Commands().size(), 3u);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(LogPage, NoDumpUnlessAskedFor) {
    Want({"04h"}, false);
    ASSERT_EQ(Get(0x04, 4096), 0);
    EXPECT_FALSE(info_.isMember("raw hex data"));
    EXPECT_EQ(Commands().size(), 1u);
}

// ---------------------------------------------------------------------------
// Failures
// ---------------------------------------------------------------------------
TEST_F(LogPage, FailedReadDecodesNothing) {
    // One failure comes from the ioctl itself and the other is a status that the controller
    // returns.
    for (const Answer& answer : {Answer::Errno(EIO), Answer::Status(0x4109)}) {
        info_ = Json::Value();
        drive_.SetLogPage(0x03, answer);
        Want({"03h"}, true);

        EXPECT_EQ(Get(0x03, 512), 1);

        EXPECT_FALSE(info_["nvme"].isMember("parameters"));
        EXPECT_FALSE(info_.isMember("raw hex data"));
        ASSERT_TRUE(Commands().isArray());  // the failed command's record reaches the verdict
        EXPECT_EQ(Commands().size(), 1u);
        EXPECT_NE(Commands()[0]["return code"].asInt(), 0);
    }
}

TEST_F(LogPage, RefusedSizeFailsThePage) {
    Want({"04h", "0Dh"});
    // Size 0 is refused before any command is sent.
    EXPECT_EQ(Get(0x04, 0), 1);
    EXPECT_TRUE(drive_.Commands().empty());
    // The Persistent Event Log of a PELS of 0: the context is released, the read refused.
    EXPECT_EQ(Get(0x0D, 0), 1);
    // Only the opening release read goes out. The refusal comes before the establish read.
    ASSERT_EQ(LogReads().size(), 1u);
    EXPECT_EQ(LogReads()[0].Lsp(), LSP_RELEASE);
    EXPECT_EQ(Errors(), (std::vector<std::string>{
                            "Failed to read log page 0x04 : a size of 0 bytes is not a whole number of dwords",
                            "Failed to read log page 0x0D : a size of 0 bytes is not a whole number of dwords"}));
}

// Every refused page is logged in the one form of the dispatcher, the
// Persistent Event Log's header included.
TEST_F(LogPage, DecoderThatRefusesAShortPageFailsWithOneLineAndNoDump) {
    const struct {
        unsigned int logId;
        const char* setting;
        unsigned int size;
        const char* line;
    } cases[] = {
        {0x03, "03h", 256, "Failed to read log page 0x03 : 256 bytes read, 512 needed"},
        {0x0D, "0Dh", 256, "Failed to read log page 0x0D : 256 bytes read, 512 needed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        log_.Clear();
        info_ = Json::Value();
        Want({c.setting}, true);
        // Each page is registered with 512 bytes but only 256 are asked for, so its decoder sees a
        // short page. The 0Dh data is registered under the LSP of its page read.
        drive_.SetLogPage(static_cast<uint8_t>(c.logId), ByteBuilder(512).Le8(0, 0x11).Le64(8, 512).Bytes(),
                          c.logId == 0x0D ? LSP_ESTABLISH : 0);

        EXPECT_EQ(Get(c.logId, c.size), 1);

        EXPECT_EQ(Errors(), std::vector<std::string>{c.line});
        // The decoder's refusal also suppresses the dump, even with "log hex data" on.
        EXPECT_FALSE(info_.isMember("raw hex data"));
        EXPECT_FALSE(info_["nvme"].isMember("parameters"));
    }
}

TEST_F(LogPage, ExceptionOfADecoderIsLoggedAndFailsThePage) {
    // A dictionary without the decoder's second name: the first entry stays.
    const auto removed = *PARAMETER_INFO.find("Firmware Pending Slot");
    PARAMETER_INFO.erase(removed.first);
    Want({"03h"}, true);
    drive_.SetLogPage(0x03, ByteBuilder(512).Le8(0, 0x12).Bytes());

    const int result = Get(0x03, 512);
    // Restored straight after the call and before any assertion, so the suite-wide dictionary is
    // whole again for later tests whatever happens below.
    PARAMETER_INFO.insert(removed);

    EXPECT_EQ(result, 1);
    EXPECT_EQ(Errors(), std::vector<std::string>{
                            "Failed to read log page 0x03 : Parameter 'Firmware Pending Slot' not in parameter descriptions"});
    // The parameter decoded before the exception stays in info_. Byte 0 of 0x12 gives an Active
    // Slot of 2.
    EXPECT_EQ(info_["nvme"]["parameters"]["Firmware Active Slot"]["value"].asString(), "2");
    EXPECT_FALSE(info_.isMember("raw hex data"));
}

// ---------------------------------------------------------------------------
// Persistent Event Log: release, establish and read, release
// ---------------------------------------------------------------------------
// A Persistent Event Log header without events and with `totalLength` as its
// Total Log Length.
std::vector<uint8_t> EventLog(uint32_t size, uint64_t totalLength) {
    // Bytes 4 to 7 stay zero, and the Total Log Length is the little-endian 64-bit value at bytes
    // 8 to 15.
    return ByteBuilder(size).Le32(4, 0).Le64(8, totalLength).Bytes();
}

TEST_F(LogPage, PersistentEventLogIsReadInsideAContext) {
    Want({"0Dh"});
    // Two registrations, told apart by LSP: the page read gets 1024 bytes and each release read
    // gets 512.
    drive_.SetLogPage(0x0D, EventLog(1024, 1024), LSP_ESTABLISH);
    drive_.SetLogPage(0x0D, EventLog(512, 1024), LSP_RELEASE);

    ASSERT_EQ(Get(0x0D, 1024), 0);

    const auto reads = LogReads();
    ASSERT_EQ(reads.size(), 3u);
    // Expected order: release, establish and read, release.
    const uint8_t lsps[] = {reads[0].Lsp(), reads[1].Lsp(), reads[2].Lsp()};
    EXPECT_THAT(lsps, ElementsAre(LSP_RELEASE, LSP_ESTABLISH, LSP_RELEASE));
    // Each context read takes 512 bytes into its own buffer, while the page read uses the
    // requested size.
    EXPECT_EQ(reads[0].dataLength, 512u);
    EXPECT_EQ(reads[1].dataLength, 1024u);
    EXPECT_EQ(reads[2].dataLength, 512u);
    EXPECT_NE(reads[0].addr, reads[1].addr);  // the context reads do not touch the page
    ASSERT_EQ(Commands().size(), 3u);
    for (const auto& record : Commands()) EXPECT_EQ(record["admin command"].asString(), "Get Log Page 0x0D");
    EXPECT_EQ(commandTimes_.size(), 3u);
}

TEST_F(LogPage, PersistentEventLogStopsAtTheFirstFailedRead) {
    const struct {
        const char* label;
        // ScriptLogPage hands out these answers to successive release reads.
        std::vector<Answer> release;  // answers of the two release reads, in turn
        Answer establish;
        std::size_t sent;
    } cases[] = {
        {"first release", {Answer::Errno(EIO)}, Answer::Data(EventLog(1024, 1024)), 1},
        {"establish and read", {Answer::Success()}, Answer::Status(0x4109), 2},
        {"last release", {Answer::Success(), Answer::Errno(EBUSY)}, Answer::Data(EventLog(1024, 1024)), 3},
    };
    Want({"0Dh"}, true);
    for (const auto& c : cases) {
        // Each case has its own controller and routing, so scripted answers are not used up by an
        // earlier case, and drive.Commands() counts that case alone.
        vorn_test::SimulatedNvmeController drive;
        vorn_test::ScopedIoctl seam(drive);
        drive.ScriptLogPage(0x0D, c.release, LSP_RELEASE);
        drive.SetLogPage(0x0D, c.establish, LSP_ESTABLISH);
        info_ = Json::Value();

        // In every case the page fails and nothing is sent after the first failed read. When the
        // establish read fails, even the closing release is skipped, which gives 2 commands.
        EXPECT_EQ(Get(0x0D, 1024), 1) << c.label;

        EXPECT_EQ(drive.Commands().size(), c.sent) << c.label;
        // One record for each command sent, the failed one included.
        EXPECT_EQ(Commands().size(), c.sent) << c.label;
        EXPECT_FALSE(info_.isMember("raw hex data")) << c.label;
    }
}

// ---------------------------------------------------------------------------
// Hex dump lengths
// ---------------------------------------------------------------------------
Json::Value WithTotalErrors(const char* text) {
    Json::Value info;
    info["nvme"]["parameters"]["Total Errors"]["value"] = text;
    return info;
}

TEST(LogPageDumpLength, ErrorInformationShowsTheCountedEntries) {
    // The expected length is 8 + 64 × Total Errors, capped at the bytes read. "2" gives 136, "4"
    // gives 264 capped to 256, and "1,000" is parsed with its group commas to give 64008. The
    // 64-bit maximum caps without wrapping.
    const struct {
        const char* totalErrors;
        uint32_t bytesRead;
        uint32_t length;
    } cases[] = {
        {"0", 256, 8},
        {"2", 256, 136},
        {"4", 256, 256},  // 264 capped at the bytes read
        {"256", 16384, 16384},
        {"1,000", 65536, 64008},
        {"18,446,744,073,709,551,615", 16384, 16384},  // no wrap
    };
    const std::vector<unsigned char> page(65536);
    for (const auto& c : cases) {
        EXPECT_EQ(vorn::LogPageDumpLength(0x01, WithTotalErrors(c.totalErrors), page.data(), c.bytesRead), c.length)
            << c.totalErrors;
    }
}

TEST(LogPageDumpLength, TotalErrorsThatIsNoNumberIsAFailure) {
    const std::vector<unsigned char> page(256);
    // The texts refused are: empty, letters, trailing letters, a sign, a leading space, a
    // fraction, and a value too large for 64 bits.
    for (const char* text : {"", "abc", "12abc", "-1", " 5", "1.5", "99999999999999999999999"}) {
        EXPECT_THROW(vorn::LogPageDumpLength(0x01, WithTotalErrors(text), page.data(), 256), vorn::VornError) << text;
    }
    // A missing "Total Errors" also throws.
    EXPECT_THROW(vorn::LogPageDumpLength(0x01, Json::Value(), page.data(), 256), vorn::VornError);
}

TEST(LogPageDumpLength, PersistentEventLogShowsItsTotalLogLength) {
    // The expected length is the smaller of the 64-bit Total Log Length and the bytes read. 2^32 +
    // 16 caps at 4096 rather than giving 16.
    const struct {
        uint64_t totalLength;
        uint32_t bytesRead;
        uint32_t length;
    } cases[] = {
        {1024, 4096, 1024},
        {8192, 4096, 4096},
        {(uint64_t{1} << 32) + 16, 4096, 4096},  // 64 bits: not the low 16
        {0, 4096, 0},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> page = EventLog(4096, c.totalLength);
        EXPECT_EQ(vorn::LogPageDumpLength(0x0D, Json::Value(), page.data(), c.bytesRead), c.length) << c.totalLength;
    }
    // Total Log Length not read: the bytes read.
    const std::vector<uint8_t> page = EventLog(16, 0);
    // The 16-byte header is only 12 bytes read, so the Total Log Length at bytes 8 to 15 is
    // incomplete and the bytes read are used.
    EXPECT_EQ(vorn::LogPageDumpLength(0x0D, Json::Value(), page.data(), 12), 12u);
    // Pages other than 01h and 0Dh always dump the bytes read.
    EXPECT_EQ(vorn::LogPageDumpLength(0x02, Json::Value(), page.data(), 16), 16u);
}

TEST_F(LogPage, ErrorInformationDumpEndsAfterTheCountedEntries) {
    // Four entries (ELPE 3), the first and the third used: "Total Errors" is 2.
    idctrl_.U8(IDCTRL::ELPE, 3);
    drive_.SetLogPage(0x01, ByteBuilder(256).Le64(0, 7).Le64(128, 5).Bytes());
    info_["nvme"]["parameters"]["Total Errors"]["value"] = "2";  // as the page's decoder counts it
    Want({"01h"}, true);

    ASSERT_EQ(Get(0x01, 256), 0);

    ASSERT_EQ(Dump("log page 0x01").size(), DumpLines(2 * 64 + 8));
    EXPECT_THAT(Dump("log page 0x01")[8].asString(), StartsWith("0x0080  |  05 00 00 00 00 00 00 00  |  .. .."));
}

TEST_F(LogPage, PersistentEventLogDumpEndsAtItsTotalLogLength) {
    const struct {
        uint64_t totalLength;
        uint64_t dumped;
    } cases[] = {{512, 512}, {4096, 1024}, {(uint64_t{1} << 32) + 512, 1024}};
    Want({"0Dh"}, true);
    for (const auto& c : cases) {
        // Registering again replaces the previous case's page.
        drive_.SetLogPage(0x0D, EventLog(1024, c.totalLength), LSP_ESTABLISH);

        ASSERT_EQ(Get(0x0D, 1024), 0) << c.totalLength;

        EXPECT_EQ(Dump("log page 0x0D").size(), DumpLines(c.dumped)) << c.totalLength;
    }
}

}  // namespace
