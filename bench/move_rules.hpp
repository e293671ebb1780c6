#pragma once
// The rules of a re-staffing move, written a second time for the quality
// measure: whether a person's staffing could move to an under-staffed band
// without a failed check. They judge the person's day as it would be after
// the move, so the staffing the person leaves is not among the rows given.
// Pure functions over plain records: the measure reads the rows itself and
// does not use the planner's own rule code, so the two check each other.

#include <string>
#include <vector>

namespace staffomat::bench {

// Error numbers a move can carry (0: every check passed).
constexpr int error_outside_frame = 1412;
constexpr int error_partly_outside = 1501;
constexpr int error_qualification = 1511;
constexpr int error_working_time = 1521;
constexpr int error_rest_time = 1531;
constexpr int error_overlap = 1541;

constexpr int minutes_per_day = 1440;
constexpr int inactive_mark = 9999;  // BdpAkt of a row that no longer counts

// One plan-data row of a person, as the rules look at it.
struct PlanRow {
    std::string pnr;
    int day = 0;  // a day number: consecutive days differ by one
    std::string eso, esa;
    int szv = 0, szb = 0;  // band
    int asw = 0, awp = 0;  // staffing type, the person's working mode
    int ztv = 0, ztb = 0;  // the person's working time of the day
    int azt = 0;           // minutes of the band inside the working time
    int akt = 0;           // inactive_mark: not active
    int osv = 0, osb = 0;  // the other span (working mode and staffing type 3)
    int sta = 0;
    int rnd = 0;
    std::string sts;     // " " planned by the system
    bool coded = false;  // carries a daily-message code
};

struct RuleSwitches {
    bool qualification = false, working_time = false, rest_time = false, overlap = false;
};

// The person as the checks see them on the day of the move.
struct PersonFacts {
    int awp = 0;
    int work_begin = 0, work_end = 0;  // working time of the day
    int azk = 0, rzk = 0;              // daily limit and rest time, hours
    bool qualified = true;             // holds a qualification the target kind asks for
};

struct MoveTarget {
    int day = 0;
    int start_at = 0, end_at = 0, asw = 0;
};

// Whether band a..b lies in working time c..d, the design's way: 1 when it
// counts as covered; kind gets the position kind 0..9.
[[nodiscard]] int band_in_working_time(int a, int b, int c, int d, int& kind);

// The working-time frame check of band a..b against working time c..d:
// 0 inside, error_partly_outside when it reaches outside but counts as
// covered, error_outside_frame when it does not.
[[nodiscard]] int frame_error(int a, int b, int c, int d);

// Minutes of span a..b that lie inside span c..d.
[[nodiscard]] int minutes_inside(int a, int b, int c, int d);

// The error number the re-staffing checks give a move of the person to the
// target: rows are the person's plan-data rows of the day before, the day
// and the day after, without the staffing the person leaves.
[[nodiscard]] int move_error(const PersonFacts& person, const std::vector<const PlanRow*>& rows,
                             const MoveTarget& target, const RuleSwitches& rules);

}  // namespace staffomat::bench
