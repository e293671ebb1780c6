#pragma once
// Staffing sums: per day and requirement band the staffing against the
// requirement, with the staffing factor.

#include <string_view>

#include "db/records.hpp"

namespace staffomat {

void BesetzSum_Ermitteln(const PgzSatz& pgz);
int BsmSatz_Init(BsmSatz& bsm, const BssSatz& bss, const KalenderTagSatz& tag,
                 const BszSumSatz& sum);
void BsmFkt_Ermitteln(BsmSatz& bsm);
int checkOptimierungsVorschlaege(BsmSatz& bsm);
int Update_BsmSatz(BsmSatz& bsm);
int BssMwt_Ermitteln(std::string_view plg, std::string_view heute);
int Prf_BszKosten(const BszSumSatz& sum, ErrSatz& err);

}  // namespace staffomat
