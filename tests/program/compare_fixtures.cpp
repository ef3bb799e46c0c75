// Controllers for whole-program runs of the read command against a compare
// file (-c) and a rules file (-r): one drive in a base state, and variants of
// it that each change one thing of the base. The drive answers Identify
// Controller and the SMART / Health log; every value below differs from
// every other, so a value taken from the wrong reading shows.
//
//   compare-base              the base state (also the reading whose counters stayed)
//   compare-hours-rose        Power On Hours 4,321 -> 4,345
//   compare-hours-fell        Power On Hours 4,321 -> 4,298
//   compare-firmware-changed  Firmware Revision 2.1.4 -> 2.1.5
//   compare-hotter            Composite Temperature 37 C -> 47 C (310 K -> 320 K)
//   compare-other-drive       another serial number, and every counter lower
#include <cstdint>
#include <string>
#include <vector>

#include "byte_builder.h"
#include "identify_image.h"
#include "program_fixtures.h"

namespace {

struct DriveState {
    std::string serialNumber = "QVX0417BASE";
    std::string firmwareRevision = "2.1.4";
    uint16_t kelvin = 310;               // Composite Temperature
    uint8_t percentageUsed = 3;
    uint64_t dataUnitsWritten = 91822;
    uint64_t powerCycles = 57;
    uint64_t powerOnHours = 4321;
};

std::vector<uint8_t> IdentifyControllerOf(const DriveState& state) {
    return vorn_test::IdentifyImage(0x00010400u)
        .Le16(IDCTRL::VID, 0x1E0F)
        .Text(IDCTRL::SN, state.serialNumber + std::string(20 - state.serialNumber.size(), ' '))
        .Text(IDCTRL::MN, "Bench Drive 512GB" + std::string(23, ' '))
        .Text(IDCTRL::FR, state.firmwareRevision + std::string(8 - state.firmwareRevision.size(), ' '))
        .Bytes();
}

// The SMART / Health Information log (02h) at the byte offsets of NVMe 1.4.
std::vector<uint8_t> SmartLogOf(const DriveState& state) {
    return vorn_test::ByteBuilder(512)
        .Le16(1, state.kelvin)
        .Le8(3, 100)  // Available Spare
        .Le8(4, 10)   // Available Spare Threshold
        .Le8(5, state.percentageUsed)
        .Le128(48, state.dataUnitsWritten)
        .Le128(112, state.powerCycles)
        .Le128(128, state.powerOnHours)
        .Bytes();
}

vorn_test::ProgramFixture Serving(const DriveState& state) {
    return [state](vorn_test::ProgramSeams& seams) {
        seams.controller.KeepCommands(false);
        seams.controller.SetIdentifyController(IdentifyControllerOf(state));
        seams.controller.SetLogPage(0x02, SmartLogOf(state));
    };
}

// Each fixture: its name and how its drive differs from the base.
const struct {
    const char* name;
    void (*change)(DriveState& state);
} VARIANTS[] = {
    {"compare-base", [](DriveState&) {}},
    {"compare-hours-rose", [](DriveState& s) { s.powerOnHours = 4345; }},
    {"compare-hours-fell", [](DriveState& s) { s.powerOnHours = 4298; }},
    {"compare-firmware-changed", [](DriveState& s) { s.firmwareRevision = "2.1.5"; }},
    {"compare-hotter", [](DriveState& s) { s.kelvin = 320; }},
    {"compare-other-drive",
     [](DriveState& s) {
         s.serialNumber = "QVX0582OTHER";
         s.percentageUsed = 1;
         s.dataUnitsWritten = 60533;
         s.powerCycles = 12;
         s.powerOnHours = 1207;
     }},
};

// Registers every variant at static initialisation.
const bool REGISTERED = [] {
    for (const auto& variant : VARIANTS) {
        DriveState state;
        variant.change(state);
        static_cast<void>(vorn_test::RegisterProgramFixture(variant.name, Serving(state)));
    }
    return true;
}();

}  // namespace
