#pragma once
// Staffing sums: per day and requirement band the staffing against the
// requirement, with the staffing factor.

#include <cstdint>
#include <string_view>

#include "db/records.hpp"
#include "plan/band_counts.hpp"

namespace staffomat {

void sum_staffing(const GroupAssignment& pgz);
[[nodiscard]] int make_sum_row(StaffingSum& bsm, const Requirement& bss, const CalendarDay& day_row,
                               const BandTotals& sum);
void compute_staffing_factor(StaffingSum& bsm);
// Whether the band's staffing, as its factor counts it, is below its minimum.
[[nodiscard]] bool below_minimum(const StaffingSum& bsm);
[[nodiscard]] int update_sum_row(StaffingSum& bsm);
// update_sum_row for both bands of a proposal, their counts from `kept`,
// with one statement for the two rows; a row it did not rewrite is written
// on its own, with the same log line on failure. Without kept counts (the
// reference mode) each is rewritten as update_sum_row rewrites it. Tells for
// each whether it is stored.
void update_sum_pair(StaffingSum& under, StaffingSum& over, bool& under_stored, bool& over_stored,
                     BandCounts* kept);
// Whether a proposal can be written together with its pair of bands by
// store_proposal_with_pair: the database allows it and `counts` answers for both
// bands from memory (it reads their day if it was not read yet).
[[nodiscard]] bool pair_insert_possible(const StaffingSum& under, const StaffingSum& over,
                                        BandCounts& counts);
// A proposal written together with update_sum_pair's pair, with one
// statement; `counts` already counts the proposal, so that the pair's
// factors include it. True when the proposal is stored; then the pair is
// handled as update_sum_pair handles it. False, and nothing written, where
// the caller is to take the proposal out of the counts again and write it
// and the pair as before; key_taken then says whether the proposal's key
// was found stored.
[[nodiscard]] bool store_proposal_with_pair(const Proposal& bdk, StaffingSum& under,
                                            StaffingSum& over, bool& under_stored,
                                            bool& over_stored, bool& key_taken, BandCounts& counts);
[[nodiscard]] int update_averages(std::string_view plg, std::string_view today);
[[nodiscard]] int check_band_costs(const BandTotals& sum, ErrorRow& err);

}  // namespace staffomat
