// A raw structure of the library (a log page and its kin) filled from fixture
// bytes, as the log page dispatcher lends it to a decoder: the whole structure
// zero-filled, the first `bytesRead` bytes taken from the fixture.
//
//   vorn_test::RawPage<VORN_NVME_LOGPAGE_02_DATA> page(smartBytes);        // all 512 bytes read
//   vorn_test::RawPage<VORN_NVME_LOGPAGE_01_DATA> shortPage(bytes, 200);   // only 200 bytes read
//   vorn::ConvertLogPage1(info, shortPage.Get(), idctrl, shortPage.BytesRead());
//
// Under AddressSanitizer the bytes after `bytesRead` are poisoned, so a decoder
// that reads beyond the bytes read fails the test there.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VORN_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORN_TEST_ASAN 1
#endif
#endif
#ifdef VORN_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace vorn_test {

template <typename Structure>
class RawPage {
public:
    explicit RawPage(const std::vector<uint8_t>& bytes) : RawPage(bytes, sizeof(Structure)) {}

    RawPage(const std::vector<uint8_t>& bytes, std::size_t bytesRead) : data_(new Structure()) {
        Refill(bytes, bytesRead);
    }

    ~RawPage() { Unpoison(); }

    // The same structure with other bytes: cheaper than a new one where a test
    // decodes many pages of a large structure.
    void Refill(const std::vector<uint8_t>& bytes, std::size_t bytesRead) {
        Unpoison();
        bytesRead_ = std::min(bytesRead, sizeof(Structure));
        std::memset(data_->raw, 0, sizeof(Structure));
        const std::size_t copied = std::min(bytes.size(), bytesRead_);
        if (copied > 0) std::memcpy(data_->raw, bytes.data(), copied);
#ifdef VORN_TEST_ASAN
        ASAN_POISON_MEMORY_REGION(data_->raw + bytesRead_, sizeof(Structure) - bytesRead_);
#endif
    }

    RawPage(const RawPage&) = delete;
    RawPage& operator=(const RawPage&) = delete;

    const Structure* Get() const { return data_.get(); }
    uint32_t BytesRead() const { return static_cast<uint32_t>(bytesRead_); }

private:
    void Unpoison() {
#ifdef VORN_TEST_ASAN
        ASAN_UNPOISON_MEMORY_REGION(data_->raw, sizeof(Structure));
#endif
    }

    std::unique_ptr<Structure> data_;
    std::size_t bytesRead_ = 0;
};

}  // namespace vorn_test
