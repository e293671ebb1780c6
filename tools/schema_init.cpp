/*
 * Creates the tables of the planning schema and the shared schema on SQLite or PostgreSQL from
 * schema text compiled into the program. init_schema checks the schema name and the connect
 * string, then hands over to init_sqlite or init_postgresql, whose exceptions mapping_errors turns
 * into return codes. For each section plan_of cuts the embedded text into statements and newer
 * columns, and run_statements runs them inside a transaction its caller has opened. SQLite commits
 * once per file, so a failure in the planning file leaves the shared one in place, whereas
 * PostgreSQL commits both schemas together.
 */
#include "schema_init.hpp"

#include <soci/sqlite3/soci-sqlite3.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <system_error>

#include "admin_session.hpp"
#include "connect_failure.hpp"
#include "db/client.hpp"
#include "db/pg_functions.hpp"
#include "db/session.hpp"
#include "embedded_sql.hpp"

namespace staffomat::tools {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view section_marker = "-- @section ";
constexpr std::string_view newer_marker = "@newer";

// A session that does not open: wrong file, host or database
// (RC_BAD_CONNECT), or a login or password the server refused
// (RC_LOGON_DENIED).
struct ConnectError : std::runtime_error {
    ConnectError(const std::string& what, int32_t status)
        : std::runtime_error(what), status(status) {}
    // mapping_errors returns this code unchanged; a plain runtime_error would come back as
    // RC_OTHER.
    int32_t status;
};

std::unique_ptr<soci::session> open_sqlite(const std::string& params) {
    try {
        return std::make_unique<soci::session>(*soci::factory_sqlite3(), params);
    } catch (const soci::soci_error& e) {
        throw ConnectError(e.what(), db::RC_BAD_CONNECT);
    }
}

// Login and password, if any, are part of the parameters.
std::unique_ptr<soci::session> open_postgresql(const std::string& params) {
    try {
        return db::pg::open_session(params, {}, {});
    } catch (const soci::soci_error& e) {
        throw ConnectError(e.what(), db::pg::open_failure_status(e));
    }
}

// Carriage returns count as blanks, so schema text with CRLF line ends reads like text with LF.
// The result is a view into s and must not outlive the text behind it.
std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// The section a marker line opens, or the current one for any other line.
SchemaSection section_of(std::string_view line, SchemaSection current, bool& in_section) {
    if (line.substr(0, section_marker.size()) != section_marker) return current;
    const std::string_view name = trim(line.substr(section_marker.size()));
    // An unknown name switches reading off until the next known marker, so the section returned
    // for it is never looked at.
    in_section = name == "shared" || name == "planning";
    return name == "shared" ? SchemaSection::shared : SchemaSection::planning;
}

// Cuts at the first "--" wherever it stands, so a schema file must not carry one inside a quoted
// literal.
std::string_view without_comment(std::string_view line) {
    return line.substr(0, line.find("--"));
}

// Calls f with every line of the text that belongs to the section.
void each_section_line(std::string_view sql_text, SchemaSection section,
                       const std::function<void(std::string_view)>& f) {
    SchemaSection reading = SchemaSection::shared;
    // Lines ahead of the first marker belong to no section.
    bool in_section = false;
    while (!sql_text.empty()) {
        const auto eol = sql_text.find('\n');
        const std::string_view line = sql_text.substr(0, eol);
        sql_text = eol == std::string_view::npos ? std::string_view() : sql_text.substr(eol + 1);
        reading = section_of(line, reading, in_section);
        // The marker line itself also reaches f; both callers cut its comment and find nothing
        // left.
        if (in_section && reading == section) f(line);
    }
}

std::string first_line(const std::string& statement) {
    return statement.substr(0, statement.find('\n'));
}

// Runs one statement; a failure names the statement it happened in.
void run_statement(soci::session& sql, const std::string& statement) {
    try {
        sql << statement;
    } catch (const soci::soci_error& e) {
        throw std::runtime_error(first_line(statement) + "...: " + e.what());
    }
}

// The table a CREATE TABLE statement makes, or empty for other statements.
std::string created_table(std::string_view statement) {
    // The match is exact: "CREATE TABLE IF NOT EXISTS T (" gives "T", but the same in lower case
    // gives an empty name, and run_statements then adds no newer columns for that table.
    constexpr std::string_view create_table = "CREATE TABLE ", if_not_exists = "IF NOT EXISTS ";
    if (statement.substr(0, create_table.size()) != create_table) return {};
    std::string_view rest = statement.substr(create_table.size());
    if (rest.substr(0, if_not_exists.size()) == if_not_exists)
        rest.remove_prefix(if_not_exists.size());
    return std::string(rest.substr(0, rest.find_first_of(" (\n")));
}

// What one section of one schema file asks of a database.
struct SectionPlan {
    std::vector<std::string> statements;
    std::vector<NewerColumn> newer;  // empty with --legacy: older tables stay older
};

SectionPlan plan_of(const char* dialect, SchemaSection section, bool legacy) {
    const std::string_view text = embedded_sql(dialect);
    // Not an invalid_argument, so mapping_errors reports it as RC_OTHER and not as an unusable
    // connect string.
    if (text.empty()) throw std::logic_error(std::string("no schema file for ") + dialect);
    SectionPlan plan{schema_statements(text, section, legacy), {}};
    if (!legacy) plan.newer = newer_columns(text, section);
    return plan;
}

// Names are compared in lower case because PostgreSQL stores unquoted names that way. There the
// answer is about current_schema(), so create_pg_schema must have set the search path before.
bool has_column(soci::session& sql, bool sqlite, const NewerColumn& column) {
    std::string table = column.table, name = column.name();
    int n = 0;
    sql << (sqlite ? "select count(*) from pragma_table_info(:t) where lower(name) = lower(:c)"
                   : "select count(*) from information_schema.columns where table_schema = "
                     "current_schema() and table_name = lower(:t) and column_name = lower(:c)"),
        soci::use(table), soci::use(name), soci::into(n);
    return n > 0;
}

// Runs the statements in order. Right after a table is there, the newer
// columns it lacks are added, so that every later statement (an index, say)
// finds them, and a table made by an older release catches up.
void run_statements(soci::session& sql, bool sqlite, const SectionPlan& plan,
                    std::vector<std::string>* added) {
    for (const auto& statement : plan.statements) {
        run_statement(sql, statement);
        const std::string table = created_table(statement);
        for (const NewerColumn& column : plan.newer) {
            // A table created just now already has its newer columns, so only older tables get
            // past this line.
            if (table.empty() || column.table != table || has_column(sql, sqlite, column)) continue;
            // Existing rows get the column's default, or NULL without one. A newer column declared
            // NOT NULL therefore needs a default, or this fails on a table with rows.
            run_statement(sql, "ALTER TABLE " + table + " ADD COLUMN " + column.definition);
            if (added) added->push_back(table + "." + column.name());
        }
    }
}

// SOCI takes a value with blanks in double quotes.
std::string sqlite_params_for(const fs::path& file) {
    const std::string name = file.string();
    // A quote inside the path would end the quoted value early. init_schema returns RC_BAD_CONNECT
    // for this exception.
    if (name.find('"') != std::string::npos)
        throw std::invalid_argument("a database path with '\"' is not supported: " + name);
    // /data/my plans/qnsystem.db becomes db="/data/my plans/qnsystem.db"; a path without blanks
    // stays unquoted.
    return name.find(' ') == std::string::npos ? "db=" + name : "db=\"" + name + "\"";
}

// One SQLite file: WAL mode (it stays with the file), then its tables in one transaction.
void init_sqlite_file(const std::string& params, const SectionPlan& plan,
                      std::vector<std::string>* added) {
    const auto session = open_sqlite(params);
    soci::session& sql = *session;
    int timeout_ms = 0;
    // Comes first so that the statements after it can wait up to 10 seconds for a lock instead of
    // failing at once.
    sql << "PRAGMA busy_timeout = 10000", soci::into(timeout_ms);
    std::string mode;
    sql << "PRAGMA journal_mode = WAL", soci::into(mode);
    if (mode != "wal") throw std::runtime_error("the database refused WAL mode (" + mode + ")");
    // If a statement throws, the destructor rolls back. Names already put into added stay there,
    // so the list is reliable only after RC_OK.
    soci::transaction tr(sql);
    run_statements(sql, true, plan, added);
    tr.commit();
}

int init_sqlite(const std::string& params, bool legacy, std::string& error,
                std::vector<std::string>* added) {
    // Serves only the checks and the folder; the planning file is opened with params as given, so
    // further options in them are kept.
    const std::string file = sqlite_db_file(params);
    if (file.empty() || file == ":memory:" || file.rfind("file:", 0) == 0) {
        error = "the SQLite connect string needs a database file: sqlite3://db=/path/plan.db";
        return db::RC_BAD_CONNECT;
    }
    fs::path dir = fs::path(file).parent_path();
    // A bare "plan.db" has no parent path; the shared file then becomes ./qnsystem.db.
    if (dir.empty()) dir = ".";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        error = "cannot create the folder " + dir.string() + ": " + ec.message();
        return db::RC_BAD_CONNECT;
    }
    // The shared schema first: the planning file alone would be of no use.
    init_sqlite_file(sqlite_params_for(dir / "qnsystem.db"),
                     plan_of("sqlite", SchemaSection::shared, legacy), added);
    init_sqlite_file(params, plan_of("sqlite", SchemaSection::planning, legacy), added);
    return db::RC_OK;
}

