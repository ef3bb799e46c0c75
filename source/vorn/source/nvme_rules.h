// Rules: the check of one parameter value against one rule, and the
// verification of an NVMe information document against a rules document.
//
// A rules document is {"rules": [rule records]}, each rule record the strings
// "parameter", "operator", "limit" and "rule" (the rule's whole text); a null
// rules document stands for no rules.
#pragma once

#include <string>

#include <json/json.h>

namespace vorn {

// Whether `op` is one of the eight rule operators: "match", "not-match" (whole
// texts) and "=", "!=", "<", "<=", ">", ">=" (numbers of the same unit).
bool IsRuleOperator(const std::string& op);

// Whether the parameter value `value` (trimmed here) meets the rule
// `parameter` `op` `limit`. On failure `message` is replaced by the failure
// text, which is also logged at error severity, and false is returned; on
// success `message` stays as it was. Every failure is an ordinary result: a
// value or limit that is no number (or lies outside the range of long double),
// different units and an unknown operator. Never throws on any text.
bool CheckRule(const std::string& parameter, const std::string& op, const std::string& limit, std::string value,
               std::string& message);

// Checks every rule of `rules` against the value that `info` holds for the
// rule's parameter and sets info "rule violations" to one record per failed
// rule ("name", "value", "rule operator", "rule limit", "rule", "msg"). A rule
// whose parameter the reading lacks is skipped when the parameter dictionary
// knows the name and fails as unknown otherwise. A "rules" member that is a
// string, number, boolean or object gives one failed rule: such a document
// would otherwise verify nothing. True when no rule failed. Only
// "rule violations" is written: nothing is added to `info` or `rules` by
// looking. VornError passes unchanged; any other exception (a rules document
// or rule that is neither an object nor null, a member that is an array or
// object) becomes std::runtime_error with a location line.
bool VerifyNvmeInfo(Json::Value& info, const Json::Value& rules);

}  // namespace vorn
