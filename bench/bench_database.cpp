/*
 * Sets up, fills, counts and drops the databases that the benchmark plans on. create_database
 * returns a BenchDatabase, and its connect string and schema lead the other functions to the same
 * data. PostgreSQL databases are created and dropped through a separate session on the database
 * "postgres", while a SQLite database is the file plan.db in the run's folder. fill_demo opens and
 * closes the db_connect session itself, but count_output reads from db::connection(), so
 * connect_to has to come before it.
 */
#include "bench_database.hpp"

#include <soci/soci.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "config_file.hpp"
#include "db/client.hpp"
#include "db/pg_functions.hpp"
#include "db/session.hpp"
#include "plan_builder.hpp"
#include "schema_init.hpp"

namespace staffomat::bench {

namespace {

// Upper case, as a configuration file names it; PostgreSQL folds it.
constexpr const char* bench_schema = "PLANUNG";

// Host and port as the environment names them; libpq takes user and
// password from PGUSER and PGPASSWORD itself.
std::string pg_server_params() {
    // Every entry ends in a blank, so callers can append "dbname=..." directly. An unset or empty
    // variable adds nothing and leaves the choice to libpq: with just PGPORT=5433 the result is
    // "port=", the quoted 5433 and a blank.
    std::string params;
    for (const auto& [env, key] : {std::pair{"PGHOST", "host"}, std::pair{"PGPORT", "port"}}) {
        const char* value = std::getenv(env);
        if (value != nullptr && *value != '\0')
            params += std::string(key) + "=" + db::pg::conninfo_quote(value) + " ";
    }
    return params;
}

}  // namespace

std::unique_ptr<soci::session> open_maintenance_session() {
    try {
        // PostgreSQL cannot drop the database a session is connected to, hence the detour over
        // "postgres". The timeout makes a silent host fail after about ten seconds instead of
        // blocking the run.
        return tools::open_session("postgresql://" + pg_server_params() +
                                   "dbname=postgres connect_timeout=10");
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("PostgreSQL is not reachable (bench/run starts a "
                                             "throwaway server): ") +
                                 e.what());
    }
}

namespace {

std::string sqlite_connect(const std::string& file) {
    // Blanks separate the parameters of a connect string, so a path such as /tmp/a b/plan.db needs
    // the quotes to stay one value.
    return file.find(' ') == std::string::npos ? "sqlite3://db=" + file
                                               : "sqlite3://db=\"" + file + "\"";
}

long count(soci::session& sql, const std::string& query) {
    long n = 0;
    sql << query, soci::into(n);
    return n;
}

}  // namespace

BenchDatabase create_database(db::Backend backend, const std::string& dir,
                              const std::string& name) {
    BenchDatabase db;
    db.backend = backend;
    db.dir = dir;
    db.schema = bench_schema;
    if (backend == db::Backend::sqlite) {
        db.connect = sqlite_connect(dir + "/plan.db");
    } else {
        // The name is ours (staffomat_bench_<pid>_<persons>), never outside input.
        const auto sql = open_maintenance_session();
        *sql << "SET client_min_messages TO warning";
        *sql << "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)";
        *sql << "CREATE DATABASE " + name;
        // Set after CREATE DATABASE has succeeded, because a non-empty pg_dbname is what tells
        // drop_database that there is something to drop.
        db.pg_dbname = name;
        db.connect = "postgresql://" + pg_server_params() + "dbname=" + name;
    }
    std::string error;
    if (tools::init_schema(db.connect, db.schema, false, error) != 0) {
        // The caller gets no BenchDatabase when this function throws, so the new database has to
        // be dropped here. For SQLite the call returns at once.
        drop_database(db);
        throw std::runtime_error("creating the schema failed: " + error);
    }
    return db;
}

void drop_database(BenchDatabase& db) {
    if (db.pg_dbname.empty()) return;
    *open_maintenance_session() << "DROP DATABASE IF EXISTS " + db.pg_dbname + " WITH (FORCE)";
    // Cleared once the drop has succeeded, which turns a second call into a no-op.
    db.pg_dbname.clear();
}

std::string make_work_dir(const std::string& prefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
    // mkdtemp replaces the six X in the string's own buffer, so pattern holds the real folder name
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create " + pattern);
    return pattern;
}

void leave_work_dir(const std::string& work, bool keep, bool named) {
    if (keep)
        std::fprintf(stderr, "kept: %s\n", work.c_str());
    else if (!named)
        std::filesystem::remove_all(work);
}

void put_table(const std::string& table, const std::string& out) {
    std::fputs(table.c_str(), stdout);
    if (!out.empty()) std::ofstream(out) << table;
}

void write_run_config(const BenchDatabase& db) {
    if (tools::write_config_file(db.dir + "/staffomat.cfg", {db.connect, db.schema, "", ""}) != 0)
        throw std::runtime_error("cannot write the configuration file");
}

void connect_to(const BenchDatabase& db) {
    if (const int32_t rc = db_connect("", "", db.connect, db.schema); rc != 0)
        throw std::runtime_error("cannot connect to " + db.connect + " (status " +
                                 std::to_string(rc) + ")");
}

DemoFacts fill_demo(const BenchDatabase& db, const tools::DemoOptions& o) {
    const auto start = std::chrono::steady_clock::now();
    connect_to(db);
    tools::DemoSummary s;
    try {
        // The builder lives inside the try block, so it is destroyed before the handler calls
        // db_disconnect and does not outlive the session it works on.
        tools::PlanBuilder b(db::connection()->sql());
        b.begin();
        s = tools::build_demo(b, o);
        b.commit();
    } catch (const std::exception& e) {
        db_disconnect();
        throw std::runtime_error(std::string("building the demo plan failed: ") + e.what());
    }
    db_disconnect();
    // The time covers connecting, building, the commit and disconnecting.
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return {s.first_day, s.last_day, s.rows, spent.count()};
}

OutputCounts count_output(const std::string& first_day, const std::string& last_day) {
    soci::session& sql = db::connection()->sql();
    OutputCounts c;
    c.bdp = count(sql, "select count(*) from Qnd730Bdp");
    c.bsm = count(sql, "select count(*) from Qnd725Bsm");
    c.err = count(sql, "select count(*) from Qnd746Err");
    c.bdk = count(sql, "select count(*) from Qnd735Bdk");
    const std::string from = tools::iso_day(first_day), to = tools::iso_day(last_day);
    // Both ends of the period count. SOCI binds from and to by reference, so they must be named
    // objects that live until the statement has run.
    sql << "select count(*) from Qnd329Ztg where ZtgVon >= :p1 and ZtgVon <= :p2", soci::use(from),
        soci::use(to), soci::into(c.person_days);
    return c;
}

}  // namespace staffomat::bench
