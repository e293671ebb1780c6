#include "db/run_guard.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

std::string file_failure(const std::string& path, int err) {
    return " DATEI: " + path + ": " + std::strerror(err);
}

GuardState take_file(Connection& c, std::string_view plan_group, int& fd, int32_t& status,
                     std::string& failure) {
    const std::string path = guard_file(c.location, plan_group);
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    int err = errno;
    // A lock file made by another user may be open to us for reading only.
    if (fd < 0 && err == EACCES) {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // The reason to give is the first one: the file we could not create.
        if (fd < 0 && errno != ENOENT) err = errno;
    }
    if (fd < 0) {
        status = RC_OTHER;  // the folder refuses the lock file
        failure = file_failure(path, err);
        return GuardState::failed;
    }
    int rc = 0;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) return GuardState::taken;
    err = errno;
    ::close(fd);
    fd = -1;
    if (err == EWOULDBLOCK) return GuardState::held_elsewhere;
    status = RC_OTHER;
    failure = file_failure(path, err);
    return GuardState::failed;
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
