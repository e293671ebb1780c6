#include "frame/config_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "frame/blowfish_format.hpp"
#include "frame/utf8.hpp"

namespace staffomat {

namespace {

struct Line {
    std::string text;        // without its line break, cut to the line limit
    bool has_break = false;  // ended by "\n" (a "\r" before it belongs to the break)
};

// The file as a stream of at most config_file_limit bytes.
class BoundedFile {
  public:
    explicit BoundedFile(std::FILE* file) : file_(file) {}
    int get() {
        if (left_ == 0) return EOF;
        --left_;
        return std::fgetc(file_);
    }

  private:
    std::FILE* file_;
    std::size_t left_ = config_file_limit;
};

// Reads one line. A line longer than the limit keeps its first characters and
// the rest of it is skipped, so that entries stay paired line by line.
std::optional<Line> read_line(BoundedFile& file, std::size_t limit) {
    Line line;
    int c = file.get();
    if (c == EOF) return std::nullopt;
    for (; c != EOF; c = file.get()) {
        if (c == '\n') {
            line.has_break = true;
            break;
        }
        if (line.text.size() <= limit) line.text.push_back(static_cast<char>(c));
    }
    if (line.has_break && !line.text.empty() && line.text.back() == '\r') line.text.pop_back();
    if (line.text.size() > limit) line.text.resize(limit);
    return line;
}

struct Entry {
    std::string section;
    std::string name;
    int number = 0;
    std::string value;
};

// The field between the k-th and the (k+1)-th ';'. An empty field between
// two adjacent ';' gives the rest of the line from the second ';' on: the
// file format has always read it that way, and it keeps such a field from
// ever matching an empty request or a key name.
std::string field_after(std::string_view line, std::size_t semicolon) {
    const std::size_t from = semicolon + 1;
    const std::size_t next = line.find(';', from);
    if (next == std::string_view::npos) return {};
    if (next == from) return std::string(line.substr(from, config_field_limit));
    return std::string(line.substr(from, std::min(next - from, config_field_limit)));
}

std::string section_of(std::string_view first_line) {
    const std::size_t first = first_line.find(';');
    return first == std::string_view::npos ? std::string() : field_after(first_line, first);
}

// Leading decimal digits, 0 when there are none; huge numbers stop growing.
int leading_number(std::string_view text) {
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') break;
        value = std::min<long long>(value * 10 + (c - '0'), INT_MAX);
    }
    return static_cast<int>(value);
}

Entry split_entry(const Line& first, const Line& second) {
    Entry entry;
    entry.section = section_of(first.text);
    const std::string_view line = second.text;
    entry.number = leading_number(line);
    const std::size_t first_semicolon = line.find(';');
    if (first_semicolon == std::string_view::npos) return entry;
    entry.name = field_after(line, first_semicolon);
    const std::size_t second_semicolon = line.find(';', first_semicolon + 1);
    // A last line without its line break has always given an empty value.
    if (second_semicolon == std::string_view::npos || !second.has_break) return entry;
    entry.value = std::string(line.substr(second_semicolon + 1, config_field_limit));
    return entry;
}

bool matches(const Entry& entry, std::string_view section, std::string_view name, int number) {
    return entry.section == section || entry.name == name || entry.number == number;
}

std::optional<Entry> find_entry(BoundedFile& file, std::string_view section, std::string_view name,
                                int number) {
    for (;;) {
        const std::optional<Line> first = read_line(file, config_first_line_limit);
        if (!first) return std::nullopt;
        const std::optional<Line> second = read_line(file, config_second_line_limit);
        if (!second) return std::nullopt;
        Entry entry = split_entry(*first, *second);
        if (matches(entry, section, name, number)) return entry;
    }
}

// Opens the file for reading without waiting for anything: a FIFO, a
// terminal or a device would block an open or a read for ever. Only a
// regular file is read; kind says what the path named.
std::FILE* open_regular(const char* path, ConfigFileKind& kind) {
    kind = ConfigFileKind::unreadable;
    if (path == nullptr) return nullptr;
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // A path we may not open can still name something else than a file.
        struct stat st {};
        if (::stat(path, &st) == 0 && !S_ISREG(st.st_mode)) kind = ConfigFileKind::not_regular;
        return nullptr;
    }
    struct stat st {};
    const bool stated = ::fstat(fd, &st) == 0;
    if (!stated || !S_ISREG(st.st_mode)) {
        if (stated) kind = ConfigFileKind::not_regular;
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "r");
    if (file == nullptr) {
        ::close(fd);
        return nullptr;
    }
    kind = ConfigFileKind::ok;
    return file;
}

}  // namespace

ConfigFileKind check_config_file(const char* path) {
    ConfigFileKind kind = ConfigFileKind::unreadable;
    if (std::FILE* file = open_regular(path, kind)) std::fclose(file);
    return kind;
}

std::string config_key() {
    const char* key = std::getenv("STAFFOMAT_CONFIG_KEY");
    if (key == nullptr || *key == '\0') return std::string(config_default_key);
    return key;
}

std::string read_config_value(std::string_view section, std::string_view name, int number,
                              const char* path) {
    ConfigFileKind kind = ConfigFileKind::unreadable;
    std::FILE* file = open_regular(path, kind);
    if (file == nullptr) return {};
    BoundedFile bounded(file);
    const std::optional<Entry> entry = find_entry(bounded, section, name, number);
    std::fclose(file);
    if (!entry) return {};
    return decrypt_config_value(entry->value, config_key());
}

std::string config_setting(std::string_view name, std::string value) {
    const std::size_t length = utf8_length(value);
    if (name == "SCHEMA") {
        if (length == 0 || length > config_schema_limit + 1) return {};
        return std::string(utf8_prefix(value, length - 1));
    }
    if (length == 0 || length > config_setting_limit) return {};
    return value;
}

std::string decrypt_config_value(std::string_view hex, std::string_view key) {
    std::optional<std::string> bytes = blocks_from_hex(hex);
    if (!bytes || !blowfish_blocks(key, HalfOrder::little_endian, Direction::decrypt, *bytes)) {
        return {};
    }
    std::string plain(bytes->c_str());
    clear_secret(*bytes);
    return plain;
}

std::string encrypt_config_value(std::string_view plain, std::string_view key) {
    if (key.empty()) return {};
    std::string bytes(plain);
    const std::size_t rest = bytes.size() % blowfish_block_size;
    if (rest != 0) bytes.append(blowfish_block_size - rest, '\0');
    blowfish_blocks(key, HalfOrder::little_endian, Direction::encrypt, bytes);
    return hex_from_bytes(bytes);
}

}  // namespace staffomat
