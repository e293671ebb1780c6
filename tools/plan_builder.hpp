#pragma once
// Builds planning data: the shared calendar, a calendar's day types and the
// rows of every planning table, through a SOCI session of its own or the
// run's. Used by the admin tool (calendar, demo), the scenario tests and the
// benchmark, so that fixtures are built, not copied as SQL.

#include <soci/soci.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace staffomat::tools {

// One value of a row; every value travels as text (or NULL) and the
// database converts it to the column's type.
struct Value {
    std::optional<std::string> text;

    Value() = default;        // NULL
    Value(std::nullptr_t) {}  // NULL
    Value(const char* s) : text(std::string(s)) {}
    Value(std::string s) : text(std::move(s)) {}
    Value(std::string_view s) : text(std::string(s)) {}
    Value(int v) : text(std::to_string(v)) {}
    Value(long v) : text(std::to_string(v)) {}
    Value(double v);
};

using Columns = std::vector<std::pair<std::string, Value>>;

// A day 'yyyymmdd' in the stored form 'YYYY-MM-DD' (both backends take it).
std::string iso_day(std::string_view yyyymmdd);

// The calendar facts of a day 'yyyymmdd'.
struct CalendarDay {
    int year = 0, month = 0, day = 0;
    int iso_week = 0;  // ISO calendar week
    int weekday = 0;   // 1 = Monday .. 7 = Sunday
    int day_of_year = 0;
};
bool calendar_day(std::string_view yyyymmdd, CalendarDay& out);
// The day 'yyyymmdd' moved by n days; empty for an invalid input.
std::string add_days(std::string_view yyyymmdd, int n);
// Today, local time, 'yyyymmdd'.
std::string today();

class PlanBuilder {
  public:
    explicit PlanBuilder(soci::session& sql);
    ~PlanBuilder();

    // Inserts one row; table and column names come from our own code.
    void insert(const std::string& table, const Columns& columns);
    // Deletes then inserts, for tables that a second run refills.
    void exec(const std::string& statement);

    // QNSYSTEM.Qnd133Bak from..to (inclusive, 'yyyymmdd'); existing days are replaced.
    void shared_calendar(std::string_view from, std::string_view to);
    // Qnd133Ka2 for one calendar key: day type and plan day type "WT" on
    // Monday to Friday, "SA", "SO", and "FT" on the given public holidays;
    // weighting 100. Existing days of the key are replaced.
    void calendar_days(std::string_view key, std::string_view from, std::string_view to,
                       const std::vector<std::string>& holidays = {});

    // One transaction around many inserts (much faster on both backends).
    void begin();
    void commit();

  private:
    struct Prepared;
    soci::session& sql_;
    std::map<std::string, std::unique_ptr<Prepared>> cache_;
};

// The day type of a day for calendar_days.
std::string day_type(const CalendarDay& d, bool holiday);

}  // namespace staffomat::tools
