#pragma once
// What a phase of the optimisation remembers about the searches of one day
// that found nobody to propose.
//
// A phase starts over after every proposal, and before this every start
// repeated each search that had already come back empty: the restarts made
// the walk of a day quadratic in its proposals. A search that comes back
// empty without a failure saw only persons who are never moved (working
// pattern 3) or whose staffing already has an open proposal. Within the run
// proposals are only added, plan data and requirements do not change, and a
// band can join the over-staffed ones of a scope only by receiving a
// proposal, which needs a person of that scope that can still be proposed.
// Such a search therefore ends the same way every time, without a write or a
// log line, and is skipped.

#include <compare>
#include <set>

#include "db/records.hpp"
#include "frame/text.hpp"
#include "optim/restaffing.hpp"

namespace staffomat {

class VainSearches {
  public:
    // The bands whose searches see the same over-staffed bands: same
    // place and kind, same place, or the whole plan group, and always the
    // same staffing type (the plan group and the day are the phase's own).
    enum class Scope { place_and_kind, place, plan_group };

    // Only with `keep` are searches remembered: without it (the reference
    // mode) every search is repeated.
    VainSearches(Scope scope, bool keep) : scope_(scope), keep_(keep) {}

    // Whether a search for the band would come back empty again.
    bool known(const StaffingSum& under) const;
    // A search for the band came back without a proposal, as `outcome` tells.
    void record(const StaffingSum& under, const SearchOutcome& outcome);

  private:
    // Place, kind, band start and staffing type, as far as a key names them.
    // The walk asks for every band it passes on every restart: the key is
    // built without a string.
    struct Key {
        Text<5> eso, esa;
        int32_t szv = 0, asw = 0;
        auto operator<=>(const Key&) const = default;
    };
    Key scope_key(const StaffingSum& under) const;
    static Key band_key(const StaffingSum& under);

    Scope scope_;
    bool keep_;
    // Scopes where every person of every over-staffed band already has an
    // open proposal: every band of the scope finds nobody, whatever its target.
    std::set<Key> exhausted_scopes_;
    // Bands whose own search found nobody; the persons it read for the band
    // (working pattern 3) would be read and passed over again.
    std::set<Key> vain_bands_;
};

}  // namespace staffomat
