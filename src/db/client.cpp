#include "db/client.hpp"

#include <soci/postgresql/soci-postgresql.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "db/pg_functions.hpp"
#include "db/sqlite_functions.hpp"
#include "frame/clock.hpp"
#include "frame/log.hpp"

namespace staffomat::db {

namespace {

std::unique_ptr<Connection> g_connection;
uint64_t g_statements = 0;
uint64_t g_failed_operations = 0;

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

int32_t status_of_sqlstate(std::string_view state) {
    struct Entry {
        const char* state;
        int32_t status;
    };
    static const Entry table[] = {
        {"42703", RC_UNKNOWN_COLUMN}, {"42P01", RC_UNKNOWN_TABLE},   {"23505", RC_UNIQUE},
        {"23502", RC_NOT_NULL},       {"22001", RC_VALUE_TOO_LARGE}, {"21000", RC_TOO_MANY_ROWS},
        {"28P01", RC_LOGON_DENIED},   {"28000", RC_LOGON_DENIED},    {"57P01", RC_NOT_CONNECTED},
    };
    for (const auto& e : table)
        if (state == e.state) return e.status;
    if (state.substr(0, 2) == "08") return RC_NOT_CONNECTED;
    return RC_OTHER;
}

int32_t status_of_sqlite_message(std::string_view msg) {
    struct Entry {
        const char* part;
        int32_t status;
    };
    static const Entry table[] = {
        {"no such column", RC_UNKNOWN_COLUMN},
        {"has no column named", RC_UNKNOWN_COLUMN},  // INSERT column lists
        {"no such table", RC_UNKNOWN_TABLE},
        {"UNIQUE constraint failed", RC_UNIQUE},
        {"PRIMARY KEY constraint failed", RC_UNIQUE},
        {"NOT NULL constraint failed", RC_NOT_NULL},
        {"CHECK constraint failed", RC_VALUE_TOO_LARGE},
    };
    for (const auto& e : table)
        if (contains(msg, e.part)) return e.status;
    return RC_OTHER;
}

// The message without what SOCI adds to what(): the statement and its bound
// values ("while executing ... with :p1=..."). Values never decide a status.
std::string own_message(const std::exception& e) {
    if (auto* soci_error = dynamic_cast<const soci::soci_error*>(&e))
        return soci_error->get_error_message();
    return e.what();
}

// A name as PostgreSQL folds our unquoted names: a table, column or
// constraint.
bool is_folded_name(std::string_view text) {
    if (text.empty() || text.size() > 63) return false;
    if (!(std::islower(static_cast<unsigned char>(text[0])) || text[0] == '_')) return false;
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (!(std::islower(byte) || std::isdigit(byte) || ch == '_' || ch == '$')) return false;
    }
    return true;
}

// Quoted parts of a message stay only when they are names; anything else may
// be a value ('date/time field value out of range: "20250230"') and becomes
// "...". A quote without its end masks the rest.
std::string masked_quotes(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const char quote = text[i];
        if (quote != '"' && quote != '\'') {
            out.push_back(quote);
            ++i;
            continue;
        }
        const auto end = text.find(quote, i + 1);
        const std::string_view inner = text.substr(
            i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1);
        out.push_back(quote);
        out.append(quote == '"' && is_folded_name(inner) ? inner : "...");
        out.push_back(quote);
        i = end == std::string_view::npos ? text.size() : end + 1;
    }
    return out;
}

void flatten(std::string& text) {
    for (char& ch : text)
        if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
}

// The name of a SQLite result code (its primary part), so that a locked
// database, a full disk or a read-only file says so in the log.
const char* sqlite_code_name(int code) {
    static const char* const names[] = {
        "SQLITE_OK",       "SQLITE_ERROR",     "SQLITE_INTERNAL", "SQLITE_PERM",
        "SQLITE_ABORT",    "SQLITE_BUSY",      "SQLITE_LOCKED",   "SQLITE_NOMEM",
        "SQLITE_READONLY", "SQLITE_INTERRUPT", "SQLITE_IOERR",    "SQLITE_CORRUPT",
        "SQLITE_NOTFOUND", "SQLITE_FULL",      "SQLITE_CANTOPEN", "SQLITE_PROTOCOL",
        "SQLITE_EMPTY",    "SQLITE_SCHEMA",    "SQLITE_TOOBIG",   "SQLITE_CONSTRAINT",
        "SQLITE_MISMATCH", "SQLITE_MISUSE",    "SQLITE_NOLFS",    "SQLITE_AUTH",
        "SQLITE_FORMAT",   "SQLITE_RANGE",     "SQLITE_NOTADB",
    };
    const int primary = code & 0xFF;
    if (primary < 0 || primary >= static_cast<int>(std::size(names))) return "SQLITE_ERROR";
    return names[primary];
}

