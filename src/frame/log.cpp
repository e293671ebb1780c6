#include "frame/log.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace staffomat {

std::string g_log_path;
std::string g_backup_path;

namespace {

std::uint64_t g_line_count = 0;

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

// The message with its control characters written out (\n, \r, \t, \xNN
// for the others and DEL): a value that carries a line break, a user name
// say, can never start a line of its own. The line's own end is added after.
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

}  // namespace

std::string log_dir() {
    const char* dir = std::getenv("STAFFOMAT_LOG_DIR");
    if (dir == nullptr || *dir == '\0') return std::string(log_default_dir);
    return dir;
}

void Log_SetPaths(std::string_view schema) {
    const std::string base = log_dir() + "/staffomat_" + std::string(schema);
    g_log_path = base + ".log";
    g_backup_path = base + ".bak";
}

int Log_Open() {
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

void Log_Write(const char* message) {
    ++g_line_count;
    const int fd = Log_Open();
    if (fd < 0) return;
    // One write of the whole line under the lock.
    std::string line = local_time_text();
    line += "  ";
    append_escaped(line, message != nullptr ? message : "");
    line += '\n';
    write_whole(fd, line);
    ::close(fd);
}

std::uint64_t log_line_count() { return g_line_count; }

void Log_Writef(const char* format, ...) {
    if (format == nullptr) return;
    std::va_list args;
    va_start(args, format);
    std::va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length >= 0) {
        std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        Log_Write(buffer.data());
    }
    va_end(args);
}

}  // namespace staffomat
