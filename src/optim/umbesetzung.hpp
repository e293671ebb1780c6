#pragma once
// The person checks of one pair of bands (under- and over-staffed) that end
// in a re-staffing proposal.

#include <cstdint>
#include <set>
#include <string>

#include "db/records.hpp"
#include "frame/planparameter.hpp"

namespace staffomat {

// 1 when a proposal was written for one of the over-staffed band's persons.
int Prf_UebBsz_Pers(const Planparameter& copy, const BsmSatz& under, const BsmSatz& over,
                    ErrSatz& err);
// Prepares the candidate for the day of the under-staffed band and reads
// its target requirement; 0 when the working time of the day is missing.
int Fill_PnrBss(PnrSatz& p, BssSatz& target, const BsmSatz& under);
// 1 when the proposal was written.
int Erstelle_Umbesetzungsvorschlag(PnrSatz& p, const BssSatz& target, const BdpSatz& current);

// What the person checks have done so far in this run beyond asking whether a
// staffing already has an open proposal. The walker of a phase compares two
// readings to learn what a search that found nobody went through.
struct SearchTrace {
    std::uint64_t candidates_prepared = 0;  // candidates read for a band (Fill_PnrBss)
    std::uint64_t proposals_attempted = 0;  // calls of Erstelle_Umbesetzungsvorschlag
};
const SearchTrace& search_trace();

// While one lives, the staffings found to have an open proposal are
// remembered and not counted again. Within the optimisation of a day
// proposals are only added, so a staffing once found proposed stays so, and
// every pass of a search over an over-staffed band walks its persons from the
// first again. Without one (direct calls) every check asks the database.
class OpenProposalMemo {
  public:
    OpenProposalMemo();
    ~OpenProposalMemo();
    OpenProposalMemo(const OpenProposalMemo&) = delete;
    OpenProposalMemo& operator=(const OpenProposalMemo&) = delete;

    bool has(const std::string& staffing) const { return proposed_.count(staffing) > 0; }
    void add(std::string staffing) { proposed_.insert(std::move(staffing)); }

  private:
    OpenProposalMemo* previous_;
    std::set<std::string> proposed_;
};

}  // namespace staffomat
