// A rules file through the program's loading path (LoadRulesFile): any text
// as the file, then, when it loads, every rule verified against a reading.
// The same text read as a rules document of the command file's own (used
// unchecked) is verified too. Failures must be the documented errors.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "nvme_rules.h"
#include "rules_file.h"
#include "sample_pages.h"
#include "vorn.h"

namespace {

// Verifies `rules` against the sample reading; VornError and the runtime
// error with the location line are the documented failures.
void Verify(const Json::Value& rules) {
    Json::Value info = vorn_fuzz::SampleReading();
    try {
        const bool passed = vorn::VerifyNvmeInfo(info, rules);
        const Json::Value& violations = info["rule violations"];
        if (!violations.isArray()) vorn_fuzz::Fail("\"rule violations\" is not an array");
        if (passed != (violations.size() == 0)) vorn_fuzz::Fail("the verdict disagrees with the violations");
    } catch (const vorn::VornError&) {
    } catch (const std::runtime_error& error) {
        if (std::string(error.what()).find(" @ ") == std::string::npos) {
            vorn_fuzz::Fail(std::string("VerifyNvmeInfo let through: ") + error.what());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    vorn_fuzz::SetUpOnce();
    const std::vector<uint8_t> text(bytes, bytes + size);
    const std::string path = vorn_fuzz::WriteScratchFile("fuzz.rules.json", text);

    Json::Value rules;
    bool loaded = false;
    try {
        LoadRulesFile(path, rules);
        loaded = true;
    } catch (const vorn::UsageError&) {
    } catch (const vorn::VornError&) {
    } catch (const Json::Exception&) {
    }
    if (loaded) Verify(rules);

    Json::Value document;
    try {
        vorn::ReadJsonFile(path, document);
    } catch (const vorn::VornError&) {
        return 0;
    }
    Verify(document);
    return 0;
}
