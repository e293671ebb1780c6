/*
 * Runs the plan-data cursors, the day count, the day's minutes and the band totals against rows
 * stored in the test database, once per backend. A test builds its rows from one base staffing,
 * changes the field a condition should notice, stores them and compares what comes back. Cursors
 * are driven in the order open, read until RC_NO_DATA, close, and the reads write into a record
 * the caller owns, so tests also check what a read leaves untouched. The band helpers must
 * describe the same band as the base staffing, or the band queries would match nothing.
 */
#include "db/plandata_cursors.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "db/client.hpp"
#include "db/plandata.hpp"
#include "db/session.hpp"
#include "db_fixture.hpp"
#include "plan_rows.hpp"

namespace staffomat {
namespace {

constexpr const char* kDay = "20260302";

// A staffing row of person pnr in the band PG1/E1/A1 480-720, type 1, on kDay:
// active, planned by the system, without day codes, working exactly the band.
PlanRow staffing(const char* pnr) {
    PlanRow r = test::planned_staffing(pnr, kDay, "PG1", "E1", 480, 720);
    r.BdpBsz = "FR";
    // The apostrophe, semicolon and double quotes would break a statement that pasted the text in
    // unquoted. The band candidates test reads the text back and expects it unchanged.
    r.BdpTxt = "it's; a \"row\"";
    return r;
}

// Must agree field by field with the row staffing() builds. If one of the two changes alone, the
// candidates cursor finds no row.
StaffingSum band_of_staffing() {
    StaffingSum b;
    b.BsmPlg = "PG1";
    b.BsmEso = "E1";
    b.BsmEsa = "A1";
    b.BsmBdt = kDay;
    b.BsmSzv = 480;
    b.BsmSzb = 720;
    b.BsmAsw = 1;
    return b;
}

// The same band as band_of_staffing(), in the type that the totals and the cursor for rows without
// cost take. Only the key is set here; the tests that care about the output fields preset those
// themselves.
BandTotals band_sum() {
    BandTotals b;
    b.date = kDay;
    b.plan_group = "PG1";
    b.place = "E1";
    b.kind = "A1";
    b.staffing_type = 1;
    b.band_start = 480;
    b.band_end = 720;
    return b;
}

// Reads a cursor to its end; each delivered row as "person/day/band start".
template <class Read>
std::vector<std::string> read_all(Read read, PlanRow& rec) {
    std::vector<std::string> got;
    int32_t rc = 0;
    while ((rc = read(rec)) == 0)
        got.push_back(rec.BdpPnr.str() + "/" + rec.BdpBdt.str() + "/" + std::to_string(rec.BdpSzv));
    // The loop ends on any non-zero code, so this tells a regular end from a database error that
    // would otherwise look like a short result. The record is the caller's, which lets a test
    // inspect it after the end.
    EXPECT_EQ(rc, db::RC_NO_DATA);
    return got;
}

// Keeps the part before the first slash: "GOOD3/20260302/480" becomes "GOOD3".
std::vector<std::string> persons(const std::vector<std::string>& rows) {
    std::vector<std::string> p;
    for (const auto& r : rows) p.push_back(r.substr(0, r.find('/')));
    return p;
}

// Works on a copy, for results whose order a test does not want to fix.
std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

using Strings = std::vector<std::string>;

class PlanDataCursorTest : public test::DbTest {
  protected:
    // ASSERT_EQ leaves only the function it stands in. After a failed store the test is marked as
    // failed but goes on with its next statement.
    void insert(const PlanRow& r) { ASSERT_EQ(store_plan_row(r), 0) << r.BdpPnr.str(); }
};

// The three GOOD rows differ from the base only in BdpRnd, and each later row breaks a condition
// of the cursor. Ascending BdpRnd 10, 30, 50 gives GOOD2, GOOD3, GOOD1, which is neither the order
// of insertion nor that of the names.
TEST_P(PlanDataCursorTest, BandPersonsCursorDeliversOnlyPlannedCandidatesInRandomOrder) {
    auto add = [&](const char* pnr, auto change) {
        PlanRow r = staffing(pnr);
        change(r);
        insert(r);
    };
    add("GOOD1", [](PlanRow& r) { r.BdpRnd = 50; });
    add("GOOD2", [](PlanRow& r) { r.BdpRnd = 10; });
    add("GOOD3", [](PlanRow& r) { r.BdpRnd = 30; });
    add("U", [](PlanRow& r) { r.BdpSts = "U"; });
    add("M", [](PlanRow& r) { r.BdpSts = "M"; });
    add("D", [](PlanRow& r) { r.BdpSts = "D"; });
    add("O", [](PlanRow& r) {
        r.BdpSts = "O";
        r.BdpAkt = BDP_INACTIVE;
    });
    add("INAKT", [](PlanRow& r) { r.BdpAkt = BDP_INACTIVE; });
    add("STA1", [](PlanRow& r) { r.BdpSta = 1; });
    add("FC1", [](PlanRow& r) { r.BdpFc1 = "UR "; });
    add("FC2", [](PlanRow& r) { r.BdpFc2 = "K"; });
    add("FC3", [](PlanRow& r) { r.BdpFc3 = "KR "; });
    // An empty code is not the same as the base row's code: this row is not among the expected
    // persons.
    add("NOFC", [](PlanRow& r) { r.BdpFc1 = ""; });
    add("ASW2", [](PlanRow& r) { r.BdpAsw = 2; });
    // An active row carries its start in BdpAkt, so both move together. The row stays active and
    // drops out for its start alone.
    add("SZV", [](PlanRow& r) {
        r.BdpSzv = 481;
        r.BdpAkt = 481;
    });
    add("DAY", [](PlanRow& r) { r.BdpBdt = "20260303"; });
    add("ESA", [](PlanRow& r) { r.BdpEsa = "A2"; });
    add("PLG", [](PlanRow& r) { r.BdpPlg = "PG2"; });

    ASSERT_EQ(band_candidates_open(band_of_staffing()), 0);
    PlanRow rec;
    ASSERT_EQ(band_candidates_read(rec), 0);
    EXPECT_EQ(rec.BdpPnr.str(), "GOOD2");
    EXPECT_EQ(rec.BdpTxt.str(), "it's; a \"row\"");
    EXPECT_EQ(rec.BdpDat.size(), 14u);
    // The first row has already been read above, so the helper collects only the remaining two.
    EXPECT_EQ(persons(read_all(band_candidates_read, rec)), (Strings{"GOOD3", "GOOD1"}));
    // A finished cursor keeps the record as the last row left it.
    EXPECT_EQ(band_candidates_read(rec), db::RC_NO_DATA);
    EXPECT_EQ(rec.BdpPnr.str(), "GOOD1");
    EXPECT_EQ(band_candidates_close(), 0);
}

// Person P1 on kDay: active rows, a moved pair, a placeholder, an inactive row.
class PersonDayCursorTest : public PlanDataCursorTest {
  protected:
    void SetUp() override {
        PlanDataCursorTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function. Without this check
        // the rows below would be stored on a fixture that did not come up.
        if (HasFatalFailure()) return;
        auto add = [&](int szv, const char* esa, const char* sts, int akt, int osv) {
            PlanRow r = staffing("P1");
            r.BdpSzv = szv;
            r.BdpEsa = esa;
            r.BdpSts = sts;
            r.BdpAkt = akt;
            r.BdpOsv = osv;
            insert(r);
        };
        add(600, "A1", " ", 600, 0);
        // This row and the next share the start 480 and are stored with the larger BdpOsv first,
        // so 700 before 100. Only a cursor that sorts by BdpOsv after the start turns them round.
        add(480, "A2", "U", 480, 700);
        add(480, "A1", " ", 480, 100);
        add(300, "A1", "O", BDP_INACTIVE, 480);
        add(200, "A1", "D", 200, 0);
        add(900, "A1", " ", BDP_INACTIVE, 0);
        // The two rows below fit in all but person or day. They show up in a result if a query
        // loses one of these conditions.
        PlanRow other_person = staffing("P2");
        insert(other_person);
        PlanRow other_day = staffing("P1");
        other_day.BdpBdt = "20260303";
        insert(other_day);
    }

