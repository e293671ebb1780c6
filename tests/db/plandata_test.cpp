/*
 * Checks reading, writing and deleting of plan rows against a real database, the whole suite once
 * per backend. Most tests store a record through the functions under test, read it back through a
 * record that holds just the key, and compare the two field by field. Raw SQL counts then confirm
 * what the table itself holds, such as NULL against blank. The bulk deletes have their own
 * fixture, which refills the table before each case and names the rows left over. Return codes are
 * part of what is checked: 0 for success, and separate codes for no match, duplicate key and no
 * session.
 */
#include "db/plandata.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "db/client.hpp"
#include "db/dialect.hpp"
#include "db/session.hpp"
#include "db_fixture.hpp"
#include "frame/clock.hpp"
#include "plan_rows.hpp"

namespace staffomat {
namespace {

// A staffing row with a distinct value in every field.
PlanRow full_row() {
    // BdpDat is not set here, because the store and update calls stamp it themselves. A test that
    // needs a different row copies this one and changes single fields.
    PlanRow r;
    r.BdpPnr = "P0000001";
    // A leap day, so the conversion between the eight-digit text and the database date is tried on
    // 29 February as well.
    r.BdpBdt = "20240229";
    r.BdpEso = "ESO1";
    r.BdpEsa = "ESA1";
    r.BdpSzv = 480;
    r.BdpSzb = 720;
    r.BdpBsz = "FR";
    r.BdpJhr = 2024;
    r.BdpMon = 2;
    r.BdpWoc = 9;
    r.BdpJwc = 2024;
    r.BdpTtp = "WT";
    r.BdpTag = 4;
    r.BdpZtv = 450;
    r.BdpZtb = 990;
    r.BdpKst = "KST-4711";
    // Blanks are data in these fields: three spaces here, and a trailing space in BdpFc2, must
    // come back unchanged and not as an empty text.
    r.BdpFc1 = "   ";
    r.BdpFc2 = "UR ";
    r.BdpFc3 = "K";
    r.BdpOso = "OSO1";
    r.BdpOsa = "OSA1";
    r.BdpOsv = 300;
    r.BdpOsb = 360;
    r.BdpOsz = "SP";
    r.BdpOsw = 2;
    r.BdpPlg = "PLG1";
    r.BdpAsw = 1;
    r.BdpAwp = 7;
    r.BdpSts = " ";
    r.BdpFnr = 1505;
    r.BdpSta = 3;
    // Apostrophe, semicolon, comment marker and double quotes would break or alter a statement
    // built by pasting text together. The row reads back equal only if the text travels as a plain
    // value.
    r.BdpTxt = "O'Hara; drop table Qnd730Bdp; -- \"quoted\"";
    r.BdpErf = "select * from Qnd730Bdp where 'a'='a'";
    r.BdpAzt = 240;
    r.BdpId1 = 1;
    r.BdpId2 = 0;
    r.BdpId3 = 1;
    r.BdpId4 = 1;
    r.BdpId5 = 0;
    r.BdpId6 = 1;
    r.BdpId7 = 0;
    r.BdpId8 = 1;
    r.BdpRnd = 42;
    // Equal to BdpSzv in this row; a test that needs the inactive copy puts BDP_INACTIVE here
    // instead.
    r.BdpAkt = 480;
    r.BdpBnr = 2;
    r.BdpPau = 30;
    r.BdpBzt = 240;
    r.BdpKos = 123.25;
    return r;
}

// Only the row key of r, as a caller fills it before a read.
PlanRow key_of(const PlanRow& r) {
    // The eight fields copied here identify a row. The others keep their initial values, so a
    // field that the read fails to fill differs from the stored row in the later comparison. A new
    // key column has to be added here too, or the reads no longer find their row.
    PlanRow k;
    k.BdpPlg = r.BdpPlg;
    k.BdpEso = r.BdpEso;
    k.BdpEsa = r.BdpEsa;
    k.BdpPnr = r.BdpPnr;
    k.BdpBdt = r.BdpBdt;
    k.BdpSzv = r.BdpSzv;
    k.BdpAsw = r.BdpAsw;
    k.BdpAkt = r.BdpAkt;
    return k;
}

// Every field but BdpDat.
void expect_same_row(const PlanRow& a, const PlanRow& b) {
    // These are EXPECT checks, so one call reports all differing fields instead of stopping at the
    // first. A new column needs its own line here, or a loss of its value goes unnoticed.
    EXPECT_EQ(a.BdpPnr.str(), b.BdpPnr.str());
    EXPECT_EQ(a.BdpBdt.str(), b.BdpBdt.str());
    EXPECT_EQ(a.BdpEso.str(), b.BdpEso.str());
    EXPECT_EQ(a.BdpEsa.str(), b.BdpEsa.str());
    EXPECT_EQ(a.BdpSzv, b.BdpSzv);
    EXPECT_EQ(a.BdpSzb, b.BdpSzb);
    EXPECT_EQ(a.BdpBsz.str(), b.BdpBsz.str());
    EXPECT_EQ(a.BdpJhr, b.BdpJhr);
    EXPECT_EQ(a.BdpMon, b.BdpMon);
    EXPECT_EQ(a.BdpWoc, b.BdpWoc);
    EXPECT_EQ(a.BdpJwc, b.BdpJwc);
    EXPECT_EQ(a.BdpTtp.str(), b.BdpTtp.str());
    EXPECT_EQ(a.BdpTag, b.BdpTag);
    EXPECT_EQ(a.BdpZtv, b.BdpZtv);
    EXPECT_EQ(a.BdpZtb, b.BdpZtb);
    EXPECT_EQ(a.BdpKst.str(), b.BdpKst.str());
    EXPECT_EQ(a.BdpFc1.str(), b.BdpFc1.str());
    EXPECT_EQ(a.BdpFc2.str(), b.BdpFc2.str());
    EXPECT_EQ(a.BdpFc3.str(), b.BdpFc3.str());
    EXPECT_EQ(a.BdpOso.str(), b.BdpOso.str());
    EXPECT_EQ(a.BdpOsa.str(), b.BdpOsa.str());
    EXPECT_EQ(a.BdpOsv, b.BdpOsv);
    EXPECT_EQ(a.BdpOsb, b.BdpOsb);
    EXPECT_EQ(a.BdpOsz.str(), b.BdpOsz.str());
    EXPECT_EQ(a.BdpOsw, b.BdpOsw);
    EXPECT_EQ(a.BdpPlg.str(), b.BdpPlg.str());
    EXPECT_EQ(a.BdpAsw, b.BdpAsw);
    EXPECT_EQ(a.BdpAwp, b.BdpAwp);
    EXPECT_EQ(a.BdpSts.str(), b.BdpSts.str());
    EXPECT_EQ(a.BdpFnr, b.BdpFnr);
    EXPECT_EQ(a.BdpSta, b.BdpSta);
    EXPECT_EQ(a.BdpTxt.str(), b.BdpTxt.str());
    EXPECT_EQ(a.BdpErf.str(), b.BdpErf.str());
    EXPECT_EQ(a.BdpAzt, b.BdpAzt);
    EXPECT_EQ(a.BdpId1, b.BdpId1);
    EXPECT_EQ(a.BdpId2, b.BdpId2);
    EXPECT_EQ(a.BdpId3, b.BdpId3);
    EXPECT_EQ(a.BdpId4, b.BdpId4);
    EXPECT_EQ(a.BdpId5, b.BdpId5);
    EXPECT_EQ(a.BdpId6, b.BdpId6);
    EXPECT_EQ(a.BdpId7, b.BdpId7);
    EXPECT_EQ(a.BdpId8, b.BdpId8);
    EXPECT_EQ(a.BdpRnd, b.BdpRnd);
    EXPECT_EQ(a.BdpAkt, b.BdpAkt);
    EXPECT_EQ(a.BdpBnr, b.BdpBnr);
    EXPECT_EQ(a.BdpPau, b.BdpPau);
    EXPECT_EQ(a.BdpBzt, b.BdpBzt);
    // Compared with the small tolerance of EXPECT_DOUBLE_EQ. The values used, 123.25 and 0.5, have
    // an exact binary form, so the round trip through the column adds no rounding of its own.
    EXPECT_DOUBLE_EQ(a.BdpKos, b.BdpKos);
}

class PlanDataTest : public test::DbTest {
  protected:
    // The clock of this process, which stamps the rows, in the records' form.
    static std::string now() { return local_timestamp(std::time(nullptr)).str(); }

