// One log page decoder (LOG_ID, set by CMake) fed any bytes and any size: as
// a drive answers Get Log Page through GetLogPage on the simulated controller,
// or handed to the decoder directly with the bytes past those read poisoned,
// so that a decoder reading beyond them is reported at once.
//
// Input: flags, size, Identify Controller patches (fuzz_support.h), then the
// log as the drive holds it. Flags: bit 0 "log hex data"; bit 1 the decoder
// directly; bits 3:2 the size: 0 the size a reading passes (from the Identify
// Controller data), 2 the input's size and the command fails with an NVMe
// status, otherwise the input's size. A log shorter than the size is a drive
// that returns fewer bytes than asked for.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "log_page.h"
#include "log_page_error.h"
#include "log_page_firmware_effects.h"
#include "log_page_persistent_event.h"
#include "log_page_self_test.h"
#include "log_page_smart.h"
#include "raw_page.h"
#include "simulated_controller.h"
#include "vorn.h"

#ifndef LOG_ID
#error "LOG_ID must name the log page"
#endif

namespace {

using Identify = VORN_NVME_IDENTIFY_CONTROLLER_DATA;

// The size a reading asks for (GetNvmeInfo).
uint64_t ErrorLogSize(const Identify& id) { return (uint64_t{id.U8(IDCTRL::ELPE)} + 1) * 64; }
uint64_t PersistentEventLogSize(const Identify& id) { return uint64_t{id.U32(IDCTRL::PELS)} * 64 * 1024; }
template <uint64_t Bytes>
uint64_t Fixed(const Identify&) { return Bytes; }

template <typename Structure, int (*Decode)(Json::Value&, const Structure*, const Identify&, uint32_t),
          uint64_t (*ReadingSize)(const Identify&)>
struct PageOf {
    using Data = Structure;
    static int Convert(Json::Value& info, const Data* page, const Identify& id, uint32_t bytesRead) {
        return Decode(info, page, id, bytesRead);
    }
    static uint64_t Size(const Identify& id) { return ReadingSize(id); }
};

template <unsigned int Id>
struct Page;
template <>
struct Page<0x01> : PageOf<VORN_NVME_LOGPAGE_01_DATA, vorn::ConvertLogPage1, ErrorLogSize> {};
template <>
struct Page<0x02> : PageOf<VORN_NVME_LOGPAGE_02_DATA, vorn::ConvertLogPage2, Fixed<512>> {};
template <>
struct Page<0x03> : PageOf<VORN_NVME_LOGPAGE_03_DATA, vorn::ConvertLogPage3, Fixed<512>> {};
template <>
struct Page<0x05> : PageOf<VORN_NVME_LOGPAGE_05_DATA, vorn::ConvertLogPage5, Fixed<4096>> {};
template <>
struct Page<0x06> : PageOf<VORN_NVME_LOGPAGE_06_DATA, vorn::ConvertLogPage6, Fixed<564>> {};
template <>
struct Page<0x0D> : PageOf<VORN_NVME_LOGPAGE_0D_DATA, vorn::ConvertLogPage0D, PersistentEventLogSize> {};

using ThisPage = Page<LOG_ID>;

// The largest size the target asks for: a little more than the page's
// structure, beyond which nothing new happens (a reading asks for PELS x 64 KiB
// of the Persistent Event Log, which a drive may set to anything).
constexpr uint32_t MAX_SIZE = sizeof(ThisPage::Data) + 4096;
// The hex dump of the largest pages (thousands of lines) would slow the target
// down tenfold; it is fuzzed up to this size.
constexpr uint32_t MAX_HEX_DUMP_SIZE = 64 * 1024;

void DecodeDirectly(const Identify& idctrl, const std::vector<uint8_t>& log, uint32_t size) {
    const std::size_t bytesRead = std::min<std::size_t>({size, log.size(), sizeof(ThisPage::Data)});
    vorn_test::RawPage<ThisPage::Data> page(log, bytesRead);
    Json::Value info;
    const int result = ThisPage::Convert(info, page.Get(), idctrl, page.BytesRead());
    if (result != 0 && result != 1) vorn_fuzz::Fail("the decoder returned " + std::to_string(result));
    vorn_fuzz::CheckDocument(info);
}

void ReadAndDecode(const Identify& idctrl, std::vector<uint8_t> log, uint32_t size, bool logHexData, bool fail) {
    vorn_test::SimulatedNvmeController drive;
    if (fail) {
        drive.SetLogPage(LOG_ID, vorn_test::Answer::Status(0x4109), LOG_ID == 0x0D ? 1 : 0);
    } else {
        drive.SetLogPage(LOG_ID, std::move(log), LOG_ID == 0x0D ? 1 : 0);  // 0Dh: Establish Context and Read
    }
    if (LOG_ID == 0x0D) drive.SetLogPage(LOG_ID, vorn_test::Answer::Success(), 2);  // Release Context
    vorn_test::ScopedIoctl seam(drive);

    const std::string key = "read log page " + vorn::ToHexString(static_cast<uint8_t>(LOG_ID), 2).substr(2) + "h";
    const Json::Value settings = vorn_fuzz::SettingsWith(key, logHexData);
    Json::Value info;
    Json::Value commandTimes(Json::arrayValue);
    const int result = vorn::GetLogPage(LOG_ID, size, vorn_fuzz::FUZZ_FD, info, commandTimes, settings, idctrl);
    if (result != 0 && result != 1) vorn_fuzz::Fail("GetLogPage returned " + std::to_string(result));
    if (fail && !drive.Commands().empty() && result != 1) vorn_fuzz::Fail("a failed read was not reported");
    vorn_fuzz::CheckDocument(info);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    vorn_fuzz::SetUpOnce();
    vorn_fuzz::FuzzReader input(bytes, size);
    const uint8_t flags = input.U8();
    const uint32_t givenSize = input.U32() % (MAX_SIZE + 1);
    const Identify idctrl = vorn_fuzz::ReadIdentifyWithPatches(input);
    const std::vector<uint8_t> log = input.Rest();

    const unsigned int sizeMode = (flags >> 2) & 3u;
    const uint32_t pageSize =
        sizeMode == 0 ? static_cast<uint32_t>(std::min<uint64_t>(ThisPage::Size(idctrl), MAX_SIZE)) : givenSize;
    if ((flags & 2u) != 0) {
        DecodeDirectly(idctrl, log, pageSize);
    } else {
        ReadAndDecode(idctrl, log, pageSize, (flags & 1u) != 0 && pageSize <= MAX_HEX_DUMP_SIZE, sizeMode == 2);
    }
    return 0;
}
