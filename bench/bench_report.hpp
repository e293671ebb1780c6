#pragma once
// The benchmark's figures as markdown: the table per size and backend, the
// details behind it, and the targets met or missed.

#include <string>
#include <vector>

#include "bench_database.hpp"
#include "bench_options.hpp"
#include "planner_run.hpp"
#include "report_run.hpp"
#include "write_floor.hpp"

namespace staffomat::bench {

struct Measurement {
    int persons = 0, places = 0, kinds = 0, weeks = 0;
    BenchBackend backend = BenchBackend::sqlite;
    std::string server;  // PostgreSQL: its durability settings during the run
    DemoFacts demo;
    PlannerRun run;
    OutputCounts out;
    bool has_floors = false;
    FloorResult floor;
    ReportRun report;                  // the plan report of the run's plan
    std::string error;                 // the measurement failed: what happened
    std::vector<double> planner_runs;  // with --repeat: each run's planner time, in order
};

// The whole report: figures, details, targets.
std::string markdown_report(const std::vector<Measurement>& ms);

}  // namespace staffomat::bench
