#pragma once
// What the plan creation writes of a plan group: its work mark, the removal
// of the old plan, and the stamps of the last planning. Each write logs its
// own failure; the run goes on.

#include <string_view>

#include "db/records.hpp"
#include "frame/run_parameters.hpp"

namespace staffomat {

// The work mark of this run on the plan group.
void mark_plan_group(PlanGroup& plg);
// The plan group was not planned: its row goes back to what it was before
// the work mark (user, begin, flag), so no mark of this run stays behind.
void unmark_plan_group(PlanGroup& plg, const PlanGroup& before);
// The mark taken off and the planning stamped, at the end of the plan group.
void finish_plan_group(PlanGroup& plg);
// The old error rows and plan data of the period, all together or not at
// all; false when nothing was removed.
[[nodiscard]] bool remove_old_plan(const PlanGroup& plg, std::string_view eso,
                                   std::string_view esa);
// The last planning on the plan group, the place or the assignment.
void stamp_plan_group(std::string_view plg_key, const RunParameters& parameter);
void stamp_place(std::string_view eso_key, const RunParameters& parameter);
void stamp_assignment(std::string_view plg_key, std::string_view eso_key, std::string_view esa_key,
                      const RunParameters& parameter);

}  // namespace staffomat
