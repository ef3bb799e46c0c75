// PCIe error status texts of the Persistent Event Log's hardware error events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorn {

// Bytes of the PCIe error information block that vorn::pci_decode reads: the
// Device Status register, the AER supported word and, at byte 16, the AER
// correctable (16-bit) or uncorrectable (32-bit) error status register.
constexpr std::size_t PCIE_ERROR_INFO_LENGTH = 20;

// The text of the PCIe error information block at `block` (at least 20 bytes
// readable); `correctable` selects the correctable error status register.
std::string pci_decode(const unsigned char* block, bool correctable);

// Lower-case hexadecimal without leading zeros: 0x1043 gives "1043", 0 "0".
std::string ToLowerHex(uint64_t value);

}  // namespace vorn
