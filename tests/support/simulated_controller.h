// A simulated NVMe controller behind the library's ioctl seam.
//
// It receives the 72-byte struct nvme_admin_cmd that LINUX_ADMIN_COMMAND
// passes to ioctl(fd, NVME_IOCTL_ADMIN_CMD, &cmd), records it, and answers it
// from fixtures the test registered:
//
//   vorn_test::SimulatedNvmeController drive;
//   drive.SetIdentifyController(ByteBuilder(4096).Le16(0, 0x144D).Bytes());
//   drive.SetLogPage(0x02, smartBytes);
//   drive.SetFeature(0x02, 0x00000003);                       // result dword
//   drive.SetLogPage(0x06, vorn_test::Answer::Status(0x4109)); // NVMe status
//   vorn_test::ScopedIoctl seam(drive);                       // install
//   ... run the code under test ...
//   EXPECT_EQ(drive.Commands().size(), 3u);
//
// Answers: every registration holds a sequence of answers. Each matching
// command takes the next one; the last one then repeats. So a polled log is
// scripted by giving several answers (ScriptLogPage). When several
// registrations match a command, the one registered last wins. A command that
// nothing matches gets the default answer (NVMe status 0x4002, Invalid Field
// in Command with Do Not Retry; SetDefaultAnswer changes it).
//
// Like the kernel, the controller returns -1 with errno set for an answer
// with an error, the positive NVMe status for an answer with a status (and
// then writes no data), and 0 otherwise; it writes completion dword 0 into
// the structure's result field whenever it returns 0 or a status, and never
// writes more than data_len bytes to addr. A request other than
// NVME_IOCTL_ADMIN_CMD fails with ENOTTY; data_len > 0 with addr 0 with EFAULT.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "nvme_admin_command.h"
#include "scoped_seam.h"

namespace vorn_test {

// Admin command opcodes the program issues.
constexpr uint8_t OPCODE_GET_LOG_PAGE = 0x02;
constexpr uint8_t OPCODE_IDENTIFY = 0x06;
constexpr uint8_t OPCODE_GET_FEATURES = 0x0A;
constexpr uint8_t OPCODE_DEVICE_SELF_TEST = 0x14;
constexpr uint8_t OPCODE_SANITIZE = 0x84;

// Identify CNS values.
constexpr uint8_t CNS_NAMESPACE = 0x00;
constexpr uint8_t CNS_CONTROLLER = 0x01;

// The NVMe status the default answer carries.
constexpr int STATUS_INVALID_FIELD_DNR = 0x4002;

// One admin command as the controller received it: every field of the
// structure decoded from its byte offset, the raw 72 bytes, and the ioctl's
// descriptor and request code.
struct ReceivedCommand {
    int fd = -1;
    unsigned long request = 0;
    std::array<uint8_t, 72> raw{};

    uint8_t opcode = 0;         // byte 0
    uint8_t flags = 0;          // byte 1
    uint16_t reserved = 0;      // byte 2
    uint32_t nsid = 0;          // byte 4
    uint32_t cdw2 = 0;          // byte 8
    uint32_t cdw3 = 0;          // byte 12
    uint64_t metadata = 0;      // byte 16
    uint64_t addr = 0;          // byte 24
    uint32_t metadataLength = 0;  // byte 32
    uint32_t dataLength = 0;    // byte 36
    uint32_t cdw10 = 0;         // byte 40
    uint32_t cdw11 = 0;         // byte 44
    uint32_t cdw12 = 0;         // byte 48
    uint32_t cdw13 = 0;         // byte 52
    uint32_t cdw14 = 0;         // byte 56
    uint32_t cdw15 = 0;         // byte 60
    uint32_t timeoutMs = 0;     // byte 64

    // The command dword fields as the NVMe base specification defines them.
    uint8_t Cns() const { return static_cast<uint8_t>(cdw10 & 0xFFu); }            // Identify
    uint8_t LogId() const { return static_cast<uint8_t>(cdw10 & 0xFFu); }          // Get Log Page
    uint8_t Lsp() const { return static_cast<uint8_t>((cdw10 >> 8) & 0x7Fu); }     // Get Log Page
    bool Rae() const { return ((cdw10 >> 15) & 1u) != 0; }                          // Get Log Page
    uint32_t Numd() const { return ((cdw11 & 0xFFFFu) << 16) | (cdw10 >> 16); }    // zero-based dwords
    uint64_t LogLength() const { return (static_cast<uint64_t>(Numd()) + 1) * 4; }  // bytes asked for
    uint64_t LogOffset() const { return (static_cast<uint64_t>(cdw13) << 32) | cdw12; }
    uint8_t Fid() const { return static_cast<uint8_t>(cdw10 & 0xFFu); }            // Get Features
    uint8_t Sel() const { return static_cast<uint8_t>((cdw10 >> 8) & 0x7u); }      // Get Features
    uint8_t SelfTestCode() const { return static_cast<uint8_t>(cdw10 & 0xFu); }    // Device Self-test
    uint8_t SanitizeAction() const { return static_cast<uint8_t>(cdw10 & 0x7u); }  // Sanitize
};

// What EndRunAtCommand throws.
struct RunEnded : std::runtime_error {
    explicit RunEnded(std::size_t count)
        : std::runtime_error("simulated controller: run ended at command " + std::to_string(count)) {}
};

// What the controller answers to one command.
struct Answer {
    std::vector<uint8_t> data;  // bytes for the host buffer (for a log: the whole log)
    uint32_t result = 0;        // completion dword 0
    int status = 0;             // non-zero: the command fails with this NVMe status
    int error = 0;              // non-zero: the ioctl fails with this errno value

