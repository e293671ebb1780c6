/*
 * Shows the optimisation settings of one plan group or switches its checked proposals. The
 * arguments are parsed and checked completely before a database is opened, so a usage error costs
 * no connection. The settings are then read in both cases, also before a change, so that an
 * unknown plan group or an older table is reported before anything is updated. The exit code is
 * passed up as a plain return value from the step that ends the command.
 */
#include "plan_group_cmd.hpp"

#include <fmt/format.h>
#include <soci/soci.h>

#include <cstdio>
#include <string>

#include "admin_session.hpp"
#include "db/client.hpp"
#include "plan_group_key.hpp"

namespace staffomat::tools {

namespace {

// Printed in full by --help on stdout; a usage error prints just its message and a pointer to
// --help on stderr.
const char* const usage_text =
    "usage: staffomat-admin plan-group CONNECT PLG [--checked-proposals on|off]\n"
    "                                  [--schema SCHEMA] [--login LOGIN]\n"
    "\n"
    "Shows the optimisation settings of plan group PLG: whether AUTO_OPTIM runs\n"
    "optimise it (PlgOpt), its level (PlgOpl: 1 plan group, 2 place, 3 kind)\n"
    "and whether its proposals are checked first (PlgOpk).\n"
    "\n"
    "  --checked-proposals on   checked proposals (PlgOpk 1): the optimisation of\n"
    "                           a day first proposes only moves whose checks all\n"
    "                           pass, serves the bands below their minimum across\n"
    "                           the plan group's reach before those only below\n"
    "                           their required number, and then proposes as\n"
    "                           designed, with the error numbers of the failed\n"
    "                           checks, for what is still under-staffed\n"
    "  --checked-proposals off  proposals as designed (PlgOpk 0, as NULL)\n"
    "\n"
    "A change takes effect with the plan group's next optimising run. A database\n"
    "older than PlgOpk gets the column from 'staffomat-admin db init CONNECT'.\n"
    "The password of a PostgreSQL login is taken from PGPASSWORD.\n";

// An empty string means "not given". parse relies on this to tell which positional argument comes
// next, and run to choose between showing and changing.
struct Options {
    std::string connect, plan_group;
    std::string schema = "planung";
    std::string login;
    std::string checked;  // "on", "off" or empty: show
};

// Returns the exit code 2, so that parse can report and leave in one return statement.
int usage_error(const std::string& message) {
    std::fprintf(stderr,
                 "staffomat-admin plan-group: %s\nTry 'staffomat-admin plan-group --help'.\n",
                 message.c_str());
    return 2;
}

// Maps an option that takes a value to the field it fills. The pointer leads into o; nullptr means
// that the argument is no such option, and parse then looks at it as an unknown option or a
// positional argument.
std::string* option_field(Options& o, const std::string& arg) {
    if (arg == "--schema") return &o.schema;
    if (arg == "--login") return &o.login;
    if (arg == "--checked-proposals") return &o.checked;
    return nullptr;
}

// 0 fine, 2 usage error, -1 help printed.
int parse(int argc, char** argv, Options& o) {
    // Starts at 1 because argv[0] is the command name. Options and positional arguments may be
    // mixed, and a repeated option overwrites the earlier value.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Works without the other arguments, since the check for completeness comes after the
        // loop.
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage_text, stdout);
            return -1;
        }
        if (std::string* field = option_field(o, arg)) {
            // When the option is the last argument, i + 1 equals argc and there is no value to
            // take. Otherwise the ++i below consumes the value, so that the loop does not take it
            // for a positional argument.
            if (i + 1 >= argc) return usage_error(arg + " needs a value");
            *field = argv[++i];
        } else if (arg.rfind("--", 0) == 0) {
            return usage_error("unknown option '" + arg + "'");
        } else if (o.connect.empty()) {
            o.connect = arg;
        } else if (o.plan_group.empty()) {
            o.plan_group = arg;
            // Checked before any database access: "00000", for example, stands for every plan
            // group and is refused with exit code 2.
            if (const std::string problem = key_problem(arg); !problem.empty())
                return usage_error(
                    fmt::format("\"{}\" is not one plan-group key ({})", arg, problem));
        } else {
            return usage_error("one connect string and one plan group, please");
        }
    }
    if (o.connect.empty() || o.plan_group.empty())
        return usage_error("a connect string and a plan group are needed");
    // Tested after the loop, so it is the last value given that counts. run depends on this check,
    // as it compares with "on" alone.
    if (!o.checked.empty() && o.checked != "on" && o.checked != "off")
        return usage_error("--checked-proposals takes on or off, not '" + o.checked + "'");
    return 0;
}

