// Number-and-unit values: the value texts of parameter entries ("1,234 GB",
// "100 %", "0x8086", "Yes") taken apart, ordered and subtracted for the
// comparison of two readings and for the rule check. Nothing here throws on
// any text: a text that is no number is an ordinary result.
#pragma once

#include <string>

namespace vorn {

// Splits a value text into its number text and its unit text: the text is
// trimmed and its ',' removed; the number is the text before the first blank,
// the unit the word after it (any further words are dropped). No blank gives
// the whole text as number and no unit; a unit beginning with '(' is a remark
// such as "(2^9=512)", not a unit, and gives no unit. Only the space character
// separates: a tab is an ordinary character.
void GetNumberAndUnit(std::string text, std::string& number, std::string& unit);

// Whether `value` (the new reading) is at least `compareValue` (the earlier
// one): identical texts are; texts of different units are not; otherwise the
// numbers are compared (integers exactly, else as doubles; NaN is never at
// least anything). Texts that are no numbers are not.
bool GreaterEqual(const std::string& value, const std::string& compareValue);

// `value` - `compareValue` as text without the unit: an exact integer with
// separators, or a double cut to 3 decimals with separators. "Mismatch" when
// the units differ, when either is no number, or when the difference is not
// finite.
std::string GetDelta(const std::string& value, const std::string& compareValue);

}  // namespace vorn
