#include "log_page_persistent_event.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "decode_table.h"
#include "pcie_error_status.h"
#include "vorn_log.h"
#include "vorn_nvme.h"

namespace vorn {

namespace {

using namespace PERSISTENT_EVENT_LOG;

constexpr unsigned int PERSISTENT_EVENT_LOG_ID = 0x0D;

// Time stamps carry attributes above bit 47.
constexpr Field TIMESTAMP_MS = Bits(TIMESTAMP, 8, 0, 48);
constexpr uint64_t TIMESTAMP_MASK = (uint64_t{1} << 48) - 1;

constexpr uint8_t TIMESTAMP_CHANGE = 0x03;
constexpr uint8_t HARDWARE_ERROR = 0x05;
constexpr uint8_t THERMAL_EXCURSION = 0x0D;

// Whether `length` bytes at `offset` lie inside the first `size` bytes.
bool Fits(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

std::string Milliseconds(uint64_t ms) { return ToNumberString(static_cast<unsigned long long>(ms)) + " mS"; }

// Header parameters -----------------------------------------------------------

// The bytes of the page that were read; at least the header.
struct Header {
    const unsigned char* raw;
    std::size_t size;

    uint64_t Value(Field field) const { return FieldValue(raw, size, field); }
    std::string BigNumber(std::size_t offset) const {
        LittleEndianAt(raw, size, offset + 8, 8);  // throws unless all 16 bytes were read
        return ToBigNumberString(To128bitNumber(raw + offset));
    }
};

using HeaderRow = DecodeRow<Header>;
constexpr auto Always = vorn::Always<Header>;


// A Supported Events Bitmap bit: set when the event type `type` is supported.
constexpr Field Supports(uint8_t type) { return Bit(SUPPORTED_EVENTS, type); }

const HeaderRow HEADER_ROWS[] = {
    {"Total Events", Whole(TNEV, 4), Always, Plain},
    {"Power Cycle Count", Whole(POWER_CYCLE_COUNT, 8), Always, Number},
    {"Event Log Timestamp", TIMESTAMP_MS, Always, [](const Header&, uint64_t v) { return Milliseconds(v); }},
    {"Event Log Time", TIMESTAMP_MS, Always, [](const Header&, uint64_t v) { return MillisecondsToDate(v); }},
    {"Event Log Power On Hours", NO_FIELD, Always, [](const Header& h, uint64_t) { return h.BigNumber(POWER_ON_HOURS); }},
    {"SMART Snapshot Event Supported", Supports(0x01), Always, Supported},
    {"Firmware Commit Event Supported", Supports(0x02), Always, Supported},
    {"Timestamp Change Event Supported", Supports(0x03), Always, Supported},
    {"Power On/Reset Event Supported", Supports(0x04), Always, Supported},
    {"Hardware Error Event Supported", Supports(0x05), Always, Supported},
    {"Change Namespace Event Supported", Supports(0x06), Always, Supported},
    {"Format NVM Start Event Supported", Supports(0x07), Always, Supported},
    {"Format NVM Complete Event Supported", Supports(0x08), Always, Supported},
    {"Sanitize Start Event Supported", Supports(0x09), Always, Supported},
    {"Sanitize Complete Event Supported", Supports(0x0A), Always, Supported},
    {"Set Feature Event Supported", Supports(0x0B), Always, Supported},
    {"Telemetry Log Event Supported", Supports(0x0C), Always, Supported},
    {"Thermal Excursion Event Supported", Supports(0x0D), Always, Supported},
    {"Vendor Specific Event Supported", Supports(0xDE), Always, Supported},
    {"TCG Defined Event Supported", Supports(0xDF), Always, Supported},
};

// Counters and health of the events -------------------------------------------

// The counters, in the order they are written.
enum Counter {
    SUSPECT_EVENTS,
    CRITICAL_EVENTS,
    PCIE_CORRECTABLE,
    PCIE_FATAL,
    PCIE_NON_FATAL,
    LINK_STATUS_CHANGE,
    LINK_INACTIVE,
    CONTROLLER_FATAL,
    WRITE_FAULT,
    UNRECOVERED_READ,
    END_TO_END,
    MISCOMPARE,
    PERSISTENT_MEMORY_UNRELIABLE,
    VOLATILE_BACKUP_FAILED,
    MEDIA_READ_ONLY,
    NVM_SUBSYSTEM_UNRELIABLE,
    COUNTER_COUNT,
    NO_COUNTER = COUNTER_COUNT,
};

const char* const COUNTER_NAMES[COUNTER_COUNT] = {
    "Suspect Persistent Events",
    "Critical Persistent Events",
    "PCIe Correctable Errors",
    "PCIe Uncorrectable Fatal Errors",
    "PCIe Uncorrectable Non-fatal Errors",
    "PCIe Link Status Change Events",
    "PCIe Link Inactive Events",
    "Controller Fatal Events",
    "Write Fault Errors",
    "Unrecovered Read Errors",
    "End-to-end Check Errors",
    "Miscompare Errors",
    "Persistent Memory Unreliable Events",
    "Volatile Backup Memory Failure Events",
    "Media Read-only Events",
    "NVM Subsystem Unreliable Events",
};

using Counters = std::array<uint32_t, COUNTER_COUNT>;

// The health an event reports; a critical mark outranks a suspect one.
enum Mark { GOOD, SUSPECT, CRITICAL };

const char* const HEALTH_TEXTS[] = {"Good", "Suspect", "Critical"};

// One event while it is decoded: where it lies, and what it adds.
struct Event {
    const unsigned char* raw;
    std::size_t size;  // bytes read
    uint64_t start;    // of the event
    uint64_t data;     // of its event data
    std::string details;
    Mark mark = GOOD;
    Counters& counters;

    uint64_t HeaderField(std::size_t offset, std::size_t width) const {
        return LittleEndianAt(raw, size, start + offset, width);
    }
    uint64_t DataField(std::size_t offset, std::size_t width) const {
        return LittleEndianAt(raw, size, data + offset, width);
    }
    bool DataFits(uint64_t length) const { return Fits(data, length, size); }
    void Raise(Mark raised) { mark = std::max(mark, raised); }
    void Count(Counter counter) {
        if (counter != NO_COUNTER) ++counters[counter];
    }
};

// Hardware error events (type 05h) --------------------------------------------

// Event data of a hardware error: the code, two reserved bytes, then the
// additional information the code selects.
constexpr std::size_t ERROR_CODE = 0;
constexpr std::size_t ERROR_INFO = 4;
constexpr uint8_t CODE_ONLY = 2;
constexpr uint8_t INFO_WORD = ERROR_INFO + 2;
constexpr uint8_t PCIE_INFO = ERROR_INFO + PCIE_ERROR_INFO_LENGTH;

uint64_t InfoWord(const Event& e) { return e.DataField(ERROR_INFO, 2); }

struct Flag {
    unsigned int bit;
    const char* text;
    Counter counter;
    Mark mark;
};

// SMART errors (code 6): bits of the information word, tested in this order.
const Flag SMART_ERROR_BITS[] = {
    {5, "Persistent Memory Region Unreliable: ", PERSISTENT_MEMORY_UNRELIABLE, CRITICAL},
    {4, "Volatile Memory Backup Failed: ", VOLATILE_BACKUP_FAILED, CRITICAL},
    {3, "Media Read-only: ", MEDIA_READ_ONLY, CRITICAL},
    {2, "NVM Subsystem Unreliable: ", NVM_SUBSYSTEM_UNRELIABLE, CRITICAL},
    {1, "Exceeded Temperature Threshold: ", NO_COUNTER, GOOD},
    {0, "Available Spare Capacity Below Threshold: ", NO_COUNTER, CRITICAL},
};

struct MediaStatus {
    uint16_t first;
    uint16_t last;
    const char* text;
    Counter counter;
};

// Media and data integrity errors (code 0Ah), by the information word.
const MediaStatus MEDIA_STATUSES[] = {
    {0x80, 0x80, "Write fault: ", WRITE_FAULT},
    {0x81, 0x81, "Unrecovered read error: ", UNRECOVERED_READ},
    {0x82, 0x84, "End-to-end error: ", END_TO_END},
    {0x85, 0x85, "Miscompare error: ", MISCOMPARE},
};

void PcieCorrectable(Event& e) { e.details += pci_decode(e.raw + e.data + ERROR_INFO, true); }
void PcieUncorrectable(Event& e) { e.details += pci_decode(e.raw + e.data + ERROR_INFO, false); }
void LinkStatus(Event& e) { e.details += ToLowerHex(InfoWord(e)); }

void SmartErrors(Event& e) {
    const uint64_t word = InfoWord(e);
    for (const Flag& flag : SMART_ERROR_BITS) {
        if (((word >> flag.bit) & 1u) == 0) continue;
        e.details += flag.text;
        e.Count(flag.counter);
        e.Raise(flag.mark);
    }
}

void MediaErrors(Event& e) {
    const uint64_t status = InfoWord(e);
    for (const MediaStatus& known : MEDIA_STATUSES) {
        if (status < known.first || status > known.last) continue;
        e.details += known.text;
        e.Count(known.counter);
    }
}

struct HardwareError {
    uint16_t code;
    uint8_t dataLength;  // event data bytes the code reads
    const char* text;
    void (*more)(Event&);  // what follows the text, or null
    Counter counter;
    Mark mark;
};

// Hardware Error Event Codes; other codes show nothing and count nothing.
const HardwareError HARDWARE_ERRORS[] = {
    {1, PCIE_INFO, "PCIe Correctable Error<br>", PcieCorrectable, PCIE_CORRECTABLE, SUSPECT},
    {2, PCIE_INFO, "PCIe Uncorrectable Non-fatal Error<br>", PcieUncorrectable, PCIE_NON_FATAL, CRITICAL},
    {3, PCIE_INFO, "PCIe Uncorrectable Fatal Error<br>", PcieUncorrectable, PCIE_FATAL, CRITICAL},
    {4, INFO_WORD, "PCIe Link Status Change<br>Link Status Register = 0x", LinkStatus, LINK_STATUS_CHANGE, CRITICAL},
    {5, CODE_ONLY, "PCIe Link Not Active", nullptr, LINK_INACTIVE, CRITICAL},
    {6, INFO_WORD, "SMART Errors: ", SmartErrors, NO_COUNTER, GOOD},
    {7, CODE_ONLY, "Endurance Group Critical Warning Condition", nullptr, NO_COUNTER, GOOD},
    {8, CODE_ONLY, "Unsafe Shutdown", nullptr, NO_COUNTER, GOOD},
    {9, CODE_ONLY, "Controller Fatal Status", nullptr, CONTROLLER_FATAL, GOOD},
    {0x0A, INFO_WORD, "Media and Data Integrity Errors: ", MediaErrors, NO_COUNTER, CRITICAL},
};

const HardwareError UNNAMED_HARDWARE_ERROR{0, CODE_ONLY, "", nullptr, NO_COUNTER, GOOD};

const HardwareError& FindHardwareError(uint64_t code) {
    for (const HardwareError& error : HARDWARE_ERRORS) {
        if (error.code == code) return error;
    }
    return UNNAMED_HARDWARE_ERROR;
}

// Called only once the code is known to lie inside the bytes read.
uint64_t HardwareErrorDataLength(const Event& e) { return FindHardwareError(e.DataField(ERROR_CODE, 2)).dataLength; }

void HardwareErrorDetails(Event& e) {
    const HardwareError& error = FindHardwareError(e.DataField(ERROR_CODE, 2));
    e.details = error.text;
    if (error.more != nullptr) error.more(e);
    e.Count(error.counter);
    e.Raise(error.mark);
}

// Other event types with details ------------------------------------------------

// Timestamp Change event data.
constexpr std::size_t PREVIOUS_TIMESTAMP = 0;
constexpr std::size_t MS_SINCE_RESET = 8;

void TimestampChangeDetails(Event& e) {
    e.details = "Changed from :" + MillisecondsToDate(e.DataField(PREVIOUS_TIMESTAMP, 8) & TIMESTAMP_MASK) +
                "<br> Milliseconds from controller reset: " + Milliseconds(e.DataField(MS_SINCE_RESET, 8));
}

// Thermal Excursion event data.
constexpr std::size_t TEMPERATURE_DELTA = 0;
constexpr std::size_t THRESHOLD_KIND = 1;

struct Threshold {
    uint8_t first;
    uint8_t last;
    const char* text;
};

const Threshold THRESHOLDS[] = {
    {0x01, 0x01, "Exceeded WCTEMP threshold"},
    {0x02, 0x02, "Exceeded CCTEMP threshold"},
    {0x03, 0x03, "Exceeded TMT1 threshold"},
    {0x04, 0x04, "Exceeded TMT2 threshold"},
    {0x05, 0x05, "Exceeded vendor specific threshold"},
    {0x88, 0x88, "Returned below WCTEMP threshold or above Under threshold"},
    {0x89, 0x89, "Returned below throttle threshold (throttling stopped)"},
    {0xB0, 0xB0, "Exceeded Under temperature threshold"},
    {0xF0, 0xFF, "Vendor specific"},
};

std::string ThresholdText(uint64_t kind) {
    for (const Threshold& threshold : THRESHOLDS) {
        if (kind >= threshold.first && kind <= threshold.last) return threshold.text;
    }
    return "Unknown type " + std::to_string(kind);
}

// A delta byte with bit 7 set stands for the negative of its low three bits.
int TemperatureDelta(uint64_t byte) { return (byte & 0x80u) ? -static_cast<int>(byte & 7u) : static_cast<int>(byte); }

void ThermalExcursionDetails(Event& e) {
    e.details = ThresholdText(e.DataField(THRESHOLD_KIND, 1)) + "<br>Delta: " +
                std::to_string(TemperatureDelta(e.DataField(TEMPERATURE_DELTA, 1))) + " C ";
}

// Event types ---------------------------------------------------------------------

struct EventType {
    uint8_t type;
    const char* text;
    uint8_t dataLength;                       // event data bytes every event of the type reads
    uint64_t (*moreDataLength)(const Event&);  // then, once those fit, any it reads beyond; or null
    void (*details)(Event&);                  // or null: empty details
};

const EventType EVENT_TYPES[] = {
    {0x01, "SMART Snapshot", 0, nullptr, nullptr},
    {0x02, "Firmware Commit", 0, nullptr, nullptr},
    {TIMESTAMP_CHANGE, "Timestamp Change", 16, nullptr, TimestampChangeDetails},
    {0x04, "Power On or Reset", 0, nullptr, nullptr},
    {HARDWARE_ERROR, "Hardware Error", CODE_ONLY, HardwareErrorDataLength, HardwareErrorDetails},
    {0x06, "Namespace Change", 0, nullptr, nullptr},
    {0x07, "Format NVM Start", 0, nullptr, nullptr},
    {0x08, "Format NVM End", 0, nullptr, nullptr},
    {0x09, "Sanitize Start", 0, nullptr, nullptr},
    {0x0A, "Sanitize End", 0, nullptr, nullptr},
    {0x0B, "Set Feature", 0, nullptr, nullptr},
    {0x0C, "Telemetry Log", 0, nullptr, nullptr},
    {THERMAL_EXCURSION, "Thermal Excursion", 2, nullptr, ThermalExcursionDetails},
    {0xDE, "Vendor Specific", 0, nullptr, nullptr},
    {0xDF, "TCG Defined", 0, nullptr, nullptr},
};

const EventType RESERVED_EVENT_TYPE{0, "Reserved", 0, nullptr, nullptr};

const EventType& FindEventType(uint64_t type) {
    for (const EventType& known : EVENT_TYPES) {
        if (known.type == type) return known;
    }
    return RESERVED_EVENT_TYPE;
}

// Whether every byte of event data that the type reads lies inside the bytes read.
bool EventDataFits(const EventType& type, const Event& e) {
    if (!e.DataFits(type.dataLength)) return false;
    return type.moreDataLength == nullptr || e.DataFits(type.moreDataLength(e));
}

// The event's entry of the event log list.
Json::Value EventEntry(uint32_t index, const EventType& type, const Event& e) {
    const uint64_t timestamp = e.HeaderField(EVENT_TIMESTAMP, 8) & TIMESTAMP_MASK;
    Json::Value entry(Json::objectValue);
    entry["Entry"] = std::to_string(index);
    entry["Type"] = type.text;
    entry["Details"] = e.details;
    entry["Time"] = MillisecondsToDate(timestamp);
    entry["Timestamp"] = Milliseconds(timestamp);
    entry["Controller"] = std::to_string(e.HeaderField(CONTROLLER_ID, 2));
    entry["Health"] = HEALTH_TEXTS[e.mark];
    return entry;
}

// Walks the events from byte 512, appending one entry per event to `list`.
// The walk ends after TNEV events, at the first event that does not lie wholly
// inside the bytes read, or when the next event would start beyond the walk
// bound. Every event advances by at least its 3 header bytes, so the walk ends
// within the bytes read whatever the lengths say.
void WalkEvents(const unsigned char* raw, std::size_t size, Json::Value& list, Counters& counters) {
    const uint64_t totalEvents = LittleEndianAt(raw, size, TNEV, 4);
    const uint64_t bound = std::min<uint64_t>(LittleEndianAt(raw, size, TLL, 8), size);
    uint64_t start = HEADER_LENGTH;
    for (uint64_t index = 0; index < totalEvents; ++index) {
        if (!Fits(start, EVENT_HEADER_LENGTH, size)) return;
        Event e{raw, size, start, 0, {}, GOOD, counters};
        const uint64_t headerLength = e.HeaderField(EHL, 1) + 3;
        e.data = start + headerLength + e.HeaderField(VSIL, 2);
        const EventType& type = FindEventType(e.HeaderField(EVENT_TYPE, 1));
        if (!EventDataFits(type, e)) return;

        if (type.details != nullptr) type.details(e);
        if (e.mark == CRITICAL) ++counters[CRITICAL_EVENTS];
        if (e.mark == SUSPECT) ++counters[SUSPECT_EVENTS];
        list.append(EventEntry(static_cast<uint32_t>(index), type, e));

        start += headerLength + e.HeaderField(EL, 2);
        if (start > bound) return;
    }
}

}  // namespace

int ConvertLogPage0D(Json::Value& info, const VORN_NVME_LOGPAGE_0D_DATA* page,
                    const VORN_NVME_IDENTIFY_CONTROLLER_DATA&, uint32_t bytesRead) {
    Json::Value& list = info["nvme"]["event log"];
    list = Json::Value(Json::arrayValue);
    // Without its header there is nothing to decode: the refusal is logged as
    // every other page's is.
    if (!LogPageHolds(PERSISTENT_EVENT_LOG_ID, page == nullptr ? 0 : bytesRead, HEADER_LENGTH)) return 1;
    // Never beyond the structure, whatever the caller says it read.
    const std::size_t size = std::min<std::size_t>(bytesRead, VORN_NVME_LOGPAGE_0D_DATA::LENGTH);
    Json::Value& parameters = info["nvme"]["parameters"];

    Header header{page->raw, size};
    AddRows(header, HEADER_ROWS, parameters);

    Counters counters{};
    WalkEvents(page->raw, size, list, counters);
    for (std::size_t i = 0; i < COUNTER_COUNT; ++i) {
        AddParameter(parameters, COUNTER_NAMES[i], std::to_string(counters[i]));
    }
    return 0;
}

}  // namespace vorn
