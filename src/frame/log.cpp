#include "frame/log.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace staffomat {

std::string g_log_path;
std::string g_backup_path;

namespace {

std::uint64_t g_line_count = 0;
LogPrelude g_prelude = nullptr;

std::string local_time_text() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char buffer[32] = {};
    if (::localtime_r(&now, &local) != nullptr) {
        std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    }
    return buffer;
}

// Moves the log to the backup. The results of delete and rename are left
// alone on purpose: when they fail, the big file is continued and the next
// line tries again.
bool rotate() {
    std::remove(g_backup_path.c_str());
    return std::rename(g_log_path.c_str(), g_backup_path.c_str()) == 0;
}

// Whether fd is still the file the log path names (another run may have
// moved it to the backup while this one waited for the lock).
bool still_named(int fd) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::stat(g_log_path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

void write_whole(int fd, const std::string& line) {
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// A value with its control characters written out (\n, \r, \t, \xNN for
// the others and DEL): a value that carries a line break, a user name say,
// can never start a line of its own.
void append_escaped(std::string& line, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 0x20 && byte != 0x7F) {
            line.push_back(ch);
        } else if (ch == '\n') {
            line += "\\n";
        } else if (ch == '\r') {
            line += "\\r";
        } else if (ch == '\t') {
            line += "\\t";
        } else {
            line += "\\x";
            line.push_back(hex[byte >> 4]);
            line.push_back(hex[byte & 0x0F]);
        }
    }
}

// One conversion of a format, with its '*' width and precision, printed alone.
struct Conversion {
    std::string spec = "%";
    int stars[2] = {0, 0};
    int star_count = 0;
    std::string length;  // hh, h, l, ll, z, j, t, L
    char kind = '\0';
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <class T>
std::string print_one(const Conversion& c, T value) {
    const auto print = [&](char* buffer, std::size_t size) {
        if (c.star_count == 0) return std::snprintf(buffer, size, c.spec.c_str(), value);
        if (c.star_count == 1)
            return std::snprintf(buffer, size, c.spec.c_str(), c.stars[0], value);
        return std::snprintf(buffer, size, c.spec.c_str(), c.stars[0], c.stars[1], value);
    };
    const int size = print(nullptr, 0);
    if (size <= 0) return {};
    std::string out(static_cast<std::size_t>(size) + 1, '\0');
    print(out.data(), out.size());
    out.resize(static_cast<std::size_t>(size));
    return out;
}
#pragma GCC diagnostic pop

// Reads flags, width, precision and length after the '%' at p; p ends after
// the conversion character.
Conversion parse_conversion(const char*& p, std::va_list& args) {
    Conversion c;
    const auto digits = [&] {
        while (*p >= '0' && *p <= '9') c.spec.push_back(*p++);
    };
    const auto star = [&] {
        c.stars[c.star_count++] = va_arg(args, int);
        c.spec.push_back(*p++);
    };
    while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr) c.spec.push_back(*p++);
    if (*p == '*')
        star();
    else
        digits();
    if (*p == '.') {
        c.spec.push_back(*p++);
        if (*p == '*')
            star();
        else
            digits();
    }
    while (*p != '\0' && std::strchr("hlzjtL", *p) != nullptr) c.length.push_back(*p++);
    c.kind = *p;
    if (*p != '\0') ++p;
    c.spec += c.length;
    c.spec.push_back(c.kind);
    return c;
}

std::string print_integer(const Conversion& c, std::va_list& args) {
    const bool is_signed = c.kind == 'd' || c.kind == 'i';
    if (c.length == "l")
        return is_signed ? print_one(c, va_arg(args, long))
                         : print_one(c, va_arg(args, unsigned long));
    // size_t, intmax_t and ptrdiff_t are 64 bits wide here, as long long.
    if (c.length == "ll" || c.length == "z" || c.length == "j" || c.length == "t")
        return is_signed ? print_one(c, va_arg(args, long long))
                         : print_one(c, va_arg(args, unsigned long long));
    return is_signed ? print_one(c, va_arg(args, int)) : print_one(c, va_arg(args, unsigned));
}

