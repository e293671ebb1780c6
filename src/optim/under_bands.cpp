#include "optim/under_bands.hpp"

#include <tuple>

#include "db/status.hpp"

namespace staffomat {

namespace {

using db::RC_NO_DATA;

auto order_key(const StaffingSum& b) {
    return std::make_tuple(b.BsmFkt, b.BsmEso.view(), b.BsmEsa.view(), b.BsmSzv, b.BsmAsw);
}

}  // namespace

// The numbers first: they tell most bands of a day apart without measuring a text.
bool same_band(const StaffingSum& a, const StaffingSum& b) {
    return a.BsmSzv == b.BsmSzv && a.BsmAsw == b.BsmAsw && a.BsmEso.view() == b.BsmEso.view() &&
           a.BsmEsa.view() == b.BsmEsa.view();
}

UnderBands::UnderBands(const UnderCursor& cursor, std::string_view day, bool keep)
    : cursor_(cursor), day_(day), keep_(keep) {
    read();
}

bool UnderBands::before(const StaffingSum& a, const StaffingSum& b) {
    return order_key(a) < order_key(b);
}

void UnderBands::read() {
    rows_.clear();
    int32_t rc = cursor_.open(day_);
    while (rc == 0) {
        StaffingSum under;
        rc = cursor_.read(under);
        if (rc == 0) rows_.push_back(under);
    }
    cursor_.close();
    complete_ = rc == RC_NO_DATA;
}

void UnderBands::after_proposal(std::size_t i, const SearchOutcome& outcome) {
    const SearchOutcome::Rewrite& last = outcome.rewrite;
    if (!keep_ || !complete_ || !outcome.proposal || i >= rows_.size() ||
        !same_band(rows_[i], last.under)) {
        read();
        return;
    }
    // A rewrite that was not stored left the band as the cursor gave it.
    if (last.under_stored) replace(last.under);
    if (last.over_stored && cursor_.in_scope(last.over)) replace(last.over);
}

// The band leaves its place in the list and comes back where its new factor
// puts it, if it is still under-staffed.
void UnderBands::replace(const StaffingSum& band) {
    move_band(rows_, band, band.BsmFkt < 0, before);
}

}  // namespace staffomat
