#pragma once
// What the staffing sums write: the rows of the sums, a proposal together
// with its pair of rows, and a band's average. Each write logs its own
// failure; the run goes on.

#include <cstdint>

#include "db/records.hpp"

namespace staffomat {

// A new sum row.
void insert_sum_row(const StaffingSum& bsm);
// Rewrites the sum row of the record's key; false when it was not written.
[[nodiscard]] bool write_sum_row(const StaffingSum& bsm);
// Both rows with one statement, all or nothing; false when nothing was
// written (not logged: each row is then written on its own).
[[nodiscard]] bool write_sum_pair(const StaffingSum& under, const StaffingSum& over);
// Whether the database takes a proposal and its pair of rows in one statement.
[[nodiscard]] bool proposal_with_pair_supported(const StaffingSum& under, const StaffingSum& over);
// The proposal and its pair with one statement: 0 all written, 1403 the
// proposal only, anything else nothing.
[[nodiscard]] int32_t insert_proposal_with_pair(const Proposal& bdk, const StaffingSum& under,
                                                const StaffingSum& over);
// The band's average into its requirement row; a statistic for the
// planners, recomputed after every planning: a failed write is not
// reported and keeps the old value.
void write_average(const Requirement& bss);

}  // namespace staffomat