// The message of a format and its values. The format's own text is kept as
// it is (the log's multi-line messages keep their line breaks); the texts
// and characters that enter it (%s, %c) are escaped.
std::string format_message(const char* format, std::va_list& args) {
    std::string out;
    const char* p = format;
    while (*p != '\0') {
        if (*p != '%') {
            out.push_back(*p++);
            continue;
        }
        ++p;
        if (*p == '%') {
            out.push_back(*p++);
            continue;
        }
        Conversion c = parse_conversion(p, args);
        if (c.length == "z" || c.length == "j" || c.length == "t")
            c.spec.replace(c.spec.size() - 2, 1, "ll");
        switch (c.kind) {
            case 's': {
                const char* text = va_arg(args, const char*);
                append_escaped(out, print_one(c, text != nullptr ? text : "(null)"));
                break;
            }
            case 'c':
                append_escaped(out, print_one(c, va_arg(args, int)));
                break;
            case 'd':
            case 'i':
            case 'u':
            case 'o':
            case 'x':
            case 'X':
                out += print_integer(c, args);
                break;
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 'a':
            case 'A':
                out += c.length == "L" ? print_one(c, va_arg(args, long double))
                                       : print_one(c, va_arg(args, double));
                break;
            case 'p':
                out += print_one(c, va_arg(args, void*));
                break;
            default:
                // %n and unknown conversions write nothing.
                if (c.kind == 'n') (void)va_arg(args, void*);
                break;
        }
    }
    return out;
}

}  // namespace

std::string log_dir() {
    const char* dir = std::getenv("STAFFOMAT_LOG_DIR");
    if (dir == nullptr || *dir == '\0') return std::string(log_default_dir);
    return dir;
}

void log_set_paths(std::string_view schema) {
    const std::string base = log_dir() + "/staffomat_" + std::string(schema);
    g_log_path = base + ".log";
    g_backup_path = base + ".bak";
}

int log_open() {
    // Several runs (parallel plan groups) append to one log. The lock makes
    // the size check, the rotation and the line one step, so that no line is
    // torn, lost, or moved twice.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(g_log_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) return -1;
        int rc = 0;
        do {
            rc = ::flock(fd, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        // A file system without locks still gets the line.
        if (rc != 0) return fd;
        if (!still_named(fd)) {
            ::close(fd);
            continue;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || st.st_size <= log_rotation_threshold || !rotate()) return fd;
        // Closing gives the moved file's lock to whoever waits on it; they
        // find it moved and open the new log as we do now.
        ::close(fd);
    }
    return -1;
}

void log_write(const char* message) {
    ++g_line_count;
    const int fd = log_open();
    if (fd < 0) {
        // The planner exits 0 whatever happens: without this line a missing
        // log folder would go unnoticed.
        static bool told = false;
        if (!told)
            std::fprintf(stderr,
                         "staffomat: cannot open the log file %s (%s); this run writes no log "
                         "(STAFFOMAT_LOG_DIR names the log folder)\n",
                         g_log_path.c_str(), std::strerror(errno));
        told = true;
        return;
    }
    // One write of the whole line, and of the line before it, under the lock.
    const std::string stamp = local_time_text();
    std::string line;
    const std::string before = g_prelude != nullptr ? g_prelude() : std::string();
    if (!before.empty()) {
        line += stamp;
        line += "  ";
        append_escaped(line, before);
        line += '\n';
    }
    line += stamp;
    line += "  ";
    line += message != nullptr ? message : "";
    line += '\n';
    write_whole(fd, line);
    ::close(fd);
}

std::uint64_t log_line_count() {
    return g_line_count;
}

void log_set_prelude(LogPrelude prelude) {
    g_prelude = prelude;
}

void log_writef(const char* format, ...) {
    if (format == nullptr) return;
    std::va_list args;
    va_start(args, format);
    const std::string message = format_message(format, args);
    va_end(args);
    log_write(message.c_str());
}

}  // namespace staffomat
