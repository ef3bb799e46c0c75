#include "nvme_admin_command.h"

#include <linux/nvme_ioctl.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <utility>

#include "vorn.h"
#include "vorn_log.h"

namespace {

static_assert(sizeof(nvme_admin_cmd) == 72, "the kernel's admin command structure is 72 bytes");
static_assert(offsetof(nvme_admin_cmd, addr) == 24 && offsetof(nvme_admin_cmd, data_len) == 36 &&
                  offsetof(nvme_admin_cmd, cdw10) == 40 && offsetof(nvme_admin_cmd, result) == 68,
              "the kernel's admin command layout");
static_assert(NVME_IOCTL_ADMIN_CMD == 0xC0484E41ul, "read/write, type 'N', number 41h, 72 bytes");

// The location text of the rethrown exceptions.
const char* const ADMIN_COMMAND_PATH = "source/vorn/source/nvme_admin_command";
// The line numbers of the location lines are part of the message texts that
// users and scripts see; they are fixed, not taken from this file's layout.
constexpr int ADMIN_COMMAND_STD_LINE = 417;
constexpr int ADMIN_COMMAND_OTHER_LINE = 422;

int SystemIoctl(int fd, unsigned long request, void* argument) {
    return ::ioctl(fd, request, argument);
}

vorn::IoctlFunction& CurrentIoctl() {
    static vorn::IoctlFunction function = SystemIoctl;
    return function;
}

// The stream's default floating-point form: six significant digits.
std::string ElapsedText(float milliseconds) {
    std::ostringstream text;
    text << milliseconds;
    return text.str();
}

// What went wrong, for the FAILED line: an errno value with its text, or the
// NVMe status the drive completed the command with.
std::string FailureText(int returnCode, bool nvmeStatus) {
    if (nvmeStatus) {
        const unsigned int status = static_cast<unsigned int>(returnCode);
        return "NVMe status " + vorn::ToHexString(status, status > 0xFFFFu ? 8u : 4u);
    }
    return "code " + std::to_string(returnCode) + " '" + std::strerror(returnCode) + "'";
}

// The keys and the constant text are static strings, which the document
// neither copies nor frees: this saves seven allocations per record.
const Json::StaticString TIMESTAMP("timestamp");
const Json::StaticString ADMIN_COMMAND("admin command");
const Json::StaticString RETURN_CODE("return code");
const Json::StaticString BYTES_RETURNED("bytes returned");
const Json::StaticString TIME_IN_MS("time in ms");
const Json::StaticString ALLOWED("allowed");
const Json::StaticString NOT_AVAILABLE("N/A");

Json::Value MakeRecord(const std::string& timestamp, const std::string& name, int returnCode, double timeInMs,
                       bool allowed) {
    Json::Value record(Json::objectValue);
    record[TIMESTAMP] = timestamp;
    record[ADMIN_COMMAND] = name;
    record[RETURN_CODE] = returnCode;
    record[BYTES_RETURNED] = Json::Value(NOT_AVAILABLE);
    record[TIME_IN_MS] = timeInMs;
    record[ALLOWED] = allowed;
    return record;
}

}  // namespace

namespace vorn {

IoctlFunction SetIoctlFunction(IoctlFunction function) {
    IoctlFunction previous = CurrentIoctl();
    CurrentIoctl() = function ? std::move(function) : IoctlFunction(SystemIoctl);
    return previous;
}

int NvmeAdminCommand(NVME_ID fd, const std::string& name, Json::Value& log1, Json::Value& log2,
                     unsigned short opcode, unsigned int nsid, unsigned int cdw10, unsigned int cdw11,
                     unsigned int cdw12, unsigned int cdw13, unsigned int cdw14, unsigned int cdw15,
                     unsigned char* buffer, unsigned int* result, unsigned int dataLength, bool allowed) {
    return LINUX_ADMIN_COMMAND(fd, name, opcode, static_cast<int>(nsid), static_cast<int>(cdw10),
                               static_cast<int>(cdw11), static_cast<int>(cdw12), static_cast<int>(cdw13),
                               static_cast<int>(cdw14), static_cast<int>(cdw15), static_cast<int>(dataLength),
                               buffer, result, log1, log2, allowed);
}

Json::Value MakeAdminCommandRecord(const std::string& timestamp, const std::string& name, int returnCode,
                                   double timeInMs, bool allowed) {
    return MakeRecord(timestamp, name, returnCode, timeInMs, allowed);
}

}  // namespace vorn

