/*
 * Builds the encrypted configuration file, puts it in place in a single step, and judges whether
 * an existing one is usable. The text is completed in memory, written to a temporary file beside
 * the target and renamed over it only when each step has succeeded, so a failed write leaves the
 * old file as it was. The check reads settings back through the frame functions and reports its
 * finding as text, where an empty string means no problem.
 */
#include "config_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/blowfish_format.hpp"
#include "frame/config_file.hpp"

namespace staffomat::tools {

namespace {

// The planner drops the last character of the stored schema.
constexpr const char* schema_filler = ".";

// An entry is two lines: for NET8 the header "STAFFOMAT;DB;NET8", then "1;NET8;" followed by the
// encrypted value.
void append_entry(std::string& content, int number, std::string_view name, std::string_view plain,
                  std::string_view key) {
    content += "STAFFOMAT;DB;";
    content += name;
    content += '\n';
    content += std::to_string(number) + ";" + std::string(name) + ";";
    content += encrypt_config_value(plain, key);
    content += '\n';
}

bool write_all(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // write may take only part of the data, so the loop goes on with what is left.
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Printable UTF-8: what a setting decrypted with the wrong key hardly ever is.
bool readable(std::string_view text) {
    // Counts the continuation bytes still due: 0xC3 sets it to 1, and a following 0xA9 brings it
    // back to 0.
    std::size_t follow = 0;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (follow > 0) {
            if ((b & 0xC0) != 0x80) return false;
            --follow;
        } else if (b < 0x20 || b == 0x7F) {
            return false;
        } else if (b >= 0x80) {
            // 0xC0, 0xC1 and bytes from 0xF5 up do not begin a character in valid UTF-8, nor does
            // a stray continuation byte.
            if (b >= 0xC2 && b <= 0xDF)
                follow = 1;
            else if (b >= 0xE0 && b <= 0xEF)
                follow = 2;
            else if (b >= 0xF0 && b <= 0xF4)
                follow = 3;
            else
                return false;
        }
    }
    // Text that stops inside a character is refused; empty text passes.
    return follow == 0;
}

}  // namespace

std::string config_file_text(const ConfigValues& v, std::string_view key) {
    std::string content;
    append_entry(content, 1, "NET8", v.net8, key);
    // The filler is what the planner drops: "planung" is stored as "planung." and comes back
    // whole.
    append_entry(content, 2, "SCHEMA", v.schema + schema_filler, key);
    append_entry(content, 3, "LOGIN", v.login, key);
    append_entry(content, 4, "PASS", v.password, key);
    return content;
}

int write_config_file(const std::string& path, const ConfigValues& values) {
    std::string key = config_key();
    std::string content = config_file_text(values, key);
    clear_secret(key);
    // The temporary file sits in the target's directory because rename cannot cross file systems.
    // mkstemp replaces the X characters in this very string, which then names the file for rename
    // and remove.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return errno;
    int error = 0;
    // The chain stops at the first failure, so errno belongs to that step. fsync comes before the
    // rename so that the final name is not given to data that has yet to reach the disk.
    if (::fchmod(fd, 0600) != 0 || !write_all(fd, content) || ::fsync(fd) != 0) error = errno;
    // A failing close counts too, but does not replace an earlier error.
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && std::rename(temp.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) std::remove(temp.c_str());
    return error;
}

std::string config_problem(const std::string& path) {
    std::FILE* probe = std::fopen(path.c_str(), "r");
    if (probe == nullptr)
        return "cannot read the configuration file '" + path + "': " + std::strerror(errno);
    std::fclose(probe);
    bool any = false, all_readable = true;
    for (const char* name : {"NET8", "SCHEMA", "LOGIN"}) {
        const std::string value =
            config_setting(name, read_config_value("", name, 0, path.c_str()));
        // One setting with a value is enough, since LOGIN may rightly be empty.
        any = any || !value.empty();
        all_readable = all_readable && readable(value);
    }
    // Has to come before the readability test, because three empty values all count as readable.
    if (!any)
        return "the configuration file '" + path +
               "' holds no settings (NET8, SCHEMA, LOGIN); 'staffomat-admin config write' "
               "writes one";
    if (!all_readable)
        return "the settings of the configuration file '" + path +
               "' do not decrypt to readable text: the key is probably wrong (the file was "
               "written with another STAFFOMAT_CONFIG_KEY)";
    return {};
}

}  // namespace staffomat::tools
