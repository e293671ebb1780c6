#include "frame/log.hpp"

#include <cstdarg>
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

// The results of delete and rename are left alone on purpose: when they fail,
// the next open continues the big file and the next line tries again.
std::FILE* rotate(std::FILE* file) {
    std::fclose(file);
    std::remove(g_backup_path.c_str());
    std::rename(g_log_path.c_str(), g_backup_path.c_str());
    return std::fopen(g_log_path.c_str(), "a");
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

std::FILE* Log_Open() {
    std::FILE* file = std::fopen(g_log_path.c_str(), "a");
    if (file == nullptr) return nullptr;
    if (std::fseek(file, 0, SEEK_END) == 0 && std::ftell(file) > log_rotation_threshold) {
        return rotate(file);
    }
    return file;
}

void Log_Write(const char* message) {
    ++g_line_count;
    std::FILE* file = Log_Open();
    if (file == nullptr) return;
    // One write of the whole line, so that two runs appending to the same
    // file interleave whole lines only.
    std::string line = local_time_text();
    line += "  ";
    line += message != nullptr ? message : "";
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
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
