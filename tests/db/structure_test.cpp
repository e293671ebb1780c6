/*
 * Exercises the database layer for plan groups, places, plan-group assignments, person assignments
 * and qualifications against real tables. Tests insert rows with raw SQL, call the functions
 * through records such as PlanGroup or PersonDay, and compare the records or the stored columns.
 * The calls share one convention: 0 means done, 1403 means no row, and a negative code means the
 * statement failed; a read that finds nothing leaves the caller's record as it was. Cursors go
 * through open, repeated read until a nonzero code, then close. Which optional plan-group columns
 * get selected is state on the connection, so the first plan-group access in a test can change how
 * later ones behave.
 */
#include "db/structure.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "db/client.hpp"
#include "db/person_assignments.hpp"
#include "db_fixture.hpp"

namespace staffomat {
namespace {

// Supplies the row builders used throughout. They write SQL text directly, so key arguments are
// placed between quotes unescaped and must not contain a quote themselves.
class StructureTest : public test::DbTest {
  protected:
    // A plan group with distinct check switches per phase and all other columns set.
    void full_plan_group(const std::string& plg) {
        // Each phase gets its own pattern in the six switch columns: 1,0,1,0,1,0 for phase 1,
        // 0,1,0,1,0,1 for phase 2 and 1,1,1,0,0,2 for phase 3. A read that picks the wrong column
        // set therefore shows up at once, and the final 2 shows that values are carried over as
        // numbers, not reduced to 0 or 1. PlgOpt and PlgOpl are named only when the table has
        // them, because naming an absent column would make the insert itself fail.
        exec(
            "insert into Qnd701Plg (PlgPlg, PlgTxt, PlgKal, PlgHzt, PlgSta, PlgDat, PlgErf, "
            "PlgPdt, PlgPlr, PlgPgm, PlgUsr, PlgBeg, PlgFts, "
            "PlgQu1, PlgAr1, PlgRu1, PlgMe1, PlgAm1, PlgRe1, "
            "PlgQu2, PlgAr2, PlgRu2, PlgMe2, PlgAm2, PlgRe2, "
            "PlgQu3, PlgAr3, PlgRu3, PlgMe3, PlgAm3, PlgRe3" +
            std::string(legacy() ? "" : ", PlgOpt, PlgOpl") + ") values ('" + plg +
            "', 'Stationen Nord', 'K1', 6, 2, '2024-02-29 23:59:58', 'anna', "
            "'2024-12-31 00:00:01', 'bert', 'PGM', 'carl', '2025-01-01 12:30:00', 3, "
            "1, 0, 1, 0, 1, 0,  0, 1, 0, 1, 0, 1,  1, 1, 1, 0, 0, 2" +
            std::string(legacy() ? "" : ", 1, 3") + ")");
    }
    // Sets the key alone, which leaves the remaining columns null; tests use it to check how nulls
    // are read.
    void bare_plan_group(const std::string& plg) {
        exec("insert into Qnd701Plg (PlgPlg) values ('" + plg + "')");
    }
    // PgzTxt is built from the esa argument, so esa "A1" gives "Text A1" and a test can tell from
    // the text which row it got.
    void pgz(const std::string& plg, const std::string& eso, const std::string& esa, int azk,
             int rzk) {
        exec(
            fmt::format("insert into Qnd712Pgz (PgzPlg, PgzEso, PgzEsa, PgzTxt, PgzKst, PgzAzk, "
                        "PgzRzk, PgzSta, PgzDat, PgzErf, PgzPdt, PgzPlr) values ('{}', '{}', "
                        "'{}', 'Text {}', 'KST', {}, {}, 1, '2024-01-02 03:04:05', 'erf', "
                        "'2024-02-29 10:11:12', 'plr')",
                        plg, eso, esa, esa, azk, rzk));
    }
    // The two _sql arguments go into the statement as they are, so a caller passes either NULL or
    // a literal with its own quotes, such as "'2024-03-01'". The other strings are quoted here and
    // cannot express null.
    void pbv(const std::string& pnr, const std::string& gvo, const std::string& gbi_sql,
             const std::string& eso, const std::string& esa, int zrm, int awp,
             const std::string& sst_sql) {
        exec(
            fmt::format("insert into Qnd710Pbv (PbvPnr, PbvGvo, PbvGbi, PbvEso, PbvEsa, PbvZrm, "
                        "PbvAwp, PbvSst) values ('{}', '{}', {}, '{}', '{}', {}, {}, {})",
                        pnr, gvo, gbi_sql, eso, esa, zrm, awp, sst_sql));
    }
    // Tells whether this connection still selects PlgOpt and PlgOpl. It is read afresh on each
    // call because a fetch or a cursor open can turn it off.
    bool plg_switch_on() { return db::connection()->plan_group_columns.on; }
};

// ---------------------------------------------------------------- plan groups

TEST_P(StructureTest, PlanGroupReadFillsEveryField) {
    full_plan_group("PG1");
    PlanGroup g;
    g.PlgPlg = "PG1";
    ASSERT_EQ(fetch_plan_group(g, 1), 0);
    EXPECT_EQ(g.PlgPlg.view(), "PG1");
    EXPECT_EQ(g.PlgTxt.view(), "Stationen Nord");
    EXPECT_EQ(g.PlgKal.view(), "K1");
    EXPECT_EQ(g.PlgHzt, 6);
    EXPECT_EQ(g.PlgSta, 2);
    // Timestamps are exchanged as 14 digits without separators: '2024-02-29 23:59:58' in the table
    // becomes 20240229235958 in the record. The leap day and the values a second from a day's end
    // would expose any shift in the conversion.
    EXPECT_EQ(g.PlgDat.view(), "20240229235958");
    EXPECT_EQ(g.PlgErf.view(), "anna");
    EXPECT_EQ(g.PlgPdt.view(), "20241231000001");
    EXPECT_EQ(g.PlgPlr.view(), "bert");
    EXPECT_EQ(g.PlgPgm.view(), "PGM");
    EXPECT_EQ(g.PlgUsr.view(), "carl");
    EXPECT_EQ(g.PlgBeg.view(), "20250101123000");
    EXPECT_EQ(g.PlgFts, 3);
    EXPECT_EQ(g.PlgOpt, 1);
    EXPECT_EQ(g.PlgOpl, 3);
    EXPECT_TRUE(plg_switch_on());
}

TEST_P(StructureTest, PlanGroupReadTakesTheSwitchesOfThePhase) {
    full_plan_group("PG1");
    // Expected switches are listed in the order Qu, Ar, Ru, Me, Am, Re, the same order as the got
    // array below.
    struct Case {
        const char* name;
        int32_t phase;
        int32_t sw[6];
    };
    // Only phases 1 to 3 have columns behind them. For 0, 7 and -1 the read still succeeds and
    // fills the rest of the record, but the six switches come back as 0.
    const Case cases[] = {
        {"plan creation", 1, {1, 0, 1, 0, 1, 0}}, {"optimisation", 2, {0, 1, 0, 1, 0, 1}},
        {"third phase", 3, {1, 1, 1, 0, 0, 2}},   {"stamps only", 0, {0, 0, 0, 0, 0, 0}},
        {"unknown phase", 7, {0, 0, 0, 0, 0, 0}}, {"negative phase", -1, {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlanGroup g;
        g.PlgPlg = "PG1";
        // Presetting 9, a value no case expects, separates a switch that was set to 0 from one
        // that was never touched.
        g.PlgQu = g.PlgAr = g.PlgRu = g.PlgMe = g.PlgAm = g.PlgRe = 9;
        ASSERT_EQ(fetch_plan_group(g, c.phase), 0);
        const int32_t got[6] = {g.PlgQu, g.PlgAr, g.PlgRu, g.PlgMe, g.PlgAm, g.PlgRe};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i], c.sw[i]) << "switch " << i;
        EXPECT_EQ(g.PlgTxt.view(), "Stationen Nord");
    }
}

TEST_P(StructureTest, PlanGroupNullsReadAsEmptyAndZero) {
    bare_plan_group("PG2");
    PlanGroup g;
    g.PlgPlg = "PG2";
    // Stale values go in first, because a null column has to overwrite them with an empty text or
    // 0. If nulls were skipped, a reused record would carry over data from the row read before.
    g.PlgTxt = "old";
    g.PlgHzt = 5;
    g.PlgBeg = "20240101000000";
    g.PlgQu = 1;
    g.PlgOpt = 1;
    ASSERT_EQ(fetch_plan_group(g, 1), 0);
    EXPECT_EQ(g.PlgTxt.view(), "");
    EXPECT_EQ(g.PlgHzt, 0);
    EXPECT_EQ(g.PlgBeg.view(), "");
    EXPECT_EQ(g.PlgQu, 0);
    EXPECT_EQ(g.PlgOpt, 0);
    EXPECT_EQ(g.PlgOpl, 0);
}

TEST_P(StructureTest, PlanGroupReadWithoutRowLeavesTheRecord) {
    PlanGroup g;
    g.PlgPlg = "NONE";
    g.PlgTxt = "kept";
    g.PlgOpt = 1;
    // With 1403 the record keeps what the caller had, including PlgOpt, so the reset to 0 that
    // applies to null columns must not happen before a row is known to exist.
    EXPECT_EQ(fetch_plan_group(g, 1), 1403);
    EXPECT_EQ(g.PlgTxt.view(), "kept");
    EXPECT_EQ(g.PlgOpt, 1);
    int32_t hzt = 4;
    EXPECT_EQ(read_planning_horizon("NONE", hzt), 1403);
    EXPECT_EQ(hzt, 4);
}

TEST_P(StructureTest, PlanningHorizon) {
    full_plan_group("PG1");
    bare_plan_group("PG2");
    // Starting from -1 shows that the value is really assigned. The variable goes from -1 to 6 for
    // PG1, then to 0 for PG2, whose PlgHzt is null.
    int32_t hzt = -1;
    ASSERT_EQ(read_planning_horizon("PG1", hzt), 0);
    EXPECT_EQ(hzt, 6);
    ASSERT_EQ(read_planning_horizon("PG2", hzt), 0);
    EXPECT_EQ(hzt, 0);
}

TEST_P(StructureTest, PlanGroupUpdateWritesBackWhatItShould) {
    full_plan_group("PG1");
    PlanGroup g;
    g.PlgPlg = "PG1";
    // The fetch comes first because the update writes whole sets of columns: a record with only
    // the key and a few changed fields would overwrite the others with its empty defaults.
    ASSERT_EQ(fetch_plan_group(g, 1), 0);
    // Quote, semicolon and comment marker must be stored as plain text; the read further down
    // expects the same characters back.
    g.PlgTxt = "O'Neil; drop table Qnd701Plg; --";
    g.PlgKal = "K2";
    g.PlgHzt = 8;
    g.PlgSta = 0;
    g.PlgPdt = "20240301000000";
    g.PlgPlr = "dora";
    g.PlgPgm = "";
    g.PlgUsr = "";  // the end of a run empties the user
    g.PlgBeg = "";
    g.PlgFts = 0;
    g.PlgQu = 0;  // switches and PlgOpt / PlgOpl are not written
    g.PlgOpt = 0;
    g.PlgOpl = 1;
    ASSERT_EQ(update_plan_group(g), 0);

    // Empty texts are stored as null, not as zero-length strings, and this holds for the timestamp
    // PlgBeg as well as for the character columns.
    EXPECT_EQ(query_int("select count(*) from Qnd701Plg where PlgUsr is null and PlgPgm is null "
                        "and PlgBeg is null"),
              1);
    // The record carried PlgQu 0, yet the column still holds 1. A record contains the switches of
    // one phase only and does not say which, so they are for reading.
    EXPECT_EQ(query_int("select PlgQu1 from Qnd701Plg"), 1);
    if (!legacy()) {
        // Packs two columns into one number: PlgOpt 1 and PlgOpl 3 give 1 * 10 + 3 = 13. Had the
        // record's 0 and 1 been written, the result would be 1.
        EXPECT_EQ(query_int("select PlgOpt * 10 + PlgOpl from Qnd701Plg"), 13);
    }

    PlanGroup back;
    back.PlgPlg = "PG1";
    ASSERT_EQ(fetch_plan_group(back, 1), 0);
    EXPECT_EQ(back.PlgTxt.view(), "O'Neil; drop table Qnd701Plg; --");
    EXPECT_EQ(back.PlgKal.view(), "K2");
    EXPECT_EQ(back.PlgHzt, 8);
    EXPECT_EQ(back.PlgSta, 0);
    EXPECT_EQ(back.PlgDat.view(), "20240229235958");
    EXPECT_EQ(back.PlgErf.view(), "anna");
    EXPECT_EQ(back.PlgPdt.view(), "20240301000000");
    EXPECT_EQ(back.PlgPlr.view(), "dora");
    EXPECT_EQ(back.PlgUsr.view(), "");
    EXPECT_EQ(back.PlgBeg.view(), "");
    EXPECT_EQ(back.PlgQu, 1);
}

TEST_P(StructureTest, PlanGroupUpdateOfNoRowAndFailedUpdate) {
    full_plan_group("PG1");
    PlanGroup g;
    g.PlgPlg = "NONE";
    // An update that matches no row reports 1403 and does not insert one; the count stays at 1.
    EXPECT_EQ(update_plan_group(g), 1403);
    EXPECT_EQ(query_int("select count(*) from Qnd701Plg"), 1);

    g.PlgPlg = "PG1";
    ASSERT_EQ(fetch_plan_group(g, 1), 0);
    g.PlgTxt = "changed";
    g.PlgBeg = "20241399000000";  // no such month
    // Month 13 makes the whole statement fail with a negative code. PlgTxt was changed in the same
    // record, so its old value in the table shows that nothing was written in part.
    EXPECT_LT(update_plan_group(g), 0);
    EXPECT_EQ(query_text("select PlgTxt from Qnd701Plg"), "Stationen Nord");

    // The session goes on normally after the failure.
    g.PlgBeg = "20241231235959";
    EXPECT_EQ(update_plan_group(g), 0);
    EXPECT_EQ(query_text("select PlgTxt from Qnd701Plg"), "changed");
}

TEST_P(StructureTest, PlanGroupCursorFillsOnlyItsFields) {
    // Inserted in the order PG3, PG1, PG2, so the sorted result checked below must come from the
    // cursor and not from the order of insertion.
    bare_plan_group("PG3");
    full_plan_group("PG1");
    exec("insert into Qnd701Plg (PlgPlg, PlgTxt) values ('PG2', 'x''y')");

    ASSERT_EQ(plan_groups_open(), 0);
    std::vector<PlanGroup> got;
    PlanGroup g;
    // The same record is passed to each read and copied after it. The cursor does not read these
    // four fields, so the values set here have to appear in all three copies.
    g.PlgUsr = "mine";
    g.PlgBeg = "20240101000000";
    g.PlgQu = 7;
    g.PlgFts = 5;
    while (plan_groups_read(g) == 0) got.push_back(g);
    EXPECT_EQ(plan_groups_close(), 0);

    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].PlgPlg.view(), "PG1");
    EXPECT_EQ(got[1].PlgPlg.view(), "PG2");
    EXPECT_EQ(got[2].PlgPlg.view(), "PG3");
    EXPECT_EQ(got[0].PlgTxt.view(), "Stationen Nord");
    EXPECT_EQ(got[0].PlgKal.view(), "K1");
    EXPECT_EQ(got[0].PlgHzt, 6);
    EXPECT_EQ(got[0].PlgSta, 2);
    EXPECT_EQ(got[0].PlgDat.view(), "20240229235958");
    EXPECT_EQ(got[0].PlgErf.view(), "anna");
    EXPECT_EQ(got[0].PlgPdt.view(), "20241231000001");
    EXPECT_EQ(got[0].PlgPlr.view(), "bert");
    // On a table without the two columns the cursor delivers 0 for both.
    EXPECT_EQ(got[0].PlgOpt, legacy() ? 0 : 1);
    EXPECT_EQ(got[0].PlgOpl, legacy() ? 0 : 3);
    EXPECT_EQ(got[1].PlgTxt.view(), "x'y");
    EXPECT_EQ(got[2].PlgTxt.view(), "");
    EXPECT_EQ(got[2].PlgDat.view(), "");
    for (const auto& r : got) {
        SCOPED_TRACE(r.PlgPlg.str());
        EXPECT_EQ(r.PlgUsr.view(), "mine");
        EXPECT_EQ(r.PlgBeg.view(), "20240101000000");
        EXPECT_EQ(r.PlgQu, 7);
        EXPECT_EQ(r.PlgFts, 5);
    }
    // A finished cursor keeps answering 1403 and leaves the record.
    EXPECT_EQ(plan_groups_open(), 0);
    while (plan_groups_read(g) == 0) {
    }
    // The loop above has already received one 1403. Reading again must give the same answer
    // without touching g, which still holds the last row, PG3.
    EXPECT_EQ(plan_groups_read(g), 1403);
    EXPECT_EQ(g.PlgPlg.view(), "PG3");
    plan_groups_close();
}

