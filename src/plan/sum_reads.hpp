#pragma once
// What the staffing sums read: the calendar days of the period, the
// requirement rows of a day, the counts of each band's plan data, its
// day-specific required value, the rows without a cost, the open proposals
// of a band, and the sums of a band's window for its average. Each read
// logs its own failure at once, in the words the sums always used.

#include <cstdint>
#include <string_view>
#include <vector>

#include "db/records.hpp"
#include "plan/band_counts.hpp"

namespace staffomat {

// The calendar day kal.Dtm of the plan group into kal; a failed read keeps
// the values kal held.
void read_sum_calendar_day(std::string_view plg, CalendarDay& kal);
// The calendar's day after `date` into `date`; false at the calendar's end
// or when it cannot be read.
[[nodiscard]] bool read_next_sum_day(std::string_view plg, Text<8>& date);
// The requirement rows of the place, kind and plan day type of the sum's
// day: without person and date only the rows of the place itself.
[[nodiscard]] std::vector<Requirement> read_day_requirements(const BandTotals& sum);
// The counts and sums of the band's plan data into `sum`.
void read_band_sums(BandTotals& sum);
// The same, from `kept` where given; a failure is not reported here.
[[nodiscard]] int32_t read_plan_counts(BandTotals& sum, BandCounts* kept);
// The band's day-specific required value; -1 without one.
[[nodiscard]] int32_t read_day_required(const StaffingSum& bsm);
// The staffed rows of the band without a cost.
[[nodiscard]] std::vector<PlanRow> read_rows_without_cost(const BandTotals& sum);
// The open proposals leaving and entering the band into BsmOva and BsmOve,
// from `kept` where given; 0 when they could not be counted.
[[nodiscard]] int count_open_proposals(StaffingSum& bsm, BandCounts* kept = nullptr);
// The requirement rows of the plan group.
[[nodiscard]] std::vector<Requirement> read_group_requirements(std::string_view plg);
// The sums of the band's rows over its window up to `today`; days is 0 when
// there are none or they could not be read.
struct WindowSums {
    StaffingSum sums;
    int32_t days = 0;
};
[[nodiscard]] WindowSums read_window_sums(const Requirement& bss, std::string_view today);

}  // namespace staffomat
