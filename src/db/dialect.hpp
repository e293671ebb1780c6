#pragma once
// The few SQL fragments that differ between the backends. Every statement is
// written once; where dates, time stamps or the clock enter it, it asks the
// dialect for the fragment.
//
// Records carry days as 'yyyymmdd' and time stamps as 'yyyymmddHHMMSS'.
// PostgreSQL stores date and timestamp(0); SQLite stores ISO text
// 'YYYY-MM-DD' and 'YYYY-MM-DD HH:MM:SS'. A stamp is a wall-clock reading
// and comes back exactly as written: no time zone of the server or of the
// session enters. The current time is never the database's: writes bind
// the local time of this process (db::local_stamp_now).

#include <string>
#include <string_view>

namespace staffomat::db {

enum class Backend { sqlite, postgresql };

struct Dialect {
    Backend backend = Backend::sqlite;

    // 'yyyymmdd' text (a bind placeholder or expression) -> date value.
    std::string date_in(std::string_view expr) const;
    // 'yyyymmddHHMMSS' text -> time stamp value.
    std::string stamp_in(std::string_view expr) const;
    // date column -> 'yyyymmdd' text.
    std::string date_out(std::string_view column) const;
    // time stamp column -> 'yyyymmddHHMMSS' text.
    std::string stamp_out(std::string_view column) const;
    // A date value moved by an integer number of days (an expression or placeholder).
    std::string date_plus(std::string_view date_expr, std::string_view days_expr) const;
    // An integer placeholder in a position where the type cannot be inferred.
    std::string int_param(std::string_view placeholder) const;
    // A text column in an order by, compared byte by byte whatever the
    // database's collation (the order a program can reproduce). Every text
    // that an order by sorts goes through it: a column, or an expression of
    // the select list that the order by names by its position.
    std::string binary_order(std::string_view column) const;
    // The condition that a column's value is one of the values a subquery
    // gives (each matching row once). PostgreSQL gets the values as an array
    // up front, so that it looks the rows up by an index that leads with
    // the column: with "in (subquery)" it scans the whole table as soon as
    // the subquery's values are many, though the other conditions keep few
    // of its rows.
    std::string one_of(std::string_view column, std::string_view subquery) const;
};

const Dialect& dialect_for(Backend backend);

}  // namespace staffomat::db
