#pragma once

namespace staffomat::tools {

// staffomat-admin plan-group CONNECT PLG [--checked-proposals on|off]: argv[0]
// is "plan-group". Shows the optimisation settings of one plan group, or
// switches its checked proposals (PlgOpk) on or off. Returns the exit code:
// 0 done, 1 the plan group or the column is missing or the database failed,
// 2 a usage error.
int cmd_plan_group(int argc, char** argv);

}  // namespace staffomat::tools
