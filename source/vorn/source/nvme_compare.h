// Comparison of an NVMe information document with an earlier one (the compare
// document), and the compare type that decides how each parameter is compared.
#pragma once

#include <string>

#include <json/json.h>

namespace vorn {

// Per-parameter compare types.
inline const std::string COMPARE_IGNORE = "ignore";    // a difference is listed, never a failure
inline const std::string COMPARE_EXACT = "exact";      // any difference is a failure
inline const std::string COMPARE_COUNTER = "counter";  // a failure only when the value fell
// Set as an entry's "compare type" when the compare document lacks the parameter.
inline const std::string COMPARE_MISSING = "missing";

// The compare type of one parameter: "ignore", "exact" or "counter", from the
// run's compare type ("all", "firmware"; any other text gives the default
// rules), the parameter's name and source, and whether counters are allowed
// (both readings come from the same drive). Never throws.
std::string GetCompareType(const std::string& runCompareType, const std::string& name, const std::string& source,
                           bool countersAllowed);

// Compares every parameter of `info` with the same parameter of `compareInfo`
// under `runCompareType`. Sets in `info` the arrays "compare mismatches" (the
// failures) and "all mismatches" (every difference and every missing
// parameter), the counts "static mismatches" and "counter mismatches", and the
// "compare type" of every parameter entry. True when nothing failed: no
// "exact" parameter differs, no "counter" parameter fell, and no parameter that
// is not ignored is missing from the compare document. `compareInfo` is only
// read. VornError passes unchanged; any other exception (a compare document
// whose "nvme", "parameters" or an entry is not an object, a value that is an
// array or object) becomes std::runtime_error with a location line.
bool CompareNvmeInfo(const Json::Value& compareInfo, Json::Value& info, std::string runCompareType);

}  // namespace vorn
