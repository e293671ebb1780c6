/*
 * Checks the calendar, employment, working-time, message and cost-rate reads against rows the
 * tests insert through small SQL helpers. CalendarTest holds the helpers, and two derived fixtures
 * add ready-made data: stretches of shared calendar days, or a plan group with its calendar and
 * working-time models. A test stores its rows, fills a record or output with marker values, calls
 * the read and compares both the return code and the fields. A code of 0 means a row was found,
 * 1403 that none was, and db::RC_TOO_MANY_ROWS that several matched. Cursor reads run as open,
 * read until the code is not 0, then close.
 */
#include "db/calendar.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "db/client.hpp"
#include "db_fixture.hpp"

namespace staffomat {
namespace {

namespace cr = std::chrono;

// Row builders shared by the tests below. Days go into the tables as 'YYYY-MM-DD', while the
// functions under test take and return them as 'YYYYMMDD'. Parameters ending in _sql are pasted in
// as SQL, so the caller writes NULL or supplies the quotes; the other text parameters are quoted
// here.
class CalendarTest : public test::DbTest {
  protected:
    // One shared-calendar row per day from first to last (ISO text 'YYYY-MM-DD').
    void fill_shared_calendar(const cr::year_month_day& first, const cr::year_month_day& last) {
        // The rows are collected into a single insert. The range must hold at least one day, or
        // the statement would end after "values" with no row.
        std::string sql =
            "insert into QNSYSTEM.Qnd133Bak (BakDtm, BakJhr, BakMon, BakTag, BakWch, BakWtg, "
            "BakJtg) values ";
        const char* sep = "";
        // Both ends are included. Stepping in sys_days leaves month ends and leap days to the
        // chrono library, so 28 February 2024 is followed by 29 February and 28 February 2100 by 1
        // March.
        for (cr::sys_days d = first; d <= cr::sys_days(last); d += cr::days(1)) {
            const cr::year_month_day ymd(d);
            const cr::sys_days jan1 = ymd.year() / 1 / 1;
            // Day of the year counted from 1, hence the added one: 1 January is 0 days after
            // itself and gives 1, and 29 February 2024 is 59 days after and gives 60.
            const int jtg = static_cast<int>((d - jan1).count()) + 1;
            // The week stored here counts blocks of seven days from 1 January and is not the ISO
            // week: 31 December 2023 is day 365, so (365 - 1) / 7 + 1 gives 53, where ISO has week
            // 52. Tests that depend on the week must store it through shared_calendar_day instead.
            // The weekday does follow ISO, Monday 1 to Sunday 7.
            sql += fmt::format("{}('{:04}-{:02}-{:02}', {}, {}, {}, {}, {}, {})", sep,
                               static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                               static_cast<unsigned>(ymd.day()), static_cast<int>(ymd.year()),
                               static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                               (jtg - 1) / 7 + 1, cr::weekday(d).iso_encoding(), jtg);
            sep = ", ";
        }
        exec(sql);
    }

    // Takes week and weekday as given and does not derive them from the day, so a test can pick
    // the exact values it expects back. BakTag and BakJtg are 1 whatever the day; a test that
    // needs them real has to use fill_shared_calendar.
    void shared_calendar_day(const std::string& day, int jhr, int mon, int wch, int wtg) {
        exec(
            fmt::format("insert into QNSYSTEM.Qnd133Bak (BakDtm, BakJhr, BakMon, BakTag, BakWch, "
                        "BakWtg, BakJtg) values ('{}', {}, {}, 1, {}, {}, 1)",
                        day, jhr, mon, wch, wtg));
    }

    // The key in kal ties the group to the rows of calendar_day_row: a group's day is found when
    // PlgKal and Ka2Num agree. The texts are joined in unescaped, so a quote inside them would
    // have to be doubled by the caller.
    void plan_group(const std::string& plg, const std::string& kal) {
        exec("insert into Qnd701Plg (PlgPlg, PlgKal) values ('" + plg + "', '" + kal + "')");
    }

    void calendar_day_row(const std::string& kal, const std::string& day, const std::string& ttp,
                          const std::string& ptp, int gwt) {
        exec(
            fmt::format("insert into Qnd133Ka2 (Ka2Num, Ka2Dtm, Ka2Ttp, Ka2Ptp, Ka2Gwt) "
                        "values ('{}', '{}', '{}', '{}', {})",
                        kal, day, ttp, ptp, gwt));
    }

    // A row for one plan group that takes precedence over the calendar it shares with others. Day
    // type and weight are SQL text because a NULL in them is a case of its own: pass "'SO'" for a
    // value and "NULL" for none.
    void plan_group_calendar_day(const std::string& plg, const std::string& kal,
                                 const std::string& day, const std::string& ttp_sql,
                                 const std::string& gwt_sql) {
        exec(
            fmt::format("insert into Qnd755Pka (PkaPlg, PkaNum, PkaDtm, PkaTtp, PkaGwt) "
                        "values ('{}', '{}', '{}', {}, {})",
                        plg, kal, day, ttp_sql, gwt_sql));
    }

