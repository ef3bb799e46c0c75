// quorvex as the tests run it: the whole program (RunQuorvex) as a process, on
// a fake host tree and a simulated NVMe controller, with a fake clock for the
// waiting loops. Never installed.
//
//   quorvex_test_program --root DIR [--controller NAME] -- [quorvex arguments]
//
// DIR stands for "/" (the tests build it with FakeHostTree); NAME is a fixture
// of program_fixtures.h (default "idle"). The program path that quorvex sees
// is "quorvex". Exit status: quorvex's, or 125 for a wrong invocation.
#include <cstdio>
#include <string>
#include <vector>

#include "fake_clock.h"
#include "fake_host_tree.h"
#include "program_fixtures.h"
#include "run_quorvex.h"
#include "simulated_controller.h"

namespace {

constexpr int WRONG_INVOCATION = 125;

int Refuse(const std::string& text) {
    std::fprintf(stderr, "quorvex_test_program: %s\n", text.c_str());
    return WRONG_INVOCATION;
}

}  // namespace

int main(int argc, char* argv[]) {
    std::string root;
    std::string fixtureName = "idle";
    int index = 1;
    for (; index < argc && std::string(argv[index]) != "--"; ++index) {
        const std::string option = argv[index];
        if (index + 1 >= argc) return Refuse(option + " needs a value");
        if (option == "--root") {
            root = argv[++index];
        } else if (option == "--controller") {
            fixtureName = argv[++index];
        } else {
            return Refuse("unknown option " + option);
        }
    }
    // Never on the real host: the root prefix is required.
    if (index >= argc || root.empty()) return Refuse("usage: --root DIR [--controller NAME] -- [arguments]");
    const vorn_test::ProgramFixture* fixture = vorn_test::FindProgramFixture(fixtureName);
    if (fixture == nullptr) return Refuse("no controller fixture " + fixtureName);

    vorn_test::SimulatedNvmeController controller;
    vorn_test::FakeClock clock;
    vorn_test::ProgramSeams seams{controller, clock};
    (*fixture)(seams);
    const vorn_test::ScopedIoctl ioctlSeam(controller);
    const vorn_test::ScopedWaitClock clockSeam(clock);
    const vorn_test::ScopedRootPrefix rootSeam(root);

    std::vector<const char*> arguments{"quorvex"};
    for (++index; index < argc; ++index) arguments.push_back(argv[index]);
    return RunQuorvex(static_cast<int>(arguments.size()), arguments.data());
}
