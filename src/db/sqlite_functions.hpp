#pragma once
// SQLite specifics of the session: the date functions the statements need,
// pragmas, the attached shared schema and raw transaction control.

#include <soci/soci.h>

#include <string>

namespace staffomat::db::sqlite {

// Registers sf_date('yyyymmdd') and sf_stamp('yyyymmddHHMMSS'), which turn
// the records' forms into the stored ISO text and fail on malformed input.
void register_functions(soci::session& sql);

// Before the first SQLite database of the process opens: the library keeps no
// memory statistics and no per-connection lock, which cost a mutex on every
// allocation and every call. The run uses its connection from one thread.
// Has no effect once SQLite is in use.
void configure_library();

// Runs one or more statements without results on the raw handle; throws
// soci::soci_error on failure.
void exec(soci::session& sql, const std::string& statements);

// True while a transaction is open.
bool in_transaction(soci::session& sql);

}  // namespace staffomat::db::sqlite
