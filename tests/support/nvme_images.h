// Images of Identify Namespace data and of the Device Self-test log, built on
// ByteBuilder:
//
//   vorn_test::NamespaceImage ns;                 // 4096 zero bytes
//   ns.Blocks(1000215216).Format(0, 9);           // NSZE/NCAP/NUSE, LBA format 0 of 512 bytes
//   drive.SetIdentifyNamespace(1, ns.Bytes());
//
//   drive.SetLogPage(0x06, vorn_test::SelfTestLog(1, 45, {{0x27, 3}}).Bytes());
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "byte_builder.h"
#include "identify_namespace.h"

namespace vorn_test {

// Identify Namespace data: all zero but what the setters put. The ByteBuilder
// setters (with the offsets of IDNS) reach every other field.
class NamespaceImage : public ByteBuilder {
public:
    NamespaceImage() : ByteBuilder(IDENTIFY_NAMESPACE_LENGTH) {}

    // NSZE, NCAP and NUSE.
    NamespaceImage& Blocks(uint64_t blocks) {
        Le64(IDNS::NSZE, blocks).Le64(IDNS::NCAP, blocks).Le64(IDNS::NUSE, blocks);
        return *this;
    }
    // LBA format `index`: data size 2^lbads, metadata size ms, relative performance rp.
    NamespaceImage& Format(unsigned int index, uint8_t lbads, uint16_t ms = 0, uint8_t rp = 0) {
        const std::size_t format = IDNS::LBAF + IDNS::LBAF_LENGTH * index;
        Le16(format + IDNS::LBAF_MS, ms).Le8(format + IDNS::LBAF_LBADS, lbads).Le8(format + IDNS::LBAF_RP, rp);
        return *this;
    }
    // NLBAF (0's based count of formats) and the active format (FLBAS bits 3:0).
    NamespaceImage& Formats(uint8_t nlbaf, uint8_t active) {
        Le8(IDNS::NLBAF, nlbaf).Le8(IDNS::FLBAS, active);
        return *this;
    }

    VORN_NVME_IDENTIFY_NAMESPACE_DATA Data() const {
        VORN_NVME_IDENTIFY_NAMESPACE_DATA data;
        std::memcpy(data.raw, Bytes().data(), sizeof data.raw);
        return data;
    }
};

// One result of the Device Self-test log (28 bytes).
struct SelfTestResult {
    uint8_t status;  // bits 7:4 self-test code, bits 3:0 result code (Fh: unused)
    uint8_t segment = 0;
    uint8_t valid = 0;  // Valid Diagnostic Information: NSID, FLBA, SCT, SC
    uint64_t powerOnHours = 0;
    uint32_t nsid = 0;
    uint64_t failingLba = 0;
    uint8_t statusCodeType = 0;
    uint8_t statusCode = 0;
};

// The 564-byte Device Self-test log: the current operation and its
// completion, then `results` from slot 0 (the newest) on. Every other slot
// is unused (all FFh).
inline ByteBuilder SelfTestLog(uint8_t operation, uint8_t completion, const std::vector<SelfTestResult>& results = {}) {
    constexpr std::size_t FIRST = 4;
    constexpr std::size_t LENGTH = 28;
    ByteBuilder log(LOGPAGE_06_LENGTH);
    log.Le8(0, operation).Le8(1, completion).Fill(FIRST, LOGPAGE_06_LENGTH - FIRST, 0xFF);
    for (std::size_t slot = 0; slot < results.size(); ++slot) {
        const SelfTestResult& r = results[slot];
        const std::size_t at = FIRST + LENGTH * slot;
        log.Fill(at, LENGTH, 0)
            .Le8(at, r.status).Le8(at + 1, r.segment).Le8(at + 2, r.valid).Le64(at + 4, r.powerOnHours)
            .Le32(at + 12, r.nsid).Le64(at + 16, r.failingLba).Le8(at + 24, r.statusCodeType).Le8(at + 25, r.statusCode);
    }
    return log;
}

}  // namespace vorn_test
