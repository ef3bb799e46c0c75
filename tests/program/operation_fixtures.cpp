// Controllers for whole-program runs of the "self-test" and "sanitize"
// commands: each runs its operation to a passing end within a few polls, or
// is ended by Ctrl-C or a full disk on the way.
#include <cerrno>
#include <csignal>

#include "byte_builder.h"
#include "identify_image.h"
#include "nvme_images.h"
#include "program_fixtures.h"
#include "spool_write.h"

namespace vorn_test {

namespace {

// A short self-test that is done by the second poll.
void ServeShortSelfTest(ProgramSeams& seams) {
    seams.controller.SetIdentifyController(IdentifyImage().SetBit(IDCTRL::OACS, 4).Bytes());
    seams.controller.ScriptLogPage(0x06, {Answer::Data(SelfTestLog(0, 0).Bytes()),
                                          Answer::Data(SelfTestLog(1, 50).Bytes()),
                                          Answer::Data(SelfTestLog(0, 0, {{0x10}}).Bytes())});
}

const RegisterProgramFixture SELF_TEST_PASSES("self-test-passes", ServeShortSelfTest);

// Ctrl-C during the second wait: the monitor has no handler, so the process
// ends by the signal.
const RegisterProgramFixture SELF_TEST_CTRL_C("self-test-ctrl-c", [](ProgramSeams& seams) {
    ServeShortSelfTest(seams);
    seams.clock.OnSleep([](int sleepIndex, vorn::SteadyTime) {
        if (sleepIndex == 1) std::raise(SIGINT);
    });
});

// The disk fills up while the first poll's records are written.
const RegisterProgramFixture SELF_TEST_RECORDS_FAIL("self-test-records-fail", [](ProgramSeams& seams) {
    ServeShortSelfTest(seams);
    vorn::SetSpoolWriteFunction(FailingFrom(2, ENOSPC));
});

// A block erase sanitize that is done by the second poll.
const RegisterProgramFixture SANITIZE_PASSES("sanitize-block-passes", [](ProgramSeams& seams) {
    seams.controller.SetIdentifyController(IdentifyImage().Le32(IDCTRL::SANICAP, 0x2).Bytes());
    const auto log = [](uint16_t sprog, uint16_t sstat) {
        return Answer::Data(ByteBuilder(512).Le16(0, sprog).Le16(2, sstat).Fill(8, 12, 0xFF).Bytes());
    };
    seams.controller.ScriptLogPage(0x81, {log(0xFFFF, 0), log(0x8000, 2), log(0xFFFF, 1)});
});

}  // namespace

}  // namespace vorn_test
