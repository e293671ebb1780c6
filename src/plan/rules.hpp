#pragma once
// The staffing rules decided from the records handed to them: the person's
// rows around the day, the working time and its replacement models, the
// qualifications, the calendar's next days. Nothing here reads or writes;
// the checks in rule_checks.cpp fetch what a rule needs (rule_reads.hpp) and
// hand it over, so a rule is tested with records built in the test.

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "db/records.hpp"

namespace staffomat {

// A span of minutes of the day; it ends on the next day when it starts
// later than it ends.
struct Span {
    int32_t start_at = 0;
    int32_t end_at = 0;
};

// Start and end stamps (yyyymmddhhmmss) of a span on a day.
struct Stamps {
    Text<14> start;
    Text<14> end;
};

// The calendar's next day of the few days one check looks at. A day it
// was not given is its own next day, as outside the calendar.
class NextDays {
  public:
    void add(std::string_view day, const Text<8>& next) { known_.emplace_back(day, next); }
    bool knows(std::string_view day) const;
    Text<8> after(std::string_view day) const;

  private:
    std::vector<std::pair<Text<8>, Text<8>>> known_;
};

// The band under check; working mode 3 staffings carry their own times.
Span band_of(const PersonDay& p, const Requirement& bss);
// The person's working time of the day.
Span working_time_of(const PersonDay& p);
// The span a plan row occupies: moved rows of working mode 3 keep it in the
// other-side fields.
Span span_of(const PlanRow& row);
// The span of a row of the person-day as the day's union takes it.
Span day_span_of(const PlanRow& row);
// Whether the stamps of a span starting on `day` need the day after it.
bool ends_next_day(Span s);
Stamps stamps_of(std::string_view day, Span s, const NextDays& next_days);

// The rows of the neighbouring days against the staffing `candidate`: overlap
// (double_booked), the end of the last row before (previous_row_end) and the start of the
// first row after (next_row_start).
void judge_neighbours(PersonDay& p, const std::vector<PlanRow>& rows, const Stamps& candidate,
                      const NextDays& next_days);

// The minutes of the union of the day's staffings (in the cursor's order)
// and the working time `n` put before the first row that starts later; at
// most 20 spans count.
int32_t day_union_minutes(std::string_view day, const std::vector<PlanRow>& day_rows, Span n,
                          const NextDays& next_days);

// Whether the day's working minutes keep the daily limit; a whole-day code
// takes the day out, a half-day code counts it half, both halves not at all.
bool within_daily_limit(const PersonDay& p);

// Whether the gaps to the rows before and after (previous_row_end, next_row_start) keep
// the rest time; `band_end_day` is the day the band ends on.
bool rest_kept(const PersonDay& p, const Requirement& bss, std::string_view band_end_day);

// Whether the row is the staffing a person would leave: the same day and
// the same key (plan group, place, kind, band start, staffing type, activity).
bool is_staffing(const PlanRow& row, const PlanRow& staffing);
// The person's rows as they would be after a move away from `leaving`
// (nullptr: no move).
std::vector<PlanRow> without_staffing(std::vector<PlanRow> rows, const PlanRow* leaving);

// The working minutes (BdpAzt) of the rows that are the staffing.
int32_t working_minutes_of(const std::vector<PlanRow>& rows, const PlanRow& staffing);

// Whether one of the required qualifications is held: `held[i]` answers for
// `required[i]`. Nothing required passes.
bool qualified(const std::vector<bool>& held);

}  // namespace staffomat
