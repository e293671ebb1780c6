#pragma once
// The configuration file: pairs of lines whose values (connect string,
// schema, login, password) are stored Blowfish-encrypted as hex text.
//
//   first line:   anything ";" section ";" anything
//   second line:  number ";" name ";" value

#include <cstddef>
#include <string>
#include <string_view>

namespace staffomat {

// Line and field limits of the file format, line breaks not counted.
constexpr std::size_t config_first_line_limit = 198;
constexpr std::size_t config_second_line_limit = 398;
constexpr std::size_t config_field_limit = 200;
// A configuration file holds a few entries; reading stops after this many
// bytes, so that an endless or huge file (a device, a wrong path) cannot hold
// up the start.
constexpr std::size_t config_file_limit = std::size_t{1024} * 1024;
// The longest connect string, login and password (characters), and schema.
constexpr std::size_t config_setting_limit = 199;
constexpr std::size_t config_schema_limit = 20;

constexpr std::string_view config_default_key = "KORVALD";

// The key of the configuration values: STAFFOMAT_CONFIG_KEY when it is set and
// not empty, the built-in default otherwise.
std::string config_key();

// What a path given as the configuration file names. Only a regular file is
// read; anything else (a FIFO, a directory, a device) is refused at once,
// without waiting for a writer or for data.
enum class ConfigFileKind { ok, unreadable, not_regular };
ConfigFileKind check_config_file(const char* path);

// The decrypted value of the first entry whose section, name or number
// matches; empty when none does or the file cannot be read or is no
// regular file.
std::string read_config_value(std::string_view section, std::string_view name, int number,
                              const char* path);

// A connection setting as the planner takes it: NET8, LOGIN and PASS whole
// when they have 1 to 199 characters, SCHEMA without its last character (the
// stored schema carries one more) when it has 1 to 21; otherwise empty.
std::string config_setting(std::string_view name, std::string value);

// Plaintext of a stored value, up to its first zero byte. Empty when the
// key is empty or the text is not whole groups of 16 upper-case hex digits.
std::string decrypt_config_value(std::string_view hex, std::string_view key);

// The stored form of a plaintext: zero-padded to whole blocks, encrypted,
// upper-case hex. Empty when the key is empty.
std::string encrypt_config_value(std::string_view plain, std::string_view key);

}  // namespace staffomat
