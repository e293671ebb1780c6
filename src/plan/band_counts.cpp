/*
 * Keeps in memory the numbers behind a band's staffing sum: the plan totals, and the proposals
 * leaving and entering the band. Totals are stored per key after the first successful read.
 * Proposal counts are loaded for a whole day at once; if that load fails, bands are counted one by
 * one. Proposals written or withdrawn afterwards have to be reported here, because stored counts
 * are adjusted and not read again.
 */
#include "plan/band_counts.hpp"

#include <vector>

#include "db/plandata_cursors.hpp"
#include "db/proposals.hpp"
#include "db/status.hpp"

namespace staffomat {

int32_t BandCounts::plan_counts(BandTotals& sum) {
    // Built first, because a hit or a read overwrites the record the key is taken from.
    SumKey k = sum_key(sum);
    const auto found = sums_.find(k);
    if (found != sums_.end()) {
        sum = found->second;
        return db::RC_OK;
    }
    const int32_t rc = fill_band_totals(sum);
    if (rc == db::RC_OK) sums_.emplace(std::move(k), sum);
    return rc;
}

BandCounts::SumKey BandCounts::sum_key(const BandTotals& sum) {
    return {sum.plan_group.str(), sum.place.str(),   sum.kind.str(), sum.date.str(),
            sum.day_type.str(),   sum.staffing_type, sum.band_start, sum.band_end};
}

// The outcome is remembered either way: after a failed read the day is not tried again, and
// proposals() counts its bands singly.
bool BandCounts::day_read(std::string_view day) {
    const auto found = days_.find(day);
    if (found != days_.end()) return found->second;
    std::vector<BandProposals> leaving, entering;
    const bool ok = count_day_proposals(day, leaving, entering) == db::RC_OK;
    if (ok) {
        const std::string d(day);
        for (const BandProposals& b : leaving)
            counts_[{d, b.eso.str(), b.esa.str(), b.szv, b.asw}].leaving += b.count;
        for (const BandProposals& b : entering)
            counts_[{d, b.eso.str(), b.esa.str(), b.szv, b.asw}].entering += b.count;
    }
    days_.emplace(std::string(day), ok);
    return ok;
}

namespace {

// An empty text binds as NULL and the database counts nothing for it; such
// a band is asked as it is.
bool comparable(const StaffingSum& bsm) {
    return !bsm.BsmBdt.empty() && !bsm.BsmEso.empty() && !bsm.BsmEsa.empty();
}

}  // namespace

bool BandCounts::answers(const StaffingSum& bsm) {
    return comparable(bsm) && day_read(bsm.BsmBdt.view());
}

int32_t BandCounts::proposals(const StaffingSum& bsm, int32_t& leaving, int32_t& entering) {
    const BandKey k{bsm.BsmBdt.str(), bsm.BsmEso.str(), bsm.BsmEsa.str(), bsm.BsmSzv, bsm.BsmAsw};
    const bool comparable = staffomat::comparable(bsm);
    // Must run before the lookup below, since reading the day is what fills counts_.
    const bool whole_day = comparable && day_read(bsm.BsmBdt.view());
    const auto found = comparable ? counts_.find(k) : counts_.end();
    if (found != counts_.end() || whole_day) {
        // A band of a read day without an entry has no proposals.
        leaving = found != counts_.end() ? found->second.leaving : 0;
        entering = found != counts_.end() ? found->second.entering : 0;
        return db::RC_OK;
    }
    int32_t first = db::RC_OK;
    const int32_t rc = count_band_proposals(bsm, leaving, entering, &first);
    // Kept only when both counts were read: a failed one is asked again.
    if (comparable && rc == db::RC_OK && first == db::RC_OK)
        counts_.emplace(k, Counts{leaving, entering});
    return rc;
}

void BandCounts::count_side(const BandKey& band, int32_t Counts::*side, int32_t by) {
    // Stored empty texts are NULL: no count ever takes them.
    if (band.day.empty() || band.place.empty() || band.kind.empty()) return;
    const auto found = counts_.find(band);
    if (found != counts_.end()) {
        found->second.*side += by;
        return;
    }
    // Without an entry, a read day means zero so far, so the count starts at `by`. For an unread
    // day nothing is stored: an entry holding just this change would pass for the full count.
    const auto read = days_.find(band.day);
    if (read != days_.end() && read->second) counts_[band].*side += by;
}

void BandCounts::count_proposal(const Proposal& bdk, int32_t by) {
    // The rows the counts take: open proposals of the optimisation.
    if (!(bdk.BdkLfd < BDK_LFD_CONTROL && bdk.BdkSta == BDK_STA_OPTIMISATION &&
          bdk.BdkErf.view() == "OPTIMIERUNG"))
        return;
    // Moving one person from band A to band B adds 1 to A's leaving and 1 to B's entering;
    // withdrawing it takes both back.
    count_side({bdk.BdkBdt.str(), bdk.BdkEso.str(), bdk.BdkEsa.str(), bdk.BdkSzv, bdk.BdkAsw},
               &Counts::leaving, by);
    count_side({bdk.BdkBdt.str(), bdk.BdkOso.str(), bdk.BdkOsa.str(), bdk.BdkOsv, bdk.BdkOsw},
               &Counts::entering, by);
}

void BandCounts::proposal_written(const Proposal& bdk) {
    count_proposal(bdk, 1);
}

// Cancels the earlier count only if the record still carries the same day, bands and marks.
void BandCounts::proposal_withdrawn(const Proposal& bdk) {
    count_proposal(bdk, -1);
}

}  // namespace staffomat
