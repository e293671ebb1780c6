#pragma once
// The quality of one plan's proposals: what they change in the staffing,
// how many pass their checks, how far they stay from the most clean moves
// a day allows, and whether they keep the move rules.

#include <map>
#include <string>

#include "quality_data.hpp"

namespace staffomat::bench {

// Proposals that break a move rule, by rule.
struct RuleViolations {
    long no_such_band = 0;      // the target is no band of the plan group on that day
    long other_type = 0;        // the target band has another staffing type
    long no_such_staffing = 0;  // the person has no movable staffing there
    long same_staffing = 0;     // a staffing proposed more than once
    long twice_into_band = 0;   // a person proposed more than once into one band
    long donor_below = 0;       // moves that take a band below its required number
    long receiver_above = 0;    // moves that take a band above its required number
    [[nodiscard]] long total() const {
        return no_such_band + other_type + no_such_staffing + same_staffing + twice_into_band +
               donor_below + receiver_above;
    }
};

struct PlanQuality {
    long proposals = 0;
    long without_error = 0;   // error number 0
    long clean_by_rules = 0;  // pass the move rules as this measure judges them
    // whose error number the measure's rules give too when they count the
    // staffing left, as the design's checks do (a check of the measure)
    long same_error_as_design = 0;
    long outside_working_time = 0;        // the target band reaches outside the working time
    std::map<int, long> by_error_number;  // proposals by their error number
    long below_min_before = 0, below_min_after = 0;
    long below_min_best = 0;   // the fewest this measure found a way to (any move)
    long below_min_floor = 0;  // no order of moves can leave fewer
    long shortfall_before = 0, shortfall_after = 0;
    long clean_bound = 0;  // the most clean moves, summed over the days
    RuleViolations violations;
};

[[nodiscard]] PlanQuality measure_quality(const QualityData& d);

}  // namespace staffomat::bench