    // Band start and esa of each delivered row, to see the order.
    template <class Read>
    Strings bands(Read read) {
        Strings got;
        PlanRow rec;
        // These cursors do not deliver BdpDat. The mark would be overwritten if a read touched the
        // field, and it is checked after each row.
        rec.BdpDat = "KEEP";
        int32_t rc = 0;
        while ((rc = read(rec)) == 0) {
            got.push_back(std::to_string(rec.BdpSzv) + rec.BdpEsa.str());
            EXPECT_EQ(rec.BdpDat.str(), "KEEP");
        }
        EXPECT_EQ(rc, db::RC_NO_DATA);
        return got;
    }
};

// Of the six rows of the day, 300 and 900 are inactive and 200 is a placeholder with status D,
// although active. The two at 480 follow BdpOsv, 100 before 700.
TEST_P(PersonDayCursorTest, PersonDayCursorDeliversTheActiveStaffingsByStartAndOtherSide) {
    ASSERT_EQ(day_staffings_open("P1", kDay), 0);
    EXPECT_EQ(bands(day_staffings_read), (Strings{"480A1", "480A2", "600A1"}));
    EXPECT_EQ(day_staffings_close(), 0);
}

TEST_P(PersonDayCursorTest, PersonBandsCursorDeliversEveryRowButThePlaceholder) {
    ASSERT_EQ(day_rows_open("P1", kDay), 0);
    Strings got = bands(day_rows_read);
    // Has to be an ASSERT, since the lines below index up to got[4]. Five is the six rows of the
    // day less the placeholder at 200; the inactive ones at 300 and 900 are included.
    ASSERT_EQ(got.size(), 5u);
    // Rows with the same start come in either order.
    EXPECT_EQ(got[0], "300A1");
    EXPECT_EQ(sorted({got[1], got[2]}), (Strings{"480A1", "480A2"}));
    EXPECT_EQ(got[3], "600A1");
    EXPECT_EQ(got[4], "900A1");
    EXPECT_EQ(day_rows_close(), 0);
}

TEST_P(PersonDayCursorTest, PersonDayCountCountsActiveAndInactiveButNotOAndD) {
    // Starts at a value no count can have, so that the result proves the call wrote it. The four
    // are 600, both at 480 and the inactive 900; 300 has status O and 200 has status D.
    int32_t count = -1;
    EXPECT_EQ(count_day_rows("P1", kDay, count), 0);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(count_day_rows("P9", kDay, count), 0);
    EXPECT_EQ(count, 0);
}

TEST_P(PersonDayCursorTest, GrossDayWorkingTimeSumsTheActiveRowsMinutes) {
    // Gives each row minutes that reveal its start, also those of P2 and of the next day. A row
    // wrongly included changes the sum: the inactive 300 would add 30, for instance.
    exec("update Qnd730Bdp set BdpAzt = BdpSzv / 10");
    PersonDay pnr;
    pnr.Pnr = "P1";
    pnr.Dat = kDay;
    pnr.day_work_minutes = -5;
    ASSERT_EQ(fill_day_work_minutes(pnr), 0);
    // 600, 480 (two), 200 ("D" is active too); 300 and 900 are inactive.
    EXPECT_EQ(pnr.day_work_minutes, 60 + 48 + 48 + 20);

    // A day without rows is a success with 0 minutes, not RC_NO_DATA, and the old value is
    // replaced.
    pnr.Dat = "20260304";
    pnr.day_work_minutes = -5;
    ASSERT_EQ(fill_day_work_minutes(pnr), 0);
    EXPECT_EQ(pnr.day_work_minutes, 0);
}

TEST_P(PlanDataCursorTest, StatusCursorsSelectTheirScopeAndPeriod) {
    auto add = [&](const char* pnr, const char* eso, const char* esa, const char* bdt,
                   const char* sts, const char* plg) {
        PlanRow r = staffing(pnr);
        r.BdpPlg = plg;
        r.BdpEso = eso;
        r.BdpEsa = esa;
        r.BdpBdt = bdt;
        r.BdpSts = sts;
        // The status cursors do not ask whether a row is active: R6 has status U, is inactive and
        // is still expected.
        r.BdpAkt = BDP_INACTIVE;
        insert(r);
    };
    // R1 and R3 lie on the first and last day of the period and must be found, as both bounds are
    // included. R4 and R5 lie one day outside, R6 has another status and R7 another plan group.
    add("R1", "E1", "A1", "20260301", "O", "PG1");
    add("R2", "E1", "A2", "20260315", "O", "PG1");
    add("R3", "E2", "A1", "20260331", "O", "PG1");
    add("R4", "E1", "A1", "20260401", "O", "PG1");
    add("R5", "E1", "A1", "20260228", "O", "PG1");
    add("R6", "E1", "A1", "20260310", "U", "PG1");
    add("R7", "E1", "A1", "20260310", "O", "PG2");

    struct Case {
        const char* name;
        // Plain function pointers suffice because the lambdas capture nothing; the arguments of
        // each open are written inside its lambda.
        int32_t (*open)();
        int32_t (*read)(PlanRow&);
        int32_t (*close)();
        Strings persons;
    };
    const Case cases[] = {
        {"plan group",
         [] { return group_status_rows_open("PG1", "20260301", "20260331", "O"); },
         group_status_rows_read,
         group_status_rows_close,
         {"R1", "R2", "R3"}},
        {"place",
         [] { return place_status_rows_open("PG1", "E1", "20260301", "20260331", "O"); },
         place_status_rows_read,
         place_status_rows_close,
         {"R1", "R2"}},
        {"place and kind",
         [] { return kind_status_rows_open("PG1", "E1", "A1", "20260301", "20260331", "O"); },
         kind_status_rows_read,
         kind_status_rows_close,
         {"R1"}},
        {"other status",
         [] { return group_status_rows_open("PG1", "20260301", "20260331", "U"); },
         group_status_rows_read,
         group_status_rows_close,
         {"R6"}},
        {"no row",
         [] { return group_status_rows_open("PG1", "20260301", "20260331", "M"); },
         group_status_rows_read,
         group_status_rows_close,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.open(), 0);
        PlanRow rec;
        rec.BdpDat = "KEEP";
        EXPECT_EQ(sorted(persons(read_all(c.read, rec))), c.persons);
        EXPECT_EQ(rec.BdpDat.str(), "KEEP");
        EXPECT_EQ(c.close(), 0);
    }
}

TEST_P(PlanDataCursorTest, CursorDeliversTheRowsOfItsOpenWhileTheTableChanges) {
    for (const char* pnr : {"R1", "R2", "R3"}) {
        PlanRow r = staffing(pnr);
        r.BdpSts = "O";
        r.BdpAkt = BDP_INACTIVE;
        insert(r);
    }
    std::string status = "O";
    ASSERT_EQ(group_status_rows_open("PG1", kDay, kDay, status), 0);
    // Changed after the open on purpose: the reads must go on with the status given at the open,
    // not look at the caller's variable again.
    status = "U";

    Strings got;
    PlanRow rec;
    while (group_status_rows_read(rec) == 0) {
        got.push_back(rec.BdpPnr.str());
        // What the deletion of plan data does: each row is undone and committed.
        rec.BdpAkt = BDP_INACTIVE;
        EXPECT_EQ(delete_plan_row(rec), 0);
        // The newcomer meets the cursor's conditions on plan group, day and status. If the cursor
        // saw it, it would turn up in the result and cause yet another newcomer in turn.
        PlanRow newcomer = staffing(("N" + rec.BdpPnr.str()).c_str());
        newcomer.BdpSts = "O";
        EXPECT_EQ(store_plan_row(newcomer), 0);
    }
    EXPECT_EQ(group_status_rows_close(), 0);
    EXPECT_EQ(sorted(got), (Strings{"R1", "R2", "R3"}));
    // The newcomers are called NR1 to NR3 and do not match the pattern, so 0 means that the
    // deletions took effect while the cursor was open.
    EXPECT_EQ(query_int("select count(*) from Qnd730Bdp where BdpPnr like 'R%'"), 0);
}

// The days cover the end of February in a leap year and in a common year, and the turn of the
// year. Counting on the digits would fail here: 20240301 less 1 is 20240300, while the day before
// is 20240229.
TEST_P(PlanDataCursorTest, NeighbourDaysCursorSpansTheDayBeforeAndAfterAcrossCalendarEnds) {
    for (const char* day : {"20240228", "20240229", "20240301", "20260228", "20260301", "20261231",
                            "20270101", "20270102"}) {
        PlanRow r = staffing("P1");
        r.BdpBdt = day;
        insert(r);
    }
    struct Case {
        const char* day;
        Strings days;
    };
    const Case cases[] = {
        {"20240301", {"20240229", "20240301"}}, {"20240229", {"20240228", "20240229", "20240301"}},
        {"20260301", {"20260228", "20260301"}}, {"20270101", {"20261231", "20270101", "20270102"}},
        {"20261231", {"20261231", "20270101"}}, {"20250615", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        PersonDay pnr;
        pnr.Pnr = "P1";
        pnr.Dat = c.day;
        ASSERT_EQ(neighbour_rows_open(pnr), 0);
        Strings days;
        PlanRow rec;
        while (neighbour_rows_read(rec) == 0) days.push_back(rec.BdpBdt.str());
        // Compared unsorted, so the order by day is part of the check.
        EXPECT_EQ(days, c.days);
        EXPECT_EQ(neighbour_rows_close(), 0);
    }
}

TEST_P(PlanDataCursorTest, NeighbourDaysCursorSkipsRowsWithCodesPlaceholdersAndMovedFrom) {
    auto add = [&](const char* pnr, const char* esa, auto change) {
        PlanRow r = staffing(pnr);
        r.BdpEsa = esa;
        change(r);
        insert(r);
    };
    // Stored first but expected last: the rows come by day and then by BdpAkt, which gives 900 on
    // 1 March, then 480 and 600 on 2 March.
    add("P1", "A1", [](PlanRow& r) {
        r.BdpSzv = 600;
        r.BdpAkt = 600;
    });
    add("P1", "A2", [](PlanRow& r) { r.BdpSts = "U"; });
    add("P1", "A3", [](PlanRow& r) {
        r.BdpBdt = "20260301";
        r.BdpSzv = 900;
        r.BdpAkt = 900;
    });
    // Still active, so it is the status D that keeps it out, not BdpAkt.
    add("P1", "A4", [](PlanRow& r) { r.BdpSts = "D"; });
    add("P1", "A5", [](PlanRow& r) {
        r.BdpSts = "O";
        r.BdpAkt = BDP_INACTIVE;
    });
    add("P1", "A6", [](PlanRow& r) { r.BdpAkt = BDP_INACTIVE; });
    add("P1", "A7", [](PlanRow& r) { r.BdpFc1 = "UR "; });
    add("P1", "A8", [](PlanRow& r) { r.BdpFc2 = "K  "; });
    add("P1", "A9", [](PlanRow& r) { r.BdpFc3 = "K  "; });
    add("P2", "A1", [](PlanRow&) {});

    PersonDay pnr;
    pnr.Pnr = "P1";
    pnr.Dat = kDay;
    ASSERT_EQ(neighbour_rows_open(pnr), 0);
    Strings got;
    PlanRow rec;
    while (neighbour_rows_read(rec) == 0) {
        got.push_back(rec.BdpBdt.str() + "/" + std::to_string(rec.BdpAkt) + rec.BdpEsa.str());
        // Unlike the cursors of one person's day, this one does fill BdpDat, with 14 characters.
        EXPECT_EQ(rec.BdpDat.size(), 14u);
    }
    EXPECT_EQ(neighbour_rows_close(), 0);
    EXPECT_EQ(got, (Strings{"20260301/900A3", "20260302/480A2", "20260302/600A1"}));
}

TEST_P(PlanDataCursorTest, BandRowsWithoutCostCursorDeliversTheBandsActiveRowsWithoutCostByPerson) {
    auto add = [&](const char* pnr, auto change) {
        PlanRow r = staffing(pnr);
        change(r);
        insert(r);
    };
    // Stored out of order, to show the sorting by person. Neither the placeholder status of P1 nor
    // the day code of P2 keeps a row out; the smallest cost, an inactive row or another staffing
    // type does.
    add("P3", [](PlanRow&) {});
    add("P1", [](PlanRow& r) { r.BdpSts = "D"; });
    add("P2", [](PlanRow& r) {
        r.BdpSts = "U";
        r.BdpFc1 = "UR ";
    });
    add("COST", [](PlanRow& r) { r.BdpKos = 0.01; });
    add("INAKT", [](PlanRow& r) { r.BdpAkt = BDP_INACTIVE; });
    add("OTHER", [](PlanRow& r) { r.BdpAsw = 3; });

    ASSERT_EQ(band_rows_without_cost_open(band_sum()), 0);
    PlanRow rec;
    EXPECT_EQ(persons(read_all(band_rows_without_cost_read, rec)), (Strings{"P1", "P2", "P3"}));
    EXPECT_EQ(band_rows_without_cost_close(), 0);
}

TEST_P(PlanDataCursorTest, CorrectionDaysCursorDeliversEachDayOnceAscending) {
    auto add = [&](const char* pnr, const char* bdt, const char* sts, int szv) {
        PlanRow r = staffing(pnr);
        r.BdpBdt = bdt;
        r.BdpSts = sts;
        r.BdpSzv = szv;
        r.BdpAkt = szv;
        insert(r);
    };
    add("P1", "20260331", "M", 480);
    add("P1", "20260305", "M", 480);
    // A second row on 5 March at another start. The day must still be delivered once.
    add("P1", "20260305", "M", 600);
    add("P1", "20260301", "M", 480);
    add("P1", "20260303", "U", 480);
    add("P1", "20260401", "M", 480);
    add("P1", "20260228", "M", 480);
    add("P2", "20260302", "M", 480);

    ASSERT_EQ(correction_days_open("P1", "20260301", "20260331", "M"), 0);
    Strings days;
    Text<8> day;
    int32_t rc = 0;
    while ((rc = correction_days_read(day)) == 0) days.push_back(day.str());
    EXPECT_EQ(rc, db::RC_NO_DATA);
    // The read that reports the end leaves the last delivered day in place.
    EXPECT_EQ(day.str(), "20260331");
    EXPECT_EQ(correction_days_close(), 0);
    EXPECT_EQ(days, (Strings{"20260301", "20260305", "20260331"}));
}

TEST_P(PlanDataCursorTest, FillBssInfoOfAnEmptyBandIsAllZero) {
    BandTotals b = band_sum();
    // Values that neither a count nor a sum of this band can have, so the zeros below must have
    // been written by the call.
    b.full_count = b.partial_count = b.total_count = b.moved_count = b.cost_count = -1;
    b.whole_day_count = b.morning_count = b.afternoon_count = -1;
    for (int32_t& s : b.id_sum) s = -1;
    b.free_cost = b.cost_without_m = -1.0;
    ASSERT_EQ(fill_band_totals(b), 0);
    for (int32_t v : {b.full_count, b.partial_count, b.total_count, b.moved_count, b.cost_count,
                      b.whole_day_count, b.morning_count, b.afternoon_count})
        EXPECT_EQ(v, 0);
    for (int32_t s : b.id_sum) EXPECT_EQ(s, 0);
    EXPECT_EQ(b.free_cost, 0.0);
    EXPECT_EQ(b.cost_without_m, 0.0);
}

// One band with a row of every kind fill_band_totals tells apart.
class BandSumTest : public PlanDataCursorTest {
  protected:
    void add(const char* pnr, const char* sts, int ztv, int ztb, const char* fc1, const char* fc2,
             const char* fc3, double kos, int id) {
        PlanRow r = staffing(pnr);
        r.BdpSts = sts;
        if (r.BdpSts == "O") r.BdpAkt = BDP_INACTIVE;
        r.BdpZtv = ztv;
        r.BdpZtb = ztb;
        r.BdpFc1 = fc1;
        r.BdpFc2 = fc2;
        r.BdpFc3 = fc3;
        r.BdpKos = kos;
        // BdpId1 is 1 in each counted row, so its sum is the number of rows summed. The BdpId2
        // values are distinct primes, which makes it easier to see from a wrong sum which row was
        // missed or added.
        r.BdpId1 = 1;
        r.BdpId2 = id;
        insert(r);
    }

    void SetUp() override {
        PlanDataCursorTest::SetUp();
        if (HasFatalFailure()) return;
        add("FULL", " ", 480, 720, "   ", "   ", "   ", 10.0, 3);
        add("MOVED", "U", 480, 720, "   ", "   ", "   ", 0.0, 5);
        // Same start as the band, other end: partial.
        add("PART", " ", 480, 700, "UR ", "   ", "   ", 5.0, 7);
        add("CORR", "M", 500, 720, "   ", "K  ", "   ", 7.0, 11);
        add("FROM", "O", 480, 720, "   ", "   ", "KR ", 20.0, 13);
        // Has all three day codes and a cost of 100 but status D. It must not appear in any total,
        // and if it did, several would be off at once.
        add("PLACE", "D", 480, 720, "UR ", "K  ", "KR ", 100.0, 17);
        // Inactive but planned: fill_band_totals does not ask for BdpAkt.
        PlanRow inactive = staffing("INAKT");
        inactive.BdpAkt = BDP_INACTIVE;
        inactive.BdpFc3 = "KR ";
        inactive.BdpKos = 3.0;
        inactive.BdpId1 = 1;
        inactive.BdpId2 = 19;
        insert(inactive);
        // Differs from the band in its staffing type. Its cost of 1000 would stand out in the cost
        // totals.
        PlanRow other = staffing("OTHER");
        other.BdpAsw = 2;
        other.BdpKos = 1000.0;
        insert(other);
    }
};

TEST_P(BandSumTest, FillBssInfoCountsAndSumsTheBand) {
    BandTotals b = band_sum();
    ASSERT_EQ(fill_band_totals(b), 0);
    EXPECT_EQ(b.moved_count, 2);    // MOVED, CORR
    EXPECT_EQ(b.full_count, 3);     // FULL, MOVED, INAKT
    EXPECT_EQ(b.partial_count, 2);  // PART, CORR
    EXPECT_EQ(b.total_count, 5);
    EXPECT_EQ(b.whole_day_count, 1);                        // PART
    EXPECT_EQ(b.morning_count, 1);                          // CORR
    EXPECT_EQ(b.afternoon_count, 1);                        // INAKT, not FROM
    // Only rows without a day code count here: 10 from FULL and 0 from MOVED. INAKT costs 3 but
    // has a code in BdpFc3.
    EXPECT_DOUBLE_EQ(b.free_cost, 10.0);                    // FULL, MOVED
    EXPECT_DOUBLE_EQ(b.cost_without_m, 10 + 5 + 20 + 3.0);  // with FROM, without CORR
    // MOVED is missing because its cost is 0. FROM costs 20 and enters the sum above, but is not
    // counted here.
    EXPECT_EQ(b.cost_count, 4);                             // FULL, PART, CORR, INAKT
    EXPECT_EQ(b.id_sum[0], 5);
    // Sums to 45; FROM with 13 and PLACE with 17 are left out.
    EXPECT_EQ(b.id_sum[1], 3 + 5 + 7 + 11 + 19);
    for (int i = 2; i < 8; ++i) EXPECT_EQ(b.id_sum[i], 0) << i;
}

TEST_P(BandSumTest, FillBssInfoStopsAtAFailingStepWithZeroIndicatorSums) {
    // An indicator sum beyond what the backend sums without overflow (SQLite
    // 64-bit, PostgreSQL 32-bit into the record) makes the indicator step fail.
    const char* big = backend() == db::Backend::sqlite ? "9223372036854775807" : "2000000000";
    // Two rows are needed, as either value fits on its own. On PostgreSQL the sum is 4000000000,
    // above the 32-bit maximum of 2147483647; on SQLite the sum leaves the 64-bit range.
    exec(std::string("update Qnd730Bdp set BdpId5 = ") + big + " where BdpPnr in ('FULL', 'PART')");
    BandTotals b = band_sum();
    for (int32_t& s : b.id_sum) s = -1;
    b.cost_count = -7;
    EXPECT_LT(fill_band_totals(b), 0);
    // The steps before the indicator sums have already stored their results, and these stay
    // despite the failure. The cost is 10 + 5 + 20 + 3 = 38, as in the test above.
    EXPECT_EQ(b.moved_count, 2);
    EXPECT_EQ(b.total_count, 5);
    EXPECT_DOUBLE_EQ(b.cost_without_m, 38.0);
    // The sums were preset to -1, so they are reset to zero even though their step fails; no
    // partial sum remains.
    for (int32_t s : b.id_sum) EXPECT_EQ(s, 0);
    // Belongs to a step after the failing one, which is not reached, so the preset value survives.
    EXPECT_EQ(b.cost_count, -7);
}

TEST_P(PlanDataCursorTest, ReadsWithoutSessionFailAndKeepTheirOutputs) {
    db_disconnect();
    int32_t count = 9;
    EXPECT_EQ(count_day_rows("P1", kDay, count), db::RC_NOT_CONNECTED);
    // On failure the output keeps the caller's value, so callers must look at the return code and
    // not at the count.
    EXPECT_EQ(count, 9);
    PersonDay pnr;
    pnr.day_work_minutes = 9;
    EXPECT_EQ(fill_day_work_minutes(pnr), db::RC_NOT_CONNECTED);
    EXPECT_EQ(pnr.day_work_minutes, 9);
    EXPECT_EQ(day_staffings_open("P1", kDay), db::RC_NOT_CONNECTED);
    // Closing after a failed open is allowed and reports success.
    EXPECT_EQ(day_staffings_close(), 0);
}

// TEST_P bodies run only for a fixture that is instantiated. The derived fixtures do not inherit
// this from PlanDataCursorTest, so a new fixture class needs a line of its own here.
STAFFOMAT_BOTH_BACKENDS(PlanDataCursorTest);
STAFFOMAT_BOTH_BACKENDS(PersonDayCursorTest);
STAFFOMAT_BOTH_BACKENDS(BandSumTest);

}  // namespace
}  // namespace staffomat
