#pragma once
// What the optimisation keeps of a day's band counts, read at the first
// question for them.

#include <compare>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "db/records.hpp"

namespace staffomat {

// The counts of the bands of one day that the optimisation keeps while it
// works on the day: the plan-data counts and sums of a band (fill_band_totals)
// and the open proposals leaving and entering it (count_band_proposals).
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
    // fill_band_totals, answered from memory when the band was read before.
    [[nodiscard]] int32_t plan_counts(BandTotals& sum);
    // count_band_proposals, answered from memory when the band's day was read.
    [[nodiscard]] int32_t proposals(const StaffingSum& bsm, int32_t& leaving, int32_t& entering);
    // A proposal that has been written.
    void proposal_written(const Proposal& bdk);
    // A proposal counted as written whose write failed after all.
    void proposal_withdrawn(const Proposal& bdk);
    // Whether proposals() answers for the band from memory, reading its day
    // if it was not read yet.
    bool answers(const StaffingSum& bsm);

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
    static SumKey sum_key(const BandTotals& sum);
    // Reads the day once (tried once); true when its counts are all here.
    bool day_read(std::string_view day);
    // A side of a written proposal, for a band counted before or of a read day.
    void count_side(const BandKey& band, int32_t Counts::*side, int32_t by);
    // Both sides of an optimisation proposal, each moved by `by`.
    void count_proposal(const Proposal& bdk, int32_t by);

    std::map<SumKey, BandTotals> sums_;
    std::map<BandKey, Counts> counts_;
    std::map<std::string, bool, std::less<>> days_;  // day -> its read succeeded
};

}  // namespace staffomat
