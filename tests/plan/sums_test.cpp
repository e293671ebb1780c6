/*
 * Checks how staffing sums are computed, stored and recounted, against a real test database
 * wherever rows are involved. The staffing factor is tested first as plain arithmetic on a
 * StaffingSum; the later tests build on it, since creating and updating a sum row both end in a
 * factor. The fixture redirects the global log path, run parameters and error header for the
 * length of one test, and its helpers insert calendar, requirement, staffing and proposal rows.
 * The tests then call the summing code and compare its result with the tables, the log text and
 * the error counter. The BandCounts tests depend on call order: counts are read at first use, and
 * later proposals must be reported to them.
 */
#include "plan/sums.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/plandata_cursors.hpp"
#include "db/proposals.hpp"
#include "db/records.hpp"
#include "db/staffing_sums.hpp"
#include "db_fixture.hpp"
#include "frame/log.hpp"
#include "frame/reference_mode.hpp"
#include "frame/run_parameters.hpp"
#include "plan/plan_creation.hpp"
#include "temp_dir.hpp"

namespace staffomat {
namespace {

// --- the staffing factor ------------------------------------------------------

struct FactorCase {
    // Shown by SCOPED_TRACE when a row of the table fails, since the expectations themselves sit
    // in one shared loop.
    const char* name;
    // Required, least and greatest number of persons in the band.
    int32_t sol, min, max;
    // Persons staffed, followed by the persons among them with a whole-day code, a morning code
    // and an afternoon code.
    int32_t ist, htg, htv, htn;
    // Persons that open proposals take out of the band (ova) and bring into it (ove).
    int32_t ova, ove;
    // Expected factor: 0 when the requirement is met exactly, negative when persons are missing,
    // positive when there are too many.
    int32_t fkt;
};

// The expected values fit I = BsmIst + 1 - BsmHtg - min(BsmHtv, BsmHtn) + BsmOve - BsmOva, N =
// BsmMin + 1 and S = BsmSol + 1, in integer arithmetic. Below N the factor is -100 - (N - I) * 100
// / N; from N up to S it is -((S - I) * 100 / S). With 3/2/5 and one person, I = 2 and N = 3 give
// -133; with two persons, I = 3 and S = 4 give -25.
TEST(StaffingFactor, FactorTable) {
    // Above the requirement the table expects 90 up to the maximum and 190 beyond it, whatever the
    // size of the excess. One person over 300 is 0 percent in integers, yet must not read as
    // exactly staffed. The half-day rows show pairing: two mornings and one afternoon remove one
    // person from four, while two mornings alone remove nobody.
    const FactorCase all_cases[] = {
        {"exactly staffed", 3, 2, 5, 3, 0, 0, 0, 0, 0, 0},
        {"one missing, minimum kept", 3, 2, 5, 2, 0, 0, 0, 0, 0, -25},
        {"below the minimum", 3, 2, 5, 1, 0, 0, 0, 0, 0, -133},
        {"nobody", 3, 2, 5, 0, 0, 0, 0, 0, 0, -166},
        {"whole-day code does not count", 3, 2, 5, 3, 1, 0, 0, 0, 0, -25},
        {"half-day codes count in pairs", 3, 2, 5, 4, 0, 2, 1, 0, 0, 0},
        {"half-day codes of one half only", 3, 2, 5, 3, 0, 2, 0, 0, 0, 0},
        {"over-staffed within the maximum", 3, 2, 5, 4, 0, 0, 0, 0, 0, 90},
        {"at the maximum", 3, 2, 5, 5, 0, 0, 0, 0, 0, 90},
        {"above the maximum", 3, 2, 5, 6, 0, 0, 0, 0, 0, 190},
        {"excess rounds to zero percent", 300, 0, 1000, 301, 0, 0, 0, 0, 0, 90},
        {"excess above a large maximum", 300, 0, 300, 301, 0, 0, 0, 0, 0, 190},
        {"no requirement, nobody", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"no requirement, one person", 0, 0, 0, 1, 0, 0, 0, 0, 0, 190},
        {"proposal takes one out", 3, 2, 5, 3, 0, 0, 0, 1, 0, -25},
        {"proposal brings one in", 3, 2, 5, 2, 0, 0, 0, 0, 1, 0},
        {"proposals both ways", 3, 2, 5, 1, 0, 0, 0, 1, 3, 0},
    };
    for (const auto& f : all_cases) {
        SCOPED_TRACE(f.name);
        StaffingSum bsm{};
        bsm.BsmSol = f.sol;
        bsm.BsmMin = f.min;
        bsm.BsmMax = f.max;
        bsm.BsmIst = f.ist;
        bsm.BsmHtg = f.htg;
        bsm.BsmHtv = f.htv;
        bsm.BsmHtn = f.htn;
        bsm.BsmOva = f.ova;
        bsm.BsmOve = f.ove;
        // A leftover value no case expects, so a path that forgets to write the factor fails,
        // including the cases that expect 0.
        bsm.BsmFkt = 12345;
        compute_staffing_factor(bsm);
        EXPECT_EQ(bsm.BsmFkt, f.fkt);
    }
}

// A negative minimum lies outside the data model; it must still not end the run.
TEST(StaffingFactor, NegativeMinimumDoesNotDivideByZero) {
    StaffingSum bsm{};
    bsm.BsmSol = 0;
    bsm.BsmMin = -1;
    bsm.BsmMax = 0;
    bsm.BsmIst = 0;
    bsm.BsmHtg = 1;
    compute_staffing_factor(bsm);
    // Only the sign is fixed: someone is missing, so the factor has to be negative, but no exact
    // value is promised for such input.
    EXPECT_LT(bsm.BsmFkt, 0);
}

// --- database fixtures ------------------------------------------------------------

class StaffingSumsDb : public test::DbTest {
  protected:
    // The base set-up comes first, before db_.dir is used for the log path. The three globals
    // outlive a test, so their old values are kept for TearDown.
    void SetUp() override {
        test::DbTest::SetUp();
        saved_log_ = g_log_path;
        g_log_path = db_.dir + "/plan.log";
        saved_parameter_ = g_run_parameters;
        saved_err_ = g_error_header;
        // A fresh header per test keeps reports of an earlier test out of the running number
        // ErrLfn, which some tests compare with a fixed value.
        g_error_header = ErrorRow{};
        g_error_header.ErrPlg = "PG1";
        g_error_header.ErrKng = "PLANG";
        g_error_header.ErrErf = "tester";
    }
    // Puts the globals back before the base class tears down, so nothing afterwards still writes
    // to this test's log or uses its plan period.
    void TearDown() override {
        g_log_path = saved_log_;
        g_run_parameters = saved_parameter_;
        g_error_header = saved_err_;
        test::DbTest::TearDown();
    }

    // Must name the same file as SetUp gives to g_log_path; the tests search this text for the
    // exact error lines.
    std::string log_text() const { return test::read_file(db_.dir + "/plan.log"); }

