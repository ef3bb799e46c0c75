// Reading parameter entries back from an NVMe information document in tests.
#pragma once

#include <set>
#include <string>

#include <json/json.h>

namespace vorn_test {

// The "value" of the parameter entry `name`, or "<absent NAME>" when the
// document holds no such entry (so a failed expectation names what is missing).
inline std::string ParameterValue(const Json::Value& info, const std::string& name) {
    const Json::Value& parameters = info["nvme"]["parameters"];
    if (!parameters.isMember(name)) return "<absent " + name + ">";
    return parameters[name]["value"].asString();
}

// The names whose entries differ between two "parameters" objects: value
// changed, entry added or entry removed.
inline std::set<std::string> ChangedParameterNames(const Json::Value& before, const Json::Value& after) {
    std::set<std::string> changed;
    for (const auto& name : before.getMemberNames()) {
        if (!after.isMember(name) || after[name]["value"] != before[name]["value"]) changed.insert(name);
    }
    for (const auto& name : after.getMemberNames()) {
        if (!before.isMember(name)) changed.insert(name);
    }
    return changed;
}

}  // namespace vorn_test
