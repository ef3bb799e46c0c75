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

#include <json/json.h>

#include "fake_host_tree.h"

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

// A fake host with the drives a test adds (none at first: an empty
// /sys/block) and a working directory of its own, for runs of the program.
struct ProgramWorkspace {
    FakeHostTree host;
    FakeHostTree work;

    ProgramWorkspace();

    // The working directory's real path, and the real path of a file in it.
    std::string Cwd() const;
    std::string Path(const std::string& name) const;

    // Drive `number`: /dev/nvme<number> with its namespace nvme<number>n1.
    ProgramWorkspace& Drive(const std::string& number);
    // A file in the working directory; a command file holds the document.
    ProgramWorkspace& File(const std::string& name, const std::string& text);
    ProgramWorkspace& CommandFile(const std::string& name, const Json::Value& document);

    ProgramRun Run(const std::vector<std::string>& arguments, const std::string& controller = "idle") const;
};

}  // namespace vorn_test