// The database's own words: the first line (PostgreSQL's DETAIL, which
// repeats the failing row or key, and its HINT and LINE follow on lines of
// their own), without SOCI's words before them, quoted values masked.
std::string database_message(const std::exception& e) {
    std::string text = own_message(e);
    text.erase(std::min(text.find('\n'), text.size()));
    for (const std::string_view marker : {"ERROR:  ", "FATAL:  "}) {
        const auto at = text.find(marker);
        if (at != std::string::npos) {
            text.erase(0, at + marker.size());
            break;
        }
    }
    if (text.rfind("sqlite3_", 0) == 0 && text.find(": ") != std::string::npos)
        text.erase(0, text.find(": ") + 2);
    std::string message = masked_quotes(text);
    flatten(message);
    if (auto* pg = dynamic_cast<const soci::postgresql_soci_error*>(&e))
        message = "SQLSTATE " + pg->sqlstate() + ": " + message;
    else if (auto* lite = dynamic_cast<const soci::sqlite3_soci_error*>(&e))
        message = std::string(sqlite_code_name(lite->result())) + ": " + message;
    return message;
}

// The statement SOCI names after its message:
//   ... while executing "<statement>" with :p1="<value>", :p2=NULL.
// (or preparing, fetching; without inputs it ends after the statement). The
// text ends where the values begin; a statement that held '" with ' itself
// would only come out cut short.
std::string statement_text(const std::exception& e) {
    auto* soci_error = dynamic_cast<const soci::soci_error*>(&e);
    if (!soci_error) return {};
    const std::string own = soci_error->get_error_message();
    const std::string_view full = soci_error->what();
    if (full.size() <= own.size() || full.substr(0, own.size()) != own) return {};
    const std::string_view context = full.substr(own.size());
    if (context.rfind(" while ", 0) != 0) return {};
    const auto open = context.find('"');
    if (open == std::string_view::npos) return {};
    auto close = context.find("\" with ", open + 1);
    if (close == std::string_view::npos) {
        if (context.size() < open + 3 || context.substr(context.size() - 2) != "\".") return {};
        close = context.size() - 2;
    }
    std::string text(context.substr(open + 1, close - open - 1));
    flatten(text);
    return text;
}

// The reason lines are on unless STAFFOMAT_SQL_TRACE is 0.
bool reasons_logged() {
    const char* value = std::getenv("STAFFOMAT_SQL_TRACE");
    return value == nullptr || std::string_view(value) != "0";
}

}  // namespace

int32_t status_of(const std::exception& e) noexcept {
    if (auto* pg = dynamic_cast<const soci::postgresql_soci_error*>(&e))
        return status_of_sqlstate(pg->sqlstate());
    try {
        const std::string msg = own_message(e);
        if (dynamic_cast<const soci::sqlite3_soci_error*>(&e)) return status_of_sqlite_message(msg);
        if (contains(msg, "Null value fetched and no indicator defined")) return RC_NULL_FETCHED;
        // SOCI reports some SQLite failures as plain soci_error with the message.
        return status_of_sqlite_message(msg);
    } catch (...) {
        return RC_OTHER;
    }
}

int32_t failure_status(const std::exception& e) noexcept {
    int32_t status = status_of(e);
    Connection* c = connection();
    if (!c) return status;
    // A lost PostgreSQL connection shows in libpq's state whatever SOCI made
    // of the failure; SQLite has no connection to lose.
    if (c->backend() == Backend::postgresql && pg::connection_lost(c->sql()))
        status = RC_NOT_CONNECTED;
    // The first failure of an operation is its cause; what fails after it
    // (the rollback, say) only follows from it.
    if (c->last_failure.status < 0) return status;
    try {
        c->last_failure = Failure{status, database_message(e), statement_text(e), false};
    } catch (...) {
        // Only the diagnosis is lost; the status stands.
        c->last_failure = Failure{status, {}, {}, false};
    }
    return status;
}

