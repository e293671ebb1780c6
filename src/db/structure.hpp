#pragma once
// Plan structure: plan groups, places of deployment and plan-group
// assignments.
//
// Every operation returns 0, 1403 or a negative status and writes its
// outputs only when it returns 0. The plan-group reads follow the run-wide
// plan-group column switch (PlgOpt / PlgOpl read as 0 without the columns).

#include <cstdint>
#include <string_view>

#include "db/records.hpp"
#include "frame/text.hpp"

namespace staffomat {

// The plan group g.PlgPlg with the six check switches of the phase (1, 2 or
// 3; any other phase gives 0 in all six).
[[nodiscard]] int32_t fetch_plan_group(PlanGroup& g, int32_t phase);

// Writes texts, stamps, status and PlgFts of g.PlgPlg; check switches,
// PlgOpt and PlgOpl are not written.
[[nodiscard]] int32_t update_plan_group(const PlanGroup& g);

// All plan groups by key; a read fills PlgPlg .. PlgPlr, PlgOpt and PlgOpl only.
[[nodiscard]] int32_t plan_groups_open();
[[nodiscard]] int32_t plan_groups_read(PlanGroup& g);
int32_t plan_groups_close();

// The planning horizon (weeks) of a plan group.
[[nodiscard]] int32_t read_planning_horizon(std::string_view plg, int32_t& hzt);

[[nodiscard]] int32_t read_place(Place& e);
[[nodiscard]] int32_t update_place(const Place& e);

[[nodiscard]] int32_t read_group_assignment(GroupAssignment& z);
[[nodiscard]] int32_t update_group_assignment(const GroupAssignment& z);

// The assignments of z.PgzPlg by key; a read fills the keys, PgzTxt, PgzKst,
// PgzAzk, PgzRzk and PgzSta only.
[[nodiscard]] int32_t group_assignments_open(const GroupAssignment& z);
[[nodiscard]] int32_t group_assignments_read(GroupAssignment& z);
int32_t group_assignments_close();

// The same for one plan group and one place.
[[nodiscard]] int32_t place_assignments_open(std::string_view plg, std::string_view eso);
[[nodiscard]] int32_t place_assignments_read(GroupAssignment& z);
int32_t place_assignments_close();

}  // namespace staffomat
