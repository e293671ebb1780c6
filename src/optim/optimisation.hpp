#pragma once
// The optimisation of one plan group: re-staffing proposals for the
// under-staffed bands of every day of the period.

#include <string_view>

#include "db/records.hpp"
#include "frame/run_parameters.hpp"

namespace staffomat {

// Works on a copy of the run parameters; the caller's record stays as it was.
void optimise_group(const RunParameters& parameter, const PlanGroup& plg);
void optimise_plan(RunParameters& copy, std::string_view plg, std::string_view eso,
                   std::string_view esa, ErrorRow& err);

}  // namespace staffomat
