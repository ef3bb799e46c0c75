// The "self-test" and "sanitize" commands in whole-program runs
// (tests/program/quorvex_test_program): the exit status, the console's end and
// the summary file in the log directory.
#include <gtest/gtest.h>
#include <json/json.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "fake_host_tree.h"
#include "program_run.h"
#include "summary_files.h"
#include "vorn.h"
#include "vorn_definitions.h"

namespace {

// A command file of the type with every member it requires.
std::string CommandFile(const std::string& type, const std::string& sanitizeType = "block") {
    // Any type other than "self-test" is built as a sanitize command, so this flag picks both the
    // parameter list and which of the two type-specific members gets written.
    const bool selfTest = type == "self-test";
    Json::Value file;
    file["command type"] = type;
    // Every listed member is first set to false; the assignments below then overwrite the members
    // that need real values, which are in the same lists, so each required member appears once.
    for (const std::string& name : selfTest ? SELFTEST_PARAMETERS : SANITIZE_PARAMETERS) file[name] = false;
    file["short description"] = "program run";
    file["display sample interval in sec"] = 0;
    if (selfTest) file["abort time"] = 0;
    if (!selfTest) file["sanitize type"] = sanitizeType;
    // The default builder writes indented JSON text, which the run then reads as its command file.
    return Json::writeString(Json::StreamWriterBuilder(), file);
}

struct Case {
    const char* name;
    std::string commandFile;
    // False leaves the device node absent, which the table pairs with status 16, a usage error and
    // no summary file.
    bool deviceFile;  // /dev/nvme0 exists
    const char* controller;
    int status;
    std::vector<std::string> console;  // lines the console holds
    // For nullptr the test checks only that selftest.summary.json was not written.
    const char* summary;               // the summary file written, or nullptr
};

}  // namespace

TEST(OperationProgram, RunsToItsExitStatus) {
    const Case cases[] = {
        {"self-test passes", CommandFile("self-test"), true, "self-test-passes", 0,
         {" ---- program run ----", " SELF-TEST PASSED", "[PASS] quorvex returned 0"}, "selftest.summary.json"},
        {"self-test on a controller without it", CommandFile("self-test"), true, "idle", 30,
         {"Device does NOT support self-test", "[FAIL] quorvex returned 30"}, "selftest.summary.json"},
        {"self-test on a drive that cannot be opened", CommandFile("self-test"), false, "self-test-passes", 16,
         {"USAGE ERROR", "Failed to open file descriptor for NVME drive '/dev/nvme0'", "[FAIL] quorvex returned 16"},
         nullptr},
        {"sanitize passes", CommandFile("sanitize"), true, "sanitize-block-passes", 0,
         {" SANITIZE PASSED", "[PASS] quorvex returned 0"}, "sanitize.summary.json"},
        {"sanitize on a controller without it", CommandFile("sanitize"), true, "idle", 40,
         {"Device does NOT support block erase", "[FAIL] quorvex returned 40"}, "sanitize.summary.json"},
        {"sanitize of an unknown type", CommandFile("sanitize", "Block"), true, "sanitize-block-passes", 16,
         {"Unsupported sanitize type: Block", "[FAIL] quorvex returned 16"}, "sanitize.summary.json"},
    };
    for (const Case& c : cases) {
        // Names the case in every failure reported during this iteration.
        SCOPED_TRACE(c.name);
        // A fresh fake host per case, so no case sees files left by another; it holds /sys/block
        // and one NVMe namespace given no PCI address.
        vorn_test::FakeHostTree host;
        host.Directory("/sys/block");
        vorn_test::NvmeNamespace ns;
        ns.pciAddress = std::nullopt;
        host.AddNvmeNamespace(ns);
        if (c.deviceFile) host.File("/dev/nvme0", "");
        vorn_test::FakeHostTree work;
        work.RawFile("/op.cmd.json", c.commandFile);

        // The "-d logs" argument puts the log directory under the work tree, which is where the
        // summary file is read below.
        const vorn_test::ProgramRun run =
            vorn_test::RunProgram(work.Root(), host.Root(), {"op", "-n", "0", "-d", "logs"}, c.controller);
        EXPECT_EQ(run.status, c.status);
        // Even failing runs must report only on the console and leave the error stream empty.
        EXPECT_EQ(run.errors, "");
        for (const std::string& line : c.console) {
            // Framing the line in newlines demands a whole-line match, so leading spaces count and
            // a line that merely contains the text does not pass.
            EXPECT_NE(run.console.find("\n" + line + "\n"), std::string::npos) << line << "\n" << run.console;
        }
        if (c.summary != nullptr) {
            Json::Value summary;
            vorn::ReadJsonFile(work.RealPath("/logs/") + c.summary, summary);
            // The recorded return code must equal the exit status, failing runs with 30, 40 or 16
            // included.
            EXPECT_EQ(summary["_cmd"]["return code"], c.status);
        } else {
            EXPECT_FALSE(std::filesystem::exists(work.RealPath("/logs/selftest.summary.json")));
        }
    }
}

// A run ended by Ctrl-C (the signal ends the process) or by records that
// cannot be kept (17) leaves no summary and nothing of its records: the log
// directory holds the trace log only.
TEST(OperationProgram, EndedRunLeavesNothingOfItsRecords) {
    const struct {
        const char* controller;
        int status;
        const char* console;  // a line the console holds, or nullptr
    } cases[] = {
        {"self-test-ctrl-c", 128 + SIGINT, nullptr},
        {"self-test-records-fail", 17, "[FAIL] quorvex returned 17"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.controller);
        // The command file goes to the workspace's drive "0", the same number the run passes with
        // "-n".
        vorn_test::ProgramWorkspace w;
        w.Drive("0").File("op.cmd.json", CommandFile("self-test"));

        const vorn_test::ProgramRun run = w.Run({"op", "-n", "0", "-d", "logs"}, c.controller);
        // 128 + SIGINT follows the common convention for a process ended by a signal; such a run
        // has no console line to check.
        EXPECT_EQ(run.status, c.status);
        if (c.console != nullptr) {
            EXPECT_NE(run.console.find(std::string("\n") + c.console + "\n"), std::string::npos);
        }
        // Exactly one file may remain: any summary or record file left behind would add a name.
        EXPECT_EQ(vorn_test::FileNames(w.Path("logs")), std::vector<std::string>{"quorvex.trace.log"});
    }
}