// The session folds the schema name to lower case for its search path; so do we.
std::string pg_schema_identifier(std::string_view schema) {
    // Quoted because PostgreSQL takes a '#' only in quoted identifiers. Quotes also preserve case,
    // so the letters are lowered first: Plan#1 becomes "plan#1".
    std::string quoted = "\"";
    for (const char c : schema) {
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        quoted += lower;
        if (lower == '"') quoted += '"';
    }
    return quoted + "\"";
}

void create_pg_schema(soci::session& sql, const std::string& identifier, const SectionPlan& plan,
                      std::vector<std::string>* added) {
    sql << "CREATE SCHEMA IF NOT EXISTS " + identifier;
    // SET LOCAL lasts until the transaction ends, so the caller must have one open. The
    // unqualified table names of the plan then land in this schema, until the next call sets
    // another path.
    sql << "SET LOCAL search_path TO " + identifier;
    run_statements(sql, false, plan, added);
}

int init_postgresql(const std::string& params, const std::string& schema, bool legacy,
                    std::vector<std::string>* added) {
    const auto session = open_postgresql(params);
    soci::session& sql = *session;
    // "already exists, skipping" notices would fill the terminal on a second run.
    sql << "SET client_min_messages = warning";
    soci::transaction tr(sql);
    create_pg_schema(sql, "qnsystem", plan_of("postgresql", SchemaSection::shared, legacy), added);
    create_pg_schema(sql, pg_schema_identifier(schema),
                     plan_of("postgresql", SchemaSection::planning, legacy), added);
    tr.commit();
    return db::RC_OK;
}

