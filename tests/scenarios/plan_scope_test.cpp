// Runs for the whole plan group, one place, one place and kind, or a place or
// assignment that does not exist: what each plans, which rows it stamps, which
// error rows it replaces, and the plan end derived from the plan group.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plan_data.hpp"
#include "scenario.hpp"

namespace staffomat::test {
namespace {

// Every run() must end with this line and status 0, even the ones whose place or assignment is
// missing: such a run records its error and still ends in the regular way.
constexpr const char* PROGRAM_END = "*** Programmende Staffomat ***";
// Carries its own SQL quotes, so it can be spliced into the updates of build() as it is.
// expect_creation_columns_kept() compares with the same time unquoted, so the two must be changed
// together.
const std::string CREATED = "'2020-01-02 03:04:05'";

// Fixture with one small plan and the probes the test reads it with. SetUp() fixes d0_ first, then
// build() lays every date relative to it; run() plans from d0_, and the expectations count days
// from there too.
class PlanScopeScenario : public ScenarioTest {
  protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        // A fatal assertion leaves only the function it stands in, so without this check build()
        // would go on after a failed base set-up.
        if (HasFatalFailure()) return;
        d0_ = next_monday();
        build();
    }

    // day(0) is the Monday all runs begin on, day(6) the first Sunday, day(13) the second.
    std::string day(int i) const { return tools::add_days(d0_, i); }

    // Plan group SC (horizon one week): E1/A1 with S1, E1/A2 without anybody,
    // E2/A1 with S2; each a band 06-14 on working days, E1/A1 also on Sundays.
    void build() {
        using namespace tools;
        PlanBuilder b = builder();
        fill_calendar(b, "K1");
        PlanGroupSpec g = plan_group("SC", "K1");
        // Decides the end of a run whose end date is all zeros: the rest of the first week plus
        // one more, hence day(13).
        g.horizon_weeks = 1;
        add_plan_group(b, g);
        add_place(b, "E1", "SC", "Station 1");
        add_place(b, "E2", "SC", "Station 2");
        add_assignment(b, assignment("SC", "E1", "A1"));
        // Has a requirement below but no person, so planning it can only leave an error row.
        add_assignment(b, assignment("SC", "E1", "A2"));
        add_assignment(b, assignment("SC", "E2", "A1"));
        add_model(b, core_model("MK", 360, 840));
        add_person(b, person("S1", "E1", "A1", day(-30)));
        add_person(b, person("S2", "E2", "A1", day(-30)));
        // Covers all 14 days of the horizon, Saturdays included, so the number of plan rows is
        // limited by the requirements and not by missing working days.
        for (int i = 0; i < 14; ++i)
            for (const char* p : {"S1", "S2"}) add_working_day(b, p, day(i), "MK");
        // Only the first element names std::pair: the list's element type is deduced from it, and
        // the other braces convert to that type. 360 and 840 are minutes of the day, 6 * 60 and 14
        // * 60.
        for (const auto& [eso, esa] : {std::pair{"E1", "A1"}, {"E1", "A2"}, {"E2", "A1"}})
            add_requirement(b, requirement("SC", eso, esa, "WT", "F", 360, 840, 1, 0, 1));
        // Gives E1/A1 six days a week against five at E2/A1, so the two differ in their row
        // counts.
        add_requirement(b, requirement("SC", "E1", "A1", "SO", "F", 360, 840, 1, 0, 1));
        // Creation stamps and the other columns that stamping carries along.
        b.exec("update Qnd701Plg set PlgDat = " + CREATED +
               ", PlgErf = 'anleger', PlgSta = 3,"
               " PlgPgm = 'PGM'");
        // These updates have no where clause and reach only rows already there, so they must
        // follow the add_ calls. The states 3, 4 and 5 differ per table, so a value carried into
        // the wrong table shows.
        b.exec("update Qnd705Eso set EsoDat = " + CREATED + ", EsoErf = 'anleger', EsoSta = 4");
        b.exec("update Qnd712Pgz set PgzDat = " + CREATED +
               ", PgzErf = 'anleger', PgzSta = 5,"
               " PgzKst = 'KST-9'");
    }

