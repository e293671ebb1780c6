#pragma once
// The persons of one assignment and their working days in the period.

#include <string_view>

#include "db/records.hpp"

namespace staffomat {

void Personen_Ermitteln(const PgzSatz& pgz);
void Person_ArbZtErmitteln(PnrSatz& p);
void checkKorrekturTage(PnrSatz& p, std::string_view von, std::string_view bis,
                        std::string_view status);
void checkTagesmeldungen(PnrSatz& p, std::string_view von, std::string_view bis);
void setTagesmeldung(PnrSatz& p);
[[nodiscard]] bool isDateInBsv(PnrSatz& p);
void BdpBnr_Upd(const PnrSatz& p, std::string_view dat);

}  // namespace staffomat
