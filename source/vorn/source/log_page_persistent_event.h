// Persistent Event Log (log page 0Dh).
#pragma once

#include <cstddef>
#include <cstdint>

#include <json/json.h>

#include "identify_controller.h"
#include "vorn.h"

struct VORN_NVME_LOGPAGE_0D_DATA : vorn::RawStructure<LOGPAGE_0D_LENGTH> {};

// Byte offsets of the Persistent Event Log (NVMe 1.4, Get Log Page 0Dh).
namespace PERSISTENT_EVENT_LOG {
// Log header: 512 bytes, then the events back to back.
constexpr std::size_t HEADER_LENGTH = 512;
constexpr std::size_t TNEV = 4;                 // 4 bytes: Total Number of Events
constexpr std::size_t TLL = 8;                  // 8 bytes: Total Log Length, header included
constexpr std::size_t TIMESTAMP = 20;           // 8 bytes, milliseconds in bits 47:0
constexpr std::size_t POWER_ON_HOURS = 28;      // 16 bytes
constexpr std::size_t POWER_CYCLE_COUNT = 44;   // 8 bytes
constexpr std::size_t SUPPORTED_EVENTS = 480;   // 32 bytes: bit n for event type n
// Event header, offsets within the event. Its fields span 24 bytes whatever
// the Event Header Length says.
constexpr std::size_t EVENT_HEADER_LENGTH = 24;
constexpr std::size_t EVENT_TYPE = 0;
constexpr std::size_t EHL = 2;                  // the header occupies EHL + 3 bytes
constexpr std::size_t CONTROLLER_ID = 4;        // 2 bytes
constexpr std::size_t EVENT_TIMESTAMP = 6;      // 8 bytes, milliseconds in bits 47:0
constexpr std::size_t VSIL = 20;                // 2 bytes: vendor specific information length
constexpr std::size_t EL = 22;                  // 2 bytes: event length after the header
}  // namespace PERSISTENT_EVENT_LOG

namespace vorn {

// Decodes the page, of which the first bytesRead bytes were read (never more
// than the structure is read, whatever bytesRead says): the header parameters,
// "nvme"/"event log" and the event counters. The walk ends at TNEV events, at
// the first event not wholly inside the bytes read, or when the next event
// would start beyond min(TLL, bytes read). Returns 0, or 1 after logging when
// fewer than the 512 header bytes were read (then only the list is emptied).
int ConvertLogPage0D(Json::Value& info, const VORN_NVME_LOGPAGE_0D_DATA* page,
                    const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl, uint32_t bytesRead);

}  // namespace vorn
