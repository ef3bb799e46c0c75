// Persistent Event Log pages (log page 0Dh) for tests: a 512-byte header and
// events appended back to back, and the decoding of such a page as the log
// page dispatcher lends it.
//
//   std::vector<uint8_t> page = vorn_test::EventLogBuilder()
//       .Timestamp(1709647629042)
//       .Supports(0x05)
//       .Event(0x05, vorn_test::HardwareErrorData(1, vorn_test::PcieErrorInfo(0x9, 1, 0x41)))
//       .Bytes();                           // TNEV and TLL as built, unless set
//
// An event gets the standard 24-byte header (EHL 21), no vendor specific
// information and EL = its data length; EventWith() sets every header field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <json/json.h>

#include "log_page_persistent_event.h"

namespace vorn_test {

// The header fields of one event; lengths as the drive reports them.
struct EventHeader {
    uint8_t type = 0;
    uint8_t ehl = 21;  // the header occupies EHL + 3 bytes
    uint16_t controller = 0;
    uint64_t timestamp = 0;
    uint16_t vsil = 0;
    std::optional<uint16_t> el;  // default: the vendor information and data as given
};

class EventLogBuilder {
public:
    EventLogBuilder();

    EventLogBuilder& Timestamp(uint64_t ms);
    EventLogBuilder& PowerOnHours(uint64_t low, uint64_t high = 0);
    EventLogBuilder& PowerCycles(uint64_t count);
    // Sets the Supported Events Bitmap bit of the event type.
    EventLogBuilder& Supports(uint8_t type);
    // Override the counts the builder keeps.
    EventLogBuilder& TotalEvents(uint32_t count);
    EventLogBuilder& TotalLength(uint64_t length);

    // An event with the standard header.
    EventLogBuilder& Event(uint8_t type, const std::vector<uint8_t>& data = {}, uint64_t timestamp = 0,
                           uint16_t controller = 0);
    // An event with the given header at the end of the previous event (EHL + 3
    // + EL after its start): the header fields, filler up to EHL + 3 bytes, the
    // vendor specific information and the data. Behind an EHL below 21 these
    // overlap the header fields, as the next event may.
    EventLogBuilder& EventWith(const EventHeader& header, const std::vector<uint8_t>& vendor,
                               const std::vector<uint8_t>& data);
    // Raw bytes at the end of the previous event.
    EventLogBuilder& Append(const std::vector<uint8_t>& bytes);

    // The page: TNEV the events added, TLL the bytes built, unless overridden.
    // It ends with the last event's data, or its 24 header bytes if they reach further.
    std::vector<uint8_t> Bytes() const;
    std::size_t EventCount() const { return events_; }

private:
    void Put(const std::vector<uint8_t>& bytes);

    std::vector<uint8_t> bytes_;
    std::size_t next_ = PERSISTENT_EVENT_LOG::HEADER_LENGTH;  // where the next event starts
    std::size_t events_ = 0;
    std::optional<uint32_t> totalEvents_;
    std::optional<uint64_t> totalLength_;
};

// Event data of a hardware error event (type 05h): the code, two reserved
// bytes, then the additional information.
std::vector<uint8_t> HardwareErrorData(uint16_t code, const std::vector<uint8_t>& information = {});
// The 16-bit information word of hardware error codes 4, 6 and 0Ah.
std::vector<uint8_t> InformationWord(uint16_t word);
// The 20-byte PCIe error information block of hardware error codes 1 to 3.
std::vector<uint8_t> PcieErrorInfo(uint16_t deviceStatus, uint16_t aerSupported, uint32_t aerStatus);

// Decodes `page` as the dispatcher lends it (in one RawPage for all calls:
// zero-filled, the bytes after those read poisoned under AddressSanitizer),
// passing `bytesRead` on as given. Returns vorn::ConvertLogPage0D's result; `info` gets the document.
int DecodeEventLog(const std::vector<uint8_t>& page, uint32_t bytesRead, Json::Value& info);
inline int DecodeEventLog(const std::vector<uint8_t>& page, Json::Value& info) {
    return DecodeEventLog(page, static_cast<uint32_t>(page.size()), info);
}

}  // namespace vorn_test
