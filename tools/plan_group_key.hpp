#pragma once
// Whether a text is one plan-group key as the planner reads its PLG argument.

#include <string>

namespace staffomat::tools {

// Why the text is not one plan-group key, or empty when it is one. The
// planner takes "00000..." for every plan group, stops a key at a blank and
// keeps 5 characters of it.
std::string key_problem(const std::string& key);

}  // namespace staffomat::tools
