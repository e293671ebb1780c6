#pragma once
// Whole runs of the planner binary on a fixture database:
//
//   class MyScenario : public staffomat::test::ScenarioTest {};
//   TEST_P(MyScenario, Something) {
//       tools::PlanBuilder b = builder();   // fixture rows on the test database
//       ...                                 // every builder write is committed
//       const RunResult r = plan({.begin = d0, .end = d5});
//       EXPECT_EQ(r.status, 0);
//       EXPECT_TRUE(r.has("*** Programmende Staffomat ***"));
//       for (const Record& row : records("select ... from Qnd730Bdp order by ...")) ...
//   }
//   STAFFOMAT_BOTH_BACKENDS(MyScenario);
//
// The planner finds the database through an encrypted configuration file in
// the test database's folder, runs with that folder as its working directory,
// logs to <folder>/log and draws its random numbers from a fixed seed.

#include <array>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db_fixture.hpp"
#include "plan_builder.hpp"
#include "plan_data.hpp"

namespace staffomat::test {

// The four connection settings as a configuration file stores them.
struct ConfigValues {
    std::string net8;
    std::string schema;  // stored with one character more: the planner drops the last
    std::string login;
    std::string pass;
};

// Writes the settings as pairs of lines ("STAFFOMAT;DB;" / "<n>;<name>;<hex>",
// n = 1 NET8, 2 SCHEMA, 3 LOGIN, 4 PASS), encrypted with the configuration key.
void write_config(const std::filesystem::path& file, const ConfigValues& values);

// The settings of a test database: its connect string and schema, no login or
// password (PostgreSQL takes PGUSER and PGPASSWORD from the environment).
ConfigValues config_for(const TestDatabase& db);

// What a finished run of a program left.
struct RunResult {
    int status = -1;     // exit status; -1 when the program did not exit normally
    int signal = 0;      // the signal that ended it, if one did
    std::string log;     // what the run appended to its log file
    std::string output;  // its standard output and error (sanitizer reports land here)

    // The log lines without their time stamps, in order.
    std::vector<std::string> messages() const;
    // Whether a log line carries exactly this message.
    bool has(std::string_view message) const;
    // How many log lines carry exactly this message / begin with this text.
    std::size_t count(std::string_view message) const;
    std::size_t count_prefix(std::string_view prefix) const;
    // Everything, for a failure message.
    std::string describe() const;
};

// Environment changes of a run: a value sets the variable, nullopt removes it.
using EnvChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

// A program started and not yet waited for.
struct StartedProgram {
    int pid = -1;
    std::filesystem::path output_file;
};

// Starts program with the arguments (no shell) in workdir with the
// environment changed as given; its standard output and error go to
// output_file. finish_program waits for it.
StartedProgram start_program(const std::string& program, const std::vector<std::string>& args,
                             const std::filesystem::path& workdir, const EnvChanges& env,
                             const std::filesystem::path& output_file);
RunResult finish_program(const StartedProgram& started);

// Runs program as start_program does and waits for it.
RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& workdir, const EnvChanges& env,
                      const std::filesystem::path& output_file);

// The nine run parameters of the command line and the optional optimisation word.
struct RunArgs {
    std::string usr = "planer";
    std::string begin;
    std::string end;
    std::string plan_kind = "NEU";
    std::string jbd = "JOB-4711";
    std::string jbk = "KENNUNG-42";
    std::string plg = "00000";
    std::string eso = "00000";
    std::string esa = "00000";
    std::string opt;  // empty: no optimisation word
    std::vector<std::string> list() const;
};

// One row of a query: column name in lower case -> value as text ("" for NULL).
using Record = std::map<std::string, std::string>;

// A value of a record as a number (0 for an empty text).
long long as_int(const std::string& text);
double as_double(const std::string& text);

// 'yyyymmdd' -> 'YYYY-MM-DD', the form dates take in queries and results.
std::string iso(std::string_view yyyymmdd);

// The first Monday after today, 'yyyymmdd'.
std::string next_monday();

// Fixture rows in a few words; the fields not named keep the builder's defaults.
tools::PlanGroupSpec plan_group(const std::string& plg, const std::string& calendar,
                                std::array<int, 6> checks1 = {});
tools::AssignmentSpec assignment(const std::string& plg, const std::string& eso,
                                 const std::string& esa, int azk = 10, int rzk = 11);
tools::PersonSpec person(const std::string& pnr, const std::string& eso, const std::string& esa,
                         const std::string& from, int zrm = 1, int awp = 1,
                         const std::string& sst = "");
// A model with core time (kev..keb) or flexitime (glv..glb) and a break model.
tools::ModelSpec core_model(const std::string& num, int kev, int keb, const std::string& psm = "");
tools::ModelSpec flexi_model(const std::string& num, int glv, int glb, const std::string& psm = "");
tools::RequirementSpec requirement(const std::string& plg, const std::string& eso,
                                   const std::string& esa, const std::string& ttp,
                                   const std::string& bsz, int start_at, int end_at, int sol,
                                   int min, int max, int asw = 1);

// A calendar generous enough for every scenario: the shared calendar and the
// day types of calendar key from 40 days before today to 120 days after it.
void fill_calendar(tools::PlanBuilder& b, const std::string& key);

// The planner the scenarios run: STAFFOMAT_SCENARIO_BINARY when it is set (to
// run them against another build), else the one built with the tests.
std::string planner_binary();

class ScenarioTest : public DbTest {
  protected:
    void SetUp() override;

    // Moves the test to a fresh database of its backend whose texts sort as
    // given (the one before is dropped), connected and ready for runs.
    void start_over(Collation collation);

    // A builder on the test database's session; every insert commits.
    tools::PlanBuilder builder();

    // Runs the planner with the configuration file and the given arguments
    // after it (all nine run parameters are up to the caller), with the
    // environment changed as given on top of the log folder and seed.
    RunResult run_planner(const std::vector<std::string>& args, const EnvChanges& env = {});
    // Runs the planner for the run parameters.
    RunResult plan(const RunArgs& args, const EnvChanges& env = {});
    // Starts one planner per entry at once and waits for all; each result
    // carries the log of all of them.
    std::vector<RunResult> plan_together(const std::vector<RunArgs>& runs);

    // Every output row of a plan group (plan rows, staffing sums, error rows,
    // proposals) as "table|column=value|...", sorted, without the insert time
    // stamps and, unless asked for, without the proposal keys: what two runs
    // that planned the same must agree on.
    std::vector<std::string> output_rows(const std::string& plg, bool with_keys = false);

    // Rows of a query on the test database. Dates come back as 'YYYY-MM-DD',
    // time stamps as 'YYYY-MM-DD HH:MM:SS' on both backends.
    std::vector<Record> records(const std::string& sql);

    std::filesystem::path dir() const { return db_.dir; }
    std::filesystem::path config_file() const { return dir() / "staffomat.cfg"; }
    std::filesystem::path log_file() const;

  private:
    StartedProgram start_planner(const std::vector<std::string>& args, const EnvChanges& env = {});
    void prepare_runs();

    int runs_ = 0;
};

}  // namespace staffomat::test
