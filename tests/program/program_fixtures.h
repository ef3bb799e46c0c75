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
//
// onConsoleLine, when a fixture sets it, runs after every console line of the
// run with the line's text (inside the log call), for instance to press
// Ctrl-C while the program is at that line:
//
//   seams.onConsoleLine = [](const std::string& line) {
//       if (line.rfind(" Summary File", 0) == 0) std::raise(SIGINT);
//   };
#pragma once

#include <functional>
#include <string>

#include "fake_clock.h"
#include "simulated_controller.h"

namespace vorn_test {

using ConsoleHook = std::function<void(const std::string& line)>;

struct ProgramSeams {
    SimulatedNvmeController& controller;
    FakeClock& clock;
    ConsoleHook& onConsoleLine;
};

using ProgramFixture = std::function<void(ProgramSeams& seams)>;

// Registers fixture under name at static initialisation.
struct RegisterProgramFixture {
    RegisterProgramFixture(const std::string& name, ProgramFixture fixture);
};

// The fixture of that name, or nullptr.
const ProgramFixture* FindProgramFixture(const std::string& name);

}  // namespace vorn_test
