#include "vorn_nvme.h"

#include "vorn_log.h"

namespace vorn {

// ---------------------------------------------------------------------------
// Parameter entries
// ---------------------------------------------------------------------------
void AddParameter(Json::Value& parameters, const std::string& name, const std::string& value) {
    const auto found = PARAMETER_INFO.find(name);
    if (found == PARAMETER_INFO.end()) {
        throw VornError("Parameter '" + name + "' not in parameter descriptions");
    }
    Json::Value& entry = parameters[name];
    entry["name"] = name;
    entry["value"] = value;
    entry["description"] = found->second.description;
    entry["source"] = found->second.source;
    VLOG_VERBOSE("Adding parameter '" + name + "' = " + value);
}

}  // namespace vorn
