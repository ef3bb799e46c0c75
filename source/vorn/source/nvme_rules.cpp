/*
 * Checks one parameter value against one rule, and checks a whole NVMe information document
 * against a rules document. CheckRule compares whole texts for "match" and "not-match". For every
 * other operator it calls NumericRuleFailure, which splits each side into number and unit, parses
 * both numbers as long double and looks the operator up in NUMERIC_OPERATORS. VerifyNvmeInfo walks
 * the "rules" array and passes each record to VerifyRule. VerifyRule finds the parameter's value
 * under info "nvme"/"parameters", calls CheckRule and appends a violation record for each failure.
 */
#include "nvme_rules.h"

#include <chrono>
#include <sstream>

#include "json_member.h"
#include "nvme_values.h"
#include "vorn.h"
#include "vorn_log.h"

namespace vorn {

// ---------------------------------------------------------------------------
// Rule check
// ---------------------------------------------------------------------------
namespace {

// These are the two whole-text operators. Any other operator text goes down the numeric path, so a
// text such as "Match" fails there as a numeric rule.
const char* const MATCH = "match";
const char* const NOT_MATCH = "not-match";

struct NumericOperator {
    const char* name;
    bool (*passes)(long double value, long double limit);  // IEEE: NaN passes only "!="
};

// The six numeric operators, matched on exact text: equality is written "=", so "==" is unknown. A
// row added here is also accepted by IsRuleOperator.
const NumericOperator NUMERIC_OPERATORS[] = {
    {"=", [](long double value, long double limit) { return value == limit; }},
    {"!=", [](long double value, long double limit) { return value != limit; }},
    {"<", [](long double value, long double limit) { return value < limit; }},
    {"<=", [](long double value, long double limit) { return value <= limit; }},
    {">", [](long double value, long double limit) { return value > limit; }},
    {">=", [](long double value, long double limit) { return value >= limit; }},
};

// A linear, case-sensitive search that returns nullptr for any text not in the table.
const NumericOperator* FindNumericOperator(const std::string& op) {
    for (const NumericOperator& candidate : NUMERIC_OPERATORS) {
        if (op == candidate.name) return &candidate;
    }
    return nullptr;
}

// Uses default stream formatting with six significant digits, so the verbose log may show 1234567
// as 1.23457e+06. The check itself uses the full value.
std::string StreamText(long double number) {
    std::ostringstream stream;
    stream << number;
    return stream.str();
}

// The failure text of a numeric rule, or the empty text when it passes.
// A number text that long double cannot hold, such as 1e5000, is no number:
// read as an integer it would be 1 and let the rule pass or fail on a value
// that was never written.
std::string NumericRuleFailure(const std::string& parameter, const std::string& op, const std::string& limit,
                               const std::string& value, const std::string& quotedRule) {
    std::string limitNumber;
    std::string limitUnit;
    std::string valueNumber;
    std::string valueUnit;
    GetNumberAndUnit(limit, limitNumber, limitUnit);
    GetNumberAndUnit(value, valueNumber, valueUnit);
    // Units are compared before parsing, so a value "512 KB" against a limit "1 MB" fails here
    // instead of being compared as 512 < 1.
    if (valueUnit != limitUnit) return " Failed rule " + quotedRule + " units do not match. Value unit: " + valueUnit;

    long double valueAsNumber = 0;
    long double limitAsNumber = 0;
    if (!ToLongDouble(valueNumber, valueAsNumber) || !ToLongDouble(limitNumber, limitAsNumber)) {
        return " Failed rule " + quotedRule + " parameters are not numbers";
    }
    VLOG_VERBOSE("Limit " + StreamText(limitAsNumber) + "  Value " + StreamText(valueAsNumber) + " Operator " + op);
    // The operator is looked up only after both numbers parse, so an unknown operator paired with
    // a non-number value reports "not numbers" instead.
    const NumericOperator* numeric = FindNumericOperator(op);
    if (numeric == nullptr) return " Failed rule for unknown operator: '" + parameter + "' " + op + " " + limit;
    // Example: for the rule 'Available Spare >= 10 %' with the value '100 %', both units are "%"
    // and 100 >= 10, so the rule passes and the empty text is returned.
    if (!numeric->passes(valueAsNumber, limitAsNumber)) return " Failed rule " + quotedRule + " with value '" + value + "'";
    return std::string();
}

}  // namespace

bool IsRuleOperator(const std::string& op) {
    return op == MATCH || op == NOT_MATCH || FindNumericOperator(op) != nullptr;
}

// `value` is taken by copy, so the Trim below leaves the caller's text alone. `limit` is used as
// written, so under "match" a limit with trailing blanks never equals a trimmed value.
bool CheckRule(const std::string& parameter, const std::string& op, const std::string& limit, std::string value,
               std::string& message) {
    VLOG_VERBOSE("Checking rule " + parameter + " " + op + " " + limit + " with value  " + value);
    Trim(value);
    const std::string quotedRule = "'" + parameter + " " + op + " " + limit + "'";
    std::string failure;
    if (op == MATCH) {
        if (value != limit) failure = " Failed rule " + quotedRule + " does not match value '" + value + "'";
    } else if (op == NOT_MATCH) {
        if (value == limit) failure = " Failed rule " + quotedRule + " matches value '" + value + "'";
    } else {
        failure = NumericRuleFailure(parameter, op, limit, value, quotedRule);
    }
    // An empty failure text means the rule passed, and in that case `message` is not touched.
    if (failure.empty()) return true;
    message = failure;
    VLOG_ERROR(failure);
    return false;
}

// ---------------------------------------------------------------------------
// Rule verification
// ---------------------------------------------------------------------------
namespace {

// Location of the boundary handlers in the text of a rethrown exception.
const char* const VERIFY_PATH = "source/vorn/source/vorn_nvme";
// Together with VERIFY_OTHER_LINE, this lets the rethrown text tell whether a std::exception or
// some other exception reached the boundary.
constexpr int VERIFY_STD_LINE = 906;
constexpr int VERIFY_OTHER_LINE = 911;

const char* const NOT_AN_ARRAY_TEXT = "Failed rules document: its 'rules' member is not an array of rules";

Json::Value ViolationRecord(const std::string& name, const std::string& value, const std::string& op,
                            const std::string& limit, const std::string& rule, const std::string& message) {
    Json::Value record(Json::objectValue);
    record["name"] = name;
    record["value"] = value;
    record["rule operator"] = op;
    record["rule limit"] = limit;
    record["rule"] = rule;
    record["msg"] = message;
    return record;
}

// Checks one rule record; appends its violation, if any, and says whether it failed.
bool VerifyRule(const Json::Value& rule, const Json::Value* parameters, Json::Value& violations) {
    const std::string parameter = MemberText(rule, "parameter");
    const std::string op = MemberText(rule, "operator");
    const std::string limit = MemberText(rule, "limit");
    const std::string text = MemberText(rule, "rule");
    VLOG_VERBOSE("Checking rule " + text);

    // `parameters` is null when the document has no "nvme"/"parameters" member. Every rule then
    // falls through to the dictionary check below.
    const Json::Value* entry = parameters == nullptr ? nullptr : FindMember(*parameters, parameter);
    if (entry != nullptr) {
        const std::string value = MemberText(*entry, "value");
        std::string message;
        // Returns false here to mean "not failed", which is what the caller counts on.
        if (CheckRule(parameter, op, limit, value, message)) {
            VLOG_VERBOSE("Passed rule '" + text + "' with value '" + value + "'");
            return false;
        }
        violations.append(ViolationRecord(parameter, value, op, limit, text, message));
        return true;
    }
    // A known parameter that this reading lacks (a log page the drive does not
    // support, say) is no violation.
    if (PARAMETER_INFO.count(parameter) != 0) return false;
    // The record's value is "N/A" because the reading holds no entry for this name.
    const std::string message = "Failed rule for unknown parameter: " + text;
    violations.append(ViolationRecord(parameter, "N/A", op, limit, text, message));
    VLOG_ERROR(message);
    return true;
}

}  // namespace

bool VerifyNvmeInfo(Json::Value& info, const Json::Value& rules) {
    VLOG_VERBOSE("VerifyNvmeInfo started...");
    const auto start = vorn::SteadyNow();
    unsigned int count = 0;
    try {
        // Reset first, so a repeated verification replaces earlier violations and the member
        // exists, empty, even when there are no rules.
        info["rule violations"] = Json::Value(Json::arrayValue);
        Json::Value& violations = info["rule violations"];
        const Json::Value* ruleList = FindMember(rules, "rules");
        // A "rules" member that is null counts as no rules, the same as an absent member.
        if (ruleList != nullptr && !ruleList->isNull() && !ruleList->isArray()) {
            violations.append(ViolationRecord("", "N/A", "", "", "", NOT_AN_ARRAY_TEXT));
            VLOG_ERROR(NOT_AN_ARRAY_TEXT);
            ++count;
        } else if (ruleList != nullptr) {
            const Json::Value* parameters = FindMember(info, "nvme", "parameters");
            for (const Json::Value& rule : *ruleList) {
                if (VerifyRule(rule, parameters, violations)) ++count;
            }
        }
    } catch (const VornError&) {
        // VornError is caught first and rethrown as it is.
        throw;
    } catch (const std::exception&) {
        RethrowAtBoundary("VerifyNvmeInfo", VERIFY_PATH, VERIFY_STD_LINE);
    } catch (...) {
        RethrowAtBoundary("VerifyNvmeInfo", VERIFY_PATH, VERIFY_OTHER_LINE);
    }
    // This is reached only when no exception left the try block.
    VLOG_DEBUG("NVMe Verify Information completed in " + GetHiResDiffTimeString(start, 3) + " with " +
               std::to_string(count) + " rule violations");
    return count == 0;
}

}  // namespace vorn
