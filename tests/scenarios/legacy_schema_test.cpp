// A whole run on an older database whose plan-group and staffing-sum tables
// lack the newer columns: the planner falls back to the statements without
// them and plans as on a current database, without a failure in the log.

#include <gtest/gtest.h>

#include <string>

#include "plan_data.hpp"
#include "scenario.hpp"

namespace staffomat::test {
namespace {

class LegacySchemaScenario : public ScenarioTest {
  protected:
    bool legacy() const override { return true; }
};

TEST_P(LegacySchemaScenario, PlansWithoutTheNewerColumns) {
    const std::string d0 = next_monday();
    {
        tools::PlanBuilder b = builder();
        fill_calendar(b, "K1");
        for (const char* plg : {"PA", "PB"}) {
            tools::PlanGroupSpec g = plan_group(plg, "K1");
            g.legacy = true;
            tools::add_plan_group(b, g);
            tools::add_assignment(b, assignment(plg, "E1", "A1"));
            tools::add_requirement(b, requirement(plg, "E1", "A1", "WT", "F", 360, 840, 2, 1, 3));
        }
        tools::add_place(b, "E1", "PA", "Station");
        tools::add_model(b, core_model("MK", 360, 840));
        tools::add_person(b, person("L1", "E1", "A1", tools::add_days(d0, -30)));
        for (int i = 0; i < 3; ++i) tools::add_working_day(b, "L1", tools::add_days(d0, i), "MK");
    }
    RunArgs a;
    a.begin = d0;
    a.end = tools::add_days(d0, 2);
    const RunResult r = plan(a);
    EXPECT_EQ(r.status, 0) << r.describe();
    EXPECT_TRUE(r.has("*** Programmende Staffomat ***")) << r.describe();
    EXPECT_EQ(r.count_prefix("-Fehler"), 0u) << r.describe();

    // Both plan groups share the place and kind: L1 staffs the band of each.
    EXPECT_EQ(query_int("select count(*) from Qnd730Bdp"), 6);
    EXPECT_EQ(query_int("select count(*) from Qnd725Bsm"), 6);
    // Required 2, minimum 1: one person is within the minimum (-33).
    EXPECT_EQ(query_int("select count(*) from Qnd725Bsm where BsmIst = 1 and BsmFkt = -33"), 6);
    EXPECT_EQ(
        query_int("select count(*) from Qnd701Plg where PlgPlr = 'planer' and PlgUsr is null"), 2);
}

STAFFOMAT_BOTH_BACKENDS(LegacySchemaScenario);

}  // namespace
}  // namespace staffomat::test