TEST_P(StructureTest, PlanGroupCursorDeliversTheRowsOfItsOpen) {
    full_plan_group("PG1");
    bare_plan_group("PG2");
    // Two rows exist at this moment, PG1 and PG2, and these are what the cursor has to deliver
    // whatever happens to the table afterwards.
    ASSERT_EQ(plan_groups_open(), 0);
    PlanGroup g;
    ASSERT_EQ(plan_groups_read(g), 0);
    // Stamping the group while the cursor is read commits at once.
    g.PlgTxt = "stamped";
    // Callers may update a group in the middle of the loop. The commit this causes must not
    // invalidate the open cursor, and the row PG0 added next must not appear in it: the reads go
    // on with PG2 and then end.
    ASSERT_EQ(update_plan_group(g), 0);
    bare_plan_group("PG0");
    ASSERT_EQ(plan_groups_read(g), 0);
    EXPECT_EQ(g.PlgPlg.view(), "PG2");
    EXPECT_EQ(plan_groups_read(g), 1403);
    plan_groups_close();
}

TEST_P(StructureTest, CheckedProposalsReadAsSetNullAsZero) {
    // The plg text doubles as key and trace label, while value is inserted into the SQL unquoted,
    // so "NULL" there becomes a real null but the key NULL is just a four-letter name.
    const struct {
        const char* plg;
        const char* value;
        int32_t expected;
    } cases[] = {{"ON", "1", 1}, {"OFF", "0", 0}, {"NULL", "NULL", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plg);
        exec(std::string("insert into Qnd701Plg (PlgPlg, PlgOpt, PlgOpl, PlgOpk) values ('") +
             c.plg + "', 1, 3, " + c.value + ")");
        PlanGroup g;
        g.PlgPlg = c.plg;
        // The 7 has to be replaced in all three cases, also where the column is null.
        g.PlgOpk = 7;
        ASSERT_EQ(fetch_plan_group(g, 2), 0);
        EXPECT_EQ(g.PlgOpk, c.expected);
        EXPECT_EQ(g.PlgOpt, 1);
        EXPECT_EQ(g.PlgOpl, 3);
    }
}

