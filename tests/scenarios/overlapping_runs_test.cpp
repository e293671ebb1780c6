// Runs side by side: a plan group that a live run holds is left alone (and
// the log says whose it is), one held for a moment is waited for, a dead
// run's work mark blocks nobody, two runs
// started together on one plan group leave what one run leaves, and two runs
// drawing the same random numbers on two plan groups write each the
// proposals it writes alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "db/client.hpp"
#include "db/run_guard.hpp"
#include "other_run.hpp"
#include "plan_data.hpp"
#include "scenario.hpp"

namespace staffomat::test {
namespace {

constexpr const char* PROGRAM_END = "*** Programmende Staffomat ***";

class OverlappingRuns : public ScenarioTest {
  protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        d0 = next_monday();
        tools::PlanBuilder b = builder();
        fill_calendar(b, "K1");
        tools::add_model(b, core_model("MS", 840, 1320));
        group(b, "PG1", "E1", "P");
        group(b, "PG2", "E2", "Q");
    }

    // A plan group with one place whose late shift is over-staffed by six
    // persons and whose early shift (same staffing type) wants two.
    void group(tools::PlanBuilder& b, const std::string& plg, const std::string& eso,
               const std::string& pnr_prefix) {
        tools::PlanGroupSpec s = plan_group(plg, "K1");
        s.opl = 1;
        tools::add_plan_group(b, s);
        tools::add_place(b, eso, plg, "Station " + eso);
        tools::add_assignment(b, assignment(plg, eso, "A1"));
        tools::add_requirement(b, requirement(plg, eso, "A1", "WT", "F", 360, 840, 2, 1, 3));
        tools::add_requirement(b, requirement(plg, eso, "A1", "WT", "S", 840, 1320, 0, 0, 3));
        for (int i = 1; i <= 6; ++i) {
            const std::string pnr = pnr_prefix + std::to_string(i);
            tools::add_person(b, person(pnr, eso, "A1", tools::add_days(d0, -30)));
            for (int day = -1; day <= 5; ++day)
                tools::add_working_day(b, pnr, tools::add_days(d0, day), "MS");
        }
    }

    RunArgs args(const std::string& plg) const {
        RunArgs a;
        a.begin = d0;
        a.end = tools::add_days(d0, 4);
        a.plg = plg;
        a.opt = "PLAN_OPTIM";
        return a;
    }

    using Output = std::vector<std::string>;
    Output output(const std::string& plg, bool with_keys = true) {
        return output_rows(plg, with_keys);
    }

    std::size_t count(const std::string& sql) { return static_cast<std::size_t>(query_int(sql)); }

