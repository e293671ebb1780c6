#pragma once
// Database tests run the same body on SQLite and on PostgreSQL:
//
//   class MyTest : public staffomat::test::DbTest {};
//   TEST_P(MyTest, Something) { exec("insert into ..."); ... }
//   STAFFOMAT_BOTH_BACKENDS(MyTest);
//
// SetUp gives every test a fresh database holding the planning schema and the
// shared calendar schema, and connects the run's session (db_connect) to it.
// PostgreSQL comes from the environment (PGHOST, PGPORT, PGUSER, PGPASSWORD,
// as pg_virtualenv exports them); when no server answers the test fails.

#include <gtest/gtest.h>

#include <string>

#include "db/dialect.hpp"

namespace staffomat::test {

std::string backend_name(const ::testing::TestParamInfo<db::Backend>& info);

// How a PostgreSQL test database sorts texts; SQLite always compares bytes.
enum class Collation {
    server_default,  // as the server creates databases (a copy of the schema template)
    bytes,           // LOCALE 'C.UTF-8'
    german,          // ICU de-DE, as a site in Germany may create its database
};

// A fresh, empty, schema-initialised database of one backend.
struct TestDatabase {
    db::Backend backend = db::Backend::sqlite;
    std::string dir;        // a fresh temporary folder (also for SQLite files and logs)
    std::string connect;    // connect string for db_connect / the planner's NET8
    std::string schema;     // the planning schema name
    std::string pg_dbname;  // PostgreSQL: the throwaway database, dropped at the end

    // Creates it; legacy leaves out PlgOpt, PlgOpl, BsmOva, BsmOve.
    static TestDatabase create(db::Backend backend, bool legacy = false,
                               Collation collation = Collation::server_default);
    // Drops it (unless STAFFOMAT_KEEP_TEST_DB is set).
    void drop();
};

class DbTest : public ::testing::TestWithParam<db::Backend> {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Whether the schema is created without the newer columns.
    virtual bool legacy() const { return false; }

    // Runs SQL on the test database through the run's session (fixtures).
    // Dates written as 'YYYY-MM-DD' literals work on both backends.
    void exec(const std::string& sql);
    // A single integer / text value from a query, for checks.
    long long query_int(const std::string& sql);
    std::string query_text(const std::string& sql);

    db::Backend backend() const { return GetParam(); }

    TestDatabase db_;
};

}  // namespace staffomat::test

#define STAFFOMAT_BOTH_BACKENDS(Suite)                                                             \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Backends, Suite,                                                                           \
        ::testing::Values(::staffomat::db::Backend::sqlite, ::staffomat::db::Backend::postgresql), \
        ::staffomat::test::backend_name)
