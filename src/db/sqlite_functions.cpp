/*
 * Gives the session its SQLite side by working on the raw handle beneath soci: two SQL functions,
 * a runner for statement texts, a transaction query and library-wide settings. When a statement
 * calls sf_date or sf_stamp, convert has the text checked and split into six numbers by parse,
 * then hands ISO text or an error back through the context. SQLite keeps functions per connection,
 * so each new session needs register_functions, whereas configure_library acts on the whole
 * process and must come first.
 */
#include "db/sqlite_functions.hpp"

#include <soci/sqlite3/soci-sqlite3.h>

#include <cstdio>
#include <cstring>

namespace staffomat::db::sqlite {

using namespace sqlite_api;

namespace {

sqlite3* handle(soci::session& sql) {
    return static_cast<soci::sqlite3_session_backend*>(sql.get_backend())->conn_;
}

bool digits(const unsigned char* s, int n) {
    for (int i = 0; i < n; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// Needs text that digits has accepted; any other byte would give a wrong number.
int number(const unsigned char* s, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) v = v * 10 + (s[i] - '0');
    return v;
}

bool leap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

bool valid_day(int y, int m, int d) {
    static const int len[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || m < 1 || m > 12 || d < 1) return false;
    // February gains its 29th only in leap years: 20000229 passes, 19000229 does not.
    return d <= len[m - 1] + (m == 2 && leap(y) ? 1 : 0);
}

// Checks 'yyyymmdd' (8 digits) and, with time, 'HHMMSS' after it.
bool parse(const unsigned char* s, int len, bool with_time, int out[6]) {
    const int want = with_time ? 14 : 8;
    // The length is compared first, so digits never reads past the end of a shorter text.
    if (len != want || !digits(s, want)) return false;
    out[0] = number(s, 4);
    out[1] = number(s + 4, 2);
    out[2] = number(s + 6, 2);
    out[3] = with_time ? number(s + 8, 2) : 0;
    out[4] = with_time ? number(s + 10, 2) : 0;
    out[5] = with_time ? number(s + 12, 2) : 0;
    return valid_day(out[0], out[1], out[2]) && out[3] < 24 && out[4] < 60 && out[5] < 60;
}

void convert(sqlite3_context* ctx, sqlite3_value* arg, bool with_time) {
    // NULL stays NULL, so an empty column is no error.
    if (sqlite3_value_type(arg) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const unsigned char* s = sqlite3_value_text(arg);
    int f[6];
    if (!s || !parse(s, sqlite3_value_bytes(arg), with_time, f)) {
        sqlite3_result_error(ctx, with_time ? "invalid time stamp" : "invalid date", -1);
        return;
    }
    char buf[32];
    if (with_time)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", f[0], f[1], f[2], f[3],
                      f[4], f[5]);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", f[0], f[1], f[2]);
    // buf ends with this call; SQLITE_TRANSIENT makes SQLite take its own copy.
    sqlite3_result_text(ctx, buf, -1, SQLITE_TRANSIENT);
}

void sf_date(sqlite3_context* ctx, int, sqlite3_value** argv) {
    convert(ctx, argv[0], false);
}
void sf_stamp(sqlite3_context* ctx, int, sqlite3_value** argv) {
    convert(ctx, argv[0], true);
}

}  // namespace

void register_functions(soci::session& sql) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(handle(sql), "sf_date", 1, flags, nullptr, sf_date, nullptr, nullptr);
    sqlite3_create_function(handle(sql), "sf_stamp", 1, flags, nullptr, sf_stamp, nullptr, nullptr);
}

void exec(soci::session& sql, const std::string& statements) {
    char* err = nullptr;
    const int rc = sqlite3_exec(handle(sql), statements.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        // The message is copied before SQLite's buffer is freed, because the exception outlives
        // it.
        std::string msg = err ? err : "sqlite error";
        sqlite3_free(err);
        throw soci::sqlite3_soci_error(msg, rc);
    }
}

bool in_transaction(soci::session& sql) {
    // Autocommit is off from BEGIN until COMMIT or ROLLBACK, so 0 means a transaction is open.
    return sqlite3_get_autocommit(handle(sql)) == 0;
}

void configure_library() {
    // The static's initialiser runs once per process, however many sessions are opened.
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
        return true;
    }();
    (void)configured;
}

}  // namespace staffomat::db::sqlite
