// staffomat-bench: the planner's benchmark. See bench/README.md.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench_database.hpp"
#include "bench_options.hpp"
#include "bench_report.hpp"
#include "db/session.hpp"
#include "parallel_runs.hpp"
#include "plan_builder.hpp"
#include "planner_run.hpp"
#include "quality_run.hpp"
#include "report_run.hpp"
#include "server_durability.hpp"
#include "write_floor.hpp"

namespace staffomat::bench {

namespace {

// The profiler is attached through the environment of the planner's call alone, so the benchmark
// itself runs without it. The profile goes into the measurement's own folder, where repeated runs
// do not overwrite each other's.
PlannerCall planner_call(const BenchOptions& o, const BenchDatabase& db, const DemoFacts& demo) {
    PlannerCall call = optimising_call(o.planner, db.dir, demo.first_day, demo.last_day, o.seed);
    if (o.profile) {
        call.env.emplace_back("LD_PRELOAD", o.profile_lib);
        call.env.emplace_back("STAFFOMAT_PROFILE_FILE", db.dir + "/profile.txt");
    }
    return call;
}

// After the run: what the planner wrote, then the floors on the same rows.
void measure_output(const BenchOptions& o, const BenchDatabase& db, Measurement& m) {
    // fill_demo has closed its session by now, so the counts need a new one. It is closed on the
    // error path too, because the next measurement connects again.
    connect_to(db);
    try {
        m.out = count_output(m.demo.first_day, m.demo.last_day);
        // Without output rows there is nothing to compare with; has_floors then stays false and
        // the report prints dashes instead of figures.
        if (o.floors && m.out.total() > 0) {
            std::fprintf(stderr, "   floors on %ld rows\n", m.out.total());
            m.floor = measure_floors(db.backend);
            m.has_floors = true;
        }
    } catch (...) {
        db_disconnect();
        throw;
    }
    db_disconnect();
}

void run_planner_on(const BenchOptions& o, const BenchDatabase& db, Measurement& m) {
    // The configuration file has to be in place before the planner starts, since it carries the
    // connect string and the schema.
    write_run_config(db);
    std::fprintf(stderr, "   planner, %s to %s\n", m.demo.first_day.c_str(),
                 m.demo.last_day.c_str());
    m.run = run_planner(planner_call(o, db, m.demo));
    if (m.run.exit_status != 0)
        throw std::runtime_error("the planner ended with status " +
                                 std::to_string(m.run.exit_status));
}

// The steps depend on each other: fill_demo yields the plan period, which the planner, the row
// counts and the report all take from m.demo. Exceptions pass through to measure, which records
// them as the measurement's error.
void measure_on(const BenchOptions& o, BenchDatabase& db, Measurement& m) {
    tools::DemoOptions demo;
    demo.persons = m.persons;
    demo.places = m.places;
    demo.kinds = m.kinds;
    demo.weeks = m.weeks;
    demo.seed = o.seed;
    // The plan starts from the current date, so the same seed need not give the same plan on
    // another day.
    demo.first_day = tools::today();
    std::fprintf(stderr, "   demo plan: %d persons, %d places, %d kinds\n", m.persons, m.places,
                 m.kinds);
    m.demo = fill_demo(db, demo);
    run_planner_on(o, db, m);
    measure_output(o, db, m);
    // Exit status 0 is not enough: a run without rows in Qnd730Bdp counts as failed, and the
    // report step below is then skipped.
    if (m.out.bdp == 0) m.error = "the planner wrote no plan rows (see " + db.dir + "/log)";
    if (o.report && m.error.empty()) {
        std::fprintf(stderr, "   plan report\n");
        // The page is the same on both backends: Chromium renders the SQLite one.
        const ReportCall call{o.admin, o.chromium.empty() ? find_chromium() : o.chromium,
                              db.backend == db::Backend::sqlite};
        // An error that comes back in m.report is printed but leaves m.error empty, so the
        // planner's figures still count.
        m.report = measure_report(call, db, m.demo, "DEMO");
        if (!m.report.error.empty())
            std::fprintf(stderr, "   report: %s\n", m.report.error.c_str());
    }
}

Measurement measure(const BenchOptions& o, const std::string& work, int persons, BenchBackend b,
                    int run_number) {
    Measurement m;
    m.persons = persons;
    m.places = places_for(persons);
    m.kinds = o.kinds;
    m.weeks = o.weeks;
    m.backend = b;
    // Repeated runs get folders and databases of their own: "-2", "-3", ...
    const std::string run_suffix = run_number > 1 ? "-" + std::to_string(run_number) : "";
    // For example 1000-sqlite for the first run and 1000-sqlite-2 for the second.
    const std::string dir =
        work + "/" + std::to_string(persons) + "-" + backend_name(b) + run_suffix;
    std::fprintf(stderr, "== %d persons on %s (%s)\n", persons, backend_name(b), dir.c_str());
    BenchDatabase db;
    try {
        // The server flushes every commit from the demo plan to the report.
        std::optional<DurableServer> durable;
        if (b == BenchBackend::postgresql_durable) durable.emplace();
        if (b != BenchBackend::sqlite) m.server = durability_settings();
        std::filesystem::create_directories(dir + "/log");
        // The process id keeps benchmarks running at the same time on one server apart. The name
        // goes unquoted into the SQL, which rules out the hyphen of backend_name, hence
        // "_durable": process 4711 gets staffomat_bench_4711_1000_durable_2 for its second durable
        // run with 1,000 persons.
        db = create_database(database_backend(b), dir,
                             "staffomat_bench_" + std::to_string(::getpid()) + "_" +
                                 std::to_string(persons) +
                                 (b == BenchBackend::postgresql_durable ? "_durable" : "") +
                                 (run_number > 1 ? "_" + std::to_string(run_number) : ""));
        measure_on(o, db, m);
    } catch (const std::exception& e) {
        m.error = e.what();
        std::fprintf(stderr, "   failed: %s\n", e.what());
    }
    if (m.error.empty())
        std::fprintf(
            stderr,
            "   planner %.2f s (CPU %.2f s), peak %.1f MB, %ld rows; floors %.2f s / %.2f s\n",
            m.run.wall_s, m.run.cpu_s, static_cast<double>(m.run.max_rss_kb) / 1024.0,
            m.out.total(), m.floor.bulk_s, m.floor.pattern_s);
    if (!o.keep) {
        try {
            // If create_database threw, db still has an empty pg_dbname and this does nothing. A
            // failed drop is just reported, so that the finished measurement is not lost.
            drop_database(db);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "   database not dropped: %s\n", e.what());
        }
    }
    return m;
}

// Sorts a copy, so the caller's vector keeps the order of the runs. {3, 1, 2} gives 2 and {4, 1,
// 3, 2} gives 2.5. v must not be empty, which the lower limit of 1 for --repeat ensures.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// The measurement of repeated runs: the run of the median planner time with
// the medians of the times and the highest peak memory. A failed run stands
// for all.
Measurement median_of(std::vector<Measurement> runs) {
    for (const Measurement& m : runs)
        if (!m.error.empty()) return m;
    std::vector<double> wall, cpu, bulk, pattern;
    long peak = 0;
    for (const Measurement& m : runs) {
        wall.push_back(m.run.wall_s);
        cpu.push_back(m.run.cpu_s);
        bulk.push_back(m.floor.bulk_s);
        pattern.push_back(m.floor.pattern_s);
        peak = std::max(peak, m.run.max_rss_kb);
    }
    // Sorting pointers finds the middle run without moving the measurements themselves.
    std::vector<Measurement*> by_wall;
    by_wall.reserve(runs.size());
    for (Measurement& m : runs) by_wall.push_back(&m);
    std::sort(by_wall.begin(), by_wall.end(), [](const Measurement* a, const Measurement* b) {
        return a->run.wall_s < b->run.wall_s;
    });
    // With an even number of runs this is the slower of the middle two. For runs of 10 s and 12 s
    // the row counts, statements and report figures come from the 12 s run, while wall_s becomes
    // 11 s.
    Measurement m = *by_wall[by_wall.size() / 2];
    m.run.wall_s = median(wall);
    m.run.cpu_s = median(cpu);
    m.floor.bulk_s = median(bulk);
    m.floor.pattern_s = median(pattern);
    m.run.max_rss_kb = peak;
    // Left empty for a single run; the report lists the runs behind a median from two upwards.
    if (runs.size() > 1) m.planner_runs = wall;
    return m;
}

int run(const BenchOptions& o) {
    const std::string work = o.work_dir.empty() ? make_work_dir("staffomat-bench") : o.work_dir;
    std::filesystem::create_directories(work);
    // plan-all replaces the measurements below, and its return code becomes the exit status.
    if (o.plan_groups > 0) {
        const int rc = run_parallel(o, work);
        leave_work_dir(work, o.keep, !o.work_dir.empty());
        return rc;
    }
    std::vector<Measurement> ms;
    for (const int persons : o.sizes)
        for (const BenchBackend b : o.backends) {
            std::vector<Measurement> runs;
            for (int n = 1; n <= o.repeat; ++n) runs.push_back(measure(o, work, persons, b, n));
            ms.push_back(median_of(std::move(runs)));
        }
    // Printed after the last measurement, with failed ones as rows of their own. Progress goes to
    // stderr, so stdout can be redirected to get the bare tables.
    put_table(markdown_report(ms), o.out);
    leave_work_dir(work, o.keep, !o.work_dir.empty());
    for (const auto& m : ms)
        if (!m.error.empty()) return 1;
    return 0;
}

}  // namespace

}  // namespace staffomat::bench

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "quality")
        return staffomat::bench::run_quality(argc - 1, argv + 1, STAFFOMAT_PLANNER_PATH);
    staffomat::bench::BenchOptions o;
    // The built-in paths are set before parsing so that --planner, --profile-lib and --admin can
    // override them.
    o.planner = STAFFOMAT_PLANNER_PATH;
    o.profile_lib = STAFFOMAT_PROFILE_LIB;
    o.admin = STAFFOMAT_ADMIN_PATH;
    const int parsed = staffomat::bench::parse_options(argc, argv, o);
    // --help (1) exits with 0 and a usage error with 2; 1 is left for a failed benchmark.
    if (parsed != 0) return parsed == 1 ? 0 : 2;
    try {
        return staffomat::bench::run(o);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "staffomat-bench: %s\n", e.what());
        return 1;
    }
}
