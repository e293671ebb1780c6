// Which searches of a phase count as settled: only those that came back
// empty without a log line and without a tried proposal, and then either
// for the whole scope (no person needed reading) or for the band alone.

#include "optim/vain_searches.hpp"

#include <gtest/gtest.h>

#include <string>

#include "db/records.hpp"
#include "frame/reference_mode.hpp"

namespace staffomat {
namespace {

// Plan group and day are the same for each band built here, and fields not set stay zero or empty,
// so two bands differ just in place, kind, start and staffing type.
StaffingSum band(const char* eso, const char* esa, int32_t szv, int32_t asw) {
    StaffingSum b{};
    b.BsmPlg = "PG1";
    b.BsmBdt = "20270104";
    b.BsmEso = eso;
    b.BsmEsa = esa;
    b.BsmSzv = szv;
    b.BsmAsw = asw;
    return b;
}

// The remaining members, such as the proposal flag, keep their defaults; the cases vary just these
// three.
SearchOutcome outcome(bool prepared, bool attempted, bool troubled) {
    SearchOutcome o;
    o.prepared = prepared;
    o.attempted = attempted;
    o.troubled = troubled;
    return o;
}

// The three flags are the expected answers of known(), one for each scope.
struct Other {
    const char* name;
    StaffingSum band;
    bool place_and_kind, place, plan_group;  // known after E1/A1/360/1 exhausted its scope
};

TEST(VainSearches, ExhaustedScopeCoversTheBandsThatSearchAlike) {
    const StaffingSum searched = band("E1", "A1", 360, 1);
    const Other others[] = {
        {"same band", searched, true, true, true},
        {"other band of the place and kind", band("E1", "A1", 840, 1), true, true, true},
        {"other kind of the place", band("E1", "A2", 360, 1), false, true, true},
        {"other place", band("E2", "A1", 360, 1), false, false, true},
        {"other staffing type", band("E1", "A1", 360, 2), false, false, false},
    };
    // A pointer to member pairs each scope with its column of expected answers. The other staffing
    // type is false in each column: even the widest scope keeps staffing types apart.
    const struct {
        VainSearches::Scope scope;
        bool Other::*known;
    } scopes[] = {{VainSearches::Scope::place_and_kind, &Other::place_and_kind},
                  {VainSearches::Scope::place, &Other::place},
                  {VainSearches::Scope::plan_group, &Other::plan_group}};
    for (const auto& s : scopes) {
        // A new object for each scope, since an entry kept from the scope before could make a band
        // known.
        VainSearches v(s.scope, true);
        v.record(searched, outcome(false, false, false));
        for (const Other& o : others) {
            SCOPED_TRACE(std::string(o.name) + ", scope " +
                         std::to_string(static_cast<int>(s.scope)));
            EXPECT_EQ(v.known(o.band), o.*s.known);
        }
    }
}

// Persons read narrows the result to the searched band: the one at 840 must be searched again
// although the one at 360 is settled. Trouble, with or without persons read, and a tried proposal
// settle neither band.
TEST(VainSearches, SearchesThatDidMoreThanReadAreNotSettled) {
    const StaffingSum searched = band("E1", "A1", 360, 1);
    const StaffingSum neighbour = band("E1", "A1", 840, 1);
    const struct {
        const char* name;
        SearchOutcome outcome;
        bool band_known, neighbour_known;
    } cases[] = {
        {"nothing but open proposals", outcome(false, false, false), true, true},
        {"persons read (never moved)", outcome(true, false, false), true, false},
        {"a statement failed or a read said it found nothing", outcome(false, false, true), false,
         false},
        {"persons read and trouble", outcome(true, false, true), false, false},
        {"a proposal tried", outcome(true, true, false), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VainSearches v(VainSearches::Scope::place_and_kind, true);
        // Nothing is known before the first record, so the later answers stem from the recorded
        // outcome.
        EXPECT_FALSE(v.known(searched));
        v.record(searched, c.outcome);
        EXPECT_EQ(v.known(searched), c.band_known);
        EXPECT_EQ(v.known(neighbour), c.neighbour_known);
    }
}

// This outcome settles the whole scope when keeping is on; with the second constructor argument
// false, even the searched band stays unknown.
TEST(VainSearches, WithoutKeepingEverySearchIsRepeated) {
    VainSearches v(VainSearches::Scope::plan_group, false);
    v.record(band("E1", "A1", 360, 1), outcome(false, false, false));
    EXPECT_FALSE(v.known(band("E1", "A1", 360, 1)));
    EXPECT_FALSE(v.known(band("E2", "A1", 360, 1)));
}

}  // namespace
}  // namespace staffomat
