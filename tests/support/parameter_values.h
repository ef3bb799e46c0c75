// Reading parameter entries back from an NVMe information document in tests.
#pragma once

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

}  // namespace vorn_test
