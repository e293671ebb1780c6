/*
 * Checks how a band is placed against a working time and what staffing a person-day leaves behind
 * in the database. The first tests call the minute arithmetic directly: the kind of position, the
 * share of the band inside the working time and the common minutes of two spans. The database
 * tests then store requirement rows, build a person-day in memory, run staff_person_day and look
 * at the plan rows, the error rows, the log and the fields changed in the person-day. Their
 * fixture points the global log path and error header at test values and puts the old ones back
 * afterwards, so its set-up has to run before any planning call.
 */
#include "plan/staffing.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/plandata.hpp"
#include "db/records.hpp"
#include "db_fixture.hpp"
#include "frame/log.hpp"
#include "plan/person_day.hpp"
#include "plan/plan_creation.hpp"
#include "plan/staffing_reads.hpp"
#include "temp_dir.hpp"

namespace staffomat {
namespace {

// --- check_band_position -------------------------------------------------------------

struct PositionCase {
    const char* name;
    int32_t a, b, c, d;  // band a..b against working time c..d
    // The share is the percentage of the band's own length that lies inside the working time, not
    // the percentage of the working time that is filled. The result is 1 when the band is accepted
    // and 0 when it is not.
    int32_t kind, share, result;
};

// Kinds 1 to 7 are accepted whatever their share; kinds 8 and 9, which overlap one edge, depend on
// it. The band 240 to 720 has 240 of 480 minutes inside, exactly 50 %, and is accepted, while 300
// to 600 has 120 of 300, 40 %, and is refused.
TEST(CheckBandPosition, PositionKinds) {
    // Working time 08:00-16:00 unless the case says otherwise.
    const std::vector<PositionCase> all_cases = {
        {"1 equal", 480, 960, 480, 960, 1, 100, 1},
        {"2 band covers the working time", 420, 1020, 480, 960, 2, 80, 1},
        {"3 same start, ends later", 480, 1020, 480, 960, 3, 88, 1},
        {"4 starts earlier, same end", 420, 960, 480, 960, 4, 88, 1},
        {"5 inside", 540, 900, 480, 960, 5, 100, 1},
        {"6 same start, ends earlier", 480, 900, 480, 960, 6, 100, 1},
        {"7 starts later, same end", 540, 960, 480, 960, 7, 100, 1},
        {"8 overlaps the end by more than half", 840, 1020, 480, 960, 8, 66, 1},
        {"8 overlaps the end by less than half", 900, 1080, 480, 960, 8, 33, 0},
        {"9 06:00-14:00 against 08:00-16:00", 360, 840, 480, 960, 9, 75, 1},
        {"9 overlaps the start by less than half", 300, 600, 480, 960, 9, 40, 0},
        {"9 overlaps the start by exactly half", 240, 720, 480, 960, 9, 50, 1},
    };
    for (const auto& f : all_cases) {
        SCOPED_TRACE(f.name);
        // The start value -1 is no valid kind or share, so an output the function failed to write
        // would show up.
        int32_t kind = -1;
        int32_t share = -1;
        EXPECT_EQ(check_band_position(f.a, f.b, f.c, f.d, kind, share), f.result);
        EXPECT_EQ(kind, f.kind);
        EXPECT_EQ(share, f.share);
        // Every band here lies on one day: it reaches outside when it starts
        // before or ends after the working time.
        EXPECT_EQ(band_reaches_outside(kind), f.a < f.c || f.b > f.d);
    }
}

// Touching at an edge counts as outside: a band that ends at 480 shares no minute with a working
// time that starts at 480. Kind 0 goes with share 0 and a refusal.
TEST(CheckBandPosition, BandsOutsideTheWorkingTimeOnOneDay) {
    const std::vector<PositionCase> all_cases = {
        {"ends when the working time starts", 300, 480, 480, 960, 0, 0, 0},
        {"ends before the working time", 60, 300, 480, 960, 0, 0, 0},
        {"starts when the working time ends", 960, 1080, 480, 960, 0, 0, 0},
        {"starts after the working time", 1000, 1200, 480, 960, 0, 0, 0},
        // The day test compares minutes only: the morning of a night shift
        // counts as before its start.
        {"morning band against a night shift", 60, 300, 1320, 360, 0, 0, 0},
    };
    for (const auto& f : all_cases) {
        SCOPED_TRACE(f.name);
        int32_t kind = -1;
        int32_t share = -1;
        EXPECT_EQ(check_band_position(f.a, f.b, f.c, f.d, kind, share), 0);
        EXPECT_EQ(kind, 0);
        EXPECT_EQ(share, 0);
    }
}

// Lengths run on across midnight. The band 1380 to 600 is 660 minutes long and shares 1380 to 360,
// 420 minutes, with the night shift; 420 of 660 is cut to 63 %. The band 900 to 120 is just as
// long but has only 60 minutes inside the day shift, 9 %, and is refused.
TEST(CheckBandPosition, OverMidnight) {
    const std::vector<PositionCase> all_cases = {
        {"5 22:00-06:00 against 21:00-07:00", 1320, 360, 1260, 420, 5, 100, 1},
        {"1 night band equals the night shift", 1320, 360, 1320, 360, 1, 100, 1},
        {"2 long night band around the night shift", 1200, 480, 1320, 360, 2, 66, 1},
        {"3 same start, ends after the night shift", 1320, 480, 1320, 360, 3, 80, 1},
        {"4 earlier start, same end", 1260, 360, 1320, 360, 4, 88, 1},
        {"7 later start, same end", 1380, 360, 1320, 360, 7, 100, 1},
        {"8 ends after the night shift, more than half inside", 1380, 600, 1320, 360, 8, 63, 1},
        {"8 band over midnight after a day shift", 900, 120, 480, 960, 8, 9, 0},
        {"9 evening band before the night shift", 1200, 1380, 1320, 360, 9, 33, 0},
    };
    for (const auto& f : all_cases) {
        SCOPED_TRACE(f.name);
        int32_t kind = -1;
        int32_t share = -1;
        EXPECT_EQ(check_band_position(f.a, f.b, f.c, f.d, kind, share), f.result);
        EXPECT_EQ(kind, f.kind);
        EXPECT_EQ(share, f.share);
    }
}

TEST(CheckBandPosition, ShareIsCutNotRounded) {
    // 29 of 100 minutes: a division in floating point would give 28.99...
    int32_t kind = 0;
    int32_t share = 0;
    // The band is 100 minutes long, so its minutes inside are the percentage: 480 to 551 gives 71,
    // and in the next call 480 to 509 gives 29.
    EXPECT_EQ(check_band_position(451, 551, 480, 960, kind, share), 1);
    EXPECT_EQ(kind, 9);
    EXPECT_EQ(share, 71);
    EXPECT_EQ(check_band_position(409, 509, 480, 960, kind, share), 0);
    EXPECT_EQ(share, 29);
    // A long band around a very short working time covers 0 %.
    EXPECT_EQ(check_band_position(0, 1439, 600, 601, kind, share), 1);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(share, 0);
}

// --- minutes_within ---------------------------------------------------------

struct ShareCase {
    const char* name;
    // The order of the two spans matters when from and to are equal: as the first span this is a
    // whole day, as the second it is empty.
    int32_t a_start, a_end, b_start, b_end, mins;
};

// Both spans may cross midnight. The band 1380 to 480 and the shift 1320 to 360 have the time from
// 23:00 to 06:00 in common, 60 minutes before midnight and 360 after it.
TEST(TimeShare, MinutesOfTheFirstSpanInsideTheSecond) {
    const std::vector<ShareCase> all_cases = {
        {"empty second span", 480, 960, 600, 600, 0},
        {"same end", 540, 960, 480, 960, 420},
        {"day in day, band reaches out on both sides", 420, 1020, 480, 960, 480},
        {"day band in a night shift", 1320, 1380, 1260, 420, 60},
        {"night band against a late shift", 1320, 360, 480, 1440, 120},
        {"night band in a night shift", 1320, 360, 1260, 420, 480},
        {"06:00-14:00 in 08:00-16:00", 360, 840, 480, 960, 360},
        {"band after midnight, shift ending earlier", 1380, 480, 1320, 360, 420},
    };
    for (const auto& f : all_cases) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(minutes_within(f.a_start, f.a_end, f.b_start, f.b_end), f.mins);
    }
}

TEST(TimeShare, SpanWithEqualFromAndToIsAWholeDay) {
    // Like a band of that form (length 1440), it runs on into the next day.
    const std::vector<ShareCase> all_cases = {
        {"whole day from 08:00 around a day shift", 480, 480, 600, 900, 300},
        {"whole day from 08:00 against an early shift", 480, 480, 300, 600, 120},
        {"whole day from 08:00 around a night shift", 480, 480, 1320, 360, 480},
        {"whole day from midnight against a night shift", 0, 0, 1320, 360, 120},
    };
    for (const auto& f : all_cases) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(minutes_within(f.a_start, f.a_end, f.b_start, f.b_end), f.mins);
    }
}

