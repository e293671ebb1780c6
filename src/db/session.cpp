#include "db/session.hpp"

#include <soci/postgresql/soci-postgresql.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "db/client.hpp"
#include "db/cursor_registry.hpp"
#include "db/pg_functions.hpp"
#include "db/sqlite_functions.hpp"

namespace staffomat {

namespace {

using db::Backend;

struct ConnectTarget {
    Backend backend = Backend::sqlite;
    std::string rest;  // the backend-specific part after "backend://"
};

bool parse_connect(std::string_view connect, ConnectTarget& out) {
    const auto sep = connect.find("://");
    if (sep == std::string_view::npos) return false;
    const std::string_view name = connect.substr(0, sep);
    out.rest = std::string(connect.substr(sep + 3));
    if (name == "sqlite3") {
        out.backend = Backend::sqlite;
        return true;
    }
    if (name == "postgresql") {
        out.backend = Backend::postgresql;
        return true;
    }
    return false;
}

// The value of "db=" in a SQLite connect string (the rest up to a blank).
std::string sqlite_path(const std::string& rest) {
    const auto pos = rest.find("db=");
    if (pos == std::string::npos) return {};
    std::string path = rest.substr(pos + 3);
    if (!path.empty() && (path.front() == '"' || path.front() == '\'')) {
        const char quote = path.front();
        const auto end = path.find(quote, 1);
        return end == std::string::npos ? std::string() : path.substr(1, end - 1);
    }
    return path.substr(0, path.find(' '));
}

// How long a SQLite statement waits for another connection's write lock:
// STAFFOMAT_SQLITE_BUSY_TIMEOUT milliseconds (1 to 3600000), else 30 s.
long busy_timeout_ms() {
    constexpr long fallback = 30000;
    const char* text = std::getenv("STAFFOMAT_SQLITE_BUSY_TIMEOUT");
    if (text == nullptr || *text == '\0') return fallback;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < 1 || value > 3600000) return fallback;
    return value;
}

// A missing file would be created empty by SQLite; a planner run against an
// empty database is a connect failure, not a success.
int32_t open_sqlite(const std::string& rest, std::unique_ptr<soci::session>& sql) {
    const std::string path = sqlite_path(rest);
    if (path.empty() || !std::filesystem::is_regular_file(path)) return db::RC_BAD_CONNECT;
    const auto shared = std::filesystem::path(path).parent_path() / "qnsystem.db";
    if (!std::filesystem::is_regular_file(shared)) return db::RC_BAD_CONNECT;
    db::sqlite::configure_library();
    return db::guarded([&] {
        sql = std::make_unique<soci::session>(soci::sqlite3, rest);
        db::sqlite::register_functions(*sql);
        db::sqlite::exec(*sql, "PRAGMA busy_timeout=" + std::to_string(busy_timeout_ms()) +
                                   "; PRAGMA journal_mode=WAL;"
                                   " PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=10000");
        const std::string shared_path = shared.string();
        *sql << "ATTACH DATABASE :p1 AS QNSYSTEM", soci::use(shared_path);
        db::sqlite::exec(*sql,
                         "PRAGMA QNSYSTEM.journal_mode=WAL; PRAGMA QNSYSTEM.synchronous=NORMAL");
        return db::RC_OK;
    });
}

int32_t open_postgresql(const std::string& rest, std::string_view login, std::string_view password,
                        std::unique_ptr<soci::session>& sql) {
    try {
        sql = db::pg::open_session(rest, login, password);
    } catch (const std::exception& e) {
        return db::pg::open_failure_status(e);
    }
    return db::RC_OK;
}

std::string lower_case(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return lower;
}

// A commit waits for its flush to the disk only where the site asks for it:
// the rows a run writes are derived, and every commit is visible to other
// sessions at once either way. A server crash may lose the last fraction of
// a second of commits, which the next run plans again; the database stays
// consistent. STAFFOMAT_PG_SYNCHRONOUS_COMMIT names one of the server's
// values; any other text that is not empty asks for every flush (on).
std::string_view pg_synchronous_commit() {
    static constexpr std::string_view values[] = {"off", "local", "remote_write", "on",
                                                  "remote_apply"};
    const char* text = std::getenv("STAFFOMAT_PG_SYNCHRONOUS_COMMIT");
    if (text == nullptr || *text == '\0') return values[0];
    const std::string wanted = lower_case(text);
    for (const std::string_view value : values)
        if (value == wanted) return value;
    return "on";
}

// The session settings and schema statement of PostgreSQL. Our texts are
// UTF-8, whatever client encoding the environment (PGCLIENTENCODING) or the
// database would choose. The name has passed the identifier check; it is
// quoted in the lower case an unquoted name folds to.
int32_t set_pg_schema(soci::session& sql, std::string_view schema) {
    const std::string lower = lower_case(schema);
    return db::guarded([&] {
        db::pg::exec(sql,
                     "SET client_encoding TO 'UTF8'; SET client_min_messages TO warning;"
                     " SET synchronous_commit TO " +
                         std::string(pg_synchronous_commit()) + "; SET search_path TO \"" + lower +
                         "\"");
        int found = 0;
        sql << "select count(*) from pg_namespace where nspname = :p1", soci::use(lower),
            soci::into(found);
        return found > 0 ? db::RC_OK : db::RC_NO_SUCH_SCHEMA;
    });
}

// What names the planning schema to the plan-group guard: the database file
// however the connect string reached it, or the schema as PostgreSQL folds it.
std::string guard_location(const ConnectTarget& target, std::string_view schema) {
    if (target.backend == Backend::postgresql) return lower_case(schema);
    std::error_code ec;
    const auto path = std::filesystem::canonical(sqlite_path(target.rest), ec);
    return ec ? sqlite_path(target.rest) : path.string();
}

}  // namespace

