// The number-and-unit texts of the comparison: two value texts (separated by
// a NUL byte) split, ordered and subtracted both ways.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "nvme_values.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    vorn_fuzz::SetUpOnce();
    vorn_fuzz::FuzzReader input(bytes, size);
    const std::string value = input.Text('\0');
    const std::string compareValue = input.Text('\0');

    std::string number;
    std::string unit;
    vorn::GetNumberAndUnit(value, number, unit);
    // GetNumberAndUnit is expected to drop thousands commas from the number and the space that
    // parts it from the unit. A comma left in the number, or a space left in the unit, is
    // reported.
    if (number.find(',') != std::string::npos || unit.find(' ') != std::string::npos) {
        vorn_fuzz::Fail("split left a separator: number '" + number + "' unit '" + unit + "'");
    }
    const bool atLeast = vorn::GreaterEqual(value, compareValue);
    const bool atMost = vorn::GreaterEqual(compareValue, value);
    // Identical texts must each be at least the other, so GreaterEqual has to hold both ways.
    if (value == compareValue && !(atLeast && atMost)) vorn_fuzz::Fail("identical texts are not equal");
    // Both directions are taken, so an empty delta from either argument order is caught.
    for (const std::string& delta : {vorn::GetDelta(value, compareValue), vorn::GetDelta(compareValue, value)}) {
        if (delta.empty()) vorn_fuzz::Fail("empty delta");
    }
    return 0;
}
