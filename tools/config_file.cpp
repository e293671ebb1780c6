#include "config_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "frame/blowfish_format.hpp"
#include "frame/konfig.hpp"

namespace staffomat::tools {

namespace {

// The planner drops the last character of the stored schema.
constexpr const char* schema_filler = ".";

void append_entry(std::string& content, int number, std::string_view name,
                  std::string_view plain, std::string_view key) {
    content += "STAFFOMAT;DB;";
    content += name;
    content += '\n';
    content += std::to_string(number) + ";" + std::string(name) + ";";
    content += KonfigWert_Verschluesseln(plain, key);
    content += '\n';
}

bool write_all(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

std::string config_file_text(const ConfigValues& v, std::string_view key) {
    std::string content;
    append_entry(content, 1, "NET8", v.net8, key);
    append_entry(content, 2, "SCHEMA", v.schema + schema_filler, key);
    append_entry(content, 3, "LOGIN", v.login, key);
    append_entry(content, 4, "PASS", v.password, key);
    return content;
}

int write_config_file(const std::string& path, const ConfigValues& values) {
    std::string key = konfig_key();
    std::string content = config_file_text(values, key);
    clear_secret(key);
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return errno;
    int error = 0;
    if (::fchmod(fd, 0600) != 0 || !write_all(fd, content) || ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && std::rename(temp.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) std::remove(temp.c_str());
    return error;
}

}  // namespace staffomat::tools
