#pragma once
// The search for over-staffed bands of the same day and staffing type from
// which a person could be proposed for an under-staffed band.

#include "db/records.hpp"
#include "frame/planparameter.hpp"

namespace staffomat {

// 1 when a proposal was written for the under-staffed band. The band is
// taken as a value; the caller's record is not changed.
[[nodiscard]] int Get_UebBszEsa(const Planparameter& copy, BsmSatz under, ErrSatz& err);
[[nodiscard]] int Get_UebBszEso(const Planparameter& copy, BsmSatz under, ErrSatz& err);
[[nodiscard]] int Get_UebBszPlg(const Planparameter& copy, BsmSatz under, ErrSatz& err);

}  // namespace staffomat
