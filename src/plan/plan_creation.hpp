#pragma once
// Plan groups and the plan creation driver: load the plan groups of a run,
// then plan each one (mark, settle the period, delete old plan data, walk its
// assignments, recompute the requirement averages, stamp it as planned).

#include <string_view>
#include <vector>

#include "db/records.hpp"
#include "frame/run_parameters.hpp"

namespace staffomat {

// The plan groups of the run, in PlgPlg order.
extern std::vector<PlanGroup> g_plan_groups;

// The run's error-record header (one for the whole run).
extern ErrorRow g_error_header;

void load_plan_groups(const RunParameters& parameter);
// False when the old plan of the period could not be removed: then nothing
// of it was removed, the work mark is taken back and nothing was planned.
[[nodiscard]] bool create_plan(PlanGroup& plg, std::string_view eso, std::string_view esa);
void set_plan_period(const PlanGroup& plg, RunParameters& parameter);
void plan_whole_group(const PlanGroup& plg);
void plan_whole_place(const PlanGroup& plg, std::string_view eso);
void plan_single_assignment(const PlanGroup& plg, std::string_view eso, std::string_view esa);
void plan_assignment(const GroupAssignment& pgz);
// Stamps the last planning on the plan group, the place or the assignment;
// empty keys count as absent.
void stamp_planning(std::string_view plg, std::string_view eso, std::string_view esa,
                    const RunParameters& parameter);
// Kind of run: 1 "PLANG", 2 "PLANO", 3 "PLANK", 4 "PLANU".
void init_error_header(std::string_view plg, ErrorRow& err, const RunParameters& parameter,
                       int kind);

}  // namespace staffomat
