// The NVMe information document: one complete reading of a drive.
//
// vorn::GetNvmeInfo drives every reader and decoder in a fixed order
// (Identify Controller, Identify Namespace 1 to NN but at most
// MAX_NAMESPACES_READ, the log pages, the features), adds the calculated
// parameters and sets the document's verdict.
#pragma once

#include <cstdint>
#include <string>

#include <json/json.h>

#include "identify_controller.h"
#include "identify_namespace.h"
#include "vorn.h"
#include "vorn_nvme.h"

namespace vorn {

// Builds the NVMe information document of one reading into `info` (a null
// value, or an object holding what vorn::GetSystemInfo wrote).
//
// `idctrl` is the drive's Identify Controller data, owned by the caller and
// kept for the whole run: all zero before the first reading, filled by the
// first reading whose Identify Controller command succeeds, and from then on
// the source of every capability gate, the namespace count, the log page
// sizes and "Unique Description". `settings` is the settings document, only
// read. `commandTimes` is the summary document's command times list, which
// receives the record of every admin command as the document's
// "_metadata"/"commands" does.
//
// Returns true when every counted read succeeded. The document's "result"
// and "read status" come from the admin command records alone.
// VornError passes unchanged; any other exception is rethrown as
// std::runtime_error with the location line " @ GetNvmeInfo ...".
bool GetNvmeInfo(NVME_ID fd, VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl, const Json::Value& settings,
                 Json::Value& commandTimes, Json::Value& info);

// The last namespace id a reading identifies: NN, but never more than
// MAX_NAMESPACES_READ (so never the broadcast id FFFFFFFFh either).
uint32_t LastNamespaceId(uint32_t numberOfNamespaces);

// NSZE × 2^LBADS of the LBA format in use, in bytes (exact: below 2^127). An
// LBADS of 64 or more (no conforming drive reports one) gives 0 with a
// warning naming `nsid`.
boost::multiprecision::uint128_t NamespaceSizeBytes(const VORN_NVME_IDENTIFY_NAMESPACE_DATA& data, uint64_t nsid);

// Adds "Size", "Size in GiB", "Size in GB" and "Size in TB" of `totalBytes`
// to `parameters` and returns the size text ("1000GB").
std::string AddSizeParameters(uint64_t totalBytes, Json::Value& parameters);

// "NVMe <drive> : <vendor> <model>", followed by " <size text>" unless the
// model already holds it; vendor (by SSVID) and model (MN without its blank or
// NUL padding) come from `idctrl`.
std::string GetUniqueDescription(const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl, const std::string& drive,
                                 const std::string& sizeText);

// Sets "_metadata"/"result" and "read status" from the records of
// "_metadata"/"commands": a record fails when its "return code" is not 0 and
// its "allowed" is false.
void SetReadVerdict(Json::Value& info);

}  // namespace vorn
