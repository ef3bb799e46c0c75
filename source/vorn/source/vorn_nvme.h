// Parameter entries, NVMe version gates and identifier texts, drive handle.
#pragma once

#include <string>

#include <json/json.h>

#include "vorn_definitions.h"

namespace vorn {

// Sets parameters[name] to {"name", "value", "description", "source"}, taking
// description and source from PARAMETER_INFO. A name missing from the
// dictionary throws VornError before anything is written.
void AddParameter(Json::Value& parameters, const std::string& name, const std::string& value);

}  // namespace vorn

// ---------------------------------------------------------------------------
// Drive handle
// ---------------------------------------------------------------------------
// The handle of an open drive: the file descriptor of its controller device
// ("/dev/nvme" followed by the drive number). Whoever opens it closes it.
typedef int NVME_ID;

namespace vorn {

// Opens the device at path for reading and writing and returns its
// descriptor; throws VornError "Failed to open file descriptor for NVME drive
// '<path>'" when the open fails. The path is the real device path; it is
// opened below the root prefix (vorn_linux.h). The flag is not read.
NVME_ID GetNvmeId(std::string path, bool);

// Closes the descriptor; the result of the close is ignored.
void CloseNvmeId(NVME_ID fd);

}  // namespace vorn

// ---------------------------------------------------------------------------
// NVMe version gates and identifier texts
// ---------------------------------------------------------------------------
namespace vorn {

// NVMe version values in the encoding of Identify Controller VER:
// bits 31:16 major, 15:8 minor, 7:0 tertiary.
constexpr unsigned int NVME_VERSION_1_2_1 = 0x00010201u;
constexpr unsigned int NVME_VERSION_1_3 = 0x00010300u;
constexpr unsigned int NVME_VERSION_1_4 = 0x00010400u;

// Whether to report a field that NVMe 1.4 (1.3) added: always for a drive whose
// version is at least 1.4 (1.3), otherwise only when the field is non-zero.
// When the field is reported, a highest detected version below 1.4 (1.3) is
// raised to it; it is never lowered.
bool IsVersion1p4(unsigned int version, unsigned int& highestVersion, unsigned long long field);
bool IsVersion1p3(unsigned int version, unsigned int& highestVersion, unsigned long long field);

// Identifier texts: two lower-case hexadecimal digits per byte, '-' between
// groups. FGUID (16 bytes) "xxxxxx-xx...", EUI64 (8 bytes) "xxxxxx-xxxxxxxxxx",
// NGUID (16 bytes) 8-3-5 bytes, IEEE OUI (3 bytes, written last to first).
std::string GetFguid(unsigned char const* bytes);
std::string GetEuid(unsigned char const* bytes);
std::string GetNguid(unsigned char const* bytes);
std::string GetIeeeOui(unsigned char const* bytes);

// "major.minor.tertiary" of bits 23:16, 15:8 and 7:0, each unsigned decimal.
std::string GetNvmeVersion(unsigned long version);

// While the log pages are decoded, the highest detected version travels in the
// document as the number "nvme"/"parameters"/"Highest Version Detected"/"value"
// (absent reads as 0); the information assembly later replaces that entry by
// the version text. A text there throws Json::LogicError.
inline unsigned int ReadCarriedVersion(Json::Value& info) {
    return info["nvme"]["parameters"]["Highest Version Detected"]["value"].asUInt();
}
inline void StoreCarriedVersion(Json::Value& info, unsigned int highestVersion) {
    info["nvme"]["parameters"]["Highest Version Detected"]["value"] = Json::Value(highestVersion);
}

}  // namespace vorn
