// The staffing rules on records built here: no database.
#include "plan/rules.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plan/person_day.hpp"

namespace staffomat {
namespace {

// The record starts from what init_person_day fills in; the limits and codes that a rule reads,
// such as Azk, Rzk or the day codes, are set afterwards in the test that needs them.
PersonDay person(const char* day) {
    PersonDay p;
    init_person_day(p, 1);
    p.Pnr = "P1";
    p.Dat = day;
    return p;
}

// Hours are minutes since midnight, and an end before the start means a band that runs on into the
// next day: 1320 to 360 is 22:00 to 06:00. The person matches the one person() builds.
PlanRow row(const char* day, int32_t start_at, int32_t end_at) {
    PlanRow r{};
    r.BdpPnr = "P1";
    r.BdpBdt = day;
    r.BdpSzv = start_at;
    r.BdpSzb = end_at;
    r.BdpAsw = ASW_BEST_SHARE;
    return r;
}

// The links lead from the 3rd to the 6th. The 3rd is needed because a night band of that day ends
// on the 4th, the day under judgement.
NextDays calendar() {
    NextDays n;
    n.add("20270103", Text<8>("20270104"));
    n.add("20270104", Text<8>("20270105"));
    n.add("20270105", Text<8>("20270106"));
    return n;
}

TEST(Rules, ADayTheCalendarDoesNotKnowIsItsOwnNextDay) {
    const NextDays n = calendar();
    EXPECT_EQ(n.after("20270104").str(), "20270105");
    EXPECT_EQ(n.after("20271231").str(), "20271231");
    // The end 360 lies before the start 1320, so the end stamp moves to the following day at
    // 06:00. The next check, 360 to 840, ends at 14:00 on the day itself.
    EXPECT_EQ(stamps_of("20270104", {1320, 360}, n).end.str(), "20270105060000");
    EXPECT_EQ(stamps_of("20270104", {360, 840}, n).end.str(), "20270104140000");
}

// The neighbouring rows against the late band 14:00-22:00 of the 4th.
TEST(Rules, NeighbourRowsGiveOverlapAndTheGapsBeforeAndAfter) {
    // An overlapping row is reported through the flag alone and leaves both stamps empty. Touching
    // is no overlap: the early band ends at 840, just where the judged band starts, and so becomes
    // the previous row with a gap of zero.
    const struct {
        const char* name;
        std::vector<PlanRow> rows;
        int32_t overlap;
        const char *before_end, *after_start;
    } cases[] = {
        {"nothing around", {}, 0, "", ""},
        {"early band the same day", {row("20270104", 360, 840)}, 0, "20270104140000", ""},
        {"same hours elsewhere", {row("20270104", 840, 1320)}, 1, "", ""},
        {"night before ends on the day", {row("20270103", 1320, 360)}, 0, "20270104060000", ""},
        {"early band the next day", {row("20270105", 360, 840)}, 0, "", "20270105060000"},
        {"overlapping middle band", {row("20270104", 720, 960)}, 1, "", ""},
    };
    const NextDays n = calendar();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PersonDay p = person("20270104");
        judge_neighbours(p, c.rows, stamps_of("20270104", {840, 1320}, n), n);
        EXPECT_EQ(p.double_booked, c.overlap);
        EXPECT_EQ(p.previous_row_end.str(), c.before_end);
        EXPECT_EQ(p.next_row_start.str(), c.after_start);
    }
}

TEST(Rules, TheDaysUnionCountsOverlappingSpansOnce) {
    // Spans are merged before they are counted. The row 720 to 960 and the band 360 to 840
    // together cover 360 to 960, which is 600 minutes and not 240 + 480. The night band counts in
    // full, including its six hours after midnight.
    const NextDays n = calendar();
    EXPECT_EQ(day_union_minutes("20270104", {}, {360, 840}, n), 480);
    EXPECT_EQ(day_union_minutes("20270104", {row("20270104", 360, 840)}, {360, 840}, n), 480);
    EXPECT_EQ(day_union_minutes("20270104", {row("20270104", 840, 1320)}, {360, 840}, n), 960);
    EXPECT_EQ(day_union_minutes("20270104", {row("20270104", 720, 960)}, {360, 840}, n), 600);
    EXPECT_EQ(day_union_minutes("20270104", {row("20270104", 1320, 360)}, {360, 840}, n), 960)
        << "a night band into the next day";
}

TEST(Rules, TheDailyLimitTakesDayCodesIntoAccount) {
    const struct {
        const char* name;
        const char *fc1, *fc2, *fc3;
        int32_t minutes;
        bool kept;
    } cases[] = {
        {"within", "   ", "   ", "   ", 600, true},
        {"above", "   ", "   ", "   ", 660, false},
        {"whole-day code", "U  ", "   ", "   ", 900, true},
        {"half-day code counts half", "   ", "V  ", "   ", 1200, true},
        {"half-day code, still above", "   ", "V  ", "   ", 1260, false},
        {"both halves", "   ", "V  ", "N  ", 2000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PersonDay p = person("20270104");
        // Azk is in hours while the work is in minutes, so the limit is 600 and reaching it
        // exactly is still allowed. One half-day code halves the work: 1200 counts as 600 and is
        // kept, 1260 counts as 630 and is not. With both codes 2000 passes, which a single halving
        // to 1000 would not allow.
        p.Azk = 10;
        p.Fc1 = c.fc1;
        p.Fc2 = c.fc2;
        p.Fc3 = c.fc3;
        p.day_work_minutes = c.minutes;
        EXPECT_EQ(within_daily_limit(p), c.kept);
    }
}

TEST(Rules, RestTimeStrictAndLenient) {
    Requirement late{};
    late.BssVon = 840;
    late.BssBis = 1320;
    late.BssAsw = ASW_BEST_SHARE;
    const struct {
        const char* name;
        int32_t awp;
        const char *before_end, *after_start;
        bool kept;
    } cases[] = {
        {"no neighbours", AWP_STRICT, "", "", true},
        {"early band just before, strict", AWP_STRICT, "20270104140000", "", false},
        {"early band just before, lenient: a split shift", 0, "20270104140000", "", true},
        {"gap of 7 h, lenient: too long for a split, too short for rest", 0, "20270104070000", "",
         false},
        {"gap of 11 h", AWP_STRICT, "20270104030000", "", true},
        {"next early band at 06:00, strict", AWP_STRICT, "", "20270105060000", false},
        {"next band at 09:00", AWP_STRICT, "", "20270105090000", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PersonDay p = person("20270104");
        // Eleven hours are required on either side of the band 14:00 to 22:00. A previous end at
        // 03:00 leaves exactly 11 h and is enough; a next start at 06:00 leaves 8 h and is not.
        p.Rzk = 11;
        p.Awp = c.awp;
        p.previous_row_end = c.before_end;
        p.next_row_start = c.after_start;
        EXPECT_EQ(rest_kept(p, late, "20270104"), c.kept);
    }
}

// An empty list means that nothing is required and passes; a list in which no entry is held fails.
TEST(Rules, OneHeldQualificationOfThoseRequiredIsEnough) {
    EXPECT_TRUE(qualified({})) << "nothing required";
    EXPECT_FALSE(qualified({false, false}));
    EXPECT_TRUE(qualified({false, true}));
}

}  // namespace
}  // namespace staffomat
