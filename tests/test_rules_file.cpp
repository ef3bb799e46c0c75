// The rules file: rule texts turned into the rules document, faults reported
// together in one usage error.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include <json/json.h>

#include "fake_host_tree.h"
#include "nvme_rules.h"
#include "rules_file.h"
#include "vorn.h"
#include "vorn_definitions.h"
#include "vorn_nvme.h"

namespace {

// Builds the record that one parsed rule becomes: four string members, with "rule" holding the
// text exactly as written, leading and trailing blanks included. The tests compare whole
// Json::Value documents, so an extra or renamed member makes them fail.
Json::Value Record(const std::string& parameter, const std::string& op, const std::string& limit,
                   const std::string& rule) {
    Json::Value record;
    record["parameter"] = parameter;
    record["operator"] = op;
    record["limit"] = limit;
    record["rule"] = rule;
    return record;
}

// The text of the Error that `call` throws, or "no exception".
template <typename Error, typename Call>
std::string ThrownText(Call call) {
    // Only Error is caught, so any other exception type leaves the test as a failure. A call that
    // returns normally yields "no exception", which no expected message equals.
    try {
        call();
    } catch (const Error& e) {
        return e.what();
    }
    return "no exception";
}

class RulesFile : public ::testing::Test {
protected:
    // Runs once, before the suite's first test, so every test below finds the parameter
    // information already expanded.
    static void SetUpTestSuite() { vorn::ExpandParameterInfo(); }

    // Writes a rules file into a temporary directory; returns its path.
    std::string Write(const std::string& text, const std::string& name = "limits.rules.json") {
        // Writing a name again replaces its text. The loops in RulesMemberMustBeAnArray reuse the
        // default name and expect each new text to be the one read. RealPath gives the on-disk
        // path that LoadRulesFile opens and that its error messages quote.
        tree_.RawFile("/" + name, text);
        return tree_.RealPath("/" + name);
    }

    // It is a fixture member, so each TEST_F gets a directory of its own.
    vorn_test::FakeHostTree tree_;  // a temporary directory
};

// The parameter is the text between the first two apostrophes, and anything before them is
// ignored. The operator runs from there to the first space and is trimmed, and the limit is the
// trimmed rest. In the fourth case "match\t" loses its tab; "'Model' match\tExample" below has no
// space at all and fails.
TEST(ParseRuleText, OperatorUpToTheFirstBlankLimitTheRest) {
    struct Case {
        const char* text;
        const char* parameter;
        const char* op;
        const char* limit;
    } cases[] = {
        {"'Percentage Used' <= 80 %", "Percentage Used", "<=", "80 %"},
        {"  'Model' match  Example Drive  ", "Model", "match", "Example Drive"},
        {"any text 'Model' not-match 'A' B'", "Model", "not-match", "'A' B'"},  // later apostrophes are text
        {"'Model' match\t X", "Model", "match", "X"},  // the tab is trimmed off the operator
    };
    for (const Case& c : cases) {
        Json::Value record;
        // An empty string means success. The record's "rule" keeps c.text untrimmed, as the second
        // case shows.
        EXPECT_EQ(ParseRuleText(c.text, record), "") << c.text;
        EXPECT_EQ(record, Record(c.parameter, c.op, c.limit, c.text)) << c.text;
    }
}

TEST_F(RulesFile, RuleTextsBecomeRecords) {
    // The JSON reader accepts a byte-order mark, comments, trailing commas and
    // any text after the root value.
    const std::string path = Write("\xEF\xBB\xBF// limits of the lab\n"
                                   "{\"name\": \"lab\", \"rules\": [\"'Percentage Used' <= 80 %\",\n"
                                   "  /* a remark */ \"  'Model' match Example Drive\", ],} trailing text");
    // A member other than "rules" survives the load, and the file's own "name" member is not
    // copied in.
    Json::Value rules;
    rules["kept"] = 1;
    LoadRulesFile(path, rules);

    Json::Value expected;
    expected["kept"] = 1;
    expected["rules"].append(Record("Percentage Used", "<=", "80 %", "'Percentage Used' <= 80 %"));
    expected["rules"].append(Record("Model", "match", "Example Drive", "  'Model' match Example Drive"));
    EXPECT_EQ(rules, expected);

    // The document verifies a reading.
    Json::Value info;
    vorn::AddParameter(info["nvme"]["parameters"], "Percentage Used", "81 %");
    vorn::AddParameter(info["nvme"]["parameters"], "Model", "Example Drive");
    // Model matches and 81 % exceeds 80 %, so there is exactly one violation, and its message
    // starts with a blank.
    EXPECT_FALSE(vorn::VerifyNvmeInfo(info, rules));
    ASSERT_EQ(info["rule violations"].size(), 1u);
    EXPECT_EQ(info["rule violations"][0]["msg"], " Failed rule 'Percentage Used <= 80 %' with value '81 %'");
}

TEST_F(RulesFile, EveryFaultyRuleIsOneLineOfOneUsageError) {
    // The errors appear in array order, one line per faulty rule, after the path and an empty
    // line. A number is shown as its JSON text and null as nothing. An operator glued to its limit
    // ("<=80") and a parameter with a leading blank are reported verbatim, and operator names are
    // case-sensitive. The first and last texts are sound and give no line.
    const std::string path = Write(R"({"rules": [
        "'Percentage Used' <= 80 %",
        "Percentage Used <= 80 %",
        5,
        null,
        "'Model' match",
        "'Model' match\tExample",
        "'Percentage Used'<=80 %",
        "' Model' match X",
        "'Model' MATCH X",
        "'Model' match\tTwo words",
        "'Power On Hours' < 10,000 Hours"
    ]})");
    Json::Value rules;
    EXPECT_EQ(ThrownText<vorn::UsageError>([&] { LoadRulesFile(path, rules); }),
              "Invalid rule file: " + path + "\n\n" +
                  " Rule Error: Did not find quoted parameter name in rule: Percentage Used <= 80 %\n"
                  " Rule Error: Did not find quoted parameter name in rule: 5\n"
                  " Rule Error: Did not find quoted parameter name in rule: \n"
                  " Rule Error: Did not find operator in rule: 'Model' match\n"
                  " Rule Error: Did not find operator in rule: 'Model' match\tExample\n"
                  " Rule Error: Unknown operator '<=80' in rule: 'Percentage Used'<=80 %\n"
                  " Rule Error: Unknown parameter ' Model' in rule: ' Model' match X\n"
                  " Rule Error: Unknown operator 'MATCH' in rule: 'Model' MATCH X\n"
                  " Rule Error: Unknown operator 'match\tTwo' in rule: 'Model' match\tTwo words\n");
    EXPECT_EQ(rules["rules"].size(), 2u);  // the sound rules were taken before the error
}

