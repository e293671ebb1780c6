#pragma once
// A staffing-sum row read by its identity (plan group, place, kind, day,
// band start, staffing type). Follows the run's Bsm column switch: a row read
// in the short form carries 0 in BsmOva and BsmOve.

#include <cstdint>

#include "db/records.hpp"

namespace staffomat {

// Reads the row with the record's BsmPlg, BsmEso, BsmEsa, BsmBdt, BsmSzv and
// BsmAsw into the record; on any status but 0 the record is unchanged.
[[nodiscard]] int32_t read_staffing_sum(StaffingSum& bsm);

}  // namespace staffomat
