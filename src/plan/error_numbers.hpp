#pragma once
// The error numbers the planner writes into Qnd746Err, grouped by level:
// 11xx a plan-group assignment, 14xx a person-day, 15xx a staffing, 16xx a
// staffing sum (written only by the optimisation). Each number with its
// name and the one line a planner reads; this table is the only place that
// says what a number means.

#include <cstdint>

namespace staffomat {

inline constexpr int32_t ERR_NO_ASSIGNMENT = 1101;       // no plan-group assignment
inline constexpr int32_t ERR_NO_PERSON = 1111;           // nobody assigned to place and kind
inline constexpr int32_t ERR_NOT_EMPLOYED = 1402;        // day outside the employment
inline constexpr int32_t ERR_NO_WORKING_DAY = 1411;      // no working day in the period
inline constexpr int32_t ERR_EMPTY_WORKING_TIME = 1412;  // working time from equals to
inline constexpr int32_t ERR_NO_BAND_FOR_MODE = 1415;    // no band for the working mode
inline constexpr int32_t ERR_OUTSIDE_WORKING_TIME = 1501;
inline constexpr int32_t ERR_QUALIFICATION = 1511;
inline constexpr int32_t ERR_WORKING_TIME_LIMIT = 1521;
inline constexpr int32_t ERR_REST_TIME = 1531;
inline constexpr int32_t ERR_OVERLAP = 1541;
inline constexpr int32_t ERR_NO_COST = 1591;
inline constexpr int32_t ERR_NOBODY_STAFFED = 1601;
inline constexpr int32_t ERR_BELOW_MINIMUM = 1602;
inline constexpr int32_t ERR_BELOW_REQUIREMENT = 1603;
inline constexpr int32_t ERR_ABOVE_REQUIREMENT = 1604;
inline constexpr int32_t ERR_ABOVE_MAXIMUM = 1605;

// Not an error row: the number a plan-data row (BdpFnr) carries for any failed
// rule above 1501; the error row of the staffing names the rule itself.
inline constexpr int32_t ERR_ROW_RULE_FAILED = 1505;

struct ErrorNumber {
    int32_t number;
    const char* name;     // a few words, for headings
    const char* meaning;  // one line in plain language
};

inline constexpr ErrorNumber error_numbers[] = {
    {ERR_NO_ASSIGNMENT, "no plan-group assignment",
     "The plan group, place or place and kind being planned has no plan-group assignment."},
    {ERR_NO_PERSON, "nobody assigned",
     "No person is assigned to the place and kind of deployment in the plan period."},
    {ERR_NOT_EMPLOYED, "outside the employment",
     "The day does not count as within the person's employment (the employment lookup failed, "
     "e.g. overlapping employments)."},
    {ERR_NO_WORKING_DAY, "no working day",
     "The person has no working-time day in the plan period (shown on the first day)."},
    {ERR_EMPTY_WORKING_TIME, "empty working time",
     "The person's working time on the day is empty (it ends where it begins)."},
    {ERR_NO_BAND_FOR_MODE, "no band for the working mode",
     "Requirements exist for the person's place, kind and day, but none for the person's "
     "working mode."},
    {ERR_OUTSIDE_WORKING_TIME, "band outside the working time",
     "The staffed band does not lie entirely within the person's working time."},
    {ERR_QUALIFICATION, "qualification missing",
     "The person lacks a qualification that the kind of deployment requires."},
    {ERR_WORKING_TIME_LIMIT, "working-time limit exceeded",
     "The staffing exceeds the person's working-time limit of the day."},
    {ERR_REST_TIME, "rest time violated", "The staffing violates the minimum rest time."},
    {ERR_OVERLAP, "overlapping staffings", "The staffing overlaps another staffing of the person."},
    {ERR_NO_COST, "staffed without cost",
     "The person is staffed in the band without a cost while others in the band have one."},
    {ERR_NOBODY_STAFFED, "nobody staffed",
     "The band requires staff, but nobody is effectively staffed."},
    {ERR_BELOW_MINIMUM, "below the minimum",
     "The effective staffing is below the requirement and below its minimum."},
    {ERR_BELOW_REQUIREMENT, "below the requirement",
     "The effective staffing is below the requirement but not below its minimum."},
    {ERR_ABOVE_REQUIREMENT, "above the requirement",
     "The effective staffing is above the requirement but not above its maximum."},
    {ERR_ABOVE_MAXIMUM, "above the maximum",
     "The effective staffing is above the requirement and above its maximum."},
};

}  // namespace staffomat
