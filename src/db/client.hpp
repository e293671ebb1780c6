#pragma once
// Our thin client layer over SOCI: one session for the run, status codes
// instead of exceptions, statements prepared once, the write pattern, and
// cursors that deliver the rows that matched when they were opened.
//
// Status codes: see db/status.hpp.

#include <soci/soci.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "db/cursor_registry.hpp"
#include "db/dialect.hpp"
#include "db/status.hpp"
#include "frame/text.hpp"

namespace staffomat::db {

// The local time of this process now, 'yyyymmddHHMMSS'; its first eight
// characters are today. Writes stamp it into their time-stamp columns, the
// same clock as the run's own stamps, whatever the server's clock or zone.
Text<14> local_stamp_now();

// Maps an exception from SOCI (or anything else) to our status number: from
// PostgreSQL's SQLSTATE, else from the message itself, never from what SOCI
// adds to it (the statement and its bound values).
[[nodiscard]] int32_t status_of(const std::exception& e) noexcept;

// The status of a failed statement: status_of, or RC_NOT_CONNECTED when the
// session's PostgreSQL connection is gone. Keeps the database's message as
// the session's last failure.
[[nodiscard]] int32_t failure_status(const std::exception& e) noexcept;

// Runs f, which returns a status and may throw; exceptions become statuses.
template <class F>
[[nodiscard]] int32_t guarded(F&& f) noexcept {
    try {
        return f();
    } catch (const std::exception& e) {
        return failure_status(e);
    } catch (...) {
        return RC_OTHER;
    }
}

// The first failed statement of a session's running operation, for
// diagnosis: the database's own reason and the statement's text. Neither
// holds a bound value: values quoted in a message are masked, and the detail
// lines of PostgreSQL (which repeat a failing row) are left out.
struct Failure {
    int32_t status = RC_OK;
    std::string message;    // PostgreSQL: "SQLSTATE xxxxx: " before it; SQLite: "SQLITE_BUSY: "
    std::string statement;  // empty when SOCI did not name it
    bool logged = false;    // its log line is written
};

// A run-wide column switch: on at connect, can only go off (on -904 of the
// long form of a statement family).
struct ColumnSwitch {
    bool on = true;
};

// The run's one database session.
class Connection {
  public:
    Connection(std::unique_ptr<soci::session> sql, Backend backend);
    ~Connection();

    soci::session& sql() { return *sql_; }
    Backend backend() const { return backend_; }
    const Dialect& dialect() const { return dialect_for(backend_); }

    // Where the session's planning schema lives, for the plan-group guard:
    // SQLite the database file (canonical path), PostgreSQL the schema name.
    std::string location;

    // Plan-group reads and staffing-sum statements each have their switch.
    ColumnSwitch plan_group_columns;
    ColumnSwitch plan_group_checked_column;  // PlgOpk, newer than PlgOpt / PlgOpl
    ColumnSwitch sum_columns;

    // The first statement of the running operation that failed with an
    // exception, until the next operation starts. A later failure of the
    // same operation (the rollback after it, say) does not replace it.
    Failure last_failure;

