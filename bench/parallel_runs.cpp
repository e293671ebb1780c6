/*
 * Measures plan-all once for each pair of backend and number of jobs. Each measurement gets its
 * own folder and database, filled with a demo plan from the same options and seed, then runs
 * staffomat-admin as a child process and counts the rows and failure lines it left. A failed
 * measurement keeps its error text and the next one still runs, so the table shows successes and
 * failures together. The exit code is settled only after the table is printed and written.
 */
#include "parallel_runs.hpp"

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench_database.hpp"
#include "config_file.hpp"
#include "db/session.hpp"
#include "planner_run.hpp"
#include "server_durability.hpp"

namespace staffomat::bench {

namespace {

struct ParallelMeasurement {
    BenchBackend backend = BenchBackend::sqlite;
    int jobs = 1;
    PlannerRun run;
    OutputCounts out;
    long failure_lines = 0;  // "-Fehler" lines in the log
    std::string error;
};

// staffomat-admin beside the planner.
std::string admin_binary(const std::string& planner) {
    return (std::filesystem::path(planner).parent_path() / "staffomat-admin").string();
}

// Reads each entry of the log folder line by line and counts a line once, however often the mark
// stands in it. A folder that cannot be opened gives 0 through ec instead of an exception, so 0
// alone does not prove that logs were there.
long failure_lines(const std::string& log_dir) {
    long n = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(log_dir, ec)) {
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);)
            n += line.find("  -Fehler") != std::string::npos ? 1 : 0;
    }
    return n;
}

// Writes the configuration first, because the child finds its database through staffomat.cfg in
// db.dir. The child has ended before this process connects to count the rows. Any failure is
// thrown to measure(), which turns it into m.error.
void plan_all_on(const BenchOptions& o, const BenchDatabase& db, const DemoFacts& demo,
                 ParallelMeasurement& m) {
    if (tools::write_config_file(db.dir + "/staffomat.cfg", {db.connect, db.schema, "", ""}) != 0)
        throw std::runtime_error("cannot write the configuration file");
    PlannerCall call;
    call.planner = admin_binary(o.planner);
    call.command = "plan-all";
    call.dir = db.dir;
    call.args = {"bench",      demo.first_day, demo.last_day,         "NEU", "BENCH", "RUN1",
                 "PLAN_OPTIM", "--jobs",       std::to_string(m.jobs)};
    call.env = {{"STAFFOMAT_SEED", std::to_string(o.seed)}};
    std::fprintf(stderr, "   plan-all --jobs %d\n", m.jobs);
    m.run = run_planner(call);
    // A run that ended badly is not counted: its rows and failure lines stay 0 and the table shows
    // the error instead.
    if (m.run.exit_status != 0)
        throw std::runtime_error("plan-all ended with status " + std::to_string(m.run.exit_status));
    connect_to(db);
    try {
        m.out = count_output(demo.first_day, demo.last_day);
    } catch (...) {
        // The connection is closed on this path too, since measure() goes on to drop the database
        // after an error.
        db_disconnect();
        throw;
    }
    db_disconnect();
    m.failure_lines = failure_lines(db.dir + "/log");
}

ParallelMeasurement measure(const BenchOptions& o, const std::string& work, BenchBackend b,
                            int jobs) {
    ParallelMeasurement m;
    m.backend = b;
    m.jobs = jobs;
    // Only the first of the sizes is used here, as the size of each plan group; the list must not
    // be empty.
    const int persons = o.sizes.front();
    const std::string dir = work + "/groups-" + std::to_string(o.plan_groups) + "x" +
                            std::to_string(persons) + "-" + backend_name(b) + "-jobs" +
                            std::to_string(jobs);
    std::fprintf(stderr, "== %d plan groups of %d persons on %s, %d at a time\n", o.plan_groups,
                 persons, backend_name(b), jobs);
    BenchDatabase db;
    try {
        // Declared inside the try block, so it lives through the filling and the planning and ends
        // before the database is dropped.
        std::optional<DurableServer> durable;
        if (b == BenchBackend::postgresql_durable) durable.emplace();
        std::filesystem::create_directories(dir + "/log");
        // Process id, number of jobs and the durable suffix keep the names apart, both between
        // measurements of this run and from another benchmark running at the same time.
        db = create_database(database_backend(b), dir,
                             "staffomat_bench_" + std::to_string(::getpid()) + "_jobs" +
                                 std::to_string(jobs) +
                                 (b == BenchBackend::postgresql_durable ? "_durable" : ""));
        tools::DemoOptions demo;
        demo.persons = persons;
        demo.places = places_for(persons);
        demo.kinds = o.kinds;
        demo.weeks = o.weeks;
        demo.seed = o.seed;
        demo.plan_groups = o.plan_groups;
        demo.first_day = tools::today();
        plan_all_on(o, db, fill_demo(db, demo), m);
        std::fprintf(stderr, "   %.2f s, %ld rows, %ld failure lines\n", m.run.wall_s,
                     m.out.total(), m.failure_lines);
    } catch (const std::exception& e) {
        m.error = e.what();
        std::fprintf(stderr, "   failed: %s\n", e.what());
    }
    // Reached after a failed measurement as well. An error while dropping is only printed; it does
    // not touch m.error and so does not change the exit code.
    if (!o.keep) {
        try {
            drop_database(db);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "   database not dropped: %s\n", e.what());
        }
    }
    return m;
}

std::string table(const BenchOptions& o, const std::vector<ParallelMeasurement>& ms) {
    std::ostringstream t;
    t << "plan-all: " << o.plan_groups << " plan groups of " << o.sizes.front() << " persons, "
      << o.weeks << " weeks, PLAN_OPTIM\n\n"
      << "| backend | jobs | wall s | CPU s | speed-up | rows | failure lines |\n"
      << "|---|---:|---:|---:|---:|---:|---:|\n";
    for (const ParallelMeasurement& m : ms) {
        if (!m.error.empty()) {
            // The message takes the wall-time column and four empty cells follow, which keeps the
            // row at seven columns.
            t << "| " << backend_name(m.backend) << " | " << m.jobs << " | failed: " << m.error
              << " | | | | |\n";
            continue;
        }
        // The speed-up is measured against the first successful run on the same backend, in the
        // order the jobs were given. With 40 s for the first and 10 s for this one it is 4.00 x.
        // If the first run failed, the next good one becomes the base and shows 1.00 x.
        double first = 0.0;
        for (const ParallelMeasurement& f : ms)
            if (f.backend == m.backend && f.error.empty()) {
                first = f.run.wall_s;
                break;
            }
        char line[256];
        std::snprintf(line, sizeof line, "| %s | %d | %.2f | %.2f | %.2f x | %ld | %ld |\n",
                      backend_name(m.backend), m.jobs, m.run.wall_s, m.run.cpu_s,
                      m.run.wall_s > 0 ? first / m.run.wall_s : 0.0, m.out.total(),
                      m.failure_lines);
        t << line;
    }
    return t.str();
}

}  // namespace

int run_parallel(const BenchOptions& o, const std::string& work) {
    std::vector<ParallelMeasurement> ms;
    for (const BenchBackend b : o.backends)
        for (const int jobs : o.jobs) ms.push_back(measure(o, work, b, jobs));
    const std::string report = table(o, ms);
    std::fputs(report.c_str(), stdout);
    if (!o.out.empty()) std::ofstream(o.out) << report;
    // One failed measurement is enough for exit code 1, even when the others succeeded.
    for (const auto& m : ms)
        if (!m.error.empty()) return 1;
    return 0;
}

}  // namespace staffomat::bench
