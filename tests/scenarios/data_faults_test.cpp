// Faults in the planning data: a day missing from the plan group's calendar,
// a NULL where the planner reads a column without an indicator, NULLs where
// it may meet them, bands and day types without plan rows. Each gives its log
// line or error row; the run goes on to its end line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plan_data.hpp"
#include "scenario.hpp"

namespace staffomat::test {
namespace {

constexpr const char* PROGRAM_END = "*** Programmende Staffomat ***";

class DataFaultScenario : public ScenarioTest {
  protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        if (HasFatalFailure()) return;
        d0_ = next_monday();
        build();
    }

    std::string day(int i) const { return tools::add_days(d0_, i); }

    // Plan group FG, place E1, kind A1 with the band F 06-14 and the band
    // S 14-22 that nobody works. Day 1 is missing from the calendar K1, the
    // weighting of day 2 is NULL. F1 works 06-14 with a break model whose
    // only break has no end; F3's assignment has no time frame (NULL).
    void build() {
        using namespace tools;
        PlanBuilder b = builder();
        fill_calendar(b, "K1");
        b.exec("delete from Qnd133Ka2 where Ka2Num = 'K1' and Ka2Dtm = '" + iso(day(1)) + "'");
        b.exec("update Qnd133Ka2 set Ka2Gwt = NULL where Ka2Num = 'K1' and Ka2Dtm = '" +
               iso(day(2)) + "'");
        add_plan_group(b, plan_group("FG", "K1"));
        add_place(b, "E1", "FG", "");
        add_assignment(b, assignment("FG", "E1", "A1"));
        add_model(b, core_model("MK", 360, 840, "PX"));
        b.insert("Qnd143Pse", {{"PseNum", "PX"}, {"PseVon", 720}, {"PseBis", nullptr}});
        add_requirement(b, requirement("FG", "E1", "A1", "WT", "F", 360, 840, 1, 0, 1));
        add_requirement(b, requirement("FG", "E1", "A1", "WT", "S", 840, 1320, 1, 0, 1));
        b.exec(
            "update Qnd720Bss set BssBsz = NULL, BssTxt = NULL, BssMwt = NULL,"
            " BssAtg = NULL where BssVon = 360");
        for (const char* pnr : {"F1", "F3"}) {
            add_person(b, person(pnr, "E1", "A1", day(-30)));
            for (int i : {0, 1, 2, 3, 5}) add_working_day(b, pnr, day(i), "MK");
        }
        b.exec("update Qnd710Pbv set PbvZrm = NULL where PbvPnr = 'F3'");
    }