// --- with a database --------------------------------------------------------------

class StaffingDb : public test::DbTest {
  protected:
    void SetUp() override {
        // The base set-up comes first because the log path and the inserts below need its database
        // and directory.
        test::DbTest::SetUp();
        saved_log_ = g_log_path;
        g_log_path = db_.dir + "/plan.log";
        saved_err_ = g_error_header;
        g_error_header = ErrorRow{};
        // Error rows written during planning take their common fields from this header; a test
        // below finds PLANG in ErrKng again.
        g_error_header.ErrPlg = "PG1";
        g_error_header.ErrKng = "PLANG";
        g_error_header.ErrErf = "planer";
        calendar("2026-03-02", 2026, 3, 2, 10, 1);
        // The second day is needed so that a night band of 2 March finds the day on which it ends.
        calendar("2026-03-03", 2026, 3, 3, 10, 2);
        // The rule switches start at 0. Tests that want the overlap with other rows judged set
        // PlgMe1 to 1 before they plan.
        exec(
            "insert into Qnd701Plg (PlgPlg, PlgKal, PlgQu1, PlgAr1, PlgRu1, PlgMe1, PlgAm1, "
            "PlgRe1) values ('PG1', 'K1', 0, 0, 0, 0, 0, 0)");
    }
    // The globals are put back before the base class takes the database down, so that later tests
    // do not log into this test's directory.
    void TearDown() override {
        g_log_path = saved_log_;
        g_error_header = saved_err_;
        test::DbTest::TearDown();
    }