namespace {

// The reason line of the session's last failure, once.
std::string reason_line() {
    Connection* c = connection();
    if (!c) return {};
    Failure& f = c->last_failure;
    if (f.status >= 0 || f.logged || !reasons_logged()) return {};
    f.logged = true;
    std::string line = "-SQL: " + (f.message.empty() ? std::string("(no message)") : f.message);
    if (!f.statement.empty()) line += " STATEMENT: " + f.statement;
    return line;
}

}  // namespace

void log_last_failure() {
    const std::string line = reason_line();
    if (!line.empty()) log_writef("%s", line.c_str());
}

Text<14> local_stamp_now() {
    return local_timestamp(std::time(nullptr));
}

Connection::Connection(std::unique_ptr<soci::session> sql, Backend backend)
    : sql_(std::move(sql)), backend_(backend) {}

Connection::~Connection() {
    // Statements first: they refer to the session.
    cache_.clear();
}

void Connection::savepoint(const char* name) {
    sqlite::exec(*sql_, std::string("SAVEPOINT ") + name);
}

void Connection::commit(const char* name) {
    sqlite::exec(*sql_, in_unit_ ? std::string("RELEASE SAVEPOINT ") + name : "COMMIT");
}

void Connection::rollback_to(const char* name) {
    sqlite::exec(*sql_, std::string("ROLLBACK TO SAVEPOINT ") + name +
                            (in_unit_ ? std::string("; RELEASE SAVEPOINT ") + name : "; COMMIT"));
}

void Connection::commit_open() {
    if (in_unit_) return;
    if (backend_ == Backend::sqlite) {
        if (sqlite::in_transaction(*sql_)) sqlite::exec(*sql_, "COMMIT");
    } else if (pg::in_transaction(*sql_)) {
        pg::exec(*sql_, "COMMIT");
    }
}

Connection* connection() {
    return g_connection.get();
}

uint64_t statement_count() {
    return g_statements;
}
uint64_t failed_operation_count() {
    return g_failed_operations;
}

OperationScope::OperationScope() : connection_(g_connection.get()) {
    ++g_statements;
    if (!connection_) return;
    if (connection_->operation_begins() && connection_->last_failure.status != RC_OK)
        connection_->last_failure = {};
}

OperationScope::~OperationScope() {
    // The session may have been replaced meanwhile; only its own is told.
    if (!connection_ || connection_ != g_connection.get()) return;
    if (connection_->operation_ends() && status_ < 0) ++g_failed_operations;
}

void statement_failed() {
    if (g_connection) g_connection->drop_statements();
}

void set_connection(std::unique_ptr<Connection> c) {
    g_connection = std::move(c);
    log_set_prelude(g_connection ? &reason_line : nullptr);
}

void prepare(soci::statement& st, const std::string& sql) {
    st.alloc();
    st.prepare(sql);
    st.define_and_bind();
}

void use_text(soci::statement& st, TextIn& t) {
    st.exchange(soci::use(t.value, t.ind));
}

void use_texts(soci::statement& st, std::initializer_list<TextIn*> texts) {
    for (TextIn* t : texts) use_text(st, *t);
}

