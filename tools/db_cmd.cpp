/*
 * Handles the db subcommand and carries db init from the command line to the exit code. cmd_db
 * passes the arguments on to run_init, which fills an InitOptions through parse_init, completes
 * the connect string and calls init_schema. The parsing functions share one convention: -1 means
 * carry on, while 0 or more is the exit code to end with. Exit codes are 0 for success or help, 1
 * for a failed initialisation and 2 for a usage error.
 */
#include "db_cmd.hpp"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/pg_functions.hpp"
#include "schema_init.hpp"

namespace staffomat::tools {

namespace {

constexpr const char* init_usage =
    "usage: staffomat-admin db init CONNECT [--schema NAME] [--legacy]\n"
    "                               [--login USER] [--password-stdin]\n"
    "\n"
    "Creates the tables and indexes of the planning schema and of the shared\n"
    "calendar schema QNSYSTEM. Tables that exist already keep their columns and\n"
    "rows, so running it again is harmless. A table of an older database gains\n"
    "the columns it lacks (PlgOpt, PlgOpl, PlgOpk, BsmOva, BsmOve; each one\n"
    "added is named); on PostgreSQL an older database also gets the current key\n"
    "of the plan rows and indexes.\n"
    "\n"
    "  CONNECT           sqlite3://db=/path/plan.db\n"
    "                      creates plan.db and, beside it, qnsystem.db\n"
    "                    postgresql://host=H port=P dbname=D\n"
    "                      creates the planning schema and the schema qnsystem\n"
    "  --schema NAME     the planning schema, 1 to 20 letters, digits, _ $ #\n"
    "                    (default planung; PostgreSQL folds it to lower case,\n"
    "                    SQLite only checks it)\n"
    "  --legacy          the tables of older databases: without PlgOpt, PlgOpl,\n"
    "                    PlgOpk, BsmOva and BsmOve (and none is added)\n"
    "  --login USER      PostgreSQL user (default: PGUSER, else the login name)\n"
    "  --password-stdin  read the PostgreSQL password from the first line of\n"
    "                    standard input (default: PGPASSWORD or ~/.pgpass)\n";

constexpr const char* db_usage =
    "usage: staffomat-admin db init CONNECT [OPTIONS]\n"
    "\n"
    "'staffomat-admin db init --help' describes it.\n";

// The initial values stand for options that were not given. An empty connect or login means
// absent, and parse_init does not accept an absent connect.
struct InitOptions {
    std::string connect;
    std::string schema = "planung";
    bool legacy = false;
    std::string login;
    bool password_stdin = false;
};

int usage_error(const std::string& message) {
    std::fprintf(stderr, "staffomat-admin db init: %s\n", message.c_str());
    std::fprintf(stderr, "Try 'staffomat-admin db init --help'.\n");
    return 2;
}

// missing_value is kept apart from no so that a trailing "--schema" is reported as lacking its
// value and not as an unknown option.
enum class Match { no, yes, missing_value };

// "--name VALUE" or "--name=VALUE"; advances i past the value.
Match option_value(int argc, char** argv, int& i, std::string_view name, std::string& value) {
    const std::string_view arg = argv[i];
    if (arg.substr(0, name.size()) != name) return Match::no;
    // With the name "--login", "--login=u1" gives "u1" and "--login=" gives an empty value.
    // "--loginx" has no '=' at that place and the wrong length, so it ends as no.
    if (arg.size() > name.size() && arg[name.size()] == '=') {
        value = std::string(arg.substr(name.size() + 1));
        return Match::yes;
    }
    if (arg.size() != name.size()) return Match::no;
    if (i + 1 >= argc) return Match::missing_value;
    // Moving i here keeps the loop in parse_init from reading the value again as an argument of
    // its own.
    value = argv[++i];
    return Match::yes;
}

// One argument into the options; returns -1 to go on, else the exit code.
int take_argument(int argc, char** argv, int& i, InitOptions& options) {
    const std::string_view arg = argv[i];
    if (arg == "--legacy") {
        options.legacy = true;
        return -1;
    }
    if (arg == "--password-stdin") {
        options.password_stdin = true;
        return -1;
    }
    // Each option that takes a value is paired with the field it fills, so a further one needs
    // only another pair here.
    for (const auto& [name, value] :
         {std::pair<std::string_view, std::string*>{"--schema", &options.schema},
          {"--login", &options.login}}) {
        const Match m = option_value(argc, argv, i, name, *value);
        if (m == Match::yes) return -1;
        if (m == Match::missing_value) return usage_error(std::string(name) + " needs a value");
    }
    // This test has to follow the option matching above, because whatever still starts with '-'
    // here matched no option.
    if (arg.substr(0, 1) == "-") return usage_error("unknown option '" + std::string(arg) + "'");
    if (!options.connect.empty()) return usage_error("more than one connect string");
    options.connect = arg;
    return -1;
}

// Returns -1 when the options are complete, else the exit code.
int parse_init(int argc, char** argv, InitOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Arguments are handled from left to right, so a faulty one before --help ends the run
        // with 2 and the help is not printed.
        if (arg == "--help" || arg == "-h") {
            std::fputs(init_usage, stdout);
            return 0;
        }
        const int rc = take_argument(argc, argv, i, options);
        if (rc >= 0) return rc;
    }
    if (options.connect.empty()) return usage_error("the connect string is missing");
    return -1;
}

// Reads one line without echo when standard input is a terminal.
std::string read_password() {
    const bool tty = ::isatty(STDIN_FILENO) != 0;
    termios saved{};
    if (tty) {
        // The prompt goes to standard error, which keeps it out of redirected output.
        std::fputs("Password: ", stderr);
        ::tcgetattr(STDIN_FILENO, &saved);
        // The change is made in a copy, so that saved still holds the terminal's state for
        // restoring it after the read.
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string password;
    std::getline(std::cin, password);
    if (tty) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        // The Enter key was not echoed either, so the line break is written here.
        std::fputs("\n", stderr);
    }
    // getline removes only the '\n'; a line ending in CR LF would otherwise leave '\r' as part of
    // the password.
    if (!password.empty() && password.back() == '\r') password.pop_back();
    return password;
}

// The login goes into the PostgreSQL parameters; SQLite has none.
std::string connect_with_login(const InitOptions& options) {
    // Leaving here for other databases also means that standard input is not read for them, even
    // with --password-stdin.
    if (options.connect.rfind("postgresql://", 0) != 0) return options.connect;
    std::string connect = options.connect;
    if (!options.login.empty()) connect += " user=" + db::pg::conninfo_quote(options.login);
    if (options.password_stdin) connect += " password=" + db::pg::conninfo_quote(read_password());
    return connect;
}

int run_init(int argc, char** argv) {
    InitOptions options;
    const int parsed = parse_init(argc, argv, options);
    // Zero counts as finished too: it is the result after --help, when no connect string needs to
    // be present.
    if (parsed >= 0) return parsed;
    std::string error;
    std::vector<std::string> added;
    const int rc =
        init_schema(connect_with_login(options), options.schema, options.legacy, error, &added);
    if (rc != 0) {
        // The connect string is never echoed: it may carry a password.
        std::fprintf(stderr, "staffomat-admin db init: %s (status %d)\n", error.c_str(), rc);
        return 1;
    }
    std::printf(
        "staffomat-admin db init: the tables of schema %s and of the shared schema are "
        "ready%s\n",
        options.schema.c_str(), options.legacy ? " (older tables, --legacy)" : "");
    for (const std::string& column : added)
        std::printf("staffomat-admin db init: column %s added\n", column.c_str());
    return 0;
}

}  // namespace

int cmd_db(int argc, char** argv) {
    if (argc < 2) {
        std::fputs(db_usage, stderr);
        return 2;
    }
    const std::string_view sub = argv[1];
    if (sub == "--help" || sub == "-h" || sub == "help") {
        std::fputs(init_usage, stdout);
        return 0;
    }
    // Shifting by one makes "init" argv[0], which is why parse_init starts at index 1.
    if (sub == "init") return run_init(argc - 1, argv + 1);
    std::fprintf(stderr, "staffomat-admin db: unknown subcommand '%s'\n", argv[1]);
    std::fputs(db_usage, stderr);
    return 2;
}

}  // namespace staffomat::tools
