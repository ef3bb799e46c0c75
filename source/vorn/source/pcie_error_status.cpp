/*
 * Builds the display text of a PCIe error information block. Fields are read little-endian through
 * LittleEndianAt, which is bounded to PCIE_ERROR_INFO_LENGTH bytes. The Device Status register is
 * always shown. Then, by the AER supported word, the text adds either a note or the correctable or
 * uncorrectable AER status register. RegisterText turns each register into ToLowerHex digits
 * followed by the names of its set bits, and the sections are joined with "<br>".
 */
#include "pcie_error_status.h"

#include "vorn.h"

namespace vorn {

namespace {

// Offsets within the information block.
constexpr std::size_t DEVICE_STATUS = 0;
// Only the value 1 counts as supported; 0, 2 or any other value gives the "not supported" text.
constexpr std::size_t AER_SUPPORTED = 2;
// Both AER registers start here; only the width read differs, 2 or 4 bytes.
constexpr std::size_t AER_STATUS = 16;

struct BitText {
    unsigned int bit;
    const char* text;
};

// PCI Express Base 4.0: the Device Status register.
const BitText DEVICE_STATUS_BITS[] = {
    {0, ": Correctable error"},
    {1, ": Non-fatal error"},
    {2, ": Fatal error"},
    {3, ": Unsupported request"},
};

// AER Correctable Error Status register.
const BitText CORRECTABLE_BITS[] = {
    {0, ": Receiver error"},
    {6, ": Bad TLP error"},
    {7, ": Bad DLLP error"},
    {8, ": Replay rollover error"},
    {12, ": Replay timer timeout"},
    {13, ": Advisory non-fatal error"},
    {14, ": Corrected Internal error"},
    {15, ": Header log overflow error"},
};

// AER Uncorrectable Error Status register.
const BitText UNCORRECTABLE_BITS[] = {
    {12, ": Poisoned TLP error"},
    {13, ": Flow control protocol error"},
    {14, ": Completion timeout"},
    {15, ": Completion abort error"},
    {16, ": Unexpected completion"},
    {17, ": Receiver overflow error"},
    {18, ": Malformed TLP"},
    {19, ": ECRC error"},
    {20, ": Unsupported request error"},
    {21, ": ACS violation error"},
    {22, ": Uncorrectable internal error"},
    {23, ": MC block TLP error"},
    {24, ": AtomicOp egress blocked error"},
    {25, ": TLP prefix block error"},
};

// The register's value in hexadecimal and a blank, then the names of its set
// bits in ascending order; unnamed bits show only in the value.
template <std::size_t N>
std::string RegisterText(uint64_t value, const BitText (&bits)[N]) {
    // Example: value 5 with DEVICE_STATUS_BITS gives "5 " and then, for bits 0 and 2, "5 :
    // Correctable error: Fatal error".
    std::string text = ToLowerHex(value) + " ";
    for (const BitText& named : bits) {
        // Each table bit must be below 64 for this shift of a uint64_t; the largest used is 25.
        if ((value >> named.bit) & 1u) text += named.text;
    }
    return text;
}

}  // namespace

std::string ToLowerHex(uint64_t value) {
    static const char LOWER_DIGITS[] = "0123456789abcdef";
    std::string reversed;
    // The digits are collected lowest first and reversed at the end: 0xab0 collects "0ba" and
    // returns "ab0". The do-while makes 0 give "0".
    do {
        reversed += LOWER_DIGITS[value & 0xFu];
        value >>= 4;
    } while (value != 0);
    return std::string(reversed.rbegin(), reversed.rend());
}

std::string pci_decode(const unsigned char* block, bool correctable) {
    const auto field = [block](std::size_t offset, std::size_t width) {
        return LittleEndianAt(block, PCIE_ERROR_INFO_LENGTH, offset, width);
    };
    std::string text = " Device Status = 0x" + RegisterText(field(DEVICE_STATUS, 2), DEVICE_STATUS_BITS);
    if (field(AER_SUPPORTED, 2) != 1) return text + "<br>PCI AER not supported";
    if (correctable) return text + "<br>Correctable AER = 0x" + RegisterText(field(AER_STATUS, 2), CORRECTABLE_BITS);
    // The 32-bit read covers bytes 16 to 19, which is why the block length is 20.
    return text + "<br>Uncorrectable AER = 0x" + RegisterText(field(AER_STATUS, 4), UNCORRECTABLE_BITS);
}

}  // namespace vorn
