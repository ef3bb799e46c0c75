// Controllers for whole-program runs of the "self-test" and "sanitize"
// commands: each runs its operation to a passing end within a few polls.
#include "byte_builder.h"
#include "identify_image.h"
#include "nvme_images.h"
#include "program_fixtures.h"

namespace vorn_test {

namespace {

// A short self-test that is done by the second poll.
const RegisterProgramFixture SELF_TEST_PASSES("self-test-passes", [](ProgramSeams& seams) {
    seams.controller.SetIdentifyController(IdentifyImage().SetBit(IDCTRL::OACS, 4).Bytes());
    seams.controller.ScriptLogPage(0x06, {Answer::Data(SelfTestLog(0, 0).Bytes()),
                                          Answer::Data(SelfTestLog(1, 50).Bytes()),
                                          Answer::Data(SelfTestLog(0, 0, {{0x10}}).Bytes())});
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
