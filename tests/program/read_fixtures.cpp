// Controllers for whole-program runs of the read command: a drive that
// answers Identify Controller and the SMART / Health log (composite
// temperature 37 C), with and without Ctrl-C (during the first wait, while the
// rules file is read, during the end lines and the summary), and one whose
// SMART / Health log always fails; one on a disk that fills up and one where
// the records' spools cannot be opened; a drive in use with 256 namespaces.
#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "byte_builder.h"
#include "identify_image.h"
#include "program_fixtures.h"
#include "sample_drive.h"
#include "spool_open.h"
#include "spool_write.h"

namespace {

void ServeIdentifyController(vorn_test::ProgramSeams& seams) {
    seams.controller.SetIdentifyController(vorn_test::IdentifyImage(0x00010400u)
                                               .Le16(IDCTRL::SSVID, 0x144D)
                                               .Text(IDCTRL::MN, "Example SSD" + std::string(29, ' '))
                                               .Bytes());
}

// The whole program's runs keep no record of the commands: a long run's
// memory is then the program's own.
void ServeHealthyDrive(vorn_test::ProgramSeams& seams) {
    seams.controller.KeepCommands(false);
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

// A disk that fills up while sample 2's records are written: the summary
// records take two writes a sample.
const vorn_test::RegisterProgramFixture RECORDS_FAIL("read-records-fail-at-sample-2", [](vorn_test::ProgramSeams& seams) {
    ServeHealthyDrive(seams);
    vorn::SetSpoolWriteFunction(vorn_test::FailingFrom(2, ENOSPC));
});

// A log directory where the spools cannot open their file (O_TMPFILE refused
// as by a directory that cannot be written): the failure is found after
// sample 1.
const vorn_test::RegisterProgramFixture RECORDS_CANNOT_OPEN("read-records-cannot-open", [](vorn_test::ProgramSeams& seams) {
    ServeHealthyDrive(seams);
    vorn::SetSpoolOpenCalls(vorn_test::SpoolOpenFaults().FailTmpFile(EACCES).Calls());
});

// A drive in use with 256 namespaces, answering every command of a reading
// with every setting on: the memory and time of long runs are measured on it.
const vorn_test::RegisterProgramFixture SAMPLE_DRIVE_256("read-sample-drive-256", [](vorn_test::ProgramSeams& seams) {
    seams.controller.KeepCommands(false);
    vorn_test::ServeSampleDrive(seams.controller, 256);
});

}  // namespace
