#pragma once
// What the staffing rules are handed, read from the database (or from what
// the run keeps of it): each read logs its own failure as the check that
// asks for it always did, and hands over what it could read.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "db/records.hpp"
#include "plan/rules.hpp"

namespace staffomat {

// The person's active staffings without day codes from the day before to
// the day after p.Dat.
std::vector<PlanRow> read_neighbour_rows(const PersonDay& p);
// The active staffings of the person-day, in the cursor's order.
std::vector<PlanRow> read_day_rows(const PersonDay& p);
// The working minutes of the person-day's active rows into p.day_work_minutes;
// false when they could not be read.
[[nodiscard]] bool read_gross_working_minutes(PersonDay& p);
// Adds the calendar's next day of `day` unless it is known already.
void read_next_day(NextDays& next_days, std::string_view day);
// The next days the stamps of the band and of the rows need.
void read_next_days(NextDays& next_days, std::string_view day, Span band,
                    const std::vector<PlanRow>& rows, Span (*span)(const PlanRow&));
// The plan group's switches of the checks; false when it could not be read.
[[nodiscard]] bool read_check_switches(const Requirement& bss, int32_t phase, PlanGroup& g);
// Whether the person holds each qualification the kind requires, in their
// order, until the first held one; `readable` is false when the required
// ones could not be asked for at all.
std::vector<bool> read_held_qualifications(const PersonDay& p, const Requirement& bss,
                                           bool& readable);
// Reads the replacement models of the person's model of the day into p, one
// after another, until `fits` accepts one: true then. A person for whom none
// fits keeps the last one read.
[[nodiscard]] bool read_replacement_models_until(PersonDay& p,
                                                 const std::function<bool(PersonDay&)>& fits);

}  // namespace staffomat