    static Answer Data(std::vector<uint8_t> bytes, uint32_t result = 0);
    static Answer Result(uint32_t result, std::vector<uint8_t> bytes = {});
    static Answer Status(int status, uint32_t result = 0);
    static Answer Errno(int error);
    static Answer Success() { return Answer(); }
};

class SimulatedNvmeController {
public:
    using Matcher = std::function<bool(const ReceivedCommand&)>;

    // Identify: CNS 01h answers whatever the nsid; CNS 00h by nsid; other CNS
    // values by (cns, nsid).
    void SetIdentifyController(std::vector<uint8_t> data);
    void SetIdentifyNamespace(uint32_t nsid, std::vector<uint8_t> data);
    void SetIdentify(uint8_t cns, uint32_t nsid, Answer answer);

    // Get Log Page by log id and LSP (any nsid). The answer's data is the
    // whole log: a command receives the bytes from its offset on, at most its
    // NUMD length and at most data_len; bytes past the log's end stay as the
    // host left them.
    void SetLogPage(uint8_t logId, std::vector<uint8_t> data, uint8_t lsp = 0);
    void SetLogPage(uint8_t logId, Answer answer, uint8_t lsp = 0);
    // Successive Get Log Page commands for the log take successive answers.
    void ScriptLogPage(uint8_t logId, std::vector<Answer> answers, uint8_t lsp = 0);

    // Get Features by FID, for any CDW11 or for one CDW11 value; result is
    // completion dword 0, data the optional data structure of the feature.
    void SetFeature(uint8_t fid, uint32_t result, std::vector<uint8_t> data = {});
    void SetFeature(uint8_t fid, Answer answer);
    void SetFeatureForCdw11(uint8_t fid, uint32_t cdw11, Answer answer);

    // Device Self-test and Sanitize: answered with success unless told
    // otherwise (for any self-test code / sanitize action).
    void SetSelfTestAnswers(std::vector<Answer> answers);
    void SetSanitizeAnswers(std::vector<Answer> answers);

    // Any command the matcher accepts (the general form of the above).
    void Serve(Matcher matcher, std::vector<Answer> answers);

    // The answer for commands nothing else matches.
    void SetDefaultAnswer(Answer answer);

    // Ends a run that would never end by itself (a monitor that keeps
    // polling): the command that would become the count-th of Commands() is
    // recorded and then answered by throwing RunEnded, which reaches the
    // caller of the admin command as an unexpected failure. 0: never.
    void EndRunAtCommand(std::size_t count) { endRunAt_ = count; }

    // Every command received, in order.
    const std::vector<ReceivedCommand>& Commands() const { return commands_; }
    std::vector<ReceivedCommand> CommandsWithOpcode(uint8_t opcode) const;
    void ClearCommands() { commands_.clear(); }
    // Whether Commands() keeps what is received (the default). A long run of
    // the whole program keeps nothing, so that its memory is the program's;
    // EndRunAtCommand then never fires.
    void KeepCommands(bool keep) { keepCommands_ = keep; }

    // The ioctl the seam calls.
    int Ioctl(int fd, unsigned long request, void* argument);

private:
    struct Rule {
        Matcher matcher;
        std::vector<Answer> answers;
        std::size_t next = 0;
        bool isLog = false;  // data is a whole log, sliced by offset and NUMD
    };
    void AddRule(Matcher matcher, std::vector<Answer> answers, bool isLog = false);
    const Answer& NextAnswer(const ReceivedCommand& command, bool& isLog);

    std::vector<Rule> rules_;
    std::vector<ReceivedCommand> commands_;
    std::size_t endRunAt_ = 0;
    bool keepCommands_ = true;
    Answer defaultAnswer_ = Answer::Status(STATUS_INVALID_FIELD_DNR);
};

// Decodes a kernel admin command structure (72 bytes).
ReceivedCommand DecodeAdminCommand(const void* structure);

// Installs an ioctl function (a simulated controller, or any function) for
// its lifetime and restores the previous one after.
class ScopedIoctl : public ScopedSeam<vorn::IoctlFunction, vorn::SetIoctlFunction> {
public:
    using ScopedSeam::ScopedSeam;
    explicit ScopedIoctl(SimulatedNvmeController& controller);
};

}  // namespace vorn_test