// A database of the release before PlgOpk: PlgOpt and PlgOpl still count,
// and PlgOpk reads as 0 ever after without a second failing statement.
TEST_P(StructureTest, ADatabaseWithoutPlgOpkKeepsPlgOptAndPlgOpl) {
    // Dropping the column after the set-up leaves a table with PlgOpt and PlgOpl but without
    // PlgOpk. The row builder never names PlgOpk, so its inserts still work.
    exec("alter table Qnd701Plg drop column PlgOpk");
    full_plan_group("PG1");
    full_plan_group("PG2");
    for (const char* plg : {"PG1", "PG2"}) {
        SCOPED_TRACE(plg);
        PlanGroup g;
        g.PlgPlg = plg;
        g.PlgOpk = 1;
        // Taken just before the fetch, so that the difference covers the statements of this one
        // read.
        const uint64_t before = db::statement_count();
        ASSERT_EQ(fetch_plan_group(g, 2), 0);
        EXPECT_EQ(g.PlgOpt, 1);
        EXPECT_EQ(g.PlgOpl, 3);
        EXPECT_EQ(g.PlgOpk, 0);
        EXPECT_EQ(g.PlgAr, 1);
        // The two groups of optional columns have separate switches. Losing PlgOpk turns off only
        // its own; the one for PlgOpt and PlgOpl stays on, which is why 1 and 3 are still read
        // above.
        EXPECT_TRUE(plg_switch_on());
        EXPECT_FALSE(db::connection()->plan_group_checked_column.on);
        // Only the second read is counted. The first may need an extra statement to find out that
        // the column is absent; once the connection knows, a read costs exactly one.
        if (std::string(plg) == "PG2") {
            EXPECT_EQ(db::statement_count() - before, 1u);
        }
    }
}

