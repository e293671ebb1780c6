// The quality measure on plans small enough to count by hand.

#include "quality_measure.hpp"

#include <gtest/gtest.h>

#include <string>

namespace staffomat::bench {
namespace {

constexpr int day = 100;

BandRow band(const char* eso, int start_at, int end_at, int asw, int sol, int staffed) {
    return {day, eso, "PFL", start_at, end_at, asw, sol, sol, staffed};
}

PlanRow staffed_in(const char* pnr, const char* eso, int start_at, int end_at, int asw) {
    PlanRow r;
    r.pnr = pnr;
    r.day = day;
    r.eso = eso;
    r.esa = "PFL";
    r.szv = start_at;
    r.szb = end_at;
    r.asw = asw;
    r.awp = asw;
    r.ztv = 360;
    r.ztb = 840;
    r.azt = end_at - start_at;
    r.akt = start_at;
    r.sts = " ";
    return r;
}

ProposalRow proposal(const char* pnr, const char* eso, const char* oso, int osv, int fnr) {
    return {pnr, day, eso, "PFL", 360, 1, oso, "PFL", osv, 1, fnr};
}

QualityData plan_of_one_day() {
    QualityData d;
    d.plg = "DEMO";
    d.first_day = d.last_day = day;
    d.rules = {true, true, true, true};
    d.limits[{"ST1", "PFL"}] = {10, 11};
    d.assignments["P1"] = d.assignments["P2"] = d.assignments["P3"] = {{0, day, "ST1", "PFL"}};
    return d;
}

TEST(QualityMeasure, CountsProposalsBoundAndViolationsOfASmallDay) {
    QualityData d = plan_of_one_day();
    // Early band of ST1 two above its required number; early of ST2 two
    // below, late of ST2 one below. The donors work early: only the early
    // band of ST2 takes them without a failed check.
    d.bands = {band("ST1", 360, 840, 1, 1, 3), band("ST2", 360, 840, 1, 2, 0),
               band("ST2", 840, 1320, 1, 1, 0)};
    d.rows = {staffed_in("P1", "ST1", 360, 840, 1), staffed_in("P2", "ST1", 360, 840, 1),
              staffed_in("P3", "ST1", 360, 840, 1)};
    d.proposals = {proposal("P1", "ST1", "ST2", 360, 1541), proposal("P1", "ST1", "ST2", 360, 1541),
                   proposal("P2", "ST1", "ST2", 840, 1531)};
    const PlanQuality q = measure_quality(d);
    EXPECT_EQ(q.proposals, 3);
    EXPECT_EQ(q.without_error, 0);
    EXPECT_EQ(q.clean_by_rules, 2);
    EXPECT_EQ(q.same_error_as_design, 3);  // their error numbers, the staffing left counted
    EXPECT_EQ(q.clean_bound, 2);
    EXPECT_EQ(q.below_min_before, 2);
    EXPECT_EQ(q.below_min_after, 1);  // the donor, emptied below its minimum
    EXPECT_EQ(q.below_min_best, 1);   // the late band's one, but not both of the early band
    EXPECT_EQ(q.below_min_floor, 1);
    EXPECT_EQ(q.shortfall_before, 3);
    EXPECT_EQ(q.shortfall_after, 1);
    EXPECT_EQ(q.violations.same_staffing, 1);
    EXPECT_EQ(q.violations.twice_into_band, 1);
    EXPECT_EQ(q.violations.donor_below, 1);
    EXPECT_EQ(q.violations.receiver_above, 0);
    EXPECT_EQ(q.violations.total(), 3);
}

TEST(QualityMeasure, APersonGoesIntoABandOnlyOnce) {
    QualityData d = plan_of_one_day();
    // One person staffed in two type-2 bands of the same hours: both bands
    // are above their required number, the third band lacks two persons.
    d.bands = {band("ST1", 480, 720, 2, 0, 1), band("ST2", 480, 720, 2, 0, 1),
               band("ST3", 480, 720, 2, 2, 0)};
    d.rows = {staffed_in("P1", "ST1", 480, 720, 2), staffed_in("P1", "ST2", 480, 720, 2)};
    d.proposals = {{"P1", day, "ST1", "PFL", 480, 2, "ST3", "PFL", 480, 2, 1541},
                   {"P1", day, "ST2", "PFL", 480, 2, "ST3", "PFL", 480, 2, 1541}};
    const PlanQuality q = measure_quality(d);
    EXPECT_EQ(q.clean_bound, 0);  // the other staffing overlaps whichever moves
    EXPECT_EQ(q.below_min_best, 1);
    EXPECT_EQ(q.below_min_floor, 1);
    EXPECT_EQ(q.violations.twice_into_band, 1);
    EXPECT_EQ(q.violations.same_staffing, 0);
    EXPECT_EQ(q.violations.receiver_above, 0);
}

}  // namespace
}  // namespace staffomat::bench