    // Counts the whole table, so the totals the tests expect hold only when the table is empty at
    // the start of a test.
    long long rows() { return query_int("select count(*) from Qnd730Bdp"); }
    // The condition is pasted into the statement as it stands: text literals bring their own
    // quotes, and an apostrophe inside one is doubled.
    long long rows_where(const std::string& cond) {
        return query_int("select count(*) from Qnd730Bdp where " + cond);
    }
};

TEST_P(PlanDataTest, InsertedRowReadsBackFieldByField) {
    const PlanRow row = full_row();
    // Taken before and after the store, the two times bracket the stamp. The form has whole
    // seconds, so all three may be equal, which is why the checks below allow equality.
    const std::string before = now();
    ASSERT_EQ(store_plan_row(row), 0);
    const std::string after = now();

    // The read takes its key from the record and fills the remaining fields of that same record.
    PlanRow got = key_of(row);
    ASSERT_EQ(read_plan_row(got), 0);
    expect_same_row(got, row);
    // Asserted first because the text comparison below matches time order only for stamps of the
    // same fixed width, 14 digits.
    ASSERT_EQ(got.BdpDat.size(), 14u) << got.BdpDat.str();
    EXPECT_LE(before, got.BdpDat.str());
    EXPECT_GE(after, got.BdpDat.str());

    // Stored as a real date, the status blank as a value, not as NULL.
    EXPECT_EQ(rows_where("BdpBdt = '2024-02-29'"), 1);
    // A comparison with NULL is not true in SQL, so a count of 1 shows that a blank was really
    // stored.
    EXPECT_EQ(rows_where("BdpSts = ' '"), 1);
    EXPECT_EQ(rows_where("BdpFc1 = '   '"), 1);
}

TEST_P(PlanDataTest, EmptyTextsAreStoredAsNullAndNullsReadAsEmptyOrZero) {
    // Written with plain SQL so that the columns not named here stay without a value, independent
    // of how the store function treats empty texts.
    exec(
        "insert into Qnd730Bdp (BdpPnr, BdpBdt, BdpEso, BdpEsa, BdpSzv, BdpPlg, BdpAsw, BdpAkt)"
        " values ('P1', '2026-03-01', 'E1', 'A1', 480, 'PG1', 1, 480)");
    // Starts from a filled record on purpose: the old values, such as the long BdpTxt, must be
    // overwritten by the NULLs and not survive the read.
    PlanRow got = full_row();
    // BdpSzv 480, BdpAsw 1 and BdpAkt 480 already match the inserted row, so five key fields are
    // enough to change.
    got.BdpPnr = "P1";
    got.BdpBdt = "20260301";
    got.BdpEso = "E1";
    got.BdpEsa = "A1";
    got.BdpPlg = "PG1";
    got.BdpDat = "20000101000000";
    ASSERT_EQ(read_plan_row(got), 0);

    // Apart from the key, the expected row is a fresh record, which stands for the empty texts and
    // zeros that NULL columns must read as.
    PlanRow expected;
    expected.BdpPnr = "P1";
    expected.BdpBdt = "20260301";
    expected.BdpEso = "E1";
    expected.BdpEsa = "A1";
    expected.BdpSzv = 480;
    expected.BdpPlg = "PG1";
    expected.BdpAsw = 1;
    expected.BdpAkt = 480;
    expect_same_row(got, expected);
    EXPECT_EQ(got.BdpDat.str(), "");

    // And the other way: a record with empty texts writes NULLs.
    PlanRow sparse = expected;
    // A new person number keeps the key apart from the row inserted by hand above.
    sparse.BdpPnr = "P2";
    ASSERT_EQ(store_plan_row(sparse), 0);
    EXPECT_EQ(rows_where("BdpPnr = 'P2' and BdpTxt is null and BdpSts is null and BdpFc1 is null"),
              1);
}

TEST_P(PlanDataTest, ActiveRowAndItsInactiveCopyAreTwoRows) {
    PlanRow active = full_row();
    // The two rows share every key field except BdpAkt, 480 against BDP_INACTIVE. The differing
    // BdpSts values tell which of them a read has returned.
    active.BdpSts = "U";
    PlanRow inactive = full_row();
    inactive.BdpSts = "O";
    inactive.BdpAkt = BDP_INACTIVE;
    ASSERT_EQ(store_plan_row(active), 0);
    ASSERT_EQ(store_plan_row(inactive), 0);

    PlanRow got = key_of(active);
    ASSERT_EQ(read_plan_row(got), 0);
    EXPECT_EQ(got.BdpSts.str(), "U");
    got = key_of(inactive);
    ASSERT_EQ(read_plan_row(got), 0);
    EXPECT_EQ(got.BdpSts.str(), "O");

    // Neither is found under another active start; the record stays as it was.
    PlanRow other = key_of(active);
    // 500 matches neither stored row, while all other key fields do, so BdpAkt alone decides the
    // result.
    other.BdpAkt = 500;
    other.BdpTxt = "untouched";
    EXPECT_EQ(read_plan_row(other), db::RC_NO_DATA);
    EXPECT_EQ(other.BdpTxt.str(), "untouched");
    // key_of leaves BdpSts empty, so a "U" or "O" here would mean that a neighbouring row had
    // leaked into the record.
    EXPECT_EQ(other.BdpSts.str(), "");
}

TEST_P(PlanDataTest, UpdateSetsEveryNonKeyColumnAndTheTime) {
    const PlanRow row = full_row();
    ASSERT_EQ(store_plan_row(row), 0);
    // Sets the stored stamp far back. Without this, the stamp from the insert could fall in the
    // same second as the update and pass the time check although the update had not renewed it.
    exec("update Qnd730Bdp set BdpDat = " +
         db::dialect_for(backend()).stamp_in("'20000101000000'"));

    // The key fields stay as stored, so the update finds its row; fields not changed below must
    // come back with their old values.
    PlanRow changed = full_row();
    changed.BdpSzb = 1440;
    changed.BdpBsz = "9";
    changed.BdpJhr = 2025;
    changed.BdpTtp = "FT";
    changed.BdpZtv = 0;
    changed.BdpKst = "K;'1";
    changed.BdpFc1 = "KR ";
    changed.BdpOsw = 3;
    changed.BdpAwp = 9;
    changed.BdpSts = "M";
    changed.BdpTxt = "it's changed";
    changed.BdpId8 = 0;
    changed.BdpBnr = 5;
    changed.BdpKos = 0.5;
    const std::string before = now();
    ASSERT_EQ(update_plan_row(changed), 0);

    PlanRow got = key_of(row);
    ASSERT_EQ(read_plan_row(got), 0);
    expect_same_row(got, changed);
    EXPECT_LE(before, got.BdpDat.str());

    // The same prepared update again, now with NULLs where texts were.
    changed.BdpTxt = "";
    changed.BdpKst = "";
    changed.BdpSts = "";
    // The row now exists with texts in these columns, so this run shows that an update can also
    // take a value away.
    ASSERT_EQ(update_plan_row(changed), 0);
    got = key_of(row);
    ASSERT_EQ(read_plan_row(got), 0);
    expect_same_row(got, changed);
    // Reading back gives an empty text for NULL, so the comparison above cannot tell the two
    // apart; this count can. The row total that follows shows that neither update added a row.
    EXPECT_EQ(rows_where("BdpTxt is null and BdpKst is null and BdpSts is null"), 1);
    EXPECT_EQ(rows(), 1);
}

TEST_P(PlanDataTest, UpdateAndDeleteOfAnotherKeyTouchNothing) {
    const PlanRow row = full_row();
    ASSERT_EQ(store_plan_row(row), 0);

    // A plain function pointer is enough for the change, since the lambdas capture nothing.
    struct Case {
        const char* name;
        void (*change)(PlanRow&);
    };
    // Each case moves a single key field away from the stored row, so one missing field in the
    // where clause of update or delete is enough to make its case hit the row.
    const Case cases[] = {
        {"inactive mark instead of the active start", [](PlanRow& r) { r.BdpAkt = BDP_INACTIVE; }},
        {"next day", [](PlanRow& r) { r.BdpBdt = "20240301"; }},
        {"other plan group", [](PlanRow& r) { r.BdpPlg = "PLG2"; }},
        {"other staffing type", [](PlanRow& r) { r.BdpAsw = 2; }},
        {"other band start", [](PlanRow& r) { r.BdpSzv = 481; }},
        {"other person", [](PlanRow& r) { r.BdpPnr = "P0000002"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlanRow other = full_row();
        c.change(other);
        other.BdpTxt = "must not be written";
        // No matching row is reported as RC_NO_DATA, not as success with nothing done.
        EXPECT_EQ(update_plan_row(other), db::RC_NO_DATA);
        EXPECT_EQ(delete_plan_row(other), db::RC_NO_DATA);
        EXPECT_EQ(rows(), 1);
        // The doubled apostrophe is SQL for one, so the pattern finds the original text and proves
        // that the marker text was not written.
        EXPECT_EQ(rows_where("BdpTxt like 'O''Hara%'"), 1);
    }
}

TEST_P(PlanDataTest, DeleteRemovesOnlyTheKeyedRow) {
    PlanRow active = full_row();
    PlanRow inactive = full_row();
    inactive.BdpAkt = BDP_INACTIVE;
    inactive.BdpSts = "O";
    ASSERT_EQ(store_plan_row(active), 0);
    ASSERT_EQ(store_plan_row(inactive), 0);

    EXPECT_EQ(delete_plan_row(inactive), 0);
    EXPECT_EQ(rows(), 1);
    // 480 is the BdpAkt of the active row, so the survivor is the right one of the two.
    EXPECT_EQ(rows_where("BdpAkt = 480"), 1);
    // Deleting the same key again finds nothing, and the active row with its otherwise equal key
    // must not be taken in its place.
    EXPECT_EQ(delete_plan_row(inactive), db::RC_NO_DATA);
    EXPECT_EQ(delete_plan_row(active), 0);
    EXPECT_EQ(rows(), 0);
}

TEST_P(PlanDataTest, FailedInsertLeavesNothingBehind) {
    const PlanRow row = full_row();
    ASSERT_EQ(store_plan_row(row), 0);

    PlanRow same_key = full_row();
    same_key.BdpTxt = "second";
    // Same eight key fields with a different text: the key decides, and the first row keeps its
    // content.
    EXPECT_EQ(store_plan_row(same_key), db::RC_UNIQUE);

    PlanRow no_kind = full_row();
    // With its own person number this row cannot fail as a duplicate, so the failure must come
    // from the empty BdpEsa, which belongs to the key. The check accepts any negative code.
    no_kind.BdpPnr = "P0000009";
    no_kind.BdpEsa = "";
    EXPECT_LT(store_plan_row(no_kind), 0);

    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(rows_where("BdpTxt = 'second'"), 0);

    // The session goes on: the next write commits.
    PlanRow next = full_row();
    next.BdpPnr = "P0000003";
    EXPECT_EQ(store_plan_row(next), 0);
    EXPECT_EQ(rows(), 2);
}

TEST_P(PlanDataTest, OperationsWithoutSessionFailAndLeaveTheRecord) {
    db_disconnect();
    PlanRow rec = full_row();
    EXPECT_EQ(store_plan_row(rec), db::RC_NOT_CONNECTED);
    EXPECT_EQ(read_plan_row(rec), db::RC_NOT_CONNECTED);
    // The refused read must leave the filled record alone, unlike a successful one, which would
    // overwrite it.
    expect_same_row(rec, full_row());
    EXPECT_EQ(delete_group_plan_rows("PLG1", "20240101", "20241231"), db::RC_NOT_CONNECTED);
}

// The server gets statistics that know the rows just written; SQLite is
// left without any (its planner would change its choices with them).
TEST_P(PlanDataTest, StatisticsRefreshAnalysesThePlanTablesOnTheServerOnly) {
    for (const char* pnr : {"P1", "P2", "P3"})
        ASSERT_EQ(store_plan_row(test::plan_row_key(pnr, "20260302", "PG1", "E1", 480)), 0);
    EXPECT_EQ(refresh_plan_statistics(), 0);
    if (backend() == db::Backend::sqlite) {
        // SQLite creates sqlite_stat1 when ANALYZE first runs, so its absence shows that no
        // analysis took place.
        EXPECT_EQ(query_int("select count(*) from sqlite_master where name = 'sqlite_stat1'"), 0);
        return;
    }
    // PostgreSQL folds unquoted names to lower case, so the catalog lists the tables in this
    // spelling.
    for (const char* table : {"qnd730bdp", "qnd725bsm"}) {
        SCOPED_TRACE(table);
        // reltuples is the planner's row estimate, which ANALYZE sets: 3 for the rows stored
        // above, 0 for the table left empty. The schema condition keeps out tables of the same
        // name elsewhere in the database.
        EXPECT_EQ(query_int(std::string("select CAST(reltuples AS integer) from pg_class where "
                                        "relnamespace = current_schema()::regnamespace and "
                                        "relname = '") +
                            table + "'"),
                  table == std::string("qnd730bdp") ? 3 : 0);
    }
    // Reached on the server alone, since the SQLite branch has returned by now.
    db_disconnect();
    EXPECT_EQ(refresh_plan_statistics(), db::RC_NOT_CONNECTED);
}

// Rows of two plan groups around March 2026, named by their person number.
class PlanDataDeleteTest : public PlanDataTest {
  protected:
    struct Seed {
        const char* pnr;
        const char* plg;
        const char* eso;
        const char* esa;
        const char* bdt;
        const char* sts;
    };

    // Empties the table first, because the cases run one after another in the same test and each
    // needs the full set of nine rows.
    void seed() {
        exec("delete from Qnd730Bdp");
        // R1 and R7 lie one day outside March, R2 and R5 on its first and last day, and R8 is in
        // another plan group. Statuses " " and "D" fall to the deletes of generated rows, while
        // "O", "U" and "M" are spared.
        const Seed seeds[] = {
            {"R1", "PG1", "E1", "A1", "20260228", " "}, {"R2", "PG1", "E1", "A1", "20260301", "D"},
            {"R3", "PG1", "E1", "A2", "20260301", "O"}, {"R4", "PG1", "E2", "A1", "20260301", "U"},
            {"R5", "PG1", "E2", "A1", "20260331", "M"}, {"R6", "PG1", "E1", "A2", "20260331", " "},
            {"R7", "PG1", "E2", "A2", "20260401", " "}, {"R8", "PG2", "E1", "A1", "20260301", " "},
            {"R9", "PG1", "E2", "A1", "20260315", " "},
        };
        for (const Seed& s : seeds) {
            PlanRow r = full_row();
            r.BdpPnr = s.pnr;
            r.BdpPlg = s.plg;
            r.BdpEso = s.eso;
            r.BdpEsa = s.esa;
            r.BdpBdt = s.bdt;
            r.BdpSts = s.sts;
            if (r.BdpSts == "O") r.BdpAkt = BDP_INACTIVE;
            // A failed ASSERT leaves this function but not the calling test, which then goes on
            // with fewer rows; the person number in the message tells where the seeding stopped.
            ASSERT_EQ(store_plan_row(r), 0) << s.pnr;
        }
    }

    // Lists the surviving rows in rising order with single spaces, for example "R1 R7 R8", so one
    // text comparison shows both missing and surplus rows.
    std::string remaining() {
        std::string left;
        for (int i = 1; i <= 9; ++i) {
            const std::string pnr = "R" + std::to_string(i);
            if (rows_where("BdpPnr = '" + pnr + "'") == 1) left += (left.empty() ? "" : " ") + pnr;
        }
        return left;
    }
};

TEST_P(PlanDataDeleteTest, BulkDeletesRemoveTheirRowsOfThePeriod) {
    struct Case {
        const char* name;
        int32_t (*run)();
        int32_t status;
        const char* left;
    };
    // Both ends of a period count. For PG1 in March, R2 to R6 and R9 go. Restricted to generated
    // rows, R2, R6 and R9 go; with place E1 just R2 and R6, and with kind A1 just R2. In the
    // moved-rows case R4 has status "U" and R9 lies one day past the end, so nothing matches.
    const Case cases[] = {
        {"plan group, every status",
         [] { return delete_group_plan_rows("PG1", "20260301", "20260331"); }, 0, "R1 R7 R8"},
        {"plan group, generated rows only",
         [] { return delete_group_generated_rows("PG1", "20260301", "20260331"); }, 0,
         "R1 R3 R4 R5 R7 R8"},
        {"place, generated rows only",
         [] { return delete_place_generated_rows("PG1", "E1", "20260301", "20260331"); }, 0,
         "R1 R3 R4 R5 R7 R8 R9"},
        {"place and kind, generated rows only",
         [] { return delete_kind_generated_rows("PG1", "E1", "A1", "20260301", "20260331"); }, 0,
         "R1 R3 R4 R5 R6 R7 R8 R9"},
        {"one-day period", [] { return delete_group_plan_rows("PG1", "20260331", "20260331"); }, 0,
         "R1 R2 R3 R4 R7 R8 R9"},
        {"unknown plan group", [] { return delete_group_plan_rows("PG3", "20260301", "20260331"); },
         db::RC_NO_DATA, "R1 R2 R3 R4 R5 R6 R7 R8 R9"},
        {"only moved rows in the scope",
         [] { return delete_kind_generated_rows("PG1", "E2", "A1", "20260301", "20260314"); },
         db::RC_NO_DATA, "R1 R2 R3 R4 R5 R6 R7 R8 R9"},
        {"reversed period", [] { return delete_group_plan_rows("PG1", "20260331", "20260301"); },
         db::RC_NO_DATA, "R1 R2 R3 R4 R5 R6 R7 R8 R9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seed();
        EXPECT_EQ(c.run(), c.status);
        EXPECT_EQ(remaining(), c.left);
    }
}

STAFFOMAT_BOTH_BACKENDS(PlanDataTest);
// A parameterised suite needs its own instantiation, even when its fixture derives from one that
// already has it.
STAFFOMAT_BOTH_BACKENDS(PlanDataDeleteTest);

}  // namespace
}  // namespace staffomat
