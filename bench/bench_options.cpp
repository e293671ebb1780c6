/*
 * Turns the command line into BenchOptions and supplies the names and sizes derived from it.
 * parse_options offers each argument first to take_flag and then, together with the argument after
 * it, to take_value; what neither accepts ends the parsing with the usage text. Numbers go through
 * to_int, which checks their range, and lists replace the defaults that BenchOptions starts with.
 * backend_name serves both the parser and the output, so a backend is spelled the same on the
 * command line, in folder names and in the tables.
 */
#include "bench_options.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace staffomat::bench {

namespace {

// The values shown for --sizes, --backends, --weeks, --kinds, --seed, --repeat and --jobs repeat
// the defaults of BenchOptions, so a change there needs one here.
const char* const usage_text =
    "usage: staffomat-bench [--sizes 100,1000,5000]\n"
    "                       [--backends sqlite,postgresql,postgresql-durable]\n"
    "                       [--weeks 4] [--kinds 2] [--seed 1] [--out FILE.md]\n"
    "                       [--planner PATH] [--work DIR] [--keep] [--no-floors]\n"
    "                       [--profile] [--profile-lib PATH] [--no-report]\n"
    "                       [--admin PATH] [--chromium PATH] [--repeat 1]\n"
    "                       [--plan-groups G [--jobs 1,2,4]]\n"
    "       staffomat-bench quality --help   (the quality of the proposals)\n"
    "\n"
    "Builds a demo plan per size (persons; places = persons/100, at least 3),\n"
    "runs the planner with PLAN_OPTIM on it and prints, per size and backend:\n"
    "wall time, rows written per second, person-days per second, statements per\n"
    "person-day, peak memory, and the planner's time as a multiple of two floors\n"
    "of the same output rows: one prepared insert per table in one transaction\n"
    "(bulk) and one insert per row in its own savepoint and commit (write\n"
    "pattern). PostgreSQL is reached through PGHOST, PGPORT, PGUSER and\n"
    "PGPASSWORD (bench/run starts a throwaway server). postgresql-durable is\n"
    "the same server with fsync, synchronous_commit and full_page_writes on,\n"
    "as sites run it (the planner's session still commits without waiting for\n"
    "the flush unless STAFFOMAT_PG_SYNCHRONOUS_COMMIT=on): on a server of its\n"
    "own (STAFFOMAT_BENCH_OWN_SERVER=1, as bench/run sets it) the benchmark\n"
    "switches them on for the measurement\n"
    "and back afterwards; another server must already run so. --profile runs the\n"
    "planner with the statement profiler and leaves profile.txt per run in the\n"
    "work folder (implies --keep). After each run it writes the plan report\n"
    "(staffomat-admin report) and, on SQLite, renders it to a screenshot with\n"
    "headless Chromium: the time of each and the page's size (--no-report\n"
    "leaves this out). --repeat N (not with --plan-groups) measures each size\n"
    "and backend N times, each on a fresh demo plan, and prints the medians of\n"
    "the planner's and the floors' times (every run's planner time in the\n"
    "details; peak memory the highest of the runs).\n"
    "\n"
    "With --plan-groups G it measures staffomat-admin plan-all instead: per\n"
    "backend and --jobs value a fresh demo plan of G plan groups of the first\n"
    "size's persons each, planned and optimised by one planner per plan group,\n"
    "J at a time; wall time, speed-up against the first --jobs value, rows\n"
    "written and failure lines in the log.\n";

bool to_int(const std::string& text, int min, int max, int& out) {
    char* end = nullptr;
    // On overflow strtol returns the largest or smallest long, which the range check then refuses.
    const long v = std::strtol(text.c_str(), &end, 10);
    // "12x" fails because end stops at the x. Empty text needs its own test, since end then points
    // at the terminating zero as well. out is written on success alone.
    if (text.empty() || *end != '\0' || v < min || v > max) return false;
    out = static_cast<int>(v);
    return true;
}

bool parse_backends(const std::string& text, std::vector<BenchBackend>& out) {
    out.clear();
    std::stringstream in(text);
    std::string part;
    // An empty part in the middle, as in "sqlite,,postgresql", matches no name and is refused,
    // while a comma at the very end adds no part and is accepted. Empty text leaves out empty and
    // fails at the end.
    while (std::getline(in, part, ',')) {
        bool known = false;
        for (const BenchBackend b :
             {BenchBackend::sqlite, BenchBackend::postgresql, BenchBackend::postgresql_durable})
            if (part == backend_name(b)) {
                out.push_back(b);
                known = true;
            }
        if (!known) return false;
    }
    return !out.empty();
}

// One option with a value; false for an unknown option or a bad value.
bool take_value(const std::string& arg, const std::string& value, BenchOptions& o) {
    int seed = 0;
    // A bad list may already have replaced part of the default. That has no effect, because
    // parse_options stops at the first false and main exits.
    if (arg == "--sizes") return parse_int_list(value, 1, 100000, o.sizes);
    if (arg == "--backends") return parse_backends(value, o.backends);
    if (arg == "--weeks") return to_int(value, 1, 52, o.weeks);
    if (arg == "--plan-groups") return to_int(value, 1, 99, o.plan_groups);
    if (arg == "--jobs") return parse_int_list(value, 1, 100000, o.jobs);
    if (arg == "--kinds") return to_int(value, 1, 8, o.kinds);
    if (arg == "--repeat") return to_int(value, 1, 9, o.repeat);
    if (arg == "--seed") {
        // to_int writes an int, so the seed takes a detour through one; the upper limit of
        // 1000000000 fits both int and uint32_t.
        if (!to_int(value, 0, 1000000000, seed)) return false;
        o.seed = static_cast<uint32_t>(seed);
        return true;
    }
    if (arg == "--out")
        o.out = value;
    else if (arg == "--planner")
        o.planner = value;
    else if (arg == "--work")
        o.work_dir = value;
    else if (arg == "--profile-lib")
        o.profile_lib = value;
    else if (arg == "--admin")
        o.admin = value;
    else if (arg == "--chromium")
        o.chromium = value;
    else
        return false;
    // The text options accept any value but an empty one, so --out "" is a usage error.
    return !value.empty();
}

// Flags take no value and are tried before take_value, so the argument after a flag is read as an
// option of its own. A flag sets its field to a fixed value, and --keep and --profile both set
// keep to true, so their order does not matter.
bool take_flag(const std::string& arg, BenchOptions& o) {
    if (arg == "--keep")
        o.keep = true;
    else if (arg == "--no-floors")
        o.floors = false;
    else if (arg == "--profile")
        o.profile = o.keep = true;
    else if (arg == "--no-report")
        o.report = false;
    else
        return false;
    return true;
}

}  // namespace