    // Puts a person on a model for one day. Nothing here stops a second row for the same person
    // and day, which TwoModelsOnOneDayAreAnError relies on.
    void person_working_day(const std::string& pnr, const std::string& day, const std::string& azt,
                            const std::string& kst_sql = "NULL",
                            const std::string& agr_sql = "NULL") {
        exec(
            fmt::format("insert into Qnd329Ztg (ZtgPnr, ZtgVon, ZtgAzt, ZtgKst, ZtgAgr) "
                        "values ('{}', '{}', '{}', {}, {})",
                        pnr, day, azt, kst_sql, agr_sql));
    }

    // A working-time model valid from gvo to gbi_sql with core 480-960, flexitime 420-1080.
    void working_time_model(const std::string& num, int sol, const std::string& gvo,
                            const std::string& gbi_sql, const std::string& psm_sql = "NULL") {
        // Core time and flexitime differ at both ends, so a test can tell from the numbers which
        // pair was used. A model that needs other times is updated after the insert, as
        // ReplacementModelsOfTheDay does.
        exec(
            fmt::format("insert into Qnd140Azv (AzvNum, AzvSol, AzvGvo, AzvGbi, AzvKev, AzvKeb, "
                        "AzvGlv, AzvGlb, AzvPsm) values ('{}', {}, '{}', {}, 480, 960, 420, "
                        "1080, {})",
                        num, sol, gvo, gbi_sql, psm_sql));
    }
};

// ---------------------------------------------------------------- date arithmetic

class CalendarArithmeticTest : public CalendarTest {
  protected:
    // The two stretches leave a gap from 6 March 2024 to 24 February 2100 for the cases that must
    // miss. The first covers a year end and a leap day; the second covers 2100, which is divisible
    // by four but has no 29 February.
    void SetUp() override {
        CalendarTest::SetUp();
        fill_shared_calendar(cr::year(2023) / 12 / 20, cr::year(2024) / 3 / 5);
        fill_shared_calendar(cr::year(2100) / 2 / 25, cr::year(2100) / 3 / 3);
    }
};

// Shared by two tests that differ in what a miss leaves behind. The expected column is written for
// the in-place test; the other one ignores it when rc is not 0.
struct DatePlusCase {
    const char* name;
    const char* day;
    int32_t days;
    int32_t rc;
    const char* expected;  // the output; the input day again when rc is not 0
};

// The long steps can be checked by hand: 60 days from 31 December 2023 are 31 for January and 29
// for February, ending on 29 February 2024. Going 70 back from 1 March 2024, 60 days reach 1
// January and 10 more reach 22 December. A target that is a real date but has no calendar row
// still misses: 30 days after 1 March 2024 is 31 March, which lies in the gap.
const DatePlusCase kDatePlusCases[] = {
    {"next day within a month", "20240115", 1, 0, "20240116"},
    {"same day", "20240215", 0, 0, "20240215"},
    {"over a month end", "20240131", 1, 0, "20240201"},
    {"over the year end", "20231231", 1, 0, "20240101"},
    {"back over the year end", "20240101", -1, 0, "20231231"},
    {"onto 29 February", "20240228", 1, 0, "20240229"},
    {"from 29 February", "20240229", 1, 0, "20240301"},
    {"back from 1 March of a leap year", "20240301", -1, 0, "20240229"},
    {"no 29 February in 2100", "21000228", 1, 0, "21000301"},
    {"back from 1 March 2100", "21000301", -1, 0, "21000228"},
    {"many days over year end and month ends", "20231231", 60, 0, "20240229"},
    {"many days back", "20240301", -70, 0, "20231222"},
    {"past the last day of the calendar", "21000303", 1, 1403, "21000303"},
    {"past the end of a range of days", "20240305", 1, 1403, "20240305"},
    {"before the first calendar day", "20231220", -1, 1403, "20231220"},
    {"into a gap of the calendar", "20240301", 30, 1403, "20240301"},
};

TEST_P(CalendarArithmeticTest, SharedCalendarDatePlusStepsThroughTheCalendar) {
    for (const auto& c : kDatePlusCases) {
        SCOPED_TRACE(c.name);
        // The marker fills the whole text, so even a partly written output would show.
        Text<8> out("XXXXXXXX");
        EXPECT_EQ(calendar_day_after(c.day, c.days, out), c.rc);
        // On a miss the output is left alone.
        EXPECT_EQ(out.view(), c.rc == 0 ? c.expected : "XXXXXXXX");
    }
}

TEST_P(CalendarArithmeticTest, AddingToACalendarDayInPlaceKeepsTheDayOnAMiss) {
    for (const auto& c : kDatePlusCases) {
        SCOPED_TRACE(c.name);
        Text<8> day(c.day);
        // The same object is input and output here. The start day must therefore survive until the
        // result is known, or a miss could not give it back.
        EXPECT_EQ(add_calendar_days(c.days, day, day), c.rc);
        EXPECT_EQ(day.view(), c.expected);
    }
}

TEST_P(CalendarArithmeticTest, AddingToACalendarDayIntoAnotherText) {
    const Text<8> day("20240228");
    Text<8> out("XXXXXXXX");
    EXPECT_EQ(add_calendar_days(2, day, out), 0);
    EXPECT_EQ(out.view(), "20240301");
    EXPECT_EQ(day.view(), "20240228");

    // Unlike calendar_day_after, a miss here does write the output: out still held 20240301 from
    // the call above and must now hold the start day.
    EXPECT_EQ(add_calendar_days(1, "20240305", out), 1403);
    EXPECT_EQ(out.view(), "20240305");
}

// The latest day wins across the gap, so the answer comes from the 2100 stretch and not from the
// end of the first one.
TEST_P(CalendarArithmeticTest, MaxDtmIsTheLastCalendarDay) {
    Text<8> out;
    ASSERT_EQ(read_last_calendar_day(out), 0);
    EXPECT_EQ(out.view(), "21000303");
}

// An empty calendar is reported as success, not as 1403. The old value must be overwritten with an
// empty text, which is the one sign a caller gets that there is no last day.
TEST_P(CalendarTest, MaxDtmOfAnEmptyCalendarIsEmpty) {
    Text<8> out("20240101");
    EXPECT_EQ(read_last_calendar_day(out), 0);
    EXPECT_EQ(out.view(), "");
}

TEST_P(CalendarArithmeticTest, WeekdayOfADay) {
    int32_t wtg = -1;
    ASSERT_EQ(read_weekday("20240229", wtg), 0);
    EXPECT_EQ(wtg, 4);  // a Thursday
    ASSERT_EQ(read_weekday("20231231", wtg), 0);
    EXPECT_EQ(wtg, 7);

    // Reset first, because wtg still holds 7 from the read above and an untouched output could not
    // be told from a stale one.
    wtg = -1;
    EXPECT_EQ(read_weekday("20250101", wtg), 1403);
    EXPECT_EQ(wtg, -1);
}

// ---------------------------------------------------------------- day types

TEST_P(CalendarTest, ReadCalendarDayGivesTheYearOfTheWeek) {
    struct Case {
        const char* name;
        const char* day;
        int jhr, mon, wch;
        // The year the week belongs to, which can be one off the year of the day.
        int32_t wch_jhr;
    };
    // Around the new year the week number decides: December in week 1 belongs to the next year,
    // January in week 52 or 53 to the year before, and the remaining cases keep their own year. So
    // 31 December 2024 in week 1 gives 2025, and 1 January 2021 in week 53 gives 2020.
    const Case cases[] = {
        {"31 December in week 1", "2024-12-31", 2024, 12, 1, 2025},
        {"1 January in week 53", "2021-01-01", 2021, 1, 53, 2020},
        {"1 January in week 52", "2022-01-01", 2022, 1, 52, 2021},
        {"1 January in week 1", "2024-01-01", 2024, 1, 1, 2024},
        {"28 December in week 52", "2023-12-28", 2023, 12, 52, 2023},
        {"a day in June", "2024-06-12", 2024, 6, 24, 2024},
    };
    plan_group("PG1", "K1");
    for (const auto& c : cases) {
        // Weekday 3 is stored for these days whatever they really are; 1 January 2021 was a
        // Friday. Reading 3 back shows that the weekday comes from the column and is not computed
        // from the date.
        shared_calendar_day(c.day, c.jhr, c.mon, c.wch, 3);
        calendar_day_row("K1", c.day, "AT", "PT", 5);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CalendarDay k;
        std::string day(c.day);
        // Turns the stored form into the one the record uses, such as 2024-12-31 into 20241231.
        day.erase(std::remove(day.begin(), day.end(), '-'), day.end());
        k.Dtm = day;
        ASSERT_EQ(read_group_calendar_day("PG1", k), 0);
        EXPECT_EQ(k.Dtm.view(), day);
        EXPECT_EQ(k.Jhr, c.jhr);
        EXPECT_EQ(k.Mon, c.mon);
        EXPECT_EQ(k.Wch, c.wch);
        EXPECT_EQ(k.Wtg, 3);
        EXPECT_EQ(k.year_of_week, c.wch_jhr);
        EXPECT_EQ(k.Ttp.view(), "AT");
        EXPECT_EQ(k.Ptp.view(), "PT");
        EXPECT_EQ(k.Gwt, 5);
    }
}

TEST_P(CalendarTest, OwnCalendarOfThePlanGroupOverridesPlanDayType) {
    plan_group("PG1", "K1");
    plan_group("PG2", "K1");
    shared_calendar_day("2024-05-01", 2024, 5, 18, 3);
    shared_calendar_day("2024-05-02", 2024, 5, 18, 4);
    calendar_day_row("K1", "2024-05-01", "FT", "WT", 1);
    calendar_day_row("K1", "2024-05-02", "WT", "WT", 1);
    // The group's own row replaces the plan day type and the weight but not Ttp, which still comes
    // from K1. That is why the first read expects FT together with SO and 7.
    plan_group_calendar_day("PG1", "K1", "2024-05-01", "'SO'", "7");
    plan_group_calendar_day("PG1", "K2", "2024-05-02", "'XX'",
                            "9");  // another calendar key: not the group's

    CalendarDay k;
    k.Dtm = "20240501";
    ASSERT_EQ(read_group_calendar_day("PG1", k), 0);
    EXPECT_EQ(k.Ttp.view(), "FT");
    EXPECT_EQ(k.Ptp.view(), "SO");
    EXPECT_EQ(k.Gwt, 7);

    // PG2 shares K1 but has no row of its own, so it must see the plain calendar values and
    // nothing of PG1's override.
    CalendarDay other;
    other.Dtm = "20240501";
    ASSERT_EQ(read_group_calendar_day("PG2", other), 0);
    EXPECT_EQ(other.Ptp.view(), "WT");
    EXPECT_EQ(other.Gwt, 1);

    // The own row for this day carries K2 while PG1 uses K1. Matching on group and day alone would
    // wrongly give XX and 9.
    CalendarDay next;
    next.Dtm = "20240502";
    ASSERT_EQ(read_group_calendar_day("PG1", next), 0);
    EXPECT_EQ(next.Ptp.view(), "WT");
    EXPECT_EQ(next.Gwt, 1);
}

TEST_P(CalendarTest, ReadCalendarDayWithoutCalendarEntryLeavesTheRecord) {
    plan_group("PG1", "K1");
    shared_calendar_day("2024-05-01", 2024, 5, 18, 3);  // in the shared calendar, not in K1

    CalendarDay k;
    k.Dtm = "20240501";
    // Old values that a miss must not touch. A row in the shared calendar is not enough for a hit;
    // the group's calendar needs the day as well.
    k.Jhr = 1;
    k.Ptp = "OLD";
    EXPECT_EQ(read_group_calendar_day("PG1", k), 1403);
    EXPECT_EQ(k.Jhr, 1);
    EXPECT_EQ(k.Ptp.view(), "OLD");
    // An unknown plan group gives the same code as a missing day, so the caller cannot tell the
    // two apart by it.
    EXPECT_EQ(read_group_calendar_day("NOPE", k), 1403);
}

TEST_P(CalendarTest, PlanGroupCalendarDayReadsNullAsEmptyAndLeavesOnMiss) {
    plan_group("PG1", "K1");
    plan_group_calendar_day("PG1", "K1", "2024-05-01", "NULL", "NULL");

    // A row that holds NULL and a missing row are different results: the first succeeds and clears
    // both outputs to empty and 0, the second returns 1403 and keeps WT and 4. The values are set
    // again before the second read for that reason.
    Text<3> ptp("WT");
    int32_t gwt = 4;
    ASSERT_EQ(read_own_day_type("PG1", "20240501", ptp, gwt), 0);
    EXPECT_EQ(ptp.view(), "");
    EXPECT_EQ(gwt, 0);

    ptp = "WT";
    gwt = 4;
    EXPECT_EQ(read_own_day_type("PG1", "20240502", ptp, gwt), 1403);
    EXPECT_EQ(ptp.view(), "WT");
    EXPECT_EQ(gwt, 4);
}

// ---------------------------------------------------------------- employments

TEST_P(CalendarTest, EmploymentPeriodOfADay) {
    exec(
        "insert into Qnd310Bsv (BsvPnr, BsvGvo, BsvGbi) values ('P1', '2023-01-01', "
        "'2023-12-31')");
    exec("insert into Qnd310Bsv (BsvPnr, BsvGvo, BsvGbi) values ('P1', '2024-02-01', NULL)");
    exec(
        "insert into Qnd310Bsv (BsvPnr, BsvGvo, BsvGbi) values ('P2', '2024-01-01', "
        "'2024-12-31')");
    exec("insert into Qnd310Bsv (BsvPnr, BsvGvo, BsvGbi) values ('P2', '2024-06-01', NULL)");

    struct Case {
        const char* name;
        const char* pnr;
        const char* dat;
        int32_t rc, start_at, end_at;
    };
    // Both ends of an employment count as employed, and an open end is returned as 20991231. The 7
    // and 8 are the markers set before the call, so those rows expect the period to stay
    // untouched. P2 has two employments covering 1 July 2024, which is an error and not a choice
    // of one of them.
    const Case cases[] = {
        {"closed employment, first day", "P1", "20230101", 0, 20230101, 20231231},
        {"closed employment, last day", "P1", "20231231", 0, 20230101, 20231231},
        {"open employment", "P1", "20240229", 0, 20240201, 20991231},
        {"between two employments", "P1", "20240115", 1403, 7, 8},
        {"before any employment", "P1", "20221231", 1403, 7, 8},
        {"another person", "P9", "20240229", 1403, 7, 8},
        {"overlapping employments", "P2", "20240701", db::RC_TOO_MANY_ROWS, 7, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PersonDay p;
        p.Pnr = c.pnr;
        p.Dat = c.dat;
        p.BsvVon = 7;
        p.BsvBis = 8;
        EXPECT_EQ(read_employment(p), c.rc);
        EXPECT_EQ(p.BsvVon, c.start_at);
        EXPECT_EQ(p.BsvBis, c.end_at);
    }
}

// ---------------------------------------------------------------- working times

class WorkingTimeTest : public CalendarTest {
  protected:
    // PG1 has a calendar row for the five days around the end of February 2024. The three models
    // each serve a purpose: FRUEH is open-ended and has a break model, NULL0 has a target time of
    // 0, and ALT ends on 28 February so that the last valid day can be tested.
    void SetUp() override {
        CalendarTest::SetUp();
        plan_group("PG1", "K1");
        for (const char* day :
             {"2024-02-27", "2024-02-28", "2024-02-29", "2024-03-01", "2024-03-02"}) {
            calendar_day_row("K1", day, "WT", "PW", 1);
        }
        working_time_model("FRUEH", 480, "2024-01-01", "NULL", "'PS1'");
        working_time_model("NULL0", 0, "2024-01-01", "NULL");  // no target time
        working_time_model("ALT", 480, "2023-01-01", "'2024-02-28'");
    }
};

// Takes the record by value, so the caller's copy keeps its inputs. The same record goes into each
// read, and fields a read does not set, such as Sst, carry over into the copies. Any code other
// than 0 ends the loop, an error as well as 1403, so callers should check how many days came back.
std::vector<PersonDay> read_all_days(PersonDay p) {
    std::vector<PersonDay> days;
    while (working_days_read(p) == 0) days.push_back(p);
    return days;
}

TEST_P(WorkingTimeTest, WorkingDaysOfAPersonInAPeriod) {
    person_working_day("P1", "2024-02-27", "FRUEH", "'KST1'");  // before the period
    person_working_day("P1", "2024-02-28", "ALT");              // last valid day of its model
    person_working_day("P1", "2024-02-29", "FRUEH");
    person_working_day("P1", "2024-03-01", "FRUEH", "'KST1'");
    person_working_day("P1", "2024-03-02", "NULL0");  // model without target time
    person_working_day("P2", "2024-02-29", "FRUEH");  // another person
    person_working_day("P1", "2024-03-03", "FRUEH");  // after the period
    person_working_day("P3", "2024-02-29", "ALT");    // model no longer valid
    // Overrides one of the expected days only, so the checks below can see PW from K1 and SO from
    // the group's own calendar in the same run.
    plan_group_calendar_day("PG1", "K1", "2024-03-01", "'SO'", "9");

    PersonDay p;
    p.Plg = "PG1";
    p.Zrm = 1;
    // A successful read has to clear this error number to 0, while the rate key set next must pass
    // through unchanged.
    p.Fnr = 1501;
    p.Sst = "RATE";
    ASSERT_EQ(working_days_open("PG1", "P1", "20240228", "20240302"), 0);
    std::vector<PersonDay> days = read_all_days(p);
    // The cursor has no order of its own.
    std::sort(days.begin(), days.end(),
              [](const PersonDay& a, const PersonDay& b) { return a.Dat < b.Dat; });
    // Three of P1's rows remain: 27 February and 3 March lie outside the period, and 2 March is
    // dropped because its model has a target time of 0. The check must stop the test, since the
    // lines below index up to days[2].
    ASSERT_EQ(days.size(), 3u);
    EXPECT_EQ(days[0].Dat.view(), "20240228");
    EXPECT_EQ(days[0].Azt.view(), "ALT");
    EXPECT_EQ(days[1].Dat.view(), "20240229");
    EXPECT_EQ(days[2].Dat.view(), "20240301");
    for (const auto& d : days) {
        SCOPED_TRACE(d.Dat.str());
        EXPECT_EQ(d.Ttp.view(), "WT");
        EXPECT_EQ(d.Kev, 480);
        EXPECT_EQ(d.Keb, 960);
        EXPECT_EQ(d.Glv, 420);
        EXPECT_EQ(d.Glb, 1080);
        EXPECT_EQ(d.working_start, 480);  // core time for time frame 1
        EXPECT_EQ(d.working_end, 960);
        EXPECT_EQ(d.Fnr, 0);
        EXPECT_EQ(d.Sst.view(), "RATE");
    }
    EXPECT_EQ(days[0].Kst.view(), "");  // NULL cost centre
    EXPECT_EQ(days[2].Kst.view(), "KST1");
    EXPECT_EQ(days[0].Ptp.view(), "PW");
    EXPECT_EQ(days[2].Ptp.view(), "SO");  // the plan group's own calendar

    // The loop has already met the end once. Reading again must give 1403 again and leave the last
    // day in the record.
    PersonDay after = days.back();
    EXPECT_EQ(working_days_read(after), 1403);
    EXPECT_EQ(after.Dat.view(), days.back().Dat.view());
    EXPECT_EQ(working_days_close(), 0);
}

TEST_P(WorkingTimeTest, TimeFrameSelectsTheWorkingTime) {
    person_working_day("P1", "2024-02-29", "FRUEH");
    struct Case {
        const char* name;
        int32_t zrm, start_at, end_at;
    };
    // Zrm 1 takes Kev and Keb, Zrm 2 takes Glv and Glb. With 0 neither pair is copied and the 11
    // and 22 set by the test remain.
    const Case cases[] = {
        {"core time", 1, 480, 960},
        {"flexitime", 2, 420, 1080},
        {"no time frame keeps the working time", 0, 11, 22},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PersonDay p;
        p.Plg = "PG1";
        p.Zrm = c.zrm;
        p.working_start = 11;
        p.working_end = 22;
        ASSERT_EQ(working_days_open("PG1", "P1", "20240229", "20240229"), 0);
        ASSERT_EQ(working_days_read(p), 0);
        EXPECT_EQ(p.working_start, c.start_at);
        EXPECT_EQ(p.working_end, c.end_at);
        // Closed in each pass because the next one opens the same cursor again.
        working_days_close();
    }
}

TEST_P(WorkingTimeTest, WorkingTimeOfOneDay) {
    person_working_day("P1", "2024-02-29", "FRUEH", "'KST1'");
    person_working_day("P1", "2024-03-02", "NULL0");
    plan_group_calendar_day("PG1", "K1", "2024-02-29", "'SO'", "9");
    struct Case {
        const char* name;
        const char* dat;
        int32_t zrm, awp;
        int32_t rc;
        const char* azt;
        const char* ptp;
        int32_t start_at, end_at;
    };
    // Working mode 3 sets the working time to 0 even though a time frame is chosen. NULL0 is found
    // here, although the cursor over a period skips models without target time. On 1 March the
    // person has no row, so the old model, day type, times and error number all have to stay.
    const Case cases[] = {
        {"core time", "20240229", 1, 1, 0, "FRUEH", "SO", 480, 960},
        {"flexitime", "20240229", 2, 1, 0, "FRUEH", "SO", 420, 1080},
        {"working mode 3", "20240229", 2, 3, 0, "FRUEH", "SO", 0, 0},
        {"model without target time", "20240302", 1, 1, 0, "NULL0", "PW", 480, 960},
        {"day without model", "20240301", 1, 1, 1403, "OLD", "OLD", 11, 22},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PersonDay p;
        p.Pnr = "P1";
        p.Plg = "PG1";
        p.Dat = c.dat;
        p.Zrm = c.zrm;
        p.Awp = c.awp;
        p.Azt = "OLD";
        p.Ptp = "OLD";
        p.working_start = 11;
        p.working_end = 22;
        p.Fnr = 1412;
        EXPECT_EQ(read_working_time(p), c.rc);
        EXPECT_EQ(p.Azt.view(), c.azt);
        EXPECT_EQ(p.Ptp.view(), c.ptp);
        EXPECT_EQ(p.working_start, c.start_at);
        EXPECT_EQ(p.working_end, c.end_at);
        EXPECT_EQ(p.Fnr, c.rc == 0 ? 0 : 1412);
        EXPECT_EQ(p.Dat.view(), c.dat);
    }
}

TEST_P(WorkingTimeTest, TwoModelsOnOneDayAreAnError) {
    person_working_day("P1", "2024-02-29", "FRUEH");
    person_working_day("P1", "2024-02-29", "NULL0");
    PersonDay p;
    p.Pnr = "P1";
    p.Plg = "PG1";
    p.Dat = "20240229";
    // With two matching rows neither model may be picked, so the record's model has to stay empty.
    EXPECT_EQ(read_working_time(p), db::RC_TOO_MANY_ROWS);
    EXPECT_EQ(p.Azt.view(), "");
}

TEST_P(WorkingTimeTest, ReplacementModelsOfTheDay) {
    person_working_day("P1", "2024-02-29", "FRUEH", "NULL", "'G1'");
    working_time_model("SPAET", 480, "2024-01-01", "NULL");
    // SPAET gets times that differ from FRUEH's in all four columns, so the values read prove that
    // they come from the replacement and not from the model it replaces.
    exec(
        "update Qnd140Azv set AzvKev = 600, AzvKeb = 1200, AzvGlv = 540, AzvGlb = 1260 "
        "where AzvNum = 'SPAET'");
    // The group G1 comes from the person's row for the day and FRUEH is the model planned there.
    // Of the two G1 entries NULL0 is left out for its target time of 0, and the G2 entry belongs
    // to another group, so a single replacement remains.
    exec("insert into Qnd162Ers (ErsAgr, ErsAzt, ErsAze) values ('G1', 'FRUEH', 'SPAET')");
    exec("insert into Qnd162Ers (ErsAgr, ErsAzt, ErsAze) values ('G1', 'FRUEH', 'NULL0')");
    exec("insert into Qnd162Ers (ErsAgr, ErsAzt, ErsAze) values ('G2', 'FRUEH', 'ALT')");

    PersonDay p;
    p.Zrm = 2;
    p.Fnr = 1501;
    ASSERT_EQ(replacement_models_open("P1", "20240229"), 0);
    ASSERT_EQ(replacement_models_read(p), 0);
    EXPECT_EQ(p.Azt.view(), "SPAET");
    EXPECT_EQ(p.Kev, 600);
    EXPECT_EQ(p.Keb, 1200);
    EXPECT_EQ(p.working_start, 540);
    EXPECT_EQ(p.working_end, 1260);
    EXPECT_EQ(p.Fnr, 0);
    EXPECT_EQ(replacement_models_read(p), 1403);
    EXPECT_EQ(p.Azt.view(), "SPAET");
    EXPECT_EQ(replacement_models_close(), 0);

    // The person has no working day on 1 March. Opening still succeeds, and the first read reports
    // that there is nothing.
    ASSERT_EQ(replacement_models_open("P1", "20240301"), 0);
    EXPECT_EQ(replacement_models_read(p), 1403);
    replacement_models_close();
}

TEST_P(WorkingTimeTest, BreaksOfAModel) {
    // FRUEH names PS1 as its break model, so its two breaks are expected and the PS2 row must not
    // appear.
    exec("insert into Qnd143Pse (PseNum, PseVon, PseBis) values ('PS1', 720, 750)");
    exec("insert into Qnd143Pse (PseNum, PseVon, PseBis) values ('PS1', 900, 915)");
    exec("insert into Qnd143Pse (PseNum, PseVon, PseBis) values ('PS2', 600, 630)");

    ASSERT_EQ(model_breaks_open("FRUEH"), 0);
    std::vector<std::pair<int32_t, int32_t>> breaks;
    int32_t start_at = 0, end_at = 0;
    while (model_breaks_read(start_at, end_at) == 0) breaks.emplace_back(start_at, end_at);
    model_breaks_close();
    // Sorted so that the comparison does not depend on the order of delivery.
    std::sort(breaks.begin(), breaks.end());
    const std::vector<std::pair<int32_t, int32_t>> expected = {{720, 750}, {900, 915}};
    EXPECT_EQ(breaks, expected);

    ASSERT_EQ(model_breaks_open("NULL0"), 0);  // no break model
    EXPECT_EQ(model_breaks_read(start_at, end_at), 1403);
    model_breaks_close();
}

TEST_P(WorkingTimeTest, BreakWithoutEndIsAnError) {
    exec("insert into Qnd143Pse (PseNum, PseVon, PseBis) values ('PS1', 720, NULL)");
    int32_t start_at = 1, end_at = 2;
    const int32_t open_rc = model_breaks_open("FRUEH");
    // The error may surface on opening or on the first read, and the test accepts both: a failed
    // open skips the read and passes its own code on. The code must be negative, which sets it
    // apart from the 1403 of a normal end.
    const int32_t read_rc = open_rc == 0 ? model_breaks_read(start_at, end_at) : open_rc;
    EXPECT_LT(read_rc, 0);
    EXPECT_EQ(start_at, 1);
    EXPECT_EQ(end_at, 2);
    model_breaks_close();
}

// ---------------------------------------------------------------- daily messages

TEST_P(CalendarTest, DailyMessagesCountAndCursorSkipDaysWithoutCodes) {
    // Between 29 February and 4 March P1 has four rows, but the one on 1 March has no code at all
    // and is skipped, which leaves three. The doubled quote is SQL for a single one, so the value
    // is K'. The rows are stored out of date order on purpose of the checks below, which expect
    // them by day.
    const char* rows[] = {
        "('P1', '2024-03-04', NULL, NULL, 'NM')", "('P1', '2024-02-29', 'UR', NULL, NULL)",
        "('P1', '2024-03-01', NULL, NULL, NULL)", "('P1', '2024-03-02', NULL, 'K''', NULL)",
        "('P1', '2024-03-10', 'UR', NULL, NULL)", "('P2', '2024-03-01', 'UR', NULL, NULL)",
        "('P1', '2024-02-28', 'UR', 'VM', 'NM')",
    };
    for (const char* r : rows)
        exec(std::string("insert into Qnd327Tag (TagPnr, TagTag, TagTgb, TagHtv, TagHtn) values ") +
             r);

    int32_t count = -1;
    ASSERT_EQ(count_message_days("P1", "20240229", "20240304", count), 0);
    EXPECT_EQ(count, 3);
    // No matching days is a successful count of 0, not a miss; the 3 from the call above must be
    // overwritten.
    ASSERT_EQ(count_message_days("P9", "20240229", "20240304", count), 0);
    EXPECT_EQ(count, 0);

    ASSERT_EQ(daily_messages_open("P1", "20240229", "20240304"), 0);
    std::vector<DailyMessage> got;
    // One entry is reused for all reads, so a NULL column has to clear what an earlier row left
    // there. Otherwise the UR of the first day would still show in the last.
    DailyMessage t;
    while (daily_messages_read(t) == 0) got.push_back(t);
    EXPECT_EQ(daily_messages_close(), 0);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].Tag, 20240229);
    EXPECT_EQ(got[0].TagTgb.view(), "UR");
    EXPECT_EQ(got[0].TagHtv.view(), "");
    EXPECT_EQ(got[1].Tag, 20240302);
    EXPECT_EQ(got[1].TagHtv.view(), "K'");
    EXPECT_EQ(got[2].Tag, 20240304);
    EXPECT_EQ(got[2].TagHtn.view(), "NM");
    EXPECT_EQ(got[2].TagTgb.view(), "");

