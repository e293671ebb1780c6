#pragma once
// The run's database session: connect with the schema check, commit.

#include <cstdint>
#include <string_view>

namespace staffomat {

// Connects with login, password, connect string ("sqlite3://db=/path/plan.db"
// or "postgresql://host=H port=P dbname=D") and schema. 0 on success, else the
// failing status; a refused schema name never reaches a statement.
[[nodiscard]] int32_t db_connect(std::string_view login, std::string_view password,
                                 std::string_view connect, std::string_view schema);

// Ends the session (the planner never calls it; tests and tools do).
void db_disconnect();

// Commits the session's open transaction.
[[nodiscard]] int32_t db_commit();

// PostgreSQL: brings the server's statistics of the plan rows and staffing
// sums up to date (ANALYZE), so that it plans the optimisation's statements
// for the rows the planning has just written. SQLite: nothing to do.
[[nodiscard]] int32_t refresh_plan_statistics();

// True when the name is a plain identifier of 1 to 20 letters, digits, '_', '$', '#'.
bool schema_name_ok(std::string_view schema);

}  // namespace staffomat
