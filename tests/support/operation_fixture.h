// One run of a drive operation command (SelfTest, Sanitize) called directly:
// the drive /dev/nvme0 on a fake host tree, answered by a simulated
// controller, the waiting loops on a fake clock, the log lines captured and a
// log directory of its own for the summary file.
//
//   vorn_test::OperationRun run;
//   run.drive.SetIdentifyController(IdentifyImage().SetBit(IDCTRL::OACS, 4).Bytes());
//   run.drive.ScriptLogPage(0x06, {idle, running, done});
//   run.settings["extended self-test"] = false;
//   EXPECT_EQ(SelfTest(run.settings), 0);
//   const Json::Value summary = run.Summary(SELFTEST_SUMMARY_NAME);
#pragma once

#include <string>
#include <vector>

#include <json/json.h>

#include "fake_clock.h"
#include "fake_host_tree.h"
#include "log_capture.h"
#include "simulated_controller.h"
#include "vorn.h"

namespace vorn_test {

class OperationRun {
public:
    OperationRun() {
        host.File("/dev/nvme0", "");
        logs.Directory("/logs");
        settings["short description"] = "operation under test";
        settings["display sample interval in sec"] = 0;
        settings["read smart data"] = false;
        settings["common"]["log directory"] = LogDirectory();
        settings["common"]["nvme path"] = "/dev/nvme0";
    }

    FakeHostTree host;  // "/" with the device file /dev/nvme0
    FakeHostTree logs;  // holds the log directory
    SimulatedNvmeController drive;
    FakeClock clock;
    LogCapture log{plog::info};
    Json::Value settings;

    std::string LogDirectory() const { return logs.RealPath("/logs"); }

    // The summary file the run wrote (null when there is none).
    Json::Value Summary(const std::string& fileName) const {
        Json::Value summary;
        try {
            vorn::ReadJsonFile(LogDirectory() + "/" + fileName, summary);
        } catch (const vorn::VornError&) {
        }
        return summary;
    }

    // The error lines, without the pass-through's own lines of failed admin
    // commands (they hold timings).
    std::vector<std::string> Errors() const {
        std::vector<std::string> lines;
        for (const std::string& line : log.Messages(plog::error)) {
            if (line.rfind(" FAILED ", 0) != 0) lines.push_back(line);
        }
        return lines;
    }

    // The "admin command" names of the summary's "command times".
    static std::vector<std::string> CommandNames(const Json::Value& summary) {
        std::vector<std::string> names;
        for (const Json::Value& record : summary["command times"]) names.push_back(record["admin command"].asString());
        return names;
    }

    // A value as one line of JSON text.
    static std::string JsonText(const Json::Value& value) {
        Json::StreamWriterBuilder writer;
        writer["indentation"] = "";
        return Json::writeString(writer, value);
    }

    // One member of every status entry, as JSON text (a missing member is "null").
    static std::vector<std::string> EntryMembers(const Json::Value& details, const std::string& member) {
        std::vector<std::string> values;
        for (const Json::Value& entry : details["status"]) values.push_back(JsonText(entry.get(member, Json::Value())));
        return values;
    }

private:
    ScopedRootPrefix prefix_{host};
    ScopedIoctl ioctl_{drive};
    ScopedWaitClock clockSeam_{clock};
};

}  // namespace vorn_test
