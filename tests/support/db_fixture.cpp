#include "db_fixture.hpp"

#include <soci/soci.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "db/client.hpp"
#include "db/pg_functions.hpp"
#include "db/session.hpp"
#include "embedded_sql.hpp"
#include "schema_init.hpp"
#include "temp_dir.hpp"

namespace staffomat::test {

namespace {

// Upper case, as a configuration file names it; PostgreSQL folds it.
constexpr const char* test_schema = "PLANUNG";

constexpr const char* pg_help =
    "\nThe database tests need a PostgreSQL server. scripts/test starts a throwaway one;"
    "\nby hand: pg_virtualenv -o fsync=off ctest --test-dir build --output-on-failure"
    "\n(or set PGHOST, PGPORT, PGUSER and PGPASSWORD for a server of your own).";

// Host and port as the environment names them (pg_virtualenv exports them),
// so that the connect string says where the database is. User and password
// stay out of it: libpq takes PGUSER and PGPASSWORD from the environment.
std::string pg_server_params() {
    std::string params;
    for (const auto& [env, key] : {std::pair{"PGHOST", "host"}, std::pair{"PGPORT", "port"}}) {
        const char* value = std::getenv(env);
        if (value != nullptr && *value != '\0')
            params += std::string(key) + "=" + db::pg::conninfo_quote(value) + " ";
    }
    return params;
}

// A short session on the maintenance database, for CREATE and DROP DATABASE.
std::unique_ptr<soci::session> open_maintenance() {
    try {
        auto sql = tools::open_session("postgresql://" + pg_server_params() +
                                       "dbname=postgres connect_timeout=10");
        *sql << "SET client_min_messages = warning";  // no "does not exist, skipping"
        return sql;
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("PostgreSQL is not reachable: ") + e.what() + pg_help);
    }
}

std::string next_pg_dbname() {
    static int counter = 0;
    return "t_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
}

bool error_says(const std::exception& e, const char* text) {
    return std::string(e.what()).find(text) != std::string::npos;
}

// Copying files is much faster than the default WAL-logged copy (15 and later).
std::string copy_strategy(soci::session& sql) {
    int version = 0;
    sql << "select current_setting('server_version_num')::integer", soci::into(version);
    return version >= 150000 ? " STRATEGY file_copy" : "";
}

// The template every test database is copied from: created once per server
// and schema text, because creating the tables takes several times longer
// than copying a database. Parallel test processes may build it at the same
// time; each builds under a name of its own, and the first rename wins.
std::string template_name(bool legacy) {
    std::uint64_t hash = 1469598103934665603ULL;  // FNV-1a of the schema file
    for (const char c : tools::embedded_sql("postgresql")) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    return std::string("staffomat_tpl_") + (legacy ? "legacy_" : "") + std::to_string(hash);
}

void drop_pg_database(soci::session& sql, const std::string& name) {
    sql << "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)";
}

// The tables in a new database; a failure drops it again.
void create_schema(soci::session& sql, const std::string& name, bool legacy) {
    std::string error;
    if (tools::init_schema("postgresql://" + pg_server_params() + "dbname=" + name, test_schema,
                           legacy, error) != 0) {
        drop_pg_database(sql, name);
        throw std::runtime_error("creating the schema failed: " + error);
    }
}

void build_template(soci::session& sql, const std::string& name, bool legacy) {
    const std::string build = name + "_" + std::to_string(::getpid());
    drop_pg_database(sql, build);
    sql << "CREATE DATABASE " + build + copy_strategy(sql);
    create_schema(sql, build, legacy);
    try {
        sql << "ALTER DATABASE " + build + " RENAME TO " + name;
    } catch (const soci::soci_error& e) {
        drop_pg_database(sql, build);
        if (!error_says(e, "already exists")) throw;
    }
}

std::string ensure_template(soci::session& sql, bool legacy) {
    const std::string name = template_name(legacy);
    int found = 0;
    sql << "select count(*) from pg_database where datname = :name", soci::use(name),
        soci::into(found);
    if (found == 0) build_template(sql, name, legacy);
    return name;
}

// The options of CREATE DATABASE for a collation other than the server's.
std::string collation_options(soci::session& sql, Collation collation) {
    if (collation == Collation::bytes) return " LOCALE 'C.UTF-8'";
    int icu = 0;
    sql << "select count(*) from pg_collation where collprovider = 'i'", soci::into(icu);
    if (icu == 0) throw std::runtime_error("the PostgreSQL server was built without ICU");
    return " LOCALE_PROVIDER icu ICU_LOCALE 'de-DE' LOCALE 'C.UTF-8'";
}

// The schema template has the server's collation: a database of another one
// is a copy of template0, and its schema is created afterwards.
std::string template_clause(soci::session& sql, bool legacy, Collation collation) {
    if (collation == Collation::server_default)
        return " TEMPLATE " + ensure_template(sql, legacy) + copy_strategy(sql);
    return " TEMPLATE template0 ENCODING 'UTF8'" + collation_options(sql, collation);
}

// The names are ours (t_<pid>_<n>, staffomat_tpl_...), never outside input.
// A leftover of an earlier process with the same pid (kept databases) moves
// us to the next n.
std::string create_pg_database(bool legacy, Collation collation) {
    const auto sql = open_maintenance();
    const std::string from = template_clause(*sql, legacy, collation);
    for (int attempt = 1;; ++attempt) {
        const std::string name = next_pg_dbname();
        try {
            *sql << "CREATE DATABASE " + name + from;
        } catch (const soci::soci_error& e) {
            if (!error_says(e, "already exists") || attempt == 20)
                throw std::runtime_error("CREATE DATABASE " + name + " failed: " + e.what());
            continue;
        }
        if (collation != Collation::server_default) create_schema(*sql, name, legacy);
        return name;
    }
}

void drop_test_database(const std::string& name) {
    try {
        drop_pg_database(*open_maintenance(), name);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "warning: test database %s not dropped: %s\n", name.c_str(), e.what());
    }
}

