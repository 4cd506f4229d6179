#pragma once

// Parameters of features, for the session lines, the model file and tests.

#include "model.h"

namespace vyx::host {

// The longest string a parameter holds: one host line.
extern const int param_string_max;

// "double 2.5", "string \"VyxText\"", "integer 3", "boolean true".
std::string describe(const ParamValue &value);
// Sets or creates a parameter whatever its type was (the host's own edit, as a user's in its
// parameter dialogue); false with the reason for a bad name or a string too long.
bool set_parameter(Feature &feature, const std::u16string &name, const ParamValue &value, std::string &why);

}  // namespace vyx::host
