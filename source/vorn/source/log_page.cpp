#include "log_page.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <vector>

#include "decode_table.h"
#include "log_page_error.h"
#include "log_page_firmware_effects.h"
#include "log_page_persistent_event.h"
#include "log_page_self_test.h"
#include "log_page_smart.h"
#include "nvme_admin_command.h"
#include "vorn_log.h"

namespace vorn {

namespace {

constexpr unsigned short GET_LOG_PAGE_OPCODE = 0x02;
constexpr unsigned int ERROR_INFORMATION_LOG = 0x01;
constexpr unsigned int PERSISTENT_EVENT_LOG = 0x0D;

// Log Specific Field values of the Persistent Event Log (NVMe 1.4, Figure 107).
constexpr unsigned char LSP_NONE = 0;
constexpr unsigned char LSP_ESTABLISH_CONTEXT_AND_READ = 1;
constexpr unsigned char LSP_RELEASE_CONTEXT = 2;
// A Release Context read transfers the 512-byte log header, which is not used.
constexpr unsigned int CONTEXT_LENGTH = 512;

// Error Information log entries and the bytes its hex dump adds after them.
constexpr uint64_t ERROR_ENTRY_LENGTH = 64;
constexpr uint64_t ERROR_DUMP_EXTRA = 8;
// Total Log Length of the Persistent Event Log header (NVMe 1.4, Figure 206).
constexpr std::size_t TOTAL_LOG_LENGTH_OFFSET = 8;

std::string PageName(unsigned int logId) { return ToHexString(logId, 2); }

// "read log page 02h": the two hexadecimal digits without "0x".
std::string ReadSetting(unsigned int logId) { return "read log page " + PageName(logId).substr(2) + "h"; }

using Decoder = int (*)(Json::Value& info, const unsigned char* page, const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl,
                        uint32_t bytesRead);

// The buffer holds at least sizeof(Page) bytes, so the typed pointer always
// covers a whole structure; bytesRead says how much of it the drive filled.
template <typename Page,
          int (*Convert)(Json::Value&, const Page*, const VORN_NVME_IDENTIFY_CONTROLLER_DATA&, uint32_t)>
int DecodeAs(Json::Value& info, const unsigned char* page, const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl,
             uint32_t bytesRead) {
    return Convert(info, reinterpret_cast<const Page*>(page), idctrl, bytesRead);
}

struct PageDecoder {
    unsigned int logId;
    std::size_t structureSize;
    Decoder decode;
};

// The pages that have a decoder; every other page is only read (and dumped).
const PageDecoder DECODERS[] = {
    {0x01, sizeof(VORN_NVME_LOGPAGE_01_DATA), DecodeAs<VORN_NVME_LOGPAGE_01_DATA, ConvertLogPage1>},
    {0x02, sizeof(VORN_NVME_LOGPAGE_02_DATA), DecodeAs<VORN_NVME_LOGPAGE_02_DATA, ConvertLogPage2>},
    {0x03, sizeof(VORN_NVME_LOGPAGE_03_DATA), DecodeAs<VORN_NVME_LOGPAGE_03_DATA, ConvertLogPage3>},
    {0x05, sizeof(VORN_NVME_LOGPAGE_05_DATA), DecodeAs<VORN_NVME_LOGPAGE_05_DATA, ConvertLogPage5>},
    {0x06, sizeof(VORN_NVME_LOGPAGE_06_DATA), DecodeAs<VORN_NVME_LOGPAGE_06_DATA, ConvertLogPage6>},
    {0x0D, sizeof(VORN_NVME_LOGPAGE_0D_DATA), DecodeAs<VORN_NVME_LOGPAGE_0D_DATA, ConvertLogPage0D>},
};

const PageDecoder* FindDecoder(unsigned int logId) {
    for (const PageDecoder& decoder : DECODERS) {
        if (decoder.logId == logId) return &decoder;
    }
    return nullptr;
}

// One Get Log Page command of a page's read.
struct PageRead {
    unsigned int size;
    unsigned char* buffer;
    unsigned char lsp;
};

// Reads the page into `page`. The Persistent Event Log is read inside a
// reporting context: release any context left open, establish a new one while
// reading, release it again. The first failed read ends the sequence.
int ReadPage(unsigned int logId, unsigned int size, NVME_ID fd, unsigned char* page, unsigned char* context,
             Json::Value& commands, Json::Value& commandTimes) {
    if (logId != PERSISTENT_EVENT_LOG) {
        return ReadLogPage(logId, size, fd, page, commands, commandTimes, LSP_NONE) != 0 ? 1 : 0;
    }
    const PageRead reads[] = {{CONTEXT_LENGTH, context, LSP_RELEASE_CONTEXT},
                              {size, page, LSP_ESTABLISH_CONTEXT_AND_READ},
                              {CONTEXT_LENGTH, context, LSP_RELEASE_CONTEXT}};
    for (const PageRead& read : reads) {
        if (ReadLogPage(logId, read.size, fd, read.buffer, commands, commandTimes, read.lsp) != 0) return 1;
    }
    return 0;
}

// The entries the Error Information decoder counted, from its "Total Errors".
uint64_t TotalErrors(const Json::Value& info) {
    const std::string value = info["nvme"]["parameters"]["Total Errors"]["value"].asString();
    std::string digits = value;
    RemoveCommas(digits);
    uint64_t count = 0;
    const char* end = digits.data() + digits.size();
    const auto parsed = std::from_chars(digits.data(), end, count, 10);
    if (digits.empty() || parsed.ec != std::errc() || parsed.ptr != end) {
        throw VornError("Total Errors '" + value + "' is not a number");
    }
    return count;
}

}  // namespace

int ReadLogPage(unsigned int logId, unsigned int size, NVME_ID fd, unsigned char* buffer,
                Json::Value& metadataCommands, Json::Value& commandTimes, unsigned char lsp) {
    // NUMD is a 0's based dword count: a size below one dword would wrap it
    // and ask the drive for far more than the buffer holds.
    if (size < 4 || size % 4 != 0) {
        VLOG_ERROR(LogPageFailurePrefix(logId) + "a size of " + std::to_string(size) +
                   " bytes is not a whole number of dwords");
        return EINVAL;
    }
    if (buffer == nullptr) {
        VLOG_ERROR(LogPageFailurePrefix(logId) + "no buffer for " + std::to_string(size) + " bytes");
        return EINVAL;
    }
    // A short transfer must not leave older bytes behind.
    std::memset(buffer, 0, size);
    const uint32_t numd = size / 4 - 1;
    const uint32_t cdw10 = (logId & 0xFFu) | ((lsp & 0x0Fu) << 8) | ((numd & 0xFFFFu) << 16);
    const uint32_t cdw11 = numd >> 16;
    return NvmeAdminCommand(fd, "Get Log Page " + PageName(logId), metadataCommands, commandTimes,
                            GET_LOG_PAGE_OPCODE, ALL_NAMESPACES, cdw10, cdw11, 0, 0, 0, 0, buffer, nullptr, size,
                            false);
}

int GetLogPage(unsigned int logId, unsigned int size, NVME_ID fd, Json::Value& info, Json::Value& commandTimes,
               const Json::Value& settings, const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl) {
    const std::string failure = LogPageFailurePrefix(logId);
    bool wanted = false;
    if (RunGuarded(failure, [&]() { wanted = settings[ReadSetting(logId)].asBool(); return 0; }) != 0) return 1;
    if (!wanted) return 0;

    // Never smaller than the decoder's structure, and all zero before the
    // drive writes to it: ReadLogPage zero-fills the bytes it reads into (a
    // buffer of megabytes is not zeroed twice), the rest is zeroed here. A
    // buffer that cannot be allocated is not caught here: it ends the reading.
    const PageDecoder* decoder = FindDecoder(logId);
    const std::size_t length = std::max<std::size_t>(size, decoder ? decoder->structureSize : 0);
    const std::unique_ptr<unsigned char[]> page(new unsigned char[length]);
    std::memset(page.get() + size, 0, length - size);
    std::vector<unsigned char> context(logId == PERSISTENT_EVENT_LOG ? CONTEXT_LENGTH : 0);

    return RunGuarded(failure, [&]() {
        Json::Value& commands = MetadataCommands(info);
        if (ReadPage(logId, size, fd, page.get(), context.data(), commands, commandTimes) != 0) return 1;
        // A decoder that refuses its page has logged why: no dump.
        if (decoder != nullptr && decoder->decode(info, page.get(), idctrl, size) != 0) return 1;
        if (settings["log hex data"].asBool()) {
            FormatHexData(page.get(), LogPageDumpLength(logId, info, page.get(), size),
                          info["raw hex data"]["log page " + PageName(logId)]);
        }
        return 0;
    });
}

uint32_t LogPageDumpLength(unsigned int logId, const Json::Value& info, const unsigned char* page,
                           uint32_t bytesRead) {
    uint64_t length = bytesRead;
    if (logId == ERROR_INFORMATION_LOG) {
        const uint64_t entries = TotalErrors(info);
        const uint64_t mostEntries = (UINT64_MAX - ERROR_DUMP_EXTRA) / ERROR_ENTRY_LENGTH;
        length = entries > mostEntries ? UINT64_MAX : entries * ERROR_ENTRY_LENGTH + ERROR_DUMP_EXTRA;
    } else if (logId == PERSISTENT_EVENT_LOG && bytesRead >= TOTAL_LOG_LENGTH_OFFSET + 8) {
        length = LittleEndianAt(page, bytesRead, TOTAL_LOG_LENGTH_OFFSET, 8);
    }
    return static_cast<uint32_t>(std::min<uint64_t>(length, bytesRead));
}

}  // namespace vorn
