#pragma once
// Conversions between the planner's forms of time: 'HHMM' texts, minutes of
// the day, 'yyyymmddHHMMSS' stamps, and the rounding of amounts.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "frame/text.hpp"

namespace staffomat {

// Minutes of the day from a time-of-day text 'HHMM[SS]'; missing or
// non-numeric digits count as 0.
int32_t minutes_from_time(const char* text);

// Writes 'HHMM00' into out (at least 7 bytes); never writes more than 7.
void time_from_minutes(int32_t minutes, char* out);
Text<6> time_from_minutes(int32_t minutes);

// Seconds from stamp b to stamp a (a minus b), both 'yyyymmddHHMMSS' of the
// same local clock.
int32_t seconds_between(const char* a, const char* b);

// Halves round up, also for negative values: round_half_up(-2.5, 0) == -2.
double round_half_up(double value, int32_t places);

// Cost of a staffed time at an hourly rate, to two decimals.
double cost_of_minutes(int32_t minutes, double rate);

// 'yyyymmddHHMMSS' of a moment in local time.
Text<14> local_timestamp(std::time_t when);

// 'yyyymmdd' moved by `days` days of the Gregorian calendar, as the
// database's date arithmetic moves it; nullopt for a text that names no day.
std::optional<std::string> shift_day(std::string_view day, int days);

}  // namespace staffomat
