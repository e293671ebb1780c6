/*
 * Checks the conversions between clock text, minutes, 14-digit stamps and days, and the rounding
 * used for costs. The functions differ in how they treat bad text: minutes_from_time and
 * seconds_between read whatever digits are there, while shift_day refuses anything that is not a
 * real day. The tests run through tables of cases and do not depend on each other.
 */
#include "frame/clock.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <optional>
#include <string>

namespace staffomat {
namespace {

// The text is read in pairs, hours then minutes, and seconds are dropped: "083059" gives 8 * 60 +
// 30 = 510. Within a pair the leading digits count, so "8:30" reads as "8:" and "30" and also
// gives 510. Missing or null text counts as 0.
TEST(ClockTimeToMinutes, ReadsHoursAndMinutes) {
    struct Case {
        const char* name;
        const char* text;
        int32_t expected;
    } cases[] = {
        {"hours and minutes", "0830", 510},
        {"with seconds", "083059", 510},
        {"end of day", "2400", 1440},
        {"midnight", "000000", 0},
        {"last minute", "2359", 1439},
        {"only hours", "08", 480},
        {"one character", "8", 8 * 60},
        {"empty", "", 0},
        {"no text", nullptr, 0},
        {"leading digits of each pair", "8:30", 510},
        {"letters count as 0", "ab15", 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(minutes_from_time(c.text), c.expected);
    }
}

// 1440 is written as "240000" and not wrapped to midnight, so the end of a day stays distinct from
// its start and survives the way back to minutes.
TEST(MinutesToClockTime, WritesHoursMinutesAndZeroSeconds) {
    struct Case {
        int32_t minutes;
        const char* expected;
    } cases[] = {{0, "000000"}, {510, "083000"}, {1439, "235900"}, {1440, "240000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minutes);
        // Six digits and the terminating zero: the caller of this overload has to provide seven
        // bytes.
        char out[7];
        time_from_minutes(c.minutes, out);
        EXPECT_STREQ(out, c.expected);
        EXPECT_EQ(time_from_minutes(c.minutes), c.expected);
        EXPECT_EQ(minutes_from_time(out), c.minutes);
    }
}

// These minutes are no clock times; 6000 * 60, for example, would need four digits for the hours.
// The test does not fix what text comes out, only that it is terminated within the caller's seven
// bytes.
TEST(MinutesToClockTime, NeverWritesBeyondSevenBytes) {
    for (const int32_t minutes : {-5, 6000 * 60, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(minutes);
        char out[16];
        std::memset(out, '#', sizeof out);
        time_from_minutes(minutes, out);
        EXPECT_LE(std::strlen(out), 6u);
        // Bytes 7 to 15 keep their filler, which shows that nothing was written behind the seven
        // allowed.
        EXPECT_EQ(std::string(out + 7, 9), std::string(9, '#'));
    }
}

// The result is the first stamp minus the second, so an earlier first stamp gives a negative
// number. Years below 100 are completed: 0008 reads as 2008 and 0070 as 1970. A missing time of
// day counts as midnight, and a difference too large for 32 bits stops at INT32_MAX instead of
// wrapping.
TEST(SecondsBetween, CountsSecondsBetweenStamps) {
    struct Case {
        const char* name;
        const char* a;
        const char* b;
        int32_t expected;
    } cases[] = {
        {"leap day 2008", "20080301000000", "20080229000000", 86400},
        {"equal stamps", "20240315101010", "20240315101010", 0},
        {"earlier stamp first", "20080229000000", "20080301000000", -86400},
        {"2000 is a leap year", "20000301000000", "20000228000000", 2 * 86400},
        {"2100 is no leap year", "21000301000000", "21000228000000", 86400},
        {"whole year 2100", "21010101000000", "21000101000000", 365 * 86400},
        {"time of day", "20240315123456", "20240315000000", 12 * 3600 + 34 * 60 + 56},
        {"across the year end", "20250101000000", "20241231235959", 1},
        {"across a month end", "20240501000000", "20240430120000", 12 * 3600},
        {"after 2038", "20400101000000", "20391231000000", 86400},
        {"two-digit year below 70", "00080301000000", "20080301000000", 0},
        {"two-digit year from 70", "00700101000000", "19700101000000", 0},
        {"day only", "20240316", "20240315000000", 86400},
        {"cut stamp reads what is there", "2024031", "20240301000000", 0},
        {"empty against empty", "", "", 0},
        {"no text reads as year 2000, day 0", nullptr, "20000101000000", -86400},
        {"too far apart for 32 bits", "99991231235959", "19700101000000", INT32_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(seconds_between(c.a, c.b), c.expected);
    }
}

// Halves go towards positive infinity, not away from zero: -2.5 becomes -2, where std::round would
// give -3. Negative places round in front of the decimal point, so 15.0 with -1 becomes 20.
TEST(RoundHalfUp, RoundsHalvesUp) {
    struct Case {
        double value;
        int32_t places;
        double expected;
    } cases[] = {
        {2.5, 0, 3.0},   {-2.5, 0, -2.0},         {0.125, 2, 0.13}, {2.4, 0, 2.0},
        {-2.6, 0, -3.0}, {1234.5678, 2, 1234.57}, {15.0, -1, 20.0}, {0.0, 2, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " / " + std::to_string(c.places));
        EXPECT_DOUBLE_EQ(round_half_up(c.value, c.places), c.expected);
    }
}

// 20 minutes at 10.0 are 3.333..., rounded to 3.33, and 40 minutes are 6.666..., rounded to 6.67.
TEST(CostOfMinutes, HourlyRateTimesMinutesToTwoDecimals) {
    struct Case {
        int32_t minutes;
        double rate;
        double expected;
    } cases[] = {
        {90, 20.0, 30.0}, {0, 20.0, 0.0}, {60, 17.35, 17.35}, {20, 10.0, 3.33}, {40, 10.0, 6.67}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.minutes) + " min at " + std::to_string(c.rate));
        EXPECT_DOUBLE_EQ(cost_of_minutes(c.minutes, c.rate), c.expected);
    }
}

TEST(LocalTimestamp, FormatsLocalTime) {
    std::tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 1;
    local.tm_mday = 29;
    local.tm_hour = 23;
    local.tm_min = 59;
    local.tm_sec = 58;
    // A negative value lets mktime work out whether daylight saving time applies. mktime and
    // local_timestamp use the same process time zone, so the expected text does not depend on
    // which zone is set.
    local.tm_isdst = -1;
    EXPECT_EQ(local_timestamp(std::mktime(&local)), "20240229235958");
}

// Even a shift of 0 checks the day, so "20260230" gives no value. "2026-03-" has the right length
// and fails on its characters, and the day after 99991231 would need a fifth digit for the year.
TEST(ShiftDay, MovesThroughMonthsYearsAndLeapDaysAndRefusesNonDays) {
    struct Case {
        const char* day;
        int days;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"20260302", -1, "20260301"},  {"20260301", -1, "20260228"},  {"20240301", -1, "20240229"},
        {"20261231", 1, "20270101"},   {"20000228", 1, "20000229"},   {"19000228", 1, "19000301"},
        {"20260230", 0, std::nullopt}, {"2026030", 0, std::nullopt},  {"2026-03-", 0, std::nullopt},
        {"", 1, std::nullopt},         {"99991231", 1, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(shift_day(c.day, c.days), c.expected) << c.day;
}

}  // namespace
}  // namespace staffomat
