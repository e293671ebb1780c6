/*
 * Gives tests folders of their own and whole-file reads and writes. TempDir takes its folder from
 * make_temp_dir, and its destructor asks keep_test_data before it removes the tree.
 */
#include "temp_dir.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace staffomat::test {

namespace fs = std::filesystem;

bool keep_test_data() {
    const char* keep = std::getenv("STAFFOMAT_KEEP_TEST_DB");
    return keep != nullptr && *keep != '\0';
}

fs::path make_temp_dir(std::string_view prefix) {
    const char* tmp = std::getenv("TMPDIR");
    const fs::path base = (tmp != nullptr && *tmp != '\0') ? fs::path(tmp) : fs::path("/tmp");
    std::string pattern = (base / prefix).string() + "-XXXXXX";
    // mkdtemp writes the name it chose over the six X in place, so it needs a writable,
    // null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr)
        throw std::runtime_error("cannot create a folder " + pattern + ": " + std::strerror(errno));
    return fs::path(buffer.data());
}

TempDir::TempDir(std::string_view prefix) : path_(make_temp_dir(prefix)) {}

TempDir::~TempDir() {
    if (keep_test_data()) return;
    // With an error_code a failed removal is passed over; an exception leaving the destructor
    // would end the test program.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const fs::path& file, std::string_view content) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace staffomat::test
