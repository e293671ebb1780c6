/*
 * Checks how a staff plan is created: error header, planning period, choice of plan groups,
 * planning stamps, walk over the assignments, and the driver that ties them together. The header
 * test needs no database; the others share a fixture that fills tables through small row helpers,
 * calls one planning function and reads the rows, error rows or log back. The planning code works
 * on process-wide state (run parameters, group list, error header, log paths), so the fixture sets
 * this up before a test and restores or clears most of it afterwards. Tests of the walk call it
 * directly and rely on the period and header set there.
 */
#include "plan/plan_creation.hpp"

#include <gtest/gtest.h>
#include <soci/soci.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "db/client.hpp"
#include "db/records.hpp"
#include "db/structure.hpp"
#include "db_fixture.hpp"
#include "frame/clock.hpp"
#include "frame/log.hpp"
#include "frame/run_parameters.hpp"
#include "temp_dir.hpp"

namespace staffomat {
namespace {

// Fixed start of the run, on Wednesday 4 March 2026. Its date part is the "today" that the period
// test expects, and the stamp tests compare against it, so results do not depend on the real
// clock.
constexpr const char* TIME_STAMP = "20260304080910";

// --- init_error_header (no database) ---------------------------------------------

TEST(ErrorRowInit, KindsOfRunAndHeader) {
    struct Case {
        int kind;
        const char* kng;
    };
    // Kinds 1 to 4 have a code. 0, 5 and -1 lie just outside that range and must give an empty
    // code.
    const Case all_cases[] = {{1, "PLANG"}, {2, "PLANO"}, {3, "PLANK"}, {4, "PLANU"},
                              {0, ""},      {5, ""},      {-1, ""}};
    RunParameters p{};
    p.Usr = "planer";
    p.Jbd = "JOB-14-ZEICHEN";
    // The quote and semicolon show that the text is copied into the header as it stands, with no
    // escaping or cutting.
    p.Jbk = "kennung 'x'; drop";
    for (const Case& f : all_cases) {
        SCOPED_TRACE(f.kind);
        // Whatever an earlier plan group left in the record goes.
        ErrorRow err{};
        // Every field that must be reset starts with a non-default value, otherwise the checks
        // below would pass even if nothing were cleared. "ALT" matters for the unknown kinds: the
        // code has to be overwritten with empty text, not left alone.
        err.ErrLfn = 17;
        err.ErrFnr = 1501;
        err.ErrPnr = "P1";
        err.ErrEso = "E1";
        err.ErrBdt = "20260304";
        err.ErrZtv = 480;
        err.ErrKng = "ALT";
        init_error_header("PG1", err, p, f.kind);
        EXPECT_EQ(err.ErrPlg.view(), "PG1");
        EXPECT_EQ(err.ErrKng.view(), f.kng);
        EXPECT_EQ(err.ErrLfn, 0);
        EXPECT_EQ(err.ErrFnr, 0);
        EXPECT_EQ(err.ErrErf.view(), "planer");
        EXPECT_EQ(err.ErrJbd.view(), "JOB-14-ZEICHEN");
        EXPECT_EQ(err.ErrJbk.view(), "kennung 'x'; drop");
        EXPECT_TRUE(err.ErrPnr.empty());
        EXPECT_TRUE(err.ErrEso.empty());
        EXPECT_TRUE(err.ErrBdt.empty());
        EXPECT_EQ(err.ErrZtv, 0);
    }
}

// --- database-backed driver -------------------------------------------------

class PlanCreationDb : public test::DbTest {
  protected:
    void SetUp() override {
        test::DbTest::SetUp();
        // A fatal failure in the base class only returns from that function, so it has to be asked
        // for here before the database directory is used.
        if (HasFatalFailure()) return;
        saved_parameter_ = g_run_parameters;
        saved_log_ = g_log_path;
        saved_backup_ = g_backup_path;
        // The value is copied into a string before setenv runs, because the pointer from getenv
        // may no longer be valid after the variable changes.
        const char* dir = std::getenv("STAFFOMAT_LOG_DIR");
        had_log_dir_ = dir != nullptr;
        if (had_log_dir_) saved_log_dir_ = dir;
        ::setenv("STAFFOMAT_LOG_DIR", db_.dir.c_str(), 1);
        // Comes after the variable is set, so that the log lands in the test's own directory,
        // where log_text() reads it.
        log_set_paths("einsatzplan");

        // Starts from an empty record, so no plan group or place is named. A test that wants one
        // sets Plg or Eso itself.
        g_run_parameters = RunParameters{};
        g_run_parameters.Usr = "planer";
        g_run_parameters.plan_begin = "20260304";
        g_run_parameters.plan_end = "20260304";
        g_run_parameters.plan_kind = "NEU";
        // Normally worked out by set_plan_period. The walk tests skip that step, so the one-day
        // period is given here directly.
        g_run_parameters.period_begin = "20260304";
        g_run_parameters.period_end = "20260304";
        g_run_parameters.timestamp = TIME_STAMP;
        g_run_parameters.Jbd = "JOB1";
        g_run_parameters.Jbk = "KENNUNG";
        g_plan_groups.clear();
        // The walk tests do not go through create_plan, so the header their error rows are built
        // on is filled here, for PG1 and kind 1.
        init_error_header("PG1", g_error_header, g_run_parameters, 1);
    }
    // Undoes SetUp so that later tests in the same process see the earlier globals and
    // environment. The base class goes last, as it was set up first.
    void TearDown() override {
        g_plan_groups.clear();
        g_run_parameters = saved_parameter_;
        g_log_path = saved_log_;
        g_backup_path = saved_backup_;
        if (had_log_dir_)
            ::setenv("STAFFOMAT_LOG_DIR", saved_log_dir_.c_str(), 1);
        else
            ::unsetenv("STAFFOMAT_LOG_DIR");
        test::DbTest::TearDown();
    }

