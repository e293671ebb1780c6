/*
 * Runs the quality command of the benchmark, from its options to a Markdown report. run_quality
 * parses the options, finds out whether the schema knows the checked setting, and calls
 * measure_one for each size, seed and setting. Each of these gets its own directory and SQLite
 * database, which measure_plan fills, has planned and reads back before handing the data to
 * measure_quality. A failed plan becomes a row with an error text, so the others still run, and
 * the report is written once all are done.
 */
#include "quality_run.hpp"

#include <soci/soci.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_database.hpp"
#include "bench_options.hpp"
#include "db/client.hpp"
#include "db/session.hpp"
#include "plan_builder.hpp"
#include "planner_run.hpp"
#include "quality_data.hpp"
#include "quality_measure.hpp"

namespace staffomat::bench {

namespace {

const char* const quality_usage =
    "usage: staffomat-bench quality [--sizes 100,300,1000] [--seeds 1,2,3]\n"
    "                               [--places 3|auto] [--weeks 4] [--kinds 2]\n"
    "                               [--planner PATH]\n"
    "                               [--out FILE.md] [--work DIR] [--keep]\n"
    "\n"
    "Measures the optimisation's proposals. Per size (persons) and seed it builds\n"
    "the demo plan on SQLite (plan-group level optimisation), runs the planner\n"
    "with PLAN_OPTIM and reads what it wrote: proposals and those without an\n"
    "error number, bands below their minimum and the shortfall to the required\n"
    "number before and after every proposal is applied, the most clean moves a\n"
    "maximum flow finds per day (and the proposals' share of it), the fewest\n"
    "bands below their minimum an order of moves was found to leave, and the\n"
    "proposals that break a move rule. Each plan runs twice when the plan-group\n"
    "table has the column PlgOpk: as designed (NULL) and checked (1); without\n"
    "the column, as designed only. --places gives the demo's places (default 3,\n"
    "as staffomat-admin demo has it; auto: persons/100, at least 3, as the\n"
    "speed benchmark has it).\n";

constexpr const char* demo_plan_group = "DEMO";

// The defaults make 3 sizes times 3 seeds, so 9 plans, or 18 when the checked setting is
// available.
struct QualityOptions {
    std::vector<int> sizes{100, 300, 1000};
    std::vector<int> seeds{1, 2, 3};
    int weeks = 4, kinds = 2;
    int places = 3;  // 0: as the speed benchmark has it, by persons
    std::string planner, out, work_dir;
    bool keep = false;
};

// Stores the value of one option. False means an unknown option or a value that does not fit, and
// the caller reports both as a bad option.
bool take_value(const std::string& arg, const std::string& value, QualityOptions& o) {
    std::vector<int> one;
    if (arg == "--sizes") return parse_int_list(value, 1, 100000, o.sizes);
    if (arg == "--seeds") return parse_int_list(value, 0, 1000000000, o.seeds);
    if (arg == "--places" && value == "auto") {
        o.places = 0;
        return true;
    }
    if (arg == "--weeks" || arg == "--kinds" || arg == "--places") {
        const int max = arg == "--weeks" ? 52 : arg == "--kinds" ? 8 : 99;
        // These options take a single number, so a list such as 3,4 is refused although
        // parse_int_list reads lists.
        if (!parse_int_list(value, 1, max, one) || one.size() != 1) return false;
        (arg == "--weeks" ? o.weeks : arg == "--kinds" ? o.kinds : o.places) = one.front();
        return true;
    }
    std::string* target = arg == "--planner" ? &o.planner
                          : arg == "--out"   ? &o.out
                          : arg == "--work"  ? &o.work_dir
                                             : nullptr;
    if (target == nullptr || value.empty()) return false;
    *target = value;
    return true;
}

// 0: go on; 1: --help; 2: usage error.
int parse_quality_options(int argc, char** argv, QualityOptions& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(quality_usage, stdout);
            return 1;
        }
        if (arg == "--keep") {
            o.keep = true;
            continue;
        }
        // An option that takes a value fails as the last argument, because there is nothing left
        // to read. The extra step skips the value just used.
        if (i + 1 < argc && take_value(arg, argv[i + 1], o)) {
            ++i;
            continue;
        }
        std::fprintf(stderr, "staffomat-bench quality: bad option %s\n\n%s", arg.c_str(),
                     quality_usage);
        return 2;
    }
    return 0;
}

// Filled by position in run_quality, so the order of the fields matters. An empty error marks a
// plan that was measured; otherwise q is not reported.
struct QualityRow {
    int persons = 0, seed = 0;
    bool checked = false;
    PlanQuality q;
    std::string error;
};

