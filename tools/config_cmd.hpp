#pragma once

namespace staffomat::tools {

// staffomat-admin config ...: argv[0] is "config". Returns the process exit code.
int cmd_config(int argc, char** argv);

}  // namespace staffomat::tools
