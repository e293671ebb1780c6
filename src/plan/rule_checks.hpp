#pragma once
// The staffing rule checks: qualification, working time, rest time, overlap.

#include <cstdint>

#include "db/records.hpp"

namespace staffomat {

// Phase 1 plan creation, 2 optimisation. With `leaving`, the staffing a
// proposal moves the person away from: the checks judge the person's day as
// it would be after the move, so that staffing counts neither for overlap,
// nor for rest, nor for the daily limit.
void check_rules(PersonDay& p, const Requirement& bss, int32_t phase,
                 const PlanRow* leaving = nullptr);
void prepare_checks(PersonDay& p, const Requirement& bss, const PlanRow* leaving = nullptr);
[[nodiscard]] int check_qualifications(PersonDay& p, const Requirement& bss);
[[nodiscard]] int check_working_time(PersonDay& p, const Requirement& bss,
                                     const PlanRow* leaving = nullptr);
void recount_day_minutes(PersonDay& p, const PlanRow* leaving = nullptr);
[[nodiscard]] int check_rest_time(PersonDay& p, const Requirement& bss);
[[nodiscard]] int check_overlap(PersonDay& p, const Requirement& bss);
// Mode 3 accepts the band anyway.
[[nodiscard]] int check_working_time_frame(PersonDay& p, int32_t start_at, int32_t end_at,
                                           int32_t mode, int32_t& kind);

}  // namespace staffomat
