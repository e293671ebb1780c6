/*
 * Tests the planning rules that decide whether a person may take a band: rest time, overlap,
 * working time, qualifications and the working-time frame. Each check returns 1 for passed and 0
 * for failed and leaves a failure number in the Fnr of the PersonDay. The first tests fill the
 * person by hand and need no database. The others store rows for 1 to 3 March 2026 and either call
 * a single check or go through check_rules, which first works out the day's fields from those rows
 * and then applies the checks switched on for the plan group and phase. Because checks write into
 * the person they are given, most cases build a new one.
 */
#include "plan/rule_checks.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/records.hpp"
#include "db_fixture.hpp"
#include "frame/log.hpp"
#include "plan/person_day.hpp"
#include "temp_dir.hpp"

namespace staffomat {
namespace {

// A person on 2 March 2026 with the given mode and working time in minutes. Azk 10 and Rzk 11 are
// hours: they set the limit of 600 minutes a day and the rest time of 11 hours that the expected
// results rely on.
PersonDay person(int32_t awp, int32_t start_at, int32_t end_at) {
    PersonDay p;
    init_person_day(p, 1);
    p.Pnr = "P1";
    p.Plg = "PG1";
    p.Eso = "E1";
    p.Esa = "A1";
    p.Dat = "20260302";
    p.Ptp = "AT";
    p.Awp = awp;
    p.Zrm = 1;
    p.working_start = start_at;
    p.working_end = end_at;
    p.Azk = 10;
    p.Rzk = 11;
    return p;
}

// A requirement that matches person() in plan group, place and day type. An end smaller than the
// start, as in 1320 to 360, means that the band runs past midnight.
Requirement band(int32_t start_at, int32_t end_at, int32_t asw, const char* esa = "A1") {
    Requirement b;
    b.BssPlg = "PG1";
    b.BssEso = "E1";
    b.BssEsa = esa;
    b.BssTtp = "AT";
    b.BssBsz = "B1";
    b.BssVon = start_at;
    b.BssBis = end_at;
    b.BssAsw = asw;
    return b;
}

// --- rest time ----------------------------------------------------------------------

struct RestTimeCase {
    const char* name;
    int32_t awp, asw;
    // Neighbouring staffings as 14-digit date and time; an empty text means there is none on that
    // side.
    const char* before_end;
    const char* next_start;
    int32_t start_at, end_at;
    int result;
};

// The mode decides which rule holds: 1 is strict, 2 is lenient, and 3 follows the staffing type of
// the band. Under the lenient rule a gap has to be either short or a full rest: 08:00 to 13:00
// passes with 5 h, 08:00 to 14:00 fails with 6 h, and 21:00 to 08:00 passes with 11 h. A previous
// end after the start fails only under the strict rule.
TEST(CheckRestTime, StrictAndLenientRule) {
    // Rest time 11 h: the lenient rule allows gaps of at most 5 h 30.
    const std::vector<RestTimeCase> all_cases = {
        {"no neighbours", 1, 1, "", "", 480, 720, 1},
        {"mode 2: 5 h to the previous staffing", 2, 2, "20260302080000", "", 780, 1020, 1},
        {"mode 2: 5 h 30", 2, 2, "20260302080000", "", 810, 1020, 1},
        {"mode 2: 6 h", 2, 2, "20260302080000", "", 840, 1020, 0},
        {"mode 2: 10 h 50 over midnight", 2, 2, "20260301211000", "", 480, 720, 0},
        {"mode 2: 11 h over midnight", 2, 2, "20260301210000", "", 480, 720, 1},
        {"mode 1: 5 h", 1, 1, "20260302080000", "", 780, 1020, 0},
        {"mode 1: 11 h", 1, 1, "20260301210000", "", 480, 720, 1},
        {"mode 1: back to back", 1, 1, "20260302120000", "", 720, 960, 0},
        {"mode 2: back to back", 2, 2, "20260302120000", "", 720, 960, 1},
        {"mode 3 with staffing type 1 is strict", 3, 1, "20260302080000", "", 780, 1020, 0},
        {"mode 3 with staffing type 2 is lenient", 3, 2, "20260302080000", "", 780, 1020, 1},
        {"mode 1: previous end after the start", 1, 1, "20260302100000", "", 480, 720, 0},
        {"mode 2: previous end after the start", 2, 2, "20260302100000", "", 480, 720, 1},
        {"mode 1: next staffing 2 h later", 1, 1, "", "20260302140000", 480, 720, 0},
        {"mode 2: next staffing 2 h later", 2, 2, "", "20260302140000", 480, 720, 1},
        {"mode 2: next staffing 6 h later", 2, 2, "", "20260302180000", 480, 720, 0},
        {"mode 1: next staffing 12 h later", 1, 1, "", "20260303080000", 480, 1200, 1},
        {"mode 1: fine before, too close after", 1, 1, "20260301200000", "20260302140000", 480, 720,
         0},
    };
    for (const auto& f : all_cases) {
        SCOPED_TRACE(f.name);
        // A new person for each case, so that Fnr starts at 0 and a number left by a failed case
        // cannot carry over.
        PersonDay p = person(f.awp, 480, 1200);
        p.previous_row_end = f.before_end;
        p.next_row_start = f.next_start;
        EXPECT_EQ(check_rest_time(p, band(f.start_at, f.end_at, f.asw)), f.result);
        EXPECT_EQ(p.Fnr, f.result ? 0 : 1531);
    }
}

// The check relies on the double_booked flag alone: the same person and band pass before the flag
// is set and fail afterwards. With a database, check_rules sets the flag from the stored rows.
TEST(CheckDoubleStaffing, OverlapFails) {
    PersonDay p = person(1, 480, 960);
    EXPECT_EQ(check_overlap(p, band(480, 720, 1)), 1);
    EXPECT_EQ(p.Fnr, 0);
    p.double_booked = 1;
    EXPECT_EQ(check_overlap(p, band(480, 720, 1)), 0);
    EXPECT_EQ(p.Fnr, 1541);
}

// --- with a database --------------------------------------------------------------

class RuleChecksDb : public test::DbTest {
  protected:
    // Provides the calendar for the planned day and its two neighbours, which the search for the
    // previous and next staffing reaches into, and a plan group PG1 with all switches off.
    void SetUp() override {
        test::DbTest::SetUp();
        saved_log_ = g_log_path;
        // The log goes into the directory of the test database, so that a test reads only its own
        // messages.
        g_log_path = db_.dir + "/plan.log";
        calendar("2026-03-01");
        calendar("2026-03-02");
        calendar("2026-03-03");
        exec(
            "insert into Qnd701Plg (PlgPlg, PlgKal, PlgQu1, PlgAr1, PlgRu1, PlgMe1, PlgAm1, "
            "PlgRe1, PlgQu2, PlgAr2, PlgRu2, PlgMe2, PlgAm2, PlgRe2) values ('PG1', 'K1', 0, 0, "
            "0, 0, 0, 0, 0, 0, 0, 0, 0, 0)");
    }
    void TearDown() override {
        g_log_path = saved_log_;
        test::DbTest::TearDown();
    }

