#pragma once
// The search for over-staffed bands of the same day and staffing type from
// which a person could be proposed for an under-staffed band.

#include "db/records.hpp"
#include "frame/run_parameters.hpp"
#include "optim/restaffing.hpp"

namespace staffomat {

// What the search for the under-staffed band did; a proposal was written
// when the outcome says so. The band is taken as a value; the caller's
// record is not changed. `day` holds what the optimisation keeps of the
// day, or nullptr (every question to the database); with clean_only only
// candidates whose checks all pass are proposed.
[[nodiscard]] SearchOutcome search_over_bands_of_kind(const RunParameters& copy, StaffingSum under,
                                                      ErrorRow& err, OptimisationDay* day,
                                                      bool clean_only = false);
[[nodiscard]] SearchOutcome search_over_bands_of_place(const RunParameters& copy, StaffingSum under,
                                                       ErrorRow& err, OptimisationDay* day,
                                                       bool clean_only = false);
[[nodiscard]] SearchOutcome search_over_bands_of_group(const RunParameters& copy, StaffingSum under,
                                                       ErrorRow& err, OptimisationDay* day,
                                                       bool clean_only = false);

}  // namespace staffomat
