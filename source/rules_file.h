// The rules file: rule texts such as 'Percentage Used' <= 80 %, checked
// against the parameter dictionary and the rule operators and turned into the
// rules document that rule verification applies to every reading.
#pragma once

#include <string>

#include <json/json.h>

// The path of the rules file named `name` in a command file or on the command
// line: ".rules.json" is appended unless the name already contains it, and the
// name is taken against the working directory. Throws vorn::UsageError
// "Failed to find rules file: <absolute path>" when no such file exists.
std::string GetRulesFilePath(const std::string& name);

// Parses one rule text: any text, the parameter name between the first two
// apostrophes, the operator (up to the first blank after the name) and the
// limit (the rest, trimmed). Returns the empty text and sets `record` to
// {"parameter", "operator", "limit", "rule"} when the rule is sound; otherwise
// returns the rule's fault line and leaves `record` alone.
std::string ParseRuleText(const std::string& text, Json::Value& record);

// Reads the rules file at `path` into the rules document `rules`, whose "rules"
// member becomes one rule record per rule text, in file order. An empty path
// makes `rules` null (no rules) without reading anything.
// Throws:
//  - vorn::VornError when the file cannot be read or parsed, when its root has
//    no "rules" member, or when "rules" is a string, number, boolean or object
//    (a null "rules" holds no rule texts);
//  - vorn::UsageError "Invalid rule file: <path>", an empty line, then one line
//    per faulty rule text in file order, when any rule text is faulty;
//  - the JSON library's error when `rules` is neither null nor an object, the
//    file's root is not an object, or a rule text is an array or object.
void LoadRulesFile(const std::string& path, Json::Value& rules);