// Backend messages often end in a line break.
std::string message_of(const std::exception& e) {
    return std::string(trim(e.what()));
}

// The order of the handlers matters: ConnectError is a std::exception too and would lose its
// status if that handler came first. When f returns a code without throwing, as init_sqlite does
// for a missing file name, the message f wrote stays.
template <class F>
int mapping_errors(F&& f, const std::string& database, std::string& error) {
    try {
        return f();
    } catch (const ConnectError& e) {
        error = "cannot connect to " + database + ": " + connect_failure(e.status) + ": " +
                message_of(e);
        return e.status;
    } catch (const std::invalid_argument& e) {
        error = message_of(e);
        return db::RC_BAD_CONNECT;
    } catch (const std::exception& e) {
        error = message_of(e);
        return db::RC_OTHER;
    }
}

}  // namespace

std::vector<std::string> schema_statements(std::string_view sql_text, SchemaSection section,
                                           bool legacy) {
    std::vector<std::string> statements;
    std::string current;
    each_section_line(sql_text, section, [&](std::string_view line) {
        // Tested on the whole line, because the marker sits in the comment that the next step
        // removes.
        if (legacy && line.find(newer_marker) != std::string_view::npos) return;
        const std::string_view code = trim(without_comment(line));
        if (code.empty()) return;
        if (!current.empty()) current += '\n';
        current += code;
        // Only a ';' at the end of a line's code closes a statement. The lines "CREATE TABLE T (",
        // "A INTEGER -- key" and ");" become one statement of three lines, without comment and
        // semicolon.
        if (code.back() == ';') {
            current.pop_back();
            statements.push_back(std::move(current));
            current.clear();
        }
    });
    // A last statement without its ';' still counts.
    if (!trim(current).empty()) statements.push_back(current);
    return statements;
}

