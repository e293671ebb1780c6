// Cursors whose statements name no order of their own, or one that leaves
// ties, deliver their rows in key order on every backend: a person's working
// days by day, the requirement bands of a day by place (bytes), start and
// staffing type, the staffing sums of a period by day, place, kind, start and
// staffing type, the replacement models of a person-day by model. The
// planner's rows depend on this order (rule checks, error
// numbering, the random numbers drawn per staffing), and PostgreSQL would
// otherwise give the order of its plan of the moment, which changes with the
// table's statistics and with every update that moves a row.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/calendar.hpp"
#include "db/client.hpp"
#include "db/plandata.hpp"
#include "db/records.hpp"
#include "db/requirements.hpp"
#include "db/session.hpp"
#include "db/staffing_sums.hpp"
#include "db/working_day_memo.hpp"
#include "db_fixture.hpp"
#include "plan_builder.hpp"
#include "plan_data.hpp"
#include "plan_rows.hpp"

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

    ASSERT_EQ(working_days_open("PG1", "P1", "20270101", "20270131"), 0);
    std::vector<std::string> days;
    PersonDay p;
    p.Plg = "PG1";
    p.Zrm = 1;
    while (working_days_read(p) == 0) days.push_back(p.Dat.str());
    working_days_close();
    EXPECT_EQ(days, (std::vector<std::string>{"20270104", "20270105", "20270111", "20270112",
                                              "20270115"}));
}

TEST_P(CursorOrderTest, BandsOfADayComeByPlaceStartAndStaffingType) {
    tools::PlanBuilder b = builder();
    const struct {
        const char* eso;
        int start_at, asw;
    } stored[] = {{"E1", 840, 1}, {"Ea", 300, 1},  {"E1", 360, 2},
                  {"EZ", 300, 1}, {"E1", 1320, 1}, {"E1", 360, 1}};
    for (const auto& s : stored) {
        tools::RequirementSpec r;
        r.plg = "PG1";
        r.eso = s.eso;
        r.esa = "A1";
        r.ttp = "WT";
        r.bsz = "B";
        r.start_at = s.start_at;
        r.end_at = s.start_at + 60;
        r.asw = s.asw;
        tools::add_requirement(b, r);
    }
    b.exec("update Qnd720Bss set BssMwt = 1.5 where BssVon = 360");
    tools::add_person_place(b, "P1", "Ea", "20000101");
    tools::add_person_place(b, "P1", "EZ", "20000101");
    statistics();

    ASSERT_EQ(day_type_requirements_open("PG1", "E1", "A1", "WT", "P1", "20270104"), 0);
    std::vector<std::string> bands;
    Requirement r{};
    while (day_type_requirements_read(r) == 0)
        bands.push_back(r.BssEso.str() + "/" + std::to_string(r.BssVon) + "/" +
                        std::to_string(r.BssAsw));
    day_type_requirements_close();
    // Byte order: upper case before lower case.
    EXPECT_EQ(bands, (std::vector<std::string>{"E1/360/1", "E1/360/2", "E1/840/1", "E1/1320/1",
                                               "EZ/300/1", "Ea/300/1"}));
}

TEST_P(CursorOrderTest, StaffingSumsOfAPeriodComeByDayPlaceKindStartAndStaffingType) {
    const struct {
        const char* bdt;
        int szv, asw;
    } stored[] = {{"20270105", 360, 1},
                  {"20270104", 360, 2},
                  {"20270104", 840, 1},
                  {"20270104", 360, 1},
                  {"20270105", 360, 2}};
    for (const auto& s : stored) {
        StaffingSum bsm{};
        bsm.BsmPlg = "PG1";
        bsm.BsmEso = "E1";
        bsm.BsmEsa = "A1";
        bsm.BsmBdt = s.bdt;
        bsm.BsmSzv = s.szv;
        bsm.BsmSzb = s.szv + 60;
        bsm.BsmAsw = s.asw;
        ASSERT_EQ(insert_staffing_sum(bsm), 0);
    }
    exec("update Qnd725Bsm set BsmFkt = 90 where BsmAsw = 1");
    statistics();

    ASSERT_EQ(group_sums_open("PG1", "20270101", "20270131"), 0);
    std::vector<std::string> sums;
    StaffingSum r{};
    while (group_sums_read(r) == 0)
        sums.push_back(r.BsmBdt.str() + "/" + std::to_string(r.BsmSzv) + "/" +
                       std::to_string(r.BsmAsw));
    group_sums_close();
    EXPECT_EQ(sums, (std::vector<std::string>{"20270104/360/1", "20270104/360/2", "20270104/840/1",
                                              "20270105/360/1", "20270105/360/2"}));
}

// Two replacement models that fit come in the same order whether the
// person's own statement or the optimised day's read answers: "the first
// model that fits" must not depend on who asks.
TEST_P(CursorOrderTest, ReplacementModelsComeByModelWhoeverAnswers) {
    exec(
        "insert into Qnd140Azv (AzvNum, AzvSol, AzvGvo, AzvGbi, AzvKev, AzvKeb, AzvGlv, "
        "AzvGlb) values ('AZ3', 1, '2024-01-01', NULL, 600, 1200, 0, 0), "
        "('AZ1', 1, '2024-01-01', NULL, 480, 960, 0, 0), "
        "('AZ2', 1, '2023-06-01', NULL, 360, 840, 0, 0), "
        "('AZ2', 1, '2022-01-01', '2023-05-31', 1, 2, 0, 0)");
    exec(
        "insert into Qnd329Ztg (ZtgPnr, ZtgVon, ZtgAzt, ZtgAgr, ZtgKst) values "
        "('P1', '2024-01-02', 'AZ1', 'G1', NULL)");
    exec(
        "insert into Qnd162Ers (ErsAgr, ErsAzt, ErsAze) values ('G1', 'AZ1', 'AZ3'), "
        "('G1', 'AZ1', 'AZ2')");
    ASSERT_EQ(store_plan_row(test::plan_row_key("P1", "20240102", "PG1", "E1", 480)), 0);
    statistics();

    const auto models = [] {
        std::vector<std::string> found;
        PersonDay p;
        p.Zrm = 1;
        int32_t rc = replacement_models_open("P1", "20240102");
        while (rc == 0 && (rc = replacement_models_read(p)) == 0)
            found.push_back(p.Azt.str() + "/" + std::to_string(p.working_start));
        replacement_models_close();
        return found;
    };
    const std::vector<std::string> expected{"AZ2/360", "AZ3/600"};
    EXPECT_EQ(models(), expected);
    db::WorkingDayMemo day("PG1", "20240102");
    EXPECT_EQ(models(), expected);
}

STAFFOMAT_BOTH_BACKENDS(CursorOrderTest);

}  // namespace
}  // namespace staffomat
