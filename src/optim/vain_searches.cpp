#include "optim/vain_searches.hpp"

#include <string_view>

#include "frame/log.hpp"

namespace staffomat {

namespace {

void append(std::string& key, std::string_view part) {
    key.append(part);
    key.push_back('\x1f');
}

}  // namespace

VainSearches::Mark VainSearches::mark() { return {search_trace(), log_line_count()}; }

bool VainSearches::known(const BsmSatz& under) const {
    return exhausted_scopes_.count(scope_key(under)) > 0 ||
           vain_bands_.count(band_key(under)) > 0;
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

std::string VainSearches::scope_key(const BsmSatz& under) const {
    std::string key;
    if (scope_ != Scope::plan_group) append(key, under.BsmEso);
    if (scope_ == Scope::place_and_kind) append(key, under.BsmEsa);
    append(key, std::to_string(under.BsmAsw));
    return key;
}

std::string VainSearches::band_key(const BsmSatz& under) {
    std::string key;
    append(key, under.BsmEso);
    append(key, under.BsmEsa);
    append(key, std::to_string(under.BsmSzv));
    append(key, std::to_string(under.BsmAsw));
    return key;
}

}  // namespace staffomat
