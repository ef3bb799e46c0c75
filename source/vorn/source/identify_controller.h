// Identify Controller: the raw data structure, its reading and its decoding
// into parameter entries (controller capabilities, command set attributes,
// power state descriptors).
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include <json/json.h>

#include "vorn_definitions.h"
#include "vorn.h"
#include "vorn_nvme.h"


// The Identify Controller data structure exactly as the drive returns it
// (NVMe 1.4 layout, 4096 bytes, multi-byte fields little-endian). A new object
// is all zero.
struct VORN_NVME_IDENTIFY_CONTROLLER_DATA : vorn::RawStructure<IDENTIFY_CONTROLLER_LENGTH> {};
static_assert(sizeof(VORN_NVME_IDENTIFY_CONTROLLER_DATA) == 4096, "Identify Controller data is 4096 bytes");

// Byte offsets of the Identify Controller fields (NVMe 1.4, Figure 247).
namespace IDCTRL {
constexpr std::size_t VID = 0;          // 2 bytes
constexpr std::size_t SSVID = 2;        // 2 bytes
constexpr std::size_t SN = 4;           // 20 bytes
constexpr std::size_t MN = 24;          // 40 bytes
constexpr std::size_t FR = 64;          // 8 bytes
constexpr std::size_t RAB = 72;
constexpr std::size_t IEEE = 73;        // 3 bytes
constexpr std::size_t CMIC = 76;
constexpr std::size_t MDTS = 77;
constexpr std::size_t CNTLID = 78;      // 2 bytes
constexpr std::size_t VER = 80;         // 4 bytes
constexpr std::size_t RTD3R = 84;       // 4 bytes
constexpr std::size_t RTD3E = 88;       // 4 bytes
constexpr std::size_t OAES = 92;        // 4 bytes
constexpr std::size_t CTRATT = 96;      // 4 bytes
constexpr std::size_t RRLS = 100;       // 2 bytes
constexpr std::size_t CNTRLTYPE = 111;
constexpr std::size_t FGUID = 112;      // 16 bytes
constexpr std::size_t CRDT1 = 128;      // 2 bytes each
constexpr std::size_t CRDT2 = 130;
constexpr std::size_t CRDT3 = 132;
constexpr std::size_t NVMSR = 253;
constexpr std::size_t VWCI = 254;
constexpr std::size_t MEC = 255;
constexpr std::size_t OACS = 256;       // 2 bytes
constexpr std::size_t ACL = 258;
constexpr std::size_t AERL = 259;
constexpr std::size_t FRMW = 260;
constexpr std::size_t LPA = 261;
constexpr std::size_t ELPE = 262;
constexpr std::size_t NPSS = 263;
constexpr std::size_t AVSCC = 264;
constexpr std::size_t APSTA = 265;
constexpr std::size_t WCTEMP = 266;     // 2 bytes
constexpr std::size_t CCTEMP = 268;     // 2 bytes
constexpr std::size_t MTFA = 270;       // 2 bytes
constexpr std::size_t HMPRE = 272;      // 4 bytes
constexpr std::size_t HMMIN = 276;      // 4 bytes
constexpr std::size_t TNVMCAP = 280;    // 16 bytes
constexpr std::size_t UNVMCAP = 296;    // 16 bytes
constexpr std::size_t RPMBS = 312;      // 4 bytes
constexpr std::size_t EDSTT = 316;      // 2 bytes
constexpr std::size_t DSTO = 318;
constexpr std::size_t FWUG = 319;
constexpr std::size_t KAS = 320;        // 2 bytes
constexpr std::size_t HCTMA = 322;      // 2 bytes
constexpr std::size_t MNTMT = 324;      // 2 bytes
constexpr std::size_t MXTMT = 326;      // 2 bytes
constexpr std::size_t SANICAP = 328;    // 4 bytes
constexpr std::size_t HMMINDS = 332;    // 4 bytes
constexpr std::size_t HMMAXD = 336;     // 2 bytes
constexpr std::size_t NSETIDMAX = 338;  // 2 bytes
constexpr std::size_t ENDGIDMAX = 340;  // 2 bytes
constexpr std::size_t ANATT = 342;
constexpr std::size_t ANACAP = 343;
constexpr std::size_t ANAGRPMAX = 344;  // 4 bytes
constexpr std::size_t NANAGRPID = 348;  // 4 bytes
constexpr std::size_t PELS = 352;       // 4 bytes
constexpr std::size_t SQES = 512;
constexpr std::size_t CQES = 513;
constexpr std::size_t MAXCMD = 514;     // 2 bytes
constexpr std::size_t NN = 516;         // 4 bytes
constexpr std::size_t ONCS = 520;       // 2 bytes
constexpr std::size_t FUSES = 522;      // 2 bytes
constexpr std::size_t FNA = 524;
constexpr std::size_t VWC = 525;
constexpr std::size_t AWUN = 526;       // 2 bytes
constexpr std::size_t AWUPF = 528;      // 2 bytes
constexpr std::size_t NVSCC = 530;
constexpr std::size_t NWPC = 531;
constexpr std::size_t ACWU = 532;       // 2 bytes
constexpr std::size_t SGLS = 536;       // 4 bytes
constexpr std::size_t MNAN = 540;       // 4 bytes
constexpr std::size_t SUBNQN = 768;     // 256 bytes
constexpr std::size_t SUBNQN_LENGTH = 256;
constexpr std::size_t PSD = 2048;       // power state descriptor 0
constexpr std::size_t PSD_LENGTH = 32;  // descriptor i at PSD + PSD_LENGTH * i

static_assert(MN == SN + 20 && FR == MN + 40 && RAB == FR + 8, "text fields are contiguous");
static_assert(OACS == 256 && SQES == 512 && SUBNQN == 768, "section starts of the NVMe layout");
static_assert(MNAN + 4 <= SUBNQN && SUBNQN + SUBNQN_LENGTH == 1024, "SUBNQN ends the command set attributes");
static_assert(PSD + PSD_LENGTH * MAX_POWER_STATES == 3072, "32 power state descriptors end at the vendor area");
}  // namespace IDCTRL

namespace vorn {

// Sends Identify (opcode 06h, CNS 01h, namespace 0) as the admin command
// "Identify Controller" with `data` as its 4096-byte buffer, zero-filled first.
// The record goes to both command lists (a null list is skipped). Returns 0, or
// the failure code of vorn::NvmeAdminCommand.
int ReadIdentifyController(NVME_ID fd, VORN_NVME_IDENTIFY_CONTROLLER_DATA& data, Json::Value& metadataCommands,
                           Json::Value& commandTimes);

// Reads Identify Controller into `data` and decodes it into the parameter
// entries of info["nvme"]["parameters"], the read's record going to
// info["_metadata"]["commands"] and `commandTimes`. Returns 0 when the whole
// structure was decoded, 1 on any failure (logged; never thrown).
int GetIdentifyController(NVME_ID fd, VORN_NVME_IDENTIFY_CONTROLLER_DATA& data, Json::Value& info, bool logHexData,
                          unsigned int& highestVersion, Json::Value& commandTimes);

// The decoding part of GetIdentifyController, for data already read: raises
// the highest detected version to VER, refuses drives older than NVMe 1.2.1,
// stores the hex dump when asked and adds every parameter. Returns 0, or 1
// after logging the failure; the entries written before a failure stay.
int ConvertIdentifyController(const VORN_NVME_IDENTIFY_CONTROLLER_DATA& data, Json::Value& info, bool logHexData,
                              unsigned int& highestVersion);

}  // namespace vorn
