#include "log_page_firmware_effects.h"

#include "decode_table.h"
#include "vorn_nvme.h"

namespace vorn {

namespace {

// Firmware Slot Information log (NVMe 1.4, Figure 197).
constexpr unsigned int FIRMWARE_SLOT_LOG = 0x03;
constexpr std::size_t AFI = 0;
constexpr std::size_t FRS1 = 8;  // Firmware Revision for Slot n at FRS1 + 8 (n - 1)
constexpr std::size_t REVISION_LENGTH = 8;
constexpr Field ACTIVE_SLOT = Bits(AFI, 1, 0, 3);
constexpr Field PENDING_SLOT = Bits(AFI, 1, 4, 3);
constexpr Field FIRMWARE_SLOTS = Bits(IDCTRL::FRMW, 1, 1, 3);

// Commands Supported and Effects log (NVMe 1.4, Figures 203 and 204): 256
// admin command dwords, then 256 I/O command dwords.
constexpr unsigned int COMMAND_EFFECTS_LOG = 0x05;
constexpr std::size_t COMMANDS_PER_SET = 256;
constexpr std::size_t COMMAND_DWORDS = 2 * COMMANDS_PER_SET;
constexpr Field CSUPP = Bit(0, 0);

// What the decoding of one command's effects dword works with: the dword and
// its index in the page (admin opcodes, then I/O opcodes).
struct Context {
    const unsigned char* dword;
    std::size_t index;

    uint64_t Value(Field field) const { return FieldValue(dword, 4, field); }
};

using Row = DecodeRow<Context>;
constexpr auto Always = vorn::Always<Context>;

std::string Yes(const Context&, uint64_t v) { return ToYes(v); }

// The members of one command log entry, in the order written.
const Row EFFECTS_ROWS[] = {
    {"Type", NO_FIELD, Always, [](const Context& c, uint64_t) {
         return (c.index < COMMANDS_PER_SET ? "Admin Command " : "IO Command ") + std::to_string(c.index % COMMANDS_PER_SET);
     }},
    {"Supported", CSUPP, Always, Yes},
    {"Logical Block Content Change (LBCC)", Bit(0, 1), Always, Yes},
    {"Namespace Capability Change (NCC)", Bit(0, 2), Always, Yes},
    {"Namespace Inventory Change (NIC)", Bit(0, 3), Always, Yes},
    {"Controller Capability Change (CCC)", Bit(0, 4), Always, Yes},
    {"UUID Selection Supported", Bit(0, 19), Always, [](const Context&, uint64_t v) { return ToSupported(v); }},
    {"Command Submission and Execution (CSE)", Bits(0, 4, 16, 3), Always, [](const Context&, uint64_t v) {
         return Choice(v, {"No Restriction", "Same Namespace Restriction", "Any Namespace Restriction", "Reserved"});
     }},
};

}  // namespace

int ConvertLogPage3(Json::Value& info, const VORN_NVME_LOGPAGE_03_DATA* page,
                    const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl, uint32_t bytesRead) {
    if (!LogPageHolds(FIRMWARE_SLOT_LOG, bytesRead, sizeof(VORN_NVME_LOGPAGE_03_DATA))) return 1;
    Json::Value& parameters = info["nvme"]["parameters"];
    const uint64_t pending = FieldValue(page->raw, sizeof page->raw, PENDING_SLOT);
    AddParameter(parameters, "Firmware Active Slot", std::to_string(FieldValue(page->raw, sizeof page->raw, ACTIVE_SLOT)));
    AddParameter(parameters, "Firmware Pending Slot", pending != 0 ? std::to_string(pending) : std::string(NOT_REPORTED));
    // FRMW bits 3:1 count at most 7 slots, the slots the page has room for.
    const uint64_t slots = FieldValue(idctrl.raw, sizeof idctrl.raw, FIRMWARE_SLOTS);
    for (uint64_t slot = 1; slot <= slots; ++slot) {
        const std::size_t offset = FRS1 + REVISION_LENGTH * (slot - 1);
        // The eight bytes as they stand (blanks and NUL bytes kept); an empty slot is all zero.
        const std::string revision = page->U64(offset) != 0
                                         ? std::string(reinterpret_cast<const char*>(page->Bytes(offset, REVISION_LENGTH)), REVISION_LENGTH)
                                         : std::string();
        AddParameter(parameters, "Firmware Slot " + std::to_string(slot) + " Revision", revision);
    }
    return 0;
}

int ConvertLogPage5(Json::Value& info, const VORN_NVME_LOGPAGE_05_DATA* page,
                    const VORN_NVME_IDENTIFY_CONTROLLER_DATA&, uint32_t bytesRead) {
    if (!LogPageHolds(COMMAND_EFFECTS_LOG, bytesRead, sizeof(VORN_NVME_LOGPAGE_05_DATA))) return 1;
    Json::Value& commandLog = info["nvme"]["command log"];
    commandLog = Json::Value(Json::arrayValue);
    unsigned int adminCommands = 0;
    unsigned int ioCommands = 0;
    for (std::size_t index = 0; index < COMMAND_DWORDS; ++index) {
        Context context{page->Bytes(4 * index, 4), index};
        if (context.Value(CSUPP) == 0) continue;
        ++(index < COMMANDS_PER_SET ? adminCommands : ioCommands);
        Json::Value entry(Json::objectValue);
        AddMembers(context, EFFECTS_ROWS, entry);
        commandLog.append(entry);
    }
    Json::Value& parameters = info["nvme"]["parameters"];
    AddParameter(parameters, "Supported Admin Commands", std::to_string(adminCommands));
    AddParameter(parameters, "Supported IO Commands", std::to_string(ioCommands));
    return 0;
}

}  // namespace vorn
