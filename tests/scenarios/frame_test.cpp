// The run frame seen from outside: what the planner logs and leaves when it
// cannot connect, has too few arguments, is given a period in the past or an
// unknown plan group. It always ends with exit status 0.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "plan_data.hpp"
#include "scenario.hpp"
#include "temp_dir.hpp"

namespace staffomat::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* START = "*** Programmstart Staffomat ***";
constexpr const char* PROGRAM_END = "*** Programmende Staffomat ***";
constexpr const char* CONNECT_ERROR =
    "-Fehler: Main()->dbConnect() Fehlerhafter Connect mit der DB! RC: ";
constexpr const char* ARGUMENT_COUNT_ERROR =
    "-Fehler: Main() Mindestanzahl Parameter(10) unterschritten!";
constexpr const char* PERIOD_ERROR =
    "-Fehler: Main()->Planzeitraum_OK(): Planbeginn/-Ende unzulaessig!";

// No configuration file, no arguments: the settings stay empty, the connect
// fails and the log goes to the default folder under the empty schema name.
TEST(FrameScenario, WithoutArgumentsLogsTheConnectFailureOnly) {
    TempDir tmp("staffomat-frame");
    const fs::path work = tmp / "work";
    const fs::path logdir = tmp / "zentavola_php" / "log";
    fs::create_directories(work);
    fs::create_directories(logdir);

    RunResult r = run_program(planner_binary(), {}, work, {{"STAFFOMAT_LOG_DIR", std::nullopt}},
                              tmp / "planner.out");
    r.log = read_file(logdir / "staffomat_.log");

    EXPECT_EQ(r.status, 0) << r.describe();
    const std::vector<std::string> m = r.messages();
    ASSERT_EQ(m.size(), 2u) << r.describe();
    EXPECT_EQ(m[0], START);
    EXPECT_EQ(m[1].rfind(CONNECT_ERROR, 0), 0u) << m[1];
    EXPECT_LT(as_int(m[1].substr(std::string(CONNECT_ERROR).size())), 0) << m[1];
    EXPECT_EQ(r.count_prefix(ARGUMENT_COUNT_ERROR), 0u);
    EXPECT_FALSE(r.has(PROGRAM_END));
    EXPECT_TRUE(fs::is_empty(work)) << "the planner left files in its working folder";
}

// A log folder that does not exist: the run says once on standard error
// where its log should have gone, and still exits 0.
TEST(FrameScenario, MissingLogFolderIsNamedOnce) {
    TempDir tmp("staffomat-frame");
    const fs::path work = tmp / "work";
    fs::create_directories(work);
    const fs::path missing = tmp / "no-such-folder";
    const RunResult r = run_program(planner_binary(), {}, work,
                                    {{"STAFFOMAT_LOG_DIR", missing.string()}}, tmp / "planner.out");
    EXPECT_EQ(r.status, 0) << r.describe();
    const std::string line = "cannot open the log file " + (missing / "staffomat_.log").string();
    const std::size_t first = r.output.find(line);
    ASSERT_NE(first, std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(line, first + 1), std::string::npos) << "once: " << r.output;
    EXPECT_FALSE(fs::exists(missing));
}

class FrameScenario : public ScenarioTest {
  protected:
    // A plan group that a run would plan: one place, kind, person and band.
    void build_small_plan(const std::string& d0) {
        tools::PlanBuilder b = builder();
        fill_calendar(b, "K1");
        tools::add_plan_group(b, plan_group("PG1", "K1"));
        tools::add_place(b, "E1", "PG1", "Station");
        tools::add_assignment(b, assignment("PG1", "E1", "A1"));
        tools::add_model(b, core_model("MK", 360, 840));
        tools::add_person(b, person("P01", "E1", "A1", tools::add_days(d0, -30)));
        for (int i = -2; i <= 4; ++i)
            tools::add_working_day(b, "P01", tools::add_days(d0, i), "MK");
        tools::add_requirement(b, requirement("PG1", "E1", "A1", "WT", "F", 360, 840, 1, 0, 2));
    }

    // Nothing of a plan: no rows, no marks on the plan group, no error rows.
    void expect_nothing_planned() {
        EXPECT_EQ(query_int("select count(*) from Qnd730Bdp"), 0);
        EXPECT_EQ(query_int("select count(*) from Qnd725Bsm"), 0);
        EXPECT_EQ(query_int("select count(*) from Qnd746Err"), 0);
        EXPECT_EQ(query_int("select count(*) from Qnd701Plg where PlgUsr is not null"
                            " or PlgBeg is not null or PlgPlr is not null"),
                  0);
    }
};

// The configuration file and eight run parameters: nine arguments after the
// program name, one too few. The connect comes first and succeeds.
TEST_P(FrameScenario, NineArgumentsLogTheArgumentCount) {
    build_small_plan(next_monday());
    RunArgs a;
    a.begin = next_monday();
    a.end = next_monday();
    std::vector<std::string> args = a.list();
    args.pop_back();  // no kind of deployment
    const RunResult r = run_planner(args);

    EXPECT_EQ(r.status, 0) << r.describe();
    EXPECT_EQ(r.messages(),
              (std::vector<std::string>{START, std::string(ARGUMENT_COUNT_ERROR) + " Anzahl: 10 "}))
        << r.describe();
    expect_nothing_planned();
}

// Periods that begin or end before today, or end before they begin, are
// refused: the period line, the end line, and nothing planned.
TEST_P(FrameScenario, PeriodInThePastIsRefused) {
    const std::string today = tools::today();
    const std::string d0 = next_monday();
    build_small_plan(d0);
    struct Case {
        const char* name;
        std::string begin, end;
    };
    const Case all_cases[] = {
        {"begin yesterday", tools::add_days(today, -1), tools::add_days(today, 3)},
        {"end yesterday", "00000000", tools::add_days(today, -1)},
        {"end before begin", tools::add_days(today, 2), tools::add_days(today, 1)},
        {"empty begin", "", tools::add_days(today, 1)},
    };
    for (const Case& f : all_cases) {
        SCOPED_TRACE(f.name);
        RunArgs a;
        a.begin = f.begin;
        a.end = f.end;
        const RunResult r = plan(a);
        EXPECT_EQ(r.status, 0) << r.describe();
        EXPECT_EQ(r.messages(), (std::vector<std::string>{START, PERIOD_ERROR, PROGRAM_END}))
            << r.describe();
        expect_nothing_planned();
    }
}

// A plan group named on the command line that does not exist: one log line,
// nothing planned, the run ends normally.
TEST_P(FrameScenario, UnknownPlanGroupIsLoggedAndNothingPlanned) {
    const std::string d0 = next_monday();
    build_small_plan(d0);
    RunArgs a;
    a.begin = d0;
    a.end = tools::add_days(d0, 2);
    a.plg = "NIX";
    const RunResult r = plan(a);
    EXPECT_EQ(r.status, 0) << r.describe();
    EXPECT_EQ(r.messages(),
              (std::vector<std::string>{
                  START, "-Fehler: Plangruppen_Ermitteln->Plg_PKey_Read() RC: 1403! PLG: NIX",
                  PROGRAM_END}))
        << r.describe();
    expect_nothing_planned();
}

STAFFOMAT_BOTH_BACKENDS(FrameScenario);

}  // namespace
}  // namespace staffomat::test
