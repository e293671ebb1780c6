#pragma once
// Staffing sums: per day and requirement band the staffing against the
// requirement, with the staffing factor.

#include <compare>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "db/records.hpp"

namespace staffomat {

void BesetzSum_Ermitteln(const PgzSatz& pgz);
[[nodiscard]] int BsmSatz_Init(BsmSatz& bsm, const BssSatz& bss, const KalenderTagSatz& tag,
                               const BszSumSatz& sum);
void BsmFkt_Ermitteln(BsmSatz& bsm);
// Whether the band's staffing, as its factor counts it, is below its minimum.
[[nodiscard]] bool below_minimum(const BsmSatz& bsm);
class BandCounts;
// With `kept`, the proposal counts come from what the optimisation keeps.
[[nodiscard]] int checkOptimierungsVorschlaege(BsmSatz& bsm, BandCounts* kept = nullptr);
[[nodiscard]] int Update_BsmSatz(BsmSatz& bsm);
// Update_BsmSatz for both bands of a proposal, their counts from `kept`,
// with one statement for the two rows; a row it did not rewrite is written
// on its own, with the same log line on failure. Without kept counts (the
// reference mode) each is rewritten as Update_BsmSatz rewrites it. Tells for
// each whether it is stored.
void Update_BsmPaar(BsmSatz& under, BsmSatz& over, bool& under_stored, bool& over_stored,
                    BandCounts* kept);
// Whether a proposal can be written together with its pair of bands by
// Insert_BdkBsmPaar: the database allows it and `counts` answers for both
// bands from memory (it reads their day if it was not read yet).
[[nodiscard]] bool pair_insert_possible(const BsmSatz& under, const BsmSatz& over,
                                        BandCounts& counts);
// A proposal written together with Update_BsmPaar's pair, with one
// statement; `counts` already counts the proposal, so that the pair's
// factors include it. True when the proposal is stored; then the pair is
// handled as Update_BsmPaar handles it. False, and nothing written, where
// the caller is to take the proposal out of the counts again and write it
// and the pair as before; key_taken then says whether the proposal's key
// was found stored.
[[nodiscard]] bool Insert_BdkBsmPaar(const BdkSatz& bdk, BsmSatz& under, BsmSatz& over,
                                     bool& under_stored, bool& over_stored, bool& key_taken,
                                     BandCounts& counts);
[[nodiscard]] int BssMwt_Ermitteln(std::string_view plg, std::string_view heute);
[[nodiscard]] int Prf_BszKosten(const BszSumSatz& sum, ErrSatz& err);

// The counts of the bands of one day that the optimisation keeps while it
// works on the day: the plan-data counts and sums of a band (Fill_BssInfo)
// and the open proposals leaving and entering it (Count_OptVorschlaege).
//
// The optimisation writes proposals and staffing sums but never plan data,
// and the plan group carries its work mark, so a band's plan-data counts
// stay what they were; only complete reads are kept. The proposals of a day
// are counted with one read of the whole day at the first band asked for;
// every later proposal of the day is the optimisation's own, and the writer
// reports each one (proposal_written), so that the kept counts stay what the
// database would answer. A day whose read failed is counted band by band,
// and only counts that succeeded are kept.
class BandCounts {
  public:
    // Fill_BssInfo, answered from memory when the band was read before.
    [[nodiscard]] int32_t plan_counts(BszSumSatz& sum);
    // Count_OptVorschlaege, answered from memory when the band's day was read.
    [[nodiscard]] int32_t proposals(const BsmSatz& bsm, int32_t& leaving, int32_t& entering);
    // A proposal that has been written.
    void proposal_written(const BdkSatz& bdk);
    // A proposal counted as written whose write failed after all.
    void proposal_withdrawn(const BdkSatz& bdk);
    // Whether proposals() answers for the band from memory, reading its day
    // if it was not read yet.
    bool answers(const BsmSatz& bsm);

  private:
    // A band of a day: as a staffing sum names it, and as both sides of a
    // proposal name it.
    struct SumKey {
        std::string plan_group, place, kind, date, day_type;
        int32_t staffing_type = 0, band_start = 0, band_end = 0;
        auto operator<=>(const SumKey&) const = default;
    };
    struct BandKey {
        std::string day, place, kind;
        int32_t band_start = 0, staffing_type = 0;
        auto operator<=>(const BandKey&) const = default;
    };
    struct Counts {
        int32_t leaving = 0;
        int32_t entering = 0;
    };
    static SumKey sum_key(const BszSumSatz& sum);
    // Reads the day once (tried once); true when its counts are all here.
    bool day_read(std::string_view day);
    // A side of a written proposal, for a band counted before or of a read day.
    void count_side(const BandKey& band, int32_t Counts::*side, int32_t by);
    // Both sides of an optimisation proposal, each moved by `by`.
    void count_proposal(const BdkSatz& bdk, int32_t by);

    std::map<SumKey, BszSumSatz> sums_;
    std::map<BandKey, Counts> counts_;
    std::map<std::string, bool, std::less<>> days_;  // day -> its read succeeded
};

}  // namespace staffomat
