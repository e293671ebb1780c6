#pragma once

namespace staffomat::tools {

// staffomat-admin db ...: argv[0] is "db". Returns the process exit code.
int cmd_db(int argc, char** argv);

}  // namespace staffomat::tools
