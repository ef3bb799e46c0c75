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
