/*
 * Turns the finished measurements into a Markdown text with tables of figures, details and plan
 * reports, followed by a list of targets met or missed. markdown_report joins the sections and
 * leaves out the plan report and the targets when their functions return an empty string. A failed
 * measurement keeps a row with its error in the figures and is skipped elsewhere. Nothing is
 * measured here: the functions read the measurements and derive rates, ratios and verdicts from
 * them.
 */
#include "bench_report.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

#include "bench_options.hpp"

namespace staffomat::bench {

namespace {

double per_second(double n, double s) {
    // A time of 0 gives a rate of 0 instead of a division by zero.
    return s > 0.0 ? n / s : 0.0;
}

// Fills two columns and leaves the closing bar to figures_row, so calls can be chained. A planner
// time of 12 s on a floor of 4 s gives "| 4.00 | 3.0 × ".
std::string floor_cell(const Measurement& m, double floor_s) {
    if (!m.has_floors) return "| – | – ";
    return fmt::format("| {:.2f} | {:.1f} × ", floor_s,
                       floor_s > 0.0 ? m.run.wall_s / floor_s : 0.0);
}

std::string figures_row(const Measurement& m) {
    // A failed run has no figures worth showing, so its row ends after four cells with the error
    // text; GitHub-style Markdown fills the remaining columns with empty cells.
    if (!m.error.empty())
        return fmt::format("| {} | {} | {} | failed: {} |\n", m.persons, m.places,
                           backend_name(m.backend), m.error);
    const double days = static_cast<double>(m.out.person_days);
    // These eleven cells and two from each floor_cell call make the fifteen columns of the heading
    // in figures; a new column has to be added in both places.
    std::string row = fmt::format(
        "| {} | {} | {} | {} | {} | {:.2f} | {:.2f} | {:.0f} | {:.0f} | {:.1f} | {:.1f} ",
        m.persons, m.places, backend_name(m.backend), m.out.person_days, m.out.total(),
        m.run.wall_s, m.run.cpu_s, per_second(static_cast<double>(m.out.total()), m.run.wall_s),
        per_second(days, m.run.wall_s),
        days > 0.0 ? static_cast<double>(m.run.statements) / days : 0.0,
        static_cast<double>(m.run.max_rss_kb) / 1024.0);
    return row + floor_cell(m, m.floor.bulk_s) + floor_cell(m, m.floor.pattern_s) + "|\n";
}

std::string figures(const std::vector<Measurement>& ms) {
    std::string s =
        "| persons | places | backend | person-days | rows written | planner s | planner CPU s "
        "| rows/s | person-days/s | statements/person-day | peak MB | bulk floor s | × bulk "
        "| write-pattern floor s | × write-pattern |\n"
        "|---:|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    for (const auto& m : ms) s += figures_row(m);
    return s;
}

// With --repeat: the planner's time of every run behind a median.
std::string repeated_runs(const std::vector<Measurement>& ms) {
    std::string s;
    for (const auto& m : ms) {
        if (!m.error.empty() || m.planner_runs.size() < 2) continue;
        // fmt::join applies .2f to each time and puts " s, " between them, and the format string
        // adds the last "s": "planner 10.12 s, 11.40 s, 10.80 s (median of 3)". The times stand in
        // the order of the runs.
        s += fmt::format("- {} persons on {}: planner {:.2f} s (median of {})\n", m.persons,
                         backend_name(m.backend), fmt::join(m.planner_runs, " s, "),
                         m.planner_runs.size());
    }
    return s.empty() ? s : "\nRuns behind the medians:\n\n" + s;
}

std::string details(const std::vector<Measurement>& ms) {
    std::string s =
        "| persons | backend | demo rows | demo build s | statements | Qnd730Bdp | Qnd725Bsm "
        "| Qnd746Err | Qnd735Bdk | planner exit | server |\n"
        "|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---|\n";
    for (const auto& m : ms) {
        // The error is already in the figures table, and the counts of a failed run may be
        // incomplete.
        if (!m.error.empty()) continue;
        // server is filled for the PostgreSQL backends alone, so SQLite rows show a dash.
        s += fmt::format("| {} | {} | {} | {:.1f} | {} | {} | {} | {} | {} | {} | {} |\n",
                         m.persons, backend_name(m.backend), m.demo.rows, m.demo.seconds,
                         m.run.statements, m.out.bdp, m.out.bsm, m.out.err, m.out.bdk,
                         m.run.exit_status, m.server.empty() ? "–" : m.server);
    }
    return s + repeated_runs(ms);
}

std::string report_rows(const std::vector<Measurement>& ms) {
    std::string s;
    for (const auto& m : ms) {
        if (!m.error.empty() || !m.report.measured) continue;
        // The last placeholder covers two columns: its text brings its own bar, as in "0.85 |
        // 1.20", or two dashes when the page was not rendered.
        s += fmt::format("| {} | {} | {:.2f} | {:.2f} | {:.2f} | {} |\n", m.persons,
                         backend_name(m.backend), m.report.write_s, m.report.write_cpu_s,
                         static_cast<double>(m.report.bytes) / (1024.0 * 1024.0),
                         m.report.rendered ? fmt::format("{:.2f} | {:.2f}", m.report.render_s,
                                                         m.report.render_cpu_s)
                                           : "– | –");
    }
    // The heading is added when there are rows; the empty string tells markdown_report to drop the
    // whole section.
    if (s.empty()) return s;
    return "| persons | backend | report s | report CPU s | page MB | Chromium render s "
           "| Chromium CPU s |\n"
           "|---:|---|---:|---:|---:|---:|---:|\n" +
           s;
}

// Returns the first successful measurement of that size and backend, or null when it was not
// measured or failed; targets without data are then left out. The pointer refers into ms and is
// valid as long as ms is unchanged.
const Measurement* find(const std::vector<Measurement>& ms, int persons, BenchBackend b) {
    for (const auto& m : ms)
        if (m.persons == persons && m.backend == b && m.error.empty()) return &m;
    return nullptr;
}

std::string verdict(bool met) {
    return met ? "met" : "**missed**";
}

std::string time_targets(const std::vector<Measurement>& ms) {
    std::string s;
    const struct {
        BenchBackend b;
        double limit;  // 0: none
    } limits[] = {{BenchBackend::sqlite, 30.0},
                  {BenchBackend::postgresql, 60.0},
                  {BenchBackend::postgresql_durable, 0.0}};
    for (const auto& l : limits) {
        // The durable server has no absolute limit, so this lookup is skipped for it; the growth
        // check below still applies.
        const Measurement* m = l.limit > 0.0 ? find(ms, 1000, l.b) : nullptr;
        if (m)
            s += fmt::format("- 1,000 persons on {} under {:.0f} s: {:.1f} s, {}\n",
                             backend_name(l.b), l.limit, m->run.wall_s,
                             verdict(m->run.wall_s < l.limit));
        const Measurement* small = find(ms, 1000, l.b);
        const Measurement* large = find(ms, 5000, l.b);
        if (small && large && small->run.wall_s > 0.0) {
            // 20 s for 1,000 persons and 110 s for 5,000 give 5.5 and the target is met; 130 s
            // give 6.5 and it is missed. The verdict uses the unrounded ratio, so 6.04 is printed
            // as 6.0 and still counts as missed.
            const double ratio = large->run.wall_s / small->run.wall_s;
            s += fmt::format("- 5,000 persons at most 6 × the time of 1,000 on {}: {:.1f} ×, {}\n",
                             backend_name(l.b), ratio, verdict(ratio <= 6.0));
        }
    }
    return s;
}

std::string other_targets(const std::vector<Measurement>& ms) {
    std::string s;
    // The highest peak over the successful measurements, whatever their size or backend. It is in
    // KB, so the limit of 100 MB is compared as 102,400.
    long peak = 0;
    for (const auto& m : ms)
        if (m.error.empty()) peak = std::max(peak, m.run.max_rss_kb);
    if (peak > 0)
        s += fmt::format("- peak memory under 100 MB at every size: {:.1f} MB at most, {}\n",
                         static_cast<double>(peak) / 1024.0, verdict(peak < 100L * 1024));
    for (const auto& m : ms) {
        // The target for the write pattern applies to SQLite, and a run with --no-floors has
        // nothing to compare.
        if (!m.error.empty() || !m.has_floors || m.backend != BenchBackend::sqlite) continue;
        const double x = m.floor.pattern_s > 0.0 ? m.run.wall_s / m.floor.pattern_s : 0.0;
        s += fmt::format(
            "- SQLite, {} persons: planner at most 3 × the write-pattern floor: "
            "{:.1f} ×, {}\n",
            m.persons, x, verdict(x <= 3.0));
    }
    return s;
}

std::string report_targets(const std::vector<Measurement>& ms) {
    std::string s;
    const struct {
        int persons;
        double limit;
    } limits[] = {{1000, 3.0}, {5000, 15.0}};
    for (const auto& l : limits) {
        const Measurement* m = find(ms, l.persons, BenchBackend::sqlite);
        // find has to be tested before the report is read, as it returns null for a size that was
        // not run.
        if (!m || !m->report.measured) continue;
        s += fmt::format("- report of {} persons on sqlite under {:.0f} s: {:.2f} s, {}\n",
                         l.persons, l.limit, m->report.write_s,
                         verdict(m->report.write_s < l.limit));
        // The limits for page size and rendering are set for 1,000 persons; for 5,000 just the
        // time to write the report is judged.
        if (l.persons != 1000) continue;
        const double mb = static_cast<double>(m->report.bytes) / (1024.0 * 1024.0);
        s += fmt::format("- page of 1,000 persons under 10 MB: {:.2f} MB, {}\n", mb,
                         verdict(mb < 10.0));
        if (m->report.rendered)
            s += fmt::format("- Chromium renders the 1,000-person page under 10 s: {:.2f} s, {}\n",
                             m->report.render_s, verdict(m->report.render_s < 10.0));
    }
    return s;
}

}  // namespace

std::string markdown_report(const std::vector<Measurement>& ms) {
    std::string s = "### Figures\n\n" + figures(ms) + "\n### Details\n\n" + details(ms);
    if (const std::string r = report_rows(ms); !r.empty()) s += "\n### Plan report\n\n" + r;
    // Most targets need 1,000 or 5,000 persons, so a run of --sizes 100 on PostgreSQL gets at most
    // the line on peak memory.
    const std::string targets = time_targets(ms) + other_targets(ms) + report_targets(ms);
    if (!targets.empty()) s += "\n### Targets\n\n" + targets;
    return s;
}

}  // namespace staffomat::bench
