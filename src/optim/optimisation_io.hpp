#pragma once
// What the optimisation walk reads and writes of the plan group besides its
// proposals: the plan group with its optimisation level, its work mark, the
// planner statistics, the under-staffing cursors, the calendar's next day
// and the commit of a day. Each logs its own failure; the walk goes on.

#include <string>
#include <string_view>

#include "db/records.hpp"
#include "optim/under_bands.hpp"

namespace staffomat {

// The plan group g.PlgPlg into g; a failure leaves g as it was.
void read_optimised_group(PlanGroup& g);
// The work mark of the optimisation (1) and its removal (2).
void write_optimisation_mark(const PlanGroup& g, int which);
// Fresh statistics for the planner of the database, after the plan was written.
void refresh_statistics(const PlanGroup& g);
// The under-staffing cursor of the plan group, of one place, of one place and kind.
[[nodiscard]] UnderCursor under_cursor(const std::string& plg, const std::string& eso,
                                       const std::string& esa);
// The calendar's day after `date` into `next`; false at the calendar's end.
[[nodiscard]] bool next_optimised_day(const Text<8>& date, Text<8>& next);
// Every proposal and staffing-sum update has committed on its own; the
// day's commit adds nothing, so its status is not looked at.
void commit_day();

}  // namespace staffomat
