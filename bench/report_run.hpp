#pragma once
// The plan report's figures: the time staffomat-admin report takes to write
// the page of the demo plan, the page's size, and the time headless Chromium
// takes to render it to a screenshot.

#include <string>

#include "bench_database.hpp"

namespace staffomat::bench {

struct ReportRun {
    bool measured = false;
    double write_s = 0.0;       // staffomat-admin report, wall time
    double write_cpu_s = 0.0;   // its user + system time
    long bytes = 0;             // size of the page
    bool rendered = false;      // Chromium ran (it is installed, the backend is SQLite)
    double render_s = 0.0;      // Chromium: start, load, layout, screenshot
    double render_cpu_s = 0.0;  // its processes' user + system time
    std::string error;          // what failed, when something did
};

struct ReportCall {
    std::string admin;     // the staffomat-admin binary
    std::string chromium;  // the browser; empty: no render figure
    bool render = false;   // take the screenshot (once per size is enough)
};

// Writes the report of the demo plan group for its plan period into db.dir
// and, when asked, renders it. Never throws; failures land in error.
ReportRun measure_report(const ReportCall& call, const BenchDatabase& db, const DemoFacts& demo,
                         const std::string& plan_group);

// The chromium binary on PATH, or empty.
std::string find_chromium();

}  // namespace staffomat::bench
