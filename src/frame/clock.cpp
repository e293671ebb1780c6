#include "frame/clock.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

namespace staffomat {

namespace {

// The characters [from, from + count) of a C string, clipped at its NUL so
// that short or garbage input is never read beyond its end.
std::string_view field_of(const char* text, std::size_t from, std::size_t count) {
    if (text == nullptr) return {};
    const std::size_t length = ::strnlen(text, from + count);
    if (length <= from) return {};
    return std::string_view(text + from, std::min(count, length - from));
}

// Leading decimal digits of a field, 0 when there are none.
int64_t leading_number(std::string_view field) {
    int64_t value = 0;
    for (const char c : field) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool is_leap_year(int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Leap years from year 1 up to and including year n.
int64_t leap_years_up_to(int64_t n) {
    return n / 4 - n / 100 + n / 400;
}

int64_t day_of_year(int64_t year, int64_t month, int64_t day) {
    static constexpr std::array<int64_t, 12> lengths = {31, 28, 31, 30, 31, 30,
                                                        31, 31, 30, 31, 30, 31};
    // A month beyond 12 in a garbage stamp counts the whole year, never more.
    const int64_t months_before = std::min<int64_t>(month - 1, 12);
    int64_t days = day;
    for (int64_t m = 0; m < months_before; ++m) days += lengths[m];
    if (months_before >= 2 && is_leap_year(year)) days += 1;
    return days;
}

int64_t day_number(int64_t year, int64_t month, int64_t day) {
    return 365 * year + leap_years_up_to(year - 1) + day_of_year(year, month, day);
}

int64_t stamp_seconds(const char* stamp) {
    int64_t year = leading_number(field_of(stamp, 0, 4));
    if (year < 100) year += year < 70 ? 2000 : 1900;
    const int64_t month = leading_number(field_of(stamp, 4, 2));
    const int64_t day = leading_number(field_of(stamp, 6, 2));
    const int64_t hours = leading_number(field_of(stamp, 8, 2));
    const int64_t minutes = leading_number(field_of(stamp, 10, 2));
    const int64_t seconds = leading_number(field_of(stamp, 12, 2));
    // The distance to 1970 is taken without its sign, as the stored plans
    // always have been; stamps before 1970 do not occur in a plan period.
    const int64_t days = std::llabs(day_number(year, month, day) - day_number(1970, 1, 1));
    return days * 86400 + hours * 3600 + minutes * 60 + seconds;
}

}  // namespace

int32_t minutes_from_time(const char* text) {
    const int64_t hours = leading_number(field_of(text, 0, 2));
    const int64_t minutes = leading_number(field_of(text, 2, 2));
    return static_cast<int32_t>(hours * 60 + minutes);
}

void time_from_minutes(int32_t minutes, char* out) {
    // Formatted in a roomy buffer first: minutes outside the day would need
    // more than six characters, and the caller's buffer holds only seven bytes.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d%02d00", minutes / 60, minutes % 60);
    const std::size_t n = ::strnlen(buffer, 6);
    std::memcpy(out, buffer, n);
    out[n] = '\0';
}

Text<6> time_from_minutes(int32_t minutes) {
    char buffer[7];
    time_from_minutes(minutes, buffer);
    return Text<6>(buffer);
}

int32_t seconds_between(const char* a, const char* b) {
    const int64_t difference = stamp_seconds(a) - stamp_seconds(b);
    constexpr int64_t lowest = std::numeric_limits<int32_t>::min();
    constexpr int64_t highest = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(difference, lowest, highest));
}

double round_half_up(double value, int32_t places) {
    const double factor = std::pow(10.0, places);
    return std::floor(value * factor + 0.5) / factor;
}

double cost_of_minutes(int32_t minutes, double rate) {
    return round_half_up(rate / 60.0 * minutes, 2);
}

Text<14> local_timestamp(std::time_t when) {
    std::tm local{};
    char buffer[32] = {};
    if (::localtime_r(&when, &local) != nullptr) {
        std::strftime(buffer, sizeof buffer, "%Y%m%d%H%M%S", &local);
    }
    return Text<14>(buffer);
}

std::optional<std::string> shift_day(std::string_view day, int days) {
    if (day.size() != 8) return std::nullopt;
    int digits[8];
    for (std::size_t i = 0; i < 8; ++i) {
        if (day[i] < '0' || day[i] > '9') return std::nullopt;
        digits[i] = day[i] - '0';
    }
    using namespace std::chrono;
    const int y = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    const unsigned m = static_cast<unsigned>(digits[4] * 10 + digits[5]);
    const unsigned d = static_cast<unsigned>(digits[6] * 10 + digits[7]);
    const year_month_day ymd{year{y}, month{m}, std::chrono::day{d}};
    if (!ymd.ok()) return std::nullopt;
    const year_month_day moved{sys_days{ymd} + std::chrono::days{days}};
    const int ny = static_cast<int>(moved.year());
    if (ny < 1 || ny > 9999) return std::nullopt;
    const unsigned nm = static_cast<unsigned>(moved.month());
    const unsigned nd = static_cast<unsigned>(moved.day());
    std::string out(8, '0');
    int v = ny;
    for (int i = 3; i >= 0; --i, v /= 10)
        out[static_cast<std::size_t>(i)] = static_cast<char>('0' + v % 10);
    out[4] = static_cast<char>('0' + nm / 10);
    out[5] = static_cast<char>('0' + nm % 10);
    out[6] = static_cast<char>('0' + nd / 10);
    out[7] = static_cast<char>('0' + nd % 10);
    return out;
}

}  // namespace staffomat
