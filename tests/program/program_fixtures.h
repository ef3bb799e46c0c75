// Named fixtures of the test program: what the simulated NVMe controller
// answers (and how the waiting loops' fake clock behaves) in one run of the
// whole program. A test chooses one with --controller NAME.
//
// A fixture registers itself from any source file of tests/program/:
//
//   static const vorn_test::RegisterProgramFixture healthy("read-healthy", [](vorn_test::ProgramSeams& seams) {
//       seams.controller.SetIdentifyController(IdentifyImage().Bytes());
//       seams.controller.SetLogPage(0x02, smartBytes);
//   });
//
// The fixture "idle" registers nothing: every admin command gets the
// controller's default answer (NVMe status 0x4002).
#pragma once

#include <functional>
#include <string>

#include "fake_clock.h"
#include "simulated_controller.h"

namespace vorn_test {

struct ProgramSeams {
    SimulatedNvmeController& controller;
    FakeClock& clock;
};

using ProgramFixture = std::function<void(ProgramSeams& seams)>;

// Registers fixture under name at static initialisation.
struct RegisterProgramFixture {
    RegisterProgramFixture(const std::string& name, ProgramFixture fixture);
};

// The fixture of that name, or nullptr.
const ProgramFixture* FindProgramFixture(const std::string& name);

}  // namespace vorn_test