// The older plan-group table lacks PlgOpt and PlgOpl.
class LegacyStructureTest : public StructureTest {
  protected:
    // Makes full_plan_group leave PlgOpt and PlgOpl out of its insert. The tests below check that
    // the library discovers the same thing on its own.
    bool legacy() const override { return true; }
};

TEST_P(LegacyStructureTest, FirstReadSwitchesToTheShortFormAndSucceeds) {
    full_plan_group("PG1");
    full_plan_group("PG2");
    // The connection starts out expecting the longer column list, so the fetch that follows is the
    // one that has to notice the absent columns, turn the switch off and still return the row with
    // code 0.
    ASSERT_TRUE(plg_switch_on());

    PlanGroup g;
    g.PlgPlg = "PG1";
    g.PlgOpt = 1;
    g.PlgOpl = 2;
    ASSERT_EQ(fetch_plan_group(g, 1), 0);
    EXPECT_FALSE(plg_switch_on());
    EXPECT_EQ(g.PlgTxt.view(), "Stationen Nord");
    EXPECT_EQ(g.PlgBeg.view(), "20250101123000");
    EXPECT_EQ(g.PlgQu, 1);
    // The record held 1 and 2 before the read. Absent columns set the fields to 0, as null columns
    // do, and do not leave them alone.
    EXPECT_EQ(g.PlgOpt, 0);
    EXPECT_EQ(g.PlgOpl, 0);

    // Every later read of another phase and the cursor use the short form.
    PlanGroup h;
    h.PlgPlg = "PG2";
    h.PlgOpt = 1;
    // The phase differs from the first read on purpose: the switch belongs to the connection, not
    // to the statement of one phase.
    ASSERT_EQ(fetch_plan_group(h, 2), 0);
    EXPECT_EQ(h.PlgAr, 1);
    EXPECT_EQ(h.PlgOpt, 0);
    EXPECT_FALSE(plg_switch_on());

    ASSERT_EQ(plan_groups_open(), 0);
    PlanGroup c;
    // Set so that the 0 expected after the read proves the cursor clears the field too.
    c.PlgOpt = 1;
    ASSERT_EQ(plan_groups_read(c), 0);
    EXPECT_EQ(c.PlgPlg.view(), "PG1");
    EXPECT_EQ(c.PlgOpt, 0);
    ASSERT_EQ(plan_groups_read(c), 0);
    EXPECT_EQ(c.PlgPlg.view(), "PG2");
    EXPECT_EQ(plan_groups_read(c), 1403);
    plan_groups_close();

    // A missing row is still an ordinary 1403.
    PlanGroup none;
    none.PlgPlg = "NONE";
    // The fallback for absent columns must not swallow or alter the no-row code.
    EXPECT_EQ(fetch_plan_group(none, 1), 1403);
}

