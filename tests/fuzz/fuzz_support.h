// Shared set-up of the fuzz targets.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <json/json.h>

#include "fuzz_input.h"
#include "identify_controller.h"

namespace vorn_fuzz {

// The drive handle the targets pass; the simulated controller answers it.
constexpr int FUZZ_FD = 3;

// Once per process: expands the parameter dictionary and sets up both
// loggers at warning severity on a sink that takes every record apart as the
// trace file would and then drops it: the texts of failures and warnings are
// built without output. (Verbose records, one per parameter, would halve the
// executions per second under AddressSanitizer.)
void SetUpOnce();

// The Identify Controller data that a reading hands to the log page and
// feature decoders: the full 1.4 test image with up to 8 single-byte patches
// taken from the input, each a 16-bit offset (modulo 4096) and a byte.
VORN_NVME_IDENTIFY_CONTROLLER_DATA ReadIdentifyWithPatches(FuzzReader& input);
void WriteIdentifyPatches(FuzzWriter& output, const std::vector<std::pair<uint16_t, uint8_t>>& patches);

// A settings document in which the one reader under test is enabled
// ("read log page 02h", "read feature 0Ah", ...) and "log hex data" is as given.
Json::Value SettingsWith(const std::string& key, bool logHexData);

// Aborts (a finding) unless the document is null (nothing written) or every entry of info "nvme"/"parameters" is an
// object of the four strings "name" (its own key), "value", "description" and
// "source", and every admin command record is an object.
void CheckDocument(const Json::Value& info);

// Writes `bytes` to a file of this name in a scratch directory of this process
// (removed at exit) and returns its path.
std::string WriteScratchFile(const std::string& name, const std::vector<uint8_t>& bytes);

// Aborts with the message: a finding the sanitizers would not report.
[[noreturn]] void Fail(const std::string& message);

}  // namespace vorn_fuzz