    // The prepared statement set T of this session, built on first use with
    // T(soci::session&, const Dialect&). A failing build throws and caches
    // nothing, so the next call tries again.
    template <class T>
    T& prepared() {
        const std::type_index type(typeid(T));
        auto it = cache_.find(type);
        if (it == cache_.end()) {
            auto p = std::make_shared<T>(*sql_, dialect());
            it = cache_.emplace(type, std::move(p)).first;
        }
        if (std::find(in_use_.begin(), in_use_.end(), type) == in_use_.end())
            in_use_.push_back(type);
        return *static_cast<T*>(it->second.get());
    }
    // Drops the prepared statement sets the running operation has used.
    // After a statement failed, SOCI 4.0 (its PostgreSQL backend) keeps that
    // run's input values and sends them again where the next run binds a
    // NULL, so a set that took part in a failure is built anew. The other
    // sets never saw the failure and stay: a run whose inserts clash with
    // another run's keys would otherwise prepare every statement again after
    // each clash. This is the one rule against that fault: every path that
    // runs a statement ends here when it fails (read, write, the switched
    // forms and cursor opens; an operation that swallows a failed statement
    // calls it itself).
    void drop_statements() {
        for (const std::type_index& type : in_use_) cache_.erase(type);
        in_use_.clear();
    }
    // Drops the statement set T: for a statement run once, whose last
    // result (all its rows, on PostgreSQL) a kept set would hold on to.
    template <class T>
    void release() {
        cache_.erase(std::type_index(typeid(T)));
        std::erase(in_use_, std::type_index(typeid(T)));
    }
    // Whether the statement set T is prepared (for tests).
    template <class T>
    bool is_prepared() const {
        return cache_.count(std::type_index(typeid(T))) != 0;
    }

    // The bounds of one operation of the client layer (OperationScope).
    // Operations may nest; the outermost one starts the list of sets in use.
    // operation_begins: whether it is the outermost; operation_ends: whether
    // the outermost ended.
    bool operation_begins() {
        if (operation_depth_++ != 0) return false;
        in_use_.clear();
        return true;
    }
    bool operation_ends() {
        if (operation_depth_ > 0) --operation_depth_;
        return operation_depth_ == 0;
    }

    // Transaction control of the write pattern on SQLite, on the raw handle
    // (PostgreSQL runs each write as its own transaction). Inside a write
    // unit the savepoint is released instead of committed.
    void savepoint(const char* name);
    void commit(const char* name);
    void rollback_to(const char* name);
    // Ends any open transaction with a commit (db_commit); inside a write
    // unit it leaves the unit open.
    void commit_open();

    // Whether a write unit is open (WriteUnit).
    bool in_unit() const { return in_unit_; }
    void set_in_unit(bool on) { in_unit_ = on; }

  private:
    std::unique_ptr<soci::session> sql_;
    Backend backend_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> cache_;
    // The statement sets of the running operation, in the order of first use.
    std::vector<std::type_index> in_use_;
    int operation_depth_ = 0;
    bool in_unit_ = false;
};

// Statements run by the client layer since the start (one per write, read or
// cursor open), for the benchmark's statements per person-day.
uint64_t statement_count();

// One operation of the client layer (a read, a write, a cursor open), from
// its start to its end: counts its statement, forgets the session's last
// failure, and marks which prepared statement sets a failure of it drops.
// An operation that ends with a failure (result) is counted in
// failed_operation_count. Its reason stays with the session until the next
// operation starts: the next log line (the caller's report of the status)
// gets it written just before it, "-SQL: <reason> STATEMENT: <text>". A
// failure the caller handles without a log line (a clashing key tried
// again) leaves no line.
class OperationScope {
  public:
    OperationScope();
    ~OperationScope();
    OperationScope(const OperationScope&) = delete;
    OperationScope& operator=(const OperationScope&) = delete;

    // The operation's status as its caller gets it.
    int32_t result(int32_t rc) {
        status_ = rc;
        return rc;
    }

  private:
    Connection* connection_;
    int32_t status_ = RC_OK;
};

// Operations of the client layer that ended with a negative status since
// the start: a caller that must know whether any step of a series failed
// compares it before and after.
uint64_t failed_operation_count();

// Writes the session's last failure into the log now (once), unless
// STAFFOMAT_SQL_TRACE is 0: the database's reason and the statement.
void log_last_failure();

// A series of writes that stands or falls together: the writes between its
// start and commit() become visible at once or not at all. SQLite takes the
// write lock at the start (BEGIN IMMEDIATE), so the series never waits for
// it halfway; PostgreSQL runs the writes in one transaction block. Every
// write inside keeps its own savepoint on SQLite, as outside.
class WriteUnit {
  public:
    WriteUnit();
    ~WriteUnit();
    WriteUnit(const WriteUnit&) = delete;
    WriteUnit& operator=(const WriteUnit&) = delete;

