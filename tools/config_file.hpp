#pragma once
// Writing a configuration file that the planner reads: one entry per key,
// values encrypted with the configuration key.

#include <string>
#include <string_view>

namespace staffomat::tools {

struct ConfigValues {
    std::string net8, schema, login, password;
};

// The file's text: each entry with the section "DB" and a number other than
// 0, so that it answers only the lookup of its own name; the schema is
// stored with one character more, which the planner drops.
std::string config_file_text(const ConfigValues& values, std::string_view key);

// Writes the file with mode 0600 (beside the target, then renamed over it).
// Returns 0 or the errno of the failure.
int write_config_file(const std::string& path, const ConfigValues& values);

// Why the file gives no usable settings: it cannot be read, holds no
// settings, or its values do not decrypt to readable text (the key is not
// the one it was written with). Empty when it looks usable.
std::string config_problem(const std::string& path);

}  // namespace staffomat::tools
