// Parameter entries, NVMe version gates and identifier texts, drive handle.
#pragma once

#include <string>

#include <json/json.h>

#include "vorn_definitions.h"

namespace vorn {

// Sets parameters[name] to {"name", "value", "description", "source"}, taking
// description and source from PARAMETER_INFO. A name missing from the
// dictionary throws VornError before anything is written.
void AddParameter(Json::Value& parameters, const std::string& name, const std::string& value);

}  // namespace vorn