// The plan group optimised at plan-group level, and the checked setting
// where asked for.
void prepare_plan_group(bool checked) {
    // Works on the open connection, so connect_to must come first.
    soci::session& sql = db::connection()->sql();
    const std::string plg = demo_plan_group;
    sql << "update Qnd701Plg set PlgOpt=1, PlgOpl=1 where PlgPlg=:p", soci::use(plg);
    // A statement of its own, because naming PlgOpk would fail on a schema without that column.
    // run_quality asks for the checked setting only when the column exists.
    if (checked) sql << "update Qnd701Plg set PlgOpk=1 where PlgPlg=:p", soci::use(plg);
}

PlanQuality measure_plan(const QualityOptions& o, const BenchDatabase& db, const QualityRow& row) {
    tools::DemoOptions demo;
    demo.persons = row.persons;
    // 0 stands for auto here and leaves the number of places to places_for.
    demo.places = o.places > 0 ? o.places : places_for(row.persons);
    demo.kinds = o.kinds;
    demo.weeks = o.weeks;
    demo.seed = static_cast<uint32_t>(row.seed);
    // The plan starts on the day of the run, so the same seed gives other dates on another day.
    demo.first_day = tools::today();
    const DemoFacts facts = fill_demo(db, demo);
    connect_to(db);
    prepare_plan_group(row.checked);
    // Closed before the planner starts, so the benchmark holds no connection of its own while the
    // planner works on the database.
    db_disconnect();
    write_run_config(db);
    const PlannerRun run = run_planner(optimising_call(
        o.planner, db.dir, facts.first_day, facts.last_day, static_cast<unsigned>(row.seed)));
    // A planner that failed may have written only part of its proposals, so nothing is read;
    // measure_one turns the exception into the row's error.
    if (run.exit_status != 0)
        throw std::runtime_error("the planner ended with status " +
                                 std::to_string(run.exit_status));
    connect_to(db);
    QualityData data;
    try {
        data = read_quality_data(db::connection()->sql(), demo_plan_group, facts.first_day,
                                 facts.last_day);
    } catch (...) {
        // The connection is closed on failure too, because the next plan opens its own.
        db_disconnect();
        throw;
    }
    db_disconnect();
    // The data are plain copies of the table values, so they can be measured after the connection
    // is closed.
    return measure_quality(data);
}

// Creates a database just to look at its schema, so the question is settled before any plan is
// built and run.
bool checked_column_exists(const std::string& work) {
    const std::string dir = work + "/schema";
    std::filesystem::create_directories(dir);
    BenchDatabase db = create_database(db::Backend::sqlite, dir, "schema");
    connect_to(db);
    const bool exists = has_checked_column(db::connection()->sql());
    db_disconnect();
    return exists;
}

// Takes the row with its size, seed and setting and returns it with either the quality or the
// error. The directory name holds all three, such as 300-2-checked, so that no two settings share
// a database.
QualityRow measure_one(const QualityOptions& o, const std::string& work, QualityRow row) {
    const std::string dir = work + "/" + std::to_string(row.persons) + "-" +
                            std::to_string(row.seed) + (row.checked ? "-checked" : "-designed");
    std::fprintf(stderr, "== %d persons, seed %d, %s\n", row.persons, row.seed,
                 row.checked ? "checked" : "as designed");
    try {
        // Creates the plan's directory along with its log directory, before the database is put
        // there.
        std::filesystem::create_directories(dir + "/log");
        const BenchDatabase db = create_database(db::Backend::sqlite, dir, "quality");
        row.q = measure_plan(o, db, row);
        std::fprintf(stderr, "   %ld proposals, %ld without an error, bound %ld\n", row.q.proposals,
                     row.q.without_error, row.q.clean_bound);
    } catch (const std::exception& e) {
        row.error = e.what();
        std::fprintf(stderr, "   failed: %s\n", e.what());
    }
    return row;
}

// Rounded to whole percent: 45 of 60 gives "75 %". Without a bound there is no share, so a dash is
// shown instead of a division by zero.
std::string percent(long part, long whole) {
    if (whole <= 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.0f %%",
                  100.0 * static_cast<double>(part) / static_cast<double>(whole));
    return text;
}

// The floor is shown only where it differs from the best order found: best 4 and floor 3 give "4
// (≥ 3)", so the true minimum lies between the two.
std::string best_text(const PlanQuality& q) {
    std::string text = std::to_string(q.below_min_best);
    if (q.below_min_floor != q.below_min_best)
        text += " (≥ " + std::to_string(q.below_min_floor) + ")";
    return text;
}

