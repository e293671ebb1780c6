#pragma once
// What the plan creation reads of a plan group: the plan groups of the run,
// the end of a period given open, and the assignments to plan. Each read
// logs its own failure in the words the plan creation always used.

#include <cstdint>
#include <string_view>
#include <vector>

#include "db/records.hpp"
#include "frame/run_parameters.hpp"

namespace staffomat {

// The plan group `plg_key` into `out`; false when it cannot be read.
[[nodiscard]] bool read_plan_group(std::string_view plg_key, PlanGroup& out);
// Hands every plan group to `take`, in key order; the groups read before a
// failing read are handed over all the same.
void read_all_plan_groups(void (*take)(const PlanGroup&));
// The end of the period from its begin: the last weekday of the week that
// lies PlgHzt weeks after the begin's week, as far as the calendar reaches.
void read_plan_end(const PlanGroup& plg, RunParameters& parameter);
// From here on the persons' rows are read for the whole period at once.
void keep_period(const RunParameters& parameter);

// The assignments of a plan group or of one of its places, in the cursor's
// order; rc 0, 1403 for none, or the failed read's status.
struct Assignments {
    std::vector<GroupAssignment> rows;
    int32_t rc = 0;
};
[[nodiscard]] Assignments read_assignments_of_group(const PlanGroup& plg);
[[nodiscard]] Assignments read_assignments_of_place(const PlanGroup& plg, std::string_view eso);
// The one assignment pgz names, into pgz; its status.
[[nodiscard]] int32_t read_assignment(GroupAssignment& pgz);

}  // namespace staffomat
