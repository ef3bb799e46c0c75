// Runs the whole program as a process: quorvex_test_program (tests/program/),
// which sits beside the test executable, in a working directory of the test's
// choosing, on a fake host tree and a named controller fixture.
//
//   vorn_test::FakeHostTree host;                     // stands for "/"
//   host.AddNvmeNamespace({});                         // /sys/block/nvme0n1
//   vorn_test::FakeHostTree work;                      // the working directory
//   const auto run = vorn_test::RunProgram(work.Root(), host.Root(), {"read", "-d", "logs"});
//   EXPECT_EQ(run.status, 16);
//   EXPECT_EQ(run.console, "...");                     // standard output, no colours
#pragma once

#include <string>
#include <vector>

namespace vorn_test {

struct ProgramRun {
    int status = -1;      // exit status; 128 + signal number when a signal ended it
    std::string console;  // standard output
    std::string errors;   // standard error
};

// launcher: words put before the program's own command line, the first an
// absolute path (e.g. {"/usr/bin/unshare", "-m", ...} to run it in a mount
// namespace of its own); none: the program itself.
ProgramRun RunProgram(const std::string& workingDirectory, const std::string& root,
                      const std::vector<std::string>& arguments, const std::string& controller = "idle",
                      const std::vector<std::string>& launcher = {});

// The whole content of a file ("" when it cannot be read).
std::string ReadWholeFile(const std::string& path);

}  // namespace vorn_test
