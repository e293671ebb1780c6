#pragma once
// The source of a manual page (man(7) roff) read the way its reader sees the
// words, for tests that hold a page in step with the program it describes.

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace staffomat::test {

// One .SH section or .SS subsection: its heading and its lines of text.
struct ManSection {
    std::string heading;
    std::vector<std::string> lines;

    std::string text() const;  // the lines joined by blanks
};

class ManPage {
  public:
    // Throws std::runtime_error when the file cannot be read.
    explicit ManPage(const std::filesystem::path& file);

    // The .SH section with this heading, as plain text (see plain_roff);
    // throws std::runtime_error when the page has none.
    ManSection section(std::string_view heading) const;
    // The .SS subsections of that section, in order.
    std::vector<ManSection> subsections(std::string_view heading) const;
    // The tags of the section's .TP items (the line after each .TP).
    std::vector<std::string> tags(std::string_view heading) const;

  private:
    std::vector<std::string> raw_section(std::string_view heading) const;

    std::vector<std::string> lines_;  // the source's lines without comments
};

// A line of roff as plain text: the macro name and quotes dropped, font and
// other escapes removed, \- read as -.
std::string plain_roff(std::string_view line);

// Every long option (--word) a text names.
std::set<std::string> long_options(std::string_view text);

}  // namespace staffomat::test
