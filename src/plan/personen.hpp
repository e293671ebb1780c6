#pragma once
// The persons of one assignment and their working days in the period.

#include "db/records.hpp"

namespace staffomat {

void Personen_Ermitteln(const PgzSatz& pgz);
void Person_ArbZtErmitteln(PnrSatz& p);
// The day's codes of the person's daily message for p.Dat into Fc1..Fc3.
void setTagesmeldung(PnrSatz& p);

}  // namespace staffomat
