#pragma once

namespace staffomat::tools {

// staffomat-admin summary CONNECT ...: argv[0] is "summary". Returns the process exit code.
int cmd_summary(int argc, char** argv);

}  // namespace staffomat::tools
