#include <gtest/gtest.h>

#include "vorn_definitions.h"

TEST(Formatting, NumberStringSeparators) {
    EXPECT_EQ(vorn::ToNumberString(0), "0");
    EXPECT_EQ(vorn::ToNumberString(1000), "1,000");
}
