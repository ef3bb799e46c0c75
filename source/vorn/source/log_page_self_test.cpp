#include "log_page_self_test.h"

namespace vorn {

int ConvertLogPage6(Json::Value&, const VORN_NVME_LOGPAGE_06_DATA*, const VORN_NVME_IDENTIFY_CONTROLLER_DATA&,
                    uint32_t) {
    return 0;  // STUB
}

}  // namespace vorn