std::string NewerColumn::name() const {
    return definition.substr(0, definition.find(' '));
}

std::vector<NewerColumn> newer_columns(std::string_view sql_text, SchemaSection section) {
    std::vector<NewerColumn> out;
    std::string table;
    each_section_line(sql_text, section, [&](std::string_view line) {
        const std::string_view code = trim(without_comment(line));
        // The latest CREATE TABLE line names the table for the marked lines that follow it.
        if (const std::string created = created_table(code); !created.empty()) table = created;
        if (line.find(newer_marker) == std::string_view::npos || code.empty()) return;
        // The line "PlgOpk INTEGER, -- @newer" leaves "PlgOpk INTEGER,"; the comma belongs to the
        // column list and would break the ALTER TABLE.
        const std::string_view definition =
            code.back() == ',' ? code.substr(0, code.size() - 1) : code;
        out.push_back({table, std::string(trim(definition))});
    });
    return out;
}

bool parse_connect(std::string_view connect, ConnectString& out) {
    const auto sep = connect.find("://");
    if (sep == std::string_view::npos) return false;
    const std::string_view backend = connect.substr(0, sep);
    if (backend != "sqlite3" && backend != "postgresql") return false;
    out.backend = std::string(backend);
    out.params = std::string(connect.substr(sep + 3));
    return true;
}

// Walks the key=value pairs and returns the first db or dbname. For db="/a b/plan.db" the key ends
// at index 2, the value starts at 4 behind the quote and ends at the quote at 16, which gives /a
// b/plan.db.
std::string sqlite_db_file(std::string_view params) {
    if (params.find('=') == std::string_view::npos) return std::string(trim(params));
    std::size_t i = 0;
    while (i < params.size()) {
        while (i < params.size() && params[i] == ' ') ++i;
        const auto eq = params.find('=', i);
        if (eq == std::string_view::npos) break;
        const std::string_view key = params.substr(i, eq - i);
        std::size_t start = eq + 1;
        std::size_t end = 0;
        if (start < params.size() && params[start] == '"') {
            ++start;
            // Without a closing quote the value runs to the end of the text, and i then lies past
            // it, which ends the loop.
            end = std::min(params.find('"', start), params.size());
            i = end + 1;
        } else {
            end = std::min(params.find(' ', start), params.size());
            i = end;
        }
        if (key == "db" || key == "dbname") return std::string(params.substr(start, end - start));
    }
    return {};
}

std::unique_ptr<soci::session> open_session(std::string_view connect) {
    ConnectString cs;
    if (!parse_connect(connect, cs))
        throw std::invalid_argument("connect string is neither sqlite3://... nor postgresql://...");
    if (cs.backend == "sqlite3") return open_sqlite(cs.params);
    return open_postgresql(cs.params);
}

int init_schema(const std::string& connect, const std::string& schema, bool legacy,
                std::string& error, std::vector<std::string>* added) {
    // The name may end up in a statement: refuse it before anything is opened.
    if (!schema_name_ok(schema)) {
        error = "schema name '" + schema +
                "' refused: it must be 1 to 20 letters, digits, '_', '$' or '#'";
        return db::RC_BAD_SCHEMA;
    }
    ConnectString cs;
    if (!parse_connect(connect, cs)) {
        error =
            "connect string not usable: expected sqlite3://db=/path/plan.db or "
            "postgresql://host=H port=P dbname=D";
        return db::RC_BAD_CONNECT;
    }
    // The lambda keeps every exception of opening and running inside mapping_errors. On SQLite the
    // schema name goes no further than database_name.
    return mapping_errors(
        [&] {
            return cs.backend == "sqlite3" ? init_sqlite(cs.params, legacy, error, added)
                                           : init_postgresql(cs.params, schema, legacy, added);
        },
        database_name(connect, schema), error);
}

}  // namespace staffomat::tools
