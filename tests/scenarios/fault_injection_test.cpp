// Whole runs that meet a fault: a lock held past the timeout at each step of
// the removal of the old plan, a statement timeout, a read-only default, a
// period with a day that does not exist, run parameters that are not UTF-8,
// a FIFO as configuration. After each, either the plan group's old rows are
// all there unchanged or the new plan is complete; the log names the cause;
// and a rerun without the cause leaves what an undisturbed run leaves.

#include <gtest/gtest.h>
#include <soci/soci.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "db/pg_functions.hpp"
#include "db/session.hpp"
#include "plan_data.hpp"
#include "scenario.hpp"
#include "temp_dir.hpp"

namespace staffomat::test {
namespace {

constexpr const char* PROGRAM_END = "*** Programmende Staffomat ***";
constexpr const char* NOT_PROCESSED = "alte Planung unveraendert, Plangruppe nicht bearbeitet!";

using Output = std::vector<std::string>;

class FaultInjection : public ScenarioTest {
  protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        if (HasFatalFailure()) return;
        d0_ = next_monday();
        tools::PlanBuilder b = builder();
        fill_calendar(b, "K1");
        tools::add_model(b, core_model("MS", 840, 1320));
        tools::PlanGroupSpec s = plan_group("FG", "K1");
        s.opl = 1;
        tools::add_plan_group(b, s);
        tools::add_place(b, "E1", "FG", "Station 1");
        tools::add_assignment(b, assignment("FG", "E1", "A1"));
        // The early shift wants two and gets nobody: error rows carry the
        // run's user and job identifiers.
        tools::add_requirement(b, requirement("FG", "E1", "A1", "WT", "F", 360, 840, 2, 1, 3));
        tools::add_requirement(b, requirement("FG", "E1", "A1", "WT", "S", 840, 1320, 0, 0, 3));
        for (int i = 1; i <= 4; ++i) {
            const std::string pnr = "P" + std::to_string(i);
            tools::add_person(b, person(pnr, "E1", "A1", tools::add_days(d0_, -30)));
            for (int day = -1; day <= 5; ++day)
                tools::add_working_day(b, pnr, tools::add_days(d0_, day), "MS");
        }
    }

    RunArgs args(const std::string& usr = "planer") const {
        RunArgs a;
        a.usr = usr;
        a.begin = d0_;
        a.end = tools::add_days(d0_, 4);
        a.plg = "FG";
        a.opt = "PLAN_OPTIM";
        return a;
    }

    // The old plan: another user's run of the same period.
    Output plan_old() {
        RunArgs a = args("alt");
        a.jbd = "JOB-ALT";
        const RunResult r = plan(a);
        EXPECT_EQ(r.count_prefix("-Fehler"), 0u) << r.describe();
        return output_rows("FG");
    }

    // The new plan as an undisturbed run leaves it.
    Output plan_new() {
        const RunResult r = plan(args());
        EXPECT_EQ(r.count_prefix("-Fehler"), 0u) << r.describe();
        return output_rows("FG");
    }

    std::string mark() {
        return query_text("select coalesce(PlgUsr, '') from Qnd701Plg where PlgPlg = 'FG'");
    }

    // The faulty run ended normally, named the cause and kept the old plan.
    void expect_old_plan_kept(const RunResult& r, const std::string& reason,
                              const Output& old_rows) {
        EXPECT_EQ(r.status, 0) << r.describe();
        EXPECT_TRUE(r.has(PROGRAM_END)) << r.describe();
        EXPECT_NE(r.log.find(reason), std::string::npos) << r.describe();
        EXPECT_NE(r.log.find(NOT_PROCESSED), std::string::npos) << r.describe();
        EXPECT_EQ(output_rows("FG"), old_rows);
    }

    // The cause removed, a rerun leaves what an undisturbed run leaves.
    void expect_rerun_gives(const Output& new_rows) {
        const RunResult again = plan(args());
        EXPECT_EQ(again.count_prefix("-Fehler"), 0u) << again.describe();
        EXPECT_EQ(output_rows("FG"), new_rows);
        EXPECT_EQ(mark(), "");
    }

