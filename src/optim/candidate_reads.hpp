#pragma once
// What the person checks of a candidate read: whether the staffing or the
// person already has an open proposal, and the candidate's record and
// target requirement for the under-staffed band's day. Each read logs its
// own failure.

#include <cstdint>

#include "db/records.hpp"

namespace staffomat {

class OpenProposals;

// Whether the staffing already has an open proposal. A check that fails
// counts as "has one": a second proposal for the same staffing must never be
// written, and the walk relies on it to come to an end. `open`, when given,
// answers from the day; `remembered`, when given, learns whether it now
// holds the proposal.
[[nodiscard]] bool already_proposed(const PlanRow& current, OpenProposals* open,
                                    bool* remembered = nullptr);

// Whether the person has an open proposal into the band already: a second
// one would move the person into one band twice (the two staffings of a
// split day). A count that fails counts as "has one", as above.
[[nodiscard]] bool already_entering(const PlanRow& current, const StaffingSum& band,
                                    OpenProposals* open);

// Whether a statement failed since it was made: an answer that saw a
// failure may be another the next time, and is not kept.
class FailureWatch {
  public:
    FailureWatch();
    [[nodiscard]] bool failed() const;

  private:
    std::uint64_t start_;
};

// fill_candidate; `reported` learns whether it wrote a log line.
[[nodiscard]] int prepare_candidate(PersonDay& p, Requirement& target, const StaffingSum& under,
                                    bool& reported);

}  // namespace staffomat