    // A day of the shared calendar; with a plan day type also of calendar K1.
    void calendar_day(const std::string& iso, int wtg, const std::string& ptp, int gwt = 100) {
        // The parts go into the SQL as numbers, so the month and day pass through stoi to lose
        // their leading zero: "2026-03-02" becomes 2026, 3 and 2.
        const std::string year = iso.substr(0, 4);
        const std::string month = std::to_string(std::stoi(iso.substr(5, 2)));
        const std::string day_of_month = std::to_string(std::stoi(iso.substr(8, 2)));
        // Week 10 and BakJtg 1 are the same for every day inserted here, so a test cannot use them
        // to tell days apart.
        exec(
            "insert into QNSYSTEM.Qnd133Bak (BakDtm,BakJhr,BakMon,BakTag,BakWch,BakWtg,BakJtg) "
            "values ('" +
            iso + "'," + year + "," + month + "," + day_of_month + ",10," + std::to_string(wtg) +
            ",1)");
        // With an empty day type the date exists in the shared calendar but not in K1. Tests use
        // this to make the calendar read fail for a single day.
        if (!ptp.empty())
            exec("insert into Qnd133Ka2 (Ka2Num,Ka2Dtm,Ka2Ttp,Ka2Ptp,Ka2Gwt) values ('K1','" + iso +
                 "','" + ptp + "','" + ptp + "'," + std::to_string(gwt) + ")");
    }

    // Ties plan group PG1 to calendar K1, the calendar calendar_day fills; the tests of
    // sum_staffing insert this row before they sum.
    void plan_group_row() { exec("insert into Qnd701Plg (PlgPlg,PlgKal) values ('PG1','K1')"); }

    // The kind is fixed to A1 and BssKgw to 0, so the day weighting does not change the
    // requirement. The band's code is built from its type, for example B3 for asw 3. mwt is pasted
    // in as SQL text and is the stored average that update_averages may replace.
    void requirement_band(const std::string& eso, const std::string& ttp, int start_at, int end_at,
                          int sol, int min, int max, int asw, int atg = 0,
                          const std::string& mwt = "0.0") {
        exec(
            "insert into Qnd720Bss (BssPlg,BssEso,BssEsa,BssTtp,BssBsz,BssVon,BssBis,BssSol,"
            "BssMin,BssMax,BssMwt,BssAtg,BssKgw,BssAsw) values ('PG1','" +
            eso + "','A1','" + ttp + "','B" + std::to_string(asw) + "'," +
            std::to_string(start_at) + "," + std::to_string(end_at) + "," + std::to_string(sol) +
            "," + std::to_string(min) + "," + std::to_string(max) + "," + mwt + "," +
            std::to_string(atg) + ",0," + std::to_string(asw) + ")");
    }

    // One active staffing of the band, worked exactly as the band, without codes.
    void staffed_row(const std::string& pnr, const std::string& iso, int szv, int szb,
                     const std::string& kos, const std::string& fc1 = "   ") {
        // The start and end are written twice, as band times and as working times. BdpId1 is 1 for
        // each person, so the summed BsmId1 equals the number of persons. Place E1/A1 and type 1
        // are fixed, and kos is SQL text.
        const std::string v = std::to_string(szv);
        const std::string b = std::to_string(szb);
        exec(
            "insert into Qnd730Bdp (BdpPnr,BdpBdt,BdpEso,BdpEsa,BdpBsz,BdpSzv,BdpSzb,BdpZtv,"
            "BdpZtb,BdpFc1,BdpFc2,BdpFc3,BdpPlg,BdpAsw,BdpSts,BdpSta,BdpId1,BdpAkt,BdpKos) "
            "values ('" +
            pnr + "','" + iso + "','E1','A1','B1'," + v + "," + b + "," + v + "," + b + ",'" + fc1 +
            "','   ','   ','PG1',1,' ',0,1," + v + "," + kos + ")");
    }

    // A proposal from band 480 of `eso`/A1 into band 480 of `oso`/A1 on
    // 2 March 2026, open, by `erf`.
    static Proposal proposal_480(const std::string& eso, const std::string& oso,
                                 const char* erf = "OPTIMIERUNG") {
        // The fields BdkEso, BdkEsa, BdkSzv and BdkAsw name the band being left; BdkOso, BdkOsa,
        // BdkOsv and BdkOsw name the band being entered. Key, person and plan group stay unset, so
        // a test that stores the proposal has to fill them.
        Proposal bdk{};
        bdk.BdkLfd = 1;
        bdk.BdkSta = 9;
        bdk.BdkErf = erf;
        bdk.BdkBdt = "20260302";
        bdk.BdkEso = eso;
        bdk.BdkEsa = "A1";
        bdk.BdkSzv = 480;
        bdk.BdkAsw = 1;
        bdk.BdkOso = oso;
        bdk.BdkOsa = "A1";
        bdk.BdkOsv = 480;
        bdk.BdkOsw = 1;
        return bdk;
    }

    // The staffing sum of band B1 of E1/A1 (08:00 to 12:00) on 2 March 2026,
    // with its required values, as the optimisation hands it to an update.
    static StaffingSum band_480() {
        // Counts and factor start at zero. Tests that need a second band take another copy and
        // change BsmEso, which gives a different key with the same requirement.
        StaffingSum bsm{};
        // Records carry dates as YYYYMMDD, while the SQL written in these tests uses YYYY-MM-DD;
        // both forms of the same day appear side by side below.
        bsm.BsmBdt = "20260302";
        bsm.BsmPlg = "PG1";
        bsm.BsmEso = "E1";
        bsm.BsmEsa = "A1";
        bsm.BsmBsz = "B1";
        bsm.BsmTtp = "WT";
        bsm.BsmSzv = 480;
        bsm.BsmSzb = 720;
        bsm.BsmAsw = 1;
        bsm.BsmSol = 3;
        bsm.BsmMin = 2;
        bsm.BsmMax = 5;
        return bsm;
    }

    // The column is pasted into the select, so an expression such as a rounded cast works too.
    // Place and type are not part of the condition, so use it only where one row has this day and
    // start time.
    long long bsm_value(const std::string& column, const std::string& iso, int szv) {
        return query_int("select " + column + " from Qnd725Bsm where BsmPlg='PG1' and BsmBdt='" +
                         iso + "' and BsmSzv=" + std::to_string(szv));
    }

    // Dates are YYYYMMDD and both ends belong to the period. TearDown restores the previous run
    // parameters.
    void set_plan_period(const char* start_at, const char* end_at) {
        g_run_parameters.period_begin = start_at;
        g_run_parameters.period_end = end_at;
    }

    // Limits sum_staffing to place E1, kind A1 of PG1; requirements of other places must then
    // produce no rows.
    GroupAssignment pgz() const {
        GroupAssignment p{};
        p.PgzPlg = "PG1";
        p.PgzEso = "E1";
        p.PgzEsa = "A1";
        return p;
    }

