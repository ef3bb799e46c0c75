// quorvex as the tests run it: the whole program (RunQuorvex) as a process, on
// a fake host tree and a simulated NVMe controller, with a fake clock for the
// waiting loops. Never installed.
//
//   quorvex_test_program --root DIR [--controller NAME] -- [quorvex arguments]
//
// DIR stands for "/" (the tests build it with FakeHostTree); NAME is a fixture
// of program_fixtures.h (default "idle"). The program path that quorvex sees
// is "quorvex". Exit status: quorvex's, or 125 for a wrong invocation.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "fake_clock.h"
#include "fake_host_tree.h"
#include "program_fixtures.h"
#include "run_quorvex.h"
#include "simulated_controller.h"
#include "vorn_definitions.h"
#include "vorn_log.h"

namespace {

constexpr int WRONG_INVOCATION = 125;

int Refuse(const std::string& text) {
    std::fprintf(stderr, "quorvex_test_program: %s\n", text.c_str());
    return WRONG_INVOCATION;
}

// The program's console with the fixture's hook after every line.
class HookedConsoleSink : public vorn::logging::ColorConsoleSink {
public:
    HookedConsoleSink(bool colour, vorn_test::ConsoleHook hook)
        : ColorConsoleSink(stdout, colour), hook_(std::move(hook)) {}

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        ColorConsoleSink::sink_it_(msg);
        hook_(vorn::logging::ToRecord(msg).message);
    }

private:
    vorn_test::ConsoleHook hook_;
};

// The loggers as the program makes them, but with the hooked console; the
// program's own set-up then finds them made and keeps them.
void HookConsole(const vorn_test::ConsoleHook& hook) {
    const bool terminal = isatty(fileno(stdout)) == 1;
    vorn::logging::InitLoggers(std::make_shared<HookedConsoleSink>(terminal, hook),
                               std::make_shared<vorn::logging::TraceFileSink>(TRACELOG_NAME, stdout, terminal));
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
    vorn_test::ConsoleHook onConsoleLine;
    vorn_test::ProgramSeams seams{controller, clock, onConsoleLine};
    (*fixture)(seams);
    if (onConsoleLine) HookConsole(onConsoleLine);
    const vorn_test::ScopedIoctl ioctlSeam(controller);
    const vorn_test::ScopedWaitClock clockSeam(clock);
    const vorn_test::ScopedRootPrefix rootSeam(root);

    std::vector<const char*> arguments{"quorvex"};
    for (++index; index < argc; ++index) arguments.push_back(argv[index]);
    return RunQuorvex(static_cast<int>(arguments.size()), arguments.data());
}
