#pragma once

namespace staffomat::tools {

// staffomat-admin marks CONNECT [--clear PLG] ...: argv[0] is "marks".
// Lists the plan groups that carry a work mark and whether a live run holds
// them; --clear removes the mark a dead run left. Returns the exit code.
int cmd_marks(int argc, char** argv);

}  // namespace staffomat::tools
