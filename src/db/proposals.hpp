#pragma once
// Re-staffing proposals (Qnd735Bdk): written by the optimisation, counted
// for the staffing sums, read back for a plan-data row, and deleted with the
// plan data of a period. Lines with BdkLfd 999 are control rows, not
// proposals, and no read here ever returns or counts them.

#include <cstdint>
#include <string_view>
#include <vector>

#include "db/records.hpp"

namespace staffomat {

// Inserts the proposal; BdkDat is set to the time of the write, BdkZvo and BdkZbi
// are stored as the 'yyyymmdd' texts they are.
[[nodiscard]] int32_t insert_proposal(const Proposal& rec);

// The number of optimisation proposals (BdkSta 9) for the person's staffing
// of the plan-data row. count is set to 0 first and holds the count on 0.
[[nodiscard]] int32_t count_proposals_of_row(const PlanRow& bdp, int32_t& count);

// The open proposals of the person into the band (place, kind, day and
// band start of bsm). count is set to 0 first and holds the count on 0.
[[nodiscard]] int32_t count_proposals_into_band(std::string_view pnr, const StaffingSum& band,
                                                int32_t& count);

// Which side of a proposal a question names: the staffing the person
// leaves, or the band the person is proposed into.
enum class ProposalSide { leaving, entering };

// The same for every staffing of a day at once: the staffings (or, on the
// entering side, the bands a person is proposed into) with at least one
// open proposal (person, place, kind, band start) and their count.
struct ProposedStaffing {
    Text<8> pnr;
    Text<5> eso, esa;
    int32_t szv = 0;
    int32_t count = 0;
};
[[nodiscard]] int32_t proposed_staffings_of_day(std::string_view day,
                                                std::vector<ProposedStaffing>& staffings,
                                                ProposalSide side = ProposalSide::leaving);

// The optimisation's proposals leaving and entering the band of bsm. Both
// counts run; each output is set when its own count succeeded; the status
// is that of the second count. first_status, when given, receives the
// status of the first count.
[[nodiscard]] int32_t count_band_proposals(const StaffingSum& bsm, int32_t& leaving,
                                           int32_t& entering, int32_t* first_status = nullptr);

// The same counts for every band of a day at once: the day's optimisation
// proposals by the band they leave and by the band they enter, one entry per
// band and side that has any (a band may come more than once; its counts
// add up). A side whose band has a NULL or empty text or a NULL number is
// left out: the counts above bind an empty text as NULL, so no band asked
// for ever matches it.
struct BandProposals {
    Text<5> eso, esa;
    int32_t szv = 0;
    int32_t asw = 0;
    int32_t count = 0;
};
[[nodiscard]] int32_t count_day_proposals(std::string_view day, std::vector<BandProposals>& leaving,
                                          std::vector<BandProposals>& entering);

// Reads the proposal under bdk.BdkKey for the staffing of the plan-data row.
// On 0 every field but BdkKey, BdkLfd, BdkZvo and BdkZbi is filled.
[[nodiscard]] int32_t read_proposal_of_row(const PlanRow& bdp, Proposal& bdk);

// Deletes of a period (inclusive 'yyyymmdd' days) of a plan group; the place
// and the place-and-kind forms remove a proposal when either its current or
// its proposed side lies there.
[[nodiscard]] int32_t delete_group_proposals(std::string_view plg, std::string_view start_at,
                                             std::string_view end_at);
[[nodiscard]] int32_t delete_place_proposals(std::string_view plg, std::string_view eso,
                                             std::string_view start_at, std::string_view end_at);
[[nodiscard]] int32_t delete_kind_proposals(std::string_view plg, std::string_view eso,
                                            std::string_view esa, std::string_view start_at,
                                            std::string_view end_at);

}  // namespace staffomat
