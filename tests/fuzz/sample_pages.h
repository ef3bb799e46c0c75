// Log pages of a drive in use, for the seed corpora and the fixed reading that
// the rules and compare targets check against.
#pragma once

#include <cstdint>
#include <vector>

#include <json/json.h>

namespace vorn_fuzz {

// Error Information log: four entries of 64 bytes (ELPE 3), three used.
std::vector<uint8_t> SampleErrorLog();
// SMART / Health Information log with warnings, counters and two sensors.
std::vector<uint8_t> SampleSmartLog();

// A small reading of that drive: its identity (serial and model number,
// firmware revision, vendor) and the SMART / Health log decoded into one NVMe
// information document.
const Json::Value& SampleReading();

}  // namespace vorn_fuzz
