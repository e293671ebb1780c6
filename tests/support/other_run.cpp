#include "other_run.hpp"

#include <signal.h>
#include <soci/soci.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "db/client.hpp"
#include "db/run_guard.hpp"
#include "schema_init.hpp"

namespace staffomat::test {

namespace {

// In the child: take the guard the way a run does, on a session or file of
// its own. Never returns normally: the parent kills it.
[[noreturn]] void hold(const TestDatabase& db, const std::string& location,
                       const std::string& plan_group, int report_fd) {
    char taken = 0;
    try {
        if (db.backend == db::Backend::sqlite) {
            // The file lock a run takes; it stays until the process dies.
            static db::PlanGroupGuard guard;
            int32_t rc = 0;
            taken = guard.take(plan_group, rc) == db::GuardState::taken ? 1 : 0;
        } else {
            // Never closed: the connection ends with the process.
            static soci::session* sql = tools::open_session(db.connect).release();
            long long key = db::guard_key(location, plan_group);
            int ok = 0;
            *sql << "select CAST(pg_try_advisory_lock(CAST(:k AS bigint)) AS integer)",
                soci::use(key), soci::into(ok);
            taken = ok == 1 ? 1 : 0;
        }
    } catch (...) {
        taken = 0;
    }
    (void)!::write(report_fd, &taken, 1);
    for (;;) ::pause();
}

}  // namespace

OtherRun::OtherRun(const TestDatabase& db, const std::string& plan_group) {
    db::Connection* c = db::connection();
    if (c == nullptr) throw std::logic_error("OtherRun needs the test's session");
    const std::string location = c->location;
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        ::close(fds[0]);
        hold(db, location, plan_group, fds[1]);
    }
    ::close(fds[1]);
    char taken = 0;
    ssize_t n = 0;
    do {
        n = ::read(fds[0], &taken, 1);
    } while (n < 0 && errno == EINTR);
    ::close(fds[0]);
    holds_ = n == 1 && taken == 1;
}

OtherRun::~OtherRun() {
    kill();
}

void OtherRun::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

}  // namespace staffomat::test