    // A day needs a row in both tables: the first holds year, month, week and weekday, the second
    // gives the day its type in calendar K1, the one the plan group PG1 names.
    void calendar(const std::string& iso_day, int jhr, int mon, int mday, int wch, int wtg) {
        exec(
            fmt::format("insert into QNSYSTEM.Qnd133Bak (BakDtm, BakJhr, BakMon, BakTag, BakWch, "
                        "BakWtg, BakJtg) values ('{}', {}, {}, {}, {}, {}, 1)",
                        iso_day, jhr, mon, mday, wch, wtg));
        exec(
            fmt::format("insert into Qnd133Ka2 (Ka2Num, Ka2Dtm, Ka2Ttp, Ka2Ptp, Ka2Gwt) values "
                        "('K1', '{}', 'AT', 'AT', 1)",
                        iso_day));
    }
    // Group, E1, A1 and day type AT agree with the fields of person(), so each row stored here is
    // a candidate for that person; the type asw then decides whether the person's mode takes it.
    void requirement_row(const char* bsz, int start_at, int end_at, int asw) {
        exec(
            fmt::format("insert into Qnd720Bss (BssPlg, BssEso, BssEsa, BssTtp, BssBsz, BssVon, "
                        "BssBis, BssSol, BssAsw) values ('PG1', 'E1', 'A1', 'AT', '{}', {}, {}, "
                        "1, {})",
                        bsz, start_at, end_at, asw));
    }

