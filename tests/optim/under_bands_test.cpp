// The day's under-staffed bands kept in step with the proposals: after each
// kind of change a proposal makes, the list equals what the cursor gives
// when it is read again.

#include "optim/under_bands.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "day_bands.hpp"
#include "db/records.hpp"
#include "db/staffing_sums.hpp"
#include "frame/reference_mode.hpp"

namespace staffomat {
namespace {

// A band of PG1 on 2 March 2026 with its factor.
constexpr auto key = test::day_band;

class UnderBandsTest : public test::DayBandsTest {
  public:
    static std::vector<std::string> keys(const std::vector<StaffingSum>& rows) {
        std::vector<std::string> out;
        for (const StaffingSum& r : rows)
            out.push_back(r.BsmEso.str() + "/" + r.BsmEsa.str() + "/" + std::to_string(r.BsmSzv) +
                          "/" + std::to_string(r.BsmAsw) + " " + std::to_string(r.BsmFkt));
        return out;
    }
};

UnderCursor plan_group_cursor() {
    return {[](std::string_view day) { return group_understaffed_open("PG1", day); },
            group_understaffed_read, group_understaffed_close,
            [](const StaffingSum&) { return true; }};
}
UnderCursor place_cursor() {
    return {[](std::string_view day) { return place_understaffed_open("PG1", "E1", day); },
            place_understaffed_read, place_understaffed_close,
            [](const StaffingSum& b) { return b.BsmEso.view() == "E1"; }};
}

TEST_P(UnderBandsTest, ListAfterAProposalIsWhatTheCursorGivesAgain) {
    struct Case {
        const char* name;
        bool place_only;  // the cursor of place E1 instead of the plan group's
        int under_after;  // factor of E1/A1/480 after the proposal
        bool under_stored;
        int over_after;  // factor of the over-staffed E2/A1/600 (or E1/A2/600) after it
        bool over_in_e1;
        bool over_stored;
    };
    const Case all_cases[] = {
        {"still under-staffed, among equal factors by key", false, -50, true, 90, false, true},
        {"no longer under-staffed", false, 0, true, 90, false, true},
        {"the over-staffed band falls below its requirement", false, -50, true, -50, false, true},
        {"... at a place the cursor does not select", true, -50, true, -50, false, true},
        {"... at the cursor's place", true, -50, true, -50, true, true},
        {"rewrite of the under-staffed band not stored", false, -50, false, 90, false, true},
    };
    for (const Case& f : all_cases) {
        SCOPED_TRACE(f.name);
        exec("delete from Qnd725Bsm");
        band(key("E1", "A1", 480, 1, -150));
        band(key("E1", "A1", 540, 1, -50));
        band(key("E1", "A2", 480, 1, -50));
        band(key("E0", "A9", 480, 2, -50));
        band(key("EZ", "A1", 480, 1, -50));  // byte order puts "EZ" before "Ea"
        band(key("Ea", "A1", 480, 1, -50));
        band(key("E2", "A1", 480, 1, -100));
        band(key(f.over_in_e1 ? "E1" : "E2", f.over_in_e1 ? "A2" : "A1", 600, 1, 190));
        const UnderCursor cursor = f.place_only ? place_cursor() : plan_group_cursor();
        UnderBands under_bands(cursor, "20260302", true);
        ASSERT_EQ(under_bands.rows().front().BsmSzv, 480);
        ASSERT_EQ(under_bands.rows().front().BsmFkt, -150);
        EXPECT_TRUE(std::is_sorted(under_bands.rows().begin(), under_bands.rows().end(),
                                   UnderBands::before));

        SearchOutcome outcome;
        outcome.proposal = true;
        SearchOutcome::Rewrite& p = outcome.rewrite;
        p.under = under_bands.rows().front();
        p.under.BsmFkt = f.under_after;
        p.under_stored = f.under_stored;
        p.over = key(f.over_in_e1 ? "E1" : "E2", f.over_in_e1 ? "A2" : "A1", 600, 1, f.over_after);
        p.over_stored = f.over_stored;
        if (f.under_stored) factor(p.under, f.under_after);
        if (f.over_stored) factor(p.over, f.over_after);
        under_bands.after_proposal(0, outcome);

        const UnderBands fresh(cursor, "20260302", true);
        EXPECT_EQ(keys(under_bands.rows()), keys(fresh.rows()));
    }
}

TEST_P(UnderBandsTest, WithoutKeepingTheCursorIsReadAgainAfterEveryProposal) {
    band(key("E1", "A1", 480, 1, -150));
    band(key("E1", "A1", 540, 1, -50));
    band(key("E2", "A1", 600, 1, 190));
    const UnderCursor cursor = plan_group_cursor();
    UnderBands under_bands(cursor, "20260302", false);
    ASSERT_EQ(under_bands.rows().size(), 2u);
    // One proposal, described as leaving both bands as they were, while the
    // band at 540 changed: only a fresh read sees that.
    SearchOutcome outcome;
    outcome.proposal = true;
    outcome.rewrite.under = under_bands.rows().front();
    outcome.rewrite.over = key("E2", "A1", 600, 1, 190);
    factor(key("E1", "A1", 540, 1, 0), -200);
    under_bands.after_proposal(0, outcome);
    ASSERT_EQ(under_bands.rows().size(), 2u);
    EXPECT_EQ(under_bands.rows().front().BsmSzv, 540);
    EXPECT_EQ(under_bands.rows().front().BsmFkt, -200);
}

TEST(UnderBandsOrder, EqualFactorsGoByPlaceKindStartAndTypeByteByByte) {
    EXPECT_TRUE(UnderBands::before(key("Z9", "Z9", 900, 9, -150), key("A1", "A1", 0, 1, -50)));
    EXPECT_TRUE(UnderBands::before(key("E1", "A1", 480, 1, -50), key("E2", "A1", 0, 1, -50)));
    EXPECT_TRUE(UnderBands::before(key("E1", "A1", 480, 1, -50), key("E1", "A2", 0, 1, -50)));
    EXPECT_TRUE(UnderBands::before(key("E1", "A1", 480, 2, -50), key("E1", "A1", 540, 1, -50)));
    EXPECT_TRUE(UnderBands::before(key("E1", "A1", 480, 1, -50), key("E1", "A1", 480, 2, -50)));
    // Byte order: upper case before lower case, digits before letters.
    EXPECT_TRUE(UnderBands::before(key("EZ", "A1", 0, 1, -50), key("Ea", "A1", 0, 1, -50)));
    EXPECT_TRUE(UnderBands::before(key("E9", "A1", 0, 1, -50), key("EA", "A1", 0, 1, -50)));
}

// A band moved in place ends where erasing it and inserting it at the upper
// bound puts it: for every band of a list, every new factor (forward, back,
// the same, out of the list), and for a band the list lacks or holds twice.
TEST(MoveBand, EndsAsEraseAndInsertWould) {
    const std::vector<StaffingSum> list = {
        key("E1", "A1", 480, 1, -150), key("E2", "A1", 480, 1, -100), key("E1", "A2", 540, 1, -100),
        key("E1", "A1", 540, 1, -50),  key("EZ", "A1", 480, 1, -50),  key("Ea", "A1", 480, 1, -20)};
    const auto erase_and_insert = [](std::vector<StaffingSum> rows, const StaffingSum& band) {
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [&](const StaffingSum& r) { return same_band(r, band); }),
                   rows.end());
        if (band.BsmFkt < 0)
            rows.insert(std::upper_bound(rows.begin(), rows.end(), band, UnderBands::before), band);
        return rows;
    };
    std::vector<StaffingSum> bands = list;
    bands.push_back(key("E3", "A1", 480, 1, -100));  // not in the list
    for (const StaffingSum& b : bands)
        for (const int fkt : {-200, -150, -120, -100, -75, -50, -30, -20, -10, 0, 40}) {
            StaffingSum band = b;
            band.BsmFkt = fkt;
            SCOPED_TRACE(UnderBandsTest::keys({band}).front());
            std::vector<StaffingSum> rows = list;
            move_band(rows, band, band.BsmFkt < 0, UnderBands::before);
            EXPECT_EQ(UnderBandsTest::keys(rows),
                      UnderBandsTest::keys(erase_and_insert(list, band)));
        }
    std::vector<StaffingSum> twice = list;
    twice.push_back(list.front());
    StaffingSum band = list.front();
    band.BsmFkt = -75;
    std::vector<StaffingSum> rows = twice;
    move_band(rows, band, true, UnderBands::before);
    EXPECT_EQ(UnderBandsTest::keys(rows), UnderBandsTest::keys(erase_and_insert(twice, band)));
}

STAFFOMAT_BOTH_BACKENDS(UnderBandsTest);

}  // namespace
}  // namespace staffomat
