#include "log_page.h"

namespace vorn {

int ReadLogPage(unsigned int, unsigned int, NVME_ID, unsigned char*, Json::Value&, Json::Value&, unsigned char) {
    return 0;  // STUB
}

int GetLogPage(unsigned int, unsigned int, NVME_ID, Json::Value&, Json::Value&, const Json::Value&,
               const VORN_NVME_IDENTIFY_CONTROLLER_DATA&) {
    return 0;  // STUB
}

}  // namespace vorn
