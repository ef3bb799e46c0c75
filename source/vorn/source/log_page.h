// Log pages: the Get Log Page command and the dispatch of each page to its
// decoder.
#pragma once

#include <cstdint>

#include <json/json.h>

#include "identify_controller.h"
#include "vorn_definitions.h"
#include "vorn_nvme.h"

namespace vorn {

// Sends Get Log Page (opcode 02h, NSID FFFFFFFFh) as the admin command
// "Get Log Page 0xNN" for `size` bytes into `buffer` with the log specific
// field `lsp`. Returns 0, or the failure code of vorn::NvmeAdminCommand.
int ReadLogPage(unsigned int logId, unsigned int size, NVME_ID fd, unsigned char* buffer,
                Json::Value& metadataCommands, Json::Value& commandTimes, unsigned char lsp);

// Reads one log page when the settings document's "read log page NNh" is
// true, hands it to its decoder and stores its hex dump when "log hex data" is
// true. Returns 0 when the page was skipped or read and decoded, 1 on failure.
int GetLogPage(unsigned int logId, unsigned int size, NVME_ID fd, Json::Value& info, Json::Value& commandTimes,
               const Json::Value& settings, const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl);

}  // namespace vorn
