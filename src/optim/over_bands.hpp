#pragma once
// The over-staffed bands a search offers to an under-staffed band, read once
// per phase and kept in step with its proposals.
//
// Every search of a phase opens an over-staffing cursor for its band's day
// and staffing type; in the plan group's phase that is every over-staffed
// band of the plan group on that day, read again for each under-staffed band
// it tries. A proposal rewrites exactly two staffing sums, the under- and the
// over-staffed band's, and the cursor orders equal factors by the band's
// key, so a list read once and corrected for the two rewritten bands is what
// the cursor would give again. Where that is not sure (a read failed, or a
// search did not leave exactly one proposal behind) the lists are read again.

#include <compare>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "db/records.hpp"
#include "optim/restaffing.hpp"

namespace staffomat {

// One over-staffing cursor and how far it reaches: 0 the plan group, 1 the
// place, 2 the place and kind of the under-staffed band.
struct OverCursor {
    int32_t (*open)(const StaffingSum&);
    int32_t (*read)(StaffingSum&);
    int32_t (*close)();
    int reach = 0;
};
// The over-staffing cursors of the place and kind, of the place, and of the plan group.
[[nodiscard]] OverCursor over_cursor_of_kind();
[[nodiscard]] OverCursor over_cursor_of_place();
[[nodiscard]] OverCursor over_cursor_of_group();

class OverBands {
  public:
    // The rows the cursor gives for `under`, and the status its reading
    // ended with (1403 after the last row). A kept list is not copied: it is
    // good until the next after_search.
    struct Rows {
        const std::vector<StaffingSum>* kept = nullptr;  // the memo's list, when it answered
        std::vector<StaffingSum> read;                   // the rows read, otherwise
        int32_t rc = 0;
        const std::vector<StaffingSum>& rows() const { return kept != nullptr ? *kept : read; }
    };
    // Read through `kept` when given, else straight from the cursor.
    static Rows of(const OverCursor& cursor, const StaffingSum& under, OverBands* kept);
    // Straight from the cursor.
    static Rows read(const OverCursor& cursor, const StaffingSum& under);

    // A search ended as `outcome` tells.
    void after_search(const SearchOutcome& outcome);

    // Equal factors go by place, kind and band start, byte by byte, as the
    // cursor orders them.
    static bool before(const StaffingSum& a, const StaffingSum& b);

  private:
    using List = std::vector<StaffingSum>;
    static constexpr int max_reach = 2;
    // A list's scope: plan group, day and staffing type, and the place and
    // kind as far as the cursor reaches.
    struct Key {
        std::string plg, day, eso, esa;
        int32_t asw = 0, reach = 0;
        auto operator<=>(const Key&) const = default;
    };
    // The key of the list that a cursor of this reach gives for the band.
    static Key key(const StaffingSum& band, int reach);
    static void replace(List& list, const StaffingSum& band);
    // The band's new state in the list of that key, if there is one.
    void replace_in(const Key& list_key, const StaffingSum& band);

    std::map<Key, List> lists_;
};

}  // namespace staffomat