int LINUX_ADMIN_COMMAND(NVME_ID fd, std::string name, int opcode, int nsid, int cdw10, int cdw11, int cdw12,
                        int cdw13, int cdw14, int cdw15, int dataLength, unsigned char* buffer,
                        unsigned int* result, Json::Value& log1, Json::Value& log2, bool allowed) {
    int returnCode = 0;
    try {
        const uint64_t address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(buffer));
        VLOG_VERBOSE("Running NVMe Admin " + name + " command using ioctl(file_descriptor,NVME_IOCTL_ADMIN_CMD,cmd)");
        VLOG_VERBOSE("cmd.opcode = " + std::to_string(opcode));
        VLOG_VERBOSE("cmd.nsid = " + std::to_string(nsid));
        VLOG_VERBOSE("cmd.addr = " + std::to_string(address) + "(address of buffer)");
        VLOG_VERBOSE("cmd.data_len = " + std::to_string(dataLength));
        VLOG_VERBOSE("cdw10 = " + std::to_string(cdw10));
        VLOG_VERBOSE("cdw11 = " + std::to_string(cdw11));
        VLOG_VERBOSE("file_descriptor = " + std::to_string(fd));

        nvme_admin_cmd cmd;
        std::memset(&cmd, 0, sizeof(cmd));
        cmd.opcode = static_cast<__u8>(static_cast<unsigned int>(opcode) & 0xFFu);
        cmd.nsid = static_cast<__u32>(nsid);
        cmd.addr = address;
        cmd.data_len = static_cast<__u32>(dataLength);
        cmd.cdw10 = static_cast<__u32>(cdw10);
        cmd.cdw11 = static_cast<__u32>(cdw11);
        cmd.cdw12 = static_cast<__u32>(cdw12);
        cmd.cdw13 = static_cast<__u32>(cdw13);
        cmd.cdw14 = static_cast<__u32>(cdw14);
        cmd.cdw15 = static_cast<__u32>(cdw15);

        errno = 0;
        // The monotonic clock: a step of the system clock never goes into the time.
        const auto start = std::chrono::steady_clock::now();
        const int ioctlResult = CurrentIoctl()(fd, NVME_IOCTL_ADMIN_CMD, &cmd);
        const int savedErrno = errno;
        const auto end = std::chrono::steady_clock::now();
        const float elapsed = static_cast<float>(std::chrono::duration<double, std::milli>(end - start).count());

        if (ioctlResult == 0) {
            VLOG_VERBOSE(name + " read in " + ElapsedText(elapsed) + " mS");
            if (result != nullptr) *result = cmd.result;
        } else {
            // A positive result is the NVMe status of a command the drive
            // failed: the data buffer holds nothing to trust, so it is a
            // failure too. A failed ioctl that left errno at 0 still fails.
            const bool nvmeStatus = ioctlResult > 0;
            returnCode = nvmeStatus ? ioctlResult : (savedErrno != 0 ? savedErrno : EIO);
            const std::string text = " FAILED " + name + " ioctl(file_descriptor,NVME_IOCTL_ADMIN_CMD,cmd) failed with " +
                                     FailureText(returnCode, nvmeStatus) + ". Completed in " + ElapsedText(elapsed) +
                                     " mS";
            if (allowed) {
                VLOG_DEBUG(text);
            } else {
                VLOG_ERROR(text);
            }
        }

        Json::Value record =
            MakeRecord(vorn::GetTimestamp(false), name, returnCode, static_cast<double>(elapsed), allowed);
        // The last list takes the record itself, the first a copy.
        if (!log1.isNull()) log1.append(log2.isNull() ? std::move(record) : Json::Value(record));
        if (!log2.isNull()) log2.append(std::move(record));
    } catch (const std::exception&) {
        vorn::RethrowAtBoundary("LINUX_ADMIN_COMMAND", ADMIN_COMMAND_PATH, ADMIN_COMMAND_STD_LINE);
    } catch (...) {
        vorn::RethrowAtBoundary("LINUX_ADMIN_COMMAND", ADMIN_COMMAND_PATH, ADMIN_COMMAND_OTHER_LINE);
    }
    return returnCode;
}