    // Only the date differs between the days; the other calendar values are fixed and not meant to
    // match it.
    void calendar(const std::string& iso_day) {
        exec(
            "insert into QNSYSTEM.Qnd133Bak (BakDtm, BakJhr, BakMon, BakTag, BakWch, BakWtg, "
            "BakJtg) values ('" +
            iso_day + "', 2026, 3, 1, 10, 1, 60)");
    }
    // Has no condition and changes every plan group in the table; the fixture stores only PG1.
    void set_switches(const std::string& settings) { exec("update Qnd701Plg set " + settings); }

    // An active plan-data row of person P1 without day codes.
    void row(const std::string& iso_day, int szv, int szb, int azt = 0, int asw = 1, int awp = 1,
             int osv = 0, int osb = 0) {
        // BdpAkt is set to the start, which marks the row as active. An end below the start is
        // stored as it is and stands for a staffing that ends on the next day.
        exec(
            fmt::format("insert into Qnd730Bdp (BdpPnr, BdpBdt, BdpEso, BdpEsa, BdpSzv, BdpSzb, "
                        "BdpPlg, BdpAsw, BdpAwp, BdpAkt, BdpSts, BdpFc1, BdpFc2, BdpFc3, BdpAzt, "
                        "BdpOsv, BdpOsb) values ('P1', '{}', 'E1', 'A1', {}, {}, 'PG1', {}, {}, "
                        "{}, ' ', '   ', '   ', '   ', {}, {}, {})",
                        iso_day, szv, szb, asw, awp, szv, azt, osv, osb));
    }
    std::string log_text() const { return test::read_file(db_.dir + "/plan.log"); }