TEST_P(LegacyStructureTest, CursorOpenFirstAlsoSwitches) {
    full_plan_group("PG1");
    ASSERT_TRUE(plg_switch_on());
    ASSERT_EQ(plan_groups_open(), 0);
    // The switch is already off after the open and before any read, so the absent columns are
    // noticed when the cursor is opened. The fetch at the end of the test then profits from it.
    EXPECT_FALSE(plg_switch_on());
    PlanGroup g;
    ASSERT_EQ(plan_groups_read(g), 0);
    EXPECT_EQ(g.PlgPlg.view(), "PG1");
    EXPECT_EQ(g.PlgOpt, 0);
    EXPECT_EQ(plan_groups_read(g), 1403);
    plan_groups_close();

    g.PlgPlg = "PG1";
    ASSERT_EQ(fetch_plan_group(g, 3), 0);
    EXPECT_EQ(g.PlgRe, 2);
    EXPECT_EQ(g.PlgOpl, 0);
}

TEST_P(LegacyStructureTest, UpdateDoesNotNeedTheNewerColumns) {
    full_plan_group("PG1");
    PlanGroup g;
    g.PlgPlg = "PG1";
    ASSERT_EQ(fetch_plan_group(g, 1), 0);
    // Written as null, as the count below confirms. The update succeeds on this table because it
    // does not name PlgOpt or PlgOpl.
    g.PlgUsr = "";
    EXPECT_EQ(update_plan_group(g), 0);
    EXPECT_EQ(query_int("select count(*) from Qnd701Plg where PlgUsr is null"), 1);
}

// ---------------------------------------------------------------- places

TEST_P(StructureTest, PlaceReadAndUpdate) {
    exec(
        "insert into Qnd705Eso (EsoEso, EsoPlg, EsoTxt, EsoSta, EsoDat, EsoErf, EsoPdt, EsoPlr) "
        "values ('E1', 'PG1', 'Station 1', 1, '2024-01-31 07:08:09', 'erf', NULL, NULL)");
    Place e;
    e.EsoEso = "E1";
    // EsoPdt is null in the row, so this text has to be replaced by an empty one.
    e.EsoPdt = "junk";
    ASSERT_EQ(read_place(e), 0);
    EXPECT_EQ(e.EsoPlg.view(), "PG1");
    EXPECT_EQ(e.EsoTxt.view(), "Station 1");
    EXPECT_EQ(e.EsoSta, 1);
    EXPECT_EQ(e.EsoDat.view(), "20240131070809");
    EXPECT_EQ(e.EsoErf.view(), "erf");
    EXPECT_EQ(e.EsoPdt.view(), "");
    EXPECT_EQ(e.EsoPlr.view(), "");

    e.EsoTxt = "a;b'c";
    e.EsoPdt = "20240229120000";
    // "select" and the text with semicolon and quote are ordinary values here and must return
    // unchanged.
    e.EsoPlr = "select";
    e.EsoErf = "";
    ASSERT_EQ(update_place(e), 0);
    Place back;
    back.EsoEso = "E1";
    ASSERT_EQ(read_place(back), 0);
    EXPECT_EQ(back.EsoTxt.view(), "a;b'c");
    EXPECT_EQ(back.EsoPdt.view(), "20240229120000");
    EXPECT_EQ(back.EsoPlr.view(), "select");
    EXPECT_EQ(back.EsoErf.view(), "");
    EXPECT_EQ(query_int("select count(*) from Qnd705Eso where EsoErf is null"), 1);

    Place none;
    none.EsoEso = "E9";
    none.EsoTxt = "kept";
    // The read leaves EsoTxt alone when there is no such place, and the update reports the same
    // 1403 instead of creating the row.
    EXPECT_EQ(read_place(none), 1403);
    EXPECT_EQ(none.EsoTxt.view(), "kept");
    EXPECT_EQ(update_place(none), 1403);
}

// ---------------------------------------------------------------- plan-group assignments