    static PersonDay person(int32_t awp, int32_t start_at, int32_t end_at) {
        PersonDay p;
        init_person_day(p, 1);
        p.Pnr = "P1";
        p.Plg = "PG1";
        p.Eso = "E1";
        p.Esa = "A1";
        p.Dat = "20260302";
        p.Ptp = "AT";
        p.Ttp = "AT";
        p.Kst = "K100";
        p.Awp = awp;
        p.working_start = start_at;
        p.working_end = end_at;
        return p;
    }
    // This requirement exists in memory alone and is handed straight to fill_plan_row;
    // staff_person_day reads what requirement_row() stored.
    static Requirement band(int32_t start_at, int32_t end_at, int32_t asw) {
        Requirement b;
        b.BssPlg = "PG1";
        b.BssEso = "E1";
        b.BssEsa = "A1";
        b.BssTtp = "AT";
        b.BssBsz = "B1";
        b.BssVon = start_at;
        b.BssBis = end_at;
        b.BssAsw = asw;
        return b;
    }

    // The row of the band start, read back through the row key.
    PlanRow row(int32_t szv, int32_t asw) {
        PlanRow r;
        r.BdpPlg = "PG1";
        r.BdpEso = "E1";
        r.BdpEsa = "A1";
        r.BdpPnr = "P1";
        r.BdpBdt = "20260302";
        r.BdpSzv = szv;
        r.BdpAsw = asw;
        // An active row carries its band start in this key field, while an inactive copy carries
        // 9999, so the read finds the active one. If there is no such row the check fails, but the
        // test goes on with a record that holds just the key.
        r.BdpAkt = szv;
        EXPECT_EQ(read_plan_row(r), 0) << "no row from " << szv;
        return r;
    }

    long long table_rows() { return query_int("select count(*) from Qnd730Bdp"); }
    long long error_count(int fnr) {
        return query_int("select count(*) from Qnd746Err where ErrFnr=" + std::to_string(fnr));
    }
    long long all_errors() { return query_int("select count(*) from Qnd746Err"); }
    std::string log_text() const { return test::read_file(db_.dir + "/plan.log"); }

  private:
    std::string saved_log_;
    ErrorRow saved_err_;
};

TEST_P(StaffingDb, NoRequirementForTheDayTypeGivesNothing) {
    PersonDay p = person(1, 480, 960);
    // Having no requirement for the day type is a normal case and leaves no error, unlike rows
    // that exist but are all of other types, which give 1415 in the next test.
    staff_person_day(p);
    EXPECT_EQ(table_rows(), 0);
    EXPECT_EQ(all_errors(), 0);
    EXPECT_EQ(p.Akt, BDP_INACTIVE);
}

TEST_P(StaffingDb, RequirementsOfOtherStaffingTypesOnlyGive1415) {
    requirement_row("B1", 480, 960, 2);
    requirement_row("B3", 480, 960, 3);
    PersonDay p = person(1, 480, 960);
    staff_person_day(p);
    EXPECT_EQ(table_rows(), 0);
    // Exactly one error row has to exist, because the queries for its person and header fields
    // below do not select by key.
    ASSERT_EQ(all_errors(), 1);
    EXPECT_EQ(error_count(1415), 1);
    EXPECT_EQ(query_text("select ErrPnr from Qnd746Err"), "P1");
    EXPECT_EQ(query_text("select ErrKng from Qnd746Err"), "PLANG");
}

// The person's mode equals the type of the row here and still nothing is staffed, so the mode
// finds no usable row and the same error 1415 follows.
TEST_P(StaffingDb, TypeThreeAndFourAreNeverStaffedEvenForTheirMode) {
    requirement_row("B3", 480, 960, 3);
    PersonDay p = person(3, 480, 960);
    staff_person_day(p);
    EXPECT_EQ(table_rows(), 0);
    EXPECT_EQ(error_count(1415), 1);
}

TEST_P(StaffingDb, TypeOneStaffsOnlyTheFirstOfEqualBestShares) {
    // Both bands lie 400 of 500 minutes inside 08:00-16:00: 80 % each.
    requirement_row("B1", 380, 880, 1);
    requirement_row("B2", 560, 1060, 1);
    requirement_row("B3", 300, 500, 1);  // 20 of 200 minutes: 10 %, not accepted anyway
    PersonDay p = person(1, 480, 960);
    staff_person_day(p);
    ASSERT_EQ(table_rows(), 1);
    const PlanRow r = row(380, 1);
    EXPECT_EQ(r.BdpBsz, "B1");
    // Kind 9 reaches outside the working time.
    EXPECT_EQ(r.BdpFnr, 1501);
    EXPECT_EQ(error_count(1501), 1);
    // After staffing, the person-day holds the start of the staffed band and its end as a stamp:
    // 880 minutes are 14:40. The next judgement of rest time can build on that stamp.
    EXPECT_EQ(p.Akt, 380);
    EXPECT_EQ(p.previous_row_end, "20260302144000");
}

