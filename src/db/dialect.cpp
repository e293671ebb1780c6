#include "db/dialect.hpp"

namespace staffomat::db {

namespace {

std::string join(std::initializer_list<std::string_view> parts) {
    std::string s;
    for (auto p : parts) s.append(p);
    return s;
}

}  // namespace

// SQLite keeps dates as ISO text; sf_date and sf_stamp are registered on
// every connection (see sqlite_functions.cpp) and check the input's form.
std::string Dialect::date_in(std::string_view expr) const {
    if (backend == Backend::sqlite) return join({"sf_date(", expr, ")"});
    return join({"to_date(", expr, ",'YYYYMMDD')"});
}

// to_timestamp yields a moment in the session's time zone; a wall-clock time
// that the zone skips (02:30 on the spring day) or repeats would come back
// moved. Read as UTC and taken back out of UTC, the digits stay as written.
std::string Dialect::stamp_in(std::string_view expr) const {
    if (backend == Backend::sqlite) return join({"sf_stamp(", expr, ")"});
    return join({"CAST(to_timestamp('+00'||", expr,
                 ",'TZHYYYYMMDDHH24MISS') AT TIME ZONE 'UTC' AS timestamp(0))"});
}

std::string Dialect::date_out(std::string_view column) const {
    if (backend == Backend::sqlite) return join({"replace(", column, ",'-','')"});
    return join({"to_char(", column, ",'YYYYMMDD')"});
}

std::string Dialect::stamp_out(std::string_view column) const {
    if (backend == Backend::sqlite)
        return join({"replace(replace(replace(", column, ",'-',''),' ',''),':','')"});
    return join({"to_char(", column, ",'YYYYMMDDHH24MISS')"});
}

std::string Dialect::date_plus(std::string_view date_expr, std::string_view days_expr) const {
    if (backend == Backend::sqlite)
        return join({"date(", date_expr, ",printf('%+d days',CAST(", days_expr, " AS INTEGER)))"});
    return join({"(", date_expr, "+CAST(", days_expr, " AS integer))"});
}

std::string Dialect::int_param(std::string_view placeholder) const {
    if (backend == Backend::sqlite) return join({"CAST(", placeholder, " AS INTEGER)"});
    return join({"CAST(", placeholder, " AS integer)"});
}

std::string Dialect::binary_order(std::string_view column) const {
    if (backend == Backend::sqlite) return std::string(column);
    return join({column, " COLLATE \"C\""});
}

std::string Dialect::one_of(std::string_view column, std::string_view subquery) const {
    if (backend == Backend::sqlite) return join({column, " in (", subquery, ")"});
    return join({column, " = any(array(", subquery, "))"});
}

const Dialect& dialect_for(Backend backend) {
    static const Dialect sqlite{Backend::sqlite};
    static const Dialect postgresql{Backend::postgresql};
    return backend == Backend::sqlite ? sqlite : postgresql;
}

}  // namespace staffomat::db
