#include "log_page_error.h"

namespace vorn {

int ConvertLogPage1(Json::Value&, const VORN_NVME_LOGPAGE_01_DATA*, const VORN_NVME_IDENTIFY_CONTROLLER_DATA&,
                    uint32_t) {
    return 0;  // STUB
}

}  // namespace vorn