// The better band wins although the other is read first, so reading order decides between equal
// shares only. As B2 lies inside the working time, neither the row nor the error table gets a
// number.
TEST_P(StaffingDb, TypeOneTakesTheBestShare) {
    requirement_row("B1", 380, 880, 1);  // 80 %
    requirement_row("B2", 540, 900, 1);  // inside: 100 %
    PersonDay p = person(1, 480, 960);
    staff_person_day(p);
    ASSERT_EQ(table_rows(), 1);
    EXPECT_EQ(row(540, 1).BdpFnr, 0);
    EXPECT_EQ(all_errors(), 0);
}

// Each band is judged on its own. B2 ends an hour after the working time, but 240 of its 300
// minutes are inside, so it is staffed and reported with 1501. B1 stays at 0.
TEST_P(StaffingDb, TypeTwoStaffsEveryCoveredBand) {
    requirement_row("B1", 480, 720, 2);
    requirement_row("B2", 720, 1020, 2);   // kind 8, 240 of 300 minutes inside
    requirement_row("B3", 1000, 1200, 2);  // after the working time
    PersonDay p = person(2, 480, 960);
    staff_person_day(p);
    EXPECT_EQ(table_rows(), 2);
    EXPECT_EQ(row(480, 2).BdpFnr, 0);
    const PlanRow r = row(720, 2);
    EXPECT_EQ(r.BdpFnr, 1501);
    EXPECT_EQ(r.BdpAzt, 240);
    EXPECT_EQ(r.BdpBzt, 300);
    EXPECT_EQ(error_count(1501), 1);
    // The error row names the start of the band concerned, not the start of the working time at
    // 480.
    EXPECT_EQ(query_int("select ErrZtv from Qnd746Err"), 720);
}

TEST_P(StaffingDb, ExistingRowWithTheSameKeyIsLeftAlone) {
    requirement_row("B1", 540, 900, 1);
    exec(
        "insert into Qnd730Bdp (BdpPnr, BdpBdt, BdpEso, BdpEsa, BdpSzv, BdpSzb, BdpPlg, BdpAsw, "
        "BdpAkt, BdpSts, BdpTxt) values ('P1', '2026-03-02', 'E1', 'A1', 540, 900, 'PG1', 1, "
        "540, 'U', 'von aussen')");
    // The existing row has the same key, including the active marker 540, so its status and text
    // must survive. This is no failure: nothing is logged, and the person-day still takes 540 as
    // if the row had just been written.
    PersonDay p = person(1, 480, 960);
    staff_person_day(p);
    EXPECT_EQ(table_rows(), 1);
    const PlanRow r = row(540, 1);
    EXPECT_EQ(r.BdpSts, "U");
    EXPECT_EQ(r.BdpTxt, "von aussen");
    EXPECT_EQ(all_errors(), 0);
    EXPECT_EQ(log_text(), "");
    EXPECT_EQ(p.Akt, 540);
}

// The active marker is part of the key. The stored copy has 9999 there and the new row 540, so
// both can stand side by side for the same band.
TEST_P(StaffingDb, InactiveCopyDoesNotBlockTheActiveRow) {
    requirement_row("B1", 540, 900, 1);
    exec(
        "insert into Qnd730Bdp (BdpPnr, BdpBdt, BdpEso, BdpEsa, BdpSzv, BdpSzb, BdpPlg, BdpAsw, "
        "BdpAkt, BdpSts) values ('P1', '2026-03-02', 'E1', 'A1', 540, 900, 'PG1', 1, 9999, 'O')");
    PersonDay p = person(1, 480, 960);
    staff_person_day(p);
    EXPECT_EQ(table_rows(), 2);
    EXPECT_EQ(row(540, 1).BdpSts, " ");
}

