/*
 * Writes calendar rows and other table rows through SOCI, and does the date arithmetic they need.
 * Days travel as yyyymmdd text and become yyyy-mm-dd only where they are bound to SQL. Each column
 * value is passed as text or null, and rows with the same table and column list share one prepared
 * statement, cached in the builder. The calendar fills delete their range first and then insert
 * day by day; they open no transaction themselves, so a caller who wants one calls begin before
 * and commit after.
 */
#include "plan_builder.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace staffomat::tools {

namespace {

using namespace std::chrono;

bool parse_day(std::string_view s, year_month_day& out) {
    if (s.size() != 8) return false;
    // Checked before the conversions, because std::stoi throws on text without digits and would
    // accept a sign or leading blanks.
    for (char ch : s)
        if (ch < '0' || ch > '9') return false;
    const int y = std::stoi(std::string(s.substr(0, 4)));
    const unsigned m = static_cast<unsigned>(std::stoi(std::string(s.substr(4, 2))));
    const unsigned d = static_cast<unsigned>(std::stoi(std::string(s.substr(6, 2))));
    out = year_month_day{year{y}, month{m}, day{d}};
    // Rejects days the calendar lacks: 20230230 has eight digits but is not a date. The output is
    // already overwritten by then, so it counts only when true is returned.
    return out.ok();
}

std::string format_day(const year_month_day& ymd) {
    char buf[16];
    // The zero padding keeps the text at eight digits for four-digit years, and the day loops rely
    // on that when they compare days as text.
    std::snprintf(buf, sizeof buf, "%04d%02u%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return buf;
}

// ISO 8601: the week belongs to the year of its Thursday.
int iso_week_of(const sys_days& d) {
    const weekday wd{d};
    const int iso_wd = static_cast<int>(wd.iso_encoding());
    // Example: Friday 2021-01-01 has ISO weekday 5, so its Thursday is 2020-12-31. That lies 365
    // days after 2020-01-01, and 365 / 7 + 1 gives week 53, counted in 2020.
    const sys_days thursday = d + days{4 - iso_wd};
    const year_month_day ty{thursday};
    const sys_days jan1{ty.year() / January / 1};
    return static_cast<int>((thursday - jan1).count() / 7 + 1);
}

}  // namespace

Value::Value(double v) {
    char buf[64];
    // 17 significant digits let a double survive the way through text unchanged; 0.1 becomes
    // 0.10000000000000001.
    std::snprintf(buf, sizeof buf, "%.17g", v);
    text = buf;
}

std::string iso_day(std::string_view s) {
    // Only the length is tested: a text of another length comes back as it is, and eight
    // characters are split without a check for digits.
    if (s.size() != 8) return std::string(s);
    return std::string(s.substr(0, 4)) + "-" + std::string(s.substr(4, 2)) + "-" +
           std::string(s.substr(6, 2));
}

bool calendar_day(std::string_view s, CalendarDay& out) {
    year_month_day ymd;
    // On an invalid day the caller's structure stays untouched.
    if (!parse_day(s, ymd)) return false;
    const sys_days d{ymd};
    out.year = static_cast<int>(ymd.year());
    out.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    out.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    out.weekday = static_cast<int>(weekday{d}.iso_encoding());
    out.iso_week = iso_week_of(d);
    // The difference counts from zero, so one is added to make 1 January day 1.
    out.day_of_year = static_cast<int>((d - sys_days{ymd.year() / January / 1}).count()) + 1;
    return true;
}

std::string add_days(std::string_view s, int n) {
    year_month_day ymd;
    // The empty result for an invalid day is what ends the day loops below. Counting in sys_days
    // carries over months and leap days: 20240228 plus 2 gives 20240301.
    if (!parse_day(s, ymd)) return {};
    return format_day(year_month_day{sys_days{ymd} + days{n}});
}

std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y%m%d", &local);
    return buf;
}

std::string day_type(const CalendarDay& d, bool holiday) {
    // Tested first, so a holiday on a Saturday or Sunday is still FT.
    if (holiday) return "FT";
    if (d.weekday == 6) return "SA";
    if (d.weekday == 7) return "SO";
    return "WT";
}