    std::string log_text() const { return test::read_file(g_log_path); }
    // A final newline adds no empty entry: "a\nb\n" gives two lines, and so does "a\nb", where the
    // rest of the text is taken and the loop stops. An empty log gives no lines, so the size can
    // be used as a message count.
    std::vector<std::string> log_lines() const {
        std::vector<std::string> lines;
        const std::string text = log_text();
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = text.find('\n', start);
            lines.push_back(text.substr(start, end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return lines;
    }

    // Calendar days from..to (ISO), with their real weekdays (Monday 1 .. Sunday 7).
    void calendar(std::chrono::year_month_day from, std::chrono::year_month_day to) {
        using namespace std::chrono;
        // Counting in days crosses month ends correctly. Both ends are included, so equal
        // arguments give exactly one row.
        for (sys_days d = sys_days(from); d <= sys_days(to); d += days(1)) {
            const year_month_day ymd(d);
            // ISO numbering gives Sunday 7, not 0. The period tests depend on this, since 0 there
            // means a day without a calendar row.
            const unsigned wtg = weekday(d).iso_encoding();
            char iso[32];
            // The tables are filled with hyphenated dates, while the run parameters use eight
            // digits: 2026-03-04 against 20260304.
            std::snprintf(iso, sizeof iso, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                          static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
            // Week number 10 and the last value 1 are the same for every day, so no test can draw
            // conclusions from them.
            exec(std::string("insert into QNSYSTEM.Qnd133Bak (BakDtm,BakJhr,BakMon,BakTag,BakWch,"
                             "BakWtg,BakJtg) values ('") +
                 iso + "'," + std::to_string(static_cast<int>(ymd.year())) + "," +
                 std::to_string(static_cast<unsigned>(ymd.month())) + "," +
                 std::to_string(static_cast<unsigned>(ymd.day())) + ",10," + std::to_string(wtg) +
                 ",1)");
        }
    }

    // The two check switches differ (1 and 0) so that a test can tell which one was read. PlgPgm
    // and PlgFts hold leftovers that create_plan must clear and a plain stamp must keep. The key
    // goes into the SQL text unescaped, so it must not contain a quote.
    void plan_group_row(const std::string& plg, int hzt = 0) {
        exec(
            "insert into Qnd701Plg (PlgPlg,PlgTxt,PlgKal,PlgHzt,PlgSta,PlgErf,PlgPgm,PlgFts,"
            "PlgQu1,PlgQu2) values ('" +
            plg + "','Gruppe " + plg + "','K1'," + std::to_string(hzt) +
            ",3,'anleger','PGM',5,1,0)");
    }
    // The place always belongs to PG1, and its planner and planning time stay unset until it is
    // stamped.
    void place_row(const std::string& eso) {
        exec("insert into Qnd705Eso (EsoEso,EsoPlg,EsoTxt,EsoSta) values ('" + eso +
             "','PG1','Ort " + eso + "',1)");
    }
    // No place row is required for the place named here; several tests add assignments without
    // one.
    void assignment_row(const std::string& plg, const std::string& eso, const std::string& esa) {
        exec("insert into Qnd712Pgz (PgzPlg,PgzEso,PgzEsa,PgzTxt,PgzAzk,PgzRzk,PgzSta) values ('" +
             plg + "','" + eso + "','" + esa + "','Zuordnung',10,11,1)");
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. If the read
    // fails, the test is marked as failed and the caller goes on with a record that may hold
    // little more than the key.
    PlanGroup read_plan_group_row(const std::string& plg) {
        PlanGroup g{};
        g.PlgPlg = plg;
        EXPECT_EQ(fetch_plan_group(g, 0), 0) << plg;
        return g;
    }
    Place read_place_row(const std::string& eso) {
        Place e{};
        e.EsoEso = eso;
        EXPECT_EQ(read_place(e), 0) << eso;
        return e;
    }
    GroupAssignment read_assignment_row(const std::string& plg, const std::string& eso,
                                        const std::string& esa) {
        GroupAssignment z{};
        z.PgzPlg = plg;
        z.PgzEso = eso;
        z.PgzEsa = esa;
        EXPECT_EQ(read_group_assignment(z), 0) << plg << "/" << eso << "/" << esa;
        return z;
    }

    // Error rows as "number place/kind", in the order they were written.
    std::vector<std::string> error_lines() {
        std::vector<std::string> out;
        // Null place or kind is turned into "-", because SOCI throws when a null column is fetched
        // as a plain string. An error for a whole plan group therefore reads "1101 -/-".
        soci::rowset<soci::row> rs =
            (db::connection()->sql().prepare
             << "select ErrFnr, coalesce(ErrEso,'-'), coalesce(ErrEsa,'-') from Qnd746Err"
                " order by ErrLfn");
        for (const soci::row& r : rs)
            out.push_back(std::to_string(r.get<int>(0)) + " " + r.get<std::string>(1) + "/" +
                          r.get<std::string>(2));
        return out;
    }

    // Records every stamp (update of a plan group, place or assignment) in order.
    void record_stamps() {
        // The order is kept by triggers that write to a numbered table. They fire on updates only,
        // so the inserts of the test data leave no trace, and a row updated twice would appear
        // twice. Call this before the planning function under test.
        const struct {
            const char* name;
            const char* table;
            const char* text;
        } targets[] = {
            {"plg", "Qnd701Plg", "'plg ' || new.PlgPlg"},
            {"eso", "Qnd705Eso", "'eso ' || new.EsoEso"},
            {"pgz", "Qnd712Pgz", "'pgz ' || new.PgzEso || '/' || new.PgzEsa"},
        };
        // SQLite takes the statement inside the trigger itself, while PostgreSQL needs a separate
        // trigger function, so the two need different SQL.
        const bool sqlite = backend() == db::Backend::sqlite;
        exec(sqlite
                 ? "create table t_stempel (nr integer primary key autoincrement, was varchar(40))"
                 : "create table t_stempel (nr serial primary key, was varchar(40))");
        for (const auto& z : targets) {
            const std::string insert =
                std::string("insert into t_stempel (was) values (") + z.text + ");";
            if (sqlite) {
                exec(std::string("create trigger t_") + z.name + " after update on " + z.table +
                     " begin " + insert + " end");
            } else {
                // The dollar quoting lets the single quotes in the inserted text stand without
                // being doubled.
                exec(std::string("create function t_") + z.name +
                     "() returns trigger language plpgsql as $$ begin " + insert +
                     " return new; end $$");
                // "for each row" is needed because PostgreSQL triggers fire once per statement by
                // default, and the new row would then not be available.
                exec(std::string("create trigger t_") + z.name + " after update on " + z.table +
                     " for each row execute procedure t_" + z.name + "()");
            }
        }
    }
    // Works only after record_stamps(), which creates the table read here.
    std::vector<std::string> stamp() {
        std::vector<std::string> out;
        soci::rowset<std::string> rs =
            (db::connection()->sql().prepare << "select was from t_stempel order by nr");
        for (const std::string& s : rs) out.push_back(s);
        return out;
    }

  private:
    RunParameters saved_parameter_{};
    std::string saved_log_;
    std::string saved_backup_;
    std::string saved_log_dir_;
    // Tells an unset variable from one set to empty text, so that TearDown can remove it instead
    // of setting it to "".
    bool had_log_dir_ = false;
};

// --- set_plan_period --------------------------------------------------

TEST_P(PlanCreationDb, PlanPeriod) {
    using namespace std::chrono;
    calendar(2026y / March / 1, 2026y / April / 30);  // 2026-03-01 is a Sunday
    plan_group_row("H0", 0);
    plan_group_row("H2", 2);
    plan_group_row("H10", 10);
    struct Case {
        const char* name;
        const char* plg;
        const char* first_day;
        const char* stop;
        const char* start_at;
        const char* end_at;
    };
    // The expected end is the begin plus 7 minus the weekday, plus 7 per week of horizon.
    // Wednesday 4 March with horizon 2 gives 4 + 14 = 18 days, so 22 March. Horizon 10 gives 74
    // days, which is 17 May and is cut to 30 April. 28 February has no calendar row, so weekday 0
    // adds a full 7 days and ends on 7 March.
    const Case all_cases[] = {
        {"horizon 2 from a Wednesday ends on the Sunday 18 days on", "H2", "20260304", "00000000",
         "20260304", "20260322"},
        {"horizon 0 from a Sunday ends the same day", "H0", "20260308", "00000000", "20260308",
         "20260308"},
        {"horizon 0 from a Monday ends on that week's Sunday", "H0", "20260302", "00000000",
         "20260302", "20260308"},
        {"an end beyond the calendar is the calendar's last day", "H10", "20260304", "00000000",
         "20260304", "20260430"},
        {"a given end stands", "H10", "20260304", "20260306", "20260304", "20260306"},
        {"begin 00000000 is today of the run", "H0", "00000000", "20260310", "20260304",
         "20260310"},
        {"begin and end 00000000", "H2", "00000000", "00000000", "20260304", "20260322"},
        {"an unknown plan group counts as horizon 0", "XX", "20260304", "00000000", "20260304",
         "20260308"},
        {"a begin outside the calendar counts as weekday 0", "H0", "20260228", "00000000",
         "20260228", "20260307"},
    };
    for (const Case& f : all_cases) {
        SCOPED_TRACE(f.name);
        // Only the key is filled in. The horizon has to come from the table row, which is why an
        // unknown key falls back to 0.
        PlanGroup plg{};
        plg.PlgPlg = f.plg;
        // Each case works on a copy, so the changed dates do not reach the next case.
        RunParameters p = g_run_parameters;
        p.plan_begin = f.first_day;
        p.plan_end = f.stop;
        // The fixture's period is removed because many cases expect the same begin date and would
        // otherwise pass without the call doing anything.
        p.period_begin = "";
        p.period_end = "";
        set_plan_period(plg, p);
        EXPECT_EQ(p.period_begin.view(), f.start_at);
        EXPECT_EQ(p.period_end.view(), f.end_at);
    }
}

// --- load_plan_groups ----------------------------------------------------

TEST_P(PlanCreationDb, NamedPlanGroupThatDoesNotExist) {
    // An existing group shows that an unknown name loads nothing, rather than falling back to all
    // groups.
    plan_group_row("PG1");
    g_run_parameters.Plg = "XX";
    load_plan_groups(g_run_parameters);
    EXPECT_TRUE(g_plan_groups.empty());
    const auto lines = log_lines();
    // Must be fatal, because the next check indexes the first line.
    ASSERT_EQ(lines.size(), 1u) << log_text();
    EXPECT_NE(lines[0].find("  -Fehler: Plangruppen_Ermitteln->Plg_PKey_Read() RC: 1403! PLG: XX"),
              std::string::npos)
        << lines[0];
}

// The second group shows that the name restricts the result. A named group is read by its key with
// more columns than the list of all groups gets.
TEST_P(PlanCreationDb, NamedPlanGroupIsReadWithThePlanningSwitches) {
    plan_group_row("PG1", 3);
    plan_group_row("PG2");
    g_run_parameters.Plg = "PG1";
    load_plan_groups(g_run_parameters);
    ASSERT_EQ(g_plan_groups.size(), 1u);
    EXPECT_EQ(g_plan_groups[0].PlgPlg.view(), "PG1");
    EXPECT_EQ(g_plan_groups[0].PlgHzt, 3);
    EXPECT_EQ(g_plan_groups[0].PlgQu, 1);  // PlgQu1, not PlgQu2
    EXPECT_EQ(g_plan_groups[0].PlgPgm.view(), "PGM");
    EXPECT_TRUE(log_text().empty()) << log_text();
}

TEST_P(PlanCreationDb, AllPlanGroupsInKeyOrder) {
    // Inserted out of order, so the expected sequence can only come from sorting.
    plan_group_row("PG3");
    plan_group_row("PG1");
    plan_group_row("PG2");
    load_plan_groups(g_run_parameters);
    ASSERT_EQ(g_plan_groups.size(), 3u);
    EXPECT_EQ(g_plan_groups[0].PlgPlg.view(), "PG1");
    EXPECT_EQ(g_plan_groups[1].PlgPlg.view(), "PG2");
    EXPECT_EQ(g_plan_groups[2].PlgPlg.view(), "PG3");
    // The cursor reads no check switches and none of the run marks.
    EXPECT_EQ(g_plan_groups[0].PlgQu, 0);
    EXPECT_TRUE(g_plan_groups[0].PlgPgm.empty());
    EXPECT_EQ(g_plan_groups[0].PlgTxt.view(), "Gruppe PG1");
    EXPECT_TRUE(log_text().empty()) << log_text();
}

// An empty table is a normal result without a log line, unlike a named group that cannot be found.
TEST_P(PlanCreationDb, NoPlanGroupAtAll) {
    load_plan_groups(g_run_parameters);
    EXPECT_TRUE(g_plan_groups.empty());
    EXPECT_TRUE(log_text().empty()) << log_text();
}

// --- stamp_planning -------------------------------------------------------

TEST_P(PlanCreationDb, StampingCases) {
    struct Case {
        const char* name;
        const char* plg;
        const char* eso;
        const char* esa;
        bool group_stamped;
        bool place_stamped;
        bool assignment_stamped;
    };
    // Just three combinations stamp a row: group alone, place alone, or all three keys together.
    // Each picks one table and leaves the other two untouched. Any other mix, or a key without a
    // row, changes nothing and is not reported.
    const Case all_cases[] = {
        {"plan group only", "PG1", "", "", true, false, false},
        {"place only", "", "E1", "", false, true, false},
        {"plan group, place and kind", "PG1", "E1", "A1", false, false, true},
        {"plan group and place", "PG1", "E1", "", false, false, false},
        {"place and kind", "", "E1", "A1", false, false, false},
        {"plan group and kind", "PG1", "", "A1", false, false, false},
        {"nothing", "", "", "", false, false, false},
        {"a plan group that does not exist", "XX", "", "", false, false, false},
        {"a place that does not exist", "", "XX", "", false, false, false},
        {"an assignment that does not exist", "PG1", "E1", "XX", false, false, false},
    };
    RunParameters p = g_run_parameters;
    // The quote and semicolon must arrive in the row unchanged, for all three tables.
    p.Usr = "o'brien; drop";
    p.timestamp = "20261231235958";
    for (const Case& f : all_cases) {
        SCOPED_TRACE(f.name);
        // Rows are rebuilt for each case, so a stamp from an earlier case cannot satisfy or spoil
        // a later one.
        exec("delete from Qnd701Plg");
        exec("delete from Qnd705Eso");
        exec("delete from Qnd712Pgz");
        plan_group_row("PG1");
        place_row("E1");
        assignment_row("PG1", "E1", "A1");

        stamp_planning(f.plg, f.eso, f.esa, p);

        const PlanGroup g = read_plan_group_row("PG1");
        EXPECT_EQ(g.PlgPlr.view(), f.group_stamped ? "o'brien; drop" : "");
        EXPECT_EQ(g.PlgPdt.view(), f.group_stamped ? "20261231235958" : "");
        // Everything else of the row is written back as it was.
        EXPECT_EQ(g.PlgTxt.view(), "Gruppe PG1");
        EXPECT_EQ(g.PlgPgm.view(), "PGM");
        EXPECT_EQ(g.PlgFts, 5);
        const Place e = read_place_row("E1");
        EXPECT_EQ(e.EsoPlr.view(), f.place_stamped ? "o'brien; drop" : "");
        EXPECT_EQ(e.EsoPdt.view(), f.place_stamped ? "20261231235958" : "");
        EXPECT_EQ(e.EsoTxt.view(), "Ort E1");
        const GroupAssignment z = read_assignment_row("PG1", "E1", "A1");
        EXPECT_EQ(z.PgzPlr.view(), f.assignment_stamped ? "o'brien; drop" : "");
        EXPECT_EQ(z.PgzPdt.view(), f.assignment_stamped ? "20261231235958" : "");
        EXPECT_EQ(z.PgzAzk, 10);
    }
    // A row that cannot be read is no failure worth a line.
    EXPECT_TRUE(log_text().empty()) << log_text();
}

// --- walking the assignments --------------------------------------------------

TEST_P(PlanCreationDb, PlacesAreStampedWhenTheNextPlaceBegins) {
    using namespace std::chrono;
    calendar(2026y / March / 4, 2026y / March / 4);
    plan_group_row("PG1");
    place_row("EA");
    place_row("EB");
    // Inserted against the key order, so the sequence checked below shows that the walk sorts by
    // place and then by kind.
    assignment_row("PG1", "EB", "K1");
    assignment_row("PG1", "EA", "K2");
    assignment_row("PG1", "EA", "K1");
    record_stamps();

    PlanGroup plg{};
    plg.PlgPlg = "PG1";
    plan_whole_group(plg);

    // The assignment rows are stamped when their persons are done.
    const std::vector<std::string> wanted = {"pgz EA/K1", "pgz EA/K2", "eso EA",
                                             "pgz EB/K1", "eso EB",    "plg PG1"};
    // EA is stamped only once the walk meets EB. The last place has no successor, so EB is stamped
    // after the final assignment, and the plan group follows at the very end.
    EXPECT_EQ(stamp(), wanted);
    EXPECT_EQ(read_place_row("EA").EsoPlr.view(), "planer");
    EXPECT_EQ(read_place_row("EA").EsoPdt.view(), TIME_STAMP);
    EXPECT_EQ(read_plan_group_row("PG1").PlgPdt.view(), TIME_STAMP);
    // Only messages naming this step count as a failure here; other log lines are allowed.
    EXPECT_EQ(log_text().find("Plangruppe_Planen"), std::string::npos) << log_text();
}

TEST_P(PlanCreationDb, PlanGroupWithoutAssignments) {
    plan_group_row("PG1");
    plan_group_row("PG2");
    // An assignment of another group must not hide that PG1 has none.
    assignment_row("PG2", "E1", "A1");
    PlanGroup plg{};
    plg.PlgPlg = "PG1";
    plan_whole_group(plg);
    EXPECT_EQ(error_lines(), std::vector<std::string>{"1101 -/-"});
    EXPECT_EQ(query_text("select ErrPlg from Qnd746Err"), "PG1");
    // The error concerns the group as a whole, so its row carries neither a day nor a person.
    EXPECT_EQ(query_int("select count(*) from Qnd746Err where ErrBdt is null and ErrPnr is null"),
              1);
    // Having nothing to plan still counts as a finished walk, so the group is stamped despite the
    // error row.
    EXPECT_EQ(read_plan_group_row("PG1").PlgPlr.view(), "planer");
    EXPECT_TRUE(read_plan_group_row("PG2").PlgPlr.empty());
}

TEST_P(PlanCreationDb, OnePlaceStampsThePlaceButNotThePlanGroup) {
    using namespace std::chrono;
    calendar(2026y / March / 4, 2026y / March / 4);
    plan_group_row("PG1");
    place_row("E1");
    place_row("E2");
    assignment_row("PG1", "E1", "A1");
    assignment_row("PG1", "E1", "A2");
    assignment_row("PG1", "E2", "A1");
    record_stamps();

    PlanGroup plg{};
    plg.PlgPlg = "PG1";
    // Walks only the assignments of E1. The sequence ends with the place, because the group as a
    // whole has not been planned.
    plan_whole_place(plg, "E1");

    const std::vector<std::string> wanted = {"pgz E1/A1", "pgz E1/A2", "eso E1"};
    EXPECT_EQ(stamp(), wanted);
    EXPECT_EQ(read_place_row("E1").EsoPlr.view(), "planer");
    EXPECT_TRUE(read_place_row("E2").EsoPlr.empty());
    EXPECT_TRUE(read_plan_group_row("PG1").PlgPlr.empty());
    EXPECT_TRUE(read_assignment_row("PG1", "E2", "A1").PgzPlr.empty());
}

TEST_P(PlanCreationDb, PlaceWithoutAssignments) {
    plan_group_row("PG1");
    place_row("E2");
    // The group does have an assignment, only for another place, so the error must name E2 and not
    // the group alone.
    assignment_row("PG1", "E1", "A1");
    PlanGroup plg{};
    plg.PlgPlg = "PG1";
    plan_whole_place(plg, "E2");
    EXPECT_EQ(error_lines(), std::vector<std::string>{"1101 E2/-"});
    // The walk ended normally: the place counts as planned.
    EXPECT_EQ(read_place_row("E2").EsoPlr.view(), "planer");
    EXPECT_TRUE(read_assignment_row("PG1", "E1", "A1").PgzPlr.empty());
}

// Here the key is read directly, so the miss gives both an error row with place and kind and a log
// line with code 1403. The neighbouring assignment A1 must stay unstamped.
TEST_P(PlanCreationDb, NamedAssignmentThatDoesNotExist) {
    plan_group_row("PG1");
    assignment_row("PG1", "E1", "A1");
    PlanGroup plg{};
    plg.PlgPlg = "PG1";
    plan_single_assignment(plg, "E1", "A9");
    EXPECT_EQ(error_lines(), std::vector<std::string>{"1101 E1/A9"});
    EXPECT_NE(log_text().find("-Fehler: PlgEsoEsa_Planen->Pgz_PKey_Read() RC: 1403! PLG: PG1 "
                              "ESO: E1 ESA: A9"),
              std::string::npos)
        << log_text();
    EXPECT_TRUE(read_assignment_row("PG1", "E1", "A1").PgzPlr.empty());
}

TEST_P(PlanCreationDb, NamedAssignmentIsPlanned) {
    using namespace std::chrono;
    calendar(2026y / March / 4, 2026y / March / 4);
    plan_group_row("PG1");
    assignment_row("PG1", "E1", "A1");
    assignment_row("PG1", "E1", "A2");
    PlanGroup plg{};
    plg.PlgPlg = "PG1";
    // Only the row with exactly this key is stamped; A1 of the same place is left alone.
    plan_single_assignment(plg, "E1", "A2");
    EXPECT_EQ(read_assignment_row("PG1", "E1", "A2").PgzPlr.view(), "planer");
    EXPECT_TRUE(read_assignment_row("PG1", "E1", "A1").PgzPlr.empty());
    EXPECT_EQ(log_text().find("PlgEsoEsa_Planen"), std::string::npos) << log_text();
}

// --- create_plan -------------------------------------------------

TEST_P(PlanCreationDb, CreatesThePlanOfAPlanGroup) {
    using namespace std::chrono;
    // The calendar reaches past the expected end of 15 March, so the horizon decides the period
    // and not the last calendar day.
    calendar(2026y / March / 1, 2026y / March / 31);
    plan_group_row("PG1", 1);
    // Replaces the fixture's one-day end, so that the end is worked out from the horizon.
    g_run_parameters.plan_end = "00000000";
    // Left by an earlier run: an error row and a plan-data row of the period,
    // and a plan-data row after it.
    exec("insert into Qnd746Err (ErrPlg,ErrKng,ErrLfn,ErrFnr) values ('PG1','PLANG',7,1111)");
    // 10 March lies inside the period 4 to 15 March, so this row must be deleted.
    exec(
        "insert into Qnd730Bdp (BdpPnr,BdpBdt,BdpEso,BdpEsa,BdpSzv,BdpPlg,BdpAsw,BdpSts,BdpAkt)"
        " values ('P1','2026-03-10','E1','A1',480,'PG1',1,' ',480)");
    // 16 March is the first day after the period, so this row must survive and shows that the
    // deletion stops at the right day.
    exec(
        "insert into Qnd730Bdp (BdpPnr,BdpBdt,BdpEso,BdpEsa,BdpSzv,BdpPlg,BdpAsw,BdpSts,BdpAkt)"
        " values ('P1','2026-03-16','E1','A1',480,'PG1',1,' ',480)");
    load_plan_groups(g_run_parameters);
    ASSERT_EQ(g_plan_groups.size(), 1u);
    // Taken from the real clock before the call, as a lower limit for the finishing time checked
    // below.
    const std::string before = local_timestamp(std::time(nullptr)).str();

    // Empty place and kind ask for the whole plan group.
    EXPECT_TRUE(create_plan(g_plan_groups[0], "", ""));

    // Wednesday 4 March with a horizon of one week: up to Sunday 15 March.
    EXPECT_EQ(g_run_parameters.period_begin.view(), "20260304");
    EXPECT_EQ(g_run_parameters.period_end.view(), "20260315");
    // The old row with number 1111 is gone, and the single new one reports that the group has no
    // assignments. The two queries after this rely on there being just one row.
    EXPECT_EQ(error_lines(), std::vector<std::string>{"1101 -/-"});
    EXPECT_EQ(query_text("select ErrKng from Qnd746Err"), "PLANG");
    EXPECT_EQ(query_text("select ErrJbk from Qnd746Err"), "KENNUNG");
    EXPECT_EQ(query_int("select count(*) from Qnd730Bdp where BdpBdt = '2026-03-10'"), 0);
    EXPECT_EQ(query_int("select count(*) from Qnd730Bdp where BdpBdt = '2026-03-16'"), 1);

    const PlanGroup g = read_plan_group_row("PG1");
    EXPECT_TRUE(g.PlgUsr.empty());
    EXPECT_TRUE(g.PlgPgm.empty());
    EXPECT_EQ(g.PlgPlr.view(), "planer");
    // The begin is the fixed start of the run, whereas the planning time below comes from the real
    // clock.
    EXPECT_EQ(g.PlgBeg.view(), TIME_STAMP);
    // The row was inserted with 5, so the run has reset it. Horizon and text, checked next, must
    // keep their values.
    EXPECT_EQ(g.PlgFts, 0);
    EXPECT_EQ(g.PlgHzt, 1);
    EXPECT_EQ(g.PlgTxt.view(), "Gruppe PG1");
    // Marked as planned with the time it finished, not the start of the run.
    EXPECT_EQ(g.PlgPdt.size(), 14u);
    // Comparing as text works because a 14-digit timestamp runs from year down to second, so text
    // order is time order.
    EXPECT_GE(g.PlgPdt.str(), before);
    // The record in memory has to carry the same finishing time as the row.
    EXPECT_EQ(g_plan_groups[0].PlgPdt.view(), g.PlgPdt.view());
}

TEST_P(PlanCreationDb, CreatesThePlanOfOnePlace) {
    using namespace std::chrono;
    calendar(2026y / March / 4, 2026y / March / 4);
    plan_group_row("PG1");
    place_row("E1");
    assignment_row("PG1", "E1", "A1");
    assignment_row("PG1", "E2", "A1");
    g_run_parameters.Eso = "E1";
    load_plan_groups(g_run_parameters);
    ASSERT_EQ(g_plan_groups.size(), 1u);

    // Unlike a direct plan_whole_place call, which leaves the plan group unstamped, the full
    // driver stamps the group even when only one place is planned.
    EXPECT_TRUE(create_plan(g_plan_groups[0], "E1", ""));

    EXPECT_EQ(read_assignment_row("PG1", "E1", "A1").PgzPlr.view(), "planer");
    EXPECT_TRUE(read_assignment_row("PG1", "E2", "A1").PgzPlr.empty());
    EXPECT_EQ(read_place_row("E1").EsoPlr.view(), "planer");
    // The plan group is still marked as planned by the driver itself.
    const PlanGroup g = read_plan_group_row("PG1");
    EXPECT_EQ(g.PlgPlr.view(), "planer");
    EXPECT_TRUE(g.PlgUsr.empty());
}

// Runs the parameterised tests once on SQLite and once on PostgreSQL. The header test above is a
// plain TEST and runs just once.
STAFFOMAT_BOTH_BACKENDS(PlanCreationDb);

}  // namespace
}  // namespace staffomat
