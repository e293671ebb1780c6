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
#include "frame/log.hpp"
#include "frame/zeit.hpp"

namespace staffomat::db {

namespace {

std::unique_ptr<Connection> g_connection;
uint64_t g_statements = 0;

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

int32_t status_of_sqlstate(std::string_view state) {
    struct Entry {
        const char* state;
        int32_t status;
    };
    static const Entry table[] = {
        {"42703", RC_UNKNOWN_COLUMN}, {"42P01", RC_UNKNOWN_TABLE}, {"23505", RC_UNIQUE},
        {"23502", RC_NOT_NULL},       {"22001", RC_VALUE_TOO_LARGE}, {"21000", RC_TOO_MANY_ROWS},
        {"28P01", RC_LOGON_DENIED},   {"28000", RC_LOGON_DENIED},   {"57P01", RC_NOT_CONNECTED},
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

// Whether a log line reports the status: "RC: -1" in it, and no digit after.
bool reports_status(std::string_view line, int32_t status) {
    const std::string mark = "RC: " + std::to_string(status);
    for (auto at = line.find(mark); at != std::string_view::npos; at = line.find(mark, at + 1)) {
        const auto after = at + mark.size();
        if (after == line.size() || !std::isdigit(static_cast<unsigned char>(line[after])))
            return true;
    }
    return false;
}

bool sql_trace_on() {
    const char* value = std::getenv("STAFFOMAT_SQL_TRACE");
    return value != nullptr && std::string_view(value) == "1";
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
    try {
        c->last_failure = Failure{status, database_message(e), statement_text(e), false};
    } catch (...) {
        // Only the diagnosis is lost; the status stands.
        c->last_failure = Failure{status, {}, {}, false};
    }
    return status;
}

std::string failure_log_line(std::string_view logged) {
    Connection* c = connection();
    if (!c) return {};
    Failure& f = c->last_failure;
    if (f.status >= 0 || f.logged || !reports_status(logged, f.status) || !sql_trace_on())
        return {};
    f.logged = true;
    std::string line = "-SQL: " + f.message;
    if (!f.statement.empty()) line += " STATEMENT: " + f.statement;
    return line;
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

void Connection::savepoint(const char* name) { sqlite::exec(*sql_, std::string("SAVEPOINT ") + name); }

void Connection::commit() { sqlite::exec(*sql_, "COMMIT"); }

void Connection::rollback_to(const char* name) {
    sqlite::exec(*sql_, std::string("ROLLBACK TO SAVEPOINT ") + name + "; COMMIT");
}

void Connection::commit_open() {
    if (backend_ == Backend::sqlite) {
        if (sqlite::in_transaction(*sql_)) sqlite::exec(*sql_, "COMMIT");
    } else if (pg::in_transaction(*sql_)) {
        pg::exec(*sql_, "COMMIT");
    }
}

Connection* connection() { return g_connection.get(); }

uint64_t statement_count() { return g_statements; }
OperationScope::OperationScope() : connection_(g_connection.get()) {
    ++g_statements;
    if (!connection_) return;
    if (connection_->last_failure.status != RC_OK) connection_->last_failure = {};
    connection_->operation_begins();
}

OperationScope::~OperationScope() {
    // The session may have been replaced meanwhile; only its own is told.
    if (connection_ && connection_ == g_connection.get()) connection_->operation_ends();
}

void statement_failed() {
    if (g_connection) g_connection->drop_statements();
}

void set_connection(std::unique_ptr<Connection> c) {
    g_connection = std::move(c);
    Log_SetFollower(g_connection ? &failure_log_line : nullptr);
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
            c.commit();
            return RC_OK;
        });
        if (rc == RC_OK) return RC_OK;
    }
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
// before every write, then the statement runs as its own transaction.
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

// The column switch on PostgreSQL: a long form that failed left nothing
// behind, so the short form simply runs next.
int32_t write_switched_alone(Connection& c, ColumnSwitch& sw,
                             const std::function<int32_t(Connection&)>& long_form,
                             const std::function<int32_t(Connection&)>& short_form) {
    if (sw.on) {
        const int32_t rc = write_alone(c, long_form);
        if (rc != RC_UNKNOWN_COLUMN) return rc;
        sw.on = false;
    }
    return write_alone(c, short_form);
}

}  // namespace

int32_t write(const char* savepoint, const std::function<int32_t(Connection&)>& statement) {
    const OperationScope operation;
    Connection* c = connection();
    if (!c) return RC_NOT_CONNECTED;
    if (c->backend() == Backend::postgresql) return write_alone(*c, statement);
    const int32_t begun = begin_write(*c, savepoint);
    if (begun != RC_OK) return begun;
    const int32_t rc = finish_write(*c, savepoint, guarded([&] { return statement(*c); }));
    if (rc < 0) c->drop_statements();
    return rc;
}

int32_t write_switched(const char* savepoint, ColumnSwitch Connection::*column_switch,
                       const std::function<int32_t(Connection&)>& long_form,
                       const std::function<int32_t(Connection&)>& short_form) {
    const OperationScope operation;
    Connection* c = connection();
    if (!c) return RC_NOT_CONNECTED;
    ColumnSwitch& sw = c->*column_switch;
    if (c->backend() == Backend::postgresql)
        return write_switched_alone(*c, sw, long_form, short_form);
    const int32_t begun = begin_write(*c, savepoint);
    if (begun != RC_OK) return begun;
    int32_t rc = RC_OK;
    if (sw.on) {
        rc = guarded([&] { return long_form(*c); });
        if (rc != RC_UNKNOWN_COLUMN) {
            rc = finish_write(*c, savepoint, rc);
            if (rc < 0) c->drop_statements();
            return rc;
        }
        sw.on = false;
        // Undo the failed long form inside the savepoint.
        rc = guarded([&] {
            sqlite::exec(c->sql(), std::string("ROLLBACK TO SAVEPOINT ") + savepoint);
            return RC_OK;
        });
        if (rc != RC_OK) {
            c->drop_statements();
            return finish_write(*c, savepoint, rc);
        }
    }
    rc = finish_write(*c, savepoint, guarded([&] { return short_form(*c); }));
    if (rc < 0) c->drop_statements();
    return rc;
}

int32_t read(const std::function<int32_t(Connection&)>& statement) {
    const OperationScope operation;
    Connection* c = connection();
    if (!c) return RC_NOT_CONNECTED;
    const int32_t rc = guarded([&] { return statement(*c); });
    if (rc < 0) c->drop_statements();
    return rc;
}

int32_t read_switched(ColumnSwitch Connection::*column_switch,
                      const std::function<int32_t(Connection&)>& long_form,
                      const std::function<int32_t(Connection&)>& short_form) {
    const OperationScope operation;
    Connection* c = connection();
    if (!c) return RC_NOT_CONNECTED;
    ColumnSwitch& sw = c->*column_switch;
    if (sw.on) {
        const int32_t rc = guarded([&] { return long_form(*c); });
        if (rc < 0) c->drop_statements();
        if (rc != RC_UNKNOWN_COLUMN) return rc;
        sw.on = false;
    }
    const int32_t rc = guarded([&] { return short_form(*c); });
    if (rc < 0) c->drop_statements();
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
