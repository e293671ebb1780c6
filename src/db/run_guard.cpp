#include "db/run_guard.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "db/client.hpp"

namespace staffomat::db {

namespace {

// FNV-1a over the parts, each ended by a NUL so that ("ab","c") and
// ("a","bc") differ; "staffomat" keeps our keys apart from other programs'.
int64_t fnv1a(std::initializer_list<std::string_view> parts) {
    uint64_t h = 14695981039346656037ull;
    for (const std::string_view part : parts) {
        for (const char ch : part) {
            h ^= static_cast<unsigned char>(ch);
            h *= 1099511628211ull;
        }
        h *= 1099511628211ull;
    }
    return static_cast<int64_t>(h);
}

// A lock owned by the open file: it ends when the file is closed, however
// the process ends, and F_OFD_GETLK sees it from any other open file. Where
// the system lacks such locks, the process's own record locks do the same
// for a run that opens each guard file once.
#if defined(F_OFD_SETLK)
constexpr int lock_set = F_OFD_SETLK;
constexpr int lock_get = F_OFD_GETLK;
#else
constexpr int lock_set = F_SETLK;
constexpr int lock_get = F_GETLK;
#endif

struct flock whole_file(short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    return fl;
}

// A new guard file gets the database file's permissions: whoever may write
// the database may take its guards, whichever user made the file first.
int open_guard_file(const std::string& path, const std::string& database_file) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        struct stat st {};
        if (::stat(database_file.c_str(), &st) == 0) (void)::fchmod(fd, st.st_mode & 0666);
        return fd;
    }
    if (errno != EEXIST) return -1;
    return ::open(path.c_str(), O_RDWR | O_CLOEXEC);
}

std::string file_failure(const std::string& path, int err) {
    return " DATEI: " + path + ": " + std::strerror(err);
}

GuardState take_file(Connection& c, std::string_view plan_group, int& fd, int32_t& status,
                     std::string& failure) {
    const std::string path = guard_file(c.location, plan_group);
    fd = open_guard_file(path, c.location);
    if (fd < 0) {
        status = RC_OTHER;  // the folder refuses the lock file
        failure = file_failure(path, errno);
        return GuardState::failed;
    }
    struct flock fl = whole_file(F_WRLCK);
    int rc = 0;
    do {
        rc = ::fcntl(fd, lock_set, &fl);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) return GuardState::taken;
    const int err = errno;
    ::close(fd);
    fd = -1;
    if (err == EAGAIN || err == EACCES) return GuardState::held_elsewhere;
    status = RC_OTHER;
    failure = file_failure(path, err);
    return GuardState::failed;
}

int32_t file_held(const Connection& c, std::string_view plan_group, bool& held) {
    const std::string path = guard_file(c.location, plan_group);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // No run has ever taken this guard.
        held = false;
        return errno == ENOENT ? RC_OK : RC_OTHER;
    }
    struct flock fl = whole_file(F_WRLCK);
    const int rc = ::fcntl(fd, lock_get, &fl);
    ::close(fd);
    if (rc != 0) return RC_OTHER;
    held = fl.l_type != F_UNLCK;
    return RC_OK;
}

// The server lists a session's advisory lock on a bigint key with the key's
// high half as classid, its low half as objid and objsubid 1.
int32_t advisory_lock_held(int64_t key, bool& held) {
    return read([&](Connection& c) {
        const auto bits = static_cast<uint64_t>(key);
        long long high = static_cast<long long>(bits >> 32);
        long long low = static_cast<long long>(bits & 0xFFFFFFFFull);
        int n = 0;
        c.sql() << "select count(*) from pg_locks where locktype = 'advisory' and granted"
                   " and database = (select oid from pg_database where datname = "
                   "current_database())"
                   " and classid = CAST(CAST(:p1 AS bigint) AS oid)"
                   " and objid = CAST(CAST(:p2 AS bigint) AS oid) and objsubid = 1",
            soci::use(high), soci::use(low), soci::into(n);
        held = n > 0;
        return RC_OK;
    });
}

// 1 when the advisory lock was taken, 0 when another session holds it.
int32_t try_advisory_lock(int64_t key, int& taken) {
    return read([&](Connection& c) {
        long long k = key;
        c.sql() << "select CAST(pg_try_advisory_lock(CAST(:p1 AS bigint)) AS integer)",
            soci::use(k), soci::into(taken);
        return RC_OK;
    });
}

}  // namespace

int64_t guard_key(std::string_view schema, std::string_view plan_group) {
    return fnv1a({"staffomat", schema, plan_group});
}

std::string guard_file(std::string_view database_file, std::string_view plan_group) {
    static const char digits[] = "0123456789ABCDEF";
    std::string path(database_file);
    path += ".guard-";
    for (const char ch : plan_group) {
        const auto byte = static_cast<unsigned char>(ch);
        path += digits[byte >> 4];
        path += digits[byte & 0x0F];
    }
    return path;
}

PlanGroupGuard::~PlanGroupGuard() {
    release();
}

GuardState PlanGroupGuard::take(std::string_view plan_group, int32_t& status) {
    release();
    status = RC_OK;
    failure_.clear();
    Connection* c = connection();
    if (!c) {
        status = RC_NOT_CONNECTED;
        return GuardState::failed;
    }
    if (c->backend() == Backend::sqlite) return take_file(*c, plan_group, fd_, status, failure_);
    const int64_t key = guard_key(c->location, plan_group);
    int taken = 0;
    status = try_advisory_lock(key, taken);
    if (status != RC_OK) return GuardState::failed;
    if (taken == 0) return GuardState::held_elsewhere;
    pg_held_ = true;
    pg_key_ = key;
    return GuardState::taken;
}

GuardState PlanGroupGuard::take_within(std::string_view plan_group, std::chrono::milliseconds wait,
                                       int32_t& status) {
    const auto until = std::chrono::steady_clock::now() + wait;
    GuardState state = take(plan_group, status);
    while (state == GuardState::held_elsewhere && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        state = take(plan_group, status);
    }
    return state;
}

int32_t guard_held(std::string_view plan_group, bool& held) {
    held = false;
    Connection* c = connection();
    if (!c) return RC_NOT_CONNECTED;
    if (c->backend() == Backend::sqlite) return file_held(*c, plan_group, held);
    return advisory_lock_held(guard_key(c->location, plan_group), held);
}

std::chrono::milliseconds guard_wait() {
    constexpr std::chrono::seconds fallback{5};
    const char* text = std::getenv("STAFFOMAT_GUARD_WAIT");
    if (text == nullptr || *text == '\0') return fallback;
    const std::string_view value(text);
    int seconds = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    if (ec != std::errc() || end != value.data() + value.size() || seconds < 0 || seconds > 3600)
        return fallback;
    return std::chrono::seconds(seconds);
}

void PlanGroupGuard::release() {
    if (fd_ >= 0) {
        // Closing the file ends the lock.
        ::close(fd_);
        fd_ = -1;
    }
    if (!pg_held_) return;
    pg_held_ = false;
    // A session that is gone has given its locks back already.
    (void)read([&](Connection& c) {
        long long k = pg_key_;
        int released = 0;
        c.sql() << "select CAST(pg_advisory_unlock(CAST(:p1 AS bigint)) AS integer)", soci::use(k),
            soci::into(released);
        return RC_OK;
    });
}

}  // namespace staffomat::db
