// Identify Namespace: the raw data structure, its reading and its decoding
// into parameter entries.
#pragma once

#include <cstddef>

#include <json/json.h>

#include "vorn_definitions.h"
#include "vorn.h"
#include "vorn_nvme.h"

// The Identify Namespace data structure exactly as the drive returns it
// (4096 bytes, multi-byte fields little-endian). A new object is all zero.
struct VORN_NVME_IDENTIFY_NAMESPACE_DATA : vorn::RawStructure<IDENTIFY_NAMESPACE_LENGTH> {};
static_assert(sizeof(VORN_NVME_IDENTIFY_NAMESPACE_DATA) == 4096, "Identify Namespace data is 4096 bytes");

// Byte offsets of the Identify Namespace fields (NVMe 1.4, Figure 245).
namespace IDNS {
constexpr std::size_t NSZE = 0;       // 8 bytes
constexpr std::size_t NCAP = 8;       // 8 bytes
constexpr std::size_t NUSE = 16;      // 8 bytes
constexpr std::size_t NSFEAT = 24;
constexpr std::size_t NLBAF = 25;
constexpr std::size_t FLBAS = 26;     // bits 3:0 the active LBA format
constexpr std::size_t MC = 27;
constexpr std::size_t DPC = 28;
constexpr std::size_t DPS = 29;
constexpr std::size_t NMIC = 30;
constexpr std::size_t RESCAP = 31;
constexpr std::size_t FPI = 32;
constexpr std::size_t DLFEAT = 33;
constexpr std::size_t NAWUN = 34;     // 2 bytes each up to NOWS
constexpr std::size_t NAWUPF = 36;
constexpr std::size_t NACWU = 38;
constexpr std::size_t NABSN = 40;
constexpr std::size_t NABO = 42;
constexpr std::size_t NABSPF = 44;
constexpr std::size_t NOIOB = 46;
constexpr std::size_t NVMCAP = 48;    // 16 bytes
constexpr std::size_t NPWG = 64;
constexpr std::size_t NPWA = 66;
constexpr std::size_t NPDG = 68;
constexpr std::size_t NPDA = 70;
constexpr std::size_t NOWS = 72;
constexpr std::size_t ANAGRPID = 92;  // 4 bytes
constexpr std::size_t NSATTR = 99;
constexpr std::size_t NVMSETID = 100; // 2 bytes
constexpr std::size_t ENDGID = 102;   // 2 bytes
constexpr std::size_t NGUID = 104;    // 16 bytes
constexpr std::size_t EUI64 = 120;    // 8 bytes
constexpr std::size_t LBAF = 128;     // LBA format i at LBAF + LBAF_LENGTH * i
constexpr std::size_t LBAF_LENGTH = 4;
// Within an LBA format: MS (2 bytes), LBADS, RP (bits 1:0).
constexpr std::size_t LBAF_MS = 0;
constexpr std::size_t LBAF_LBADS = 2;
constexpr std::size_t LBAF_RP = 3;

static_assert(LBAF + LBAF_LENGTH * 256 <= IDENTIFY_NAMESPACE_LENGTH, "every NLBAF value indexes inside the structure");
}  // namespace IDNS

namespace vorn {

// Sends Identify (opcode 06h, CNS 00h) for namespace `nsid` as the admin
// command "Identify Namespace 1" (the same name for every namespace) with
// `data` as its 4096-byte buffer, zero-filled first. Returns 0, or the failure
// code of vorn::NvmeAdminCommand.
int ReadIdentifyNamespace(NVME_ID fd, int nsid, VORN_NVME_IDENTIFY_NAMESPACE_DATA& data, Json::Value& metadataCommands,
                          Json::Value& commandTimes);

// Reads Identify Namespace `nsid` into `data`, the record going to
// info["_metadata"]["commands"] and `commandTimes`. The parameters
// "Namespace 1 ...", their version gates, the verbose line and the
// "Identify Namespace 1" dump describe namespace 1: only its data is decoded
// (ConvertIdentifyNamespace); a higher namespace is read only, so that its
// data reaches the caller. Returns 0, or 1 when the read or the decoding
// failed (logged; never thrown).
int GetIdentifyNamespace(NVME_ID fd, VORN_NVME_IDENTIFY_NAMESPACE_DATA& data, unsigned int nsid, Json::Value& info,
                         bool logHexData, unsigned int version, unsigned int& highestVersion,
                         Json::Value& commandTimes);

// The decoding part of GetIdentifyNamespace for namespace 1's data: stores
// the hex dump when asked, adds the field, LBA format and size parameters,
// gating with the controller `version` and raising `highestVersion`. Returns
// 0, or 1 after logging the failure; the entries written before it stay.
int ConvertIdentifyNamespace(const VORN_NVME_IDENTIFY_NAMESPACE_DATA& data, Json::Value& info, bool logHexData,
                             unsigned int version, unsigned int& highestVersion);

}  // namespace vorn