std::string sqlite_connect(const std::filesystem::path& file) {
    const std::string name = file.string();
    return name.find(' ') == std::string::npos ? "sqlite3://db=" + name
                                               : "sqlite3://db=\"" + name + "\"";
}

soci::session& run_session() {
    db::Connection* c = db::connection();
    if (c == nullptr) throw std::logic_error("no database session: dbConnect did not succeed");
    return c->sql();
}

std::runtime_error sql_failure(const std::string& sql, const std::exception& e) {
    return std::runtime_error("SQL failed: " + sql + "\n" + e.what());
}

void create_sqlite(TestDatabase& db, bool legacy) {
    db.connect = sqlite_connect(std::filesystem::path(db.dir) / "plan.db");
    std::string error;
    if (tools::init_schema(db.connect, db.schema, legacy, error) != 0)
        throw std::runtime_error("creating the schema failed: " + error);
}

void create_postgresql(TestDatabase& db, bool legacy, Collation collation) {
    db.pg_dbname = create_pg_database(legacy, collation);
    db.connect = "postgresql://" + pg_server_params() + "dbname=" + db.pg_dbname;
}

}  // namespace

std::string backend_name(const ::testing::TestParamInfo<db::Backend>& info) {
    return info.param == db::Backend::sqlite ? "sqlite" : "postgresql";
}

TestDatabase TestDatabase::create(db::Backend backend, bool legacy, Collation collation) {
    TestDatabase db;
    db.backend = backend;
    db.schema = test_schema;
    db.dir = make_temp_dir("staffomat-test").string();
    try {
        if (backend == db::Backend::sqlite) {
            create_sqlite(db, legacy);
        } else {
            create_postgresql(db, legacy, collation);
        }
    } catch (...) {
        db.drop();
        throw;
    }
    return db;
}

void TestDatabase::drop() {
    if (dir.empty() && pg_dbname.empty()) return;
    if (keep_test_data()) {
        std::fprintf(stderr, "kept test database: %s (folder %s)\n", connect.c_str(), dir.c_str());
        return;
    }
    if (!pg_dbname.empty()) drop_test_database(pg_dbname);
    pg_dbname.clear();
    if (!dir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    dir.clear();
}

void DbTest::SetUp() {
    try {
        db_ = TestDatabase::create(backend(), legacy());
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
    const int32_t rc = db_connect("", "", db_.connect, db_.schema);
    ASSERT_EQ(rc, 0) << "dbConnect failed on " << db_.connect << " schema " << db_.schema;
}

void DbTest::TearDown() {
    db_disconnect();
    db_.drop();
}

void DbTest::exec(const std::string& sql) {
    try {
        run_session() << sql;
    } catch (const std::exception& e) {
        throw sql_failure(sql, e);
    }
}

long long DbTest::query_int(const std::string& sql) {
    long long value = 0;
    soci::indicator ind = soci::i_ok;
    try {
        soci::statement st = (run_session().prepare << sql, soci::into(value, ind));
        if (!st.execute(true)) ADD_FAILURE() << "no row from: " << sql;
    } catch (const std::exception& e) {
        throw sql_failure(sql, e);
    }
    return ind == soci::i_null ? 0 : value;
}

std::string DbTest::query_text(const std::string& sql) {
    std::string value;
    soci::indicator ind = soci::i_ok;
    try {
        soci::statement st = (run_session().prepare << sql, soci::into(value, ind));
        if (!st.execute(true)) ADD_FAILURE() << "no row from: " << sql;
    } catch (const std::exception& e) {
        throw sql_failure(sql, e);
    }
    return ind == soci::i_null ? std::string() : value;
}

}  // namespace staffomat::test