    // The columns a run must leave as they were.
    void expect_creation_columns_kept() {
        const std::string created = "2020-01-02 03:04:05";
        for (const Record& g : records("select * from Qnd701Plg")) {
            EXPECT_EQ(g.at("plgdat"), created);
            EXPECT_EQ(g.at("plgerf"), "anleger");
            EXPECT_EQ(as_int(g.at("plgsta")), 3);
            EXPECT_EQ(as_int(g.at("plghzt")), 1);
            EXPECT_EQ(g.at("plgkal"), "K1");
            EXPECT_EQ(g.at("plgpgm"), "");  // emptied when a planning run ends
        }
        for (const Record& e : records("select * from Qnd705Eso")) {
            EXPECT_EQ(e.at("esodat"), created);
            EXPECT_EQ(e.at("esoerf"), "anleger");
            EXPECT_EQ(as_int(e.at("esosta")), 4);
            EXPECT_EQ(e.at("esoplg"), "SC");
        }
        for (const Record& z : records("select * from Qnd712Pgz")) {
            EXPECT_EQ(z.at("pgzdat"), created);
            EXPECT_EQ(z.at("pgzerf"), "anleger");
            EXPECT_EQ(as_int(z.at("pgzsta")), 5);
            EXPECT_EQ(z.at("pgzkst"), "KST-9");
            // build() sets neither this value nor the next, so both expectations must follow the
            // values the plan helpers write.
            EXPECT_EQ(as_int(z.at("pgzazk")), 10);
            EXPECT_EQ(as_int(z.at("pgzrzk")), 11);
        }
    }

    // "00000" as place or kind means all of them, "00000000" as end leaves the end to the horizon.
    // The checks are EXPECTs because a gtest ASSERT cannot stand in a function that returns a
    // value.
    RunResult run(const std::string& usr, const std::string& eso, const std::string& esa,
                  const std::string& end) {
        RunArgs a;
        a.usr = usr;
        a.begin = d0_;
        a.end = end;
        a.plg = "SC";
        a.eso = eso;
        a.esa = esa;
        RunResult r = plan(a);
        EXPECT_EQ(r.status, 0) << r.describe();
        EXPECT_TRUE(r.has(PROGRAM_END)) << r.describe();
        return r;
    }

    // Stamps outlast a run, so a block that checks them clears them first; otherwise those of the
    // runs before would be counted as its own.
    void clear_stamps() {
        exec("update Qnd705Eso set EsoPlr = NULL, EsoPdt = NULL");
        exec("update Qnd712Pgz set PgzPlr = NULL, PgzPdt = NULL");
    }

    // Takes the first entry of each record, so the query must select exactly one column. The order
    // is that of the query.
    std::vector<std::string> stamped(const std::string& sql) {
        std::vector<std::string> out;
        for (const Record& r : records(sql)) out.push_back(r.begin()->second);
        return out;
    }

    // A row counts only with both user and time set; a half-written stamp is left out and fails
    // the comparison.
    std::vector<std::string> stamped_places() {
        return stamped(
            "select EsoEso from Qnd705Eso where EsoPlr is not null and EsoPdt is not"
            " null order by EsoEso");
    }
    std::vector<std::string> stamped_assignments() {
        return stamped(
            "select PgzEso || '/' || PgzEsa as k from Qnd712Pgz where PgzPlr is not"
            " null and PgzPdt is not null order by PgzEso, PgzEsa");
    }

    // PlgPlr ties the stamp to one run, which is why each block plans under a user of its own. A
    // missing plan group makes at(0) throw and so fails the test.
    void expect_group_planned_by(const std::string& usr) {
        const Record g = records("select * from Qnd701Plg where PlgPlg = 'SC'").at(0);
        EXPECT_EQ(g.at("plgusr"), "");
        EXPECT_EQ(g.at("plgplr"), usr);
        EXPECT_FALSE(g.at("plgpdt").empty());
        EXPECT_FALSE(g.at("plgbeg").empty());
    }

