#pragma once
// Temporary folders and small file helpers for tests.

#include <filesystem>
#include <string>
#include <string_view>

namespace staffomat::test {

// True when STAFFOMAT_KEEP_TEST_DB is set: test folders and databases stay
// after the test, for a look at what it left.
bool keep_test_data();

// Creates a fresh, empty folder under $TMPDIR (else /tmp), named
// <prefix>-XXXXXX; throws std::runtime_error when it cannot.
std::filesystem::path make_temp_dir(std::string_view prefix = "staffomat");

// A fresh folder that is removed with everything in it when the object goes
// (kept when keep_test_data()).
class TempDir {
  public:
    explicit TempDir(std::string_view prefix = "staffomat");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

// Whole-file helpers; read_file gives "" for a missing file, write_file
// throws std::runtime_error when it cannot write.
std::string read_file(const std::filesystem::path& file);
void write_file(const std::filesystem::path& file, std::string_view content);

}  // namespace staffomat::test
