#pragma once
// The under-staffed bands of a day in the walker's scope, worst first, as
// its cursor gives them, kept in step with the proposals of a phase.
//
// A phase starts over after every proposal with the worst band, and before
// this every start read the whole cursor again: with a plan group's bands in
// the hundreds and a proposal for each moved person that made the day's walk
// quadratic. A proposal rewrites exactly two staffing sums, the under- and
// the over-staffed band's, and nothing else that the cursor selects; the
// cursor orders equal factors by the band's key. So the list read once and
// corrected for the two rewritten bands is what the cursor would give again.
// Where that is not sure (the list was cut short by a failing read, or the
// search did not leave exactly one proposal) the cursor is read again, and
// so it is after every proposal where nothing is kept (the reference mode).

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string_view>
#include <vector>

#include "db/records.hpp"
#include "optim/restaffing.hpp"

namespace staffomat {

// The same band of a day: place, kind, band start and staffing type.
[[nodiscard]] bool same_band(const StaffingSum& a, const StaffingSum& b);

// The band leaves its place in the list, ordered by `before`, and comes back
// where its new factor puts it if `keep`: the list ends as erasing it and
// inserting it at the upper bound would leave it. A band the list holds once
// only passes the rows between its old and its new place, which its new
// factor seldom puts far apart, instead of moving the whole list behind it
// twice.
template <class Before>
void move_band(std::vector<StaffingSum>& rows, const StaffingSum& band, bool keep, Before before) {
    const auto same = [&](const StaffingSum& r) { return same_band(r, band); };
    const auto at = std::find_if(rows.begin(), rows.end(), same);
    if (!keep || at == rows.end() || std::find_if(std::next(at), rows.end(), same) != rows.end()) {
        rows.erase(std::remove_if(at, rows.end(), same), rows.end());
        if (keep) rows.insert(std::upper_bound(rows.begin(), rows.end(), band, before), band);
        return;
    }
    *at = band;
    const auto to = std::upper_bound(rows.begin(), at, band, before);
    if (to != at) {
        std::rotate(to, at, std::next(at));
        return;
    }
    std::rotate(at, std::next(at), std::upper_bound(std::next(at), rows.end(), band, before));
}

// The under-staffing cursor of the run's scope, opened for one day.
struct UnderCursor {
    std::function<int32_t(std::string_view day)> open;
    int32_t (*read)(StaffingSum&);
    int32_t (*close)();
    // Whether a band of the plan group and day lies in the place (and kind)
    // that the cursor selects.
    std::function<bool(const StaffingSum&)> in_scope;
};

class UnderBands {
  public:
    // Only with `keep` is the list kept in step; without it the cursor is
    // read again after every proposal.
    UnderBands(const UnderCursor& cursor, std::string_view day, bool keep);

    const std::vector<StaffingSum>& rows() const { return rows_; }
    // A search for rows()[i] wrote the proposal `outcome` describes.
    void after_proposal(std::size_t i, const SearchOutcome& outcome);

    // Equal factors go by place, kind, band start and staffing type, byte by
    // byte, as the cursor orders them.
    static bool before(const StaffingSum& a, const StaffingSum& b);

  private:
    void read();
    void replace(const StaffingSum& band);

    const UnderCursor& cursor_;
    std::string day_;
    std::vector<StaffingSum> rows_;
    bool keep_;
    bool complete_ = false;  // the cursor was read to its end
};

}  // namespace staffomat
