#include "vorn_nvme.h"

#include "vorn_log.h"

namespace vorn {

// ---------------------------------------------------------------------------
// Parameter entries
// ---------------------------------------------------------------------------
void AddParameter(Json::Value& parameters, const std::string& name, const std::string& value) {
    // The entry's keys are static strings, which the document neither copies
    // nor frees: a reading adds hundreds of entries.
    static const Json::StaticString NAME("name");
    static const Json::StaticString VALUE("value");
    static const Json::StaticString DESCRIPTION("description");
    static const Json::StaticString SOURCE("source");
    const auto found = PARAMETER_INFO.find(name);
    if (found == PARAMETER_INFO.end()) {
        throw VornError("Parameter '" + name + "' not in parameter descriptions");
    }
    Json::Value& entry = parameters[name];
    // A new entry starts as a copy of one with the four members: copying the
    // small tree costs less than four insertions.
    static const Json::Value NEW_ENTRY = [] {
        Json::Value members(Json::objectValue);
        for (const Json::StaticString& key : {NAME, VALUE, DESCRIPTION, SOURCE}) members[key] = Json::Value();
        return members;
    }();
    if (entry.isNull()) entry = NEW_ENTRY;
    entry[NAME] = name;
    entry[VALUE] = value;
    entry[DESCRIPTION] = found->second.description;
    entry[SOURCE] = found->second.source;
    VLOG_VERBOSE("Adding parameter '" + name + "' = " + value);
}

}  // namespace vorn

// ---------------------------------------------------------------------------
// Drive handle
// ---------------------------------------------------------------------------
#include <fcntl.h>
#include <unistd.h>

#include "vorn_linux.h"

namespace vorn {

NVME_ID GetNvmeId(std::string path, bool) {
    const NVME_ID fd = ::open(RootPath(path).c_str(), O_RDWR);
    if (fd > 0) {
        VLOG_VERBOSE("Opened file descriptor " + std::to_string(fd) + " for NVMe " + path);
        return fd;
    }
    // Descriptor 0 only comes back when standard input was closed; it is no
    // drive handle the program can keep, so it is refused and not leaked.
    if (fd == 0) ::close(fd);
    throw VornError("Failed to open file descriptor for NVME drive '" + path + "'");
}

void CloseNvmeId(NVME_ID fd) {
    (void)::close(fd);
}

}  // namespace vorn

// ---------------------------------------------------------------------------
// NVMe version gates and identifier texts
// ---------------------------------------------------------------------------
namespace vorn {

namespace {

bool IsVersionAtLeast(unsigned int threshold, unsigned int version, unsigned int& highestVersion,
                      unsigned long long field) {
    if (version < threshold && field == 0) return false;
    if (highestVersion < threshold) highestVersion = threshold;
    return true;
}

// The bytes at `order` positions of `bytes`, two lower-case digits each, with
// '-' written before every position listed in `breaks`.
std::string HexIdentifier(unsigned char const* bytes, std::initializer_list<int> order,
                          std::initializer_list<int> breaks) {
    static const char* const lower = "0123456789abcdef";
    std::string text;
    int written = 0;
    for (int index : order) {
        for (int b : breaks) {
            if (b == written) text += '-';
        }
        const unsigned char byte = bytes[index];
        text += lower[byte >> 4];
        text += lower[byte & 0x0F];
        ++written;
    }
    return text;
}

}  // namespace

bool IsVersion1p4(unsigned int version, unsigned int& highestVersion, unsigned long long field) {
    return IsVersionAtLeast(NVME_VERSION_1_4, version, highestVersion, field);
}

bool IsVersion1p3(unsigned int version, unsigned int& highestVersion, unsigned long long field) {
    return IsVersionAtLeast(NVME_VERSION_1_3, version, highestVersion, field);
}

std::string GetFguid(unsigned char const* bytes) {
    return HexIdentifier(bytes, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {3});
}

std::string GetEuid(unsigned char const* bytes) {
    return HexIdentifier(bytes, {0, 1, 2, 3, 4, 5, 6, 7}, {3});
}

std::string GetNguid(unsigned char const* bytes) {
    return HexIdentifier(bytes, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {8, 11});
}

// The Identify Controller IEEE field holds the OUI least significant byte first.
std::string GetIeeeOui(unsigned char const* bytes) {
    return HexIdentifier(bytes, {2, 1, 0}, {1, 2});
}

std::string GetNvmeVersion(unsigned long version) {
    const unsigned long major = (version >> 16) & 0xFFu;
    const unsigned long minor = (version >> 8) & 0xFFu;
    const unsigned long tertiary = version & 0xFFu;
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(tertiary);
}

}  // namespace vorn
