// SMART / Health Information log (log page 02h).
#pragma once

#include <cstdint>
#include <string>

#include <boost/multiprecision/cpp_int.hpp>
#include <json/json.h>

#include "identify_controller.h"
#include "vorn.h"

struct VORN_NVME_LOGPAGE_02_DATA : vorn::RawStructure<LOGPAGE_02_LENGTH> {};

namespace vorn {

// Decodes the page, of which the first bytesRead bytes were read. Returns 0,
// or 1 after logging when the page is too short for what it must decode.
int ConvertLogPage2(Json::Value& info, const VORN_NVME_LOGPAGE_02_DATA* page,
                    const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl, uint32_t bytesRead);

// The amount of a data unit counter (Data Units Read or Written; one unit is
// 1000 blocks of 512 bytes) in gigabytes of 10^9 bytes, with 3 decimals:
// "1,024.000 GB" for 2,000,000 units. The "Data Read" and "Data Written" text
// of the decoded page and of the self-test and sanitize status entries.
std::string DataUnitsInGigabytes(const boost::multiprecision::uint128_t& dataUnits);

}  // namespace vorn
