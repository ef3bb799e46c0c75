#include "vorn_nvme.h"

#include "vorn_log.h"

namespace vorn {

// ---------------------------------------------------------------------------
// Parameter entries
// ---------------------------------------------------------------------------
void AddParameter(Json::Value& parameters, const std::string& name, const std::string& value) {
    const auto found = PARAMETER_INFO.find(name);
    if (found == PARAMETER_INFO.end()) {
        throw VornError("Parameter '" + name + "' not in parameter descriptions");
    }
    Json::Value& entry = parameters[name];
    entry["name"] = name;
    entry["value"] = value;
    entry["description"] = found->second.description;
    entry["source"] = found->second.source;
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
