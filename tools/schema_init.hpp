#pragma once
// Creating the tables: the planning schema and the shared calendar schema
// QNSYSTEM, from the schema files of sql/ compiled into the program.
//
// SQLite: the connect string names the planning database file; the shared
// schema is the file qnsystem.db in the same folder. PostgreSQL: the planning
// schema (its name in lower case, as the session sets the search path) and
// the schema qnsystem in the connected database.

#include <soci/soci.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace staffomat::tools {

enum class SchemaSection { shared, planning };

// The statements of one section of a schema file's text, in order, without
// comments. With legacy the column lines marked "@newer" are left out, which
// gives the tables of older databases.
std::vector<std::string> schema_statements(std::string_view sql_text, SchemaSection section,
                                           bool legacy);

// A column that older databases lack: a line marked "@newer" in the schema
// file, inside the CREATE TABLE of its table.
struct NewerColumn {
    std::string table;       // as the schema file names it: "Qnd701Plg"
    std::string definition;  // "PlgOpk INTEGER"
    std::string name() const;
};

// The newer columns of one section of a schema file's text, in file order.
std::vector<NewerColumn> newer_columns(std::string_view sql_text, SchemaSection section);

// A connect string "backend://backend-specific-string" taken apart.
struct ConnectString {
    std::string backend;  // "sqlite3" or "postgresql"
    std::string params;   // what the backend gets
};

// Splits it; false when there is no "backend://" or the backend is not one of ours.
bool parse_connect(std::string_view connect, ConnectString& out);

// The database file of SQLite parameters ("db=/path/plan.db", "dbname=...",
// a double-quoted value, or a bare path); empty when none is given.
std::string sqlite_db_file(std::string_view params);

// Opens a session of its own on the connect string; throws std::runtime_error
// with the backend's message when it does not open, std::invalid_argument for
// a connect string that is not ours.
std::unique_ptr<soci::session> open_session(std::string_view connect);

// Creates every table and index that does not exist yet; tables that exist
// keep their columns and rows (on PostgreSQL an older key of the plan rows
// and older indexes are replaced), and without legacy gain the newer columns
// they lack, each named "Table.Column" in added (when given). Returns 0, or
// with a message in error: RC_BAD_SCHEMA for a
// refused schema name (checked before anything is opened), RC_BAD_CONNECT for
// a connect string that cannot be used, RC_LOGON_DENIED for a login or
// password the server refused, RC_OTHER for a failing statement (then
// nothing of the failing file or schema stays).
int init_schema(const std::string& connect, const std::string& schema, bool legacy,
                std::string& error, std::vector<std::string>* added = nullptr);

}  // namespace staffomat::tools
