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
int32_t Uhrzeit_InMinuten(const char* text);

// Writes 'HHMM00' into out (at least 7 bytes); never writes more than 7.
void Minuten_InUhrzeit(int32_t minutes, char* out);
Text<6> Minuten_InUhrzeit(int32_t minutes);

// Seconds from stamp b to stamp a (a minus b), both 'yyyymmddHHMMSS' of the
// same local clock.
int32_t Sekunden_Differenz(const char* a, const char* b);

// Halves round up, also for negative values: Runden(-2.5, 0) == -2.
double Runden(double value, int32_t places);

// Cost of a staffed time at an hourly rate, to two decimals.
double Kosten_Berechnen(int32_t minutes, double rate);

// 'yyyymmddHHMMSS' of a moment in local time.
Text<14> local_timestamp(std::time_t when);

// 'yyyymmdd' moved by `days` days of the Gregorian calendar, as the
// database's date arithmetic moves it; nullopt for a text that names no day.
std::optional<std::string> shift_day(std::string_view day, int days);

}  // namespace staffomat
