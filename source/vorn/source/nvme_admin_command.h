// NVMe admin commands through the Linux NVMe admin pass-through.
//
// Every admin command the program sends goes through vorn::NvmeAdminCommand,
// which hands it to LINUX_ADMIN_COMMAND: that fills the kernel's
// struct nvme_admin_cmd, issues ioctl(fd, NVME_IOCTL_ADMIN_CMD, &cmd), times the
// call, logs it and appends an admin command record to up to two lists.
//
// Result of both: 0 when the drive completed the command successfully; the
// errno value when the ioctl itself failed; the NVMe status (the positive
// ioctl result: status code, status code type, More and DNR bits) when the
// drive completed the command with an error status.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <json/json.h>

#include "vorn_definitions.h"
#include "vorn_nvme.h"

// Admin command record, appended to each list that is not a null value:
//   "timestamp"      string   vorn::GetTimestamp(false) after the command
//   "admin command"  string   the name
//   "return code"    integer  0, the errno value or the NVMe status
//   "bytes returned" string   "N/A"
//   "time in ms"     real     the ioctl's duration, at float precision
//   "allowed"        boolean  the caller's flag: a failure is expected and
//                             is logged at debug instead of error severity
// The 32-bit unsigned values pass through the int parameters bit for bit.
// Any exception inside is rethrown as std::runtime_error with the location
// line " @ LINUX_ADMIN_COMMAND <path> <line>".
int LINUX_ADMIN_COMMAND(NVME_ID fd, std::string name, int opcode, int nsid, int cdw10, int cdw11, int cdw12,
                        int cdw13, int cdw14, int cdw15, int dataLength, unsigned char* buffer,
                        unsigned int* result, Json::Value& log1, Json::Value& log2, bool allowed);

namespace vorn {

// The library's entry point for admin commands, in the argument order every
// caller uses; returns LINUX_ADMIN_COMMAND's result unchanged. Only the low 8
// bits of opcode reach the drive. result, when not null, receives completion
// dword 0 of a successful command.
int NvmeAdminCommand(NVME_ID fd, const std::string& name, Json::Value& log1, Json::Value& log2,
                     unsigned short opcode, unsigned int nsid, unsigned int cdw10, unsigned int cdw11,
                     unsigned int cdw12, unsigned int cdw13, unsigned int cdw14, unsigned int cdw15,
                     unsigned char* buffer, unsigned int* result, unsigned int dataLength, bool allowed);

// The ioctl call of LINUX_ADMIN_COMMAND. It defaults to the system's ioctl;
// the test suite installs a simulated controller here. Like ioctl it returns
// -1 with errno set on failure. Returns the function it replaces; an empty
// function restores the system's ioctl.
using IoctlFunction = std::function<int(int fd, unsigned long request, void* argument)>;
IoctlFunction SetIoctlFunction(IoctlFunction function);

// An admin command record as LINUX_ADMIN_COMMAND makes it (above).
Json::Value MakeAdminCommandRecord(const std::string& timestamp, const std::string& name, int returnCode,
                                   double timeInMs, bool allowed);

}  // namespace vorn
