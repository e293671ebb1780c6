/*
 * Turns the report command's arguments into a period and a place, reads the plan data for them and
 * writes one HTML page. Parsing checks what can be judged without a database; the plan group, the
 * place and a missing end of the period are settled on the open connection, which completes the
 * same options struct in place. The group has to be read before the period, since its horizon may
 * be needed, and the period before the data and the default file name. Errors in the arguments
 * give exit code 2, those met in report() give 1.
 */
#include "report_cmd.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <fstream>
#include <string>

#include "admin_session.hpp"
#include "db/client.hpp"
#include "html_text.hpp"
#include "plan_builder.hpp"
#include "report_data.hpp"
#include "report_html.hpp"

namespace staffomat::tools {

namespace {

// The defaults described here are set in Options, settle_period and report_file_name; a change
// there has to be repeated in this text.
const char* const usage_text =
    "usage: staffomat-admin report CONNECT --plan-group PLG [--from YYYYMMDD] [--to YYYYMMDD]\n"
    "                              [--place ESO] [--out FILE.html] [--schema SCHEMA]\n"
    "                              [--login LOGIN]\n"
    "\n"
    "Writes the plan report of a plan group as one self-contained HTML page (it\n"
    "fetches nothing; open it from a file share or a mail, print it on A4\n"
    "landscape): the plan group's stamps and counts, per place and kind the\n"
    "coverage of every requirement band by day (coloured by the staffing factor)\n"
    "and the roster of the persons, the error rows by number and the open\n"
    "re-staffing proposals. The period defaults to the days of the plan group's\n"
    "staffing sums (without any: its planning horizon from today); --place\n"
    "restricts the report to one place. The file defaults to\n"
    "report_<PLG>_<from>_<to>.html in the working directory; its path is printed.\n"
    "The password of a PostgreSQL login is taken from PGPASSWORD.\n";

struct Options {
    std::string connect;
    std::string schema = "planung";
    std::string login;
    std::string plan_group, from, to, place, out;
};

// Returns a pointer into the caller's options, so parse can store the value directly and a
// repeated option keeps its last value. nullptr means the argument is no option with a value.
std::string* option_field(Options& o, const std::string& arg) {
    if (arg == "--schema") return &o.schema;
    if (arg == "--login") return &o.login;
    if (arg == "--plan-group") return &o.plan_group;
    if (arg == "--from") return &o.from;
    if (arg == "--to") return &o.to;
    if (arg == "--place") return &o.place;
    if (arg == "--out") return &o.out;
    return nullptr;
}

int usage_error(const char* message) {
    if (message) std::fprintf(stderr, "staffomat-admin report: %s\n\n", message);
    std::fputs(usage_text, stderr);
    return 2;
}

bool valid_day(const std::string& day) {
    CalendarDay c;
    // The digits are checked before the calendar functions see the text. The step forward and back
    // must reproduce the same eight characters, so a date that gets normalised to another one is
    // refused.
    return day.size() == 8 && day.find_first_not_of("0123456789") == std::string::npos &&
           calendar_day(day, c) && add_days(add_days(day, 1), -1) == day;
}

// 2 for a usage error, 0 otherwise (help printed: -1).
int parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage_text, stdout);
            return -1;
        }
        // An option in last position has no value and falls through to the usage error, as does a
        // second argument that is not an option. The value is taken as it stands, even if it
        // starts with dashes.
        if (std::string* field = option_field(o, arg); field && i + 1 < argc)
            *field = argv[++i];
        else if (o.connect.empty() && arg.rfind("--", 0) != 0)
            o.connect = arg;
        else
            return usage_error(nullptr);
    }
    if (o.connect.empty() || o.plan_group.empty())
        return usage_error("a connect string and --plan-group are needed");
    for (const std::string* day : {&o.from, &o.to})
        if (!day->empty() && !valid_day(*day))
            return usage_error("a day is written YYYYMMDD and must exist in the calendar");
    // Both are eight digits by now, so comparing them as text compares them as dates.
    if (!o.from.empty() && !o.to.empty() && o.from > o.to)
        return usage_error("the period is empty: --from lies after --to");
    return 0;
}

std::string local_time_text() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

// The period asked for, completed from the staffing sums or the horizon.
int settle_period(db::Connection& c, const ReportGroup& g, Options& o) {
    std::string first, last;
    if (read_sum_period(c, g.plg, first, last) != db::RC_OK || !valid_day(first) ||
        !valid_day(last)) {
        first = today();
        // Both ends count, hence the -1: a horizon of 2 weeks from 20240301 ends on 20240314. A
        // horizon of zero or less is treated as one week.
        last = add_days(first, 7 * std::max(1, g.horizon_weeks) - 1);
        if (o.from.empty() || o.to.empty())
            std::fprintf(stderr,
                         "staffomat-admin report: plan group %s has no staffing sums; the "
                         "period is taken from its horizon\n",
                         g.plg.c_str());
    }
    if (o.from.empty()) o.from = first;
    if (o.to.empty()) o.to = last;
    // Checked again because parse could compare the ends only if both were given: --from 20240701
    // with sums that end on 20240630 is found empty here.
    if (o.from > o.to) {
        std::fprintf(stderr, "staffomat-admin report: the period %s to %s is empty\n",
                     o.from.c_str(), o.to.c_str());
        return 1;
    }
    return 0;
}

int write_file(const std::string& path, const std::string& html) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(html.data(), static_cast<std::streamsize>(html.size()));
    // Closing flushes the buffer, so the test below also catches a write that fails late, for
    // instance on a full disk.
    f.close();
    if (!f) {
        std::fprintf(stderr, "staffomat-admin report: cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("%s\n", path.c_str());
    return 0;
}

int report(db::Connection& c, Options& o) {
    ReportData data;
    const int32_t rc = read_group(c, o.plan_group, data.group);
    if (rc == db::RC_NO_DATA) {
        std::fprintf(stderr, "staffomat-admin report: unknown plan group %s\n",
                     o.plan_group.c_str());
        return 1;
    }
    if (rc != db::RC_OK) {
        std::fprintf(stderr, "staffomat-admin report: cannot read plan group %s (status %d)\n",
                     o.plan_group.c_str(), rc);
        return 1;
    }
    if (!o.place.empty() && !place_of_group(c, o.plan_group, o.place)) {
        std::fprintf(stderr, "staffomat-admin report: place %s does not belong to plan group %s\n",
                     o.place.c_str(), o.plan_group.c_str());
        return 1;
    }
    if (settle_period(c, data.group, o) != 0) return 1;
    data.from = o.from;
    data.to = o.to;
    data.place = o.place;
    read_report(c, data);
    const std::string path = o.out.empty() ? report_file_name(o.plan_group, o.from, o.to) : o.out;
    return write_file(path, render_report(data, local_time_text()));
}

}  // namespace

std::string report_file_name(const std::string& plan_group, const std::string& from,
                             const std::string& to) {
    return "report_" + safe_token(plan_group) + "_" + safe_token(from) + "_" + safe_token(to) +
           ".html";
}

int cmd_report(int argc, char** argv) {
    Options o;
    // Printed help comes back as -1 and must end as success, without opening the database.
    if (const int rc = parse(argc, argv, o); rc != 0) return rc < 0 ? 0 : rc;
    return with_database("report", logon_from_environment(o.connect, o.schema, o.login),
                         [&](db::Connection& c) { return report(c, o); });
}

}  // namespace staffomat::tools
