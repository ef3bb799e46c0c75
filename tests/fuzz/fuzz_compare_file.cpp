// A compare file: any text read as the read command reads it (ReadJsonFile,
// then its "_metadata"/"file type" must be "nvme info"), then a reading
// compared with it under the compare type the input's first line names.
//
// Input: the run's compare type, a line feed, then the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "nvme_compare.h"
#include "sample_pages.h"
#include "vorn.h"

namespace {

bool IsNvmeInfo(const Json::Value& document) {
    if (!document.isObject()) return false;
    const Json::Value& metadata = document["_metadata"];
    return metadata.isObject() && metadata["file type"].isString() && metadata["file type"].asString() == "nvme info";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    vorn_fuzz::SetUpOnce();
    vorn_fuzz::FuzzReader input(bytes, size);
    const std::string compareType = input.Text('\n');
    const std::string path = vorn_fuzz::WriteScratchFile("compare.json", input.Rest());

    Json::Value compareInfo;
    try {
        vorn::ReadJsonFile(path, compareInfo);
    } catch (const vorn::VornError&) {
        return 0;
    }
    if (!IsNvmeInfo(compareInfo)) return 0;

    Json::Value info = vorn_fuzz::SampleReading();
    try {
        const bool passed = vorn::CompareNvmeInfo(compareInfo, info, compareType);
        if (!info["compare mismatches"].isArray() || !info["all mismatches"].isArray()) {
            vorn_fuzz::Fail("the mismatch lists are not arrays");
        }
        if (passed != (info["compare mismatches"].size() == 0)) {
            vorn_fuzz::Fail("the verdict disagrees with the compare mismatches");
        }
    } catch (const vorn::VornError&) {
    } catch (const std::runtime_error& error) {
        if (std::string(error.what()).find(" @ ") == std::string::npos) {
            vorn_fuzz::Fail(std::string("CompareNvmeInfo let through: ") + error.what());
        }
    }
    return 0;
}
