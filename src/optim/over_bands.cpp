#include "optim/over_bands.hpp"

#include <tuple>

#include "db/staffing_sums.hpp"
#include "db/status.hpp"
#include "optim/under_bands.hpp"

namespace staffomat {

namespace {

using db::RC_NO_DATA;

}  // namespace

OverCursor over_cursor_of_kind() {
    return {kind_overstaffed_open, kind_overstaffed_read, kind_overstaffed_close, 2};
}

OverCursor over_cursor_of_place() {
    return {place_overstaffed_open, place_overstaffed_read, place_overstaffed_close, 1};
}

OverCursor over_cursor_of_group() {
    return {group_overstaffed_open, group_overstaffed_read, group_overstaffed_close, 0};
}

bool OverBands::before(const StaffingSum& a, const StaffingSum& b) {
    if (a.BsmFkt != b.BsmFkt) return a.BsmFkt > b.BsmFkt;
    return std::make_tuple(a.BsmEso.view(), a.BsmEsa.view(), a.BsmSzv) <
           std::make_tuple(b.BsmEso.view(), b.BsmEsa.view(), b.BsmSzv);
}

OverBands::Rows OverBands::read(const OverCursor& cursor, const StaffingSum& under) {
    Rows r;
    r.rc = cursor.open(under);
    while (r.rc == 0) {
        StaffingSum over;
        r.rc = cursor.read(over);
        if (r.rc == 0) r.read.push_back(over);
    }
    cursor.close();
    return r;
}

// A list's key names its scope: plan group, day and staffing type, and the
// place and kind as far as the cursor reaches. The lists a band lies in are
// therefore those under the band's own key for each reach.
OverBands::Key OverBands::key(const StaffingSum& band, int reach) {
    return {band.BsmPlg.str(),
            band.BsmBdt.str(),
            reach > 0 ? band.BsmEso.str() : "",
            reach > 1 ? band.BsmEsa.str() : "",
            band.BsmAsw,
            reach};
}

OverBands::Rows OverBands::of(const OverCursor& cursor, const StaffingSum& under, OverBands* memo) {
    if (memo == nullptr) return read(cursor, under);
    Key k = key(under, cursor.reach);
    const auto found = memo->lists_.find(k);
    if (found != memo->lists_.end()) return {&found->second, {}, RC_NO_DATA};
    Rows r = read(cursor, under);
    // Only a list read to its end is kept.
    if (r.rc == RC_NO_DATA) {
        const auto kept = memo->lists_.emplace(std::move(k), std::move(r.read));
        r.kept = &kept.first->second;
    }
    return r;
}

void OverBands::after_search(const SearchOutcome& outcome) {
    if (!outcome.proposal) return;
    const SearchOutcome::Rewrite& last = outcome.rewrite;
    // Only the lists the two bands lie in change; each is looked up by its
    // key rather than every list of the phase asked.
    for (int reach = 0; reach <= max_reach; ++reach) {
        // A rewrite that was not stored left the band as the cursor gave it.
        if (last.under_stored) replace_in(key(last.under, reach), last.under);
        if (last.over_stored) replace_in(key(last.over, reach), last.over);
    }
}

void OverBands::replace_in(const Key& list_key, const StaffingSum& band) {
    const auto found = lists_.find(list_key);
    if (found != lists_.end()) replace(found->second, band);
}

// The band leaves its place in the list and comes back where its new factor
// puts it, if it is still over-staffed.
void OverBands::replace(List& rows, const StaffingSum& band) {
    move_band(rows, band, band.BsmFkt > 0, before);
}

}  // namespace staffomat
