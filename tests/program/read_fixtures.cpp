// Controllers for whole-program runs of the read command: a drive that
// answers Identify Controller and the SMART / Health log (composite
// temperature 37 C), with and without Ctrl-C (during the first wait, while the
// rules file is read, during the end lines and the summary), and one whose
// SMART / Health log always fails.
#include <csignal>
#include <string>
#include <vector>

#include "byte_builder.h"
#include "identify_image.h"
#include "program_fixtures.h"

namespace {

void ServeIdentifyController(vorn_test::ProgramSeams& seams) {
    seams.controller.SetIdentifyController(vorn_test::IdentifyImage(0x00010400u)
                                               .Le16(IDCTRL::SSVID, 0x144D)
                                               .Text(IDCTRL::MN, "Example SSD" + std::string(29, ' '))
                                               .Bytes());
}

void ServeHealthyDrive(vorn_test::ProgramSeams& seams) {
    ServeIdentifyController(seams);
    seams.controller.SetLogPage(0x02, vorn_test::ByteBuilder(512).Le16(1, 310).Bytes());
}

const vorn_test::RegisterProgramFixture HEALTHY("read-healthy", ServeHealthyDrive);

const vorn_test::RegisterProgramFixture CTRL_C_IN_FIRST_WAIT("read-ctrl-c-in-first-wait", [](vorn_test::ProgramSeams& seams) {
    ServeHealthyDrive(seams);
    seams.clock.OnSleep([](int sleepIndex, vorn::SteadyTime) {
        if (sleepIndex == 0) std::raise(SIGINT);
    });
});

// Ctrl-C pressed once at every console line that contains one of the texts.
vorn_test::ConsoleHook PressCtrlCAt(std::vector<std::string> texts) {
    return [texts](const std::string& line) {
        for (const std::string& text : texts) {
            if (line.find(text) != std::string::npos) std::raise(SIGINT);
        }
    };
}

// A healthy drive; Ctrl-C pressed at the console lines that contain the texts.
vorn_test::ProgramFixture HealthyWithCtrlCAt(std::vector<std::string> texts) {
    return [texts](vorn_test::ProgramSeams& seams) {
        ServeHealthyDrive(seams);
        seams.onConsoleLine = PressCtrlCAt(texts);
    };
}

// The debug line (-x) of reading the rules file: the command is preparing.
const vorn_test::RegisterProgramFixture CTRL_C_READING_RULES("read-ctrl-c-reading-rules",
                                                             HealthyWithCtrlCAt({".rules.json' in "}));
// The loop has ended and told its presses: the end lines of the command.
const vorn_test::RegisterProgramFixture CTRL_C_AT_SUMMARY_FILE_LINE("read-ctrl-c-at-summary-file-line",
                                                                    HealthyWithCtrlCAt({" Summary File "}));
// One press in the end lines, one while the summary is written.
const vorn_test::RegisterProgramFixture CTRL_C_IN_END_LINES_AND_SUMMARY(
    "read-ctrl-c-in-end-lines-and-summary", HealthyWithCtrlCAt({" End Time: ", " No errors found on "}));

const vorn_test::RegisterProgramFixture SMART_FAILS("read-smart-fails", [](vorn_test::ProgramSeams& seams) {
    ServeIdentifyController(seams);
    seams.controller.SetLogPage(0x02, vorn_test::Answer::Status(0x4002));
});

}  // namespace
