// Rule check of one value and rule verification of an NVMe information document.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include <json/json.h>

#include "log_capture.h"
#include "nvme_rules.h"
#include "vorn_definitions.h"
#include "vorn_nvme.h"

namespace {

// One row of the CheckRule table: the parameter name, operator, limit and reading are passed to
// CheckRule as given, and failure holds the exact message expected back, so a null failure also
// means the message must come back unchanged.
struct RuleCase {
    const char* parameter;
    const char* op;
    const char* limit;
    const char* value;
    const char* failure;  // nullptr: the rule passes
};

// Expected messages begin with a blank, and a failure quotes the limit and value as written. For
// example, "1,024" compared against "0" fails but is printed with its comma. "0x1F" equals 31 and
// "5" equals "5.0" under "=", while "match" compares the texts, so "5.0" against "5" fails. A unit
// on only one side, or a word after a number, is a unit mismatch.
const RuleCase RULE_CASES[] = {
    // Every numeric operator, passing and failing.
    {"X", "=", "5", "5", nullptr},
    {"X", "=", "5", "4", " Failed rule 'X = 5' with value '4'"},
    {"X", "!=", "5", "4", nullptr},
    {"X", "!=", "5", "5", " Failed rule 'X != 5' with value '5'"},
    {"X", "<", "5", "4", nullptr},
    {"X", "<", "5", "5", " Failed rule 'X < 5' with value '5'"},
    {"X", "<=", "5", "5", nullptr},
    {"X", "<=", "5", "6", " Failed rule 'X <= 5' with value '6'"},
    {"X", ">", "5", "6", nullptr},
    {"X", ">", "5", "5", " Failed rule 'X > 5' with value '5'"},
    {"X", ">=", "5", "5", nullptr},
    {"X", ">=", "5", "4", " Failed rule 'X >= 5' with value '4'"},
    // Units.
    {"Percentage Used", "<=", "80 %", "3 %", nullptr},
    {"Percentage Used", "<=", "80", "3 %", " Failed rule 'Percentage Used <= 80' units do not match. Value unit: %"},
    {"X", "=", "1 C", "N/A", " Failed rule 'X = 1 C' units do not match. Value unit: "},
    {"X", "=", "1", "Not Supported", " Failed rule 'X = 1' units do not match. Value unit: Supported"},
    // Separators are ignored for the comparison and kept in the text.
    {"Media and Data Integrity Errors", "=", "0", "1,024",
     " Failed rule 'Media and Data Integrity Errors = 0' with value '1,024'"},
    {"X", "=", "31", "0x1F", nullptr},
    {"X", "=", "5.0", "5", nullptr},
    // Text operators: whole texts, case counts, the value is trimmed first.
    {"Model", "match", "ABC", "ABC   ", nullptr},
    {"Model", "match", "abc", "ABC", " Failed rule 'Model match abc' does not match value 'ABC'"},
    {"X", "match", "5.0", "5", " Failed rule 'X match 5.0' does not match value '5'"},
    {"Model", "not-match", "ABC", "XYZ", nullptr},
    {"Model", "not-match", "ABC", " ABC\t", " Failed rule 'Model not-match ABC' matches value 'ABC'"},
    // Not numbers.
    {"X", "=", "XYZ", "ABC", " Failed rule 'X = XYZ' parameters are not numbers"},
    {"X", "=", "1", "N/A", " Failed rule 'X = 1' parameters are not numbers"},
    // Unknown operator: the unit test comes first, then the numbers.
    {"X", "~", "5", "5", " Failed rule for unknown operator: 'X' ~ 5"},
    {"X", "~", "5 C", "5", " Failed rule 'X ~ 5 C' units do not match. Value unit: "},
    {"X", "~", "A", "B", " Failed rule 'X ~ A' parameters are not numbers"},
    // NaN passes only "!=".
    {"X", "!=", "5", "nan", nullptr},
    {"X", "=", "5", "nan", " Failed rule 'X = 5' with value 'nan'"},
    {"X", "<", "5", "nan", " Failed rule 'X < 5' with value 'nan'"},
    // A limit beyond the range of long double is no number (read as the
    // integer 1 it would let "> 1e5000" pass with any value above 1).
    {"X", "<", "1e5000", "3", " Failed rule 'X < 1e5000' parameters are not numbers"},
    {"X", ">", "1e5000", "3", " Failed rule 'X > 1e5000' parameters are not numbers"},
    {"X", ">", "1e-5000", "3", " Failed rule 'X > 1e-5000' parameters are not numbers"},
    {"X", "<", "5", "1e5000", " Failed rule 'X < 5' parameters are not numbers"},
};

// Runs every row through CheckRule and labels each failing expectation with the row's rule and
// value.
TEST(CheckRule, OperatorsUnitsAndFailureTexts) {
    for (const RuleCase& c : RULE_CASES) {
        // The message is seeded with a marker so that a passing rule can be shown to leave it
        // alone rather than clear it.
        std::string message = "untouched";
        const bool passed = vorn::CheckRule(c.parameter, c.op, c.limit, c.value, message);
        // The label has the form "X <= 5 / 6", so the failing row can be read straight from the
        // test output.
        const std::string rule = std::string(c.parameter) + " " + c.op + " " + c.limit + " / " + c.value;
        EXPECT_EQ(passed, c.failure == nullptr) << rule;
        EXPECT_EQ(message, c.failure == nullptr ? "untouched" : c.failure) << rule;
    }
}

// The value "7 " carries a trailing blank. The verbose trace keeps it, which gives two blanks
// after "value". The error line shows it trimmed as '7'.
TEST(CheckRule, FailureIsLoggedAtErrorSeverity) {
    vorn_test::LogCapture log(plog::verbose);
    std::string message;
    EXPECT_FALSE(vorn::CheckRule("X", "<", "5", "7 ", message));
    EXPECT_TRUE(log.Contains(plog::verbose, "Checking rule X < 5 with value  7 "));
    EXPECT_TRUE(log.Contains(plog::verbose, "Limit 5  Value 7 Operator <"));
    // Exactly one error line is expected, holding the same text that CheckRule returned in the
    // message.
    EXPECT_EQ(log.Messages(plog::error), std::vector<std::string>{" Failed rule 'X < 5' with value '7'"});
}

// IsRuleOperator accepts only these eight exact spellings. Case matters, near spellings such as
// "==" and "=<" are rejected, and so is an operator with a limit glued on.
TEST(RuleOperators, ExactlyTheEightOperators) {
    for (const char* op : {"match", "not-match", "=", "!=", "<", "<=", ">", ">="}) EXPECT_TRUE(vorn::IsRuleOperator(op)) << op;
    for (const char* op : {"MATCH", "==", "<>", "=<", "~", "", "<=80"}) EXPECT_FALSE(vorn::IsRuleOperator(op)) << op;
}

// ---------------------------------------------------------------------------
// Verification of a document
// ---------------------------------------------------------------------------
class VerifyNvmeInfo : public ::testing::Test {
protected:
    // Calls ExpandParameterInfo once for the whole suite, before any test of this fixture adds
    // parameters or verifies a document.
    static void SetUpTestSuite() { vorn::ExpandParameterInfo(); }

