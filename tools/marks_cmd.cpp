/*
 * Shows which plan groups in Qnd701Plg still name a user as running them, and removes such an
 * entry on request. The arguments are parsed before any logon, so a usage error never reaches the
 * database. One connection then serves either the listing or the clearing. The table only says
 * that a run began; whether it is still alive comes from the run guard, which the listing merely
 * queries and the clearing takes for itself before it writes.
 */
#include "marks_cmd.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "admin_session.hpp"
#include "db/client.hpp"
#include "db/run_guard.hpp"

namespace staffomat::tools {

namespace {

const char* const usage_text =
    "usage: staffomat-admin marks CONNECT [--clear PLG] [--schema SCHEMA] [--login LOGIN]\n"
    "\n"
    "Lists the plan groups that carry a work mark (a run started planning them\n"
    "and has not finished): the run's user, since when, and whether a live run\n"
    "still holds the plan group. A mark without a live run was left by a run\n"
    "that died; it blocks nobody, and --clear PLG removes it. --clear refuses\n"
    "while a live run holds the plan group. The password of a PostgreSQL login\n"
    "is taken from PGPASSWORD.\n";

struct Options {
    std::string connect;
    std::string schema = "planung";
    std::string login;
    // Empty selects the listing, so the choice between the two modes needs no separate flag.
    std::string clear;
};

struct Mark {
    std::string plan_group;
    std::string user;
    // Empty when the database holds no start time.
    std::string since;  // 'yyyymmddHHMMSS'
};

// 2 for a usage error, 0 otherwise (help printed: -1).
int parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage_text, stdout);
            return -1;
        }
        // An option given last, without a value, fails this test and, as it starts with "--", the
        // next one too, so it ends as a usage error. The value is taken unchecked, and a repeated
        // option keeps its last value.
        if ((arg == "--schema" || arg == "--login" || arg == "--clear") && i + 1 < argc) {
            (arg == "--schema" ? o.schema : arg == "--login" ? o.login : o.clear) = argv[++i];
        } else if (o.connect.empty() && arg.rfind("--", 0) != 0) {
            o.connect = arg;
        } else {
            std::fputs(usage_text, stderr);
            return 2;
        }
    }
    if (o.connect.empty()) {
        std::fputs(usage_text, stderr);
        return 2;
    }
    return 0;
}

std::vector<Mark> read_marks(db::Connection& c) {
    const db::Dialect& d = c.dialect();
    std::vector<Mark> marks;
    // One row buffer is bound for the whole query: each fetch overwrites it, and push_back copies
    // it before the next fetch.
    Mark m;
    soci::indicator since_ind = soci::i_ok;
    soci::statement st =
        (c.sql().prepare << "select PlgPlg, PlgUsr, " + d.stamp_out("PlgBeg") +
                                " from Qnd701Plg where PlgUsr is not null and PlgUsr <> ''"
                                " order by " +
                                d.binary_order("PlgPlg"),
         soci::into(m.plan_group), soci::into(m.user), soci::into(m.since, since_ind));
    st.execute();
    while (st.fetch()) {
        // PlgBeg may be null although a user is set. The indicator lets such a row be fetched, and
        // clearing drops what an earlier row left in the buffer.
        if (since_ind == soci::i_null) m.since.clear();
        marks.push_back(m);
    }
    return marks;
}

// 'yyyymmddHHMMSS' as 'YYYY-MM-DD HH:MM:SS'.
std::string readable(const std::string& stamp) {
    // An empty start time passes through unchanged; 20240305081500 becomes 2024-03-05 08:15:00.
    if (stamp.size() != 14) return stamp;
    return stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2) + " " +
           stamp.substr(8, 2) + ":" + stamp.substr(10, 2) + ":" + stamp.substr(12, 2);
}

// A text padded with blanks to a width in characters (UTF-8).
std::string padded(const std::string& text, std::size_t width) {
    std::size_t chars = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted: "Müller" is 7 bytes but
    // 6 characters, so width 24 adds 18 blanks. A printf width would count bytes and shift the
    // columns.
    for (const char ch : text) chars += (static_cast<unsigned char>(ch) & 0xC0) != 0x80 ? 1 : 0;
    // A text that fills its column still gets one blank, so it cannot run into the next.
    return chars >= width ? text + " " : text + std::string(width - chars, ' ');
}

int list_marks(db::Connection& c) {
    const std::vector<Mark> marks = read_marks(c);
    if (marks.empty()) {
        std::printf("no plan group carries a work mark\n");
        return 0;
    }
    std::printf("%s%s%s%s\n", padded("plan group", 12).c_str(), padded("user", 24).c_str(),
                padded("since", 21).c_str(), "live run");
    int status = 0;
    for (const Mark& m : marks) {
        // Asked without taking the guard: a run starting now finds it free.
        bool held = false;
        const int32_t rc = db::guard_held(m.plan_group, held);
        std::printf("%s%s%s%s\n", padded(m.plan_group, 12).c_str(), padded(m.user, 24).c_str(),
                    padded(readable(m.since), 21).c_str(),
                    rc != 0 ? "unknown"
                    : held  ? "yes"
                            : "no (left by a run that ended)");
        // A failed query does not stop the listing: the row says "unknown", the remaining marks
        // are still shown, and the exit code becomes 1.
        if (rc != 0) status = 1;
    }
    return status;
}

int clear_mark(db::Connection& c, const std::string& plan_group) {
    // Held while the mark goes, so that no run starts in between.
    db::PlanGroupGuard guard;
    int32_t rc = 0;
    switch (guard.take(plan_group, rc)) {
        case db::GuardState::held_elsewhere:
            std::fprintf(stderr,
                         "staffomat-admin marks: a live run holds plan group %s; mark not "
                         "cleared\n",
                         plan_group.c_str());
            return 1;
        case db::GuardState::failed:
            std::fprintf(stderr, "staffomat-admin marks: cannot check plan group %s (status %d)\n",
                         plan_group.c_str(), rc);
            return 1;
        case db::GuardState::taken:
            break;
    }
    soci::statement st = (c.sql().prepare << "update Qnd701Plg set PlgUsr = NULL where PlgPlg = "
                                             ":p1 and PlgUsr is not null",
                          soci::use(plan_group));
    st.execute(true);
    // No row changed means that the plan group has no mark or does not exist; both get the same
    // message and exit code 0.
    if (st.get_affected_rows() == 0) {
        std::printf("plan group %s carries no work mark\n", plan_group.c_str());
        return 0;
    }
    std::printf("work mark of plan group %s cleared\n", plan_group.c_str());
    return 0;
}

}  // namespace

int cmd_marks(int argc, char** argv) {
    Options o;
    // Printed help comes back as -1 and must leave the program as success.
    if (const int rc = parse(argc, argv, o); rc != 0) return rc < 0 ? 0 : rc;
    return with_database("marks", logon_from_environment(o.connect, o.schema, o.login),
                         [&](db::Connection& c) {
                             return o.clear.empty() ? list_marks(c) : clear_mark(c, o.clear);
                         });
}

}  // namespace staffomat::tools
