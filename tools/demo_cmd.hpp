#pragma once

namespace staffomat::tools {

// staffomat-admin demo ...: argv[0] is "demo". Returns the process exit code.
int cmd_demo(int argc, char** argv);

}  // namespace staffomat::tools
