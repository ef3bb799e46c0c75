#include "nvme_values.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include <boost/multiprecision/cpp_int.hpp>

#include "vorn_definitions.h"

namespace vorn {

namespace {

using boost::multiprecision::cpp_int;

// 2^128 - 1: the largest NVMe 16-byte counter. Integer texts beyond it take
// the floating path instead of wrapping.
const cpp_int& MaxIntegerMagnitude() {
    static const cpp_int max = (cpp_int(1) << 128) - 1;
    return max;
}

// The value of a digit character in any base up to 16; 16 for a non-digit.
unsigned int DigitValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned int>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<unsigned int>(c - 'A' + 10);
    return 16;
}

// An integer number text: an optional '-', then "0x" or "0X" and hexadecimal
// digits, a '0' and octal digits (so "010" is 8), or decimal digits. A sign or
// prefix without digits ("", "-", "0x") is 0. False for any other character
// ('+', '.', a blank, a digit outside the base) and for a magnitude above
// 2^128 - 1.
bool ToInteger(const std::string& text, cpp_int& value) {
    std::string::size_type pos = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) pos = 1;
    unsigned int base = 10;
    if (text.size() - pos >= 2 && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        base = 16;
        pos += 2;
    } else if (pos < text.size() && text[pos] == '0') {
        base = 8;
    }
    cpp_int magnitude = 0;
    for (; pos < text.size(); ++pos) {
        const unsigned int digit = DigitValue(text[pos]);
        if (digit >= base) return false;
        magnitude = magnitude * base + digit;
        if (magnitude > MaxIntegerMagnitude()) return false;
    }
    value = negative ? cpp_int(-magnitude) : magnitude;
    return true;
}

// A floating-point number text as strtod reads it (sign, decimal or
// hexadecimal digits with point and exponent, infinity, NaN), consumed to its
// last character and within the range of a double.
bool ToDouble(const std::string& text, double& value) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(begin, &end);
    if (end == begin || end != begin + text.size() || errno == ERANGE) return false;
    value = parsed;
    return true;
}

// Two number texts read together: both as exact integers when both are
// integer texts, else both as doubles, else not comparable.
struct NumberPair {
    enum Kind { Integer, Floating, NotComparable } kind = NotComparable;
    cpp_int integer[2];
    double floating[2] = {0, 0};
};

NumberPair ToNumberPair(const std::string& first, const std::string& second) {
    NumberPair pair;
    if (ToInteger(first, pair.integer[0]) && ToInteger(second, pair.integer[1])) {
        pair.kind = NumberPair::Integer;
    } else if (ToDouble(first, pair.floating[0]) && ToDouble(second, pair.floating[1])) {
        pair.kind = NumberPair::Floating;
    }
    return pair;
}

// The number texts of two value texts, or false when their units differ.
bool SameUnitNumbers(const std::string& value, const std::string& compareValue, std::string& number,
                     std::string& compareNumber) {
    std::string unit;
    std::string compareUnit;
    GetNumberAndUnit(value, number, unit);
    GetNumberAndUnit(compareValue, compareNumber, compareUnit);
    return unit == compareUnit;
}

}  // namespace

void GetNumberAndUnit(std::string text, std::string& number, std::string& unit) {
    Trim(text);
    RemoveCommas(text);
    const std::string::size_type blank = text.find(' ');
    if (blank == std::string::npos) {
        number = text;
        unit.clear();
        return;
    }
    number = text.substr(0, blank);
    unit = text.substr(blank + 1);
    const std::string::size_type nextBlank = unit.find(' ');
    if (nextBlank != std::string::npos) unit.erase(nextBlank);
    if (!unit.empty() && unit[0] == '(') unit.clear();
}

bool GreaterEqual(const std::string& value, const std::string& compareValue) {
    if (value == compareValue) return true;
    std::string number;
    std::string compareNumber;
    if (!SameUnitNumbers(value, compareValue, number, compareNumber)) return false;
    const NumberPair pair = ToNumberPair(number, compareNumber);
    switch (pair.kind) {
        case NumberPair::Integer: return pair.integer[0] >= pair.integer[1];
        case NumberPair::Floating: return pair.floating[0] >= pair.floating[1];  // false with NaN
        default: return false;
    }
}

std::string GetDelta(const std::string& value, const std::string& compareValue) {
    static const std::string MISMATCH = "Mismatch";
    std::string number;
    std::string compareNumber;
    if (!SameUnitNumbers(value, compareValue, number, compareNumber)) return MISMATCH;
    const NumberPair pair = ToNumberPair(number, compareNumber);
    if (pair.kind == NumberPair::Integer) {
        // Unbounded: the difference of two 128-bit magnitudes needs 129 bits.
        std::string text = cpp_int(pair.integer[0] - pair.integer[1]).str();
        InsertThousandsSeparators(text, text.size());
        return text;
    }
    if (pair.kind == NumberPair::Floating) {
        const double delta = pair.floating[0] - pair.floating[1];
        if (!std::isfinite(delta)) return MISMATCH;
        return ToFloatNumberString(delta, 3);
    }
    return MISMATCH;
}

}  // namespace vorn
