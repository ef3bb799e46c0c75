// PCIe error status texts of the Persistent Event Log's hardware error events.
#pragma once

#include <string>

namespace vorn {

// The text of the PCIe error information block at `block` (at least 20 bytes
// readable); `correctable` selects the correctable error status register.
std::string pci_decode(const unsigned char* block, bool correctable);

}  // namespace vorn
