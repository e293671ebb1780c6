#include "db/client.hpp"

#include <soci/postgresql/soci-postgresql.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <cstring>
#include <ctime>
#include <string_view>

#include "db/pg_functions.hpp"
#include "db/sqlite_functions.hpp"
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

}  // namespace

int32_t status_of(const std::exception& e) noexcept {
    if (auto* pg = dynamic_cast<const soci::postgresql_soci_error*>(&e))
        return status_of_sqlstate(pg->sqlstate());
    if (dynamic_cast<const soci::sqlite3_soci_error*>(&e)) return status_of_sqlite_message(e.what());
    const std::string_view msg = e.what();
    if (contains(msg, "Null value fetched and no indicator defined")) return RC_NULL_FETCHED;
    if (contains(msg, "not connected") || contains(msg, "connection")) return RC_NOT_CONNECTED;
    // SOCI reports some SQLite failures as plain soci_error with the message.
    const int32_t sqlite_status = status_of_sqlite_message(msg);
    return sqlite_status;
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
void count_statement() { ++g_statements; }

void statement_failed() {
    if (g_connection) g_connection->drop_statements();
}

void set_connection(std::unique_ptr<Connection> c) { g_connection = std::move(c); }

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
    count_statement();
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
    count_statement();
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
    count_statement();
    Connection* c = connection();
    if (!c) return RC_NOT_CONNECTED;
    const int32_t rc = guarded([&] { return statement(*c); });
    if (rc < 0) c->drop_statements();
    return rc;
}

int32_t read_switched(ColumnSwitch Connection::*column_switch,
                      const std::function<int32_t(Connection&)>& long_form,
                      const std::function<int32_t(Connection&)>& short_form) {
    count_statement();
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