TEST_P(StructureTest, AssignmentReadAndUpdate) {
    pgz("PG1", "E1", "A1", 10, 11);
    // The key of an assignment has three parts, PgzPlg, PgzEso and PgzEsa; all of them must be set
    // before a read or an update.
    GroupAssignment z;
    z.PgzPlg = "PG1";
    z.PgzEso = "E1";
    z.PgzEsa = "A1";
    ASSERT_EQ(read_group_assignment(z), 0);
    EXPECT_EQ(z.PgzTxt.view(), "Text A1");
    EXPECT_EQ(z.PgzKst.view(), "KST");
    EXPECT_EQ(z.PgzAzk, 10);
    EXPECT_EQ(z.PgzRzk, 11);
    EXPECT_EQ(z.PgzSta, 1);
    EXPECT_EQ(z.PgzDat.view(), "20240102030405");
    EXPECT_EQ(z.PgzErf.view(), "erf");
    EXPECT_EQ(z.PgzPdt.view(), "20240229101112");
    EXPECT_EQ(z.PgzPlr.view(), "plr");

    z.PgzPdt = "20250101000000";
    z.PgzPlr = "it's me";
    // Cleared to check that an empty text replaces the stored 'KST'.
    z.PgzKst = "";
    z.PgzAzk = 12;
    ASSERT_EQ(update_group_assignment(z), 0);
    GroupAssignment back;
    back.PgzPlg = "PG1";
    back.PgzEso = "E1";
    back.PgzEsa = "A1";
    ASSERT_EQ(read_group_assignment(back), 0);
    EXPECT_EQ(back.PgzPdt.view(), "20250101000000");
    EXPECT_EQ(back.PgzPlr.view(), "it's me");
    EXPECT_EQ(back.PgzKst.view(), "");
    EXPECT_EQ(back.PgzAzk, 12);

    // Copying z keeps two of the three key parts valid, so only the changed PgzEsa can cause the
    // miss.
    GroupAssignment none = z;
    none.PgzEsa = "A2";  // a partial key match is no match
    none.PgzTxt = "kept";
    EXPECT_EQ(read_group_assignment(none), 1403);
    EXPECT_EQ(none.PgzTxt.view(), "kept");
    EXPECT_EQ(update_group_assignment(none), 1403);
}

// Drains an already open cursor through the given read function and returns one "group/place/kind"
// key per row. It stops at any nonzero code, so an error would show as a list that is too short.
// The caller opens and closes the cursor, and z keeps the last row delivered.
std::vector<std::string> assignment_keys(int32_t (*read)(GroupAssignment&), GroupAssignment& z) {
    std::vector<std::string> keys;
    while (read(z) == 0)
        keys.push_back(z.PgzPlg.str() + "/" + z.PgzEso.str() + "/" + z.PgzEsa.str());
    return keys;
}

TEST_P(StructureTest, AssignmentCursorsByGroupAndPlace) {
    // The rows go in unsorted, and the 8 and 11 mark the one that must come first, E1/A1. PG2
    // shares its place and kind with that row, so only the group keeps it out of both cursors.
    pgz("PG1", "E2", "A1", 1, 1);
    pgz("PG1", "E1", "A2", 1, 1);
    pgz("PG1", "E1", "A1", 8, 11);
    pgz("PG2", "E1", "A1", 1, 1);

    GroupAssignment in;
    in.PgzPlg = "PG1";
    // Only PgzPlg is set in the record that opens this cursor; place and kind stay empty and do
    // not narrow the result.
    ASSERT_EQ(group_assignments_open(in), 0);
    GroupAssignment z;
    z.PgzPdt = "20240101000000";
    z.PgzPlr = "mine";
    const std::vector<std::string> by_group = {"PG1/E1/A1", "PG1/E1/A2", "PG1/E2/A1"};
    EXPECT_EQ(assignment_keys(group_assignments_read, z), by_group);
    group_assignments_close();
    // The last row read stays, with the fields the cursor does not read untouched.
    EXPECT_EQ(z.PgzTxt.view(), "Text A1");
    EXPECT_EQ(z.PgzPdt.view(), "20240101000000");
    EXPECT_EQ(z.PgzPlr.view(), "mine");
    // The row does hold a PgzDat, but z was never given one and the cursor does not read that
    // column, so it is still empty.
    EXPECT_EQ(z.PgzDat.view(), "");

    ASSERT_EQ(group_assignments_open(in), 0);
    ASSERT_EQ(group_assignments_read(z), 0);
    EXPECT_EQ(z.PgzAzk, 8);
    EXPECT_EQ(z.PgzRzk, 11);
    EXPECT_EQ(z.PgzKst.view(), "KST");
    EXPECT_EQ(z.PgzSta, 1);
    group_assignments_close();

    ASSERT_EQ(place_assignments_open("PG1", "E1"), 0);
    const std::vector<std::string> by_place = {"PG1/E1/A1", "PG1/E1/A2"};
    EXPECT_EQ(assignment_keys(place_assignments_read, z), by_place);
    place_assignments_close();

    // A place without rows still opens with 0; the emptiness shows only at the first read.
    ASSERT_EQ(place_assignments_open("PG1", "E9"), 0);
    EXPECT_EQ(place_assignments_read(z), 1403);
    place_assignments_close();
}

// ---------------------------------------------------------------- person assignments