  private:
    // Values of the globals as they were before SetUp; TearDown writes them back.
    std::string saved_log_;
    RunParameters saved_parameter_;
    ErrorRow saved_err_;
};

// --- make_sum_row ------------------------------------------------------------------

struct RequiredValueCase {
    // Shown by SCOPED_TRACE to identify the failing case.
    const char* name;
    // kgw 1 applies the day's weighting gwt, a percentage, to sol; with kgw 0 the weighting is
    // ignored, as the first case shows with gwt 50.
    int32_t kgw, sol, min, max, gwt;
    // Three different states: nullptr inserts no row, "NULL" inserts a row without a value, and
    // "0" is a real requirement of nobody.
    const char* bsa;  // day-specific value as SQL, nullptr: no row
    // The limits are expected results too, because a day value outside them moves them.
    int32_t want_sol, want_min, want_max;
};

TEST_P(StaffingSumsDb, InitRequiredValues) {
    // Weighted values round to the nearest person: 3 * 50 / 100 = 1.5 gives 2, 2.1 gives 2 and
    // 2.52 gives 3. The result is cut to the maximum first and raised to the minimum second; with
    // minimum 4 and maximum 2, 6 becomes 2 and then 4. A day value replaces the weighted one and
    // is not clamped: 7 pushes the maximum from 5 to 7, and 0 pulls the minimum from 1 to 0.
    const RequiredValueCase all_cases[] = {
        {"plain requirement", 0, 3, 2, 5, 50, nullptr, 3, 2, 5},
        {"weighting 50", 1, 3, 0, 5, 50, nullptr, 2, 0, 5},
        {"weighting 70 rounds down", 1, 3, 0, 5, 70, nullptr, 2, 0, 5},
        {"weighting 84 rounds up", 1, 3, 0, 5, 84, nullptr, 3, 0, 5},
        {"weighted value raised to the minimum", 1, 3, 3, 5, 50, nullptr, 3, 3, 5},
        {"weighted value cut to the maximum", 1, 3, 0, 5, 200, nullptr, 5, 0, 5},
        {"maximum tested before minimum", 1, 3, 4, 2, 200, nullptr, 4, 4, 2},
        {"day value widens the maximum", 0, 3, 2, 5, 100, "7", 7, 2, 7},
        {"day value widens the minimum", 0, 3, 1, 5, 100, "0", 0, 0, 5},
        {"day value beats the weighting", 1, 3, 0, 5, 50, "4", 4, 0, 5},
        {"NULL day value counts as none", 0, 3, 2, 5, 100, "NULL", 3, 2, 5},
    };
    int start_at = 0;
    for (const auto& f : all_cases) {
        SCOPED_TRACE(f.name);
        start_at += 60;  // one band per case, so that each has its own day value
        if (f.bsa != nullptr)
            exec(
                "insert into Qnd724Bsa (BsaPlg,BsaEso,BsaEsa,BsaTtp,BsaVon,BsaAsw,BsaDtm,BsaSol) "
                "values ('PG1','E1','A1','WT'," +
                std::to_string(start_at) + ",1,'2026-03-02'," + f.bsa + ")");
        Requirement bss{};
        bss.BssPlg = "PG1";
        bss.BssEso = "E1";
        bss.BssEsa = "A1";
        bss.BssTtp = "WT";
        // Start time, day and type have to match the Qnd724Bsa row inserted above, or the day
        // value would not be found.
        bss.BssVon = start_at;
        bss.BssBis = start_at + 60;
        bss.BssAsw = 1;
        bss.BssKgw = f.kgw;
        bss.BssSol = f.sol;
        bss.BssMin = f.min;
        bss.BssMax = f.max;
        CalendarDay kal{};
        kal.Dtm = "20260302";
        kal.Gwt = f.gwt;
        StaffingSum bsm{};
        // Empty totals keep the staffing out of this test; only the required values are compared.
        ASSERT_EQ(make_sum_row(bsm, bss, kal, BandTotals{}), 1);
        EXPECT_EQ(bsm.BsmSol, f.want_sol);
        EXPECT_EQ(bsm.BsmMin, f.want_min);
        EXPECT_EQ(bsm.BsmMax, f.want_max);
    }
}

TEST_P(StaffingSumsDb, InitCopiesRequirementCalendarAndSums) {
    Requirement bss{};
    bss.BssPlg = "PG1";
    bss.BssEso = "E1";
    bss.BssEsa = "A1";
    bss.BssTtp = "WT";
    bss.BssBsz = "FR";
    bss.BssVon = 480;
    bss.BssBis = 720;
    bss.BssAsw = 2;
    bss.BssSol = 3;
    bss.BssMin = 2;
    bss.BssMax = 5;
    CalendarDay kal{};
    // The last day of 2026 lies in week 53, so week, month and weekday all hold different numbers
    // and a mixed-up copy would show.
    kal.Dtm = "20261231";
    kal.Jhr = 2026;
    kal.Mon = 12;
    kal.Wch = 53;
    kal.Wtg = 4;
    kal.year_of_week = 2026;
    BandTotals sum{};
    // Two persons, one with a whole-day code; the single morning code has no afternoon partner and
    // so leaves the factor alone.
    sum.total_count = 2;
    sum.whole_day_count = 1;
    sum.morning_count = 1;
    sum.afternoon_count = 0;
    sum.moved_count = 1;
    sum.free_cost = 12.5;
    sum.cost_without_m = 20.25;
    // Eight different values, so that a shifted or swapped id column is noticed.
    for (int i = 0; i < 8; ++i) sum.id_sum[i] = i + 1;
    StaffingSum bsm{};
    // Leftovers from an earlier use of the record: make_sum_row has to reset these three to 0, not
    // keep or add to them.
    bsm.BsmOva = 7;
    bsm.BsmOve = 7;
    bsm.BsmKng = 7;
    ASSERT_EQ(make_sum_row(bsm, bss, kal, sum), 1);

    EXPECT_EQ(bsm.BsmBdt, "20261231");
    EXPECT_EQ(bsm.BsmPlg, "PG1");
    EXPECT_EQ(bsm.BsmEso, "E1");
    EXPECT_EQ(bsm.BsmEsa, "A1");
    EXPECT_EQ(bsm.BsmBsz, "FR");
    EXPECT_EQ(bsm.BsmTtp, "WT");
    EXPECT_EQ(bsm.BsmSzv, 480);
    EXPECT_EQ(bsm.BsmSzb, 720);
    EXPECT_EQ(bsm.BsmAsw, 2);
    EXPECT_EQ(bsm.BsmErf, "Quendal");
    EXPECT_EQ(bsm.BsmSta, 1);
    EXPECT_EQ(bsm.BsmKng, 0);
    EXPECT_EQ(bsm.BsmOva, 0);
    EXPECT_EQ(bsm.BsmOve, 0);
    EXPECT_EQ(bsm.BsmJhr, 2026);
    EXPECT_EQ(bsm.BsmMon, 12);
    EXPECT_EQ(bsm.BsmWoc, 53);
    // BsmTag takes the weekday, 4, and not the day of the month, which would be 31.
    EXPECT_EQ(bsm.BsmTag, 4);
    EXPECT_EQ(bsm.BsmJwc, 2026);
    EXPECT_EQ(bsm.BsmIst, 2);
    EXPECT_EQ(bsm.BsmHtg, 1);
    EXPECT_EQ(bsm.BsmHtv, 1);
    EXPECT_EQ(bsm.BsmHtn, 0);
    EXPECT_EQ(bsm.BsmKor, 1);
    EXPECT_DOUBLE_EQ(bsm.BsmKos, 12.5);
    EXPECT_DOUBLE_EQ(bsm.BsmKo2, 20.25);
    EXPECT_EQ(bsm.BsmId1, 1);
    EXPECT_EQ(bsm.BsmId4, 4);
    EXPECT_EQ(bsm.BsmId8, 8);
    // I = 2 + 1 - 1 - 0 = 2 < N = 3: -100 - 1 * 100 / 3.
    EXPECT_EQ(bsm.BsmFkt, -133);
}

TEST_P(StaffingSumsDb, InitGivesTypesThreeAndFourNoFactor) {
    // With nobody staffed, the other types get I = 0 + 1 = 1 against N = 3, which is -166. Types 3
    // and 4 must stay at 0 although the same persons are missing.
    for (const int32_t asw : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(asw);
        Requirement bss{};
        bss.BssPlg = "PG1";
        bss.BssAsw = asw;
        bss.BssSol = 3;
        bss.BssMin = 2;
        bss.BssMax = 5;
        CalendarDay kal{};
        kal.Dtm = "20260302";
        StaffingSum bsm{};
        ASSERT_EQ(make_sum_row(bsm, bss, kal, BandTotals{}), 1);
        EXPECT_EQ(bsm.BsmFkt, (asw == 3 || asw == 4) ? 0 : -166);
    }
}

// --- sum_staffing ----------------------------------------------------------

TEST_P(StaffingSumsDb, SumsOneRowPerDayAndBand) {
    plan_group_row();
    // 1 March lies before the plan period and 3 March has a day type without a requirement. Only 2
    // March can yield rows: its three E1 bands.
    calendar_day("2026-03-01", 7, "SO");
    calendar_day("2026-03-02", 1, "WT");
    calendar_day("2026-03-03", 2, "SO");
    requirement_band("E1", "WT", 480, 720, 3, 2, 5, 1);
    requirement_band("E1", "WT", 720, 960, 1, 0, 2, 1);
    requirement_band("E1", "WT", 960, 1200, 2, 1, 2, 3);
    requirement_band("E2", "WT", 480, 720, 3, 2, 5, 1);  // another place: not summed here
    staffed_row("P1", "2026-03-02", 480, 720, "10.0");
    staffed_row("P2", "2026-03-02", 480, 720, "10.5");
    staffed_row("P3", "2026-03-02", 480, 720, "0.0");
    // The period is read from the global run parameters, not passed to sum_staffing, so it must be
    // set before the call.
    set_plan_period("20260302", "20260303");

    sum_staffing(pgz());

    EXPECT_EQ(query_int("select count(*) from Qnd725Bsm"), 3);
    EXPECT_EQ(query_int("select count(*) from Qnd725Bsm where BsmEso<>'E1'"), 0);
    EXPECT_EQ(bsm_value("BsmSol", "2026-03-02", 480), 3);
    EXPECT_EQ(bsm_value("BsmMin", "2026-03-02", 480), 2);
    EXPECT_EQ(bsm_value("BsmMax", "2026-03-02", 480), 5);
    EXPECT_EQ(bsm_value("BsmIst", "2026-03-02", 480), 3);
    EXPECT_EQ(bsm_value("BsmId1", "2026-03-02", 480), 3);
    EXPECT_EQ(bsm_value("BsmFkt", "2026-03-02", 480), 0);
    EXPECT_EQ(bsm_value("BsmSta", "2026-03-02", 480), 1);
    EXPECT_EQ(bsm_value("BsmTag", "2026-03-02", 480), 1);
    EXPECT_EQ(bsm_value("BsmJhr", "2026-03-02", 480), 2026);
    // 10.0 + 10.5 + 0.0 = 20.5; comparing hundredths as an integer avoids comparing floating point
    // values from the database.
    EXPECT_EQ(bsm_value("cast(round(BsmKos * 100) as integer)", "2026-03-02", 480), 2050);
    EXPECT_EQ(query_text("select BsmErf from Qnd725Bsm where BsmSzv=480"), "Quendal");
    // Nobody in a band of one: I = 1 >= N = 1, -((2 - 1) * 100 / 2).
    EXPECT_EQ(bsm_value("BsmIst", "2026-03-02", 720), 0);
    EXPECT_EQ(bsm_value("BsmFkt", "2026-03-02", 720), -50);
    // Nobody works here although two are required; the factor is 0 because the band is of type 3.
    EXPECT_EQ(bsm_value("BsmFkt", "2026-03-02", 960), 0);

    // Two of three with a cost: the one without is reported.
    EXPECT_EQ(query_int("select count(*) from Qnd746Err"), 1);
    EXPECT_EQ(query_text("select ErrPnr from Qnd746Err where ErrFnr=1591"), "P3");
    EXPECT_EQ(query_int("select ErrZtv from Qnd746Err where ErrFnr=1591"), 480);
    EXPECT_EQ(query_int("select count(*) from Qnd746Err where ErrBdt='2026-03-02'"), 1);
    // The error row takes its number from the global header, which moves on with each report.
    EXPECT_EQ(g_error_header.ErrLfn, 1);
}

TEST_P(StaffingSumsDb, StopsAtCalendarEndAndKeepsCalendarOfDayBefore) {
    plan_group_row();
    calendar_day("2026-03-02", 1, "WT");
    calendar_day("2026-03-03", 2, "");  // in the calendar, but not in K1
    calendar_day("2026-03-04", 3, "WT");
    requirement_band("E1", "WT", 480, 720, 1, 0, 2, 1);
    requirement_band("E1", "WT", 720, 960, 1, 0, 2, 1);
    // The period runs to 10 March but the calendar ends on 4 March; summing has to stop there and
    // not fail on the missing days.
    set_plan_period("20260302", "20260310");

    sum_staffing(pgz());

    // Three calendar days with two bands each, counting the day that K1 does not know.
    EXPECT_EQ(query_int("select count(*) from Qnd725Bsm"), 6);
    EXPECT_EQ(query_int("select count(*) from Qnd725Bsm where BsmBdt='2026-03-04'"), 2);
    EXPECT_EQ(query_int("select count(*) from Qnd725Bsm where BsmBdt>'2026-03-04'"), 0);
    // The failed day is stored under its own date with the day before's calendar.
    EXPECT_EQ(query_int("select count(*) from Qnd725Bsm where BsmBdt='2026-03-03'"), 2);
    // 1 is the weekday of 2 March; 3 March itself has weekday 2. The day type WT is carried over
    // as well, which is why the two WT bands are found for that day.
    EXPECT_EQ(bsm_value("BsmTag", "2026-03-03", 480), 1);
    EXPECT_EQ(bsm_value("BsmTag", "2026-03-04", 480), 3);
    // 1403 is Oracle's code for no data found; the text is compared as a whole, so changing the
    // message breaks this test.
    EXPECT_NE(log_text().find("-Fehler: BesetzSum_Ermitteln->Read_KalenderTag() RC: 1403! "
                              "PLG: PG1 DAT: 20260303"),
              std::string::npos)
        << log_text();
}

TEST_P(StaffingSumsDb, FailedInsertIsLoggedAndTheRestGoesOn) {
    plan_group_row();
    calendar_day("2026-03-02", 1, "WT");
    calendar_day("2026-03-03", 2, "WT");
    requirement_band("E1", "WT", 480, 720, 1, 0, 2, 1);
    // A row left from elsewhere blocks the first day's insert.
    exec(
        "insert into Qnd725Bsm (BsmBdt,BsmEso,BsmEsa,BsmSzv,BsmPlg,BsmAsw,BsmSol) "
        "values ('2026-03-02','E1','A1',480,'PG1',1,99)");
    set_plan_period("20260302", "20260303");

    sum_staffing(pgz());

    // The blocking row keeps its 99: a failed insert neither overwrites nor removes it, and the
    // next day is still summed.
    EXPECT_EQ(bsm_value("BsmSol", "2026-03-02", 480), 99);
    EXPECT_EQ(bsm_value("BsmSol", "2026-03-03", 480), 1);
    EXPECT_NE(log_text().find("-Fehler: BesetzSum_Ermitteln->Bsm_Insert() RC: -1! PLG: PG1 "
                              "ESO: E1 ESA: A1 UHRVON: 480 BSZTYP: 1"),
              std::string::npos)
        << log_text();
}

// --- check_band_costs -------------------------------------------------------------------

struct CostCase {
    const char* name;
    // SQL text, one entry per person; the position gives the name, so entry 0 belongs to P1.
    std::vector<const char*> costs;  // of P1, P2, ...
    // 0 when some persons have a cost and others do not, otherwise 1. A band in which nobody has a
    // cost counts as consistent.
    int result;
    // Persons expected in the error table, in the order in which they are reported.
    std::vector<std::string> reported;
};

TEST_P(StaffingSumsDb, CostCheckReportsPersonsWithoutCost) {
    const CostCase all_cases[] = {
        {"nobody staffed", {}, 1, {}},
        {"all with a cost", {"1.0", "2.0", "3.0"}, 1, {}},
        {"none with a cost", {"0.0", "0.0"}, 1, {}},
        {"two of three", {"1.0", "0.0", "3.0"}, 0, {"P2"}},
        {"one of three", {"0.0", "5.0", "0.0"}, 0, {"P1", "P3"}},
    };
    // Each case gets its own day, 11 to 15 March, so staffing rows of earlier cases are not
    // counted again. The date is built with one final digit, which leaves room for nine cases.
    int day_of_month = 0;
    for (const auto& f : all_cases) {
        SCOPED_TRACE(f.name);
        const std::string iso = "2026-03-1" + std::to_string(++day_of_month);
        for (std::size_t i = 0; i < f.costs.size(); ++i)
            staffed_row("P" + std::to_string(i + 1), iso, 480, 720, f.costs[i]);
        BandTotals sum{};
        sum.date = "2026031" + std::to_string(day_of_month);
        sum.plan_group = "PG1";
        sum.place = "E1";
        sum.kind = "A1";
        sum.staffing_type = 1;
        sum.band_start = 480;
        sum.band_end = 720;
        // check_band_costs works on totals that are already filled, so this call has to come
        // first.
        ASSERT_EQ(fill_band_totals(sum), 0);
        // The running number continues across the cases; reports of this case are found relative
        // to the value before the call.
        const int32_t lfn_before = g_error_header.ErrLfn;

        EXPECT_EQ(check_band_costs(sum, g_error_header), f.result);

        EXPECT_EQ(g_error_header.ErrLfn - lfn_before, static_cast<int32_t>(f.reported.size()));
        for (std::size_t i = 0; i < f.reported.size(); ++i)
            EXPECT_EQ(query_text("select ErrPnr from Qnd746Err where ErrFnr=1591 and ErrLfn=" +
                                 std::to_string(lfn_before + 1 + static_cast<int>(i))),
                      f.reported[i]);
    }
}

// --- update_sum_row --------------------------------------------------------------------

TEST_P(StaffingSumsDb, UpdateRecountsStaffingAndProposals) {
    // The stored row starts with nobody staffed, so the counts checked below can come only from
    // the update.
    exec(
        "insert into Qnd725Bsm (BsmBdt,BsmEso,BsmEsa,BsmBsz,BsmSzv,BsmSzb,BsmTtp,BsmSol,BsmMin,"
        "BsmMax,BsmIst,BsmPlg,BsmAsw,BsmId1,BsmFkt,BsmSta,BsmErf) values ('2026-03-02','E1','A1',"
        "'B1',480,720,'WT',3,2,5,0,'PG1',1,42,-166,1,'Quendal')");
    staffed_row("P1", "2026-03-02", 480, 720, "10.0");
    staffed_row("P2", "2026-03-02", 480, 720, "10.0", "U");  // absent all day
    // One proposal takes P1 out of the band, none brings anyone in.
    exec(
        "insert into Qnd735Bdk (BdkKey,BdkLfd,BdkPnr,BdkBdt,BdkEso,BdkEsa,BdkSzv,BdkAsw,BdkOso,"
        "BdkOsa,BdkOsv,BdkOsw,BdkSta,BdkErf) values ('OPTVS1',1,'P1','2026-03-02','E1','A1',480,1,"
        "'E2','A1',480,1,9,'OPTIMIERUNG')");
    StaffingSum bsm = band_480();
    // 42 differs from the 2 that a recount of the two staffing rows would give. Finding it
    // unchanged shows that the update recounts staffing and proposals but not the id sums.
    bsm.BsmId1 = 42;
    bsm.BsmSta = 1;
    bsm.BsmErf = "Quendal";

    EXPECT_EQ(update_sum_row(bsm), 1);

    EXPECT_EQ(bsm.BsmIst, 2);
    EXPECT_EQ(bsm.BsmHtg, 1);
    EXPECT_EQ(bsm.BsmOva, 1);
    EXPECT_EQ(bsm.BsmOve, 0);
    // I = 2 + 1 - 1 - 0 + 0 - 1 = 1 < N = 3: -100 - 2 * 100 / 3.
    EXPECT_EQ(bsm.BsmFkt, -166);
    EXPECT_EQ(bsm_value("BsmIst", "2026-03-02", 480), 2);
    EXPECT_EQ(bsm_value("BsmHtg", "2026-03-02", 480), 1);
    EXPECT_EQ(bsm_value("BsmSol", "2026-03-02", 480), 3);
    EXPECT_EQ(bsm_value("BsmId1", "2026-03-02", 480), 42);
    EXPECT_EQ(bsm_value("BsmOva", "2026-03-02", 480), 1);
    EXPECT_EQ(bsm_value("BsmFkt", "2026-03-02", 480), -166);
}

// With kept counts the plan-data counts of a band are read once, and the
// proposals of its day once, then kept in step with the proposals reported;
// without them all is recounted. Rows written behind the counts' back (no
// run does that while the plan group carries its work mark) show what is
// read when.
TEST_P(StaffingSumsDb, KeptBandCountsReadThePlanCountsOnce) {
    exec(
        "insert into Qnd725Bsm (BsmBdt,BsmEso,BsmEsa,BsmBsz,BsmSzv,BsmSzb,BsmTtp,BsmSol,BsmMin,"
        "BsmMax,BsmIst,BsmPlg,BsmAsw,BsmFkt,BsmSta) values ('2026-03-02','E1','A1','B1',480,720,"
        "'WT',3,2,5,0,'PG1',1,0,1)");
    staffed_row("P1", "2026-03-02", 480, 720, "10.0");
    StaffingSum bsm = band_480();
    StaffingSum other = band_480();
    // A second band whose row does not exist. The pair call needs two records, but this test looks
    // only at the first.
    other.BsmEso = "E9";
    bool stored = false, other_stored = false;
    BandCounts counts;
    // First use: reads the plan counts of both bands and the proposals of the day into counts.
    update_sum_pair(bsm, other, stored, other_stored, &counts);
    EXPECT_TRUE(stored);
    EXPECT_EQ(bsm.BsmIst, 1);
    staffed_row("P2", "2026-03-02", 480, 720, "10.0");
    exec(
        "insert into Qnd735Bdk (BdkKey,BdkLfd,BdkPnr,BdkBdt,BdkEso,BdkEsa,BdkSzv,BdkAsw,"
        "BdkOso,BdkOsa,BdkOsv,BdkOsw,BdkSta,BdkErf) values ('OPTVS1',1,'P9','2026-03-02',"
        "'E2','A1',480,1,'E1','A1',480,1,9,'OPTIMIERUNG')");
    update_sum_pair(bsm, other, stored, other_stored, &counts);
    EXPECT_EQ(bsm.BsmIst, 1) << "plan counts kept";
    EXPECT_EQ(bsm.BsmOve, 0) << "proposals of the day kept";
    // The proposal is from E2 into E1, so it raises the entering count of E1. The matching row is
    // already in the table but has not been seen; the report alone brings BsmOve to 1.
    counts.proposal_written(proposal_480("E2", "E1"));
    update_sum_pair(bsm, other, stored, other_stored, &counts);
    EXPECT_EQ(bsm.BsmOve, 1) << "a reported proposal counts";
    // A null pointer means no kept counts, so P2 is found at last.
    update_sum_pair(bsm, other, stored, other_stored, nullptr);
    EXPECT_EQ(bsm.BsmIst, 2);
    EXPECT_EQ(bsm_value("BsmIst", "2026-03-02", 480), 2);
}

// With kept counts the open proposals of a day are read once, at the
// first band asked for, and kept in step with the proposals the optimisation
// reports; only proposals the counts take move them. A proposal written
// behind the counts' back (no run does that while the plan group carries its
// work mark) shows what is read when.
TEST_P(StaffingSumsDb, KeptProposalCountsReadTheDayOnceAndKeepItInStep) {
    const auto add_proposal = [&](const std::string& key, const std::string& eso,
                                  const std::string& oso) {
        exec(
            "insert into Qnd735Bdk (BdkKey,BdkLfd,BdkPnr,BdkBdt,BdkEso,BdkEsa,BdkSzv,BdkAsw,"
            "BdkOso,BdkOsa,BdkOsv,BdkOsw,BdkSta,BdkErf) values ('" +
            key + "',1,'P9','2026-03-02','" + eso + "','A1',480,1,'" + oso +
            "','A1',480,1,9,'OPTIMIERUNG')");
    };
    BandCounts memo;
    BandCounts* counts = &memo;
    // Returns status, leaving and entering count as one string. Both counts start at -1, so a
    // count that was never written cannot pass for 0.
    const auto counts_of = [counts](const char* eso) {
        StaffingSum bsm = band_480();
        bsm.BsmEso = eso;
        int32_t outgoing = -1, incoming = -1;
        const int32_t rc = counts->proposals(bsm, outgoing, incoming);
        return std::to_string(rc) + ": " + std::to_string(outgoing) + " " +
               std::to_string(incoming);
    };
    // Leaves E1 and enters E2, so one row supplies a count for two bands.
    add_proposal("OPTVS1", "E1", "E2");
    EXPECT_EQ(counts_of("E1"), "0: 1 0");
    add_proposal("OPTVS2", "E2", "E1");
    EXPECT_EQ(counts_of("E1"), "0: 1 0") << "the day is read once";
    // E2 is asked for the first time here, yet its answer lacks OPTVS2; a fresh read would have
    // given "0: 1 1".
    EXPECT_EQ(counts_of("E2"), "0: 0 1") << "every band of the day from that read";
    memo.proposal_written(proposal_480("E1", "E3", "OPTIMIERUNG"));
    memo.proposal_written(proposal_480("E3", "E1", "OPTIMIERUNG"));
    // Made by HAND and therefore not counted; otherwise E1 would show three leaving.
    memo.proposal_written(proposal_480("E1", "E3", "HAND"));
    EXPECT_EQ(counts_of("E1"), "0: 2 1") << "reported proposals; one the counts do not take";
    EXPECT_EQ(counts_of("E3"), "0: 1 1") << "a band without proposals at the read";
    // An empty place is stored as NULL and binds as NULL: no count takes it.
    memo.proposal_written(proposal_480("", "E4", "OPTIMIERUNG"));
    // Neither side of an incomplete key may be matched: the empty place counts nothing, while the
    // complete band E4 still gets its entering proposal.
    EXPECT_EQ(counts_of(""), "0: 0 0");
    EXPECT_EQ(counts_of("E4"), "0: 0 1");
}

// Proposals whose band has a NULL in its key are counted by no band; the
// day's read leaves them out the same way.
TEST_P(StaffingSumsDb, KeptProposalCountsCountNoBandWithANullInItsKey) {
    exec(
        "insert into Qnd735Bdk (BdkKey,BdkLfd,BdkPnr,BdkBdt,BdkEso,BdkEsa,BdkSzv,BdkAsw,"
        "BdkOso,BdkOsa,BdkOsv,BdkOsw,BdkSta,BdkErf) values ('OPTVS1',1,'P9','2026-03-02',"
        "'E1','A1',480,1,'E2','A1',null,1,9,'OPTIMIERUNG')");
    StaffingSum bsm = band_480();
    int32_t direct_leaving = -1, direct_entering = -1;
    // The direct count serves as the yardstick: the kept counts must give the same numbers as a
    // query for the single band.
    ASSERT_EQ(count_band_proposals(bsm, direct_leaving, direct_entering), 0);
    BandCounts memo;
    int32_t leaving = -1, entering = -1;
    ASSERT_EQ(memo.proposals(bsm, leaving, entering), 0);
    EXPECT_EQ(leaving, direct_leaving);
    EXPECT_EQ(entering, direct_entering);
    // The leaving side has a complete key and still counts, although the entering side of the same
    // row has none.
    EXPECT_EQ(leaving, 1);
    // E2 would be the band entered, but the start time of that side is NULL, so nothing enters it.
    bsm.BsmEso = "E2";
    ASSERT_EQ(memo.proposals(bsm, leaving, entering), 0);
    EXPECT_EQ(entering, 0);
}

// A band whose first count failed is not kept, even though the second count
// (whose status the caller gets) succeeded: the next count reads it again.
TEST_P(StaffingSumsDb, KeptProposalCountsKeepOnlyWhollyReadCounts) {
    BandCounts memo;
    BandCounts* counts = &memo;
    const auto counts_of = [counts](const char* eso) {
        StaffingSum bsm = band_480();
        bsm.BsmEso = eso;
        int32_t outgoing = -1, incoming = -1;
        const int32_t rc = counts->proposals(bsm, outgoing, incoming);
        return std::to_string(rc) + ": " + std::to_string(outgoing);
    };
    // The band counts are prepared; then the day's read and the count of
    // proposals leaving a band fail, the count of those entering it does not.
    int32_t leaving = 0, entering = 0;
    ASSERT_EQ(count_band_proposals(band_480(), leaving, entering), 0);
    // Renaming the column breaks the statements that use BdkSzv and leaves those on the entering
    // side working.
    exec("alter table Qnd735Bdk rename column BdkSzv to BdkSzx");
    // Status 0 comes from the second count; the -1 is the untouched start value and shows that the
    // first one failed.
    EXPECT_EQ(counts_of("E2"), "0: -1");
    exec("alter table Qnd735Bdk rename column BdkSzx to BdkSzv");
    // Inserted after the failed read: if that result had been kept, this proposal would stay
    // unseen.
    exec(
        "insert into Qnd735Bdk (BdkKey,BdkLfd,BdkPnr,BdkBdt,BdkEso,BdkEsa,BdkSzv,BdkAsw,BdkSta,"
        "BdkErf) values ('OPTVS1',1,'P9','2026-03-02','E2','A1',480,1,9,'OPTIMIERUNG')");
    EXPECT_EQ(counts_of("E2"), "0: 1") << "read again, band by band";
}

TEST_P(StaffingSumsDb, UpdateOfMissingRowFails) {
    StaffingSum bsm{};
    bsm.BsmBdt = "20260302";
    bsm.BsmPlg = "PG1";
    bsm.BsmEso = "E1";
    bsm.BsmEsa = "A1";
    bsm.BsmSzv = 480;
    bsm.BsmAsw = 1;
    // 0 means not stored. No matching row is an error here, and the update does not insert one in
    // its place.
    EXPECT_EQ(update_sum_row(bsm), 0);
    EXPECT_NE(log_text().find("-Fehler: Update_BsmSatz()->Bsm_PKeyUpd() RC: 1403! PLG: PG1 ESO: E1 "
                              "ESA: A1 UHRVON: 480 DAT: 20260302"),
              std::string::npos)
        << log_text();
}

// The pair of a proposal: a row the one statement did not find is written on
// its own, with the log line of a single update; the other is stored.
TEST_P(StaffingSumsDb, PairUpdateWritesARowItMissedOnItsOwn) {
    StaffingSum under = band_480();
    StaffingSum over = band_480();
    over.BsmEso = "E2";
    // A count that the plan data does not support, so the stored row changes visibly when the
    // update writes the recounted 0.
    over.BsmIst = 7;
    ASSERT_EQ(insert_staffing_sum(over), 0);
    // Both flags start at the opposite of the expected result, so the call has to set each of
    // them.
    bool under_stored = true, over_stored = false;
    BandCounts counts;
    update_sum_pair(under, over, under_stored, over_stored, &counts);
    EXPECT_FALSE(under_stored);
    EXPECT_TRUE(over_stored);
    EXPECT_NE(log_text().find("-Fehler: Update_BsmSatz()->Bsm_PKeyUpd() RC: 1403! PLG: PG1 ESO: E1 "
                              "ESA: A1 UHRVON: 480 DAT: 20260302"),
              std::string::npos)
        << log_text();
    // Only the row that was missed is logged; a successful partner leaves no error line.
    EXPECT_EQ(log_text().find("ESO: E2"), std::string::npos) << log_text();
    // No plan rows: the stored row counts nobody now.
    EXPECT_EQ(query_int("select BsmIst from Qnd725Bsm where BsmEso = 'E2'"), 0);

    ASSERT_EQ(insert_staffing_sum(under), 0);
    // Moves both rows away from the correct 0 again, otherwise an update that wrote nothing would
    // go unnoticed.
    exec("update Qnd725Bsm set BsmIst = 9");
    under_stored = over_stored = false;
    update_sum_pair(under, over, under_stored, over_stored, &counts);
    EXPECT_TRUE(under_stored);
    EXPECT_TRUE(over_stored);
    EXPECT_EQ(query_int("select count(*) from Qnd725Bsm where BsmIst = 0"), 2)
        << "both rows with their counts as they are now";

    // A record the database refuses fails the pair; the other row is still
    // stored, and the refused one is logged as a single update logs it.
    exec("update Qnd725Bsm set BsmIst = 9");
    StaffingSum no_day = band_480();
    // 30 February does not exist, so the database rejects the record itself; the log then carries
    // a negative code and not the 1403 of a missing row.
    no_day.BsmBdt = "20260230";
    under_stored = over_stored = false;
    update_sum_pair(no_day, over, under_stored, over_stored, &counts);
    EXPECT_FALSE(under_stored);
    EXPECT_TRUE(over_stored);
    EXPECT_NE(log_text().find("-Fehler: Update_BsmSatz()->Bsm_PKeyUpd() RC: -"), std::string::npos)
        << log_text();
    EXPECT_NE(log_text().find("DAT: 20260230"), std::string::npos) << log_text();
    EXPECT_EQ(query_int("select BsmIst from Qnd725Bsm where BsmEso = 'E2'"), 0);
    // E1 keeps its 9 because the refused record was the one aimed at that place.
    EXPECT_EQ(query_int("select BsmIst from Qnd725Bsm where BsmEso = 'E1'"), 9);
}

// --- update_averages --------------------------------------------------------------------

// On the server the proposal goes in with both staffing sums, which count
// it already; where that cannot be (SQLite, a proposal the database
// refuses) nothing is written, the proposal leaves the counts again, and
// the caller writes them one after the other.
TEST_P(StaffingSumsDb, ProposalWithThePairIsCountedInBothRowsOrNotWrittenAtAll) {
    StaffingSum under = band_480();
    StaffingSum over = band_480();
    over.BsmEso = "E2";
    ASSERT_EQ(insert_staffing_sum(under), 0);
    ASSERT_EQ(insert_staffing_sum(over), 0);
    Proposal bdk = proposal_480("E2", "E1");
    bdk.BdkKey = "OPTVS1";
    bdk.BdkPnr = "P1";
    bdk.BdkPlg = "PG1";
    // key_taken tells a refusal because of an existing key from other failures.
    bool under_stored = false, over_stored = false, key_taken = false;
    BandCounts counts;
    // The order matters: the proposal is reported before the store, because the two sum rows
    // written with it must already include it. If the store fails, the report is taken back, or
    // the counts would hold a proposal the table lacks.
    const auto written = [&] {
        if (!pair_insert_possible(under, over, counts)) return false;
        counts.proposal_written(bdk);
        if (store_proposal_with_pair(bdk, under, over, under_stored, over_stored, key_taken,
                                     counts))
            return true;
        counts.proposal_withdrawn(bdk);
        return false;
    };
    if (backend() == db::Backend::sqlite) {
        EXPECT_FALSE(written());
        EXPECT_EQ(query_int("select count(*) from Qnd735Bdk"), 0);
        return;
    }
    EXPECT_EQ(query_int("select count(*) from Qnd735Bdk"), 0);

    ASSERT_TRUE(written());
    EXPECT_TRUE(under_stored);
    EXPECT_TRUE(over_stored);
    // The proposal goes from E2 to E1, so it enters the first band and leaves the second.
    EXPECT_EQ(under.BsmOve, 1);
    EXPECT_EQ(over.BsmOva, 1);
    EXPECT_EQ(query_int("select BsmOve from Qnd725Bsm where BsmEso = 'E1'"), 1);
    EXPECT_EQ(query_int("select BsmOva from Qnd725Bsm where BsmEso = 'E2'"), 1);
    EXPECT_EQ(query_int("select count(*) from Qnd735Bdk where BdkKey = 'OPTVS1'"), 1);

    EXPECT_FALSE(key_taken);
    // The key is taken now: the refused proposal is not counted.
    EXPECT_FALSE(written());
    EXPECT_TRUE(key_taken);
    int32_t leaving = -1, entering = -1;
    ASSERT_EQ(counts.proposals(under, leaving, entering), 0);
    // Still 1 after the second attempt: without proposal_withdrawn the refused proposal would make
    // it 2.
    EXPECT_EQ(entering, 1);
    ASSERT_EQ(counts.proposals(over, leaving, entering), 0);
    EXPECT_EQ(leaving, 1);
    EXPECT_EQ(query_int("select count(*) from Qnd735Bdk"), 1);
}

TEST_P(StaffingSumsDb, AveragesOverTheWindow) {
    // Twelve days of the shared calendar, with no K1 entries. The calendar's start on 1 March is
    // what makes the 100-day window below impossible.
    for (int d = 1; d <= 12; ++d)
        calendar_day("2026-03-" + std::string(d < 10 ? "0" : "") + std::to_string(d), 1, "");
    // Window of 480: BssAtg 2 ends today (03-10) and begins 3 days earlier.
    requirement_band("E1", "WT", 480, 720, 1, 0, 2, 1, 2, "1.5");
    // Window of 720 would begin before the calendar: it begins today.
    requirement_band("E1", "WT", 720, 960, 1, 0, 2, 1, 100, "1.5");
    // No staffing sums in the window: the average stays.
    requirement_band("E1", "WT", 960, 1200, 1, 0, 2, 1, 2, "1.5");
    // Writes one stored sum row directly, so the averages do not depend on sum_staffing.
    auto total = [&](const char* iso, int szv, const char* ttp, int ist, int htg, int htv,
                     int htn) {
        exec(std::string("insert into Qnd725Bsm (BsmBdt,BsmEso,BsmEsa,BsmSzv,BsmPlg,BsmAsw,BsmTtp,"
                         "BsmSol,BsmIst,BsmHtg,BsmHtv,BsmHtn) values ('") +
             iso + "','E1','A1'," + std::to_string(szv) + ",'PG1',1,'" + ttp + "',1," +
             std::to_string(ist) + "," + std::to_string(htg) + "," + std::to_string(htv) + "," +
             std::to_string(htn) + ")");
    };
    // The rows that must stay out carry 50 persons, so taking in even one of them would shift the
    // average clearly.
    total("2026-03-06", 480, "WT", 50, 0, 0, 0);  // before the window
    total("2026-03-07", 480, "WT", 4, 1, 1, 0);
    total("2026-03-08", 480, "WT", 3, 0, 0, 1);
    total("2026-03-09", 480, "SO", 50, 0, 0, 0);  // another day type
    total("2026-03-10", 480, "WT", 5, 0, 0, 1);
    total("2026-03-11", 480, "WT", 50, 0, 0, 0);  // after today
    // Before today: this row would raise the average of band 720 if its window reached back at
    // all.
    total("2026-03-08", 720, "WT", 9, 0, 0, 0);
    total("2026-03-10", 720, "WT", 2, 0, 0, 0);
    // Lies before the window of 7 to 10 March, so band 960 finds nothing to average.
    total("2026-03-02", 960, "WT", 7, 0, 0, 0);

    EXPECT_EQ(update_averages("PG1", "20260310"), 1);

    // Reads the average in hundredths as an integer, so 1.5 is seen as 150.
    auto mwt100 = [&](int start_at) {
        return query_int(
            "select cast(round(BssMwt * 100) as integer) from Qnd720Bss where "
            "BssVon=" +
            std::to_string(start_at));
    };
    // (12 - 1 - (1 + 0.5 * 2)) / 3
    EXPECT_EQ(mwt100(480), 300);
    // Only today's 2 persons count; with the 9 of 8 March the average would be 5.50.
    EXPECT_EQ(mwt100(720), 200);
    // The stored 1.5 is left as it was, neither cleared nor set to 0.
    EXPECT_EQ(mwt100(960), 150);
}

// TEST_P bodies run only through an instantiation of their suite. The two StaffingFactor tests are
// plain TESTs, need no database and do not depend on this line.
STAFFOMAT_BOTH_BACKENDS(StaffingSumsDb);

}  // namespace

}  // namespace staffomat
