/*
 * Implements the summary command, which prints row counts of the planner's result tables.
 * cmd_summary reads the arguments, opens the database through with_database and lets print_summary
 * run one count query per figure, with print_errors adding the error rows grouped by kind and
 * number. It only reads; the exit code is 2 for wrong usage, otherwise what with_database returns.
 */
#include "summary_cmd.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "admin_session.hpp"
#include "db/client.hpp"

namespace staffomat::tools {

namespace {

const char* const usage_text =
    "usage: staffomat-admin summary CONNECT [--schema SCHEMA] [--login LOGIN]\n"
    "\n"
    "Prints what the planner wrote: plan rows, staffing sums by factor class\n"
    "(under-staffed, exact, over-staffed), error rows by kind of run and number,\n"
    "and re-staffing proposals. The password of a PostgreSQL login is taken\n"
    "from PGPASSWORD.\n";

long count(soci::session& sql, const std::string& query) {
    long n = 0;
    sql << query, soci::into(n);
    return n;
}

void print_errors(soci::session& sql, const db::Dialect& d) {
    std::string kng;
    int fnr = 0;
    long n = 0;
    // The into variables are bound by reference: each fetch refills them, so they must outlive the
    // statement.
    soci::statement st = (sql.prepare << "select ErrKng, ErrFnr, count(*) from Qnd746Err "
                                         "group by ErrKng, ErrFnr order by " +
                                             d.binary_order("ErrKng") + ", ErrFnr",
                          soci::into(kng), soci::into(fnr), soci::into(n));
    st.execute();
    std::printf("error rows by number:\n");
    bool any = false;
    while (st.fetch()) {
        std::printf("  %-5s %4d  %8ld\n", kng.c_str(), fnr, n);
        any = true;
    }
    // Grouping an empty table yields no row at all, so the empty case needs its own line.
    if (!any) std::printf("  (none)\n");
}

void print_summary(soci::session& sql, const db::Dialect& d) {
    std::printf("plan rows:                %8ld\n", count(sql, "select count(*) from Qnd730Bdp"));
    std::printf("staffing sums:            %8ld\n", count(sql, "select count(*) from Qnd725Bsm"));
    // The three classes split by the sign of BsmFkt and add up to the total above, except for rows
    // where it is NULL, which only the total counts.
    std::printf("  under-staffed (factor<0) %7ld\n",
                count(sql, "select count(*) from Qnd725Bsm where BsmFkt < 0"));
    std::printf("  exactly staffed (0)      %7ld\n",
                count(sql, "select count(*) from Qnd725Bsm where BsmFkt = 0"));
    std::printf("  over-staffed (factor>0)  %7ld\n",
                count(sql, "select count(*) from Qnd725Bsm where BsmFkt > 0"));
    print_errors(sql, d);
    std::printf("re-staffing proposals:    %8ld\n", count(sql, "select count(*) from Qnd735Bdk"));
}

}  // namespace

int cmd_summary(int argc, char** argv) {
    std::string connect, schema = "planung", login;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage_text, stdout);
            return 0;
        }
        // The next argument is taken as the value whatever it looks like. An option at the very
        // end has none and falls through to the usage text, as does a second CONNECT.
        if ((arg == "--schema" || arg == "--login") && i + 1 < argc)
            (arg == "--schema" ? schema : login) = argv[++i];
        else if (connect.empty() && arg.rfind("--", 0) != 0)
            connect = arg;
        else {
            std::fputs(usage_text, stderr);
            return 2;
        }
    }
    // Reached without a CONNECT, or with an empty one.
    if (connect.empty()) {
        std::fputs(usage_text, stderr);
        return 2;
    }
    return with_database("summary", logon_from_environment(connect, schema, login),
                         [](db::Connection& c) {
                             print_summary(c.sql(), c.dialect());
                             return 0;
                         });
}

}  // namespace staffomat::tools