    std::string d0_;
};

TEST_P(DataFaultScenario, FaultsAreLoggedOrRecordedAndTheRunGoesOn) {
    RunArgs a;
    a.begin = d0_;
    a.end = day(5);
    const RunResult r = plan(a);
    EXPECT_EQ(r.status, 0) << r.describe();
    EXPECT_TRUE(r.has(PROGRAM_END)) << r.describe();

    // The plan group's calendar lacks day 1: nobody works that day, and the
    // staffing sums of the day are built with the values of the day before.
    EXPECT_EQ(r.count("-Fehler: BesetzSum_Ermitteln->Read_KalenderTag() RC: 1403! PLG: FG DAT: " +
                      day(1)),
              1u)
        << r.describe();
    // A NULL weighting cannot be read: the day is planned without calendar
    // fields and summed with the values held from before.
    EXPECT_EQ(
        r.count("-Fehler: Fill_BdpSatz->Read_KalenderTag() RC: -1405! PLG: FG DAT: " + day(2)), 1u)
        << r.describe();
    EXPECT_EQ(r.count("-Fehler: BesetzSum_Ermitteln->Read_KalenderTag() RC: -1405! PLG: FG DAT: " +
                      day(2)),
              1u)
        << r.describe();
    // A break without an end: logged for every staffing, no break minutes.
    EXPECT_EQ(r.count("-Fehler: BdpPauZt_Ermitteln->Pse_PsmCur_Read() RC: -1405! Azt: MK"), 3u)
        << r.describe();
    EXPECT_EQ(r.count_prefix("-Fehler"), 6u) << r.describe();

    const std::vector<Record> rows = records("select * from Qnd730Bdp order by BdpPnr, BdpBdt");
    ASSERT_EQ(rows.size(), 3u);
    const int planned[] = {0, 2, 3};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Record& b = rows[i];
        SCOPED_TRACE(b.at("bdpbdt"));
        EXPECT_EQ(b.at("bdppnr"), "F1");
        EXPECT_EQ(b.at("bdpbdt"), iso(day(planned[i])));
        EXPECT_EQ(b.at("bdpbsz"), "");  // the band's code is NULL
        EXPECT_EQ(as_int(b.at("bdppau")), 0);
        EXPECT_EQ(as_int(b.at("bdpazt")), 480);
        EXPECT_EQ(as_int(b.at("bdpfnr")), 0);
        tools::CalendarDay c;
        tools::calendar_day(day(planned[i]), c);
        const bool without_calendar = planned[i] == 2;
        EXPECT_EQ(as_int(b.at("bdpjhr")), without_calendar ? 0 : c.year);
        EXPECT_EQ(as_int(b.at("bdpwoc")), without_calendar ? 0 : c.iso_week);
        EXPECT_EQ(as_int(b.at("bdptag")), without_calendar ? 0 : c.weekday);
    }

    // F3 has no time frame (zrm NULL): an empty working time on every day
    // the calendar delivers, Saturday included. F1's Saturday has no
    // requirement at all: no row and no error.
    const std::vector<Record> errors = records("select * from Qnd746Err order by ErrLfn");
    ASSERT_EQ(errors.size(), 4u);
    for (std::size_t i = 0; i < errors.size(); ++i) {
        const Record& e = errors[i];
        EXPECT_EQ(as_int(e.at("errlfn")), static_cast<long long>(i + 1));
        EXPECT_EQ(as_int(e.at("errfnr")), 1412);
        EXPECT_EQ(e.at("errpnr"), "F3");
        EXPECT_EQ(e.at("errknz"), "MK");
        EXPECT_EQ(as_int(e.at("errztv")), 0);
        EXPECT_EQ(as_int(e.at("errztb")), 0);
    }
    EXPECT_EQ(query_int("select count(*) from Qnd746Err where ErrBdt = '" + iso(day(1)) + "'"), 0);

    // Sums of both bands on the five working days, the calendar fields of
    // days 1 and 2 taken from day 0; the band without rows counts nobody.
    tools::CalendarDay monday;
    tools::calendar_day(d0_, monday);
    const std::vector<Record> sums = records("select * from Qnd725Bsm order by BsmBdt, BsmSzv");
    ASSERT_EQ(sums.size(), 10u);
    for (std::size_t i = 0; i < sums.size(); ++i) {
        const Record& s = sums[i];
        const int d = static_cast<int>(i / 2);
        const bool band_f = i % 2 == 0;
        SCOPED_TRACE(s.at("bsmbdt") + " " + s.at("bsmszv"));
        EXPECT_EQ(s.at("bsmbdt"), iso(day(d)));
        EXPECT_EQ(s.at("bsmbsz"), band_f ? "" : "S");
        EXPECT_EQ(as_int(s.at("bsmist")), band_f && d != 1 && d != 4 ? 1 : 0);
        tools::CalendarDay c;
        tools::calendar_day(day(d), c);
        const int tag = (d == 1 || d == 2) ? monday.weekday : c.weekday;
        EXPECT_EQ(as_int(s.at("bsmtag")), tag);
        EXPECT_EQ(s.at("bsmttp"), "WT");
    }
}

STAFFOMAT_BOTH_BACKENDS(DataFaultScenario);

}  // namespace
}  // namespace staffomat::test
