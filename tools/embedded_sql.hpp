#pragma once
// The schema files of sql/, compiled into the program (cmake/EmbedSql.cmake
// generates the definition), so that an installed staffomat-admin needs no
// source tree.

#include <string_view>

namespace staffomat::tools {

// The text of sql/<name>.sql for "sqlite" or "postgresql"; empty for any other name.
std::string_view embedded_sql(std::string_view name);

}  // namespace staffomat::tools
