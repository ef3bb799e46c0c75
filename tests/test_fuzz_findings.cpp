// Inputs the fuzz targets (tests/fuzz) found faults with, kept as tests.
#include <gtest/gtest.h>

#include <vector>

#include "log_page_smart.h"
#include "raw_page.h"

namespace {

// An empty fixture handed to a decoder as read: memcpy from the null data()
// of an empty vector was undefined behaviour (UndefinedBehaviorSanitizer,
// fuzz target log_page_02).
TEST(FuzzFindings, EmptyFixturePageIsAllZeroAndNothingRead) {
    const vorn_test::RawPage<VORN_NVME_LOGPAGE_02_DATA> page(std::vector<uint8_t>{}, 0);
    EXPECT_EQ(page.BytesRead(), 0u);
    const vorn_test::RawPage<VORN_NVME_LOGPAGE_02_DATA> whole(std::vector<uint8_t>{});
    EXPECT_EQ(whole.BytesRead(), sizeof(VORN_NVME_LOGPAGE_02_DATA));
    for (unsigned char byte : whole.Get()->raw) ASSERT_EQ(byte, 0);
}

}  // namespace
