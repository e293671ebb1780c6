#include "db_cmd.hpp"

#include <cstdio>

namespace staffomat::tools {

int cmd_db(int, char**) {
    std::fprintf(stderr, "staffomat-admin db: not available yet\n");
    return 2;
}

}  // namespace staffomat::tools