// One faulty rule among sound ones is enough to refuse the file.
TEST_F(RulesFile, OneFaultyRuleRefusesTheFile) {
    const std::string path = Write(R"({"rules": [
        "'Percentage Used' <= 80 %",
        "'Power Cycles' >= 12",
        "'Composite Temperature' under 70 C"
    ]})");
    Json::Value rules;
    // Only the third rule gives a line; the other two are sound and add nothing to the message.
    EXPECT_EQ(ThrownText<vorn::UsageError>([&] { LoadRulesFile(path, rules); }),
              "Invalid rule file: " + path + "\n\n" +
                  " Rule Error: Unknown operator 'under' in rule: 'Composite Temperature' under 70 C\n");
}

TEST_F(RulesFile, RulesMemberMustBeAnArray) {
    Json::Value rules;
    // An empty array and a null member both leave exactly {"rules": []}.
    LoadRulesFile(Write(R"({"rules": []})"), rules);
    Json::Value empty;
    empty["rules"] = Json::Value(Json::arrayValue);
    EXPECT_EQ(rules, empty);
    LoadRulesFile(Write(R"({"rules": null})"), rules);
    EXPECT_EQ(rules, empty);

    // A missing member and a null root both give the "missing" message. Every non-array type in
    // the next loop, an empty object included, gives "not an array".
    for (const char* text : {R"({"other": []})", "null"}) {
        const std::string path = Write(text);
        EXPECT_EQ(ThrownText<vorn::VornError>([&] { LoadRulesFile(path, rules); }),
                  "Invalid rules file, missing JSON 'rules' root member: " + path);
    }
    // A rules member of another type would verify nothing: refused the same way.
    for (const char* text : {R"({"rules": "'Percentage Used' <= 80 %"})", R"({"rules": 5})", R"({"rules": true})",
                             R"({"rules": {"a": "'Percentage Used' <= 80 %"}})", R"({"rules": {}})"}) {
        const std::string path = Write(text);
        EXPECT_EQ(ThrownText<vorn::VornError>([&] { LoadRulesFile(path, rules); }),
                  "Invalid rules file, JSON 'rules' root member is not an array: " + path);
    }
    // Text that does not parse is refused with the same exception type.
    EXPECT_THROW(LoadRulesFile(Write("{\"rules\": [}"), rules), vorn::VornError);
}

TEST_F(RulesFile, EmptyPathMeansNoRules) {
    Json::Value rules;
    rules["rules"].append(Record("Model", "match", "X", "'Model' match X"));
    // An empty path clears the whole document to null, not just its "rules" member, so the record
    // added above is dropped.
    LoadRulesFile("", rules);
    EXPECT_TRUE(rules.isNull());
}

// Changes the working directory for its lifetime.
class ScopedWorkingDirectory {
public:
    // The previous directory is taken before the change, and the destructor restores it at scope
    // exit. Later tests in the same process therefore see the original working directory.
    explicit ScopedWorkingDirectory(const std::string& directory) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(directory);
    }
    ~ScopedWorkingDirectory() { std::filesystem::current_path(previous_); }

private:
    std::filesystem::path previous_;
};

TEST_F(RulesFile, NameIsCompletedAndTakenInTheWorkingDirectory) {
    // A name is completed with ".rules.json" unless it already contains that text, and then
    // resolved against the working directory. A missing file is a usage error that names the
    // completed path.
    Write("{}", "limits.rules.json");
    Write("{}", "limits.rules.json.old");
    ScopedWorkingDirectory cwd(tree_.Root());
    // The root is read back from current_path, so the expected paths use the same spelling of the
    // directory that the function sees.
    const std::string root = std::filesystem::current_path().string();
    EXPECT_EQ(GetRulesFilePath("limits"), root + "/limits.rules.json");
    EXPECT_EQ(GetRulesFilePath("limits.rules.json.old"), root + "/limits.rules.json.old");  // contains it: as named
    EXPECT_EQ(ThrownText<vorn::UsageError>([] { GetRulesFilePath("other"); }),
              "Failed to find rules file: " + root + "/other.rules.json");
}

}  // namespace
