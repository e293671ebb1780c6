#pragma once
// The staffing of one person-day: which requirement bands the person
// covers, with one plan-data row per staffing.

#include <cstdint>
#include <string_view>

#include "db/records.hpp"

namespace staffomat {

void Besetzung_Ermitteln(PnrSatz& p);
// Band a..b against working time c..d: 1 when the band counts as covered;
// kind 0..9 and the covered share in percent as outputs.
[[nodiscard]] int Zeitlage_Pruefen(int32_t a, int32_t b, int32_t c, int32_t d, int32_t& kind,
                                   int32_t& anteil);
// True for the kinds of Zeitlage_Pruefen whose band reaches outside the
// working time (2, 3, 4, 8, 9): a staffing there carries ERR_OUTSIDE_WORKING_TIME.
[[nodiscard]] bool band_reaches_outside(int32_t kind);
void AddBesetzung(PnrSatz& p, const BssSatz& bss, ErrSatz& err);
void VorEnde_Setzen(PnrSatz& p, const BssSatz& bss);
void Fill_BdpSatz(BdpSatz& bdp, const BssSatz& bss, const PnrSatz& p, std::string_view erf);
// Minutes of span a..b that lie inside span c..d.
[[nodiscard]] int32_t Zeitanteil_Berechnen(int32_t a_von, int32_t a_bis, int32_t b_von,
                                           int32_t b_bis);
[[nodiscard]] int32_t BdpPauZt_Ermitteln(int32_t von, int32_t bis, std::string_view azt);

}  // namespace staffomat
