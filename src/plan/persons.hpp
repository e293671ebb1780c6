#pragma once
// The persons of one assignment and their working days in the period.

#include "db/records.hpp"

namespace staffomat {

void plan_assigned_persons(const GroupAssignment& pgz);
void plan_working_days(PersonDay& p);
// The day's codes of the person's daily message for p.Dat into Fc1..Fc3.
void apply_daily_message(PersonDay& p);

}  // namespace staffomat
