// Identify Controller as a drive may return it: any bytes, any length (the
// rest of the 4096-byte buffer stays zero), read and decoded through
// GetIdentifyController on the simulated controller.
//
// Input: flags (bit 0 "log hex data"), then the bytes the drive returns.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "identify_controller.h"
#include "simulated_controller.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    vorn_fuzz::SetUpOnce();
    vorn_fuzz::FuzzReader input(bytes, size);
    const bool logHexData = (input.U8() & 1u) != 0;

    vorn_test::SimulatedNvmeController drive;
    drive.SetIdentifyController(input.Rest());
    vorn_test::ScopedIoctl seam(drive);

    VORN_NVME_IDENTIFY_CONTROLLER_DATA data;
    Json::Value info;
    Json::Value commandTimes(Json::arrayValue);
    unsigned int highestVersion = 0;
    const int result = vorn::GetIdentifyController(vorn_fuzz::FUZZ_FD, data, info, logHexData, highestVersion,
                                                   commandTimes);
    if (result != 0 && result != 1) vorn_fuzz::Fail("GetIdentifyController returned " + std::to_string(result));
    vorn_fuzz::CheckDocument(info);
    return 0;
}