// The plan group's settings; false when it does not exist. Throws when the
// database fails (an older one without PlgOpk: RC_UNKNOWN_COLUMN).
struct Settings {
    std::string text;
    int optimise = 0, level = 0, checked = 0;
};

// Returns false without touching the null handling when no row has the key.
bool read_settings(db::Connection& c, const std::string& plg, Settings& s) {
    std::string key = plg;
    // SOCI throws when it fetches NULL into a variable that has no indicator, and these columns
    // may be NULL.
    soci::indicator text_ind = soci::i_ok, opt_ind = soci::i_ok, opl_ind = soci::i_ok,
                    opk_ind = soci::i_ok;
    c.sql() << "select PlgTxt, PlgOpt, PlgOpl, PlgOpk from Qnd701Plg where PlgPlg = :p1",
        soci::into(s.text, text_ind), soci::into(s.optimise, opt_ind), soci::into(s.level, opl_ind),
        soci::into(s.checked, opk_ind), soci::use(key);
    if (!c.sql().got_data()) return false;
    // The target of a NULL column holds no fetched value, so it is set here: no text, and 0 for
    // the three numbers, which show prints as "no", "none" and "off".
    if (text_ind == soci::i_null) s.text.clear();
    if (opt_ind == soci::i_null) s.optimise = 0;
    if (opl_ind == soci::i_null) s.level = 0;
    if (opk_ind == soci::i_null) s.checked = 0;
    return true;
}

// PlgOpt and PlgOpk count as on with the value 1; other values are shown as off.
void show(const std::string& plg, const Settings& s) {
    static const char* const levels[] = {"none", "plan group", "place", "place and kind"};
    std::printf("plan group %s%s%s\n", plg.c_str(), s.text.empty() ? "" : ": ", s.text.c_str());
    std::printf("  optimised by AUTO_OPTIM runs (PlgOpt)  %s\n", s.optimise == 1 ? "yes" : "no");
    // The range is tested before levels is indexed. Level 2 prints "2 (place)", level 5 prints "5
    // (not a level: no optimisation)".
    std::printf("  level of optimisation (PlgOpl)         %d (%s)\n", s.level,
                s.level >= 0 && s.level <= 3 ? levels[s.level] : "not a level: no optimisation");
    std::printf("  checked proposals (PlgOpk)             %s\n",
                s.checked == 1 ? "on" : "off (as designed)");
}

// Expects that the plan group exists, which run has found out by then: an update that matches no
// row is no error in SQL, and the success line would be printed all the same.
int set_checked(db::Connection& c, const std::string& plg, bool on) {
    std::string key = plg;
    int value = on ? 1 : 0;
    c.sql() << "update Qnd701Plg set PlgOpk = :p1 where PlgPlg = :p2", soci::use(value),
        soci::use(key);
    std::printf("plan group %s: checked proposals %s (PlgOpk %d)\n", plg.c_str(), on ? "on" : "off",
                value);
    return 0;
}

// The try block covers the reading alone; an error of the update goes straight to the caller.
int run(db::Connection& c, const Options& o) {
    Settings s;
    try {
        if (!read_settings(c, o.plan_group, s)) {
            std::fprintf(stderr, "staffomat-admin plan-group: unknown plan group %s\n",
                         o.plan_group.c_str());
            return 1;
        }
    } catch (const soci::soci_error& e) {
        // Only the missing column has an answer here. The other database errors are passed on
        // unchanged. The select names all three columns, so a table without any one of them ends
        // here, also when PlgOpk alone was to be changed.
        if (db::status_of(e) != db::RC_UNKNOWN_COLUMN) throw;
        std::fprintf(stderr,
                     "staffomat-admin plan-group: the plan-group table of this database has no "
                     "column PlgOpk (or PlgOpt, PlgOpl): it is older; 'staffomat-admin db init "
                     "CONNECT' adds them\n");
        return 1;
    }
    if (o.checked.empty()) {
        show(o.plan_group, s);
        return 0;
    }
    return set_checked(c, o.plan_group, o.checked == "on");
}

}  // namespace

int cmd_plan_group(int argc, char** argv) {
    Options o;
    // Help printed (-1) becomes exit code 0, a usage error stays 2, and 0 goes on to the database.
    if (const int rc = parse(argc, argv, o); rc != 0) return rc < 0 ? 0 : rc;
    // The lambda holds o by reference, which is enough as o outlives the call.
    return with_database("plan-group", logon_from_environment(o.connect, o.schema, o.login),
                         [&](db::Connection& c) { return run(c, o); });
}

}  // namespace staffomat::tools
