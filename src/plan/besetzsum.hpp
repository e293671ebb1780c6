#pragma once
// Staffing sums: per day and requirement band the staffing against the
// requirement, with the staffing factor.

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "db/records.hpp"
#include "frame/scoped_instance.hpp"

namespace staffomat {

void BesetzSum_Ermitteln(const PgzSatz& pgz);
[[nodiscard]] int BsmSatz_Init(BsmSatz& bsm, const BssSatz& bss, const KalenderTagSatz& tag,
                               const BszSumSatz& sum);
void BsmFkt_Ermitteln(BsmSatz& bsm);
[[nodiscard]] int checkOptimierungsVorschlaege(BsmSatz& bsm);
[[nodiscard]] int Update_BsmSatz(BsmSatz& bsm);
// Update_BsmSatz for both bands of a proposal, with one statement for the
// two rows; a row it did not rewrite is written on its own, with the same
// log line on failure. Tells for each whether it is stored.
void Update_BsmPaar(BsmSatz& under, BsmSatz& over, bool& under_stored, bool& over_stored);
// A proposal written together with Update_BsmPaar's pair, with one
// statement, where the database and the kept proposal counts allow it
// (never in the reference mode). True when the proposal is stored; then the
// pair is handled as Update_BsmPaar handles it. False, and nothing written
// or counted, where the caller is to write the proposal and the pair as
// before; key_taken then says whether the proposal's key was found stored.
[[nodiscard]] bool Insert_BdkBsmPaar(const BdkSatz& bdk, BsmSatz& under, BsmSatz& over,
                                     bool& under_stored, bool& over_stored, bool& key_taken);
[[nodiscard]] int BssMwt_Ermitteln(std::string_view plg, std::string_view heute);
[[nodiscard]] int Prf_BszKosten(const BszSumSatz& sum, ErrSatz& err);

// While one lives, Update_BsmSatz reads the plan-data counts and sums of a
// band once and takes them from here afterwards. The optimisation keeps one
// per day: it writes proposals and staffing sums but never plan data, and the
// plan group carries its work mark, so the counts of a band stay what they
// were while only its proposal counts move. Only complete reads are kept.
class BandSumsMemo : public ScopedInstance<BandSumsMemo> {
  public:
    // Fill_BssInfo, answered from the memo when the band was read before.
    [[nodiscard]] int32_t fill(BszSumSatz& sum);

  private:
    static std::string key(const BszSumSatz& sum);

    std::map<std::string, BszSumSatz> sums_;
};

// While one lives, the open proposals leaving and entering the bands of a
// day are counted once, with one read of the whole day's proposals at the
// first band asked for; the optimisation keeps one per day. Every proposal
// of the day is written by the optimisation itself (the plan group carries
// its work mark), which reports it here so that the kept counts stay what
// the database would answer. A day whose read failed is counted band by
// band, and only counts that succeeded are kept.
class ProposalCountMemo : public ScopedInstance<ProposalCountMemo> {
  public:
    // Count_OptVorschlaege, answered from the memo when the band's day was read.
    [[nodiscard]] int32_t count(const BsmSatz& bsm, int32_t& leaving, int32_t& entering);
    // A proposal that has been written.
    void proposal_written(const BdkSatz& bdk);
    // A proposal counted as written whose write failed after all.
    void proposal_withdrawn(const BdkSatz& bdk);
    // Whether count answers for the band from memory, reading its day if
    // it was not read yet.
    bool answers(const BsmSatz& bsm);

  private:
    struct Counts {
        int32_t leaving = 0;
        int32_t entering = 0;
    };
    // Reads the day once (tried once); true when its counts are all here.
    bool day_read(std::string_view day);
    // A side of a written proposal, for a band counted before or of a read day.
    void count_side(std::string_view day, std::string_view eso, std::string_view esa, int32_t szv,
                    int32_t asw, int32_t Counts::*side, int32_t by);
    // Both sides of an optimisation proposal, each moved by `by`.
    void count_proposal(const BdkSatz& bdk, int32_t by);

    std::unordered_map<std::string, Counts> counts_;
    std::map<std::string, bool, std::less<>> days_;  // day -> its read succeeded
};

}  // namespace staffomat
