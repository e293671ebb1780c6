#include "optim/vain_searches.hpp"

namespace staffomat {

bool VainSearches::known(const StaffingSum& under) const {
    if (!keep_) return false;
    return exhausted_scopes_.count(scope_key(under)) > 0 || vain_bands_.count(band_key(under)) > 0;
}

void VainSearches::record(const StaffingSum& under, const SearchOutcome& outcome) {
    // A failure may not recur, a read that found nothing and said so says it
    // again, and a proposal that was tried and not written drew numbers from
    // the generator: such searches are repeated as before.
    if (!keep_ || outcome.proposal || outcome.troubled || outcome.attempted) return;
    // A person passed over because of an open proposal into this band may
    // still go to another band of the scope.
    if (!outcome.prepared && !outcome.passed_over)
        exhausted_scopes_.insert(scope_key(under));
    else
        vain_bands_.insert(band_key(under));
}

VainSearches::Key VainSearches::scope_key(const StaffingSum& under) const {
    switch (scope_) {
        case Scope::place_and_kind:
            return {under.BsmEso, under.BsmEsa, 0, under.BsmAsw};
        case Scope::place:
            return {under.BsmEso, {}, 0, under.BsmAsw};
        case Scope::plan_group:
            break;
    }
    return {{}, {}, 0, under.BsmAsw};
}

VainSearches::Key VainSearches::band_key(const StaffingSum& under) {
    return {under.BsmEso, under.BsmEsa, under.BsmSzv, under.BsmAsw};
}

}  // namespace staffomat
