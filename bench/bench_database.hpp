#pragma once
// The databases the benchmark plans on: one fresh database per size and
// backend, filled with the demo plan, and what the planner left in it.

#include <memory>
#include <string>

#include "db/dialect.hpp"
#include "demo_data.hpp"

namespace soci {
class session;
}

namespace staffomat::bench {

struct BenchDatabase {
    db::Backend backend = db::Backend::sqlite;
    std::string dir;        // the run's folder: configuration, log, statistics (SQLite: the files)
    std::string connect;    // the connect string (NET8)
    std::string schema;     // the planning schema (SCHEMA)
    std::string pg_dbname;  // PostgreSQL: the database to drop at the end
};

// Creates an empty database with the schema for a run in dir (which exists).
// PostgreSQL: a database named name on the server that PGHOST and PGPORT
// name. Throws std::runtime_error.
BenchDatabase create_database(db::Backend backend, const std::string& dir, const std::string& name);

// A session on the PostgreSQL server's database "postgres" (PGHOST,
// PGPORT, PGUSER, PGPASSWORD); throws std::runtime_error when the server
// does not answer.
std::unique_ptr<soci::session> open_maintenance_session();

// Drops a PostgreSQL database; a SQLite database goes with its folder.
void drop_database(BenchDatabase& db);

// Writes the planner's configuration file staffomat.cfg into db.dir;
// throws std::runtime_error.
void write_run_config(const BenchDatabase& db);

// A fresh folder $TMPDIR/prefix-XXXXXX (or under /tmp); throws std::runtime_error.
std::string make_work_dir(const std::string& prefix);

// Removes the work folder unless it is to be kept or the user named it.
void leave_work_dir(const std::string& work, bool keep, bool named);

// Prints a table and writes it to out, when given.
void put_table(const std::string& table, const std::string& out);

// Opens the run's session (db_connect) on db; throws std::runtime_error.
void connect_to(const BenchDatabase& db);

struct DemoFacts {
    std::string first_day, last_day;  // 'yyyymmdd', the plan period
    long rows = 0;
    double seconds = 0.0;
};

// Writes the demo plan in one transaction; throws on failure.
DemoFacts fill_demo(const BenchDatabase& db, const tools::DemoOptions& o);

struct OutputCounts {
    long bdp = 0, bsm = 0, err = 0, bdk = 0;  // rows of the four generated tables
    long person_days = 0;                     // working-time rows in the plan period
    long total() const { return bdp + bsm + err + bdk; }
};

// Counts on the open session; days 'yyyymmdd'.
OutputCounts count_output(const std::string& first_day, const std::string& last_day);

}  // namespace staffomat::bench
