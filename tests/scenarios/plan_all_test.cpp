// staffomat-admin plan-all: one planner per plan group, several at a time,
// leaves what single runs leave; a planner that cannot be started or does
// not end normally, or a plan group it left alone, makes its exit status
// non-zero; lists that are not plan-group keys are refused; its planners
// end with it.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "config_file.hpp"
#include "other_run.hpp"
#include "plan_data.hpp"
#include "scenario.hpp"

namespace staffomat::test {
namespace {

// Runs the staffomat-admin program as a child process on a small database and judges it by exit
// status, printed lines and the rows left behind. SetUp builds one place with persons for each
// name listed here through group(), which derives place and person keys from the position in the
// list. start_plan_all puts together arguments and environment, and plan_all also waits for the
// end. Where a planner has to misbehave, fake_planner writes a shell script that is passed with
// --planner, and line_of picks one plan group's result from the output.
const std::vector<std::string> groups = {"PG1", "PG2", "PG3"};

// Whether a process runs (a zombie that nobody has reaped yet has ended).
bool process_lives(int pid) {
    // A process that has ended and been reaped has no /proc entry, so the read fails and it counts
    // as gone.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return false;
    // The stat line reads like "4711 (sleep) S 1 ...". The name in parentheses may itself hold
    // blanks or parentheses, so the search runs from the back for the last one.
    const std::size_t after_name = text.rfind(')');
    // The state letter stands two characters behind the parenthesis. Text that cannot be split
    // this way counts as a living process, so a strange line makes the caller wait on instead of
    // reporting an end that was not seen.
    return after_name == std::string::npos || after_name + 2 >= text.size() ||
           text[after_name + 2] != 'Z';
}

class PlanAll : public ScenarioTest {
  protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        // Must be set before group() is called, which dates assignments and working days from it.
        d0 = next_monday();
        tools::PlanBuilder b = builder();
        fill_calendar(b, "K1");
        // 840 to 1320 minutes is 14:00 to 22:00, exactly the band S below and wholly outside F.
        tools::add_model(b, core_model("MS", 840, 1320));
        for (std::size_t g = 0; g < groups.size(); ++g) group(b, g);
    }

    // Plan group g: one place whose late shift is over-staffed and whose
    // early shift is short, with persons of their own.
    void group(tools::PlanBuilder& b, std::size_t g) {
        const std::string plg = groups[g];
        // The index counts from 0 and the keys from 1: g = 0 gives PG1 with place E1 and persons
        // P11 to P13.
        const std::string eso = "E" + std::to_string(g + 1);
        tools::PlanGroupSpec s = plan_group(plg, "K1");
        s.opl = 1;
        tools::add_plan_group(b, s);
        tools::add_place(b, eso, plg, "Station " + eso);
        tools::add_assignment(b, assignment(plg, eso, "A1"));
        // The last three numbers are required, minimum and maximum staffing: F wants 2 within 1 to
        // 3, S wants 1 within 0 to 2.
        tools::add_requirement(b, requirement(plg, eso, "A1", "WT", "F", 360, 840, 2, 1, 3));
        tools::add_requirement(b, requirement(plg, eso, "A1", "WT", "S", 840, 1320, 1, 0, 2));
        // PG1 gets 3 persons, PG2 4 and PG3 5. Each number is above the maximum of 2 in band S,
        // and the different sizes keep the results of the groups apart.
        for (std::size_t i = 1; i <= 3 + g; ++i) {
            const std::string pnr = "P" + std::to_string(g + 1) + std::to_string(i);
            tools::add_person(b, person(pnr, eso, "A1", tools::add_days(d0, -30)));
            for (int day = -1; day <= 5; ++day)
                tools::add_working_day(b, pnr, tools::add_days(d0, day), "MS");
        }
    }

    std::vector<std::string> run_args() const {
        // The arguments are positional and follow the configuration file. The period runs from d0
        // to d0 + 4, while the working days reach one day further on both sides.
        // ThreeAtOnceEqualThreeSingleRuns sets the same period, job texts and option by hand, so a
        // change here has to be made there too.
        return {"planer", d0, tools::add_days(d0, 4), "NEU", "JOB-1", "KENNUNG", "PLAN_OPTIM"};
    }

    // Returns without waiting, which the kill test needs; whoever calls it has to pass the result
    // to finish_program.
    StartedProgram start_plan_all(const std::vector<std::string>& extra,
                                  const EnvChanges& env = {}) {
        std::vector<std::string> args{"plan-all", config_file().string()};
        const std::vector<std::string> run = run_args();
        args.insert(args.end(), run.begin(), run.end());
        args.insert(args.end(), extra.begin(), extra.end());
        // The log directory lies below dir(); the script that plays a missing plan group appends
        // to the log through this same variable.
        EnvChanges all{{"STAFFOMAT_LOG_DIR", (dir() / "log").string()},
                       {"STAFFOMAT_SEED", std::string("42")}};
        all.insert(all.end(), env.begin(), env.end());
        // Each start writes to the same output file, so one run has to be finished before the next
        // begins.
        return start_program(STAFFOMAT_ADMIN_BINARY, args, dir(), all, dir() / "plan-all.out");
    }

