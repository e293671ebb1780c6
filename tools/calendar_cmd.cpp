/*
 * Fills calendar rows for a range of days, and day types for one calendar when a key is given. The
 * arguments are first collected as plain strings, then checked as dates, and only after that is
 * the database opened, so bad input is refused without a connection. The rows are written by
 * PlanBuilder inside the callback given to with_database, which reports exceptions. Exit codes are
 * 2 for bad arguments, 1 for a failed connect or write and 0 otherwise.
 */
#include "calendar_cmd.hpp"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "admin_session.hpp"
#include "db/client.hpp"
#include "db/session.hpp"
#include "plan_builder.hpp"

namespace staffomat::tools {

namespace {

const char* const usage_text =
    "usage: staffomat-admin calendar CONNECT --from YYYYMMDD --to YYYYMMDD\n"
    "                                [--calendar KEY] [--holidays YYYYMMDD,...]\n"
    "                                [--schema SCHEMA] [--login LOGIN]\n"
    "\n"
    "Fills the shared calendar (QNSYSTEM.Qnd133Bak: year, month, ISO week,\n"
    "weekday 1 = Monday .. 7 = Sunday, day of year) for the days FROM..TO and,\n"
    "with --calendar, the day types of that calendar (Qnd133Ka2): WT on weekdays,\n"
    "SA, SO, and FT on the public holidays, weighting 100. Running it twice\n"
    "gives the same rows. The password of a PostgreSQL login is taken from\n"
    "PGPASSWORD.\n";

struct Options {
    // An empty key means that no day types are written.
    std::string connect, from, to, key, schema = "planung", login;
    std::vector<std::string> holidays;
};

std::vector<std::string> split_days(const std::string& list) {
    std::vector<std::string> days;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t comma = list.find(',', start);
        // When no comma is left, the count is huge and substr cuts it to the end of the list.
        // Empty pieces are dropped, so "20240101,,20241225," gives two days.
        const std::string day = list.substr(start, comma - start);
        if (!day.empty()) days.push_back(day);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return days;
}

// 0 ok, 2 usage error (message printed).
int parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if ((arg == "--from" || arg == "--to" || arg == "--calendar" || arg == "--holidays" ||
             arg == "--schema" || arg == "--login") &&
            !has_value) {
            std::fprintf(stderr, "staffomat-admin calendar: %s needs a value\n", arg.c_str());
            return 2;
        }
        // The next argument is taken as the value even if it starts with "--", and a repeated
        // option replaces the earlier value, the holiday list included.
        if (arg == "--from")
            o.from = argv[++i];
        else if (arg == "--to")
            o.to = argv[++i];
        else if (arg == "--calendar")
            o.key = argv[++i];
        else if (arg == "--holidays")
            o.holidays = split_days(argv[++i]);
        else if (arg == "--schema")
            o.schema = argv[++i];
        else if (arg == "--login")
            o.login = argv[++i];
        else if (o.connect.empty() && arg.rfind("--", 0) != 0)
            o.connect = arg;
        else {
            std::fprintf(stderr, "staffomat-admin calendar: unexpected argument '%s'\n", argv[i]);
            return 2;
        }
    }
    return 0;
}

bool valid_days(const Options& o) {
    CalendarDay c;
    // Comparing text is enough to order the dates because YYYYMMDD has a fixed width, as in
    // "20240229" < "20240301"; the comparison is reached only after both have passed as days.
    if (!calendar_day(o.from, c) || !calendar_day(o.to, c) || o.to < o.from) return false;
    for (const auto& h : o.holidays)
        if (!calendar_day(h, c)) return false;
    return true;
}

// Shared days and day types share one commit. An exception from the builder skips that commit and
// ends in with_database as exit status 1.
int fill(db::Connection& c, const Options& o) {
    PlanBuilder b(c.sql());
    b.begin();
    b.shared_calendar(o.from, o.to);
    if (!o.key.empty()) b.calendar_days(o.key, o.from, o.to, o.holidays);
    b.commit();
    return 0;
}

}  // namespace

int cmd_calendar(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage_text, stdout);
        return 0;
    }
    Options o;
    // parse has already printed its own line when it fails; a missing CONNECT, --from or --to is
    // answered by the usage text alone.
    if (parse(argc, argv, o) != 0 || o.connect.empty() || o.from.empty() || o.to.empty()) {
        std::fputs(usage_text, stderr);
        return 2;
    }
    if (!valid_days(o)) {
        std::fprintf(stderr,
                     "staffomat-admin calendar: FROM and TO (and holidays) must be days "
                     "YYYYMMDD with FROM <= TO\n");
        return 2;
    }
    if (with_database("calendar", logon_from_environment(o.connect, o.schema, o.login),
                      [&](db::Connection& c) { return fill(c, o); }) != 0)
        return 1;
    // Without a key the last two arguments are both empty and the line ends after the TO day.
    std::printf("calendar filled from %s to %s%s%s\n", o.from.c_str(), o.to.c_str(),
                o.key.empty() ? "" : " for calendar ", o.key.c_str());
    return 0;
}

}  // namespace staffomat::tools
