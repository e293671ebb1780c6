#include "config_cmd.hpp"

#include <cstdio>

namespace staffomat::tools {

int cmd_config(int, char**) {
    std::fprintf(stderr, "staffomat-admin config: not available yet\n");
    return 2;
}

}  // namespace staffomat::tools
