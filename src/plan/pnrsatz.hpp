#pragma once
// The person record's initialisation: a new person, or the next day of one.

#include <cstdint>
#include <string_view>

#include "db/records.hpp"

namespace staffomat {

// Mode 1: new person (the record's lists are released, everything cleared).
// Mode 2: next day (day fields cleared; person, lists, VorEnde and NchBeginn kept).
// Any other mode changes nothing.
void PnrSatz_Init(PnrSatz& p, int32_t mode);

// A day text 'yyyymmdd' as the number yyyymmdd (leading digits, 0 without).
[[nodiscard]] int32_t day_as_number(std::string_view text);

}  // namespace staffomat
