/*
 * Assembles a Persistent Event Log page in one growing buffer. The header setters write at the
 * PERSISTENT_EVENT_LOG offsets, and each event is built in its own ByteBuilder and copied in at
 * next_, which then moves on by the event's declared length. Bytes() fills TNEV and TLL into a
 * copy, so events can still be added after a call. DecodeEventLog runs a finished page through
 * vorn::ConvertLogPage0D.
 */
#include "event_log_builder.h"

#include <algorithm>

#include "byte_builder.h"
#include "log_page_persistent_event.h"
#include "raw_page.h"

namespace vorn_test {

namespace {

using namespace PERSISTENT_EVENT_LOG;

void PutLe(std::vector<uint8_t>& bytes, std::size_t offset, uint64_t value, std::size_t width) {
    // Using at() makes a field that would pass the buffer's end throw std::out_of_range.
    for (std::size_t i = 0; i < width; ++i) bytes.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

// An event-less page is just the HEADER_LENGTH zero bytes.
EventLogBuilder::EventLogBuilder() : bytes_(HEADER_LENGTH, 0) {}

EventLogBuilder& EventLogBuilder::Timestamp(uint64_t ms) {
    PutLe(bytes_, TIMESTAMP, ms, 8);
    return *this;
}

// Power on hours is a 16-byte field, written as two 8-byte halves.
EventLogBuilder& EventLogBuilder::PowerOnHours(uint64_t low, uint64_t high) {
    PutLe(bytes_, POWER_ON_HOURS, low, 8);
    PutLe(bytes_, POWER_ON_HOURS + 8, high, 8);
    return *this;
}

EventLogBuilder& EventLogBuilder::PowerCycles(uint64_t count) {
    PutLe(bytes_, POWER_CYCLE_COUNT, count, 8);
    return *this;
}

EventLogBuilder& EventLogBuilder::Supports(uint8_t type) {
    // Sets bit type%8 of byte type/8: type 0x05 sets bit 5 of the first byte, and type 0x0D sets
    // bit 5 of the second.
    bytes_.at(SUPPORTED_EVENTS + type / 8) |= static_cast<uint8_t>(1u << (type % 8));
    return *this;
}

EventLogBuilder& EventLogBuilder::TotalEvents(uint32_t count) {
    totalEvents_ = count;
    return *this;
}

EventLogBuilder& EventLogBuilder::TotalLength(uint64_t length) {
    totalLength_ = length;
    return *this;
}

EventLogBuilder& EventLogBuilder::Event(uint8_t type, const std::vector<uint8_t>& data, uint64_t timestamp,
                                        uint16_t controller) {
    EventHeader header;
    header.type = type;
    header.timestamp = timestamp;
    header.controller = controller;
    return EventWith(header, {}, data);
}

EventLogBuilder& EventLogBuilder::EventWith(const EventHeader& header, const std::vector<uint8_t>& vendor,
                                            const std::vector<uint8_t>& data) {
    // EHL counts the header bytes after the first three, so the default 21 gives a 24-byte header.
    const std::size_t headerLength = header.ehl + 3u;
    // An explicit el is kept even when it disagrees with the bytes given, so a test can declare a
    // wrong length. next_ then moves by this declared length, not by the bytes written.
    const uint16_t el = header.el.value_or(static_cast<uint16_t>(vendor.size() + data.size()));
    const std::size_t length = headerLength + vendor.size() + data.size();
    // The buffer is never shorter than EVENT_HEADER_LENGTH, so the fixed fields, the last of which
    // ends at byte 24, always fit even with a small EHL and no contents.
    ByteBuilder event(std::max(length, EVENT_HEADER_LENGTH));
    event.Le8(0, header.type)
        .Le8(2, header.ehl)
        .Le16(4, header.controller)
        .Le64(6, header.timestamp)
        .Le16(20, header.vsil)
        .Le16(22, el);
    // Behind a header shorter than its fields, the bytes that follow overwrite them.
    event.Raw(headerLength, vendor).Raw(headerLength + vendor.size(), data);
    // With a declared length shorter than the contents, the next event starts inside this one and
    // overwrites its tail. With a longer one, the gap up to the next event is zero-filled when
    // that event is put.
    Put(event.Bytes());
    next_ += headerLength + el;
    ++events_;
    return *this;
}

EventLogBuilder& EventLogBuilder::Append(const std::vector<uint8_t>& bytes) {
    Put(bytes);
    next_ += bytes.size();
    return *this;
}

void EventLogBuilder::Put(const std::vector<uint8_t>& bytes) {
    // The buffer grows with zeros only as far as the bytes being written, so a last event's
    // oversize EL adds no trailing bytes.
    if (bytes_.size() < next_ + bytes.size()) bytes_.resize(next_ + bytes.size(), 0);
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(next_));
}

std::vector<uint8_t> EventLogBuilder::Bytes() const {
    std::vector<uint8_t> page = bytes_;
    // Counts are filled into the copy only, so repeated calls do not disturb the builder. TNEV
    // defaults to the events added through Event and EventWith; Append does not count.
    PutLe(page, TNEV, totalEvents_.value_or(static_cast<uint32_t>(events_)), 4);
    // TLL defaults to the whole page, header included, so an empty builder reports 512.
    PutLe(page, TLL, totalLength_.value_or(page.size()), 8);
    return page;
}

std::vector<uint8_t> HardwareErrorData(uint16_t code, const std::vector<uint8_t>& information) {
    // Bytes 2-3 are the reserved pair and stay zero. The information starts at byte 4.
    return ByteBuilder(4 + information.size()).Le16(0, code).Raw(4, information).Bytes();
}

std::vector<uint8_t> InformationWord(uint16_t word) { return ByteBuilder(2).Le16(0, word).Bytes(); }

std::vector<uint8_t> PcieErrorInfo(uint16_t deviceStatus, uint16_t aerSupported, uint32_t aerStatus) {
    // Bytes 4-15 stay zero.
    return ByteBuilder(20).Le16(0, deviceStatus).Le16(2, aerSupported).Le32(16, aerStatus).Bytes();
}

int DecodeEventLog(const std::vector<uint8_t>& page, uint32_t bytesRead, Json::Value& info) {
    // One structure for every call: 256 KiB anew each time costs more than
    // decoding a small page.
    static RawPage<VORN_NVME_LOGPAGE_0D_DATA> data({}, 0);
    // Refill replaces the shared structure's contents with this page for each call.
    data.Refill(page, bytesRead);
    // The decoder gets a default-constructed Identify Controller structure, not the one of any
    // drive.
    const VORN_NVME_IDENTIFY_CONTROLLER_DATA idctrl;
    return vorn::ConvertLogPage0D(info, data.Get(), idctrl, bytesRead);  // as the caller says, even beyond the page
}

}  // namespace vorn_test
