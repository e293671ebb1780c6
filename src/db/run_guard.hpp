#pragma once
// The guard a run holds on a plan group while it plans and optimises it, so
// that two runs never work on one plan group at the same time. It belongs to
// the process: it goes when the run releases it or when the process ends in
// whatever way (kill -9, power loss), so a dead run never blocks anyone. The
// work mark (PlgUsr, PlgBeg) stays what it always was, a note of who started
// planning when; the guard is what tells a live run from a dead one.
//
// PostgreSQL: a session-level advisory lock per schema and plan group, which
// holds across machines and ends with the connection. SQLite: an
// operating-system record lock on a file beside the database file, owned by
// the open file (F_OFD_SETLK where the system has it), so that another
// process can ask whether it is held without taking it.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace staffomat::db {

enum class GuardState {
    taken,           // this run holds the plan group now
    held_elsewhere,  // another live run holds it
    failed,          // the guard could not be asked (status says why)
};

class PlanGroupGuard {
  public:
    PlanGroupGuard() = default;
    ~PlanGroupGuard();
    PlanGroupGuard(const PlanGroupGuard&) = delete;
    PlanGroupGuard& operator=(const PlanGroupGuard&) = delete;

    // Tries to take the guard of the plan group on the run's session without
    // waiting. On failed, status holds the reason (a negative status).
    GuardState take(std::string_view plan_group, int32_t& status);
    // As take, but a plan group held elsewhere is asked again for up to wait:
    // a tool that tests the guard, or a run that is just ending, holds it for
    // a moment only, and a run that starts then should not skip its group.
    GuardState take_within(std::string_view plan_group, std::chrono::milliseconds wait,
                           int32_t& status);
    // Gives the guard back; nothing happens when none is held.
    void release();
    bool held() const { return fd_ >= 0 || pg_held_; }
    // After failed on SQLite: " DATEI: <lock file>: <the system's reason>";
    // empty otherwise (PostgreSQL's reason is logged with the statement).
    const std::string& failure() const { return failure_; }

  private:
    int fd_ = -1;
    std::string failure_;
    bool pg_held_ = false;
    int64_t pg_key_ = 0;
};

// Whether a live run holds the guard of the plan group, asked on the current
// session without taking anything, so that a run starting at that moment
// finds its guard free. Returns the status; held is set on 0.
[[nodiscard]] int32_t guard_held(std::string_view plan_group, bool& held);

// How long a run waits for a plan group that another run holds:
// STAFFOMAT_GUARD_WAIT in seconds (0 to 3600) when set, else 5 seconds.
std::chrono::milliseconds guard_wait();

// The advisory-lock key of a plan group in a PostgreSQL schema.
int64_t guard_key(std::string_view schema, std::string_view plan_group);

// The lock file of a plan group beside a SQLite database file. The key enters
// the name as hex digits, so no key can name another path.
std::string guard_file(std::string_view database_file, std::string_view plan_group);

}  // namespace staffomat::db
