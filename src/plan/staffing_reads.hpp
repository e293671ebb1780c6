#pragma once
// What the staffing of a person-day reads: the day's requirement rows and,
// for each plan row, the calendar fields of the day and the breaks of the
// person's model. Each read logs its own failure in the words the staffing
// always used, at once, so that the database's reason stays beside it.

#include <cstdint>
#include <string_view>
#include <vector>

#include "db/records.hpp"
#include "plan/staffing.hpp"

namespace staffomat {

// The requirement rows of the person-day in the cursor's order; `complete`
// is false when a read failed after the rows handed over.
struct RequirementRows {
    std::vector<Requirement> rows;
    bool complete = true;
};
[[nodiscard]] RequirementRows read_requirement_rows(const PersonDay& p);

// The breaks of the model `azt` (none for no model), as far as they could be read.
[[nodiscard]] std::vector<Break> read_breaks(std::string_view azt);
[[nodiscard]] PlanRowInputs read_plan_row_inputs(const PersonDay& p);

// The day the band ends on: the next calendar day for a band past midnight;
// outside the calendar the band ends on its own day.
[[nodiscard]] Text<8> read_band_end_day(const PersonDay& p, const Requirement& bss);

// The minutes of the model's breaks inside the band start_at..end_at.
[[nodiscard]] int32_t model_break_minutes(int32_t start_at, int32_t end_at, std::string_view azt);
// The plan row of a staffing, its inputs read and its random number drawn.
void fill_plan_row(PlanRow& bdp, const Requirement& bss, const PersonDay& p, std::string_view erf);

}  // namespace staffomat
