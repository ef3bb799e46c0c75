// Identify Namespace as a drive may return it: any bytes, any length (the
// rest of the 4096-byte buffer stays zero), for any namespace of a drive of any
// version, read and decoded through GetIdentifyNamespace.
//
// Input: flags (bit 0 "log hex data"), the controller's version (VER), the
// namespace identifier, then the bytes the drive returns.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "identify_namespace.h"
#include "simulated_controller.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    vorn_fuzz::SetUpOnce();
    vorn_fuzz::FuzzReader input(bytes, size);
    const bool logHexData = (input.U8() & 1u) != 0;
    const uint32_t version = input.U32();
    const uint32_t nsid = input.U32();

    vorn_test::SimulatedNvmeController drive;
    drive.SetIdentifyNamespace(nsid, input.Rest());
    vorn_test::ScopedIoctl seam(drive);

    VORN_NVME_IDENTIFY_NAMESPACE_DATA data;
    Json::Value info;
    Json::Value commandTimes(Json::arrayValue);
    unsigned int highestVersion = version;
    const int result = vorn::GetIdentifyNamespace(vorn_fuzz::FUZZ_FD, data, nsid, info, logHexData, version,
                                                  highestVersion, commandTimes);
    if (result != 0 && result != 1) vorn_fuzz::Fail("GetIdentifyNamespace returned " + std::to_string(result));
    if (highestVersion < version) vorn_fuzz::Fail("the highest detected version was lowered");
    vorn_fuzz::CheckDocument(info);
    return 0;
}
