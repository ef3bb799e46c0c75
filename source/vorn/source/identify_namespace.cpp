#include "identify_namespace.h"

namespace vorn {

int ReadIdentifyNamespace(NVME_ID, int, VORN_NVME_IDENTIFY_NAMESPACE_DATA&, Json::Value&, Json::Value&) {
    return 0;  // STUB
}

int GetIdentifyNamespace(NVME_ID, VORN_NVME_IDENTIFY_NAMESPACE_DATA&, unsigned int, Json::Value&, bool, unsigned int,
                         unsigned int&, Json::Value&) {
    return 0;  // STUB
}

}  // namespace vorn
