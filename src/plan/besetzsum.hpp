#pragma once
// Staffing sums: per day and requirement band the staffing against the
// requirement, with the staffing factor.

#include <cstdint>
#include <string_view>

#include "db/records.hpp"
#include "plan/band_counts.hpp"

namespace staffomat {

void BesetzSum_Ermitteln(const GroupAssignment& pgz);
[[nodiscard]] int BsmSatz_Init(StaffingSum& bsm, const Requirement& bss, const CalendarDay& tag,
                               const BandTotals& sum);
void BsmFkt_Ermitteln(StaffingSum& bsm);
// Whether the band's staffing, as its factor counts it, is below its minimum.
[[nodiscard]] bool below_minimum(const StaffingSum& bsm);
[[nodiscard]] int Update_BsmSatz(StaffingSum& bsm);
// Update_BsmSatz for both bands of a proposal, their counts from `kept`,
// with one statement for the two rows; a row it did not rewrite is written
// on its own, with the same log line on failure. Without kept counts (the
// reference mode) each is rewritten as Update_BsmSatz rewrites it. Tells for
// each whether it is stored.
void Update_BsmPaar(StaffingSum& under, StaffingSum& over, bool& under_stored, bool& over_stored,
                    BandCounts* kept);
// Whether a proposal can be written together with its pair of bands by
// Insert_BdkBsmPaar: the database allows it and `counts` answers for both
// bands from memory (it reads their day if it was not read yet).
[[nodiscard]] bool pair_insert_possible(const StaffingSum& under, const StaffingSum& over,
                                        BandCounts& counts);
// A proposal written together with Update_BsmPaar's pair, with one
// statement; `counts` already counts the proposal, so that the pair's
// factors include it. True when the proposal is stored; then the pair is
// handled as Update_BsmPaar handles it. False, and nothing written, where
// the caller is to take the proposal out of the counts again and write it
// and the pair as before; key_taken then says whether the proposal's key
// was found stored.
[[nodiscard]] bool Insert_BdkBsmPaar(const Proposal& bdk, StaffingSum& under, StaffingSum& over,
                                     bool& under_stored, bool& over_stored, bool& key_taken,
                                     BandCounts& counts);
[[nodiscard]] int BssMwt_Ermitteln(std::string_view plg, std::string_view heute);
[[nodiscard]] int Prf_BszKosten(const BandTotals& sum, ErrorRow& err);

}  // namespace staffomat
