// The demo calendar's public holidays: the German federal ones, Easter and
// the days that follow it computed per year.

#include "demo_data.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace staffomat::test {
namespace {

// The ranges include both ends: 20261003 to 20261003 gives that day itself. The expected lists are
// vectors, so the days must come in ascending order and without duplicates.
TEST(DemoCalendar, GermanFederalPublicHolidays) {
    const struct {
        const char* name;
        const char* from;
        const char* to;
        // In 2026 Easter Sunday is 5 April. The movable days follow from it: 3 April is two days
        // before, 6 April one day after, 14 May 39 days after and 25 May 50 days after.
        std::vector<std::string> holidays;
    } cases[] = {
        {"a whole year",
         "20260101",
         "20261231",
         {"20260101", "20260403", "20260406", "20260501", "20260514", "20260525", "20261003",
          "20261225", "20261226"}},
        {"over the turn of the year", "20261221", "20270117", {"20261225", "20261226", "20270101"}},
        {"Easter in March", "20270301", "20270331", {"20270326", "20270329"}},
        {"Ascension and Whit Monday of a leap year",
         "20240501",
         "20240531",
         {"20240501", "20240509", "20240520"}},
        {"a month without one", "20260801", "20260831", {}},
        {"one day, a holiday", "20261003", "20261003", {"20261003"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tools::public_holidays(c.from, c.to), c.holidays);
    }
}

}  // namespace
}  // namespace staffomat::test
