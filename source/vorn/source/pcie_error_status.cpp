#include "pcie_error_status.h"

namespace vorn {

std::string pci_decode(const unsigned char*, bool) {
    return "";  // STUB
}

}  // namespace vorn
