#pragma once
// Staffing sums (Qnd725Bsm).
//
// Every operation returns 0, 1403 or a negative status and writes its outputs
// only on 0. Dates are 'yyyymmdd' texts; all ranges include both ends.
//
// The statements that read or write whole rows follow the run's Bsm column
// switch: older databases lack BsmOva and BsmOve, and rows read from them
// carry 0 in both fields.

#include <cstdint>
#include <string>
#include <string_view>

#include "db/records.hpp"

namespace staffomat {

// --- staffing-sum writes ----------------------------------------------------

[[nodiscard]] int32_t insert_staffing_sum(const StaffingSum& bsm);
// Updates every non-key column of the row with the record's key.
[[nodiscard]] int32_t update_staffing_sum(const StaffingSum& bsm);
// Updates the rows of both records as update_staffing_sum would, with one statement,
// all or nothing: 0 when both rows were rewritten; 1403, and nothing
// changed, when a key finds no row or both records have the same key; a
// failure changes nothing either. Then each row is to be updated on its own.
[[nodiscard]] int32_t update_staffing_sum_pair(const StaffingSum& first, const StaffingSum& second);

// Whether insert_proposal_and_pair can write the proposal together with the pair:
// on a server that takes both in one statement, and for two keys.
[[nodiscard]] bool can_insert_proposal_and_pair(const StaffingSum& first,
                                                const StaffingSum& second);
// Inserts the proposal as insert_proposal and updates both rows as
// update_staffing_sum_pair, with one statement: 0 when all three rows were written;
// 1403 when the proposal was written but the staffing sums were not (a key
// finds no row; then each row is to be updated on its own); any other
// status, and nothing changed. It writes the staffing sums in the form the
// run's Bsm column switch stands at and never moves it. Only where
// can_insert_proposal_and_pair says so.
[[nodiscard]] int32_t insert_proposal_and_pair(const Proposal& bdk, const StaffingSum& first,
                                               const StaffingSum& second);
[[nodiscard]] int32_t delete_group_staffing_sums(std::string_view plan_group, std::string_view from,
                                                 std::string_view to);
[[nodiscard]] int32_t delete_place_staffing_sums(std::string_view plan_group,
                                                 std::string_view place, std::string_view from,
                                                 std::string_view to);
[[nodiscard]] int32_t delete_kind_staffing_sums(std::string_view plan_group, std::string_view place,
                                                std::string_view kind, std::string_view from,
                                                std::string_view to);

// --- staffing-sum cursors -------------------------------------------------

// The rows of a period, by day, place, kind and band start.
[[nodiscard]] int32_t group_sums_open(std::string_view plan_group, std::string_view from,
                                      std::string_view to);
[[nodiscard]] int32_t group_sums_read(StaffingSum& out);
int32_t group_sums_close();
[[nodiscard]] int32_t place_sums_open(std::string_view plan_group, std::string_view place,
                                      std::string_view from, std::string_view to);
[[nodiscard]] int32_t place_sums_read(StaffingSum& out);
int32_t place_sums_close();
[[nodiscard]] int32_t kind_sums_open(std::string_view plan_group, std::string_view place,
                                     std::string_view kind, std::string_view from,
                                     std::string_view to);
[[nodiscard]] int32_t kind_sums_read(StaffingSum& out);
int32_t kind_sums_close();

// The under-staffed bands of one day, worst (lowest BsmFkt) first.
[[nodiscard]] int32_t group_understaffed_open(std::string_view plan_group, std::string_view date);
[[nodiscard]] int32_t group_understaffed_read(StaffingSum& out);
int32_t group_understaffed_close();
[[nodiscard]] int32_t place_understaffed_open(std::string_view plan_group, std::string_view place,
                                              std::string_view date);
[[nodiscard]] int32_t place_understaffed_read(StaffingSum& out);
int32_t place_understaffed_close();
[[nodiscard]] int32_t kind_understaffed_open(std::string_view plan_group, std::string_view place,
                                             std::string_view kind, std::string_view date);
[[nodiscard]] int32_t kind_understaffed_read(StaffingSum& out);
int32_t kind_understaffed_close();

// The over-staffed bands of the under-staffed band's day and staffing type,
// most over-staffed first.
[[nodiscard]] int32_t group_overstaffed_open(const StaffingSum& under);
[[nodiscard]] int32_t group_overstaffed_read(StaffingSum& out);
int32_t group_overstaffed_close();
[[nodiscard]] int32_t place_overstaffed_open(const StaffingSum& under);
[[nodiscard]] int32_t place_overstaffed_read(StaffingSum& out);
int32_t place_overstaffed_close();
[[nodiscard]] int32_t kind_overstaffed_open(const StaffingSum& under);
[[nodiscard]] int32_t kind_overstaffed_read(StaffingSum& out);
int32_t kind_overstaffed_close();

// --- staffing-sum aggregate -------------------------------------------------

// Over the rows of the record's band and day type from its BsmBdt to to_date:
// count(BsmSol) into count and the sums of BsmSol, BsmIst, BsmHtg, BsmHtv and
// BsmHtn into the record (0 where no row adds to them).
[[nodiscard]] int32_t read_sum_totals(StaffingSum& bsm, std::string_view to_date, int32_t& count);

}  // namespace staffomat