    std::string d0_;
};

// A fault met while the old plan is removed: what holds the lock, and the
// settings the planner runs with.
struct Fault {
    const char* name;
    std::optional<db::Backend> only;  // the backend the fault exists on
    const char* hold;                 // statement that holds a lock while the planner runs
    EnvChanges env;
    const char* reason;  // the database's reason, as the log names it
};

std::vector<Fault> faults() {
    const auto pg = db::Backend::postgresql;
    const auto lite = db::Backend::sqlite;
    const EnvChanges lock_timeout = {{"PGOPTIONS", "-c lock_timeout=300"}};
    return {
        {"a lock on the error rows", pg, "lock table Qnd746Err in share mode", lock_timeout,
         "-SQL: SQLSTATE 55P03: "},
        {"a lock on the plan rows", pg, "lock table Qnd730Bdp in share mode", lock_timeout,
         "-SQL: SQLSTATE 55P03: "},
        {"a lock on the staffing sums", pg, "lock table Qnd725Bsm in share mode", lock_timeout,
         "-SQL: SQLSTATE 55P03: "},
        {"a lock on the proposals", pg, "lock table Qnd735Bdk in share mode", lock_timeout,
         "-SQL: SQLSTATE 55P03: "},
        {"a statement timeout",
         pg,
         "lock table Qnd725Bsm in share mode",
         {{"PGOPTIONS", "-c statement_timeout=300"}},
         "-SQL: SQLSTATE 57014: "},
        {"a read-only default",
         pg,
         nullptr,
         {{"PGOPTIONS", "-c default_transaction_read_only=on"}},
         "-SQL: SQLSTATE 25006: "},
        {"another connection's write lock past the busy timeout",
         lite,
         "BEGIN IMMEDIATE",
         {{"STAFFOMAT_SQLITE_BUSY_TIMEOUT", "200"}},
         "-SQL: SQLITE_BUSY: database is locked"},
    };
}

TEST_P(FaultInjection, AFailedRemovalKeepsTheOldPlanAndARerunPlansIt) {
    const Output old_rows = plan_old();
    const Output new_rows = plan_new();
    ASSERT_FALSE(old_rows.empty());
    ASSERT_NE(old_rows, new_rows) << "the old and the new plan must differ to be told apart";
    for (const Fault& f : faults()) {
        if (f.only && *f.only != backend()) continue;
        SCOPED_TRACE(f.name);
        ASSERT_EQ(plan_old(), old_rows);
        if (f.hold != nullptr) {
            if (backend() == db::Backend::postgresql) exec("begin");
            exec(f.hold);
        }
        const RunResult r = plan(args(), f.env);
        if (f.hold != nullptr) exec("rollback");
        expect_old_plan_kept(r, f.reason, old_rows);
        // The run's work mark is taken back (or was never set).
        EXPECT_EQ(mark(), "");
        expect_rerun_gives(new_rows);
    }
}

// The server ends the planner's session while it waits at the removal (an
// administrator, a restart): the server undoes the open transaction, so the
// old plan stays whole. The work mark stays too, as nothing can be written
// any more; the next run sets and clears it again.
TEST_P(FaultInjection, ATerminatedSessionKeepsTheOldPlan) {
    if (backend() != db::Backend::postgresql) GTEST_SKIP() << "SQLite has no session to end";
    const Output old_rows = plan_old();
    const Output new_rows = plan_new();
    ASSERT_EQ(plan_old(), old_rows);
    const std::string conninfo = db_.connect.substr(db_.connect.find("://") + 3);
    exec("begin");
    exec("lock table Qnd730Bdp in share mode");
    std::atomic<int> terminated{0};
    std::thread killer([&] {
        const std::unique_ptr<soci::session> session = db::pg::open_session(conninfo, "", "");
        soci::session& other = *session;
        for (int i = 0; i < 200 && terminated == 0; ++i) {
            int n = 0;
            other << "select count(*) from (select pg_terminate_backend(pid) from "
                     "pg_stat_activity where datname = current_database() and "
                     "wait_event_type = 'Lock' and pid <> pg_backend_pid()) t",
                soci::into(n);
            terminated = n;
            if (n == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    const RunResult r = plan(args());
    killer.join();
    exec("rollback");
    ASSERT_EQ(terminated, 1) << r.describe();
    expect_old_plan_kept(r, "server closed the connection", old_rows);
    expect_rerun_gives(new_rows);
}

// A full disk under a SQLite database: a small file system, filled to the
// last byte before the run.
TEST_P(FaultInjection, AFullDiskKeepsTheOldPlan) {
    if (backend() != db::Backend::sqlite) GTEST_SKIP() << "a full disk is tested on SQLite";
    const Output old_rows = plan_old();
    const Output new_rows = plan_new();
    const std::filesystem::path mnt = dir().string() + "-disk";
    std::filesystem::create_directories(mnt);
    if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=16m") != 0)
        GTEST_SKIP() << "cannot mount a small file system here (needs root): "
                     << std::strerror(errno);
    struct Unmount {
        std::filesystem::path path;
        ~Unmount() {
            ::umount2(path.c_str(), MNT_DETACH);
            std::error_code ec;
            std::filesystem::remove(path, ec);
        }
    } unmount{mnt};
    // The test's database moves onto the small file system.
    db_disconnect();
    for (const char* file : {"plan.db", "qnsystem.db"})
        std::filesystem::copy_file(dir() / file, mnt / file);
    const std::string old_dir = db_.dir;
    db_.connect.replace(db_.connect.find(old_dir), old_dir.size(), mnt.string());
    ASSERT_EQ(db_connect("", "", db_.connect, db_.schema), 0) << db_.connect;
    write_config(config_file(), config_for(db_));
    ASSERT_EQ(plan_old(), old_rows);

    // The write-ahead log starts empty, so the run's first write needs room.
    exec("PRAGMA wal_checkpoint(TRUNCATE)");
    const std::filesystem::path filler = mnt / "filler";
    {
        std::ofstream out(filler, std::ios::binary);
        const std::string block(4096, 'x');
        while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    }
    const RunResult r = plan(args());
    std::filesystem::remove(filler);
    expect_old_plan_kept(r, "-SQL: SQLITE_FULL: ", old_rows);
    EXPECT_EQ(mark(), "");
    expect_rerun_gives(new_rows);
    db_disconnect();
}

// A period with a day that is no day of the calendar is refused as a period
// in the past is; nothing of the plan group is touched.
TEST_P(FaultInjection, APeriodWithADayThatDoesNotExistIsRefused) {
    const Output old_rows = plan_old();
    const std::string year = d0_.substr(0, 4);
    const std::string next = std::to_string(std::stoi(year) + 1);
    struct Case {
        const char* name;
        std::string begin, end;
    } cases[] = {
        {"the 30th of February", d0_, next + "0230"},
        {"a 13th month", next + "1301", next + "1310"},
        {"seven digits", next.substr(0, 4) + "011", "00000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunArgs a = args();
        a.begin = c.begin;
        a.end = c.end;
        const RunResult r = plan(a);
        EXPECT_TRUE(r.has("-Fehler: Main()->Planzeitraum_OK(): Planbeginn/-Ende unzulaessig!"))
            << r.describe();
        EXPECT_EQ(r.count_prefix("-Fehler"), 1u) << r.describe();
        EXPECT_EQ(output_rows("FG"), old_rows);
    }
}

// A user or job identifier from an older front end, in Windows-1252: stored as
// UTF-8, the same as the run given the UTF-8 text.
TEST_P(FaultInjection, TextParametersThatAreNotUtf8AreStoredAsUtf8) {
    struct Case {
        const char* name;
        std::string RunArgs::*field;
        std::string latin1, utf8;
    } cases[] = {
        {"user", &RunArgs::usr, "M\xfcller", "Müller"},
        {"job id", &RunArgs::jbd, "JOB\xe4", "JOBä"},
        {"job key", &RunArgs::jbk, "K\xe4se\x80", "Käse€"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunArgs utf8 = args();
        utf8.*c.field = c.utf8;
        const RunResult clean = plan(utf8);
        EXPECT_EQ(clean.count_prefix("-Fehler"), 0u) << clean.describe();
        const Output expected = output_rows("FG");

        (void)plan_old();
        RunArgs latin1 = args();
        latin1.*c.field = c.latin1;
        const RunResult r = plan(latin1);
        EXPECT_EQ(r.count_prefix("-Fehler"), 0u) << r.describe();
        EXPECT_EQ(output_rows("FG"), expected);
    }
}

// Anything but a regular file as configuration is refused at once with a
// log line; a FIFO nobody writes to would otherwise hold the run for ever.
TEST_P(FaultInjection, AConfigurationThatIsNoRegularFileIsRefused) {
    const std::filesystem::path fifo = dir() / "fifo.cfg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::filesystem::path log = dir() / "log" / "staffomat_.log";
    for (const std::filesystem::path& config : {fifo, dir()}) {
        SCOPED_TRACE(config.string());
        std::filesystem::remove(log);
        std::vector<std::string> line = args().list();
        line.insert(line.begin(), config.string());
        const RunResult r =
            run_program(planner_binary(), line, dir(),
                        {{"STAFFOMAT_LOG_DIR", (dir() / "log").string()}}, dir() / "config.out");
        EXPECT_EQ(r.status, 0) << r.describe();
        const std::string text = read_file(log.string());
        EXPECT_NE(text.find("-Fehler: Main() Konfigurationsdatei ist keine regulaere Datei! "
                            "DATEI: " +
                            config.string()),
                  std::string::npos)
            << text;
    }
}

STAFFOMAT_BOTH_BACKENDS(FaultInjection);

}  // namespace
}  // namespace staffomat::test
