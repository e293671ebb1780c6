/*
 * Turns the roff source of a manual page into plain words that tests can compare with a program's
 * options and arguments. The constructor keeps the source lines without comments. Section lookups
 * go through raw_section, which leaves the macros in place so that .SS and .TP can still be
 * recognised; only afterwards does plain_roff strip each line.
 */
#include "man_page.hpp"

#include <algorithm>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "temp_dir.hpp"

namespace staffomat::test {

namespace {

// The name must end the line or be followed by a blank: "SS" matches ".SS" and ".SS demo" but not
// ".SSX".
bool is_request(std::string_view line, std::string_view name) {
    if (line.size() < name.size() + 1 || line[0] != '.') return false;
    if (line.substr(1, name.size()) != name) return false;
    return line.size() == name.size() + 1 || line[name.size() + 1] == ' ';
}

// Escapes are resolved here so that headings compare equal to plain names; a request without an
// argument gives an empty string.
std::string argument_of(std::string_view line) {
    const std::size_t blank = line.find(' ');
    return blank == std::string_view::npos ? std::string() : plain_roff(line.substr(blank + 1));
}

// The escapes the pages use: \fB \fI \fR \fP (fonts), \c and \& (joins),
// \(xx (quotes, the only special characters they use, read as '),
// \e (backslash), \- (minus).
std::string without_escapes(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end is kept as it is, which also keeps text[++i] in range.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        if (c == 'f') {
            // Moves onto the font letter; the loop's own ++i then steps past it.
            ++i;
        } else if (c == '(') {
            i += 2;
            out += '\'';
        } else if (c == '-') {
            out += '-';
        } else if (c == 'e') {
            out += '\\';
        } else if (c != 'c' && c != '&') {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string ManSection::text() const {
    std::string out;
    for (const std::string& line : lines) {
        // Macros without arguments leave empty lines, which would otherwise double the blanks.
        if (line.empty()) continue;
        if (!out.empty()) out += ' ';
        out += line;
    }
    return out;
}

std::string plain_roff(std::string_view line) {
    if (!line.empty() && line[0] == '.') {
        // A request or macro: its arguments are the text; quotes only group.
        line = line.substr(std::min(line.find(' '), line.size()));
        std::string args;
        for (const char c : line) {
            if (c != '"') args += c;
        }
        const std::size_t first = args.find_first_not_of(' ');
        return first == std::string::npos ? std::string() : without_escapes(args.substr(first));
    }
    return without_escapes(line);
}

ManPage::ManPage(const std::filesystem::path& file) {
    const std::string text = read_file(file);
    // An empty file counts as unreadable too.
    if (text.empty()) throw std::runtime_error("cannot read " + file.string());
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(".\\\"", 0) != 0) lines_.push_back(line);  // not a comment
    }
}

std::vector<std::string> ManPage::raw_section(std::string_view heading) const {
    std::vector<std::string> out;
    bool found = false;
    bool inside = false;
    for (const std::string& line : lines_) {
        if (is_request(line, "SH")) {
            inside = argument_of(line) == heading;
            // Stays true after the section ends, so an empty section gives no lines while a
            // missing one throws.
            found = found || inside;
        } else if (inside) {
            out.push_back(line);
        }
    }
    if (!found) throw std::runtime_error("no section " + std::string(heading));
    return out;
}

ManSection ManPage::section(std::string_view heading) const {
    ManSection s{std::string(heading), {}};
    for (const std::string& line : raw_section(heading)) s.lines.push_back(plain_roff(line));
    return s;
}

std::vector<ManSection> ManPage::subsections(std::string_view heading) const {
    std::vector<ManSection> out;
    // Lines before the first .SS belong to no subsection and are dropped.
    for (const std::string& line : raw_section(heading)) {
        if (is_request(line, "SS")) {
            out.push_back({argument_of(line), {}});
        } else if (!out.empty()) {
            out.back().lines.push_back(plain_roff(line));
        }
    }
    return out;
}

std::vector<std::string> ManPage::tags(std::string_view heading) const {
    std::vector<std::string> out;
    const std::vector<std::string> lines = raw_section(heading);
    // The bound keeps lines[i + 1] in range; a .TP on the last line gives no tag.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (is_request(lines[i], "TP")) out.push_back(plain_roff(lines[i + 1]));
    }
    return out;
}

std::set<std::string> long_options(std::string_view text) {
    // A match stops at the first other character: "--to=X" gives --to, while "re-staffing" has no
    // double hyphen and gives nothing.
    static const std::regex option("--[a-z0-9][a-z0-9-]*");
    std::set<std::string> out;
    const std::string s(text);
    for (auto it = std::sregex_iterator(s.begin(), s.end(), option); it != std::sregex_iterator();
         ++it) {
        out.insert(it->str());
    }
    return out;
}

}  // namespace staffomat::test
