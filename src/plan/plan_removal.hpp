#pragma once
// Deleting the plan data of the period before a plan group, place or
// assignment is planned again, resolving the moves made outside the system.

#include <string_view>

#include "db/records.hpp"

namespace staffomat {

// Uses period_begin, period_end and plan_kind of g_run_parameters. Empty place = plan-group
// level; place without kind = place level; both = kind level. Stops at the
// first step that fails with a database error (logged) and returns false:
// the caller runs it inside a write unit, which then undoes every step.
// A row that cannot be resolved (a move without its other side) is logged
// and kept, as it always was; that is no failure.
[[nodiscard]] bool remove_plan_data(const PlanGroup& plg, std::string_view eso,
                                    std::string_view esa);

// The corrections of one 'O', 'U' or 'M' row; 1 when done or kept, 0 when a step failed.
[[nodiscard]] int correct_o_external(const PlanRow& row, std::string_view plan_kind);
[[nodiscard]] int correct_o_internal(const PlanRow& row, std::string_view plan_kind);
[[nodiscard]] int correct_um_external(const PlanRow& row, std::string_view plan_kind);
[[nodiscard]] int correct_um_internal(const PlanRow& row, std::string_view plan_kind);

}  // namespace staffomat
