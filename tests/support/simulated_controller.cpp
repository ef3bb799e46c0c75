/*
 * Answers NVMe admin ioctls in memory from rules that tests register, each rule a matcher with a
 * list of answers. Ioctl decodes the 72-byte admin command structure and records it when asked to.
 * It then takes the next answer of the newest matching rule from NextAnswer, writes the result
 * dword back and copies data into the caller's buffer. ScopedIoctl installs the controller's Ioctl
 * as the library's ioctl seam for a scope, so the controller must outlive that scope.
 */
#include "simulated_controller.h"

#include <linux/nvme_ioctl.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

namespace vorn_test {

namespace {

// DecodeAdminCommand and RESULT_OFFSET depend on this exact layout.
static_assert(sizeof(nvme_admin_cmd) == 72, "the kernel's admin command structure is 72 bytes");

template <typename T>
T ReadLe(const std::array<uint8_t, 72>& raw, std::size_t offset) {
    uint64_t value = 0;
    // Bytes are joined lowest first, so bytes 01 02 at offset 2 read as 0x0201; the sum is cut to
    // T at the end.
    for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<uint64_t>(raw[offset + i]) << (8 * i);
    return static_cast<T>(value);
}

void WriteLe32(void* structure, std::size_t offset, uint32_t value) {
    unsigned char* bytes = static_cast<unsigned char*>(structure);
    for (std::size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

// The result dword follows the 4-byte timeout at offset 64, and Ioctl writes it back into the
// caller's structure.
constexpr std::size_t RESULT_OFFSET = 68;

}  // namespace

Answer Answer::Data(std::vector<uint8_t> bytes, uint32_t result) {
    Answer answer;
    answer.data = std::move(bytes);
    answer.result = result;
    return answer;
}

// Gives the same answer as Data with the arguments swapped, for answers that are mainly a result
// dword.
Answer Answer::Result(uint32_t result, std::vector<uint8_t> bytes) {
    return Data(std::move(bytes), result);
}

// Ioctl writes the result first and then returns a nonzero status as its own return value, copying
// no data.
Answer Answer::Status(int status, uint32_t result) {
    Answer answer;
    answer.status = status;
    answer.result = result;
    return answer;
}

// Ioctl then fails with -1 and this errno, before it touches the caller's structure or buffer.
Answer Answer::Errno(int error) {
    Answer answer;
    answer.error = error;
    return answer;
}

ReceivedCommand DecodeAdminCommand(const void* structure) {
    ReceivedCommand command;
    // All 72 bytes are copied first, so every field is read from the local copy and the caller's
    // structure needs no particular alignment.
    std::memcpy(command.raw.data(), structure, command.raw.size());
    const auto& raw = command.raw;
    command.opcode = ReadLe<uint8_t>(raw, 0);
    command.flags = ReadLe<uint8_t>(raw, 1);
    command.reserved = ReadLe<uint16_t>(raw, 2);
    command.nsid = ReadLe<uint32_t>(raw, 4);
    command.cdw2 = ReadLe<uint32_t>(raw, 8);
    command.cdw3 = ReadLe<uint32_t>(raw, 12);
    command.metadata = ReadLe<uint64_t>(raw, 16);
    command.addr = ReadLe<uint64_t>(raw, 24);
    command.metadataLength = ReadLe<uint32_t>(raw, 32);
    command.dataLength = ReadLe<uint32_t>(raw, 36);
    command.cdw10 = ReadLe<uint32_t>(raw, 40);
    command.cdw11 = ReadLe<uint32_t>(raw, 44);
    command.cdw12 = ReadLe<uint32_t>(raw, 48);
    command.cdw13 = ReadLe<uint32_t>(raw, 52);
    command.cdw14 = ReadLe<uint32_t>(raw, 56);
    command.cdw15 = ReadLe<uint32_t>(raw, 60);
    command.timeoutMs = ReadLe<uint32_t>(raw, 64);
    return command;
}

void SimulatedNvmeController::AddRule(Matcher matcher, std::vector<Answer> answers, bool isLog) {
    // A rule always holds at least one answer, which NextAnswer relies on when it indexes the last
    // one.
    if (answers.empty()) answers.push_back(Answer::Success());
    rules_.push_back(Rule{std::move(matcher), std::move(answers), 0, isLog});
}

void SimulatedNvmeController::SetIdentifyController(std::vector<uint8_t> data) {
    AddRule([](const ReceivedCommand& c) { return c.opcode == OPCODE_IDENTIFY && c.Cns() == CNS_CONTROLLER; },
            {Answer::Data(std::move(data))});
}

void SimulatedNvmeController::SetIdentifyNamespace(uint32_t nsid, std::vector<uint8_t> data) {
    SetIdentify(CNS_NAMESPACE, nsid, Answer::Data(std::move(data)));
}

void SimulatedNvmeController::SetIdentify(uint8_t cns, uint32_t nsid, Answer answer) {
    AddRule(
        [cns, nsid](const ReceivedCommand& c) {
            // With CNS_CONTROLLER the namespace ID is ignored, so such a rule matches any nsid.
            return c.opcode == OPCODE_IDENTIFY && c.Cns() == cns && (cns == CNS_CONTROLLER || c.nsid == nsid);
        },
        {std::move(answer)});
}

void SimulatedNvmeController::SetLogPage(uint8_t logId, std::vector<uint8_t> data, uint8_t lsp) {
    ScriptLogPage(logId, {Answer::Data(std::move(data))}, lsp);
}

void SimulatedNvmeController::SetLogPage(uint8_t logId, Answer answer, uint8_t lsp) {
    ScriptLogPage(logId, {std::move(answer)}, lsp);
}

void SimulatedNvmeController::ScriptLogPage(uint8_t logId, std::vector<Answer> answers, uint8_t lsp) {
    AddRule(
        [logId, lsp](const ReceivedCommand& c) {
            // Marked as a log rule, so Ioctl cuts the data by the command's log offset and length.
            return c.opcode == OPCODE_GET_LOG_PAGE && c.LogId() == logId && c.Lsp() == lsp;
        },
        std::move(answers), true);
}

void SimulatedNvmeController::SetFeature(uint8_t fid, uint32_t result, std::vector<uint8_t> data) {
    SetFeature(fid, Answer::Result(result, std::move(data)));
}

void SimulatedNvmeController::SetFeature(uint8_t fid, Answer answer) {
    AddRule([fid](const ReceivedCommand& c) { return c.opcode == OPCODE_GET_FEATURES && c.Fid() == fid; },
            {std::move(answer)});
}

void SimulatedNvmeController::SetFeatureForCdw11(uint8_t fid, uint32_t cdw11, Answer answer) {
    AddRule(
        [fid, cdw11](const ReceivedCommand& c) {
            // Because the newest rule wins, this one overrides a plain SetFeature for the same
            // identifier, but only for the given CDW11; other CDW11 values still reach the older
            // rule.
            return c.opcode == OPCODE_GET_FEATURES && c.Fid() == fid && c.cdw11 == cdw11;
        },
        {std::move(answer)});
}

void SimulatedNvmeController::SetSelfTestAnswers(std::vector<Answer> answers) {
    AddRule([](const ReceivedCommand& c) { return c.opcode == OPCODE_DEVICE_SELF_TEST; }, std::move(answers));
}

void SimulatedNvmeController::SetSanitizeAnswers(std::vector<Answer> answers) {
    AddRule([](const ReceivedCommand& c) { return c.opcode == OPCODE_SANITIZE; }, std::move(answers));
}

void SimulatedNvmeController::Serve(Matcher matcher, std::vector<Answer> answers) {
    AddRule(std::move(matcher), std::move(answers));
}

void SimulatedNvmeController::SetDefaultAnswer(Answer answer) {
    defaultAnswer_ = std::move(answer);
}

std::vector<ReceivedCommand> SimulatedNvmeController::CommandsWithOpcode(uint8_t opcode) const {
    std::vector<ReceivedCommand> found;
    std::copy_if(commands_.begin(), commands_.end(), std::back_inserter(found),
                 [opcode](const ReceivedCommand& c) { return c.opcode == opcode; });
    return found;
}

const Answer& SimulatedNvmeController::NextAnswer(const ReceivedCommand& command, bool& isLog) {
    // The answer is static, so the reference returned for it stays valid.
    static const Answer SUCCESS = Answer::Success();
    // The rule registered last wins.
    for (auto rule = rules_.rbegin(); rule != rules_.rend(); ++rule) {
        if (!rule->matcher(command)) continue;
        isLog = rule->isLog;
        // Answers are served in order and the last one repeats. A script {idle, running, done}
        // gives idle, then running, then done on every later call. next stops at the list's size,
        // so it never overflows.
        const Answer& answer = rule->answers[std::min(rule->next, rule->answers.size() - 1)];
        if (rule->next < rule->answers.size()) ++rule->next;
        return answer;
    }
    isLog = false;
    // Device self-test and sanitize succeed unless a rule says otherwise.
    if (command.opcode == OPCODE_DEVICE_SELF_TEST || command.opcode == OPCODE_SANITIZE) return SUCCESS;
    // Any other unmatched command gets the default answer, which SetDefaultAnswer replaces.
    return defaultAnswer_;
}

int SimulatedNvmeController::Ioctl(int fd, unsigned long request, void* argument) {
    // Only admin commands are simulated; any other request fails with ENOTTY.
    if (request != NVME_IOCTL_ADMIN_CMD) {
        errno = ENOTTY;
        return -1;
    }
    if (argument == nullptr) {
        errno = EFAULT;
        return -1;
    }
    ReceivedCommand command = DecodeAdminCommand(argument);
    command.fd = fd;
    command.request = request;
    // The command is recorded before it is answered, so failing commands appear in the record too.
    // When the record reaches endRunAt_ commands, RunEnded is thrown before that command is
    // answered or its rule moves on.
    if (keepCommands_) {
        commands_.push_back(command);
        if (endRunAt_ != 0 && commands_.size() == endRunAt_) throw RunEnded(endRunAt_);
    }

    bool isLog = false;
    const Answer& answer = NextAnswer(command, isLog);  // no copy of a log's bytes per command
    // An errno answer takes precedence over the data-address check below and leaves the result
    // field untouched.
    if (answer.error != 0) {
        errno = answer.error;
        return -1;
    }
    if (command.dataLength > 0 && command.addr == 0) {
        errno = EFAULT;
        return -1;
    }
    // The result is written even when a status is returned right after.
    WriteLe32(argument, RESULT_OFFSET, answer.result);
    if (answer.status != 0) return answer.status;

    // The bytes this command receives: for a log the part from its offset on,
    // no more than NUMD asks for; never more than the host's data_len.
    std::size_t begin = 0;
    std::size_t count = answer.data.size();
    if (isLog) {
        // Example: a 512-byte log read at offset 500 with length 64 gives begin 500 and count 12.
        // An offset past the end gives begin 512 and count 0.
        begin = static_cast<std::size_t>(std::min<uint64_t>(command.LogOffset(), answer.data.size()));
        count = static_cast<std::size_t>(std::min<uint64_t>(answer.data.size() - begin, command.LogLength()));
    }
    // A non-log answer copies from its first byte and is cut only by data_len.
    count = std::min<std::size_t>(count, command.dataLength);
    if (count > 0) {
        std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(command.addr)), answer.data.data() + begin, count);
    }
    return 0;
}

ScopedIoctl::ScopedIoctl(SimulatedNvmeController& controller)
    : ScopedSeam(vorn::IoctlFunction([&controller](int fd, unsigned long request, void* argument) {
          return controller.Ioctl(fd, request, argument);
      })) {}

}  // namespace vorn_test
