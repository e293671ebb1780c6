#pragma once
// SQLite specifics of the session: the date functions the statements need,
// pragmas, the attached shared schema and raw transaction control.

#include <soci/soci.h>

#include <string>

namespace staffomat::db::sqlite {

// Registers sf_date('yyyymmdd') and sf_stamp('yyyymmddHHMMSS'), which turn
// the records' forms into the stored ISO text and fail on malformed input.
void register_functions(soci::session& sql);

// Runs one or more statements without results on the raw handle; throws
// soci::soci_error on failure.
void exec(soci::session& sql, const std::string& statements);

// True while a transaction is open.
bool in_transaction(soci::session& sql);

}  // namespace staffomat::db::sqlite
