// The text of the PCIe error information of a hardware error event.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "event_log_builder.h"
#include "pcie_error_status.h"

namespace {

// One row of the table: the three register values built into an information block, which AER
// register to decode, and the exact text pci_decode must return; name only labels a failing row.
struct PcieCase {
    const char* name;
    uint16_t deviceStatus;
    // Only 1 gives an AER line in these rows: 0 and 2 both give "PCI AER not supported", whatever
    // the AER word holds.
    uint16_t aerSupported;
    uint32_t aerStatus;
    // True decodes the AER word as the 16-bit correctable register, so only its low half counts
    // (0xFFFF0001 gives 0x1); false decodes all 32 bits as the uncorrectable register.
    bool correctable;
    const char* text;
};

// The texts show the format: the device status value in lowercase hex without leading zeros, a
// space, one ": name" for each named bit in ascending bit order, "<br>", then the AER line in the
// same shape. Example: 0x0009 sets bits 0 and 3, giving ": Correctable error: Unsupported
// request".
const PcieCase PCIE_CASES[] = {
    {"correctable with AER", 0x0009, 1, 0x0041, true,
     " Device Status = 0x9 : Correctable error: Unsupported request<br>Correctable AER = 0x41 : Receiver error: Bad TLP error"},
    {"no bits, AER not supported", 0x0000, 0, 0, true, " Device Status = 0x0 <br>PCI AER not supported"},
    {"uncorrectable malformed TLP", 0x0004, 1, 0x00040000, false,
     " Device Status = 0x4 : Fatal error<br>Uncorrectable AER = 0x40000 : Malformed TLP"},
    {"AER supported word 2 is not supported", 0x0002, 2, 0xFFFFFFFF, false,
     " Device Status = 0x2 : Non-fatal error<br>PCI AER not supported"},
    {"header log overflow is bit 15", 0, 1, 0x8000, true, " Device Status = 0x0 <br>Correctable AER = 0x8000 : Header log overflow error"},
    {"unnamed uncorrectable bits show only in the value", 0, 1, 0x30, false, " Device Status = 0x0 <br>Uncorrectable AER = 0x30 "},
    // The correctable register is 16 bits: the upper half of the word is not part of it.
    {"correctable reads 16 bits", 0, 1, 0xFFFF0001, true, " Device Status = 0x0 <br>Correctable AER = 0x1 : Receiver error"},
    {"every correctable bit", 0xFFFF, 1, 0xFFFF, true,
     " Device Status = 0xffff : Correctable error: Non-fatal error: Fatal error: Unsupported request"
     "<br>Correctable AER = 0xffff : Receiver error: Bad TLP error: Bad DLLP error: Replay rollover error"
     ": Replay timer timeout: Advisory non-fatal error: Corrected Internal error: Header log overflow error"},
    {"every uncorrectable bit", 0, 1, 0xFFFFFFFF, false,
     " Device Status = 0x0 <br>Uncorrectable AER = 0xffffffff : Poisoned TLP error: Flow control protocol error"
     ": Completion timeout: Completion abort error: Unexpected completion: Receiver overflow error: Malformed TLP"
     ": ECRC error: Unsupported request error: ACS violation error: Uncorrectable internal error: MC block TLP error"
     ": AtomicOp egress blocked error: TLP prefix block error"},
};

// Each block is a heap buffer of exactly its 20 bytes: the sanitizers see any
// read beyond it.
TEST(PcieErrorStatus, TextsOfTheRegisters) {
    for (const PcieCase& c : PCIE_CASES) {
        // ASSERT rather than EXPECT, so a block of another length stops the test before pci_decode
        // reads it.
        const std::vector<uint8_t> block = vorn_test::PcieErrorInfo(c.deviceStatus, c.aerSupported, c.aerStatus);
        ASSERT_EQ(block.size(), vorn::PCIE_ERROR_INFO_LENGTH);
        // The row name follows a failure so the failing case can be told apart inside the loop.
        EXPECT_EQ(vorn::pci_decode(block.data(), c.correctable), c.text) << c.name;
    }
}

// One bit of a register and the text it names; bits not listed name nothing.
struct NamedBit {
    unsigned int bit;
    const char* text;
};

// Device status names only bits 0 to 3; bits 4 to 15 add nothing to the text.
const NamedBit DEVICE_STATUS_BITS[] = {
    {0, ": Correctable error"}, {1, ": Non-fatal error"}, {2, ": Fatal error"}, {3, ": Unsupported request"},
};
const NamedBit CORRECTABLE_BITS[] = {
    {0, ": Receiver error"},        {6, ": Bad TLP error"},          {7, ": Bad DLLP error"},
    {8, ": Replay rollover error"}, {12, ": Replay timer timeout"},  {13, ": Advisory non-fatal error"},
    {14, ": Corrected Internal error"}, {15, ": Header log overflow error"},
};
// Uncorrectable names only bits 12 to 25, so 0x30 (bits 4 and 5) shows its value and no names.
const NamedBit UNCORRECTABLE_BITS[] = {
    {12, ": Poisoned TLP error"},    {13, ": Flow control protocol error"}, {14, ": Completion timeout"},
    {15, ": Completion abort error"}, {16, ": Unexpected completion"},      {17, ": Receiver overflow error"},
    {18, ": Malformed TLP"},          {19, ": ECRC error"},                 {20, ": Unsupported request error"},
    {21, ": ACS violation error"},    {22, ": Uncorrectable internal error"}, {23, ": MC block TLP error"},
    {24, ": AtomicOp egress blocked error"}, {25, ": TLP prefix block error"},
};

template <std::size_t N>
std::string TextOfBit(const NamedBit (&bits)[N], unsigned int bit) {
    for (const NamedBit& named : bits) {
        if (named.bit == bit) return named.text;
    }
    return "";
}

std::string Hex(uint64_t value) { return vorn::ToLowerHex(value); }

// Every bit of each register set alone: exactly its own text follows the
// value, and an unnamed bit adds none. A text on a neighbouring bit shows here.
TEST(PcieErrorStatus, EachBitAloneNamesOnlyItself) {
    for (unsigned int bit = 0; bit < 16; ++bit) {
        SCOPED_TRACE("device status bit " + std::to_string(bit));
        // AER support is 0, so the all-ones AER word must not show up at all; "PCI AER not
        // supported" must follow.
        const auto block = vorn_test::PcieErrorInfo(static_cast<uint16_t>(1u << bit), 0, 0xFFFFFFFF);
        EXPECT_EQ(vorn::pci_decode(block.data(), true),
                  " Device Status = 0x" + Hex(1u << bit) + " " + TextOfBit(DEVICE_STATUS_BITS, bit) +
                      "<br>PCI AER not supported");
    }
    // Only 16 bits, because the correctable register is 16 bits wide.
    for (unsigned int bit = 0; bit < 16; ++bit) {
        SCOPED_TRACE("correctable bit " + std::to_string(bit));
        const auto block = vorn_test::PcieErrorInfo(0, 1, 1u << bit);
        EXPECT_EQ(vorn::pci_decode(block.data(), true), " Device Status = 0x0 <br>Correctable AER = 0x" +
                                                            Hex(1u << bit) + " " + TextOfBit(CORRECTABLE_BITS, bit));
    }
    // All 32 bits of the uncorrectable register; 1u << 31 stays in range because the shift is
    // unsigned.
    for (unsigned int bit = 0; bit < 32; ++bit) {
        SCOPED_TRACE("uncorrectable bit " + std::to_string(bit));
        const auto block = vorn_test::PcieErrorInfo(0, 1, 1u << bit);
        EXPECT_EQ(vorn::pci_decode(block.data(), false), " Device Status = 0x0 <br>Uncorrectable AER = 0x" +
                                                             Hex(1u << bit) + " " + TextOfBit(UNCORRECTABLE_BITS, bit));
    }
}

TEST(PcieErrorStatus, LowerCaseHexadecimalWithoutLeadingZeros) {
    // Zero gives "0", not an empty string.
    EXPECT_EQ(vorn::ToLowerHex(0), "0");
    EXPECT_EQ(vorn::ToLowerHex(0x1043), "1043");
    EXPECT_EQ(vorn::ToLowerHex(0xABCDEF), "abcdef");
    EXPECT_EQ(vorn::ToLowerHex(UINT64_MAX), "ffffffffffffffff");
}

}  // namespace