  private:
    std::string saved_log_;
};

// The day fields are filled even when no check is on, and the overlap found here is recorded
// without becoming a failure.
TEST_P(RuleChecksDb, AllSwitchesOffStillComputesTheDayFields) {
    row("2026-03-01", 1320, 360);                    // ends today 06:00
    row("2026-03-01", 600, 700);                     // earlier on the day before
    row("2026-03-02", 600, 700, 100);                // overlaps the band under check
    row("2026-03-03", 100, 200, 0, 3, 3, 480, 720);  // moved: its span is 08:00-12:00
    PersonDay p = person(1, 480, 960);
    check_rules(p, band(540, 900, 1), 1);
    // 100 minutes come from the stored row of the same day and 360 from the band, 540 to 900. Time
    // that overlaps counts twice here.
    EXPECT_EQ(p.day_work_minutes, 100 + 360);
    EXPECT_EQ(p.double_booked, 1);
    // The row starting at 22:00 on 1 March ends at 06:00 on the planned day and so wins over the
    // one that ended at 11:40 the day before.
    EXPECT_EQ(p.previous_row_end, "20260302060000");
    // For a moved row of staffing type 3 the other-side start counts: 480 gives 08:00, not the 100
    // in its own start column.
    EXPECT_EQ(p.next_row_start, "20260303080000");
    EXPECT_EQ(p.Fnr, 0);
    EXPECT_EQ(p.Id4, 0);
}

// The stored row ends at 720, the minute the band begins. That is no overlap, but it is a rest of
// zero, which the strict rule rejects with 1531 and the lenient rule accepts.
TEST_P(RuleChecksDb, BackToBackStaffingIsNoOverlap) {
    row("2026-03-02", 480, 720);
    set_switches("PlgRu1 = 1, PlgMe1 = 1");
    struct Case {
        const char* name;
        int awp;
        int id3, fnr;
    };
    const std::vector<Case> all_cases = {
        {"strict rule", 1, 1, 1531},
        {"lenient rule", 2, 0, 0},
    };
    for (const auto& f : all_cases) {
        SCOPED_TRACE(f.name);
        PersonDay p = person(f.awp, 480, 1200);
        check_rules(p, band(720, 960, f.awp), 1);
        EXPECT_EQ(p.double_booked, 0);
        EXPECT_EQ(p.Id4, 0);
        EXPECT_EQ(p.previous_row_end, "20260302120000");
        EXPECT_EQ(p.Id3, f.id3);
        EXPECT_EQ(p.Fnr, f.fnr);
    }
}

// All switches of phase 1 are on and four checks fail. Each failure keeps its own mark in Id1 to
// Id4, whereas Fnr holds one number only, so the later check overwrites the earlier one and 1541
// remains.
TEST_P(RuleChecksDb, SeveralFailuresLeaveTheLastNumber) {
    exec("insert into Qnd717Qea (QeaEsa, QeaQfk) values ('A1', 'QA')");
    row("2026-03-02", 480, 600, 120);
    set_switches("PlgQu1 = 1, PlgAr1 = 1, PlgRu1 = 1, PlgMe1 = 1, PlgAm1 = 1, PlgRe1 = 1");
    PersonDay p = person(1, 480, 960);
    // Lowers the daily limit to one hour, so that 120 stored minutes plus the 360 of the band are
    // over it.
    p.Azk = 1;
    p.previous_row_end = "20260302060000";  // three hours before the band
    // Id5 to Id7 start at 1 to show which of them check_rules writes: the first two come back as
    // 0, and Id7 keeps its value.
    p.Id5 = 1;
    p.Id6 = 1;
    p.Id7 = 1;
    check_rules(p, band(540, 900, 1), 1);
    EXPECT_EQ(p.Id1, 1);
    EXPECT_EQ(p.Id2, 1);
    EXPECT_EQ(p.Id3, 1);
    EXPECT_EQ(p.Id4, 1);
    EXPECT_EQ(p.Id5, 0);
    EXPECT_EQ(p.Id6, 0);
    EXPECT_EQ(p.Id7, 1);
    EXPECT_EQ(p.Fnr, 1541);
}

// Only the second-phase switch is on. The missing qualification therefore goes unnoticed in phase
// 1 and fails with 1511 in phase 2, with the same person and band.
TEST_P(RuleChecksDb, PhaseSelectsTheSwitches) {
    exec("insert into Qnd717Qea (QeaEsa, QeaQfk) values ('A1', 'QA')");
    set_switches("PlgQu2 = 1");
    PersonDay p = person(1, 480, 960);
    check_rules(p, band(540, 900, 1), 1);
    EXPECT_EQ(p.Id1, 0);
    EXPECT_EQ(p.Fnr, 0);
    check_rules(p, band(540, 900, 1), 2);
    EXPECT_EQ(p.Id1, 1);
    EXPECT_EQ(p.Fnr, 1511);
}

TEST_P(RuleChecksDb, MissingPlanGroupSwitchesEveryCheckOff) {
    exec("insert into Qnd717Qea (QeaEsa, QeaQfk) values ('A1', 'QA')");
    PersonDay p = person(1, 480, 960);
    Requirement b = band(540, 900, 1);
    // The switches are looked up by the plan group of the band; the person stays in PG1. The
    // qualification required for A1 is missing, so a check that did run would show in Id1.
    b.BssPlg = "PGX";
    check_rules(p, b, 1);
    EXPECT_EQ(p.Id1, 0);
    EXPECT_EQ(p.Fnr, 0);
    // The day fields do not depend on the switches and are still filled: 900 - 540 gives 360.
    EXPECT_EQ(p.day_work_minutes, 360);
    EXPECT_NE(log_text().find("-Fehler: Regeln_Pruefen->Plg_PKey_Read() RC: 1403! PLG: PGX"),
              std::string::npos);
}

// Several qualifications for one kind are alternatives, so QB alone is enough for A1. An entry
// without an end date stays valid, while QC ended on 1 March and no longer counts on the 2nd.
TEST_P(RuleChecksDb, OneHeldQualificationIsEnough) {
    exec("insert into Qnd717Qea (QeaEsa, QeaQfk) values ('A1', 'QA')");
    exec("insert into Qnd717Qea (QeaEsa, QeaQfk) values ('A1', 'QB')");
    exec("insert into Qnd717Qea (QeaEsa, QeaQfk) values ('A2', 'QA')");
    exec("insert into Qnd717Qea (QeaEsa, QeaQfk) values ('A4', 'QC')");
    exec("insert into Qnd716Qzp (QzpPnr, QzpQfk, QzpVon) values ('P1', 'QB', '2026-01-01')");
    exec(
        "insert into Qnd716Qzp (QzpPnr, QzpQfk, QzpVon, QzpBis) values ('P1', 'QC', "
        "'2026-01-01', '2026-03-01')");
    struct Case {
        const char* name;
        const char* esa;
        int result;
    };
    const std::vector<Case> all_cases = {
        {"A and B required, B held", "A1", 1},
        {"A required, B held", "A2", 0},
        {"nothing required", "A3", 1},
        {"C required, held until the day before", "A4", 0},
    };
    for (const auto& f : all_cases) {
        SCOPED_TRACE(f.name);
        PersonDay p = person(1, 480, 960);
        EXPECT_EQ(check_qualifications(p, band(480, 960, 1, f.esa)), f.result);
        EXPECT_EQ(p.Fnr, f.result ? 0 : 1511);
    }
}

// The limit is 600 minutes. Only when the given total is over it is the day counted again as a
// union, and the new value then stays in the person: 700 becomes 720 and fails, or becomes 480 and
// passes. A half-day code halves the value compared: 1100 counts as 550 and passes, while 1300
// counts as 650, is recounted to 1440 and still fails with 720.
TEST_P(RuleChecksDb, WorkingTimeLimitWithDayCodes) {
    // No rows: the union of the day is the working time itself.
    struct Case {
        const char* name;
        const char* fc1;
        const char* fc2;
        const char* fc3;
        int work_begin, work_end, day_working_time;
        // after is the day_work_minutes expected once the check is done. It differs from
        // day_working_time only in the cases that were recounted.
        int result, after;
    };
    const std::vector<Case> all_cases = {
        {"within the limit", "   ", "   ", "   ", 360, 1080, 600, 1, 600},
        {"over, and the union too", "   ", "   ", "   ", 360, 1080, 700, 0, 720},
        {"over only by double counting", "   ", "   ", "   ", 480, 960, 700, 1, 480},
        {"whole-day code", "KR", "   ", "   ", 0, 1440, 5000, 1, 5000},
        {"half-day code counts half", "   ", "HV", "   ", 360, 1080, 1100, 1, 1100},
        {"half-day code, union half still over", "   ", "HV", "   ", 0, 1440, 1300, 0, 1440},
        {"both halves", "   ", "HV", "HN", 0, 1440, 5000, 1, 5000},
        {"afternoon code alone changes nothing", "   ", "   ", "HN", 360, 1080, 700, 0, 720},
    };
    for (const auto& f : all_cases) {
        SCOPED_TRACE(f.name);
        PersonDay p = person(1, f.work_begin, f.work_end);
        p.Fc1 = f.fc1;
        p.Fc2 = f.fc2;
        p.Fc3 = f.fc3;
        p.day_work_minutes = f.day_working_time;
        EXPECT_EQ(check_working_time(p, band(480, 720, 1)), f.result);
        EXPECT_EQ(p.Fnr, f.result ? 0 : 1521);
        EXPECT_EQ(p.day_work_minutes, f.after);
    }
}

// Minutes covered by several spans count once. Rows from 420 to 600, 540 to 720 and 900 to 1020
// together with the working time 480 to 960 form one stretch from 420 to 1020, so 600 minutes.
TEST_P(RuleChecksDb, DayWorkingTimeIsTheUnionOfTheStaffings) {
    struct Case {
        const char* name;
        std::vector<std::vector<int>> table_rows;  // szv, szb[, asw, osv, osb]
        int work_begin, work_end, mins;
    };
    std::vector<std::vector<int>> many;
    // 25 separate rows of ten minutes. With the working time of ten minutes they would add up to
    // 260, but counting stops at 20 spans, which gives 200.
    for (int k = 1; k <= 25; ++k) many.push_back({k * 60, k * 60 + 10});
    const std::vector<Case> all_cases = {
        {"no rows", {}, 480, 960, 480},
        {"overlapping rows and the working time",
         {{420, 600}, {540, 720}, {900, 1020}},
         480,
         960,
         600},
        {"a gap between the spans", {{1000, 1100}}, 480, 960, 580},
        {"moved row of type 3 counts with its other-side span",
         {{0, 0, 3, 1000, 1100}},
         480,
         960,
         580},
        {"night shift", {{60, 360}, {1320, 120}}, 1320, 360, 300 + 480},
        {"at most 20 spans", many, 0, 10, 200},
        {"nothing to count keeps the value", {}, 0, 0, 77},
    };
    for (const auto& f : all_cases) {
        SCOPED_TRACE(f.name);
        exec("delete from Qnd730Bdp");
        for (const auto& z : f.table_rows) {
            // Two numbers are a plain span; five also give the staffing type and the other-side
            // span, with 0 passed for the stored working time.
            if (z.size() == 2)
                row("2026-03-02", z[0], z[1]);
            else
                row("2026-03-02", z[0], z[1], 0, z[2], 1, z[3], z[4]);
        }
        PersonDay p = person(1, f.work_begin, f.work_end);
        // A value that no other case yields, so the last case can show that the field is left
        // alone when there is nothing to count.
        p.day_work_minutes = 77;
        recount_day_minutes(p);
        EXPECT_EQ(p.day_work_minutes, f.mins);
    }
}

// The band runs from 22:00 to 06:00, so its end lies on 3 March. A next start at 12:00 leaves 6 h
// and fails; 17:00 leaves exactly the 11 h required. Counted from 2 March, both would pass.
TEST_P(RuleChecksDb, RestTimeOfANightBandCountsFromTheNextDay) {
    PersonDay p = person(1, 1320, 360);
    p.next_row_start = "20260303120000";
    EXPECT_EQ(check_rest_time(p, band(1320, 360, 1)), 0);
    EXPECT_EQ(p.Fnr, 1531);
    p = person(1, 1320, 360);
    p.next_row_start = "20260303170000";
    EXPECT_EQ(check_rest_time(p, band(1320, 360, 1)), 1);
}

// The person starts with model M1 and a frame from 480 to 960. If the band does not fit, a
// replacement from Qnd162Ers may be tried, and the model read last is written into the person even
// if the check fails. The last case shows this: M2 and its start 1320 remain although the result
// is 0.
TEST_P(RuleChecksDb, WorkingTimeFrameTriesReplacementModels) {
    exec(
        "insert into Qnd329Ztg (ZtgPnr, ZtgVon, ZtgAzt, ZtgAgr) values ('P1', '2026-03-02', "
        "'M1', 'G1')");
    exec("insert into Qnd162Ers (ErsAgr, ErsAzt, ErsAze) values ('G1', 'M1', 'M2')");
    exec(
        "insert into Qnd140Azv (AzvNum, AzvSol, AzvGvo, AzvKev, AzvKeb) values ('M2', 480, "
        "'2020-01-01', 1320, 360)");
    struct Case {
        const char* name;
        int awp, start_at, end_at, mode;
        bool late_shift;  // a replacement model 14:00-22:00 exists as well
        int result, kind, fnr;
        const char* azt;
        int work_begin;
    };
    const std::vector<Case> all_cases = {
        {"inside", 1, 540, 900, 2, false, 1, 5, 0, "M1", 480},
        {"reaching outside", 1, 360, 840, 2, false, 1, 9, 1501, "M1", 480},
        {"mode 2 does not look for replacements", 2, 900, 1200, 2, true, 0, 8, 1412, "M1", 480},
        {"mode 3 accepts", 2, 900, 1200, 3, true, 1, 8, 0, "M1", 480},
        {"replacement model fits", 1, 900, 1200, 2, true, 1, 5, 0, "M3", 840},
        {"no model fits: the last one read stays", 1, 900, 1200, 2, false, 0, 0, 1412, "M2", 1320},
    };
    for (const auto& f : all_cases) {
        SCOPED_TRACE(f.name);
        // Takes the late shift out again before each case, so that the result does not depend on
        // the order of the cases.
        exec("delete from Qnd162Ers where ErsAze = 'M3'");
        exec("delete from Qnd140Azv where AzvNum = 'M3'");
        if (f.late_shift) {
            exec("insert into Qnd162Ers (ErsAgr, ErsAzt, ErsAze) values ('G1', 'M1', 'M3')");
            exec(
                "insert into Qnd140Azv (AzvNum, AzvSol, AzvGvo, AzvKev, AzvKeb) values ('M3', "
                "480, '2020-01-01', 840, 1320)");
        }
        PersonDay p = person(f.awp, 480, 960);
        p.Azt = "M1";
        // No case expects -1, so the comparison fails if the check leaves kind unset.
        int32_t kind = -1;
        EXPECT_EQ(check_working_time_frame(p, f.start_at, f.end_at, f.mode, kind), f.result);
        EXPECT_EQ(kind, f.kind);
        EXPECT_EQ(p.Fnr, f.fnr);
        // A replacement that fits changes the person: with M3 the model is exchanged and
        // working_start moves from 480 to 840.
        EXPECT_EQ(p.Azt, f.azt);
        EXPECT_EQ(p.working_start, f.work_begin);
    }
}

// Covers only the tests that use the database fixture; the two plain tests at the top run once,
// without a backend.
STAFFOMAT_BOTH_BACKENDS(RuleChecksDb);

}  // namespace
}  // namespace staffomat
