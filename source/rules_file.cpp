/*
 * Turns a rules file into the rules document. GetRulesFilePath resolves a name to an existing
 * absolute path. LoadRulesFile reads that JSON file and hands each text of its "rules" array to
 * ParseRuleText. ParseRuleText splits the text into parameter, operator and limit, and checks the
 * parameter against PARAMETER_INFO and the operator against vorn::IsRuleOperator. A faulty text
 * does not stop the loop: its fault line is collected, and all of them are thrown together as one
 * usage error once every text has been seen.
 */
#include "rules_file.h"

#include <filesystem>

#include "json_member.h"
#include "nvme_rules.h"
#include "vorn.h"
#include "vorn_log.h"

namespace {

const std::string RULES_FILE_EXTENSION = ".rules.json";

// A JSON value in its one-line JSON text form (a string between quotes).
std::string JsonText(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

}  // namespace

std::string GetRulesFilePath(const std::string& name) {
    std::string fileName = name;
    // The extension is looked for anywhere in the name, not only at its end: "new-drive" becomes
    // "new-drive.rules.json", while "a.rules.json.old" is left unchanged.
    if (fileName.find(RULES_FILE_EXTENSION) == std::string::npos) fileName += RULES_FILE_EXTENSION;
    std::error_code error;
    const std::string path = std::filesystem::absolute(fileName, error).string();
    // When absolute fails, exists is never reached and path may be empty, so the message falls
    // back to the unresolved file name.
    if (error || !std::filesystem::exists(path, error)) {
        throw vorn::UsageError("Failed to find rules file: " + (path.empty() ? fileName : path));
    }
    return path;
}

std::string ParseRuleText(const std::string& text, Json::Value& record) {
    const std::string::size_type open = text.find('\'');
    // close stays npos when there is no opening apostrophe, so a text with no apostrophe and one
    // with a single apostrophe give the same fault.
    const std::string::size_type close = open == std::string::npos ? open : text.find('\'', open + 1);
    if (close == std::string::npos) return " Rule Error: Did not find quoted parameter name in rule: " + text;

    // Example: for "'Percentage Used' <= 80 %" the parameter is "Percentage Used" and rest is "<=
    // 80 %", which splits into op "<=" and limit "80 %".
    const std::string parameter = text.substr(open + 1, close - open - 1);
    std::string rest = text.substr(close + 1);
    vorn::Trim(rest);
    // Only the blank separates the operator from the limit; the limit keeps
    // its inner blanks ("80 %").
    const std::string::size_type blank = rest.find(' ');
    if (blank == std::string::npos) return " Rule Error: Did not find operator in rule: " + text;
    std::string op = rest.substr(0, blank);
    std::string limit = rest.substr(blank + 1);
    vorn::Trim(op);
    vorn::Trim(limit);

    // The parameter is checked before the operator, so a text with both wrong reports only the
    // unknown parameter.
    if (PARAMETER_INFO.count(parameter) == 0) {
        return " Rule Error: Unknown parameter '" + parameter + "' in rule: " + text;
    }
    if (!vorn::IsRuleOperator(op)) return " Rule Error: Unknown operator '" + op + "' in rule: " + text;

    // record is replaced only here, after every check has passed; a faulty text leaves the
    // caller's value untouched.
    record = Json::Value(Json::objectValue);
    record["parameter"] = parameter;
    record["operator"] = op;
    record["limit"] = limit;
    record["rule"] = text;
    return std::string();
}

void LoadRulesFile(const std::string& path, Json::Value& rules) {
    // No rules file means no rules: a null document, which is not an object with an empty "rules"
    // array.
    if (path.empty()) {
        rules = Json::Value();
        return;
    }
    // Any earlier "rules" member is replaced before the file is read, so a read or parse failure
    // still leaves an empty array behind.
    rules["rules"] = Json::Value(Json::arrayValue);
    // records refers to the member inside rules, so each append lands directly in the caller's
    // document.
    Json::Value& records = rules["rules"];

    Json::Value file;
    vorn::ReadJsonFile(path, file);
    const Json::Value* texts = vorn::FindMember(file, "rules");
    if (texts == nullptr) throw vorn::VornError("Invalid rules file, missing JSON 'rules' root member: " + path);
    // Any other type would verify nothing, and every reading would pass.
    if (!texts->isNull() && !texts->isArray()) {
        throw vorn::VornError("Invalid rules file, JSON 'rules' root member is not an array: " + path);
    }

    // The heading and a blank line come first; each fault string already starts with a blank and
    // gets its own line.
    std::string errors = "Invalid rule file: " + path + "\n\n";
    unsigned int errorCount = 0;
    // A null "rules" member iterates zero times, which leaves the empty array and raises no error.
    for (const Json::Value& element : *texts) {
        VLOG_VERBOSE("Parsing rule " + JsonText(element));
        Json::Value record;
        // asString turns a number or boolean element into its text, which then fails for lack of
        // apostrophes; a null element becomes empty text and fails the same way.
        const std::string fault = ParseRuleText(element.asString(), record);
        if (fault.empty()) {
            records.append(record);
        } else {
            errors += fault + "\n";
            ++errorCount;
        }
    }
    // The error is thrown only after every text has been parsed, so the message lists every faulty
    // rule in file order.
    if (errorCount > 0) throw vorn::UsageError(errors);
}
