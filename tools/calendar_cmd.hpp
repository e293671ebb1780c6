#pragma once

namespace staffomat::tools {

// staffomat-admin calendar ...: argv[0] is "calendar". Returns the process exit code.
int cmd_calendar(int argc, char** argv);

}  // namespace staffomat::tools