    // Every test starts from a fresh info_ holding three readings. The model has trailing blanks
    // and the error count has a thousands separator, so trimming and separators get exercised
    // through VerifyNvmeInfo as well.
    void SetUp() override {
        Json::Value& parameters = info_["nvme"]["parameters"];
        vorn::AddParameter(parameters, "Percentage Used", "3 %");
        vorn::AddParameter(parameters, "Model Number (MN)", "Example Drive   ");
        vorn::AddParameter(parameters, "Media and Data Integrity Errors", "1,024");
    }

    // Builds one rule record whose "rule" text quotes the parameter. For example, Rule("X", "<",
    // "5") gives "'X' < 5", whereas CheckRule's own messages print the parameter unquoted.
    static Json::Value Rule(const std::string& parameter, const std::string& op, const std::string& limit) {
        Json::Value rule;
        rule["parameter"] = parameter;
        rule["operator"] = op;
        rule["limit"] = limit;
        rule["rule"] = "'" + parameter + "' " + op + " " + limit;
        return rule;
    }

    // The array type is set explicitly, so Rules({}) yields an empty "rules" array rather than a
    // null member.
    static Json::Value Rules(std::initializer_list<Json::Value> rules) {
        Json::Value document;
        document["rules"] = Json::Value(Json::arrayValue);
        for (const Json::Value& rule : rules) document["rules"].append(rule);
        return document;
    }

