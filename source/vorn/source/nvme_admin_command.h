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

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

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

// The admin command records of a long run, held compactly: 44 bytes a
// record against about 800 as a document object, where a run at 1 Hz makes
// tens of records a second for days. Take moves records out of a command
// list; Record makes record `index` back, equal to the one taken. A value that
// is not an admin command record is kept as it is.
class CommandRecordLog {
public:
    // Moves every element of list (an array) to the end of the log and leaves
    // list an empty array.
    void Take(Json::Value& list);
    std::size_t Size() const { return records_.size(); }
    Json::Value Record(std::size_t index) const;

private:
    struct Compact {
        std::array<char, 28> timestamp;  // the text, 0-terminated ("YYYY-MM-DD hh:mm:ss.mmm DST")
        uint32_t index;                  // of the name in names_, or of the value in others_
        int32_t returnCode;
        float timeInMs;  // the record holds a float widened to double
        bool allowed;
        bool other;  // the value is in others_
    };
    bool Compress(const Json::Value& record, Compact& compact);
    uint32_t NameIndex(const std::string& name);

    std::deque<Compact> records_;  // grows by blocks, never to twice its size
    std::vector<std::string> names_;
    std::unordered_map<std::string, uint32_t> nameIndexes_;
    std::vector<Json::Value> others_;
};

}  // namespace vorn
