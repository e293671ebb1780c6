#pragma once
// The plan report's style sheet and script, written into every page (the
// page fetches nothing). Both are constants, so that the page's content
// security policy can name them by their hash and nothing else runs.

#include <string_view>

namespace staffomat::tools {

std::string_view report_style();
std::string_view report_script();

}  // namespace staffomat::tools
