// Identify Namespace: the raw data structure, its reading and its decoding
// into parameter entries.
#pragma once

#include <json/json.h>

#include "vorn_definitions.h"
#include "vorn.h"
#include "vorn_nvme.h"

// The Identify Namespace data structure exactly as the drive returns it
// (4096 bytes, multi-byte fields little-endian). A new object is all zero.
struct VORN_NVME_IDENTIFY_NAMESPACE_DATA : vorn::RawStructure<IDENTIFY_NAMESPACE_LENGTH> {};
static_assert(sizeof(VORN_NVME_IDENTIFY_NAMESPACE_DATA) == 4096, "Identify Namespace data is 4096 bytes");

namespace vorn {

int ReadIdentifyNamespace(NVME_ID fd, int nsid, VORN_NVME_IDENTIFY_NAMESPACE_DATA& data, Json::Value& metadataCommands,
                          Json::Value& commandTimes);

int GetIdentifyNamespace(NVME_ID fd, VORN_NVME_IDENTIFY_NAMESPACE_DATA& data, unsigned int nsid, Json::Value& info,
                         bool logHexData, unsigned int version, unsigned int& highestVersion,
                         Json::Value& commandTimes);

}  // namespace vorn
