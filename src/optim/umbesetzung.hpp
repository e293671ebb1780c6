#pragma once
// The person checks of one pair of bands (under- and over-staffed) that end
// in a re-staffing proposal.

#include <cstdint>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "db/records.hpp"
#include "frame/planparameter.hpp"
#include "frame/scoped_instance.hpp"

namespace staffomat {

// 1 when a proposal was written for one of the over-staffed band's persons.
[[nodiscard]] int Prf_UebBsz_Pers(const Planparameter& copy, const BsmSatz& under,
                                  const BsmSatz& over, ErrSatz& err);
// Prepares the candidate for the day of the under-staffed band and reads
// its target requirement; 0 when the working time of the day is missing.
[[nodiscard]] int Fill_PnrBss(PnrSatz& p, BssSatz& target, const BsmSatz& under);
// 1 when the proposal was written.
[[nodiscard]] int Erstelle_Umbesetzungsvorschlag(PnrSatz& p, const BssSatz& target,
                                                 const BdpSatz& current);

// What the person checks have done so far in this run beyond asking whether a
// staffing already has an open proposal. The walker of a phase compares two
// readings to learn what a search that found nobody went through.
struct SearchTrace {
    std::uint64_t candidates_prepared = 0;  // candidates read for a band (Fill_PnrBss)
    std::uint64_t proposals_attempted = 0;  // calls of Erstelle_Umbesetzungsvorschlag
    std::uint64_t proposals_written = 0;
};
const SearchTrace& search_trace();

// The two staffing sums rewritten after the last proposal written, as they
// were stored, and whether each was stored.
struct LastProposal {
    BsmSatz under, over;
    bool under_stored = false, over_stored = false;
};
const LastProposal& last_proposal();

// While one lives, what the open-proposal check found for a staffing is
// remembered and not counted again. Within the optimisation of a day
// proposals are only added, by the optimisation itself (the plan group
// carries its work mark): a staffing once found proposed stays so, one found
// without stays so until a proposal for it is written, and every pass of a
// search over an over-staffed band walks its persons from the first again.
// Without one (direct calls) every check asks the database.
//
// Given the day it serves, it reads the open proposals of every staffing of
// that day with one statement at the first check; every staffing of the day
// not among them is then free. A failed read leaves the checks to the
// database, one by one.
class OpenProposalMemo : public ScopedInstance<OpenProposalMemo> {
  public:
    OpenProposalMemo() = default;
    explicit OpenProposalMemo(std::string day) : day_(std::move(day)) {}

    // Whether the staffings of the day were read (reads them at the first
    // question for that day); false for another day or after a failed read.
    bool day_known(std::string_view day);

    bool has(const std::string& staffing) const { return proposed_.count(staffing) > 0; }
    void add(std::string staffing) {
        free_.erase(staffing);
        proposed_.insert(std::move(staffing));
    }
    // Staffings found without an open proposal: they keep none until the
    // optimisation writes one, which it adds here.
    bool known_free(const std::string& staffing) const { return free_.count(staffing) > 0; }
    void add_free(std::string staffing) { free_.insert(std::move(staffing)); }

  private:
    std::unordered_set<std::string> proposed_;
    std::unordered_set<std::string> free_;
    std::string day_;
    enum class DayState { unread, read, failed } day_state_ = DayState::unread;
};

// The staffings of an over-staffed band that may be proposed, in the order
// the plan-data cursor gives them, and the status the cursor ended with.
struct Candidates {
    std::vector<BdpSatz> rows;
    int32_t rc = 0;
    // One flag per row: found with an open proposal held by the open-proposal
    // memo. Proposals are only added, so every later pass of the day skips
    // such a row without asking again.
    std::vector<bool> proposed;
};

// While one lives, the candidates of an over-staffed band are read once:
// the optimisation writes no plan data and the plan group carries its work
// mark, so a band keeps its staffings for the day, and every pass of a search
// opens the same bands again. Only reads that ended normally are kept.
class CandidateMemo : public ScopedInstance<CandidateMemo> {
  public:
    // The band's candidates, read now or earlier.
    Candidates& of(const BsmSatz& over);

  private:
    std::map<std::string, Candidates> bands_;
    Candidates failed_;
};

}  // namespace staffomat
