#pragma once
// The writer of the optimisation's proposals: the proposal's row, its key,
// and the two staffing sums it rewrites. A proposal stored enters the
// optimisation's day here, beside the write.

#include <cstdint>

#include "db/records.hpp"
#include "frame/random.hpp"
#include "optim/restaffing.hpp"

namespace staffomat {

class OptimisationDay;

// "OPTVS" and four draws of the generator, the one drawn last first.
Text<32> proposal_key(int32_t (*draw)() = random_draw);

// The proposal row for the person's staffing `current` into the target
// band; its key is drawn now.
void fill_proposal(Proposal& bdk, const PersonDay& p, const Requirement& target,
                   const PlanRow& current);

// Writes the checked proposal: 1 when it is stored, and then the day (if
// given) holds it. With key_taken its key was just found stored: the next
// key is tried at once.
[[nodiscard]] int write_proposal(Proposal& bdk, OptimisationDay* day, bool key_taken = false);

// The proposal and both staffing sums of `r`, with one statement where the
// database and the day's counts allow it. True when the proposal is stored.
[[nodiscard]] bool write_proposal_and_sums(Proposal& bdk, SearchOutcome::Rewrite& r,
                                           OptimisationDay* day);

}  // namespace staffomat
