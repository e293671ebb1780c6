// staffomat-admin plan-all: one planner per plan group, several at a time,
// leaves what single runs leave; a planner that cannot be started or does
// not end normally makes its exit status non-zero.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "config_file.hpp"
#include "plan_data.hpp"
#include "scenario.hpp"

namespace staffomat::test {
namespace {

const std::vector<std::string> groups = {"PG1", "PG2", "PG3"};

class PlanAll : public ScenarioTest {
  protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        d0 = next_monday();
        tools::PlanBuilder b = builder();
        fill_calendar(b, "K1");
        tools::add_model(b, core_model("MS", 840, 1320));
        for (std::size_t g = 0; g < groups.size(); ++g) gruppe(b, g);
    }

    // Plan group g: one place whose late shift is over-staffed and whose
    // early shift is short, with persons of their own.
    void gruppe(tools::PlanBuilder& b, std::size_t g) {
        const std::string plg = groups[g];
        const std::string eso = "E" + std::to_string(g + 1);
        tools::PlanGroupSpec s = plan_group(plg, "K1");
        s.opl = 1;
        tools::add_plan_group(b, s);
        tools::add_place(b, eso, plg, "Station " + eso);
        tools::add_assignment(b, assignment(plg, eso, "A1"));
        tools::add_requirement(b, requirement(plg, eso, "A1", "WT", "F", 360, 840, 2, 1, 3));
        tools::add_requirement(b, requirement(plg, eso, "A1", "WT", "S", 840, 1320, 1, 0, 2));
        for (std::size_t i = 1; i <= 3 + g; ++i) {
            const std::string pnr = "P" + std::to_string(g + 1) + std::to_string(i);
            tools::add_person(b, person(pnr, eso, "A1", tools::add_days(d0, -30)));
            for (int day = -1; day <= 5; ++day)
                tools::add_working_day(b, pnr, tools::add_days(d0, day), "MS");
        }
    }

    std::vector<std::string> run_args() const {
        return {"planer", d0, tools::add_days(d0, 4), "NEU", "JOB-1", "KENNUNG", "PLAN_OPTIM"};
    }

    RunResult plan_all(const std::vector<std::string>& extra) {
        std::vector<std::string> args{"plan-all", config_file().string()};
        const std::vector<std::string> run = run_args();
        args.insert(args.end(), run.begin(), run.end());
        args.insert(args.end(), extra.begin(), extra.end());
        return run_program(STAFFOMAT_ADMIN_BINARY, args, dir(),
                           {{"STAFFOMAT_LOG_DIR", (dir() / "log").string()},
                            {"STAFFOMAT_SEED", std::string("42")}},
                           dir() / "plan-all.out");
    }

    std::vector<std::string> output(const std::string& plg) { return output_rows(plg); }

    std::string d0;
};

TEST_P(PlanAll, ThreeAtOnceEqualThreeSingleRuns) {
    const RunResult r = plan_all({"--jobs", "3"});
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<std::vector<std::string>> together;
    for (const std::string& plg : groups) {
        EXPECT_NE(r.output.find("\n" + plg + " "), std::string::npos) << r.output;
        together.push_back(output(plg));
        EXPECT_FALSE(together.back().empty()) << plg;
    }
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 4) << r.output;
    EXPECT_GT(query_int("select count(*) from Qnd735Bdk"), 0);

    for (std::size_t g = 0; g < groups.size(); ++g) {
        RunArgs a;
        a.begin = d0;
        a.end = tools::add_days(d0, 4);
        a.jbd = "JOB-1";
        a.jbk = "KENNUNG";
        a.plg = groups[g];
        a.opt = "PLAN_OPTIM";
        const RunResult single = plan(a);
        EXPECT_EQ(single.count_prefix("-Fehler"), 0u) << single.describe();
        EXPECT_EQ(output(groups[g]), together[g]) << groups[g];
    }
}

TEST_P(PlanAll, NamedPlanGroupsOnlyAndFailuresShowInTheExitStatus) {
    const RunResult named = plan_all({"--jobs", "2", "--plan-groups", "PG2,PG9"});
    EXPECT_EQ(named.status, 1) << "PG9 does not exist";
    EXPECT_NE(named.output.find("plan group PG9 does not exist"), std::string::npos)
        << named.output;
    EXPECT_GT(query_int("select count(*) from Qnd730Bdp where BdpPlg='PG2'"), 0);
    EXPECT_EQ(query_int("select count(*) from Qnd730Bdp where BdpPlg<>'PG2'"), 0);

    const RunResult failing = plan_all({"--plan-groups", "PG1", "--planner", "/bin/false"});
    EXPECT_EQ(failing.status, 1);
    EXPECT_NE(failing.output.find("ended with status 1"), std::string::npos) << failing.output;

    const RunResult missing =
        plan_all({"--plan-groups", "PG1", "--planner", (dir() / "no-such-planner").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("could not be started"), std::string::npos) << missing.output;

    EXPECT_EQ(plan_all({"--jobs", "0"}).status, 2);
}

// A configuration file that is missing or written with another key is named
// as such, not taken for one with an empty schema name.
TEST_P(PlanAll, UnusableConfigurationFileIsNamed) {
    const std::string other_key = (dir() / "other-key.cfg").string();
    {
        std::ofstream out(other_key);
        out << tools::config_file_text({"sqlite3://db=/tmp/x.db", "planung", "planer", ""},
                                       "NOT-THE-KEY");
    }
    const struct {
        const char* name;
        std::string file;
        const char* message;
    } cases[] = {
        {"missing", (dir() / "nosuch.cfg").string(), "cannot read the configuration file"},
        {"another key", other_key, "the key is probably wrong"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"plan-all", c.file};
        const std::vector<std::string> run = run_args();
        args.insert(args.end(), run.begin(), run.end());
        const RunResult r = run_program(STAFFOMAT_ADMIN_BINARY, args, dir(), {},
                                        dir() / (std::string(c.name) + ".out"));
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.file), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("schema name"), std::string::npos) << r.output;
    }
}

STAFFOMAT_BOTH_BACKENDS(PlanAll);

}  // namespace
}  // namespace staffomat::test
