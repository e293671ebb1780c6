#pragma once

#include <string>

namespace staffomat::tools {

// staffomat-admin report CONNECT --plan-group PLG ...: argv[0] is "report".
// Writes the plan report of a plan group and period as one HTML file and
// prints its path. Returns the exit code.
int cmd_report(int argc, char** argv);

// The default file name of a report: report_<PLG>_<from>_<to>.html, the plan
// group's key made safe for any file system (see safe_token).
std::string report_file_name(const std::string& plan_group, const std::string& from,
                             const std::string& to);

}  // namespace staffomat::tools
