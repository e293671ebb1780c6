// staffomat-admin: everything around the planner: configuration files,
// schema, calendar, demo databases and the plan report.

#include <cstdio>
#include <cstring>
#include <string_view>

#include "calendar_cmd.hpp"
#include "config_cmd.hpp"
#include "db_cmd.hpp"
#include "demo_cmd.hpp"
#include "marks_cmd.hpp"
#include "plan_all_cmd.hpp"
#include "plan_group_cmd.hpp"
#include "report_cmd.hpp"
#include "summary_cmd.hpp"

namespace {

// Each handler takes arguments shaped like main's own and returns the exit code of the process.
struct Command {
    const char* name;
    int (*run)(int argc, char** argv);
    const char* summary;
};

// Both the help listing and the dispatch in main walk this table, so a new entry is at once listed
// and callable.
constexpr Command commands[] = {
    {"config", staffomat::tools::cmd_config, "write or show an encrypted configuration file"},
    {"db", staffomat::tools::cmd_db, "create the planning schema and the shared calendar schema"},
    {"calendar", staffomat::tools::cmd_calendar,
     "fill the shared calendar and a calendar's day types"},
    {"demo", staffomat::tools::cmd_demo,
     "build a complete demo database with its configuration file"},
    {"marks", staffomat::tools::cmd_marks,
     "list work marks of plan groups, clear those of dead runs"},
    {"plan-group", staffomat::tools::cmd_plan_group,
     "show a plan group's optimisation settings, switch checked proposals"},
    {"plan-all", staffomat::tools::cmd_plan_all,
     "plan many plan groups at once, one planner per plan group"},
    {"summary", staffomat::tools::cmd_summary,
     "print what the planner wrote: rows, factors, errors, proposals"},
    {"report", staffomat::tools::cmd_report,
     "write the plan report of a plan group as one HTML page"},
};

void usage(std::FILE* out) {
    std::fprintf(out, "usage: staffomat-admin COMMAND [ARGS...]\n\ncommands:\n");
    // The width of 10 is the length of "plan-group", the longest name; a longer one would push its
    // summary out of the column.
    for (const auto& c : commands) std::fprintf(out, "  %-10s %s\n", c.name, c.summary);
    std::fprintf(out, "\n'staffomat-admin COMMAND --help' describes a command.\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        usage(stderr);
        return 2;
    }
    const std::string_view name = argv[1];
    // Help that was asked for goes to stdout with 0, while a missing or unknown command prints the
    // same text to stderr with 2. These words are tested before the table, so an entry named
    // "help" could not be reached.
    if (name == "--help" || name == "-h" || name == "help") {
        usage(stdout);
        return 0;
    }
    for (const auto& c : commands) {
        // Dropping the program name makes the command the handler's argv[0]: "staffomat-admin
        // config show f" with argc 4 arrives as "config show f" with argc 3.
        if (name == c.name) return c.run(argc - 1, argv + 1);
    }
    std::fprintf(stderr, "staffomat-admin: unknown command '%s'\n", argv[1]);
    usage(stderr);
    return 2;
}
