#pragma once
// Everything the optimisation keeps of one day while it walks it: the
// staffed persons' plan rows and working times, the open proposals, the
// candidates of the over-staffed bands, the counts of the bands and the
// lists of over-staffed bands. It is read once, as the walk first asks, and
// every proposal the walk stores enters it in one place (apply), so that it
// keeps answering what the database would answer.
//
// It rests on the plan group's work mark: within the optimisation of a day
// no other program writes, and the optimisation writes proposals and staffing
// sums but never plan data.
//
// The walk takes the day from current(), which gives nullptr in the
// reference mode: every question then goes to the database.

#include <compare>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/plan_rows_memo.hpp"
#include "db/records.hpp"
#include "db/working_day_memo.hpp"
#include "frame/scoped_instance.hpp"
#include "optim/over_bands.hpp"
#include "plan/sums.hpp"

namespace staffomat {

// A staffing as the open-proposal check names it: person, place, kind, day
// and band start.
struct StaffingKey {
    std::string pnr, eso, esa, day;
    int32_t szv = 0;
    auto operator<=>(const StaffingKey&) const = default;
};
StaffingKey staffing_key(const PlanRow& staffing);
StaffingKey staffing_key(const Proposal& proposal);
// A person and a band the person may be proposed into, named alike: person,
// place, kind, day and band start.
StaffingKey entry_key(std::string_view pnr, const StaffingSum& band);
StaffingKey entry_key(const Proposal& proposal);

// The staffings of the day with an open proposal. Proposals are only added,
// by the optimisation itself: a staffing once found proposed stays so, one
// found without stays so until a proposal for it is written.
//
// Given the day it serves, it reads the open proposals of every staffing of
// that day with one statement at the first question; every staffing of the
// day not among them is then free. A failed read leaves the questions to the
// database, one by one.
class OpenProposals {
  public:
    OpenProposals() = default;
    explicit OpenProposals(std::string day) : day_(std::move(day)) {}

    // Whether the staffings of the day were read (reads them at the first
    // question for that day); false for another day or after a failed read.
    bool day_known(std::string_view day);

    bool has(const StaffingKey& staffing) const { return proposed_.count(staffing) > 0; }
    void add(const StaffingKey& staffing) {
        free_.erase(staffing);
        proposed_.insert(staffing);
    }
    // Staffings found without an open proposal.
    bool known_free(const StaffingKey& staffing) const { return free_.count(staffing) > 0; }
    void add_free(const StaffingKey& staffing) { free_.insert(staffing); }
    // A proposal added before its write, whose write failed after all: the
    // database is asked again.
    void withdraw(const StaffingKey& staffing);

    // The bands a person of the day is proposed into (entry_key): read with
    // the staffings, and added to by every proposal the day applies.
    bool entered(const StaffingKey& entry) const { return entered_.count(entry) > 0; }
    void add_entry(const StaffingKey& entry) { entered_.insert(entry); }
    void withdraw_entry(const StaffingKey& entry) { entered_.erase(entry); }

  private:
    std::set<StaffingKey> proposed_;
    std::set<StaffingKey> free_;
    std::set<StaffingKey> entered_;
    std::string day_;
    enum class DayState { unread, read, failed } day_state_ = DayState::unread;
};

// The staffings of an over-staffed band that may be proposed, in the order
// the plan-data cursor gives them, and the status the cursor ended with.
struct Candidates {
    std::vector<PlanRow> rows;
    int32_t rc = 0;
    // One flag per row: found with an open proposal held by the day. Proposals
    // are only added, so every later pass of the day skips such a row without
    // asking again.
    std::vector<bool> proposed;
};

// The band's candidates straight from the plan-data cursor.
Candidates read_candidates(const StaffingSum& over);

// The candidates of the over-staffed bands, each band read once: every pass
// of a search opens the same bands again. Only reads that ended normally
// are kept.
class BandCandidates {
  public:
    Candidates& of(const StaffingSum& over);

  private:
    struct Key {
        std::string plg, eso, esa, day;
        int32_t szv = 0, asw = 0;
        auto operator<=>(const Key&) const = default;
    };
    std::map<Key, Candidates> bands_;
    Candidates failed_;
};

class OptimisationDay : public ScopedInstance<OptimisationDay> {
  public:
    OptimisationDay(const std::string& plg, const std::string& day);

    // A proposal is stored: it is open from now on and counts for its bands.
    void apply(const Proposal& proposal);
    // A proposal applied before its write, whose write failed after all.
    void withdraw(const Proposal& proposal);
    // Moves whose checks failed (staffing, band): while only proposals that
    // pass their checks are made, they are not checked again.
    bool flagged(const PlanRow& staffing, const StaffingSum& band) const {
        return flagged_.count({staffing_key(staffing), entry_key(staffing.BdpPnr.view(), band)}) >
               0;
    }
    void flag(const PlanRow& staffing, const StaffingSum& band) {
        flagged_.insert({staffing_key(staffing), entry_key(staffing.BdpPnr.view(), band)});
    }

    // A phase starts: the lists of over-staffed bands are read afresh.
    void start_phase() { over_bands = OverBands(); }

    OpenProposals open_proposals;
    BandCandidates candidates;
    BandCounts counts;
    OverBands over_bands;

  private:
    std::set<std::pair<StaffingKey, StaffingKey>> flagged_;
    // The staffed persons' rows and working times of the day, which the
    // person checks of a candidate ask for through the plan-data reads.
    db::PlanRowsMemo plan_rows_;
    db::WorkingDayMemo working_times_;
};

}  // namespace staffomat