// A prepared insert: one text buffer and indicator per column, bound once.
struct PlanBuilder::Prepared {
    // The statement keeps references to the elements of both vectors, so neither may be resized
    // once bound; a new row is written into the same elements.
    std::vector<std::string> values;
    std::vector<soci::indicator> inds;
    std::unique_ptr<soci::statement> st;

    Prepared(soci::session& sql, const std::string& table, const Columns& columns)
        : values(columns.size()), inds(columns.size(), soci::i_null) {
        std::string names, marks;
        // Columns A and B give the names "A,B" and the placeholders ":p1,:p2"; the binding below
        // follows the same order.
        for (std::size_t i = 0; i < columns.size(); ++i) {
            names += (i ? "," : "") + columns[i].first;
            marks += (i ? ",:p" : ":p") + std::to_string(i + 1);
        }
        soci::details::prepare_temp_type prep =
            sql.prepare << "insert into " + table + " (" + names + ") values (" + marks + ")";
        for (std::size_t i = 0; i < columns.size(); ++i) prep, soci::use(values[i], inds[i]);
        st = std::make_unique<soci::statement>(prep);
    }
};

PlanBuilder::PlanBuilder(soci::session& sql) : sql_(sql) {}
// Defined here, where Prepared is complete, since the cached unique_ptrs cannot delete an
// incomplete type.
PlanBuilder::~PlanBuilder() = default;

void PlanBuilder::insert(const std::string& table, const Columns& columns) {
    // Column names are part of the key in their order, so the same columns in another order get a
    // statement of their own.
    std::string key = table;
    for (const auto& c : columns) key += "," + c.first;
    auto it = cache_.find(key);
    if (it == cache_.end())
        it = cache_.emplace(key, std::make_unique<Prepared>(sql_, table, columns)).first;
    Prepared& p = *it->second;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const auto& v = columns[i].second.text;
        // Every element is set for each row; otherwise a null column would keep the value or
        // indicator of the row before.
        p.values[i] = v ? *v : std::string();
        p.inds[i] = v ? soci::i_ok : soci::i_null;
    }
    p.st->execute(true);
}

void PlanBuilder::exec(const std::string& statement) {
    sql_ << statement;
}

void PlanBuilder::begin() {
    sql_.begin();
}
void PlanBuilder::commit() {
    sql_.commit();
}

void PlanBuilder::shared_calendar(std::string_view from, std::string_view to) {
    std::string from_iso = iso_day(from), to_iso = iso_day(to);
    sql_ << "delete from QNSYSTEM.Qnd133Bak where BakDtm >= :p1 and BakDtm <= :p2",
        soci::use(from_iso), soci::use(to_iso);
    // Both ends are included. Comparing as text works because yyyymmdd sorts by date; a start
    // after the end inserts nothing.
    for (std::string d(from); !d.empty() && d <= to; d = add_days(d, 1)) {
        CalendarDay c;
        if (!calendar_day(d, c)) break;
        insert("QNSYSTEM.Qnd133Bak", {{"BakDtm", iso_day(d)},
                                      {"BakJhr", c.year},
                                      {"BakMon", c.month},
                                      {"BakTag", c.day},
                                      {"BakWch", c.iso_week},
                                      {"BakWtg", c.weekday},
                                      {"BakJtg", c.day_of_year}});
    }
}

void PlanBuilder::calendar_days(std::string_view key, std::string_view from, std::string_view to,
                                const std::vector<std::string>& holidays) {
    std::string k(key), from_iso = iso_day(from), to_iso = iso_day(to);
    sql_ << "delete from Qnd133Ka2 where Ka2Num = :p1 and Ka2Dtm >= :p2 and Ka2Dtm <= :p3",
        soci::use(k), soci::use(from_iso), soci::use(to_iso);
    for (std::string d(from); !d.empty() && d <= to; d = add_days(d, 1)) {
        CalendarDay c;
        if (!calendar_day(d, c)) break;
        bool holiday = false;
        // Holidays must be given as yyyymmdd like the loop's day, since the texts have to match
        // exactly.
        for (const auto& h : holidays) holiday = holiday || h == d;
        const std::string type = day_type(c, holiday);
        insert("Qnd133Ka2", {{"Ka2Num", k},
                             {"Ka2Dtm", iso_day(d)},
                             {"Ka2Ttp", type},
                             {"Ka2Ptp", type},
                             {"Ka2Gwt", 100}});
    }
}

}  // namespace staffomat::tools