bool schema_name_ok(std::string_view schema) {
    if (schema.empty() || schema.size() > 20) return false;
    return std::all_of(schema.begin(), schema.end(), [](unsigned char ch) {
        return std::isalnum(ch) || ch == '_' || ch == '$' || ch == '#';
    });
}

int32_t db_connect(std::string_view login, std::string_view password, std::string_view connect,
                   std::string_view schema) {
    if (!schema_name_ok(schema)) return db::RC_BAD_SCHEMA;
    ConnectTarget target;
    if (!parse_connect(connect, target)) return db::RC_BAD_CONNECT;
    std::unique_ptr<soci::session> sql;
    int32_t rc = target.backend == Backend::sqlite
                     ? open_sqlite(target.rest, sql)
                     : open_postgresql(target.rest, login, password, sql);
    if (rc != db::RC_OK) return rc;
    if (target.backend == Backend::postgresql) {
        rc = set_pg_schema(*sql, schema);
        if (rc != db::RC_OK) return rc;
    }
    auto c = std::make_unique<db::Connection>(std::move(sql), target.backend);
    c->location = guard_location(target, schema);
    // No cursor opened on the session before reads on this one.
    db::close_all_cursors();
    db::set_connection(std::move(c));
    return db::RC_OK;
}

void db_disconnect() {
    db::close_all_cursors();
    db::set_connection(nullptr);
}

// The server plans a prepared statement from the statistics of its tables.
// Where these were taken before the run wrote its plan group's rows - the
// first run, a new plan group, a table that was empty - the server misjudges
// the rows of this plan group and plans many statements again at every call,
// or reads a day's rows where it wants one band's. A login that does not own
// the tables gets a warning from the server, not an error; the statistics
// then stay as the autovacuum leaves them.
int32_t refresh_plan_statistics() {
    return db::read([](db::Connection& c) {
        if (c.backend() != db::Backend::postgresql) return db::RC_OK;
        c.sql() << "analyze Qnd730Bdp, Qnd725Bsm";
        return db::RC_OK;
    });
}

int32_t db_commit() {
    db::Connection* c = db::connection();
    if (!c) return db::RC_NOT_CONNECTED;
    // Its own failure is its reason, not one of a statement before it.
    c->last_failure = {};
    return db::guarded([&] {
        c->commit_open();
        return db::RC_OK;
    });
}

}  // namespace staffomat
