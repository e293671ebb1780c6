#pragma once
// PostgreSQL specifics of the session: raw transaction control.

#include <soci/soci.h>

#include <string>

namespace staffomat::db::pg {

// Runs one or more statements without results on the raw connection in one
// round trip; throws soci::postgresql_soci_error on failure.
void exec(soci::session& sql, const std::string& statements);

// True while a transaction block is open (also an aborted one).
bool in_transaction(soci::session& sql);

// Quotes a value for a libpq connection string.
std::string conninfo_quote(const std::string& value);

}  // namespace staffomat::db::pg
