// Identify Controller images for tests: an all-zero 4096-byte structure with
// setters by byte offset, and ready-made images of a 1.2.1 and a full 1.4 drive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "identify_controller.h"

namespace vorn_test {

// Wraps one controller data structure; every setter bounds-checks against the 4096-byte raw array
// and returns the image so edits chain.
class IdentifyImage {
public:
    // An all-zero image that reports `version` in VER.
    explicit IdentifyImage(uint32_t version = 0x00010201u) { Le32(IDCTRL::VER, version); }

    // Every width goes through Le, which stores the least significant byte first: Le16(offset,
    // 0x1234) writes 0x34 then 0x12.
    IdentifyImage& U8(std::size_t offset, uint8_t value) { return Le(offset, value, 1); }
    IdentifyImage& Le16(std::size_t offset, uint16_t value) { return Le(offset, value, 2); }
    IdentifyImage& Le32(std::size_t offset, uint32_t value) { return Le(offset, value, 4); }
    IdentifyImage& Le64(std::size_t offset, uint64_t value) { return Le(offset, value, 8); }
    // Sets bit `bit` of the little-endian field that starts at `offset`.
    IdentifyImage& SetBit(std::size_t offset, unsigned int bit) {
        // The byte holding the bit is offset + bit / 8 and the bit inside it is bit % 8: bit 9 at
        // offset 10 sets mask 0x02 in byte 11. Only the 4096-byte bound is checked, not the
        // field's width.
        Check(offset + bit / 8, 1);
        data_.raw[offset + bit / 8] |= static_cast<unsigned char>(1u << (bit % 8));
        return *this;
    }
    IdentifyImage& FlipBit(std::size_t offset, unsigned int bit) {
        // XOR toggles the bit, so flipping twice restores the image; byte and bit are found as in
        // SetBit.
        Check(offset + bit / 8, 1);
        data_.raw[offset + bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
        return *this;
    }
    // The bytes of `text` (NUL bytes included) at `offset`.
    IdentifyImage& Text(std::size_t offset, const std::string& text) {
        // Exactly text.size() bytes are copied and no terminator is added, so a NUL must be part
        // of the string, as FullImage does for SUBNQN.
        Check(offset, text.size());
        std::memcpy(data_.raw + offset, text.data(), text.size());
        return *this;
    }
    IdentifyImage& Fill(std::size_t offset, std::size_t length, uint8_t value) {
        // Check runs before memset, so an overlong length throws instead of writing past the
        // array.
        Check(offset, length);
        std::memset(data_.raw + offset, value, length);
        return *this;
    }
    // Power state descriptor `state`: its byte at `offset` within the descriptor.
    IdentifyImage& Psd8(unsigned int state, std::size_t offset, uint8_t value) {
        // Descriptor `state` starts at PSD + PSD_LENGTH * state and `offset` counts from there;
        // the Psd16 and Psd32 variants compute the same address.
        return U8(IDCTRL::PSD + IDCTRL::PSD_LENGTH * state + offset, value);
    }
    IdentifyImage& Psd16(unsigned int state, std::size_t offset, uint16_t value) {
        return Le16(IDCTRL::PSD + IDCTRL::PSD_LENGTH * state + offset, value);
    }
    IdentifyImage& Psd32(unsigned int state, std::size_t offset, uint32_t value) {
        return Le32(IDCTRL::PSD + IDCTRL::PSD_LENGTH * state + offset, value);
    }

    const VORN_NVME_IDENTIFY_CONTROLLER_DATA& Data() const { return data_; }
    // The 4096 bytes, as the simulated controller serves them.
    std::vector<uint8_t> Bytes() const { return std::vector<uint8_t>(data_.raw, data_.raw + sizeof data_.raw); }
    // The implicit conversion lets an image be passed wherever the controller data is taken by
    // const reference, as FeatureTest::Run does with idctrl_.
    operator const VORN_NVME_IDENTIFY_CONTROLLER_DATA&() const { return data_; }

private:
    IdentifyImage& Le(std::size_t offset, uint64_t value, std::size_t width) {
        Check(offset, width);
        // value is widened to 64 bits so one loop serves every width; shifting by 8 * i and
        // truncating keeps byte i.
        for (std::size_t i = 0; i < width; ++i) data_.raw[offset + i] = static_cast<unsigned char>(value >> (8 * i));
        return *this;
    }
    void Check(std::size_t offset, std::size_t length) const {
        // A write must end at or before byte 4096: offset 4095 with length 1 passes, with length 2
        // it throws.
        if (offset + length > sizeof data_.raw) throw std::out_of_range("test image write past 4096 bytes");
    }

    VORN_NVME_IDENTIFY_CONTROLLER_DATA data_;
};

// A 1.4 drive that fills every field the decoder reports, with `npss` + 1
// power states: every conditional parameter is written.
inline IdentifyImage FullImage(uint8_t npss = 2) {
    using namespace IDCTRL;
    // The constructor has already put version 1.4 into VER before the chained setters fill the
    // rest.
    IdentifyImage image(0x00010400u);
    image.Le16(VID, 0x8086).Le16(SSVID, 0x144D)
        .Text(SN, "SN0123456789        ")
        .Text(MN, "Example NVMe Drive 1TB                  ")
        .Text(FR, "1.0.0   ")
        .U8(RAB, 2).Text(IEEE, "\xE4\xD2\x5C").U8(CMIC, 0x0F).U8(MDTS, 5).Le16(CNTLID, 1)
        .Le32(RTD3R, 1500000).Le32(RTD3E, 8000000).Le32(OAES, 0x7B00).Le32(CTRATT, 0x03FF).Le16(RRLS, 0x1F)
        .U8(CNTRLTYPE, 1).U8(FGUID, 0x01).U8(FGUID + 15, 0xFF)
        .Le16(CRDT1, 5).Le16(CRDT2, 10).Le16(CRDT3, 20)
        .U8(NVMSR, 0x01).U8(VWCI, 0x85).U8(MEC, 0x03)
        .Le16(OACS, 0x03FF).U8(ACL, 3).U8(AERL, 7).U8(FRMW, 0x17).U8(LPA, 0x1F).U8(ELPE, 63).U8(NPSS, npss)
        .U8(AVSCC, 1).U8(APSTA, 1).Le16(WCTEMP, 353).Le16(CCTEMP, 358).Le16(MTFA, 50)
        .Le32(HMPRE, 8192).Le32(HMMIN, 256).Le64(TNVMCAP, 1000204886016ull).Le64(UNVMCAP, 0)
        .Le32(RPMBS, 0x00000002).Le16(EDSTT, 10).U8(DSTO, 1).U8(FWUG, 2).Le16(KAS, 10)
        .Le16(HCTMA, 1).Le16(MNTMT, 313).Le16(MXTMT, 358).Le32(SANICAP, 0x60000007u)
        .Le32(HMMINDS, 1).Le16(HMMAXD, 8).Le16(NSETIDMAX, 1).Le16(ENDGIDMAX, 1).U8(ANATT, 10).U8(ANACAP, 0xDF)
        .Le32(ANAGRPMAX, 32).Le32(NANAGRPID, 32).Le32(PELS, 4)
        .U8(SQES, 0x66).U8(CQES, 0x44).Le16(MAXCMD, 1024).Le32(NN, 1)
        .Le16(ONCS, 0x00FF).Le16(FUSES, 1).U8(FNA, 0x07).U8(VWC, 0x07).Le16(AWUN, 0xFFFF).Le16(AWUPF, 0)
        .U8(NVSCC, 1).U8(NWPC, 0x07).Le16(ACWU, 0).Le32(SGLS, 0x003F0005u).Le32(MNAN, 1024)
        .Text(SUBNQN, std::string("nqn.2014-08.org.nvmexpress:example") + '\0');
    // npss + 1 descriptors are written, but never more than 32, while NPSS keeps whatever value
    // was passed.
    for (unsigned int state = 0; state <= npss && state < 32; ++state) {
        // Values vary per state: state 2 gets 2500 - 200 = 2300 in its first 16 bits, 10 at
        // offsets 4 and 8, and 2 in bytes 12 to 15.
        image.Psd16(state, 0, static_cast<uint16_t>(2500 - 100 * state))
            .Psd32(state, 4, 5 * state)
            .Psd32(state, 8, 5 * state)
            .Psd8(state, 12, static_cast<uint8_t>(state)).Psd8(state, 13, static_cast<uint8_t>(state))
            .Psd8(state, 14, static_cast<uint8_t>(state)).Psd8(state, 15, static_cast<uint8_t>(state));
    }
    return image;
}

}  // namespace vorn_test
