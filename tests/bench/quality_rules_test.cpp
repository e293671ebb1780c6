// The quality measure's own tools: the maximum flow and the move rules.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "max_flow.hpp"
#include "move_rules.hpp"

namespace staffomat::bench {
namespace {

// The maximum is bounded by the arcs v1 to v3, v4 to v3 and v4 to t: 12 + 7 + 4 = 23.
TEST(MaxFlow, FindsTheKnownMaximumOfASmallGraph) {
    // The textbook network of Cormen et al. (figure 26.1): its maximum is 23.
    MaxFlow f(6);
    const int s = 0, v1 = 1, v2 = 2, v3 = 3, v4 = 4, t = 5;
    (void)f.add_arc(s, v1, 16);
    (void)f.add_arc(s, v2, 13);
    (void)f.add_arc(v2, v1, 4);
    (void)f.add_arc(v1, v3, 12);
    (void)f.add_arc(v3, v2, 9);
    (void)f.add_arc(v2, v4, 14);
    (void)f.add_arc(v4, v3, 7);
    // This arc's flow is the same in every maximum flow: v4 gives the sink at most 4, so 19 of the
    // 23 must pass here, although the arc could hold 20.
    const int into_t = f.add_arc(v3, t, 20);
    (void)f.add_arc(v4, t, 4);
    EXPECT_EQ(f.run(s, t), 23);
    EXPECT_EQ(f.flow_on(into_t), 19);
}

TEST(MaxFlow, UndoesAGreedyChoiceInAMatching) {
    // Two persons, two bands: a greedy walk that sends person a to band x
    // leaves b without a band; the maximum moves a to y and b to x.
    MaxFlow f(2);
    // The constructor already made nodes 0 and 1; add_node supplies the ones after them.
    const int source = 0, sink = 1;
    const int a = f.add_node(), b = f.add_node(), x = f.add_node(), y = f.add_node();
    (void)f.add_arc(source, a, 1);
    (void)f.add_arc(source, b, 1);
    const int ax = f.add_arc(a, x, 1);
    const int ay = f.add_arc(a, y, 1);
    // Person b has no arc to y, so only one assignment places both persons and the flows checked
    // below are unambiguous.
    const int bx = f.add_arc(b, x, 1);
    (void)f.add_arc(x, sink, 1);
    (void)f.add_arc(y, sink, 1);
    EXPECT_EQ(f.run(source, sink), 2);
    EXPECT_EQ(f.flow_on(ax), 0);
    EXPECT_EQ(f.flow_on(ay), 1);
    EXPECT_EQ(f.flow_on(bx), 1);
    // Two nodes without an arc: no path to the sink gives 0.
    MaxFlow empty(2);
    EXPECT_EQ(empty.run(0, 1), 0);
}

// Minutes of the day. The late band starts in the minute the early one ends, so the two touch
// without overlapping.
constexpr int early_from = 360, early_to = 840, late_from = 840, late_to = 1320;
// The end is smaller than the start because the band crosses midnight: 120 minutes before it and
// 360 after, 480 in all.
constexpr int night_from = 1320, night_to = 360;

PlanRow staffing(int day, const char* eso, int from, int to) {
    PlanRow r;
    r.pnr = "P1";
    r.day = day;
    r.eso = eso;
    r.esa = "PFL";
    r.szv = from;
    r.szb = to;
    r.asw = 1;
    r.awp = 1;
    r.ztv = from;
    r.ztb = to;
    // Fixed at the 8 hours of the early, late and night bands; a row with other hours must set its
    // own, as the morning row further down does.
    r.azt = 480;
    r.akt = from;
    r.sts = " ";
    return r;
}

// Whether the staffing left counts depends only on whether its row is passed in, so the cases come
// in pairs with and without it.
TEST(MoveRules, JudgeTheDayAsItWouldBeAfterTheMove) {
    const RuleSwitches all{true, true, true, true};
    PersonFacts early;  // an early shift, 06:00-14:00, 10 hours a day, 11 hours rest
    early.awp = 1;
    early.work_begin = 360;
    early.work_end = 840;
    early.azk = 10;
    early.rzk = 11;
    // Copied after the limits are set, so it keeps them. With the early working time the late band
    // would lie outside and the rest rule would not be what decides.
    PersonFacts whole_day = early;  // a working time that covers both bands
    whole_day.work_begin = 360;
    whole_day.work_end = 1320;
    const PlanRow left = staffing(10, "ST1", early_from, early_to);
    // Ends at 1320; the next early band starts 120 + 360 = 480 minutes later, less than the 11
    // hours of rest.
    const PlanRow yesterday_late = staffing(9, "ST1", late_from, late_to);
    const PlanRow other_place = staffing(10, "ST2", early_from, early_to);
    struct Case {
        const char* name;
        PersonFacts person;
        // Only pointers are held, so the rows above must outlive the cases.
        std::vector<const PlanRow*> rows;
        MoveTarget target;
        int expected;
    };
    // Some cases break several rules and fix which error is reported: early and late band together
    // make 960 minutes, above the 10 hours a day, yet the rest time error is expected.
    const Case cases[] = {
        {"same hours at another place, the staffing left not counted",
         early,
         {},
         {10, early_from, early_to, 1},
         0},
        {"the staffing left counted would overlap with itself",
         early,
         {&left},
         {10, early_from, early_to, 1},
         error_overlap},
        {"early to late band, the staffing left not counted",
         whole_day,
         {},
         {10, late_from, late_to, 1},
         0},
        {"the staffing left counted would leave no rest",
         whole_day,
         {&left},
         {10, late_from, late_to, 1},
         error_rest_time},
        {"a late shift the day before leaves 8 hours of rest",
         early,
         {&yesterday_late},
         {10, early_from, early_to, 1},
         error_rest_time},
        {"another staffing at the same hours overlaps",
         early,
         {&other_place},
         {10, early_from, early_to, 1},
         error_overlap},
        {"the night band lies outside an early working time",
         early,
         {},
         {10, night_from, night_to, 1},
         error_outside_frame},
        {"a band reaching over the working time's start",
         early,
         {},
         {10, 300, 600, 1},
         error_partly_outside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(move_error(c.person, c.rows, c.target, all), c.expected);
    }
}

TEST(MoveRules, QualificationAndDailyLimitFollowTheSwitches) {
    PersonFacts p;
    p.awp = 2;
    p.work_begin = 420;
    p.work_end = 1200;
    p.azk = 8;
    p.rzk = 11;
    // Stays false to the end of the test, so a result of 0 also shows that a rule switched off is
    // not reported.
    p.qualified = false;
    // Staffed 07:00-12:00 elsewhere: with 12:00-16:00 the day has 9 hours.
    PlanRow morning = staffing(10, "ST1", 420, 720);
    morning.awp = 2;
    morning.asw = 2;
    morning.azt = 300;
    const std::vector<const PlanRow*> rows{&morning};
    // Starts in the minute the morning ends and adds 240 minutes to its 300.
    const MoveTarget afternoon{10, 720, 960, 2};
    EXPECT_EQ(move_error(p, rows, afternoon, {}), 0);
    EXPECT_EQ(move_error(p, rows, afternoon, {true, false, false, false}), error_qualification);
    // The 540 minutes exceed the limit of 8 * 60 = 480.
    EXPECT_EQ(move_error(p, rows, afternoon, {false, true, false, false}), error_working_time);
    // Mode 2 allows a gap of at most half the rest time: 0 minutes here.
    EXPECT_EQ(move_error(p, rows, afternoon, {false, false, true, true}), 0);
    // Now the limit equals the 540 minutes exactly, which is still allowed.
    p.azk = 9;
    EXPECT_EQ(move_error(p, rows, afternoon, {false, true, false, false}), 0);
}

TEST(MoveRules, BandPositionsAgainstTheWorkingTime) {
    struct Case {
        const char* name;
        // The band runs from a to b, the working time from c to d.
        int a, b, c, d;
        int result, kind;
    };
    // A band may stick out and still be accepted: 360 of 480 minutes inside give 1 in the third
    // case, while 120 of 480 give 0 in the last.
    const Case cases[] = {
        {"exactly the working time", 360, 840, 360, 840, 1, 1},
        {"inside", 480, 720, 420, 960, 1, 5},
        {"three quarters after the start", 360, 840, 480, 960, 1, 9},
        {"night band in a night working time", 1320, 360, 1260, 420, 1, 5},
        {"ends before the working time", 360, 840, 840, 1320, 0, 0},
        {"mostly after the end", 720, 1200, 360, 840, 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A value no case expects, so a call that leaves kind unset is noticed, also where 0 is
        // expected.
        int kind = -1;
        EXPECT_EQ(band_in_working_time(c.a, c.b, c.c, c.d, kind), c.result);
        EXPECT_EQ(kind, c.kind);
    }
    // The common part runs from 480 to 840.
    EXPECT_EQ(minutes_inside(360, 840, 480, 960), 360);
    // Across midnight both parts of the night count, 120 + 360.
    EXPECT_EQ(minutes_inside(1320, 360, 1320, 360), 480);
}

}  // namespace
}  // namespace staffomat::bench