// Follows the same rules for commas as parse_backends: "1,2,4" gives three numbers, "1,,4" fails
// at the empty part. On failure out holds the numbers read so far, so callers must go by the
// result.
bool parse_int_list(const std::string& text, int min, int max, std::vector<int>& out) {
    out.clear();
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        int v = 0;
        if (!to_int(part, min, max, v)) return false;
        out.push_back(v);
    }
    return !out.empty();
}

int places_for(int persons) {
    // 100 persons give 1, raised to 3; 1,000 give 10 and 5,000 give 50; 100,000, the largest size
    // accepted, give 1,000, cut to 999.
    return std::clamp(persons / 100, 3, 999);
}

db::Backend database_backend(BenchBackend b) {
    // The two PostgreSQL variants differ in the server's settings, not in the SQL dialect, so they
    // share one backend.
    return b == BenchBackend::sqlite ? db::Backend::sqlite : db::Backend::postgresql;
}

const char* backend_name(BenchBackend b) {
    switch (b) {
        case BenchBackend::sqlite:
            return "sqlite";
        case BenchBackend::postgresql:
            return "postgresql";
        case BenchBackend::postgresql_durable:
            // Leaves the switch for the return below, which gives the function a value on every
            // path. Without a default label, compilers can warn when a new enumerator is not
            // handled here.
            break;
    }
    return "postgresql-durable";
}

int parse_options(int argc, char** argv, BenchOptions& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage_text, stdout);
            return 1;
        }
        if (take_flag(arg, o)) continue;
        // The bounds check comes first, so an option that needs a value but stands last is
        // refused. An unknown option, a missing value and a bad value end in the same message,
        // which names the option.
        if (i + 1 < argc && take_value(arg, argv[i + 1], o)) {
            ++i;
            continue;
        }
        std::fprintf(stderr, "staffomat-bench: bad option %s\n\n%s", arg.c_str(), usage_text);
        return 2;
    }
    // Checked after the loop because the two options may come in either order.
    if (o.repeat > 1 && o.plan_groups > 0) {
        std::fprintf(stderr, "staffomat-bench: --repeat does not go with --plan-groups\n");
        return 2;
    }
    return 0;
}

}  // namespace staffomat::bench