namespace {

// Ends the write: commit on success. A commit that fails is no success: the
// work is rolled back and the commit's status returned.
int32_t finish_write(Connection& c, const char* savepoint, int32_t rc) {
    if (rc == RC_OK) {
        rc = guarded([&] {
            c.commit(savepoint);
            return RC_OK;
        });
        if (rc == RC_OK) return RC_OK;
    }
    // The failed statement goes first: a statement SQLite still counts as
    // running makes the rollback's commit fail ("SQL statements in progress").
    if (rc < 0) c.drop_statements();
    // The caller gets the failure that brought us here; a rollback or a
    // commit that fails as well has nothing to add to it.
    (void)guarded([&] {
        c.rollback_to(savepoint);
        return RC_OK;
    });
    // Whatever happened, leave no transaction open behind us.
    (void)guarded([&] {
        c.commit_open();
        return RC_OK;
    });
    return rc;
}

int32_t begin_write(Connection& c, const char* savepoint) {
    return guarded([&] {
        c.commit_open();
        c.savepoint(savepoint);
        return RC_OK;
    });
}

// A write on PostgreSQL: whatever a caller left open is committed first, as
// before every write, then the statement runs as its own transaction (or,
// inside a write unit, as a statement of the unit's transaction).
int32_t write_alone(Connection& c, const std::function<int32_t(Connection&)>& statement) {
    const int32_t begun = guarded([&] {
        c.commit_open();
        return RC_OK;
    });
    if (begun != RC_OK) return begun;
    const int32_t rc = guarded([&] { return statement(c); });
    if (rc < 0) c.drop_statements();
    return rc;
}

// The long form of a switched statement on PostgreSQL. Inside a write unit
// a failing statement would abort the unit's transaction, so the long form
// gets a savepoint there while the switch may still fall back.
int32_t pg_long_form(Connection& c, const std::function<int32_t(Connection&)>& run) {
    if (!c.in_unit()) return run(c);
    constexpr const char* name = "Column_Switch_Sp";
    const int32_t begun = guarded([&] {
        pg::exec(c.sql(), std::string("SAVEPOINT ") + name);
        return RC_OK;
    });
    if (begun != RC_OK) return begun;
    const int32_t rc = run(c);
    if (rc >= 0 || rc == RC_UNKNOWN_COLUMN) {
        const int32_t ended = guarded([&] {
            pg::exec(c.sql(), rc >= 0 ? std::string("RELEASE SAVEPOINT ") + name
                                      : std::string("ROLLBACK TO SAVEPOINT ") + name +
                                            "; RELEASE SAVEPOINT " + name);
            return RC_OK;
        });
        if (ended != RC_OK) return ended;
    }
    return rc;
}

// The long form failed on a missing column: the short form runs next, and
// the long form's failure was no failure of the operation.
void fall_back(Connection& c, ColumnSwitch& sw) {
    sw.on = false;
    c.last_failure = {};
}

// The column switch on PostgreSQL: a long form that failed left nothing
// behind, so the short form simply runs next.
int32_t write_switched_alone(Connection& c, ColumnSwitch& sw,
                             const std::function<int32_t(Connection&)>& long_form,
                             const std::function<int32_t(Connection&)>& short_form) {
    if (sw.on) {
        const int32_t rc =
            pg_long_form(c, [&](Connection& conn) { return write_alone(conn, long_form); });
        if (rc != RC_UNKNOWN_COLUMN) return rc;
        fall_back(c, sw);
    }
    return write_alone(c, short_form);
}

int32_t write_sqlite(Connection& c, const char* savepoint,
                     const std::function<int32_t(Connection&)>& statement) {
    const int32_t begun = begin_write(c, savepoint);
    if (begun != RC_OK) return begun;
    const int32_t rc = finish_write(c, savepoint, guarded([&] { return statement(c); }));
    if (rc < 0) c.drop_statements();
    return rc;
}

int32_t write_switched_sqlite(Connection& c, const char* savepoint, ColumnSwitch& sw,
                              const std::function<int32_t(Connection&)>& long_form,
                              const std::function<int32_t(Connection&)>& short_form) {
    const int32_t begun = begin_write(c, savepoint);
    if (begun != RC_OK) return begun;
    int32_t rc = RC_OK;
    if (sw.on) {
        rc = guarded([&] { return long_form(c); });
        if (rc != RC_UNKNOWN_COLUMN) {
            rc = finish_write(c, savepoint, rc);
            if (rc < 0) c.drop_statements();
            return rc;
        }
        fall_back(c, sw);
        // Undo the failed long form inside the savepoint.
        rc = guarded([&] {
            sqlite::exec(c.sql(), std::string("ROLLBACK TO SAVEPOINT ") + savepoint);
            return RC_OK;
        });
        if (rc != RC_OK) {
            c.drop_statements();
            return finish_write(c, savepoint, rc);
        }
    }
    rc = finish_write(c, savepoint, guarded([&] { return short_form(c); }));
    if (rc < 0) c.drop_statements();
    return rc;
}

int32_t read_on(Connection& c, const std::function<int32_t(Connection&)>& statement) {
    const int32_t rc = guarded([&] { return statement(c); });
    if (rc < 0) c.drop_statements();
    return rc;
}

}  // namespace

namespace {

// One operation on the session: counted, its status noted, RC_NOT_CONNECTED
// without a session.
template <class Body>
int32_t run_operation(Body&& body) {
    OperationScope operation;
    Connection* c = connection();
    return operation.result(c ? body(*c) : RC_NOT_CONNECTED);
}

}  // namespace

