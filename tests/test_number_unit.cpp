// Number-and-unit values: splitting value texts, ordering and subtracting them.
#include <gtest/gtest.h>

#include <string>

#include "nvme_values.h"

namespace {

struct SplitCase {
    const char* text;
    const char* number;
    const char* unit;
};

TEST(NumberAndUnit, SplitsAtTheFirstBlankOnly) {
    const SplitCase cases[] = {
        {"  1,234 GB  ", "1234", "GB"},
        {"12 MB used", "12", "MB"},                  // further words are dropped
        {"100  %", "100", ""},                       // two blanks: the unit begins with a blank
        {"9 (2^9=512)", "9", ""},                    // a remark in parentheses is no unit
        {"5\tGB", "5\tGB", ""},                      // a tab is no separator
        {"\t5 GB\n", "5", "GB"},                     // but white space at the ends is trimmed
        {"Not Supported", "Not", "Supported"},
        {"", "", ""},
    };
    for (const SplitCase& c : cases) {
        std::string number = "stale";
        std::string unit = "stale";
        vorn::GetNumberAndUnit(c.text, number, unit);
        EXPECT_EQ(number, c.number) << '"' << c.text << '"';
        EXPECT_EQ(unit, c.unit) << '"' << c.text << '"';
    }
}

struct ValueCase {
    const char* value;
    const char* compareValue;
    const char* delta;
    bool greaterEqual;
};

// value - compare value, and whether value >= compare value.
const ValueCase VALUE_CASES[] = {
    {"1,234 GB", "1,200 GB", "34", true},
    {"1,200 GB", "1,234 GB", "-34", false},
    {"1.5 GB", "1.2 GB", "0.300", true},               // double path, cut to 3 decimals
    {"12 MB used", "10 MB free", "2", true},
    {"  5 GB \t", "5 GB", "0", true},                  // not identical, equal after the split
    {"5", "5.5", "-0.500", false},                     // one text off the integer path: both as doubles
    {"5 GB", "5 TB", "Mismatch", false},
    {"Not Supported", "Supported", "Mismatch", false},
    {"Yes", "Yes", "Mismatch", true},                  // identical texts are ordered, never subtracted
    {"Yes", "No", "Mismatch", false},
    {"0x1F", "0x0F", "16", true},
    {"0X1f", "31", "0", true},
    {"0x", "0", "0", true},                            // a prefix without digits is 0, like "" and "-"
    {"0x", "0x5", "-5", false},
    {"010", "1", "7", true},                           // octal
    {"09", "07", "2.000", true},                       // 9 is no octal digit: double path
    {"", "5", "-5", false},
    {"-", "0", "0", true},
    {"-5", "3", "-8", false},
    {"+5", "5", "0.000", true},                        // '+' is refused on the integer path
    {"1e3", "1000", "0.000", true},
    {"100 %", "100  %", "Mismatch", false},
    {"9 (2^9=512)", "10 (2^10=1024)", "-1", false},
    {"1.5 MB", "101.5 MB", "-100.000", false},         // no separator after the minus sign
    {"1,000,000.5 B", "0 B", "1,000,000.500", true},
    // 2^128 - 1, the largest 16-byte counter, exactly.
    {"340,282,366,920,938,463,463,374,607,431,768,211,455", "0",
     "340,282,366,920,938,463,463,374,607,431,768,211,455", true},
    {"340282366920938463463374607431768211455", "340282366920938463463374607431768211454", "1", true},
    // Opposite extremes: the difference needs 129 bits and keeps its sign.
    {"-340282366920938463463374607431768211455", "340282366920938463463374607431768211455",
     "-680,564,733,841,876,926,926,749,214,863,536,422,910", false},
    {"340282366920938463463374607431768211455", "-340282366920938463463374607431768211455",
     "680,564,733,841,876,926,926,749,214,863,536,422,910", true},
    // Above 2^128 - 1 the text takes the floating path instead of wrapping.
    {"340282366920938463463374607431768211456", "0", "340,282,366,920,938,463,463,374,607,431,768,211,456.000", true},
    {"0", "340282366920938463463374607431768211456", "-340,282,366,920,938,463,463,374,607,431,768,211,456.000",
     false},
    {"inf", "5", "Mismatch", true},                    // a difference that is not finite
    {"inf", "inf", "Mismatch", true},
    {"nan", "5", "Mismatch", false},                   // NaN is never at least anything
    {"5", "nan", "Mismatch", false},
    {"nan", "nan", "Mismatch", true},                  // identical texts
    {"1e400", "1", "Mismatch", false},                 // out of the range of a double
    {"1.7e308", "-1.7e308", "Mismatch", true},         // finite values, infinite difference
    {"5\tGB", "5\tGB", "Mismatch", true},
    {"5\tGB", "4\tGB", "Mismatch", false},
};

TEST(NumberAndUnit, DeltaAndOrderOfValueTexts) {
    for (const ValueCase& c : VALUE_CASES) {
        EXPECT_EQ(vorn::GetDelta(c.value, c.compareValue), c.delta) << '"' << c.value << "\" - \"" << c.compareValue << '"';
        EXPECT_EQ(vorn::GreaterEqual(c.value, c.compareValue), c.greaterEqual)
            << '"' << c.value << "\" >= \"" << c.compareValue << '"';
    }
}

}  // namespace