    // Builds an expected violation record with the six members, and the member names, that the
    // tests compare against "rule violations".
    static Json::Value Violation(const std::string& name, const std::string& value, const std::string& op,
                                 const std::string& limit, const std::string& rule, const std::string& msg) {
        Json::Value record;
        record["name"] = name;
        record["value"] = value;
        record["rule operator"] = op;
        record["rule limit"] = limit;
        record["rule"] = rule;
        record["msg"] = msg;
        return record;
    }

    // The information document that each test verifies and then inspects for its "rule violations"
    // member.
    Json::Value info_;
};

// Only failed rules become records, and they keep rule order. A known parameter that is missing
// from the reading adds nothing. An unknown parameter is recorded with the value "N/A" and a
// message with no leading blank.
TEST_F(VerifyNvmeInfo, EveryFailedRuleIsOneRecordInRuleOrder) {
    const Json::Value rules = Rules({
        Rule("Percentage Used", "<=", "80 %"),                   // passes
        Rule("Model Number (MN)", "match", "Other Drive"),       // fails; the record keeps the blanks
        Rule("Media and Data Integrity Errors", "=", "0"),       // fails
        Rule("Media and Data Integrity Errors", "<", "2,000"),   // passes: same parameter again
        Rule("Available Spare", ">", "10 %"),                    // known, not in this reading: skipped
        Rule("Wear Level", "<", "5"),                            // unknown to the dictionary
    });
    // A copy is kept to show that verification does not modify the rules document.
    const Json::Value rulesBefore = rules;
    vorn_test::LogCapture log(plog::verbose);

    // The result is false because at least one rule failed.
    EXPECT_FALSE(vorn::VerifyNvmeInfo(info_, rules));

    Json::Value expected(Json::arrayValue);
    expected.append(Violation("Model Number (MN)", "Example Drive   ", "match", "Other Drive",
                              "'Model Number (MN)' match Other Drive",
                              " Failed rule 'Model Number (MN) match Other Drive' does not match value 'Example Drive'"));
    expected.append(Violation("Media and Data Integrity Errors", "1,024", "=", "0",
                              "'Media and Data Integrity Errors' = 0",
                              " Failed rule 'Media and Data Integrity Errors = 0' with value '1,024'"));
    // This record is for "Wear Level", which is unknown to the dictionary. "Available Spare" has
    // no record because it is known but absent from this reading.
    expected.append(Violation("Wear Level", "N/A", "<", "5", "'Wear Level' < 5",
                              "Failed rule for unknown parameter: 'Wear Level' < 5"));
    EXPECT_EQ(info_["rule violations"], expected);
    EXPECT_EQ(rules, rulesBefore);
    // One error line is logged for each of the three records.
    EXPECT_EQ(log.Messages(plog::error).size(), 3u);
    // The passing trace wraps the already quoted rule text in quotes of its own, which is why it
    // shows ''Percentage Used' ... '.
    EXPECT_TRUE(log.Contains(plog::verbose, "Passed rule ''Percentage Used' <= 80 %' with value '3 %'"));

    // A second verification replaces the records of the first.
    EXPECT_TRUE(vorn::VerifyNvmeInfo(info_, Rules({Rule("Percentage Used", "<", "5 %")})));
    // After the second call the member is an empty array, not the three records left by the first
    // call.
    EXPECT_EQ(info_["rule violations"], Json::Value(Json::arrayValue));
}

// Four shapes count as having no rules: a null document, an empty array, a null "rules" member and
// an empty object. Each one passes.
TEST_F(VerifyNvmeInfo, NoRulesPass) {
    Json::Value withNullRules;
    withNullRules["rules"] = Json::Value();
    for (const Json::Value& rules : {Json::Value(), Rules({}), withNullRules, Json::Value(Json::objectValue)}) {
        // A stale string is planted so that each call can be shown to overwrite "rule violations"
        // with an empty array.
        info_["rule violations"] = "stale";
        EXPECT_TRUE(vorn::VerifyNvmeInfo(info_, rules)) << rules;
        EXPECT_EQ(info_["rule violations"], Json::Value(Json::arrayValue)) << rules;
    }
}

// A "rules" member that is a string, a number, a boolean or any object, including an empty one,
// gives one record with empty texts and the value "N/A", plus exactly one error line.
TEST_F(VerifyNvmeInfo, RulesMemberOfAnotherTypeIsOneFailedRule) {
    Json::Value object(Json::objectValue);
    object["parameter"] = "Percentage Used";
    for (const Json::Value& member : {Json::Value("'Percentage Used' < 5 %"), Json::Value(5), Json::Value(true),
                                      object, Json::Value(Json::objectValue)}) {
        Json::Value rules;
        rules["rules"] = member;
        vorn_test::LogCapture log(plog::verbose);
        EXPECT_FALSE(vorn::VerifyNvmeInfo(info_, rules)) << member;
        Json::Value expected(Json::arrayValue);
        expected.append(
            Violation("", "N/A", "", "", "", "Failed rules document: its 'rules' member is not an array of rules"));
        EXPECT_EQ(info_["rule violations"], expected) << member;
        EXPECT_EQ(log.Messages(plog::error).size(), 1u);
    }
}

TEST_F(VerifyNvmeInfo, NullRuleIsAnUnknownParameterWithEmptyTexts) {
    Json::Value rules;
    // Appending to the null "rules" member turns it into an array whose only entry is null.
    rules["rules"].append(Json::Value());
    EXPECT_FALSE(vorn::VerifyNvmeInfo(info_, rules));
    Json::Value expected(Json::arrayValue);
    // A null entry reads as a rule with empty texts, so its message ends right after "parameter:
    // ".
    expected.append(Violation("", "N/A", "", "", "", "Failed rule for unknown parameter: "));
    EXPECT_EQ(info_["rule violations"], expected);
}

// With no "nvme" parameters at all, the known parameter is simply absent, so the call passes. The
// names come back sorted, which shows that only "rule violations" was added and no "nvme" member
// was created.
TEST_F(VerifyNvmeInfo, DocumentWithoutParametersGainsOnlyTheViolations) {
    Json::Value info;
    info["_metadata"]["result"] = "PASS";
    EXPECT_TRUE(vorn::VerifyNvmeInfo(info, Rules({Rule("Percentage Used", "<", "5 %")})));
    EXPECT_EQ(info.getMemberNames(), (std::vector<std::string>{"_metadata", "rule violations"}));
}

// Here the second entry of the rules array is a plain string instead of a rule record.
TEST_F(VerifyNvmeInfo, RuleTextInPlaceOfARecordEndsWithTheLocationLine) {
    Json::Value rules = Rules({Rule("Model Number (MN)", "match", "Other Drive")});
    rules["rules"].append("'Percentage Used' < 5 %");
    try {
        vorn::VerifyNvmeInfo(info_, rules);
        FAIL() << "no exception";
    } catch (const vorn::VornError&) {
        FAIL() << "a JSON type error is no library error";
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        // The expected location line that must end the exception text.
        const std::string location = "\n @ VerifyNvmeInfo source/vorn/source/vorn_nvme 906";
        // ASSERT stops the test here, because substr would throw if the position passed to it
        // exceeded the text's size.
        ASSERT_GE(what.size(), location.size());
        EXPECT_EQ(what.substr(what.size() - location.size()), location);
    }
    // The record for the first rule was written before the string entry was reached.
    EXPECT_EQ(info_["rule violations"].size(), 1u);  // what was found before stays
}

}  // namespace