    // After the last entry the caller's entry stays as it was.
    EXPECT_EQ(t.Tag, 20240304);
}

// ---------------------------------------------------------------- cost rates

TEST_P(CalendarTest, CostRateOfADay) {
    exec(
        "insert into Qnd708Pss (PssKss, PssGvo, PssGbi, PssWrt) values ('S1', '2024-01-01', "
        "'2024-02-28', 31.5)");
    exec(
        "insert into Qnd708Pss (PssKss, PssGvo, PssGbi, PssWrt) values ('S1', '2024-02-29', "
        "NULL, 33.25)");
    exec(
        "insert into Qnd708Pss (PssKss, PssGvo, PssGbi, PssWrt) values ('S2', '2024-01-01', "
        "NULL, NULL)");
    exec(
        "insert into Qnd708Pss (PssKss, PssGvo, PssGbi, PssWrt) values ('S3', '2024-01-01', "
        "NULL, 10)");
    exec(
        "insert into Qnd708Pss (PssKss, PssGvo, PssGbi, PssWrt) values ('S3', '2024-02-01', "
        "NULL, 11)");
    // Both bounds of a rate period are inclusive: S1 changes from 31.5 on 28 February to 33.25 on
    // the 29th with no day between. A NULL rate is a hit worth 0.0, while a miss or an overlap
    // keeps the -1.0 set before the call. Both S3 periods are open and cover 29 February, hence
    // the overlap.
    struct Case {
        const char* name;
        const char* sst;
        const char* dat;
        int32_t rc;
        double wrt;
    };
    const Case cases[] = {
        {"closed period", "S1", "20240228", 0, 31.5},
        {"open period", "S1", "20240229", 0, 33.25},
        {"NULL rate", "S2", "20240229", 0, 0.0},
        {"before any period", "S1", "20231231", 1403, -1.0},
        {"unknown rate key", "S9", "20240229", 1403, -1.0},
        {"overlapping periods", "S3", "20240229", db::RC_TOO_MANY_ROWS, -1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PersonDay p;
        p.Sst = c.sst;
        p.Dat = c.dat;
        p.Wrt = -1.0;
        EXPECT_EQ(fill_cost_rate(p), c.rc);
        EXPECT_DOUBLE_EQ(p.Wrt, c.wrt);
    }
}

// GoogleTest runs parameterised tests only for suites that are instantiated, and a derived fixture
// is a suite of its own, so each fixture used with TEST_P needs its own line here.
STAFFOMAT_BOTH_BACKENDS(CalendarTest);
STAFFOMAT_BOTH_BACKENDS(CalendarArithmeticTest);
STAFFOMAT_BOTH_BACKENDS(WorkingTimeTest);

}  // namespace
}  // namespace staffomat
