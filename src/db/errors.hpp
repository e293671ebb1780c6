#pragma once
// The error table Qnd746Err: one row per planning inconsistency.

#include <cstdint>
#include <string_view>

#include "db/records.hpp"

namespace staffomat {

struct RunParameters;

// Inserts the record as one error row, stamped with the current time.
[[nodiscard]] int32_t insert_error(const ErrorRow& err);

// Deletes the error rows of the plan group and kind of run ("PLANG" or
// "PLANO") within the run's selection (its Eso and Esa, where given) that lie
// in the period period_begin..period_end, have no day, or lie before today. 1403 when no row
// matched.
[[nodiscard]] int32_t delete_run_errors(const RunParameters& parameter, std::string_view plan_group,
                                        std::string_view kind_of_run);

}  // namespace staffomat
