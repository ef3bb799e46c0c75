#include "log_page_smart.h"

namespace vorn {

int ConvertLogPage2(Json::Value&, const VORN_NVME_LOGPAGE_02_DATA*, const VORN_NVME_IDENTIFY_CONTROLLER_DATA&,
                    uint32_t) {
    return 0;  // STUB
}

}  // namespace vorn
