// Cursors whose statements name no order of their own, or one that leaves
// ties, deliver their rows in key order on every backend: a person's working
// days by day, the requirement bands of a day by place (bytes), start and
// staffing type, the staffing sums of a period by day, place, kind, start and
// staffing type. The planner's rows depend on this order (rule checks, error
// numbering, the random numbers drawn per staffing), and PostgreSQL would
// otherwise give the order of its plan of the moment, which changes with the
// table's statistics and with every update that moves a row.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/calendar.hpp"
#include "db/client.hpp"
#include "db/records.hpp"
#include "db/session.hpp"
#include "db/staffing.hpp"
#include "db_fixture.hpp"
#include "plan_builder.hpp"
#include "plan_data.hpp"

namespace staffomat {
namespace {

class CursorOrderTest : public test::DbTest {
  protected:
    tools::PlanBuilder builder() { return tools::PlanBuilder(db::connection()->sql()); }
    // Statistics as the server gathers them after a while: with them
    // PostgreSQL reads small tables whole, in the order the rows lie.
    void statistics() { exec("analyze"); }
};

TEST_P(CursorOrderTest, WorkingDaysComeByDayWhateverTheOrderTheyWereStoredIn) {
    tools::PlanBuilder b = builder();
    b.calendar_days("K1", "20270101", "20270131");
    // Initialised at once: assigned afterwards, GCC 12 at -O3 takes the
    // short string for uninitialised (-Wmaybe-uninitialized, a false report).
    const tools::PlanGroupSpec g{.plg = "PG1", .text = {}, .calendar = "K1"};
    tools::add_plan_group(b, g);
    tools::ModelSpec m;
    m.num = "M1";
    m.kev = 480;
    m.keb = 960;
    tools::add_model(b, m);
    for (const char* day : {"20270115", "20270104", "20270111", "20270105", "20270112"})
        tools::add_working_day(b, "P1", day, "M1");
    // Updated rows move within the table on PostgreSQL, the calendar's too.
    b.exec("update Qnd329Ztg set ZtgKst = 'K' where ZtgVon = '2027-01-04'");
    b.exec("update Qnd133Ka2 set Ka2Gwt = 90 where Ka2Dtm in ('2027-01-04', '2027-01-11')");
    statistics();

    ASSERT_EQ(Ztg_AbzPnr_Open("PG1", "P1", "20270101", "20270131"), 0);
    std::vector<std::string> days;
    PnrSatz p;
    p.Plg = "PG1";
    p.Zrm = 1;
    while (Ztg_AbzPnr_Read(p) == 0) days.push_back(p.Dat.str());
    Ztg_AbzPnr_Close();
    EXPECT_EQ(days, (std::vector<std::string>{"20270104", "20270105", "20270111", "20270112",
                                              "20270115"}));
}

TEST_P(CursorOrderTest, BandsOfADayComeByPlaceStartAndStaffingType) {
    tools::PlanBuilder b = builder();
    const struct {
        const char* eso;
        int von, asw;
    } stored[] = {{"E1", 840, 1}, {"Ea", 300, 1},  {"E1", 360, 2},
                  {"EZ", 300, 1}, {"E1", 1320, 1}, {"E1", 360, 1}};
    for (const auto& s : stored) {
        tools::RequirementSpec r;
        r.plg = "PG1";
        r.eso = s.eso;
        r.esa = "A1";
        r.ttp = "WT";
        r.bsz = "B";
        r.von = s.von;
        r.bis = s.von + 60;
        r.asw = s.asw;
        tools::add_requirement(b, r);
    }
    b.exec("update Qnd720Bss set BssMwt = 1.5 where BssVon = 360");
    tools::add_person_place(b, "P1", "Ea", "20000101");
    tools::add_person_place(b, "P1", "EZ", "20000101");
    statistics();

    ASSERT_EQ(Bss_BssTtp_Open("PG1", "E1", "A1", "WT", "P1", "20270104"), 0);
    std::vector<std::string> bands;
    BssSatz r{};
    while (Bss_BssTtp_Read(r) == 0)
        bands.push_back(r.BssEso.str() + "/" + std::to_string(r.BssVon) + "/" +
                        std::to_string(r.BssAsw));
    Bss_BssTtp_Close();
    // Byte order: upper case before lower case.
    EXPECT_EQ(bands, (std::vector<std::string>{"E1/360/1", "E1/360/2", "E1/840/1", "E1/1320/1",
                                               "EZ/300/1", "Ea/300/1"}));
}

TEST_P(CursorOrderTest, StaffingSumsOfAPeriodComeByDayPlaceKindStartAndStaffingType) {
    const struct {
        const char* bdt;
        int szv, asw;
    } stored[] = {{"20270105", 360, 1}, {"20270104", 360, 2}, {"20270104", 840, 1},
                  {"20270104", 360, 1}, {"20270105", 360, 2}};
    for (const auto& s : stored) {
        BsmSatz bsm{};
        bsm.BsmPlg = "PG1";
        bsm.BsmEso = "E1";
        bsm.BsmEsa = "A1";
        bsm.BsmBdt = s.bdt;
        bsm.BsmSzv = s.szv;
        bsm.BsmSzb = s.szv + 60;
        bsm.BsmAsw = s.asw;
        ASSERT_EQ(Bsm_Insert(bsm), 0);
    }
    exec("update Qnd725Bsm set BsmFkt = 90 where BsmAsw = 1");
    statistics();

    ASSERT_EQ(Bsm_PlgVonBis_Open("PG1", "20270101", "20270131"), 0);
    std::vector<std::string> sums;
    BsmSatz r{};
    while (Bsm_PlgVonBis_Read(r) == 0)
        sums.push_back(r.BsmBdt.str() + "/" + std::to_string(r.BsmSzv) + "/" +
                       std::to_string(r.BsmAsw));
    Bsm_PlgVonBis_Close();
    EXPECT_EQ(sums, (std::vector<std::string>{"20270104/360/1", "20270104/360/2", "20270104/840/1",
                                              "20270105/360/1", "20270105/360/2"}));
}

STAFFOMAT_BOTH_BACKENDS(CursorOrderTest);

}  // namespace
}  // namespace staffomat