    // The guard of a killed run is free again once the server has noticed.
    void wait_until_free(const std::string& plg) {
        for (int i = 0; i < 100; ++i) {
            db::PlanGroupGuard probe;
            int32_t rc = 0;
            if (probe.take(plg, rc) == db::GuardState::taken) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        FAIL() << "guard of " << plg << " still held";
    }

    static void clean(const RunResult& r) {
        EXPECT_EQ(r.status, 0) << r.describe();
        EXPECT_TRUE(r.has(PROGRAM_END)) << r.describe();
        EXPECT_EQ(r.count_prefix("-Fehler"), 0u) << r.describe();
    }

    std::string d0;
};

TEST_P(OverlappingRuns, PlanGroupOfALiveRunIsLeftAloneTheOthersArePlanned) {
    exec(
        "update Qnd701Plg set PlgUsr='ANDERER', PlgBeg='2027-01-04 08:30:00' where "
        "PlgPlg='PG1'");
    OtherRun other(db_, "PG1");
    ASSERT_TRUE(other.holds());
    RunArgs all = args("00000");
    const RunResult r = plan(all, {{"STAFFOMAT_GUARD_WAIT", std::string("1")}});
    EXPECT_TRUE(
        r.has("-Fehler: Plangruppen_Bearbeiten() PLG: PG1 wird von einem anderen Lauf "
              "bearbeitet (USER: ANDERER BEGINN: 20270104083000), nicht bearbeitet!"))
        << r.describe();
    EXPECT_EQ(r.count_prefix("-Fehler"), 1u) << r.describe();
    EXPECT_EQ(count("select count(*) from Qnd730Bdp where BdpPlg='PG1'"), 0u);
    EXPECT_EQ(count("select count(*) from Qnd701Plg where PlgPlg='PG1' and PlgUsr='ANDERER'"), 1u)
        << "the live run's mark stays";
    EXPECT_GT(count("select count(*) from Qnd730Bdp where BdpPlg='PG2'"), 0u);
    EXPECT_GT(count("select count(*) from Qnd735Bdk where BdkPlg='PG2'"), 0u);

    // The other run dies: its mark is left, and blocks nobody.
    other.kill();
    wait_until_free("PG1");
    clean(plan(args("PG1")));
    EXPECT_GT(count("select count(*) from Qnd730Bdp where BdpPlg='PG1'"), 0u);
    EXPECT_EQ(count("select count(*) from Qnd701Plg where PlgPlg='PG1' and PlgUsr is null"), 1u);
}

// A guard held for a moment only - a tool asking whether a run is alive, a
// run that is just ending - delays a run that starts then; it does not make
// it skip its plan group.
TEST_P(OverlappingRuns, AGuardHeldForAMomentDelaysTheRunAndItPlansItsGroup) {
    OtherRun other(db_, "PG1");
    ASSERT_TRUE(other.holds());
    std::thread ender([&] {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        other.kill();
    });
    const RunResult r = plan(args("PG1"));
    ender.join();
    clean(r);
    EXPECT_GT(count("select count(*) from Qnd730Bdp where BdpPlg='PG1'"), 0u);
}

// A run starting while staffomat-admin marks asks whether a live run holds
// its plan group finds the guard free: the question takes nothing. strace
// holds marks for 3 s after each of its system calls on the guard file (the
// question itself), and the planner, told not to wait, starts in that window.
TEST_P(OverlappingRuns, ARunStartingWhileMarksAsksIsNotTurnedAway) {
    if (backend() != db::Backend::sqlite) GTEST_SKIP() << "a file lock to hold marks at";
    const std::filesystem::path strace = "/usr/bin/strace";
    if (!std::filesystem::exists(strace)) GTEST_SKIP() << "no strace";
    exec("update Qnd701Plg set PlgUsr='ANDERER' where PlgPlg='PG1'");
    {
        // The guard file exists, as after any earlier run.
        db::PlanGroupGuard earlier;
        int32_t rc = 0;
        ASSERT_EQ(earlier.take("PG1", rc), db::GuardState::taken);
    }
    const std::string guard = db::guard_file(db::connection()->location, "PG1");
    const std::filesystem::path trace = dir() / "marks.strace";
    const StartedProgram marks = start_program(
        strace.string(),
        {"-f", "-o", trace.string(), "-P", guard, "-e", "inject=all:delay_exit=3000000",
         STAFFOMAT_ADMIN_BINARY, "marks", db_.connect, "--schema", db_.schema},
        // In the sanitizer tree the leak check cannot run under ptrace and
        // would fail marks at its end.
        dir(), {{"ASAN_OPTIONS", std::string("detect_leaks=0")}}, dir() / "marks.out");
    // The guard file is open: the question is under way for the next 3 s.
    bool asking = false;
    for (int i = 0; i < 200 && !asking; ++i) {
        std::ifstream in(trace);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        asking = text.find(guard) != std::string::npos;
        if (!asking) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!asking) {
        const RunResult m = finish_program(marks);
        GTEST_SKIP() << "strace cannot hold marks here: " << m.output;
    }
    const RunResult r = plan(args("PG1"), {{"STAFFOMAT_GUARD_WAIT", std::string("0")}});
    const RunResult m = finish_program(marks);
    clean(r);
    EXPECT_NE(m.output.find("PG1"), std::string::npos) << m.output;
    EXPECT_GT(count("select count(*) from Qnd730Bdp where BdpPlg='PG1'"), 0u);
    EXPECT_EQ(m.status, 0) << m.output;
}

TEST_P(OverlappingRuns, TwoRunsStartedTogetherLeaveWhatOneRunLeaves) {
    const std::vector<RunResult> both = plan_together({args("PG1"), args("PG1")});
    const std::string skipped = "-Fehler: Plangruppen_Bearbeiten() PLG: PG1 wird von einem";
    // Either the second found the first at work, or it came after it.
    EXPECT_LE(both[0].count_prefix(skipped), 1u) << both[0].describe();
    EXPECT_EQ(both[0].count_prefix("-Fehler"), both[0].count_prefix(skipped)) << both[0].describe();
    EXPECT_EQ(both[0].count(PROGRAM_END), 2u) << both[0].describe();
    const Output together = output("PG1");
    EXPECT_GT(together.size(), 0u);

    clean(plan(args("PG1")));
    EXPECT_EQ(output("PG1"), together);
}

TEST_P(OverlappingRuns, SameSeedOnTwoPlanGroupsGivesEachItsOwnProposals) {
    // Both runs draw the same numbers (one seed), so they draw the same keys.
    const std::vector<RunResult> both = plan_together({args("PG1"), args("PG2")});
    for (const RunResult& r : both) clean(r);
    const Output pg1 = output("PG1", false);
    const Output pg2 = output("PG2", false);
    const std::size_t proposals = count("select count(*) from Qnd735Bdk");
    EXPECT_GT(proposals, 0u);
    EXPECT_EQ(count("select count(distinct BdkKey) from Qnd735Bdk"), proposals);
    EXPECT_EQ(count("select count(*) from Qnd735Bdk where BdkPlg='PG1'"),
              count("select count(*) from Qnd735Bdk where BdkPlg='PG2'"));

    // Each alone, one after the other, writes the same.
    clean(plan(args("PG1")));
    clean(plan(args("PG2")));
    EXPECT_EQ(output("PG1", false), pg1);
    EXPECT_EQ(output("PG2", false), pg2);
}

STAFFOMAT_BOTH_BACKENDS(OverlappingRuns);

}  // namespace
}  // namespace staffomat::test
