// Staffing sums of a whole run: required values (plain, weighted by the
// calendar, day-specific), the counts with day codes, costs, the factor of
// under- and over-staffed bands, the cost check (1591) and the running
// average of the requirement rows.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "plan_data.hpp"
#include "scenario.hpp"

namespace staffomat::test {
namespace {

constexpr const char* PROGRAM_END = "*** Programmende Staffomat ***";

// The persons who work on day i of the period (all 08:00 to 16:00, the band B;
// Q6 works 07:30 to 16:30) and their day codes.
struct PlanDay {
    std::vector<std::string> persons;
    std::map<std::string, std::vector<std::string>> codes;  // whole, morning, afternoon
};

const std::vector<PlanDay>& days() {
    static const std::vector<PlanDay> t = {
        {{"Q1", "Q2", "Q3"}, {}},
        {{"Q1", "Q2"}, {}},
        {{"Q1"}, {}},
        {{"Q1", "Q2", "Q3"}, {{"Q3", {"KR", "", ""}}}},
        {{"Q1", "Q2", "Q3", "Q4"},
         {{"Q1", {"", "UV", ""}}, {"Q2", {"", "UV", ""}}, {"Q3", {"", "", "UN"}}}},
        {{"Q1", "Q2", "Q3", "Q4", "Q5"}, {}},
        {{"Q1", "Q2", "Q3", "Q4", "Q5", "Q6"}, {}},
    };
    return t;
}

tools::RequirementSpec band(const std::string& bsz, int start_at, int end_at, int sol, int min,
                            int max, int kgw = 0, int asw = 1) {
    tools::RequirementSpec s =
        requirement("SUM", "O1", "K1", "WT", bsz, start_at, end_at, sol, min, max, asw);
    s.kgw = kgw;
    s.atg = 2;
    return s;
}

void history_row(tools::PlanBuilder& b, const std::string& day, int ist, int htg, int htv,
                 int htn) {
    b.insert("Qnd725Bsm", {{"BsmBdt", iso(day)},
                           {"BsmEso", "O1"},
                           {"BsmEsa", "K1"},
                           {"BsmBsz", "B"},
                           {"BsmSzv", 480},
                           {"BsmSzb", 960},
                           {"BsmTtp", "WT"},
                           {"BsmSol", 3},
                           {"BsmMin", 2},
                           {"BsmMax", 5},
                           {"BsmIst", ist},
                           {"BsmPlg", "SUM"},
                           {"BsmHtg", htg},
                           {"BsmHtv", htv},
                           {"BsmHtn", htn},
                           {"BsmAsw", 1},
                           {"BsmFkt", 0}});
}

// Every day of the calendar is a working day; the weighting is 50 on day 1
// and 70 on day 2 of the period, 100 elsewhere.
void build_sums(tools::PlanBuilder& b, const std::string& t0) {
    using namespace tools;
    auto d = [&](int i) { return add_days(t0, i); };
    fill_calendar(b, "KS");
    b.exec("update Qnd133Ka2 set Ka2Ttp = 'WT', Ka2Ptp = 'WT' where Ka2Num = 'KS'");
    b.exec("update Qnd133Ka2 set Ka2Gwt = 50 where Ka2Num = 'KS' and Ka2Dtm = '" + iso(d(1)) + "'");
    b.exec("update Qnd133Ka2 set Ka2Gwt = 70 where Ka2Num = 'KS' and Ka2Dtm = '" + iso(d(2)) + "'");
    add_plan_group(b, plan_group("SUM", "KS"));
    add_place(b, "O1", "SUM", "Ort");
    add_assignment(b, assignment("SUM", "O1", "K1"));
    add_cost_rate(b, "S1", 20.0);
    add_model(b, core_model("M8", 480, 960));
    add_model(b, flexi_model("MF", 450, 990));
    for (const char* q : {"Q1", "Q2", "Q3", "Q4", "Q5", "Q6"}) {
        const bool cost = std::string(q) == "Q1" || std::string(q) == "Q2";
        const int zrm = std::string(q) == "Q6" ? 2 : 1;
        add_person(b, person(q, "O1", "K1", d(-30), zrm, 1, cost ? "S1" : ""));
    }
    for (std::size_t i = 0; i < days().size(); ++i) {
        for (const std::string& q : days()[i].persons)
            add_working_day(b, q, d(static_cast<int>(i)), q == "Q6" ? "MF" : "M8");
        for (const auto& [q, c] : days()[i].codes)
            add_daily_message(b, q, d(static_cast<int>(i)), c[0], c[1], c[2]);
    }
    add_requirement(b, band("B", 480, 960, 3, 2, 5));
    add_requirement(b, band("GW", 1000, 1100, 3, 0, 5, 1));
    add_requirement(b, band("GM", 1100, 1200, 3, 3, 5, 1));
    add_requirement(b, band("GX", 1200, 1260, 3, 0, 2, 1));
    const RequirementSpec t = band("T", 1260, 1320, 2, 1, 5);
    add_requirement(b, t);
    add_day_requirement(b, t, d(0), 7);
    add_day_requirement(b, t, d(1), 0);
    add_day_requirement(b, t, d(3), 0);
    b.exec("update Qnd724Bsa set BsaSol = NULL where BsaDtm = '" + iso(d(3)) + "'");
    add_requirement(b, band("D3", 1320, 1380, 1, 1, 1, 0, 3));
    add_requirement(b, band("D4", 1380, 1430, 1, 1, 1, 0, 4));
    RequirementSpec sa = band("SA", 480, 960, 1, 0, 1);
    sa.ttp = "SA";
    add_requirement(b, sa);
    b.exec("update Qnd720Bss set BssMwt = 1.5 where BssTtp = 'SA'");
    // Earlier days of band B for its running average; the first lies outside
    // the window of today and the three days before it.
    history_row(b, d(-4), 100, 0, 0, 0);
    history_row(b, d(-3), 4, 1, 0, 0);
    history_row(b, d(-2), 2, 0, 1, 1);
    history_row(b, d(-1), 5, 0, 2, 1);
}

struct SumExp {
    const char* bsz;
    int day, sol, min, max, ist, htg, htv, htn, fkt;
    double kos, ko2;
};

std::vector<SumExp> expected() {
    std::vector<SumExp> s = {
        // B: required 3, minimum 2, maximum 5, the factor examples.
        {"B", 0, 3, 2, 5, 3, 0, 0, 0, 0, 320, 320},
        {"B", 1, 3, 2, 5, 2, 0, 0, 0, -25, 320, 320},
        {"B", 2, 3, 2, 5, 1, 0, 0, 0, -133, 160, 160},
        {"B", 3, 3, 2, 5, 3, 1, 0, 0, -25, 320, 320},
        {"B", 4, 3, 2, 5, 4, 0, 2, 1, 0, 0, 320},
        {"B", 5, 3, 2, 5, 5, 0, 0, 0, 90, 320, 320},
        {"B", 6, 3, 2, 5, 6, 0, 0, 0, 190, 320, 320},
        // Weighted: 3 x 100 % -> 3, x 50 % -> 2, x 70 % -> 2 (2.6 cut).
        {"GW", 0, 3, 0, 5, 0, 0, 0, 0, -75, 0, 0},
        {"GW", 1, 2, 0, 5, 0, 0, 0, 0, -66, 0, 0},
        {"GW", 2, 2, 0, 5, 0, 0, 0, 0, -66, 0, 0},
        // ... clamped to the minimum 3, or to the maximum 2.
        {"GM", 1, 3, 3, 5, 0, 0, 0, 0, -175, 0, 0},
        {"GM", 2, 3, 3, 5, 0, 0, 0, 0, -175, 0, 0},
        {"GX", 0, 2, 0, 2, 0, 0, 0, 0, -66, 0, 0},
        {"GX", 1, 2, 0, 2, 0, 0, 0, 0, -66, 0, 0},
        // Day-specific: 7 widens the maximum, 0 the minimum, NULL counts as none.
        {"T", 0, 7, 1, 7, 0, 0, 0, 0, -150, 0, 0},
        {"T", 1, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0},
        {"T", 2, 2, 1, 5, 0, 0, 0, 0, -150, 0, 0},
        {"T", 3, 2, 1, 5, 0, 0, 0, 0, -150, 0, 0},
        // Staffing types 3 and 4 get no factor.
        {"D3", 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
        {"D4", 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
    };
    return s;
}

class StaffingSumScenario : public ScenarioTest {
  protected:
    std::string t0_ = tools::today();
};

TEST_P(StaffingSumScenario, SumsFactorsCostsAndAverages) {
    {
        tools::PlanBuilder b = builder();
        build_sums(b, t0_);
    }
    RunArgs a;
    a.begin = "00000000";  // today
    a.end = tools::add_days(t0_, 6);
    const RunResult r = plan(a);
    EXPECT_EQ(r.status, 0) << r.describe();
    EXPECT_TRUE(r.has(PROGRAM_END)) << r.describe();
    EXPECT_EQ(r.count_prefix("-Fehler"), 0u) << r.describe();

    // One row per band of the working-day type and day.
    EXPECT_EQ(query_int("select count(*) from Qnd725Bsm where BsmBdt >= '" + iso(t0_) + "'"),
              7 * 7);
    for (const SumExp& e : expected()) {
        SCOPED_TRACE(std::string(e.bsz) + " day " + std::to_string(e.day));
        const std::vector<Record> rows =
            records("select * from Qnd725Bsm where BsmBsz = '" + std::string(e.bsz) +
                    "' and BsmBdt = '" + iso(tools::add_days(t0_, e.day)) + "'");
        ASSERT_EQ(rows.size(), 1u);
        const Record& s = rows[0];
        EXPECT_EQ(as_int(s.at("bsmsol")), e.sol);
        EXPECT_EQ(as_int(s.at("bsmmin")), e.min);
        EXPECT_EQ(as_int(s.at("bsmmax")), e.max);
        EXPECT_EQ(as_int(s.at("bsmist")), e.ist);
        EXPECT_EQ(as_int(s.at("bsmhtg")), e.htg);
        EXPECT_EQ(as_int(s.at("bsmhtv")), e.htv);
        EXPECT_EQ(as_int(s.at("bsmhtn")), e.htn);
        EXPECT_EQ(as_int(s.at("bsmfkt")), e.fkt);
        EXPECT_NEAR(as_double(s.at("bsmkos")), e.kos, 0.001);
        EXPECT_NEAR(as_double(s.at("bsmko2")), e.ko2, 0.001);
    }

    // Persons without cost in a band where others have one: one 1591 each,
    // day by day, persons in order; a band where all or none have a cost: none.
    std::vector<std::string> expected_errors;
    for (std::size_t i = 0; i < days().size(); ++i) {
        const std::vector<std::string>& p = days()[i].persons;
        if (p.size() <= 2) continue;
        for (std::size_t k = 2; k < p.size(); ++k)
            expected_errors.push_back(std::to_string(i) + " " + p[k]);
    }
    std::vector<std::string> errors;
    long long lfn = 0;
    for (const Record& e : records("select * from Qnd746Err order by ErrLfn")) {
        EXPECT_EQ(as_int(e.at("errfnr")), 1591);
        EXPECT_EQ(as_int(e.at("errlfn")), ++lfn);
        EXPECT_EQ(e.at("errknz"), "B");
        EXPECT_EQ(as_int(e.at("errztv")), 480);
        EXPECT_EQ(as_int(e.at("errztb")), 960);
        for (std::size_t i = 0; i < days().size(); ++i)
            if (e.at("errbdt") == iso(tools::add_days(t0_, static_cast<int>(i))))
                errors.push_back(std::to_string(i) + " " + e.at("errpnr"));
    }
    EXPECT_EQ(errors, expected_errors);

    // The running average of band B over today and the three days before:
    // (14 staffed - 1 whole-day - (3 morning + 2 afternoon / 2)) / 4 rows.
    EXPECT_NEAR(as_double(query_text("select BssMwt from Qnd720Bss where BssBsz = 'B'")), 2.25,
                1e-9);
    EXPECT_NEAR(as_double(query_text("select BssMwt from Qnd720Bss where BssBsz = 'GW'")), 0.0,
                1e-9);
    // Without staffing sums in its window a requirement keeps its average.
    EXPECT_NEAR(as_double(query_text("select BssMwt from Qnd720Bss where BssTtp = 'SA'")), 1.5,
                1e-9);
    // Earlier days are not the run's to touch.
    EXPECT_EQ(query_int("select count(*) from Qnd725Bsm where BsmBdt < '" + iso(t0_) + "'"), 4);
    EXPECT_EQ(query_int("select BsmIst from Qnd725Bsm where BsmBdt = '" +
                        iso(tools::add_days(t0_, -1)) + "'"),
              5);
}

STAFFOMAT_BOTH_BACKENDS(StaffingSumScenario);

}  // namespace
}  // namespace staffomat::test
