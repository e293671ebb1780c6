#pragma once
// The benchmark of many plan groups at once: staffomat-admin plan-all over a
// demo plan of several plan groups, with different numbers of planners at a
// time.

#include <string>

#include "bench_options.hpp"

namespace staffomat::bench {

// Runs the measurements of o.plan_groups and o.jobs in the work folder and
// prints the table (also to o.out). Returns the exit code.
int run_parallel(const BenchOptions& o, const std::string& work);

}  // namespace staffomat::bench
