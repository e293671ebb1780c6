#pragma once
// The optimisation of one plan group: re-staffing proposals for the
// under-staffed bands of every day of the period.

#include <string_view>

#include "db/records.hpp"
#include "frame/run_parameters.hpp"

namespace staffomat {

// Works on a copy of the run parameters; the caller's record stays as it was.
void Plangruppe_Optimieren(const RunParameters& parameter, const PlanGroup& plg);
void Einsatzplan_Optimieren(RunParameters& copy, std::string_view plg, std::string_view eso,
                            std::string_view esa, ErrorRow& err);

}  // namespace staffomat
