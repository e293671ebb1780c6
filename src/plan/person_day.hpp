#pragma once
// The person record's initialisation: a new person, or the next day of one.

#include <cstdint>
#include <string_view>

#include "db/records.hpp"

namespace staffomat {

// Mode 1: new person (the record's lists are released, everything cleared).
// Mode 2: next day (day fields cleared; person, lists, previous_row_end and next_row_start kept).
// Any other mode changes nothing.
void init_person_day(PersonDay& p, int32_t mode);

// A day text 'yyyymmdd' as the number yyyymmdd (leading digits, 0 without).
[[nodiscard]] int32_t day_as_number(std::string_view text);

}  // namespace staffomat
