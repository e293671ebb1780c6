#pragma once
// The person checks of one pair of bands (under- and over-staffed) that end
// in a re-staffing proposal.

#include <cstdint>

#include "db/records.hpp"
#include "frame/run_parameters.hpp"

namespace staffomat {

class OptimisationDay;

// What a search for an under-staffed band did, for the walk to judge.
struct SearchOutcome {
    // The two staffing sums rewritten after the proposal, as they were
    // stored, and whether each was stored.
    struct Rewrite {
        StaffingSum under, over;
        bool under_stored = false, over_stored = false;
    };
    bool proposal = false;  // a proposal was stored (and the search ended there)
    bool prepared = false;  // a candidate was read for the band (fill_candidate)
    // A candidate was passed over for this band only: the person has an open
    // proposal into it already, or (only proposals that pass their checks)
    // the move fails a check.
    bool passed_over = false;
    bool attempted = false;  // a proposal was checked: its key drew numbers
    // A read failed, or found nothing where it needed a row and said so in
    // the log: the search may end otherwise another time.
    bool troubled = false;
    Rewrite rewrite;  // with proposal only
};

// A proposal was written for one of the over-staffed band's persons when
// the outcome says so. `day` holds what the optimisation keeps of the day,
// or nullptr (every question to the database). With clean_only only a
// candidate whose checks all pass is proposed.
[[nodiscard]] SearchOutcome check_over_band_persons(const RunParameters& copy,
                                                    const StaffingSum& under,
                                                    const StaffingSum& over, ErrorRow& err,
                                                    OptimisationDay* day, bool clean_only = false);
// Prepares the candidate for the day of the under-staffed band and reads
// its target requirement; 0 when the working time of the day is missing.
[[nodiscard]] int fill_candidate(PersonDay& p, Requirement& target, const StaffingSum& under);
// 1 when the proposal was written; `day`, when given, answers whether the
// staffing has an open proposal and holds the proposal written.
[[nodiscard]] int create_proposal(PersonDay& p, const Requirement& target, const PlanRow& current,
                                  OptimisationDay* day = nullptr);

}  // namespace staffomat