// Lists only the rules that were broken, such as "2 to another staffing type, 1 donor below
// required".
std::string violations_text(const RuleViolations& v) {
    std::string text;
    const auto add = [&](long n, const char* what) {
        if (n > 0) text += (text.empty() ? "" : ", ") + std::to_string(n) + " " + what;
    };
    add(v.no_such_band, "to no band of the day");
    add(v.other_type, "to another staffing type");
    add(v.no_such_staffing, "from no movable staffing");
    add(v.same_staffing, "same staffing again");
    add(v.twice_into_band, "person twice into one band");
    add(v.donor_below, "donor below required");
    add(v.receiver_above, "receiver above required");
    return text.empty() ? "none" : text;
}

// The error numbers of the proposals, and how many reach outside the
// person's working time whatever number they carry.
std::string errors_text(const PlanQuality& q) {
    // The map yields the numbers in ascending order, so 12 proposals with 0 and 3 with 7 read "0
    // ×12 7 ×3".
    std::string text = "error numbers";
    for (const auto& [fnr, n] : q.by_error_number)
        text += " " + std::to_string(fnr) + " ×" + std::to_string(n);
    return text + ", " + std::to_string(q.outside_working_time) + " outside the working time";
}

// Writes one table row per plan and below it one list entry per measured plan. The cells must keep
// the order of the header, since Markdown matches them by position alone.
std::string quality_table(const std::vector<QualityRow>& rows) {
    std::ostringstream out;
    out << "| persons | seed | setting | proposals | without error | clean by the rules "
           "| below min before | below min after | below min best | shortfall before "
           "| shortfall after | clean-move bound | without error / bound | clean by the rules / "
           "bound "
           "| rule violations |\n"
           "|---:|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    for (const QualityRow& r : rows) {
        out << "| " << r.persons << " | " << r.seed << " | "
            << (r.checked ? "checked" : "as designed") << " | ";
        if (!r.error.empty()) {
            // The error stands in the first figure's column, and the bars after it leave the
            // remaining cells empty.
            out << "failed: " << r.error << " ||||||||||||\n";
            continue;
        }
        const PlanQuality& q = r.q;
        out << q.proposals << " | " << q.without_error << " | " << q.clean_by_rules << " | "
            << q.below_min_before << " | " << q.below_min_after << " | " << best_text(q) << " | "
            << q.shortfall_before << " | " << q.shortfall_after << " | " << q.clean_bound << " | "
            << percent(q.without_error, q.clean_bound) << " | "
            << percent(q.clean_by_rules, q.clean_bound) << " | " << q.violations.total() << " |\n";
    }
    out << "\nRule violations per plan; the proposals whose error number the\n"
           "measure's rules give too when they count the staffing left; the\n"
           "proposals by error number and those into a band outside the working time:\n\n";
    // Failed plans are left out here, as they have no figures to explain.
    for (const QualityRow& r : rows)
        if (r.error.empty())
            out << "- " << r.persons << " persons, seed " << r.seed << ", "
                << (r.checked ? "checked" : "as designed") << ": "
                << violations_text(r.q.violations) << "; same error number "
                << r.q.same_error_as_design << " of " << r.q.proposals << "; " << errors_text(r.q)
                << "\n";
    return out.str();
}

}  // namespace

// planner is the default path that --planner replaces; it must not be null, because it is assigned
// to a string. Returns 0 for success or --help, 1 if a plan or the run failed, and 2 for a usage
// error.
int run_quality(int argc, char** argv, const char* planner) {
    QualityOptions o;
    o.planner = planner;
    if (const int parsed = parse_quality_options(argc, argv, o); parsed != 0)
        return parsed == 1 ? 0 : 2;
    try {
        const std::string work =
            o.work_dir.empty() ? make_work_dir("staffomat-quality") : o.work_dir;
        std::filesystem::create_directories(work);
        // Asked once for all plans, since they are all created with the same schema.
        const bool checked = checked_column_exists(work);
        if (!checked)
            std::fprintf(stderr, "the plan-group table has no PlgOpk: as designed only\n");
        // For each size and seed the designed setting runs first and the checked one right after
        // it, so the pair stands together in the table.
        std::vector<QualityRow> rows;
        for (const int persons : o.sizes)
            for (const int seed : o.seeds)
                for (const bool setting : {false, true})
                    if (!setting || checked)
                        rows.push_back(measure_one(o, work, {persons, seed, setting, {}, {}}));
        put_table(quality_table(rows), o.out);
        leave_work_dir(work, o.keep, !o.work_dir.empty());
        // The report is already written here; a single failed plan still makes the command end
        // with 1, so that a calling script notices.
        for (const QualityRow& r : rows)
            if (!r.error.empty()) return 1;
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "staffomat-bench quality: %s\n", e.what());
        return 1;
    }
}

}  // namespace staffomat::bench