TEST_P(StaffingDb, NightBandWithCostRate) {
    requirement_row("N1", 1320, 360, 1);
    PersonDay p = person(1, 1260, 420);
    // The rate is per hour and the band lasts 480 minutes, so the cost is 8 times 12.34, which is
    // 98.72.
    p.Wrt = 12.34;
    staff_person_day(p);
    ASSERT_EQ(table_rows(), 1);
    const PlanRow r = row(1320, 1);
    EXPECT_EQ(r.BdpBzt, 480);
    EXPECT_DOUBLE_EQ(r.BdpKos, 98.72);
    EXPECT_EQ(r.BdpAzt, 480);
    EXPECT_EQ(r.BdpSzb, 360);
    EXPECT_EQ(r.BdpFnr, 0);
    EXPECT_EQ(all_errors(), 0);
    // The band ends on the next day.
    EXPECT_EQ(p.previous_row_end, "20260303060000");
}

TEST_P(StaffingDb, RuleViolationAndBandOutsideCarry1501) {
    // With the switch on, the person's row in another plan group, 600 to 700, counts against the
    // new band.
    exec("update Qnd701Plg set PlgMe1 = 1");
    exec(
        "insert into Qnd730Bdp (BdpPnr, BdpBdt, BdpEso, BdpEsa, BdpSzv, BdpSzb, BdpPlg, BdpAsw, "
        "BdpAkt, BdpSts, BdpFc1, BdpFc2, BdpFc3) values ('P1', '2026-03-02', 'E9', 'A9', 600, "
        "700, 'PG2', 1, 600, ' ', '   ', '   ', '   ')");
    // The band has 360 of 480 minutes inside, 75 %, and is accepted. It both reaches outside and
    // breaks the overlap rule; the number 1501 wins in the row and in the single error row, while
    // BdpId4 still records the overlap.
    requirement_row("B1", 360, 840, 1);  // kind 9 and overlapping the other row
    PersonDay p = person(1, 480, 960);
    staff_person_day(p);
    const PlanRow r = row(360, 1);
    EXPECT_EQ(r.BdpFnr, 1501);
    EXPECT_EQ(r.BdpId4, 1);
    EXPECT_EQ(error_count(1501), 1);
    EXPECT_EQ(all_errors(), 1);
}

TEST_P(StaffingDb, RuleNumberIsCappedInTheRowButNotInTheErrorRow) {
    exec("update Qnd701Plg set PlgMe1 = 1");
    exec(
        "insert into Qnd730Bdp (BdpPnr, BdpBdt, BdpEso, BdpEsa, BdpSzv, BdpSzb, BdpPlg, BdpAsw, "
        "BdpAkt, BdpSts, BdpFc1, BdpFc2, BdpFc3) values ('P1', '2026-03-02', 'E9', 'A9', 600, "
        "700, 'PG2', 1, 600, ' ', '   ', '   ', '   ')");
    // This band lies inside the working time, so the rule's own number comes through: 1541 in the
    // error row, capped to 1505 in the plan row.
    requirement_row("B1", 540, 900, 1);
    PersonDay p = person(1, 480, 960);
    staff_person_day(p);
    const PlanRow r = row(540, 1);
    EXPECT_EQ(r.BdpFnr, 1505);
    EXPECT_EQ(r.BdpId4, 1);
    EXPECT_EQ(error_count(1541), 1);
    EXPECT_EQ(query_int("select ErrZtv from Qnd746Err"), 540);
    EXPECT_EQ(query_text("select ErrKnz from Qnd746Err"), "B1");
}

