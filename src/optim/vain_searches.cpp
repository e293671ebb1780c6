#include "optim/vain_searches.hpp"

#include "frame/log.hpp"
#include "frame/reference_mode.hpp"

namespace staffomat {

VainSearches::Mark VainSearches::mark() {
    return {search_trace(), log_line_count()};
}

bool VainSearches::known(const BsmSatz& under) const {
    // The reference mode repeats every search.
    if (reference_mode()) return false;
    return exhausted_scopes_.count(scope_key(under)) > 0 || vain_bands_.count(band_key(under)) > 0;
}

void VainSearches::record(const BsmSatz& under, const Mark& before, const Mark& after) {
    // A failure may not recur, and a proposal that was tried and not written
    // drew numbers from the generator: such searches are repeated as before.
    if (after.log_lines != before.log_lines) return;
    if (after.trace.proposals_attempted != before.trace.proposals_attempted) return;
    if (after.trace.candidates_prepared == before.trace.candidates_prepared)
        exhausted_scopes_.insert(scope_key(under));
    else
        vain_bands_.insert(band_key(under));
}

VainSearches::Key VainSearches::scope_key(const BsmSatz& under) const {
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

VainSearches::Key VainSearches::band_key(const BsmSatz& under) {
    return {under.BsmEso, under.BsmEsa, under.BsmSzv, under.BsmAsw};
}

}  // namespace staffomat
