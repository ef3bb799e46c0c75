// The parameter dictionary as built and its expansion, for start-up and tests.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "vorn_definitions.h"

namespace vorn {

// Rows of the parameter dictionary as built, template rows counted once.
constexpr std::size_t PARAMETER_INFO_ROWS = 402;

// A fresh copy of the dictionary as built: every row, template rows still
// holding "#" in place of their index.
std::map<std::string, parameter_info> BuildParameterInfo();

// Replaces every template row of `table` by its indexed names and then removes
// every name that still holds "#". A table that holds template rows must hold
// exactly PARAMETER_INFO_ROWS rows (anything else means a row was lost, e.g. a
// duplicate name); otherwise VornError is thrown and the table is unchanged.
// A table without template rows is left as it is, so expanding twice changes
// nothing.
void ExpandParameterInfo(std::map<std::string, parameter_info>& table);

}  // namespace vorn