TEST_P(StaffingDb, FailedInsertIsLoggedAndPlanningGoesOn) {
    requirement_row("B1", 480, 720, 2);
    requirement_row("B2", 720, 960, 2);
    // Every insert into the plan data fails.
    if (backend() == db::Backend::sqlite) {
        // The trigger makes the insert itself fail while reads of the table still work. SQLite can
        // hold the abort in the trigger body; PostgreSQL needs a function first, which the trigger
        // then calls.
        exec(
            "create trigger bdp_gesperrt before insert on Qnd730Bdp "
            "begin select raise(abort, 'gesperrt'); end");
    } else {
        exec(
            "create function bdp_gesperrt() returns trigger language plpgsql as "
            "$$ begin raise exception 'gesperrt'; end $$");
        exec(
            "create trigger bdp_gesperrt before insert on Qnd730Bdp for each row "
            "execute function bdp_gesperrt()");
    }
    PersonDay p = person(2, 480, 960);
    staff_person_day(p);
    EXPECT_EQ(table_rows(), 0);
    const std::string log = log_text();
    EXPECT_NE(log.find("-Fehler: AddBesetzung()->Bdp_Insert() RC: -"), std::string::npos) << log;
    EXPECT_NE(log.find("! PLG: PG1 ESO: E1 ESA: A1 PNR: P1 DAT: 20260302 UHRVON: 480\n"),
              std::string::npos)
        << log;
    // The second band has its own log entry, so the failure of the first did not end the loop over
    // the bands.
    EXPECT_NE(log.find("UHRVON: 720\n"), std::string::npos) << log;
    // The person-day moves on as if the bands had been stored: it holds the start of the second
    // one and its end, 960 minutes or 16:00.
    EXPECT_EQ(p.Akt, 720);
    EXPECT_EQ(p.previous_row_end, "20260302160000");
}

TEST_P(StaffingDb, FillTakesEveryFieldFromPersonAndBand) {
    // These two days lie in weeks that belong to another year than the date does: 29 December in
    // week 1 counts to 2026, 1 January in week 53 also to 2026.
    calendar("2025-12-29", 2025, 12, 29, 1, 1);
    calendar("2027-01-01", 2027, 1, 1, 53, 5);
    struct Case {
        const char* name;
        const char* dat;
        int jhr, mon, woc, tag, jwc;
    };
    const std::vector<Case> all_cases = {
        {"ordinary day", "20260302", 2026, 3, 10, 1, 2026},
        {"December in week 1", "20251229", 2025, 12, 1, 1, 2026},
        {"January in week 53", "20270101", 2027, 1, 53, 5, 2026},
        {"day outside the calendar", "20260401", 0, 0, 0, 0, 0},
    };
    for (const auto& f : all_cases) {
        SCOPED_TRACE(f.name);
        PersonDay p = person(2, 480, 960);
        p.Dat = f.dat;
        p.Fc2 = "HV";
        p.Id1 = 1;
        p.Id8 = 1;
        p.Fnr = 1541;
        p.Wrt = 30.0;
        PlanRow r;
        // The old text must be gone afterwards, which shows that filling does not leave earlier
        // contents of the record standing.
        r.BdpTxt = "alt";
        fill_plan_row(r, band(420, 900, 2), p, "planer");
        EXPECT_EQ(r.BdpPnr, "P1");
        EXPECT_EQ(r.BdpBdt, f.dat);
        EXPECT_EQ(r.BdpZtv, 480);
        EXPECT_EQ(r.BdpZtb, 960);
        EXPECT_EQ(r.BdpAwp, 2);
        EXPECT_EQ(r.BdpBsz, "B1");
        EXPECT_EQ(r.BdpSts, " ");
        EXPECT_EQ(r.BdpSzv, 420);
        EXPECT_EQ(r.BdpSzb, 900);
        EXPECT_EQ(r.BdpAkt, 420);
        EXPECT_EQ(r.BdpAzt, 420);
        EXPECT_EQ(r.BdpBzt, 480);
        EXPECT_EQ(r.BdpPau, 0);
        // Eight hours of band at 30.0 make 240. The hour before the working time is paid for as
        // well, though BdpAzt counts just the 420 minutes inside.
        EXPECT_DOUBLE_EQ(r.BdpKos, 240.0);
        EXPECT_EQ(r.BdpId1, 1);
        EXPECT_EQ(r.BdpId8, 1);
        EXPECT_EQ(r.BdpBnr, 1);
        EXPECT_EQ(r.BdpKst, "K100");
        EXPECT_EQ(r.BdpFc1, "   ");
        EXPECT_EQ(r.BdpFc2, "HV");
        EXPECT_EQ(r.BdpOso, "");
        EXPECT_EQ(r.BdpOsv, 0);
        EXPECT_EQ(r.BdpPlg, "PG1");
        EXPECT_EQ(r.BdpFnr, 1505);
        EXPECT_EQ(r.BdpErf, "planer");
        EXPECT_EQ(r.BdpTtp, "AT");
        EXPECT_EQ(r.BdpTxt, "");
        EXPECT_EQ(r.BdpJhr, f.jhr);
        EXPECT_EQ(r.BdpMon, f.mon);
        EXPECT_EQ(r.BdpWoc, f.woc);
        EXPECT_EQ(r.BdpTag, f.tag);
        EXPECT_EQ(r.BdpJwc, f.jwc);
        // The value is drawn inside fill_plan_row, so only its range, 0 to 99, can be checked.
        EXPECT_GE(r.BdpRnd, 0);
        EXPECT_LT(r.BdpRnd, 100);
    }
    // A day missing from the calendar does not stop the filling. The calendar fields stay 0, and
    // the failed read is logged with code 1403, the number for no row found.
    EXPECT_NE(log_text().find("-Fehler: Fill_BdpSatz->Read_KalenderTag() RC: 1403! PLG: PG1 "
                              "DAT: 20260401"),
              std::string::npos);
}

