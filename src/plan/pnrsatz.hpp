#pragma once
// The person record's initialisation: a new person, or the next day of one.

#include <cstdint>

#include "db/records.hpp"

namespace staffomat {

// Mode 1: new person (the record's lists are released, everything cleared).
// Mode 2: next day (day fields cleared; person, lists, VorEnde and NchBeginn kept).
// Any other mode changes nothing.
void PnrSatz_Init(PnrSatz& p, int32_t mode);

}  // namespace staffomat
