#pragma once
// The status codes of every database call: 0 success, 1403 no row /
// nothing touched / no more rows, negative: the database error, mapped to
// the numbers below. Code that only judges a status needs no more than this.

#include <cstdint>

namespace staffomat::db {

inline constexpr int32_t RC_OK = 0;
inline constexpr int32_t RC_NO_DATA = 1403;
inline constexpr int32_t RC_UNIQUE = -1;               // unique key violated
inline constexpr int32_t RC_UNKNOWN_COLUMN = -904;     // invalid column name
inline constexpr int32_t RC_UNKNOWN_TABLE = -942;      // table or view does not exist
inline constexpr int32_t RC_LOGON_DENIED = -1017;      // login or password refused
inline constexpr int32_t RC_NOT_NULL = -1400;          // NULL into a NOT NULL column
inline constexpr int32_t RC_NULL_FETCHED = -1405;      // NULL read without indicator
inline constexpr int32_t RC_TOO_MANY_ROWS = -1422;     // single-row read found several
inline constexpr int32_t RC_NO_SUCH_SCHEMA = -1435;    // the schema of the settings is missing
inline constexpr int32_t RC_NOT_CONNECTED = -3114;     // no connection
inline constexpr int32_t RC_VALUE_TOO_LARGE = -12899;  // value too large for its column
inline constexpr int32_t RC_BAD_CONNECT = -12154;      // connect string not usable
inline constexpr int32_t RC_BAD_SCHEMA = -20001;       // schema name refused
inline constexpr int32_t RC_OTHER = -20000;            // any other database error

// A status that tells of a failure: neither success nor "no (more) rows".
[[nodiscard]] inline constexpr bool failed(int32_t rc) {
    return rc != RC_OK && rc != RC_NO_DATA;
}

// The status of a cursor read to its end, which gave `end` after the rows
// read: 0 after rows, 1403 when there were none, or the failure.
[[nodiscard]] inline constexpr int32_t end_status(int32_t end, bool any_rows) {
    return end == RC_NO_DATA && any_rows ? RC_OK : end;
}

}  // namespace staffomat::db
