#pragma once
// staffomat-bench quality: the quality of the optimisation's proposals on
// demo plans of several sizes and seeds (see bench/README.md).

namespace staffomat::bench {

// argv[0] is "quality"; planner is the default planner binary. Returns the
// exit status.
int run_quality(int argc, char** argv, const char* planner);

}  // namespace staffomat::bench