// The breaks of the model as read; how they fall into bands is tested
// without a database (staffing_choice_test.cpp).
TEST_P(StaffingDb, TheBreaksOfTheModelAreRead) {
    // The model points to its breaks through AzvPsm: M1 leads to P1, and the three rows of P1 are
    // its breaks.
    exec(
        "insert into Qnd140Azv (AzvNum, AzvSol, AzvGvo, AzvPsm) values ('M1', 480, "
        "'2020-01-01', 'P1')");
    exec("insert into Qnd143Pse (PseNum, PseVon, PseBis) values ('P1', 450, 500)");
    exec("insert into Qnd143Pse (PseNum, PseVon, PseBis) values ('P1', 720, 750)");
    exec("insert into Qnd143Pse (PseNum, PseVon, PseBis) values ('P1', 1410, 30)");
    // Breaks of the small hours (P2), before midnight (P3), and both (P4).
    for (const char* model : {"'M2', 480, '2020-01-01', 'P2'", "'M3', 480, '2020-01-01', 'P3'",
                              "'M4', 480, '2020-01-01', 'P4'"})
        exec(std::string("insert into Qnd140Azv (AzvNum, AzvSol, AzvGvo, AzvPsm) values (") +
             model + ")");
    exec("insert into Qnd143Pse (PseNum, PseVon, PseBis) values ('P2', 120, 165)");
    exec("insert into Qnd143Pse (PseNum, PseVon, PseBis) values ('P3', 1380, 1410)");
    exec("insert into Qnd143Pse (PseNum, PseVon, PseBis) values ('P4', 1380, 1410)");
    exec("insert into Qnd143Pse (PseNum, PseVon, PseBis) values ('P4', 120, 165)");
    struct Case {
        const char* name;
        int start_at, end_at;
        const char* azt;
        int pause;
    };
    // The empty name and M9, for which no row is inserted, both give 0 minutes. The first M1 band
    // gets 480 to 500 and 720 to 750, the night band the hour around midnight.
    const std::vector<Case> all_cases = {
        {"no model", 480, 960, "", 0},
        {"model without breaks", 480, 960, "M9", 0},
        {"start overlapped, one inside", 480, 960, "M1", 20 + 30},
        {"night band with the midnight break", 1320, 360, "M1", 60},
        {"night band, break after midnight", 1320, 360, "M2", 45},
        {"night band, breaks on both sides of midnight", 1320, 360, "M4", 30 + 45},
    };
    for (const auto& f : all_cases) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(model_break_minutes(f.start_at, f.end_at, f.azt), f.pause);
    }
}

// Each database test runs once for SQLite and once for PostgreSQL, which is why the test with the
// failing insert asks for the backend.
STAFFOMAT_BOTH_BACKENDS(StaffingDb);

}  // namespace
}  // namespace staffomat
