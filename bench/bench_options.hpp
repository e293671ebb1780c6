#pragma once
// The command line of staffomat-bench.

#include <cstdint>
#include <string>
#include <vector>

#include "db/dialect.hpp"

namespace staffomat::bench {

// What a measurement runs on: SQLite, or the PostgreSQL server as it was
// started (bench/run's throwaway server flushes nothing), or the same server
// with its default durability, every commit flushed, as sites run it.
enum class BenchBackend { sqlite, postgresql, postgresql_durable };

db::Backend database_backend(BenchBackend b);
const char* backend_name(BenchBackend b);

struct BenchOptions {
    std::vector<int> sizes{100, 1000, 5000};  // persons
    std::vector<BenchBackend> backends{BenchBackend::sqlite, BenchBackend::postgresql,
                                       BenchBackend::postgresql_durable};
    int weeks = 4;
    int kinds = 2;
    uint32_t seed = 1;               // the demo data's and the planner's
    std::string out;                 // markdown table, when given
    std::string planner;             // the planner binary
    std::string work_dir;            // databases, logs, statistics; empty: a fresh temporary folder
    bool keep = false;               // keep the work folder and the PostgreSQL databases
    bool floors = true;              // measure the two write floors
    bool profile = false;            // run the planner with the statement profiler
    std::string profile_lib;         // the profiler's library
    int plan_groups = 0;             // > 0: plan-all over this many plan groups instead
    std::vector<int> jobs{1, 2, 4};  // plan-all's --jobs values
    bool report = true;              // write the plan report and render it (SQLite) after each run
    std::string admin;               // the staffomat-admin binary
    std::string chromium;            // the browser that renders the report; empty: found on PATH
    int repeat = 1;                  // measurements per size and backend; figures are their medians
};

// Places of deployment for a number of persons: about a hundred persons per
// place, so that the persons of one place and kind stay about the same
// while the plan group grows (at least 3, at most 999: keys have 5 characters).
int places_for(int persons);

// A comma-separated list of whole numbers, each from min to max, into out.
[[nodiscard]] bool parse_int_list(const std::string& text, int min, int max, std::vector<int>& out);

// Parses the arguments into o (which holds the defaults). Returns 0, 1 when
// --help was asked for (usage printed), 2 for a usage error (message printed).
int parse_options(int argc, char** argv, BenchOptions& o);

}  // namespace staffomat::bench
