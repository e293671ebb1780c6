// The over-staffed bands kept in step with the proposals of a phase: after
// each kind of change a proposal makes, the kept list equals what the cursor
// gives when it is read again.

#include "optim/over_bands.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "day_bands.hpp"
#include "db/client.hpp"
#include "db/records.hpp"
#include "db/staffing_sums.hpp"

namespace staffomat {
namespace {

// A band of PG1 on 2 March 2026 with its factor.
constexpr auto key = test::day_band;

const OverCursor kPlanGroup{group_overstaffed_open, group_overstaffed_read, group_overstaffed_close,
                            0};
const OverCursor kPlace{place_overstaffed_open, place_overstaffed_read, place_overstaffed_close, 1};
const OverCursor kKind{kind_overstaffed_open, kind_overstaffed_read, kind_overstaffed_close, 2};

class OverBandsTest : public test::DayBandsTest {
  protected:
    // Puts the return code first and then the rows in list order, for example "E1/A1/600 190", so
    // comparing two results checks status, order and factors at once. The staffing type is not
    // part of the text.
    static std::vector<std::string> keys(const OverBands::Rows& r) {
        std::vector<std::string> out{std::to_string(r.rc)};
        for (const StaffingSum& b : r.rows())
            out.push_back(b.BsmEso.str() + "/" + b.BsmEsa.str() + "/" + std::to_string(b.BsmSzv) +
                          " " + std::to_string(b.BsmFkt));
        return out;
    }
};

TEST(OverBandsOrder, MostOverStaffedFirstEqualFactorsByPlaceKindAndStartByteByByte) {
    // The factor decides first: 190 goes ahead of 90 although place, kind and start all sort
    // later.
    EXPECT_TRUE(OverBands::before(key("Z9", "Z9", 900, 1, 190), key("A1", "A1", 0, 1, 90)));
    EXPECT_TRUE(OverBands::before(key("E1", "A1", 480, 1, 90), key("E2", "A1", 0, 1, 90)));
    EXPECT_TRUE(OverBands::before(key("E1", "A1", 480, 1, 90), key("E1", "A2", 0, 1, 90)));
    EXPECT_TRUE(OverBands::before(key("E1", "A1", 480, 1, 90), key("E1", "A1", 540, 1, 90)));
    // "Z" is a smaller byte than "a"; a collation that ignores case would turn this pair round.
    EXPECT_TRUE(OverBands::before(key("EZ", "A1", 0, 1, 90), key("Ea", "A1", 0, 1, 90)));
}

TEST_P(OverBandsTest, ListsAfterAProposalAreWhatTheCursorsGiveAgain) {
    struct Case {
        const char* name;
        StaffingSum under, over;  // the two bands as the proposal rewrote them
        // Whether each rewrite reached the database; the kept lists may follow only those that
        // did.
        bool under_stored, over_stored;
    };
    const StaffingSum under = key("E1", "A1", 480, 1, -50);
    // In the first case E1/A1/600 falls from 190 to 90, so it moves behind E2/A2/540 (190) but
    // stays ahead of E1/A2/600 (90). In the third, the band at 480 rises from -50 to 90 and has to
    // be inserted.
    const Case all_cases[] = {
        {"over-staffed band less so, among equal factors by key", under,
         key("E1", "A1", 600, 1, 90), true, true},
        {"over-staffed band no longer", under, key("E1", "A1", 600, 1, 0), true, true},
        {"under-staffed band now over-staffed", key("E1", "A1", 480, 1, 90),
         key("E1", "A1", 600, 1, 90), true, true},
        {"band of another place and kind", under, key("E2", "A2", 540, 1, 0), true, true},
        {"rewrite of the over-staffed band not stored", under, key("E1", "A1", 600, 1, 0), true,
         false},
    };
    for (const Case& f : all_cases) {
        SCOPED_TRACE(f.name);
        // The previous case changed factors, so each one starts from the same seven rows and an
        // empty memo.
        exec("delete from Qnd725Bsm");
        band(under);
        band(key("E1", "A1", 600, 1, 190));
        band(key("E1", "A2", 600, 1, 90));
        band(key("EZ", "A1", 480, 1, 90));  // byte order puts "EZ" before "Ea"
        band(key("Ea", "A1", 480, 1, 90));
        band(key("E2", "A2", 540, 1, 190));
        band(key("E1", "A1", 720, 2, 190));  // another staffing type
        OverBands memo;
        // The lists must be in the memo before the factors change; a first read afterwards would
        // prove nothing about keeping them in step.
        for (const OverCursor* c : {&kPlanGroup, &kPlace, &kKind}) OverBands::of(*c, under, &memo);

        if (f.under_stored) factor(f.under, f.under.BsmFkt);
        // In the last case this is skipped: the row keeps 190, and so must the kept list, although
        // the rewrite says 0.
        if (f.over_stored) factor(f.over, f.over.BsmFkt);
        SearchOutcome outcome;
        outcome.proposal = true;
        outcome.rewrite = {f.under, f.over, f.under_stored, f.over_stored};
        memo.after_search(outcome);

        for (const OverCursor* c : {&kPlanGroup, &kPlace, &kKind}) {
            SCOPED_TRACE(c->reach);
            // Taken anew for each cursor, because the comparison read at the end of the loop body
            // runs statements of its own.
            const uint64_t before = db::statement_count();
            const OverBands::Rows kept = OverBands::of(*c, under, &memo);
            EXPECT_EQ(db::statement_count(), before) << "kept in step, not read again";
            // Together with the equality below, this ties before() to the order in which the
            // cursor itself delivers the rows.
            EXPECT_TRUE(std::is_sorted(kept.rows().begin(), kept.rows().end(), OverBands::before));
            EXPECT_EQ(keys(kept), keys(OverBands::read(*c, under)));
        }
    }
}

STAFFOMAT_BOTH_BACKENDS(OverBandsTest);

}  // namespace
}  // namespace staffomat
