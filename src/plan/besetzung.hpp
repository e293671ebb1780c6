#pragma once
// The staffing of one person-day: which requirement bands the person
// covers, with one plan-data row per staffing.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "db/records.hpp"

namespace staffomat {

// Determines, writes and checks the staffing of the person-day in p.
void Besetzung_Ermitteln(PnrSatz& p);

// A requirement band the person covers, with its position kind.
struct ChosenBand {
    BssSatz bss;
    int32_t kind = 0;
};
// The bands of the person-day's requirement rows the person covers: in
// mode "every band" each one in the rows' order, in mode "best share" the
// one with the largest share. `fits` is false when no row is of the
// person's working mode.
struct BandChoice {
    std::vector<ChosenBand> every_band;
    std::optional<ChosenBand> best;
    bool fits = false;
};
[[nodiscard]] BandChoice choose_bands(const PnrSatz& p, const std::vector<BssSatz>& rows);

// What a plan row takes from the database besides the person and the band.
struct PlanRowInputs {
    std::vector<Break> breaks;
    // The calendar day of p.Dat; empty outside the calendar.
    std::optional<KalenderTagSatz> calendar;
};
// The plan row of a staffing of band `bss` by the person-day p.
void make_plan_row(BdpSatz& bdp, const BssSatz& bss, const PnrSatz& p, const PlanRowInputs& in,
                   std::string_view erf, int32_t random);
// The minutes of the breaks inside the band von..bis.
[[nodiscard]] int32_t break_minutes(int32_t von, int32_t bis, const std::vector<Break>& breaks);
// The stamp yyyymmddhhmm of the band's end on `end_day`.
[[nodiscard]] Text<14> band_end_stamp(const Text<8>& end_day, const BssSatz& bss);

// Band a..b against working time c..d: 1 when the band counts as covered;
// kind 0..9 and the covered share in percent as outputs.
[[nodiscard]] int Zeitlage_Pruefen(int32_t a, int32_t b, int32_t c, int32_t d, int32_t& kind,
                                   int32_t& anteil);
// True for the kinds of Zeitlage_Pruefen whose band reaches outside the
// working time (2, 3, 4, 8, 9): a staffing there carries ERR_OUTSIDE_WORKING_TIME.
[[nodiscard]] bool band_reaches_outside(int32_t kind);
void AddBesetzung(PnrSatz& p, const BssSatz& bss, ErrSatz& err);
void VorEnde_Setzen(PnrSatz& p, const BssSatz& bss);
// Minutes of span a..b that lie inside span c..d.
[[nodiscard]] int32_t Zeitanteil_Berechnen(int32_t a_von, int32_t a_bis, int32_t b_von,
                                           int32_t b_bis);

}  // namespace staffomat
