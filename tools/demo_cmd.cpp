#include "demo_cmd.hpp"

#include <cstdio>

namespace staffomat::tools {

int cmd_demo(int, char**) {
    std::fprintf(stderr, "staffomat-admin demo: not available yet\n");
    return 2;
}

}  // namespace staffomat::tools