TEST_P(StructureTest, PersonsOfAPlaceAndKindInAPeriod) {
    // One row for each side of each condition. With the period 2024-03-01 to 2024-03-31, an
    // assignment counts when it overlaps the period, both ends included: P2 ends on the first day
    // and is delivered, P4 ended one day earlier and is not. P6 fits by date, place and kind but
    // is left out for its PbvAwp of 3.
    pbv("P3", "2024-01-01", "NULL", "E1", "A1", 2, 1, "'S3'");
    pbv("P1", "2024-03-15", "NULL", "E1", "A1", 1, 2, "NULL");          // starts in the period
    pbv("P2", "2023-01-01", "'2024-03-01'", "E1", "A1", 1, 1, "'S2'");  // ends on its first day
    pbv("P4", "2023-01-01", "'2024-02-29'", "E1", "A1", 1, 1, "'S4'");  // ended before
    pbv("P5", "2024-04-01", "NULL", "E1", "A1", 1, 1, "'S5'");          // starts after
    pbv("P6", "2024-01-01", "NULL", "E1", "A1", 1, 3, "'S6'");          // working mode 3
    pbv("P7", "2024-01-01", "NULL", "E1", "A2", 1, 1, "'S7'");          // another kind
    pbv("P8", "2024-01-01", "NULL", "E2", "A1", 1, 1, "'S8'");          // another place

    ASSERT_EQ(place_kind_persons_open("E1", "A1", "20240301", "20240331"), 0);
    std::vector<PersonDay> got;
    PersonDay p;
    // Plg, Dat and Azk belong to the caller. The cursor fills person, place, kind, dates and modes
    // but leaves these three alone, so one record can carry them through the loop.
    p.Plg = "PG1";
    p.Dat = "20240301";
    p.Azk = 10;
    while (place_kind_persons_read(p) == 0) got.push_back(p);
    EXPECT_EQ(place_kind_persons_close(), 0);

    ASSERT_EQ(got.size(), 3u);
    // The rows come sorted by person number, although P3 was inserted first.
    EXPECT_EQ(got[0].Pnr.view(), "P1");
    EXPECT_EQ(got[0].Gvo.view(), "20240315");
    EXPECT_EQ(got[0].Gbi.view(), "");
    EXPECT_EQ(got[0].Sst.view(), "");
    EXPECT_EQ(got[0].Zrm, 1);
    EXPECT_EQ(got[0].Awp, 2);
    EXPECT_EQ(got[1].Pnr.view(), "P2");
    EXPECT_EQ(got[1].Gbi.view(), "20240301");
    EXPECT_EQ(got[1].Sst.view(), "S2");
    EXPECT_EQ(got[2].Pnr.view(), "P3");
    EXPECT_EQ(got[2].Gvo.view(), "20240101");
    EXPECT_EQ(got[2].Eso.view(), "E1");
    EXPECT_EQ(got[2].Esa.view(), "A1");
    EXPECT_EQ(got[2].Zrm, 2);
    EXPECT_EQ(got[2].Sst.view(), "S3");
    for (const auto& r : got) {
        SCOPED_TRACE(r.Pnr.str());
        EXPECT_EQ(r.Plg.view(), "PG1");
        EXPECT_EQ(r.Dat.view(), "20240301");
        EXPECT_EQ(r.Azk, 10);
    }
    // The final read, which returned 1403, did not clear the record.
    EXPECT_EQ(p.Pnr.view(), "P3");
}

TEST_P(StructureTest, OpenEndedAssignmentIsDeliveredForLaterPeriods) {
    pbv("P1", "2024-01-01", "NULL", "E1", "A1", 1, 1, "NULL");
    // A null PbvGbi means no end. The start moves from the assignment's first day to decades
    // later, and the row has to be delivered each time, with Gbi empty and not filled with some
    // far-off date.
    for (const char* start_at : {"20240101", "20250601", "20991201"}) {
        SCOPED_TRACE(start_at);
        ASSERT_EQ(place_kind_persons_open("E1", "A1", start_at, "20991231"), 0);
        PersonDay p;
        ASSERT_EQ(place_kind_persons_read(p), 0);
        EXPECT_EQ(p.Pnr.view(), "P1");
        EXPECT_EQ(p.Gbi.view(), "");
        EXPECT_EQ(place_kind_persons_read(p), 1403);
        place_kind_persons_close();
    }
}

TEST_P(StructureTest, CompletePersonRecordForADay) {
    // Two assignments of P1 that meet without a gap: the first covers 2024-02-29 as its last day,
    // the second begins on 2024-03-01. Each day must therefore find exactly one of them.
    pbv("P1", "2024-01-01", "'2024-02-29'", "E1", "A1", 1, 1, "'S1'");
    pbv("P1", "2024-03-01", "NULL", "E2", "A2", 2, 3, "NULL");
    pbv("P2", "2024-01-01", "NULL", "E1", "A9", 1, 1, "'S2'");  // no plan-group assignment
    pgz("PG1", "E1", "A1", 10, 11);
    pgz("PG1", "E2", "A2", 8, 12);

    PersonDay p;
    p.Pnr = "P1";
    p.Plg = "PG1";
    p.Dat = "20240229";
    // The result combines two tables: the day selects the person's row, which gives place, kind,
    // Sst, Zrm and Awp, and group, place and kind together then select the plan-group assignment,
    // which gives Azk and Rzk.
    ASSERT_EQ(complete_person_day(p), 0);
    EXPECT_EQ(p.Eso.view(), "E1");
    EXPECT_EQ(p.Esa.view(), "A1");
    EXPECT_EQ(p.Sst.view(), "S1");
    EXPECT_EQ(p.Zrm, 1);
    EXPECT_EQ(p.Awp, 1);
    EXPECT_EQ(p.Azk, 10);
    EXPECT_EQ(p.Rzk, 11);

    // The same record is used again, so the values of the day before have to be replaced,
    // including Sst, which goes from S1 to empty because the column is null. Awp 3 is accepted
    // here, unlike in the cursor over a place and kind.
    p.Dat = "20240301";
    ASSERT_EQ(complete_person_day(p), 0);
    EXPECT_EQ(p.Eso.view(), "E2");
    EXPECT_EQ(p.Esa.view(), "A2");
    EXPECT_EQ(p.Sst.view(), "");
    EXPECT_EQ(p.Zrm, 2);
    EXPECT_EQ(p.Awp, 3);
    EXPECT_EQ(p.Azk, 8);
    EXPECT_EQ(p.Rzk, 12);

    struct Case {
        const char* name;
        const char* pnr;
        const char* plg;
        const char* dat;
    };
    // Each case breaks one link. P2 is the telling one: a valid person assignment exists for the
    // day, but no plan-group row matches E1/A9, and half a result must not be reported.
    const Case misses[] = {
        {"before the first assignment", "P1", "PG1", "20231231"},
        {"unknown person", "P9", "PG1", "20240301"},
        {"assignment without plan-group assignment", "P2", "PG1", "20240301"},
        {"another plan group", "P1", "PG2", "20240301"},
    };
    for (const auto& c : misses) {
        SCOPED_TRACE(c.name);
        PersonDay q;
        q.Pnr = c.pnr;
        q.Plg = c.plg;
        q.Dat = c.dat;
        // All seven output fields get a marker, so a partly filled record would be noticed
        // whichever table had no match.
        q.Eso = "OLD";
        q.Esa = "OLD";
        q.Sst = "OLD";
        q.Zrm = 7;
        q.Awp = 7;
        q.Azk = 7;
        q.Rzk = 7;
        EXPECT_EQ(complete_person_day(q), 1403);
        EXPECT_EQ(q.Eso.view(), "OLD");
        EXPECT_EQ(q.Esa.view(), "OLD");
        EXPECT_EQ(q.Sst.view(), "OLD");
        EXPECT_EQ(q.Zrm, 7);
        EXPECT_EQ(q.Awp, 7);
        EXPECT_EQ(q.Azk, 7);
        EXPECT_EQ(q.Rzk, 7);
    }
}

