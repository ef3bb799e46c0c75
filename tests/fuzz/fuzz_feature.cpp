// One feature reader and decoder (FEATURE_ID, set by CMake) on the simulated
// controller, whose Get Features commands take successive answers from the
// input: any completion dword, any data, failures.
//
// Input: flags (bit 0 "log hex data"), the temperature sensors the SMART log
// reported (bit n: "Temperature Sensor n+1", read by feature 04h), Identify
// Controller patches (fuzz_support.h), then up to 32 answers, each a kind
// (0 data, 1 NVMe status, 2 errno), completion dword 0, a data length and
// that many bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "feature_decoders.h"
#include "fuzz_support.h"
#include "nvme_features.h"
#include "simulated_controller.h"
#include "vorn_nvme.h"

#ifndef FEATURE_ID
#error "FEATURE_ID must name the feature"
#endif

namespace {

std::vector<vorn_test::Answer> ReadAnswers(vorn_fuzz::FuzzReader& input) {
    std::vector<vorn_test::Answer> answers;
    const unsigned int count = input.U8() % 33u;
    for (unsigned int i = 0; i < count; ++i) {
        const unsigned int kind = input.U8() % 3u;
        const uint32_t result = input.U32();
        std::vector<uint8_t> data = input.Bytes(input.U16() % 4097u);
        if (kind == 1) {
            answers.push_back(vorn_test::Answer::Status(0x4000 | static_cast<int>(result & 0x7FFu), result));
        } else if (kind == 2) {
            answers.push_back(vorn_test::Answer::Errno(static_cast<int>(1 + result % 133u)));
        } else {
            answers.push_back(vorn_test::Answer::Data(std::move(data), result));
        }
    }
    return answers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    vorn_fuzz::SetUpOnce();
    vorn_fuzz::FuzzReader input(bytes, size);
    const bool logHexData = (input.U8() & 1u) != 0;
    const uint8_t sensors = input.U8();
    const VORN_NVME_IDENTIFY_CONTROLLER_DATA idctrl = vorn_fuzz::ReadIdentifyWithPatches(input);
    std::vector<vorn_test::Answer> answers = ReadAnswers(input);

    vorn_test::SimulatedNvmeController drive;
    if (!answers.empty()) {
        drive.Serve([](const vorn_test::ReceivedCommand& command) { return command.opcode == vorn_test::OPCODE_GET_FEATURES; },
                    std::move(answers));
    }
    vorn_test::ScopedIoctl seam(drive);

    Json::Value info;
    for (unsigned int sensor = 0; sensor < 8; ++sensor) {
        if ((sensors >> sensor) & 1u) {
            vorn::AddParameter(info["nvme"]["parameters"], "Temperature Sensor " + std::to_string(sensor + 1), "35 C");
        }
    }
    const std::string key = "read feature " + vorn_test::FidText(FEATURE_ID) + "h";
    const Json::Value settings = vorn_fuzz::SettingsWith(key, logHexData);
    Json::Value commandTimes(Json::arrayValue);
    const int result = vorn_test::DecoderFor(FEATURE_ID)(vorn_fuzz::FUZZ_FD, info, commandTimes, settings, idctrl);
    if (result != 0 && result != 1) vorn_fuzz::Fail("GetFeature returned " + std::to_string(result));
    vorn_fuzz::CheckDocument(info);
    return 0;
}
