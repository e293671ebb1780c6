/*
 * Answers the optimisation's questions about one day from memory. Staffings, proposals and bands
 * are reduced to the same key type, so they can be compared by value. Open proposals are loaded at
 * the first question for the day, candidate lists at the first request for their band. After that,
 * apply and withdraw keep proposals and band counts in step with the walk's own writes.
 */
#include "optim/optimisation_day.hpp"

#include "db/client.hpp"
#include "db/plandata_cursors.hpp"
#include "db/proposals.hpp"

namespace staffomat {

StaffingKey staffing_key(const PlanRow& staffing) {
    return {staffing.BdpPnr.str(), staffing.BdpEso.str(), staffing.BdpEsa.str(),
            staffing.BdpBdt.str(), staffing.BdpSzv};
}

StaffingKey staffing_key(const Proposal& proposal) {
    return {proposal.BdkPnr.str(), proposal.BdkEso.str(), proposal.BdkEsa.str(),
            proposal.BdkBdt.str(), proposal.BdkSzv};
}

StaffingKey entry_key(std::string_view pnr, const StaffingSum& band) {
    return {std::string(pnr), band.BsmEso.str(), band.BsmEsa.str(), band.BsmBdt.str(), band.BsmSzv};
}

// Takes the band the person moves into (Oso, Osa, Osv), where staffing_key takes the staffing
// being left (Eso, Esa, Szv).
StaffingKey entry_key(const Proposal& proposal) {
    return {proposal.BdkPnr.str(), proposal.BdkOso.str(), proposal.BdkOsa.str(),
            proposal.BdkBdt.str(), proposal.BdkOsv};
}

bool OpenProposals::day_known(std::string_view day) {
    if (day_.empty() || day != day_) return false;
    // Tried once: after a failure the state stays failed, and later calls return false without
    // another statement.
    if (day_state_ == DayState::unread) {
        std::vector<ProposedStaffing> staffings, entries;
        // Both sides must be read before either set is filled, so a failure of the second leaves
        // no half-loaded day.
        const bool read = proposed_staffings_of_day(day_, staffings, ProposalSide::leaving) == 0 &&
                          proposed_staffings_of_day(day_, entries, ProposalSide::entering) == 0;
        day_state_ = read ? DayState::read : DayState::failed;
        if (read) {
            for (const ProposedStaffing& s : staffings)
                add({s.pnr.str(), s.eso.str(), s.esa.str(), day_, s.szv});
            for (const ProposedStaffing& s : entries)
                add_entry({s.pnr.str(), s.eso.str(), s.esa.str(), day_, s.szv});
        }
    }
    return day_state_ == DayState::read;
}

void OpenProposals::withdraw(const StaffingKey& staffing) {
    proposed_.erase(staffing);
}

// Every row is read before the first is checked, which changes nothing,
// since the cursor holds its rows from the open on.
Candidates read_candidates(const StaffingSum& over) {
    Candidates k;
    k.rc = band_candidates_open(over);
    while (k.rc == 0) {
        PlanRow current;
        k.rc = band_candidates_read(current);
        if (k.rc == 0) k.rows.push_back(current);
    }
    band_candidates_close();
    k.proposed.assign(k.rows.size(), false);
    return k;
}

Candidates& BandCandidates::of(const StaffingSum& over) {
    Key key{over.BsmPlg.str(), over.BsmEso.str(), over.BsmEsa.str(),
            over.BsmBdt.str(), over.BsmSzv,       over.BsmAsw};
    const auto found = bands_.find(key);
    if (found != bands_.end()) return found->second;
    Candidates k = read_candidates(over);
    // Running out of rows is the normal end, so a band without candidates is kept too. References
    // into the map survive later inserts; one to failed_ holds only until the next failed read.
    if (k.rc == db::RC_NO_DATA) return bands_.emplace(std::move(key), std::move(k)).first->second;
    // A read that failed is tried again the next time, as before.
    failed_ = std::move(k);
    return failed_;
}

OptimisationDay::OptimisationDay(const std::string& plg, const std::string& day)
    : open_proposals(day),
      plan_rows_(db::PlanRowsMemo::GroupDay{plg, day}),
      working_times_(plg, day) {}

void OptimisationDay::apply(const Proposal& proposal) {
    open_proposals.add(staffing_key(proposal));
    open_proposals.add_entry(entry_key(proposal));
    counts.proposal_written(proposal);
}

// Undoes apply store by store; one left out would go on counting a proposal that was never
// written.
void OptimisationDay::withdraw(const Proposal& proposal) {
    open_proposals.withdraw(staffing_key(proposal));
    open_proposals.withdraw_entry(entry_key(proposal));
    counts.proposal_withdrawn(proposal);
}

}  // namespace staffomat
