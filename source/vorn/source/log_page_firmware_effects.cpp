#include "log_page_firmware_effects.h"

namespace vorn {

int ConvertLogPage3(Json::Value&, const VORN_NVME_LOGPAGE_03_DATA*, const VORN_NVME_IDENTIFY_CONTROLLER_DATA&,
                    uint32_t) {
    return 0;  // STUB
}

int ConvertLogPage5(Json::Value&, const VORN_NVME_LOGPAGE_05_DATA*, const VORN_NVME_IDENTIFY_CONTROLLER_DATA&,
                    uint32_t) {
    return 0;  // STUB
}

}  // namespace vorn
