// Firmware Slot Information (log page 03h) and Commands Supported and Effects (log page 05h) logs.
#pragma once

#include <cstdint>

#include <json/json.h>

#include "identify_controller.h"
#include "vorn.h"

struct VORN_NVME_LOGPAGE_03_DATA : vorn::RawStructure<LOGPAGE_03_LENGTH> {};
struct VORN_NVME_LOGPAGE_05_DATA : vorn::RawStructure<LOGPAGE_05_LENGTH> {};

namespace vorn {

// Decodes the page, of which the first bytesRead bytes were read. Returns 0,
// or 1 after logging when the page is too short for what it must decode.
int ConvertLogPage3(Json::Value& info, const VORN_NVME_LOGPAGE_03_DATA* page,
                    const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl, uint32_t bytesRead);

// Decodes the page, of which the first bytesRead bytes were read. Returns 0,
// or 1 after logging when the page is too short for what it must decode.
int ConvertLogPage5(Json::Value& info, const VORN_NVME_LOGPAGE_05_DATA* page,
                    const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl, uint32_t bytesRead);

}  // namespace vorn
