#pragma once
// PostgreSQL specifics of the session: opening it, raw transaction control.

#include <soci/soci.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace staffomat::db::pg {

// Opens a session on a libpq connection string (key=value pairs or a URI).
// A login or password that is not empty becomes the connection's user or
// password, whatever the string says; neither can add or change any other
// setting. Throws soci::soci_error when the string is not a connection
// string or the server does not let us in.
std::unique_ptr<soci::session> open_session(const std::string& conninfo, std::string_view login,
                                            std::string_view password);

// The status of a failed open_session: RC_LOGON_DENIED when the server
// refused the login or the password, else RC_BAD_CONNECT.
[[nodiscard]] int32_t open_failure_status(const std::exception& e);

// Runs one or more statements without results on the raw connection in one
// round trip; throws soci::postgresql_soci_error on failure.
void exec(soci::session& sql, const std::string& statements);

// True while a transaction block is open (also an aborted one).
bool in_transaction(soci::session& sql);

// True when libpq has lost the connection (the server ended the session, the
// network went away).
bool connection_lost(soci::session& sql);

// Quotes a value for a libpq connection string.
std::string conninfo_quote(const std::string& value);

}  // namespace staffomat::db::pg
