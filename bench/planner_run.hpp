#pragma once
// One run of the planner binary as a child process, measured from outside.

#include <string>
#include <utility>
#include <vector>

namespace staffomat::bench {

struct PlannerRun {
    double wall_s = 0.0;
    double cpu_s = 0.0;    // user + system time of the planner process
    long max_rss_kb = 0;   // peak resident memory of the planner process
    long statements = -1;  // what the planner reported; -1 when it reported nothing
    int exit_status = -1;  // -1: did not end normally
};

struct PlannerCall {
    std::string planner;            // the binary
    std::string command;            // given first (staffomat-admin's command), if any
    std::string dir;                // working folder; holds staffomat.cfg, log/ and stats.txt
    std::vector<std::string> args;  // after the configuration file
    std::vector<std::pair<std::string, std::string>> env;  // set in the child only
};

// The planner's call for an optimising run (PLAN_OPTIM) over a plan
// period, over every plan group, with the run's seed.
PlannerCall optimising_call(const std::string& planner, const std::string& dir,
                            const std::string& first_day, const std::string& last_day,
                            unsigned seed);

// Runs the planner and waits for it. Throws std::runtime_error when it cannot be started.
PlannerRun run_planner(const PlannerCall& call);

}  // namespace staffomat::bench
