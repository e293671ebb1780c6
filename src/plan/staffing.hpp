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
void staff_person_day(PersonDay& p);

// A requirement band the person covers, with its position kind.
struct ChosenBand {
    Requirement bss;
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
[[nodiscard]] BandChoice choose_bands(const PersonDay& p, const std::vector<Requirement>& rows);

// What a plan row takes from the database besides the person and the band.
struct PlanRowInputs {
    std::vector<Break> breaks;
    // The calendar day of p.Dat; empty outside the calendar.
    std::optional<CalendarDay> calendar;
};
// The plan row of a staffing of band `bss` by the person-day p.
void make_plan_row(PlanRow& bdp, const Requirement& bss, const PersonDay& p,
                   const PlanRowInputs& in, std::string_view erf, int32_t random);
// The minutes of the breaks inside the band start_at..end_at.
[[nodiscard]] int32_t break_minutes(int32_t start_at, int32_t end_at,
                                    const std::vector<Break>& breaks);
// The stamp yyyymmddhhmm of the band's end on `end_day`.
[[nodiscard]] Text<14> band_end_stamp(const Text<8>& end_day, const Requirement& bss);

// Band a..b against working time c..d: 1 when the band counts as covered;
// kind 0..9 and the covered share in percent as outputs.
[[nodiscard]] int check_band_position(int32_t a, int32_t b, int32_t c, int32_t d, int32_t& kind,
                                      int32_t& share);
// True for the kinds of check_band_position whose band reaches outside the
// working time (2, 3, 4, 8, 9): a staffing there carries ERR_OUTSIDE_WORKING_TIME.
[[nodiscard]] bool band_reaches_outside(int32_t kind);
void add_staffing(PersonDay& p, const Requirement& bss, ErrorRow& err);
void set_previous_end(PersonDay& p, const Requirement& bss);
// Minutes of span a..b that lie inside span c..d.
[[nodiscard]] int32_t minutes_within(int32_t a_start, int32_t a_end, int32_t b_start,
                                     int32_t b_end);

}  // namespace staffomat
