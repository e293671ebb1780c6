#include "calendar_cmd.hpp"

#include <cstdio>

namespace staffomat::tools {

int cmd_calendar(int, char**) {
    std::fprintf(stderr, "staffomat-admin calendar: not available yet\n");
    return 2;
}

}  // namespace staffomat::tools
