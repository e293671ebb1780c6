// Which bands a person-day covers, and the breaks inside a band, on records
// built here: no database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plan/person_day.hpp"
#include "plan/staffing.hpp"

namespace staffomat {
namespace {

// The mode awp decides which requirement rows are considered, and the working time decides how
// much of a band is covered.
PersonDay person(int32_t awp, int32_t start_at, int32_t end_at) {
    PersonDay p;
    init_person_day(p, 1);
    p.Pnr = "P1";
    p.Dat = "20270104";
    p.Awp = awp;
    p.working_start = start_at;
    p.working_end = end_at;
    return p;
}

Requirement band(const char* name, int32_t start_at, int32_t end_at, int32_t asw) {
    Requirement b;
    b.BssBsz = name;
    b.BssVon = start_at;
    b.BssBis = end_at;
    b.BssAsw = asw;
    return b;
}

// Bands of the list are each followed by a blank and the single best one by the word best. Both
// parts go into one string, so a comparison also proves that the other part stayed empty.
std::string names(const BandChoice& c) {
    std::string out;
    for (const ChosenBand& b : c.every_band) out += b.bss.BssBsz.str() + " ";
    if (c.best) out += "best " + c.best->bss.BssBsz.str();
    return out;
}

TEST(StaffingChoice, TheBandsAPersonDayCovers) {
    // The working time is 480 to 960 throughout. In the best-share case B1 has 120 of its 240
    // minutes inside, 50 %, while B2 and B3 lie wholly inside; B2 wins because it is read before
    // B3. The flag fits tells a person whose mode has no usable row from one whose rows merely lie
    // outside the working time.
    const struct {
        const char* name;
        int32_t awp;
        std::vector<Requirement> rows;
        const char* chosen;
        bool fits;
    } cases[] = {
        {"no requirement for the day type", ASW_EVERY_BAND, {}, "", true},
        {"every band the working time covers, in the rows' order",
         ASW_EVERY_BAND,
         {band("B2", 720, 960, ASW_EVERY_BAND), band("B1", 480, 720, ASW_EVERY_BAND),
          band("B3", 1080, 1320, ASW_EVERY_BAND)},
         "B2 B1 ",
         true},
        {"the best share; of equal shares the first one read",
         ASW_BEST_SHARE,
         {band("B1", 360, 600, ASW_BEST_SHARE), band("B2", 480, 720, ASW_BEST_SHARE),
          band("B3", 600, 840, ASW_BEST_SHARE)},
         "best B2",
         true},
        {"a row of the mode that covers nothing still fits the mode",
         ASW_BEST_SHARE,
         {band("B1", 1080, 1320, ASW_BEST_SHARE)},
         "",
         true},
        {"rows of another mode only",
         ASW_BEST_SHARE,
         {band("B1", 480, 720, ASW_EVERY_BAND)},
         "",
         false},
        {"the person's own time is never a band",
         ASW_OWN_TIME,
         {band("B1", 480, 720, ASW_OWN_TIME), band("B2", 480, 720, ASW_NO_FACTOR)},
         "",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BandChoice choice = choose_bands(person(c.awp, 480, 960), c.rows);
        EXPECT_EQ(names(choice), c.chosen);
        EXPECT_EQ(choice.fits, c.fits);
    }
}

TEST(StaffingChoice, ABandReachingOutsideKeepsItsKind) {
    const BandChoice choice =
        choose_bands(person(ASW_EVERY_BAND, 480, 960), {band("B1", 420, 900, ASW_EVERY_BAND)});
    // The size has to be certain before the first element is read. The band starts an hour before
    // the working time but has 420 of 480 minutes inside, so it is chosen and still marked as
    // reaching outside.
    ASSERT_EQ(choice.every_band.size(), 1u);
    EXPECT_TRUE(band_reaches_outside(choice.every_band[0].kind));
}

TEST(StaffingChoice, BreaksInsideTheBand) {
    // The last break runs over midnight, from 23:30 to 00:30, and counts 60 minutes for a night
    // band. A break the band only partly covers counts with the common part: 450 to 500 gives a
    // band from 480 just 20 minutes.
    const std::vector<Break> m1 = {{450, 500}, {720, 750}, {1410, 30}};
    // For a band from 1320 to 360 this break belongs to the morning after. Counted on from the
    // band's first day it lies at 1560 to 1605, inside 1320 to 1800, and gives 45 minutes.
    const std::vector<Break> small_hours = {{120, 165}};
    const std::vector<Break> before_midnight = {{1380, 1410}};
    const std::vector<Break> both = {{1380, 1410}, {120, 165}};
    const struct {
        const char* name;
        int32_t start_at, end_at;
        std::vector<Break> breaks;
        int32_t pause;
    } cases[] = {
        {"no breaks", 480, 960, {}, 0},
        {"start overlapped, one inside", 480, 960, m1, 20 + 30},
        {"band inside a break", 460, 490, m1, 30},
        {"break reaching past the band end", 700, 740, m1, 20},
        {"night band with the midnight break", 1320, 360, m1, 60},
        {"night band up to a morning break", 1320, 480, m1, 60 + 30},
        {"night band, break after midnight", 1320, 360, small_hours, 45},
        {"night band, break before midnight", 1320, 360, before_midnight, 30},
        {"night band, breaks on both sides of midnight", 1320, 360, both, 30 + 45},
        {"day band, break of the small hours outside", 480, 960, small_hours, 0},
        {"early band, break inside", 60, 480, small_hours, 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(break_minutes(c.start_at, c.end_at, c.breaks), c.pause);
    }
}

TEST(StaffingChoice, ThePlanRowOfAStaffing) {
    PersonDay p = person(ASW_BEST_SHARE, 480, 960);
    p.Plg = "PG1";
    p.Wrt = 30.0;
    p.Fnr = 1541;
    const Requirement b = band("B1", 420, 900, ASW_BEST_SHARE);
    PlanRowInputs in;
    in.breaks = {{720, 750}};
    PlanRow r;
    make_plan_row(r, b, p, in, "planer", 42);
    // The part inside the working time is 480 to 900, so 420 minutes, while the band itself is 480
    // minutes long. The cost follows the full length, 8 h at 30.0, without taking off the break.
    EXPECT_EQ(r.BdpAzt, 420);
    EXPECT_EQ(r.BdpBzt, 480);
    EXPECT_EQ(r.BdpPau, 30);
    EXPECT_DOUBLE_EQ(r.BdpKos, 240.0);
    // The row does not carry the person's number 1541 as it is but the capped 1505.
    EXPECT_EQ(r.BdpFnr, 1505);
    EXPECT_EQ(r.BdpRnd, 42);
    // Outside the calendar the calendar fields stay empty.
    EXPECT_EQ(r.BdpJhr, 0);
    EXPECT_EQ(r.BdpJwc, 0);
    in.calendar = CalendarDay{};
    in.calendar->Jhr = 2026;
    in.calendar->Mon = 12;
    in.calendar->Wch = 1;
    in.calendar->Wtg = 4;
    make_plan_row(r, b, p, in, "planer", 42);
    EXPECT_EQ(r.BdpWoc, 1);
    EXPECT_EQ(r.BdpTag, 4);
    // The last days of December in week 1 belong to the next year's week.
    EXPECT_EQ(r.BdpJwc, 2027);
    // The day passed in is the one the band ends on. It is used as it stands, with 360 turned into
    // 06:00 and no further step over midnight.
    EXPECT_EQ(band_end_stamp(Text<8>("20270105"), band("N", 1320, 360, 1)).str(), "20270105060000");
}

}  // namespace
}  // namespace staffomat
