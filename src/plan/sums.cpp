#include "plan/sums.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "db/status.hpp"
#include "frame/run_parameters.hpp"
#include "plan/error_numbers.hpp"
#include "plan/error_rows.hpp"
#include "plan/plan_creation.hpp"
#include "plan/sum_reads.hpp"
#include "plan/sum_writes.hpp"

namespace staffomat {

namespace {

// The counts and sums of a band, before fill_band_totals fills them again.
void clear_counts(BandTotals& sum) {
    sum.full_count = 0;
    sum.partial_count = 0;
    sum.total_count = 0;
    sum.whole_day_count = 0;
    sum.morning_count = 0;
    sum.afternoon_count = 0;
    sum.moved_count = 0;
    sum.cost_count = 0;
    std::fill(std::begin(sum.id_sum), std::end(sum.id_sum), 0);
    sum.free_cost = 0.0;
    sum.cost_without_m = 0.0;
}

// One requirement row of the day: count its plan data and store the sum.
void sum_band(const Requirement& bss, const CalendarDay& kal, BandTotals& sum) {
    sum.staffing_type = bss.BssAsw;
    sum.band_start = bss.BssVon;
    sum.band_end = bss.BssBis;
    clear_counts(sum);
    read_band_sums(sum);
    // Its error rows are its result; whether the band had any does not
    // change the sum.
    (void)check_band_costs(sum, g_error_header);
    StaffingSum bsm{};
    (void)make_sum_row(bsm, bss, kal, sum);  // always 1
    insert_sum_row(bsm);
}

// Every requirement row of the place, kind and plan day type of the day.
void sum_day(const CalendarDay& kal, BandTotals& sum) {
    for (const Requirement& bss : read_day_requirements(sum)) sum_band(bss, kal, sum);
}

// Required, minimum and maximum of the day: a day-specific value stands and
// widens the range; a weighted value is clamped into it, maximum first.
void set_required(StaffingSum& bsm, const Requirement& bss, const CalendarDay& kal,
                  int32_t day_required) {
    bsm.BsmMin = bss.BssMin;
    bsm.BsmMax = bss.BssMax;
    if (day_required >= 0) {
        bsm.BsmSol = day_required;
        if (bsm.BsmSol > bsm.BsmMax) bsm.BsmMax = bsm.BsmSol;
        if (bsm.BsmSol < bsm.BsmMin) bsm.BsmMin = bsm.BsmSol;
    } else if (bss.BssKgw == 1) {
        // NOLINTNEXTLINE(bugprone-incorrect-roundings): the rule is x + 0.5 cut toward zero
        bsm.BsmSol = static_cast<int32_t>(static_cast<double>(bss.BssSol) * kal.Gwt / 100.0 + 0.5);
        if (bsm.BsmSol > bsm.BsmMax) bsm.BsmSol = bsm.BsmMax;
        if (bsm.BsmSol < bsm.BsmMin) bsm.BsmSol = bsm.BsmMin;
    } else {
        bsm.BsmSol = bss.BssSol;
    }
}

void take_sums(StaffingSum& bsm, const BandTotals& sum) {
    bsm.BsmIst = sum.total_count;
    bsm.BsmHtg = sum.whole_day_count;
    bsm.BsmHtv = sum.morning_count;
    bsm.BsmHtn = sum.afternoon_count;
    bsm.BsmKor = sum.moved_count;
    bsm.BsmKos = sum.free_cost;
    bsm.BsmKo2 = sum.cost_without_m;
}

void take_indicator_sums(StaffingSum& bsm, const BandTotals& sum) {
    bsm.BsmId1 = sum.id_sum[0];
    bsm.BsmId2 = sum.id_sum[1];
    bsm.BsmId3 = sum.id_sum[2];
    bsm.BsmId4 = sum.id_sum[3];
    bsm.BsmId5 = sum.id_sum[4];
    bsm.BsmId6 = sum.id_sum[5];
    bsm.BsmId7 = sum.id_sum[6];
    bsm.BsmId8 = sum.id_sum[7];
}

// Staffing types 3 and 4 are never under- or over-staffed for the optimisation.
bool has_factor(const StaffingSum& bsm) {
    return bsm.BsmAsw != ASW_OWN_TIME && bsm.BsmAsw != ASW_NO_FACTOR;
}

// A bad requirement row (negative minimum or required value) must not
// divide by zero and end the run.
int32_t divisor(int32_t n) {
    return n > 0 ? n : 1;
}

// The average actual staffing of one requirement row over its window.
void compute_average(Requirement& bss, std::string_view today) {
    const WindowSums w = read_window_sums(bss, today);
    // Whole-day and morning codes count whole, only the afternoon codes half.
    if (w.days > 0)
        bss.BssMwt =
            (w.sums.BsmIst - w.sums.BsmHtg - (w.sums.BsmHtv + 0.5 * w.sums.BsmHtn)) / w.days;
    write_average(bss);
}

}  // namespace

void sum_staffing(const GroupAssignment& pgz) {
    Text<8> date = g_run_parameters.period_begin;
    BandTotals sum{};
    sum.plan_group = pgz.PgzPlg;
    sum.place = pgz.PgzEso;
    sum.kind = pgz.PgzEsa;
    // A failed calendar read keeps the values of the day before.
    CalendarDay kal{};
    while (date.view() <= g_run_parameters.period_end.view()) {
        kal.Dtm = date;
        read_sum_calendar_day(pgz.PgzPlg.view(), kal);
        sum.date = date;
        sum.day_type = kal.Ptp;
        sum_day(kal, sum);
        // The day does not advance past the calendar's last day: the loop ends there.
        if (!read_next_sum_day(pgz.PgzPlg.view(), date)) break;
    }
}

int make_sum_row(StaffingSum& bsm, const Requirement& bss, const CalendarDay& kal,
                 const BandTotals& sum) {
    bsm.BsmBdt = kal.Dtm;
    bsm.BsmEso = bss.BssEso;
    bsm.BsmEsa = bss.BssEsa;
    bsm.BsmBsz = bss.BssBsz;
    bsm.BsmPlg = bss.BssPlg;
    bsm.BsmTtp = bss.BssTtp;
    bsm.BsmSzv = bss.BssVon;
    bsm.BsmSzb = bss.BssBis;
    bsm.BsmAsw = bss.BssAsw;
    bsm.BsmErf = "Quendal";
    const int32_t day_required = read_day_required(bsm);
    set_required(bsm, bss, kal, day_required);
    take_sums(bsm, sum);
    take_indicator_sums(bsm, sum);
    bsm.BsmKng = 0;
    bsm.BsmFkt = 0;
    bsm.BsmOva = 0;
    bsm.BsmOve = 0;
    bsm.BsmSta = 1;
    bsm.BsmJhr = kal.Jhr;
    bsm.BsmMon = kal.Mon;
    bsm.BsmWoc = kal.Wch;
    bsm.BsmTag = kal.Wtg;
    bsm.BsmJwc = kal.year_of_week;
    // New sums need no proposal counts: the period's proposals were deleted
    // before planning.
    if (has_factor(bsm)) compute_staffing_factor(bsm);
    return 1;
}

namespace {

// The staffing the factor counts, plus one: a whole-day code takes a person
// out, half-day codes only in pairs; open proposals move persons.
int32_t counted_staffing(const StaffingSum& bsm) {
    return bsm.BsmIst + 1 - bsm.BsmHtg - std::min(bsm.BsmHtv, bsm.BsmHtn) + bsm.BsmOve - bsm.BsmOva;
}

}  // namespace

bool below_minimum(const StaffingSum& bsm) {
    return counted_staffing(bsm) < bsm.BsmMin + 1;
}

void compute_staffing_factor(StaffingSum& bsm) {
    const int32_t s = bsm.BsmSol + 1;
    const int32_t n = bsm.BsmMin + 1;
    const int32_t x = bsm.BsmMax + 1;
    const int32_t i = counted_staffing(bsm);
    if (i == s)
        bsm.BsmFkt = 0;
    else if (i < s)
        bsm.BsmFkt = i < n ? -100 - (n - i) * 100 / divisor(n) : -((s - i) * 100 / divisor(s));
    else
        // Above the maximum ranks before within it when over-staffed bands are offered.
        bsm.BsmFkt = i > x ? 190 : 90;
}

namespace {

// The counts, sums, proposal counts and factor of a stored row as they are
// now, from `kept` where given.
void refresh_sum_row(StaffingSum& bsm, BandCounts* kept = nullptr) {
    BandTotals sum{};
    sum.plan_group = bsm.BsmPlg;
    sum.place = bsm.BsmEso;
    sum.kind = bsm.BsmEsa;
    sum.date = bsm.BsmBdt;
    sum.day_type = bsm.BsmTtp;
    sum.band_start = bsm.BsmSzv;
    sum.band_end = bsm.BsmSzb;
    sum.staffing_type = bsm.BsmAsw;
    // The counts as far as they were filled; a failure is not reported
    // here, the update of the row reports its own.
    (void)read_plan_counts(sum, kept);
    // Required, minimum, maximum and the indicator sums stay as stored.
    take_sums(bsm, sum);
    if (has_factor(bsm)) {
        // A failed count is logged inside; the band keeps its stored counts.
        (void)count_open_proposals(bsm, kept);
        compute_staffing_factor(bsm);
    }
}

}  // namespace

int update_sum_row(StaffingSum& bsm) {
    refresh_sum_row(bsm);
    return write_sum_row(bsm) ? 1 : 0;
}

void update_sum_pair(StaffingSum& under, StaffingSum& over, bool& under_stored, bool& over_stored,
                     BandCounts* kept) {
    // Without kept counts they are written one by one, which the pair must equal.
    if (!kept) {
        under_stored = update_sum_row(under) == 1;
        over_stored = update_sum_row(over) == 1;
        return;
    }
    // Neither row enters the other's values: its counts come from the plan
    // data and the proposals, never from the staffing sums.
    refresh_sum_row(under, kept);
    refresh_sum_row(over, kept);
    if (write_sum_pair(under, over)) {
        under_stored = over_stored = true;
        return;
    }
    // The pair changed nothing: each row as a single update writes it.
    under_stored = write_sum_row(under);
    over_stored = write_sum_row(over);
}

namespace {

// Whether the refresh of the row counts without asking the database for
// proposals: a proposal not yet stored would be missing from the answer.
bool counts_from_memory(BandCounts& counts, const StaffingSum& bsm) {
    return !has_factor(bsm) || counts.answers(bsm);
}

}  // namespace

bool pair_insert_possible(const StaffingSum& under, const StaffingSum& over, BandCounts& counts) {
    return proposal_with_pair_supported(under, over) && counts_from_memory(counts, under) &&
           counts_from_memory(counts, over);
}

bool store_proposal_with_pair(const Proposal& bdk, StaffingSum& under, StaffingSum& over,
                              bool& under_stored, bool& over_stored, bool& key_taken,
                              BandCounts& counts) {
    key_taken = false;
    // The rows as they are once the proposal is stored.
    StaffingSum u = under;
    StaffingSum o = over;
    refresh_sum_row(u, &counts);
    refresh_sum_row(o, &counts);
    const int32_t rc = insert_proposal_with_pair(bdk, u, o);
    if (db::failed(rc)) {
        // The update of the staffing sums changes no key: a clash is the proposal's.
        key_taken = rc == db::RC_UNIQUE;
        return false;
    }
    under = u;
    over = o;
    if (rc == db::RC_OK) {
        under_stored = over_stored = true;
        return true;
    }
    // The proposal is stored, the pair changed nothing.
    under_stored = write_sum_row(under);
    over_stored = write_sum_row(over);
    return true;
}

int update_averages(std::string_view plg, std::string_view today) {
    for (Requirement& bss : read_group_requirements(plg)) compute_average(bss, today);
    return 1;
}

int check_band_costs(const BandTotals& sum, ErrorRow& err) {
    // Either every staffed person of the band has a cost or none has.
    if (sum.cost_count == 0 || sum.cost_count == sum.total_count) return 1;
    for (const PlanRow& bdp : read_rows_without_cost(sum)) write_error_row(bdp, ERR_NO_COST, err);
    return 0;
}

}  // namespace staffomat
