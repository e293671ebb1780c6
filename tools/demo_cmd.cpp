/*
 * Builds a demo database in a directory and writes the configuration that points to it. cmd_demo
 * parses the options, refuses a directory that already holds plan.db, creates the tables with
 * init_schema, fills them through build and writes the configuration last. The order matters: the
 * rows need the tables, and the configuration is written only once the plan has been built. Each
 * step that fails ends the run with its exit code, so later steps can rely on the earlier ones.
 */
#include "demo_cmd.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "admin_session.hpp"
#include "config_file.hpp"
#include "db/client.hpp"
#include "db/session.hpp"
#include "demo_data.hpp"
#include "frame/random.hpp"
#include "schema_init.hpp"

namespace staffomat::tools {

namespace {

const char* const usage_text =
    "usage: staffomat-admin demo DIR [--persons N] [--places P] [--kinds K]\n"
    "                                [--weeks W] [--seed S] [--from YYYYMMDD]\n"
    "                                [--plan-groups G]\n"
    "\n"
    "Builds a complete SQLite demo plan in DIR (plan.db and qnsystem.db) with its\n"
    "encrypted configuration file DIR/staffomat.cfg: calendar, one plan group\n"
    "DEMO with P places and K kinds of deployment, early, late and night bands,\n"
    "N persons with core-time and flexitime models, breaks, qualifications,\n"
    "employments, cost rates, absences, and a handful of deliberate data faults.\n"
    "The same seed gives the same plan. Defaults: 60 persons, 3 places, 2 kinds,\n"
    "4 weeks from today, seed 1. DIR must not hold a plan.db yet.\n"
    "With --plan-groups G (1 to 99) the plan holds G such plan groups, DEMO1,\n"
    "DEMO2, ..., each with its own places and N persons.\n";

// Accepts a decimal number from min to max and leaves out unchanged otherwise. "12x" fails because
// end stops at the 'x'; a number too large for long is clamped by strtol and then fails the range
// check, as every max used here is far smaller.
bool int_option(const std::string& text, int min, int max, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < min || v > max) return false;
    out = static_cast<int>(v);
    return true;
}

// 0 ok, 2 usage error.
int parse(int argc, char** argv, std::string& dir, DemoOptions& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An argument without a leading "--" is the directory, and a second one is a usage error.
        if (arg.rfind("--", 0) != 0) {
            if (!dir.empty()) return 2;
            dir = arg;
            continue;
        }
        if (i + 1 >= argc) return 2;
        // Every option here takes its value from the next argument; the form "--seed=5" is not
        // split and ends as a bad option.
        const std::string value = argv[++i];
        bool ok = true;
        if (arg == "--persons")
            ok = int_option(value, 1, 100000, o.persons);
        else if (arg == "--places")
            ok = int_option(value, 1, 99, o.places);
        else if (arg == "--kinds")
            ok = int_option(value, 1, 20, o.kinds);
        else if (arg == "--weeks")
            ok = int_option(value, 1, 52, o.weeks);
        else if (arg == "--plan-groups")
            ok = int_option(value, 1, 99, o.plan_groups);
        else if (arg == "--seed") {
            const auto s = seed_from_text(value);
            ok = s.has_value();
            // The 0 is only a filler for text that gives no seed; ok is then false and parse
            // returns 2 before it can be used.
            o.seed = s.value_or(0);
        } else if (arg == "--from")
            o.first_day = value;
        else
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "staffomat-admin demo: bad option %s %s\n", arg.c_str(),
                         value.c_str());
            return 2;
        }
    }
    return dir.empty() ? 2 : 0;
}

// The '\r' returns to the start of the line, so each call overwrites the last count, and the
// newline comes only when done reaches total. Output that is not a terminal gets no progress at
// all.
void show_progress(long done, long total) {
    if (!::isatty(STDOUT_FILENO)) return;
    std::printf("\r  persons %ld of %ld", done, total);
    if (done == total) std::printf("\n");
    // Without a newline the text would stay in the buffer of stdout, hence the flush.
    std::fflush(stdout);
}

// Writes all demo rows between one begin and one commit, and commit is reached only if build_demo
// returns normally. The summary comes back through s, because the lambda's return value is the
// status.
int build(const std::string& connect, const DemoOptions& o, DemoSummary& s) {
    return with_database("demo", AdminLogon{connect, "planung", "", ""}, [&](db::Connection& c) {
        PlanBuilder b(c.sql());
        b.begin();
        s = build_demo(b, o, show_progress);
        b.commit();
        return 0;
    });
}

}  // namespace

int cmd_demo(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage_text, stdout);
        return 0;
    }
    std::string dir;
    DemoOptions o;
    if (parse(argc, argv, dir, o) != 0) {
        std::fputs(usage_text, stderr);
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The path goes into the stored connect string, so it must be absolute: a relative one would
    // depend on the directory the reader is started from.
    const std::string abs = std::filesystem::absolute(dir, ec).lexically_normal().string();
    // This check must come before init_schema, which would create the file or accept the tables
    // already in it.
    if (std::filesystem::exists(abs + "/plan.db")) {
        std::fprintf(stderr, "staffomat-admin demo: %s/plan.db exists already\n", abs.c_str());
        return 1;
    }
    const std::string connect = "sqlite3://db=" + abs + "/plan.db";
    std::string error;
    if (init_schema(connect, "planung", false, error) != 0) {
        std::fprintf(stderr, "staffomat-admin demo: %s\n", error.c_str());
        return 1;
    }
    DemoSummary s;
    if (const int rc = build(connect, o, s); rc != 0) return rc;
    // Login and password stay empty because the SQLite connect string needs neither.
    if (const int err = write_config_file(abs + "/staffomat.cfg", {connect, "planung", "", ""});
        err != 0) {
        std::fprintf(stderr, "staffomat-admin demo: cannot write %s/staffomat.cfg: %s\n",
                     abs.c_str(), std::strerror(err));
        return 1;
    }
    std::string groups;
    // The separator is added before every key but the first, giving "DEMO1, DEMO2".
    for (const std::string& g : s.plan_groups) groups += (groups.empty() ? "" : ", ") + g;
    std::printf("demo plan in %s (plan group%s %s, period %s to %s, %ld rows)\n", abs.c_str(),
                s.plan_groups.size() == 1 ? "" : "s", groups.c_str(), s.first_day.c_str(),
                s.last_day.c_str(), s.rows);
    std::printf("configuration: %s/staffomat.cfg\n", abs.c_str());
    return 0;
}

}  // namespace staffomat::tools
