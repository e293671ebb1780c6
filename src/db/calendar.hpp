#pragma once
// Calendar and working-time reads: the shared calendar, the day types of a
// plan group's calendar, employments, working-time models with their breaks
// and replacements, daily messages and cost rates.
//
// Every operation returns 0, 1403 or a negative status and writes its
// outputs only when it returns 0 (read_last_calendar_day empties its output first).

#include <cstdint>
#include <string_view>

#include "db/records.hpp"
#include "frame/text.hpp"

namespace staffomat {

// The calendar day `days` days after `day` (days may be negative).
[[nodiscard]] int32_t calendar_day_after(std::string_view day, int32_t days, Text<8>& out);

// The day `days` days after `day` through the calendar; on any status but 0
// `out` receives the input day unchanged. `out` may be the input itself.
[[nodiscard]] int32_t add_calendar_days(int32_t days, std::string_view day, Text<8>& out);

// The last day of the calendar; empty (with status 0) for an empty calendar.
[[nodiscard]] int32_t read_last_calendar_day(Text<8>& out);

// The weekday (BakWtg) of a day.
[[nodiscard]] int32_t read_weekday(std::string_view day, int32_t& wtg);

// Fills the calendar day `k.Dtm` of the plan group's calendar; the plan
// group's own calendar overrides Ptp and Gwt.
[[nodiscard]] int32_t read_group_calendar_day(std::string_view plg, CalendarDay& k);

// The plan group's own day type and weighting of a day; 1403 leaves both.
[[nodiscard]] int32_t read_own_day_type(std::string_view plg, std::string_view day, Text<3>& ptp,
                                        int32_t& gwt);

// The employment of p.Pnr valid on p.Dat into BsvVon / BsvBis (20991231 when open).
[[nodiscard]] int32_t read_employment(PersonDay& p);

// The person's working days in [from, to] whose model has a target time.
[[nodiscard]] int32_t working_days_open(std::string_view plg, std::string_view pnr,
                                        std::string_view from, std::string_view to);
[[nodiscard]] int32_t working_days_read(PersonDay& p);
int32_t working_days_close();

// The working time of p.Pnr on p.Dat in plan group p.Plg.
[[nodiscard]] int32_t read_working_time(PersonDay& p);

// The replacement models of the person's model of a day.
[[nodiscard]] int32_t replacement_models_open(std::string_view pnr, std::string_view day);
[[nodiscard]] int32_t replacement_models_read(PersonDay& p);
int32_t replacement_models_close();

// The breaks of a working-time model, minutes of the day.
[[nodiscard]] int32_t model_breaks_open(std::string_view model);
[[nodiscard]] int32_t model_breaks_read(int32_t& start_at, int32_t& end_at);
int32_t model_breaks_close();

// The number of the person's days in [from, to] with at least one message code.
[[nodiscard]] int32_t count_message_days(std::string_view pnr, std::string_view from,
                                         std::string_view to, int32_t& count);

// The same days with their codes, by day.
[[nodiscard]] int32_t daily_messages_open(std::string_view pnr, std::string_view from,
                                          std::string_view to);
[[nodiscard]] int32_t daily_messages_read(DailyMessage& entry);
int32_t daily_messages_close();

// The hourly cost rate of p.Sst valid on p.Dat into p.Wrt (NULL rate: 0.0).
[[nodiscard]] int32_t fill_cost_rate(PersonDay& p);

}  // namespace staffomat
