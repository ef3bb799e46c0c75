// Device Self-test log (log page 06h).
#pragma once

#include <cstdint>

#include <json/json.h>

#include "identify_controller.h"
#include "vorn.h"

struct VORN_NVME_LOGPAGE_06_DATA : vorn::RawStructure<LOGPAGE_06_LENGTH> {};

namespace vorn {

// Decodes the page, of which the first bytesRead bytes were read. Returns 0,
// or 1 after logging when the page is too short for what it must decode.
int ConvertLogPage6(Json::Value& info, const VORN_NVME_LOGPAGE_06_DATA* page,
                    const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl, uint32_t bytesRead);

}  // namespace vorn