    RunResult plan_all(const std::vector<std::string>& extra, const EnvChanges& env = {}) {
        return finish_program(start_plan_all(extra, env));
    }

    // The result line of a plan group.
    static std::string line_of(const RunResult& r, const std::string& plg) {
        // The leading line break ties the match to the start of a line, so a key named inside
        // another message is not taken. It also means that some line has to stand before the first
        // result. Without a match the result is empty.
        const std::size_t at = r.output.find("\n" + plg + " ");
        if (at == std::string::npos) return {};
        return r.output.substr(at + 1, r.output.find('\n', at + 1) - at - 1);
    }

    // A planner that only writes its process id beside the database and
    // sleeps: what plan-all does with planners that do nothing or run long.
    std::string fake_planner(const std::string& name, const std::string& body) {
        const std::filesystem::path script = dir() / name;
        // The stream is a temporary and closes at the end of this statement. The script must be
        // complete and closed before it is started, because Linux refuses to execute a file that
        // is still open for writing.
        std::ofstream(script) << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        return script.string();
    }

    std::vector<std::string> output(const std::string& plg) { return output_rows(plg); }

    // First day of the planning period; all dates in the plan data and in the arguments are
    // counted from it.
    std::string d0;
};

// The joint run comes first and its rows are kept in together, in the order of groups. Each single
// run then plans its group again in the same database and has to arrive at the same rows.
TEST_P(PlanAll, ThreeAtOnceEqualThreeSingleRuns) {
    const RunResult r = plan_all({"--jobs", "3"});
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<std::vector<std::string>> together;
    for (const std::string& plg : groups) {
        EXPECT_NE(r.output.find("\n" + plg + " "), std::string::npos) << r.output;
        together.push_back(output(plg));
        // Without this check, two runs that both planned nothing would compare as equal.
        EXPECT_FALSE(together.back().empty()) << plg;
    }
    // Three result lines and the one line before them make four; any additional message would
    // raise the count.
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

// The calls share one database, so the row counts for PG2 are taken before the later calls with
// unusable planners.
TEST_P(PlanAll, NamedPlanGroupsOnlyAndFailuresShowInTheExitStatus) {
    const RunResult named = plan_all({"--jobs", "2", "--plan-groups", "PG2,PG9"});
    EXPECT_EQ(named.status, 1) << "PG9 does not exist";
    EXPECT_NE(named.output.find("plan group PG9 does not exist"), std::string::npos)
        << named.output;
    // The unknown PG9 turns the status to 1 but does not keep PG2 from being planned.
    EXPECT_GT(query_int("select count(*) from Qnd730Bdp where BdpPlg='PG2'"), 0);
    EXPECT_EQ(query_int("select count(*) from Qnd730Bdp where BdpPlg<>'PG2'"), 0);

    // /bin/false starts properly and ends with status 1, which is a different message from a
    // program that cannot be started at all.
    const RunResult failing = plan_all({"--plan-groups", "PG1", "--planner", "/bin/false"});
    EXPECT_EQ(failing.status, 1);
    EXPECT_NE(failing.output.find("ended with status 1"), std::string::npos) << failing.output;

    const RunResult missing =
        plan_all({"--plan-groups", "PG1", "--planner", (dir() / "no-such-planner").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("could not be started"), std::string::npos) << missing.output;

    // Status 2 stands for arguments that are refused, status 1 for runs that failed.
    EXPECT_EQ(plan_all({"--jobs", "0"}).status, 2);
}

// Entries of --plan-groups that are not one plan-group key: the planner
// would plan every group, another group, or a group twice.
TEST_P(PlanAll, ListsThatAreNotSinglePlanGroupKeysAreRefusedBeforeAnythingStarts) {
    // Each message is a piece of the expected text, cut off where the wording goes on. The entry
    // 000001 is also longer than five characters, yet the reason expected is the one for 00000, so
    // that test has to come before the length test.
    const struct Case {
        const char* name;
        std::string list;
        std::string message;
    } cases[] = {
        {"all groups", "00000", "\"00000\" is not one plan-group key (00000 means every"},
        {"all groups behind", "PG1,000001", "\"000001\" is not one plan-group key (00000"},
        {"blank", "D2 X", "\"D2 X\" is not one plan-group key (a blank or control"},
        {"tab", "PG1\t", "is not one plan-group key (a blank or control"},
        {"empty", "", "\"\" is not one plan-group key (an empty name)"},
        {"commas only", ",", "\"\" is not one plan-group key (an empty name)"},
        {"empty entry", "PG1,,PG2", "\"\" is not one plan-group key (an empty name)"},
        {"twice", "PG1,PG2,PG1", "\"PG1\" is not one plan-group key (named twice)"},
        {"too long", "PG1XYZ", "\"PG1XYZ\" is not one plan-group key (longer than 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = plan_all({"--plan-groups", c.list});
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("nothing started"), std::string::npos) << r.output;
    }
    // Counted once after all the cases: neither a plan row nor a planning stamp may have come from
    // any of them.
    EXPECT_EQ(query_int("select count(*) from Qnd730Bdp"), 0);
    EXPECT_EQ(query_int("select count(*) from Qnd701Plg where PlgPdt is not null"), 0);
}

// The planner always ends with status 0: plan-all reads the log and the
// plan group's row to say what it did.
TEST_P(PlanAll, PlanGroupsThePlannerLeftAloneAreNotReportedOk) {
    // The other run has to hold PG2 before plan-all starts, and keeps it until kill() below.
    OtherRun other(db_, "PG2");
    ASSERT_TRUE(other.holds());
    const RunResult held = plan_all({"--jobs", "3"}, {{"STAFFOMAT_GUARD_WAIT", std::string("0")}});
    EXPECT_EQ(held.status, 1) << held.output;
    EXPECT_NE(line_of(held, "PG2").find("skipped: another run holds it"), std::string::npos)
        << held.output;
    for (const std::string plg : {"PG1", "PG3"}) {
        const std::string line = line_of(held, plg);
        // The status has to end the line, so the last four characters are compared: two blanks and
        // "ok".
        EXPECT_EQ(line.substr(line.size() - 4), "  ok") << held.output;
    }
    EXPECT_EQ(query_int("select count(*) from Qnd730Bdp where BdpPlg='PG2'"), 0);
    // Lets go of PG2, so that the next result for it cannot come from the hold.
    other.kill();

    // A planner that ends at once, having planned nothing.
    const std::string idle = fake_planner("idle-planner", "exit 0");
    // PG1 already has rows and a stamp from the run above, PG2 has none. Both must get the same
    // answer, which plan-all can only give by telling old results from those of its own planner.
    const RunResult nothing = plan_all({"--plan-groups", "PG1,PG2", "--planner", idle});
    EXPECT_EQ(nothing.status, 1) << nothing.output;
    EXPECT_NE(line_of(nothing, "PG2").find("not planned (see the log)"), std::string::npos)
        << nothing.output;
    EXPECT_NE(line_of(nothing, "PG1").find("not planned (see the log)"), std::string::npos)
        << "planned before, not by this run: " << nothing.output;

    // A plan group gone between the check and its planner.
    const std::string deleting = fake_planner(
        "not-found-planner",
        "echo \"2027-01-04 08:30:00  -Fehler: Plangruppen_Ermitteln->Plg_PKey_Read() RC: 1403! "
        "PLG: $8\" >> \"$STAFFOMAT_LOG_DIR/staffomat_" +
            db_.schema + ".log\"");
    // The script deletes nothing: it only appends the log line of a failed read, with its eighth
    // argument as the plan group. A change in the planner's argument order or in that log text has
    // to be followed in the script.
    const RunResult gone = plan_all({"--plan-groups", "PG3", "--planner", deleting});
    EXPECT_EQ(gone.status, 1) << gone.output;
    EXPECT_NE(line_of(gone, "PG3").find("skipped: plan group not found"), std::string::npos)
        << gone.output;
}

// Killed with SIGKILL, plan-all takes its planners with it: none plans on
// unwatched, and a rerun meets none.
TEST_P(PlanAll, PlannersEndWithPlanAllEvenAfterKillMinusNine) {
    // The process id goes to a temporary file that is then renamed, so the waiting loop cannot
    // read a half-written number. With exec, sleep takes over the shell's process, and the id
    // written stays the one to watch.
    const std::string slow = fake_planner(
        "slow-planner", "echo $$ > \"" + (dir() / "planner.pid").string() + ".tmp\"; mv \"" +
                            (dir() / "planner.pid").string() + ".tmp\" \"" +
                            (dir() / "planner.pid").string() + "\"; exec sleep 60");
    const StartedProgram started = start_plan_all({"--plan-groups", "PG1", "--planner", slow});
    const std::filesystem::path pid_file = dir() / "planner.pid";
    // Waits at most 200 times 50 ms, 10 seconds, for the planner to be running.
    for (int i = 0; i < 200 && !std::filesystem::exists(pid_file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(std::filesystem::exists(pid_file));
    int planner = 0;
    std::ifstream(pid_file) >> planner;
    // The id is passed to kill() further down, where 0 or a negative number would address a whole
    // process group.
    ASSERT_GT(planner, 0);
    ::kill(started.pid, SIGKILL);
    const RunResult killed = finish_program(started);
    EXPECT_EQ(killed.signal, SIGKILL);
    bool gone = false;
    // The planner's end may come a little after that of plan-all, so it gets up to 10 seconds as
    // well.
    for (int i = 0; i < 200 && !gone; ++i) {
        gone = !process_lives(planner);
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(gone) << "planner " << planner << " runs on";
    // Keeps a failed test from leaving the sleeping process behind for the rest of its 60 seconds.
    if (!gone) ::kill(planner, SIGKILL);
}

// A configuration file that is missing or written with another key is named
// as such, not taken for one with an empty schema name.
TEST_P(PlanAll, UnusableConfigurationFileIsNamed) {
    const std::string other_key = (dir() / "other-key.cfg").string();
    {
        // The enclosing block closes the stream, so the file is fully written before the program
        // reads it.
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
        // Calls the program directly, since plan_all() puts in the fixture's own configuration
        // file.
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