    // The status of the start: 0 when the unit is open.
    int32_t begun() const { return begun_; }
    // Commits when no operation failed since the start; otherwise, or when
    // the commit fails, everything is rolled back. 0, the commit's status,
    // or RC_OTHER for an operation that failed (and reported its status).
    [[nodiscard]] int32_t commit();
    // Undoes every write since the start.
    void rollback();

  private:
    Connection* connection_;
    uint64_t failures_at_start_;
    int32_t begun_ = RC_NOT_CONNECTED;
};

// Called after a failed statement (negative status): drops the prepared
// statement sets of the running operation, see Connection::drop_statements.
void statement_failed();

// The current session, or nullptr before a successful db_connect.
Connection* connection();
// Installs (or, with nullptr, ends) the run's session, and with it the
// reason line that goes before the next log line after a failure.
void set_connection(std::unique_ptr<Connection> c);

// The write pattern: savepoint, statement, commit on 0, rollback to the
// savepoint otherwise. Returns the statement's status. Without a session
// the result is RC_NOT_CONNECTED. Every write is one statement: on
// PostgreSQL it runs outside a transaction block, where the server makes it
// its own transaction, committed when it succeeds and leaving nothing when it
// fails - the same outcome in one round trip instead of three (BEGIN and
// SAVEPOINT, the statement, COMMIT).
[[nodiscard]] int32_t write(const char* savepoint,
                            const std::function<int32_t(Connection&)>& statement);

// The same for reads: no transaction, exceptions mapped.
[[nodiscard]] int32_t read(const std::function<int32_t(Connection&)>& statement);

// The column-switch pattern of a writing statement family: with the switch
// on, run the long form; on -904 turn the switch off and run the short form
// in the same savepoint. With the switch off only the short form runs.
[[nodiscard]] int32_t write_switched(const char* savepoint, ColumnSwitch Connection::*column_switch,
                                     const std::function<int32_t(Connection&)>& long_form,
                                     const std::function<int32_t(Connection&)>& short_form);

// The same for reads and cursor opens.
[[nodiscard]] int32_t read_switched(ColumnSwitch Connection::*column_switch,
                                    const std::function<int32_t(Connection&)>& long_form,
                                    const std::function<int32_t(Connection&)>& short_form);

// 0 when the executed statement touched rows, 1403 otherwise.
[[nodiscard]] int32_t affected_status(soci::statement& st);

// Executes a single-row select: 0 with the row in the into() buffers, 1403
// without a row, RC_TOO_MANY_ROWS when a second row exists.
[[nodiscard]] int32_t fetch_single(soci::statement& st);

// A text bound as input: an empty text binds as NULL.
struct TextIn {
    std::string value;
    soci::indicator ind = soci::i_null;
    void set(std::string_view v) {
        value.assign(v);
        ind = v.empty() ? soci::i_null : soci::i_ok;
    }
};

// An output column read with an indicator: NULL gives an empty text or 0.
struct TextOut {
    std::string value;
    soci::indicator ind = soci::i_ok;
    std::string_view get() const {
        return ind == soci::i_null ? std::string_view() : std::string_view(value);
    }
    template <std::size_t N>
    void to(Text<N>& field) const {
        field = get();
    }
};
struct IntOut {
    int value = 0;
    soci::indicator ind = soci::i_ok;
    int32_t get() const { return ind == soci::i_null ? 0 : value; }
};
struct DoubleOut {
    double value = 0.0;
    soci::indicator ind = soci::i_ok;
    double get() const { return ind == soci::i_null ? 0.0 : value; }
};

// Numbers the placeholders of a statement: :p1, :p2, ... in the order they
// appear; a name is never used twice, so a value needed twice is bound twice.
class Placeholders {
  public:
    std::string next() { return ":p" + std::to_string(++count_); }

