#pragma once
// The persons of one assignment and their working days in the period.

#include "db/records.hpp"

namespace staffomat {

void Personen_Ermitteln(const GroupAssignment& pgz);
void Person_ArbZtErmitteln(PersonDay& p);
// The day's codes of the person's daily message for p.Dat into Fc1..Fc3.
void setTagesmeldung(PersonDay& p);

}  // namespace staffomat