TEST_P(StructureTest, CompletePersonRecordWithNullWorkingModeIsAnError) {
    // The insert leaves out PbvAwp and PbvZrm. A null PbvSst simply reads as empty in the tests
    // above, but a null mode has no usable value and gives a negative code, not 1403 and not a
    // silent 0.
    exec(
        "insert into Qnd710Pbv (PbvPnr, PbvGvo, PbvEso, PbvEsa) values ('P1', '2024-01-01', "
        "'E1', 'A1')");
    pgz("PG1", "E1", "A1", 10, 11);
    PersonDay p;
    p.Pnr = "P1";
    p.Plg = "PG1";
    p.Dat = "20240301";
    p.Azk = 7;
    EXPECT_LT(complete_person_day(p), 0);
    // Even though both rows exist, the failed call must not leave place or hours half filled in.
    EXPECT_EQ(p.Azk, 7);
    EXPECT_EQ(p.Eso.view(), "");
}

// ---------------------------------------------------------------- qualifications

TEST_P(StructureTest, QualificationOfAPersonOnADay) {
    exec(
        "insert into Qnd716Qzp (QzpPnr, QzpQfk, QzpVon, QzpBis) values ('P1', 'Q1', "
        "'2024-01-01', '2024-02-29')");
    exec(
        "insert into Qnd716Qzp (QzpPnr, QzpQfk, QzpVon, QzpBis) values ('P1', 'Q2', "
        "'2024-03-01', NULL)");
    struct Case {
        const char* name;
        const char* pnr;
        const char* qfk;
        const char* day;
        int32_t rc;
    };
    // Both ends of the range count: Q1 holds on 20240101 and on 20240229 and has expired on
    // 20240301. Q2 has a null end and is still held in 2099. The quote in the key must lead to an
    // ordinary miss; if it broke the statement, the code would be negative.
    const Case cases[] = {
        {"first day", "P1", "Q1", "20240101", 0},
        {"last day", "P1", "Q1", "20240229", 0},
        {"expired", "P1", "Q1", "20240301", 1403},
        {"not yet", "P1", "Q2", "20240229", 1403},
        {"open end", "P1", "Q2", "20991231", 0},
        {"another qualification", "P1", "Q3", "20240115", 1403},
        {"another person", "P2", "Q1", "20240115", 1403},
        {"quote in the key", "P1'", "Q1", "20240115", 1403},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_held_qualification(c.pnr, c.qfk, c.day), c.rc);
    }
}

TEST_P(StructureTest, QualificationsRequiredForAKind) {
    // A2 has a requirement of its own, Q3, which must stay out of the list for A1.
    exec("insert into Qnd717Qea (QeaEsa, QeaQfk) values ('A1', 'Q2')");
    exec("insert into Qnd717Qea (QeaEsa, QeaQfk) values ('A1', 'Q1')");
    exec("insert into Qnd717Qea (QeaEsa, QeaQfk) values ('A2', 'Q3')");

    ASSERT_EQ(required_qualifications_open("A1"), 0);
    std::vector<std::string> got;
    Text<5> qfk;
    while (required_qualifications_read(qfk) == 0) got.push_back(qfk.str());
    EXPECT_EQ(required_qualifications_close(), 0);
    std::sort(got.begin(), got.end());  // the statement has no order
    const std::vector<std::string> expected = {"Q1", "Q2"};
    EXPECT_EQ(got, expected);

    ASSERT_EQ(required_qualifications_open("A9"), 0);
    qfk = "kept";
    // A kind without requirements ends at the first read, and the text passed in is left alone.
    EXPECT_EQ(required_qualifications_read(qfk), 1403);
    EXPECT_EQ(qfk.view(), "kept");
    required_qualifications_close();
}

// A TEST_P body runs only for suites that are instantiated, and a derived fixture does not repeat
// the tests of its base. Each of the two classes therefore needs its own line here; without the
// second, the tests for the older table would not run.
STAFFOMAT_BOTH_BACKENDS(StructureTest);
STAFFOMAT_BOTH_BACKENDS(LegacyStructureTest);

}  // namespace
}  // namespace staffomat
