#include "optim/over_bands.hpp"

#include <algorithm>
#include <tuple>

#include "db/client.hpp"
#include "frame/memo_key.hpp"
#include "optim/under_bands.hpp"

namespace staffomat {

namespace {

using db::RC_NO_DATA;

}  // namespace

bool OverBands::before(const BsmSatz& a, const BsmSatz& b) {
    if (a.BsmFkt != b.BsmFkt) return a.BsmFkt > b.BsmFkt;
    return std::make_tuple(a.BsmEso.view(), a.BsmEsa.view(), a.BsmSzv) <
           std::make_tuple(b.BsmEso.view(), b.BsmEsa.view(), b.BsmSzv);
}

OverBands::Rows OverBands::read(const UebCursor& cursor, const BsmSatz& under) {
    Rows r;
    r.rc = cursor.open(under);
    while (r.rc == 0) {
        BsmSatz over;
        r.rc = cursor.read(over);
        if (r.rc == 0) r.read.push_back(over);
    }
    cursor.close();
    return r;
}

std::string OverBands::key(const UebCursor& cursor, const BsmSatz& under) {
    return memo_key({under.BsmPlg, under.BsmBdt, cursor.reach > 0 ? under.BsmEso.view() : "",
                     cursor.reach > 1 ? under.BsmEsa.view() : ""},
                    {under.BsmAsw, cursor.reach});
}

OverBands::Rows OverBands::of(const UebCursor& cursor, const BsmSatz& under) {
    OverBands* memo = current();
    if (memo == nullptr) return read(cursor, under);
    const std::string k = key(cursor, under);
    const auto found = memo->lists_.find(k);
    if (found != memo->lists_.end()) return {&found->second.rows, {}, RC_NO_DATA};
    Rows r = read(cursor, under);
    // Only a list read to its end is kept.
    if (r.rc == RC_NO_DATA) {
        const auto kept = memo->lists_.emplace(k, List{under, cursor.reach, std::move(r.read)});
        r.kept = &kept.first->second.rows;
    }
    return r;
}

void OverBands::after_search(std::uint64_t written, const LastProposal& last) {
    if (written == 0) return;
    if (written != 1) {
        lists_.clear();
        return;
    }
    for (auto& [k, list] : lists_) {
        // A rewrite that was not stored left the band as the cursor gave it.
        if (last.under_stored && in_scope(list, last.under)) replace(list, last.under);
        if (last.over_stored && in_scope(list, last.over)) replace(list, last.over);
    }
}

bool OverBands::in_scope(const List& list, const BsmSatz& band) {
    const BsmSatz& s = list.scope;
    return band.BsmPlg.view() == s.BsmPlg.view() && band.BsmBdt.view() == s.BsmBdt.view() &&
           band.BsmAsw == s.BsmAsw && (list.reach < 1 || band.BsmEso.view() == s.BsmEso.view()) &&
           (list.reach < 2 || band.BsmEsa.view() == s.BsmEsa.view());
}

// The band leaves its place in the list and comes back where its new factor
// puts it, if it is still over-staffed.
void OverBands::replace(List& list, const BsmSatz& band) {
    auto& rows = list.rows;
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [&](const BsmSatz& r) { return same_band(r, band); }),
               rows.end());
    if (band.BsmFkt <= 0) return;
    rows.insert(std::upper_bound(rows.begin(), rows.end(), band, before), band);
}

}  // namespace staffomat
