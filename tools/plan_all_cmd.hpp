#pragma once

namespace staffomat::tools {

// staffomat-admin plan-all CONFIG USR BEGIN END ART JBD JBK [PLAN_OPTIM|AUTO_OPTIM]
// [--jobs N] [--plan-groups A,B,...]: argv[0] is "plan-all". Runs one planner
// per plan group, N at a time. Returns the exit code: 0 when every planner
// ended normally, 1 when one could not be started or did not end normally
// (or a named plan group does not exist), 2 for a usage error.
int cmd_plan_all(int argc, char** argv);

}  // namespace staffomat::tools
