#include "plan/rule_checks.hpp"

#include <utility>
#include <vector>

#include "plan/error_numbers.hpp"
#include "plan/rule_reads.hpp"
#include "plan/rules.hpp"
#include "plan/staffing.hpp"

namespace staffomat {

namespace {

// Whether the band lies in the working time the record holds; the kind of
// position goes to `kind`, and a band reaching outside is marked.
bool fits_working_time(PersonDay& p, int32_t start_at, int32_t end_at, int32_t& kind) {
    int32_t share = 0;
    if (check_band_position(start_at, end_at, p.working_start, p.working_end, kind, share) != 1)
        return false;
    if (band_reaches_outside(kind)) p.Fnr = ERR_OUTSIDE_WORKING_TIME;
    return true;
}

}  // namespace

void check_rules(PersonDay& p, const Requirement& bss, int32_t phase, const PlanRow* leaving) {
    prepare_checks(p, bss, leaving);
    PlanGroup g;
    // Without the plan group no check is switched on.
    if (!read_check_switches(bss, phase, g)) return;
    if (g.PlgQu == 1) p.Id1 = check_qualifications(p, bss) ? 0 : 1;
    if (g.PlgAr == 1) p.Id2 = check_working_time(p, bss, leaving) ? 0 : 1;
    if (g.PlgRu == 1) p.Id3 = check_rest_time(p, bss) ? 0 : 1;
    if (g.PlgMe == 1) p.Id4 = check_overlap(p, bss) ? 0 : 1;
    if (g.PlgAm == 1) p.Id5 = 0;
    if (g.PlgRe == 1) p.Id6 = 0;
}

void prepare_checks(PersonDay& p, const Requirement& bss, const PlanRow* leaving) {
    const bool gross = read_gross_working_minutes(p);
    const Span band = band_of(p, bss);
    const Span working = working_time_of(p);
    p.day_work_minutes +=
        minutes_within(band.start_at, band.end_at, working.start_at, working.end_at);
    std::vector<PlanRow> rows = read_neighbour_rows(p);
    if (leaving != nullptr) {
        // The staffing left is among the rows the gross minutes were summed from.
        if (gross) p.day_work_minutes -= working_minutes_of(rows, *leaving);
        rows = without_staffing(std::move(rows), leaving);
    }
    NextDays next_days;
    read_next_days(next_days, p.Dat.view(), band, rows, span_of);
    judge_neighbours(p, rows, stamps_of(p.Dat.view(), band, next_days), next_days);
}

int check_qualifications(PersonDay& p, const Requirement& bss) {
    bool readable = true;
    const std::vector<bool> held = read_held_qualifications(p, bss, readable);
    // Requirements that cannot be read are not held against the person.
    if (!readable || qualified(held)) return 1;
    p.Fnr = ERR_QUALIFICATION;
    return 0;
}

int check_working_time(PersonDay& p, const Requirement& /*bss*/, const PlanRow* leaving) {
    if (within_daily_limit(p)) return 1;
    recount_day_minutes(p, leaving);
    if (within_daily_limit(p)) return 1;
    p.Fnr = ERR_WORKING_TIME_LIMIT;
    return 0;
}

void recount_day_minutes(PersonDay& p, const PlanRow* leaving) {
    const Span n = working_time_of(p);
    const std::vector<PlanRow> rows = without_staffing(read_day_rows(p), leaving);
    NextDays next_days;
    read_next_days(next_days, p.Dat.view(), n, rows, day_span_of);
    const int32_t total = day_union_minutes(p.Dat.view(), rows, n, next_days);
    if (total > 0) p.day_work_minutes = total;
}

int check_rest_time(PersonDay& p, const Requirement& bss) {
    NextDays next_days;
    if (!p.next_row_start.empty() && bss.BssBis < bss.BssVon)
        read_next_day(next_days, p.Dat.view());
    // Outside the calendar the band ends on its own day.
    const Text<8> band_end_day =
        bss.BssBis < bss.BssVon ? next_days.after(p.Dat.view()) : Text<8>(p.Dat);
    if (rest_kept(p, bss, band_end_day.view())) return 1;
    p.Fnr = ERR_REST_TIME;
    return 0;
}

int check_overlap(PersonDay& p, const Requirement& /*bss*/) {
    if (p.double_booked != 1) return 1;
    p.Fnr = ERR_OVERLAP;
    return 0;
}

int check_working_time_frame(PersonDay& p, int32_t start_at, int32_t end_at, int32_t mode,
                             int32_t& kind) {
    kind = 0;
    p.Fnr = 0;
    if (fits_working_time(p, start_at, end_at, kind)) return 1;
    // The replacement models of the day's model, until one fits the band.
    const bool fitted =
        p.Awp == AWP_STRICT && read_replacement_models_until(p, [&](PersonDay& model) {
            return fits_working_time(model, start_at, end_at, kind);
        });
    if (fitted || mode == 3) return 1;
    p.Fnr = ERR_EMPTY_WORKING_TIME;
    return 0;
}

}  // namespace staffomat
