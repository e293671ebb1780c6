#pragma once
// Error rows: every planning inconsistency becomes a row of Qnd746Err.

#include <cstdint>
#include <string_view>

#include "db/records.hpp"
#include "frame/run_parameters.hpp"

namespace staffomat {

// Writes one error row with the detail fields taken from the source record
// (11xx: assignment, 14xx: person-day, 15xx: plan-data row, 16xx: staffing
// sum), counts ErrLfn up (1..9999, then again from 1) and clears the details.
void write_error_row(const GroupAssignment& source, int32_t number, ErrorRow& err);
void write_error_row(const PersonDay& source, int32_t number, ErrorRow& err);
void write_error_row(const PlanRow& source, int32_t number, ErrorRow& err);
void write_error_row(const StaffingSum& source, int32_t number, ErrorRow& err);

// Kind 1 (plan creation) deletes "PLANG" and "PLANO" rows, kind 2
// (optimisation) "PLANO" rows of the selection and period. False when a
// delete failed (logged); the deletes after it are not tried.
bool delete_error_rows(const RunParameters& parameter, std::string_view plg, int kind);

// The error rows of the staffing sums (16xx) of the selection and period.
void write_sum_errors(const RunParameters& parameter, std::string_view plg, ErrorRow& err);

// The deviation rule of one staffing-sum row; 1 when it wrote an error row.
[[nodiscard]] int check_sum_deviation(const StaffingSum& bsm, ErrorRow& err);

}  // namespace staffomat
