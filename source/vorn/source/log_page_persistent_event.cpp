#include "log_page_persistent_event.h"

namespace vorn {

int ConvertLogPage0D(Json::Value&, const VORN_NVME_LOGPAGE_0D_DATA*, const VORN_NVME_IDENTIFY_CONTROLLER_DATA&,
                    uint32_t) {
    return 0;  // STUB
}

}  // namespace vorn