int32_t write(const char* savepoint, const std::function<int32_t(Connection&)>& statement) {
    return run_operation([&](Connection& c) {
        return c.backend() == Backend::postgresql ? write_alone(c, statement)
                                                  : write_sqlite(c, savepoint, statement);
    });
}

int32_t write_switched(const char* savepoint, ColumnSwitch Connection::*column_switch,
                       const std::function<int32_t(Connection&)>& long_form,
                       const std::function<int32_t(Connection&)>& short_form) {
    return run_operation([&](Connection& c) {
        ColumnSwitch& sw = c.*column_switch;
        return c.backend() == Backend::postgresql
                   ? write_switched_alone(c, sw, long_form, short_form)
                   : write_switched_sqlite(c, savepoint, sw, long_form, short_form);
    });
}

int32_t read(const std::function<int32_t(Connection&)>& statement) {
    return run_operation([&](Connection& c) { return read_on(c, statement); });
}

int32_t read_switched(ColumnSwitch Connection::*column_switch,
                      const std::function<int32_t(Connection&)>& long_form,
                      const std::function<int32_t(Connection&)>& short_form) {
    return run_operation([&](Connection& c) {
        ColumnSwitch& sw = c.*column_switch;
        if (sw.on) {
            const int32_t rc =
                c.backend() == Backend::postgresql
                    ? pg_long_form(c, [&](Connection& conn) { return read_on(conn, long_form); })
                    : read_on(c, long_form);
            if (rc != RC_UNKNOWN_COLUMN) return rc;
            fall_back(c, sw);
        }
        return read_on(c, short_form);
    });
}

// --- write units ------------------------------------------------------------

namespace {

void exec_raw(Connection& c, const std::string& statements) {
    if (c.backend() == Backend::sqlite)
        sqlite::exec(c.sql(), statements);
    else
        pg::exec(c.sql(), statements);
}

bool transaction_open(Connection& c) {
    return c.backend() == Backend::sqlite ? sqlite::in_transaction(c.sql())
                                          : pg::in_transaction(c.sql());
}

}  // namespace

WriteUnit::WriteUnit() : connection_(connection()), failures_at_start_(g_failed_operations) {
    if (!connection_ || connection_->in_unit()) return;
    Connection& c = *connection_;
    c.last_failure = {};
    begun_ = guarded([&] {
        c.commit_open();
        exec_raw(c, c.backend() == Backend::sqlite ? "BEGIN IMMEDIATE" : "BEGIN");
        return RC_OK;
    });
    if (begun_ != RC_OK) {
        log_last_failure();
        return;
    }
    c.set_in_unit(true);
}

WriteUnit::~WriteUnit() {
    rollback();
}

void WriteUnit::rollback() {
    if (!connection_ || connection_ != g_connection.get() || !connection_->in_unit()) return;
    Connection& c = *connection_;
    c.set_in_unit(false);
    c.drop_statements();
    // A rollback that fails leaves nothing either: the session's end or the
    // server undoes the open transaction.
    const Failure cause = c.last_failure;
    (void)guarded([&] {
        if (transaction_open(c)) exec_raw(c, "ROLLBACK");
        return RC_OK;
    });
    c.last_failure = cause;
}

int32_t WriteUnit::commit() {
    if (begun_ != RC_OK) return begun_;
    if (!connection_ || connection_ != g_connection.get() || !connection_->in_unit())
        return RC_NOT_CONNECTED;
    if (g_failed_operations != failures_at_start_) {
        rollback();
        return RC_OTHER;
    }
    Connection& c = *connection_;
    c.last_failure = {};
    const int32_t rc = guarded([&] {
        exec_raw(c, "COMMIT");
        return RC_OK;
    });
    if (rc == RC_OK) {
        c.set_in_unit(false);
        return RC_OK;
    }
    log_last_failure();
    rollback();
    return rc;
}

int32_t affected_status(soci::statement& st) {
    return st.get_affected_rows() > 0 ? RC_OK : RC_NO_DATA;
}

int32_t fetch_single(soci::statement& st) {
    if (!st.execute(true)) return RC_NO_DATA;
    if (st.fetch()) return RC_TOO_MANY_ROWS;
    return RC_OK;
}

}  // namespace staffomat::db
