#pragma once
// The one way the admin commands use the database: connect, run the
// command's work, disconnect; a connect that fails and a statement that
// throws each end in one clear line on standard error that names the
// command, the database (never a password) and the reason.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "db/client.hpp"

namespace staffomat::tools {

// What a command connects with. with_database clears the password and the
// connect string when it is done with them.
struct AdminLogon {
    std::string connect;  // sqlite3://... or postgresql://...
    std::string schema = "planung";
    std::string login;
    std::string password;
};

// The login and schema given on the command line, the password from
// PGPASSWORD (an empty one when it is not set).
AdminLogon logon_from_environment(std::string connect, std::string schema, std::string login);

// The database a connect string names, for messages: "SQLite database
// /var/lib/staffomat/plan.db" or "PostgreSQL database plan on db1:5432 as
// planer"; the schema follows. A password in the connect string never shows.
std::string database_name(std::string_view connect, std::string_view schema);

// "cannot connect to <database>: <reason> (status N)"
std::string connect_message(std::string_view connect, std::string_view schema, int32_t status);

// Connects, runs work on the connection and disconnects. Returns work's exit
// status; 1 when the connect failed or work threw (both said on stderr,
// prefixed "staffomat-admin COMMAND: "). connected, when given, tells
// whether work ran.
int with_database(std::string_view command, AdminLogon logon,
                  const std::function<int(db::Connection&)>& work, bool* connected = nullptr);

}  // namespace staffomat::tools
