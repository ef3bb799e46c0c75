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
// field `lsp`; the `size` bytes of `buffer` are zero-filled first. Returns 0,
// or the failure code of vorn::NvmeAdminCommand (the errno value, or the NVMe
// status of a command the drive failed).
// A size that no 0's based dword count expresses (below 4 bytes, or not a
// multiple of 4), or a null buffer, is refused: nothing is sent, an error
// naming the page and the size is logged, and the result is EINVAL.
int ReadLogPage(unsigned int logId, unsigned int size, NVME_ID fd, unsigned char* buffer,
                Json::Value& metadataCommands, Json::Value& commandTimes, unsigned char lsp);

// Reads one log page when the settings document's "read log page NNh" is
// true, hands it to its decoder and stores its hex dump when "log hex data" is
// true. Returns 0 when the page was skipped or read and decoded, 1 on failure.
// The page buffer is zero-filled and at least as large as the decoder's page
// structure; the decoder is told that `size` bytes were read. A decoder that
// refuses its page (too short) fails the call without a dump.
int GetLogPage(unsigned int logId, unsigned int size, NVME_ID fd, Json::Value& info, Json::Value& commandTimes,
               const Json::Value& settings, const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl);

// How many of the `bytesRead` bytes of a decoded page its hex dump shows:
// for the Error Information log (01h) 8 bytes more than 64 per entry that its
// decoder counted in the parameter "Total Errors"; for the Persistent Event
// Log (0Dh) its Total Log Length (bytes 8 to 15, when they were read); never
// more than bytesRead. Every other page is shown whole. Throws VornError when
// "Total Errors" is not a decimal number.
uint32_t LogPageDumpLength(unsigned int logId, const Json::Value& info, const unsigned char* page,
                           uint32_t bytesRead);

}  // namespace vorn
