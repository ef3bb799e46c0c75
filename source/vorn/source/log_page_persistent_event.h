// Persistent Event Log (log page 0Dh).
#pragma once

#include <cstdint>

#include <json/json.h>

#include "identify_controller.h"
#include "vorn.h"

struct VORN_NVME_LOGPAGE_0D_DATA : vorn::RawStructure<LOGPAGE_0D_LENGTH> {};

namespace vorn {

// Decodes the page, of which the first bytesRead bytes were read. Returns 0,
// or 1 after logging when the page is too short for what it must decode.
int ConvertLogPage0D(Json::Value& info, const VORN_NVME_LOGPAGE_0D_DATA* page,
                    const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl, uint32_t bytesRead);

}  // namespace vorn