  private:
    int count_ = 0;
};

// Allocates, prepares and binds a statement whose exchanges are set up.
void prepare(soci::statement& st, const std::string& sql);

// Binds a text as the statement's next input (NULL when it is empty).
void use_text(soci::statement& st, TextIn& t);
// The same for several texts, in order.
void use_texts(soci::statement& st, std::initializer_list<TextIn*> texts);

// Thrown by fetch_all when a row cannot be fetched.
struct FetchFailure {
    int32_t status;
};

// A cursor: the rows that matched at open, delivered one per read. The rows
// are fetched completely at open, so writes and commits of the same session
// while the cursor is read never change what it delivers.
template <class Row>
class Cursor {
  public:
    // Opens: runs the statement and collects every row. A failing statement
    // fails the open; a row that cannot be fetched (a NULL without
    // indicator, say) is the read's failure, after the rows before it.
    template <class Exec>
    [[nodiscard]] int32_t open(Exec&& exec) {
        rows_.clear();
        next_ = 0;
        end_status_ = RC_NO_DATA;
        is_open_ = true;
        OperationScope operation;
        int32_t fetch_status = RC_NO_DATA;
        const int32_t rc = guarded([&] {
            try {
                return exec(rows_);
            } catch (const FetchFailure& f) {
                fetch_status = f.status;
                return RC_OK;
            }
        });
        if (rc < 0 || fetch_status < 0) statement_failed();
        (void)operation.result(rc < 0 ? rc : fetch_status < 0 ? fetch_status : RC_OK);
        if (rc != RC_OK && rc != RC_NO_DATA) {
            // A read of a cursor whose open failed fails the same way.
            rows_.clear();
            end_status_ = rc;
            return rc;
        }
        end_status_ = fetch_status;
        return RC_OK;
    }
    [[nodiscard]] int32_t read(Row& out) {
        if (!is_open_) return RC_OTHER;
        if (next_ >= rows_.size()) return end_status_;
        out = rows_[next_++];
        return RC_OK;
    }
    // Opens with rows read before, without a statement.
    void open_with(std::vector<Row> rows) {
        rows_ = std::move(rows);
        next_ = 0;
        end_status_ = RC_NO_DATA;
        is_open_ = true;
    }
    // Every row of the open was fetched (none failed).
    bool complete() const { return is_open_ && end_status_ == RC_NO_DATA; }
    const std::vector<Row>& rows() const { return rows_; }
    void close() {
        rows_.clear();
        rows_.shrink_to_fit();
        next_ = 0;
        is_open_ = false;
    }
    bool is_open() const { return is_open_; }

  private:
    std::vector<Row> rows_;
    std::size_t next_ = 0;
    int32_t end_status_ = RC_NO_DATA;
    bool is_open_ = false;
    // Closed with every other cursor when the session changes.
    CursorRegistration registration_{this, [](void* c) { static_cast<Cursor*>(c)->close(); }};
};

// Helper for cursor opens: executes st and calls collect() for every row.
// Errors of the execution propagate; errors of a fetch come as FetchFailure.
template <class Collect>
[[nodiscard]] int32_t fetch_all(soci::statement& st, Collect&& collect) {
    st.execute(false);
    try {
        while (st.fetch()) collect();
    } catch (const std::exception& e) {
        throw FetchFailure{failure_status(e)};
    }
    return RC_OK;
}

// A read of every row at once: executes st and calls collect() for every
// row. A row that cannot be fetched gives the read its status and, like any
// failed statement, drops the statements of the running operation.
template <class Collect>
[[nodiscard]] int32_t read_rows(soci::statement& st, Collect&& collect) {
    try {
        return fetch_all(st, std::forward<Collect>(collect));
    } catch (const FetchFailure& f) {
        statement_failed();
        return f.status;
    }
}

}  // namespace staffomat::db
