// The fixed reading that the rules and compare targets check against.
#pragma once

#include <json/json.h>

namespace vorn_fuzz {

// A small reading of the sample drive (sample_drive.h): its identity (serial and model number,
// firmware revision, vendor) and the SMART / Health log decoded into one NVMe
// information document.
const Json::Value& SampleReading();

}  // namespace vorn_fuzz