    std::string d0_;
};

// The blocks share one database and build on each other: later counts include the rows earlier
// runs left, so their order matters.
TEST_P(PlanScopeScenario, EachLevelPlansStampsAndReplacesItsOwnRows) {
    {
        SCOPED_TRACE("whole plan group, end from the horizon");
        run("planer", "00000", "00000", "00000000");
        // Monday plus one week to the Sunday of the following week.
        EXPECT_EQ(query_text("select min(BsmBdt) from Qnd725Bsm"), iso(d0_));
        EXPECT_EQ(query_text("select max(BsmBdt) from Qnd725Bsm"), iso(day(13)));
        // S1 at E1/A1: Monday to Friday and Sunday, 6 * 2 = 12. S2 at E2/A1: 5 * 2 = 10. E1/A2
        // adds none.
        EXPECT_EQ(query_int("select count(*) from Qnd730Bdp"), 12 + 10);
        EXPECT_EQ(stamped_places(), (std::vector<std::string>{"E1", "E2"}));
        // E1/A2 is stamped as well, although nobody could be planned there.
        EXPECT_EQ(stamped_assignments(), (std::vector<std::string>{"E1/A1", "E1/A2", "E2/A1"}));
        expect_group_planned_by("planer");
        const std::vector<Record> err = records("select * from Qnd746Err");
        // One row for E1/A2 as a whole, not one for each of its ten days without staff.
        ASSERT_EQ(err.size(), 1u);
        EXPECT_EQ(as_int(err[0].at("errfnr")), 1111);
        EXPECT_EQ(err[0].at("erresa"), "A2");
        expect_creation_columns_kept();
    }
    // Error rows of the other place and without place are not this run's.
    exec(
        "insert into Qnd746Err (ErrPlg, ErrKng, ErrLfn, ErrEso, ErrBdt, ErrFnr, ErrErf)"
        " values ('SC', 'PLANG', 7, 'E2', '" +
        iso(d0_) + "', 1412, 'fremd')");
    // 'fremd' marks rows that must survive the next run, 'alt' those that must go; the checks
    // count by this column.
    exec(
        "insert into Qnd746Err (ErrPlg, ErrKng, ErrLfn, ErrFnr, ErrErf)"
        " values ('SC', 'PLANG', 8, 1101, 'fremd')");
    // E1's own row, but on day(20), after the run's end on day(2), so it stays.
    exec(
        "insert into Qnd746Err (ErrPlg, ErrKng, ErrLfn, ErrEso, ErrBdt, ErrFnr, ErrErf)"
        " values ('SC', 'PLANG', 9, 'E1', '" +
        iso(day(20)) + "', 1412, 'fremd')");
    // E1's rows of the optimisation and of days before today go as well.
    exec(
        "insert into Qnd746Err (ErrPlg, ErrKng, ErrLfn, ErrEso, ErrBdt, ErrFnr, ErrErf)"
        " values ('SC', 'PLANO', 3, 'E1', '" +
        iso(day(1)) + "', 1603, 'alt')");
    exec(
        "insert into Qnd746Err (ErrPlg, ErrKng, ErrLfn, ErrEso, ErrBdt, ErrFnr, ErrErf)"
        " values ('SC', 'PLANG', 4, 'E1', '" +
        iso(tools::add_days(tools::today(), -5)) + "', 1412, 'alt')");
    {
        SCOPED_TRACE("one place");
        clear_stamps();
        run("zweiter", "E1", "00000", day(2));
        EXPECT_EQ(stamped_places(), std::vector<std::string>{"E1"});
        EXPECT_EQ(stamped_assignments(), (std::vector<std::string>{"E1/A1", "E1/A2"}));
        // The user changes from "planer" to "zweiter": a run for one place stamps the plan group
        // too.
        expect_group_planned_by("zweiter");
        // E1's rows of the period are new, E2's and the later ones stay.
        EXPECT_EQ(query_int("select count(*) from Qnd730Bdp where BdpErf = 'zweiter'"), 3);
        EXPECT_EQ(query_int("select count(*) from Qnd730Bdp where BdpErf = 'zweiter' and"
                            " BdpEso <> 'E1'"),
                  0);
        // Monday to Wednesday of S1 were replaced one for one: 22 - 3 + 3.
        EXPECT_EQ(query_int("select count(*) from Qnd730Bdp"), 22);
        EXPECT_EQ(query_int("select count(*) from Qnd746Err where ErrErf = 'fremd'"), 3);
        EXPECT_EQ(query_int("select count(*) from Qnd746Err where ErrErf = 'alt'"), 0);
        const std::vector<Record> fresh =
            records("select * from Qnd746Err where ErrErf = 'zweiter'");
        ASSERT_EQ(fresh.size(), 1u);
        EXPECT_EQ(as_int(fresh[0].at("errfnr")), 1111);
        // Numbered from 1 although rows 7, 8 and 9 are still there, so the number does not follow
        // the highest one in use.
        EXPECT_EQ(as_int(fresh[0].at("errlfn")), 1);
        // Three 'fremd' rows and the new one: the first run's row for E1/A2 has been replaced, not
        // added to.
        EXPECT_EQ(query_int("select count(*) from Qnd746Err"), 4);
    }
    {
        SCOPED_TRACE("one place and kind");
        clear_stamps();
        run("dritter", "E1", "A1", day(2));
        // With a kind given, only the assignment is stamped and the place itself is left alone.
        EXPECT_EQ(stamped_places(), std::vector<std::string>{});
        EXPECT_EQ(stamped_assignments(), std::vector<std::string>{"E1/A1"});
        expect_group_planned_by("dritter");
        EXPECT_EQ(query_int("select count(*) from Qnd730Bdp where BdpErf = 'dritter'"), 3);
        EXPECT_EQ(query_int("select count(*) from Qnd730Bdp"), 22);
        // E1/A2's error row is another kind's.
        EXPECT_EQ(query_int("select count(*) from Qnd746Err where ErrErf = 'zweiter'"), 1);
    }
    {
        SCOPED_TRACE("a place without assignments");
        clear_stamps();
        // The user ends at its first blank.
        const RunResult r = run("vierter Lauf", "EX", "00000", day(2));
        // An unknown place yields an error row but no failure line in the log, unlike the unknown
        // assignment in the next block.
        EXPECT_EQ(r.count_prefix("-Fehler"), 0u) << r.describe();
        const std::vector<Record> e = records("select * from Qnd746Err where ErrErf = 'vierter'");
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(as_int(e[0].at("errfnr")), 1101);
        EXPECT_EQ(as_int(e[0].at("errlfn")), 1);
        EXPECT_EQ(e[0].at("erreso"), "EX");
        EXPECT_EQ(e[0].at("erresa"), "");
        EXPECT_EQ(e[0].at("errbdt"), "");
        EXPECT_EQ(stamped_assignments(), std::vector<std::string>{});
        EXPECT_EQ(query_int("select count(*) from Qnd730Bdp"), 22);
        expect_group_planned_by("vierter");
    }
    {
        SCOPED_TRACE("an assignment that does not exist");
        const RunResult r = run("fuenfter", "E1", "AX", day(2));
        EXPECT_TRUE(
            r.has("-Fehler: PlgEsoEsa_Planen->Pgz_PKey_Read() RC: 1403! PLG: SC ESO: E1 "
                  "ESA: AX"))
            << r.describe();
        const std::vector<Record> e = records("select * from Qnd746Err where ErrErf = 'fuenfter'");
        ASSERT_EQ(e.size(), 1u);
        // The same number as for the place EX; here the row also names the kind, since the run
        // asked for one.
        EXPECT_EQ(as_int(e[0].at("errfnr")), 1101);
        EXPECT_EQ(e[0].at("erreso"), "E1");
        EXPECT_EQ(e[0].at("erresa"), "AX");
    }
    {
        SCOPED_TRACE("a period beyond the calendar");
        run("sechster", "00000", "00000", tools::add_days(tools::today(), 200));
        // The sums stop at the calendar's last day (its last day with a band:
        // every day but Saturday has one).
        std::string last = tools::add_days(tools::today(), 120);
        // The loop below steps back at most once: if day 120 is a Saturday, the expected last day
        // is the Friday, day 119.
        tools::CalendarDay c;
        while (tools::calendar_day(last, c) && c.weekday == 6) last = tools::add_days(last, -1);
        EXPECT_EQ(query_text("select max(BsmBdt) from Qnd725Bsm"), iso(last));
        // Both have the working-day requirement alone, so their counts must agree whatever the
        // number of days, though A2 has no person: the sums come from requirements, not from
        // staff.
        EXPECT_EQ(query_int("select count(*) from Qnd725Bsm where BsmEsa = 'A2'"),
                  query_int("select count(*) from Qnd725Bsm where BsmEso = 'E2'"));
    }
}

// gtest runs a TEST_P only once its suite is instantiated, so the name here must be that of the
// fixture.
STAFFOMAT_BOTH_BACKENDS(PlanScopeScenario);

}  // namespace
}  // namespace staffomat::test
