#pragma once
// What the staffing of a person-day writes: its plan rows and their numbers
// within the day. Each write logs its own failure; the run goes on.

#include <string_view>

#include "db/records.hpp"

namespace staffomat {

// Inserts the plan row unless a row with its key stands already (for
// instance a changed row written outside the planner), which stays as it is.
void insert_plan_row(const PlanRow& bdp);
// Numbers the person's active rows of the day 1, 2, ... in their order.
void number_day_rows(const PersonDay& p, std::string_view dat);

}  // namespace staffomat
