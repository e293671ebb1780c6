#pragma once
// Set-wise reads of the plan data (Qnd730Bdp): the cursors over whole rows,
// the correction-day cursor, the counts of a person-day and the counts and
// sums of one staffing band.
//
// Every cursor collects its rows at its _open, so the parameters count only at
// open and writes of the same session while it is read change nothing it
// delivers. Its _read fills the record only on status 0; cursors marked "without
// BdpDat" leave the caller's BdpDat as it was.

#include <cstdint>
#include <string_view>

#include "db/records.hpp"

namespace staffomat {

// Candidates of an over-staffed band for a proposal: active rows planned by
// the system, state 0, without day codes; in random order (BdpRnd).
[[nodiscard]] int32_t band_candidates_open(const StaffingSum& bsm);
[[nodiscard]] int32_t band_candidates_read(PlanRow& rec);
int32_t band_candidates_close();

// The active staffings of a person-day (without BdpDat).
[[nodiscard]] int32_t day_staffings_open(std::string_view pnr, std::string_view dat);
[[nodiscard]] int32_t day_staffings_read(PlanRow& rec);
int32_t day_staffings_close();

// Every row of a person-day but the placeholder (without BdpDat).
[[nodiscard]] int32_t day_rows_open(std::string_view pnr, std::string_view dat);
[[nodiscard]] int32_t day_rows_read(PlanRow& rec);
int32_t day_rows_close();

// The rows of one status in a period of a plan group / place / place and
// kind, unordered (without BdpDat).
[[nodiscard]] int32_t group_status_rows_open(std::string_view plg, std::string_view start_at,
                                             std::string_view end_at, std::string_view sts);
[[nodiscard]] int32_t group_status_rows_read(PlanRow& rec);
int32_t group_status_rows_close();
[[nodiscard]] int32_t place_status_rows_open(std::string_view plg, std::string_view eso,
                                             std::string_view start_at, std::string_view end_at,
                                             std::string_view sts);
[[nodiscard]] int32_t place_status_rows_read(PlanRow& rec);
int32_t place_status_rows_close();
[[nodiscard]] int32_t kind_status_rows_open(std::string_view plg, std::string_view eso,
                                            std::string_view esa, std::string_view start_at,
                                            std::string_view end_at, std::string_view sts);
[[nodiscard]] int32_t kind_status_rows_read(PlanRow& rec);
int32_t kind_status_rows_close();

// The person's active staffings without day codes from the day before to
// the day after the record's day.
[[nodiscard]] int32_t neighbour_rows_open(const PersonDay& pnr);
[[nodiscard]] int32_t neighbour_rows_read(PlanRow& rec);
int32_t neighbour_rows_close();

// The active rows of a band without cost, by person.
[[nodiscard]] int32_t band_rows_without_cost_open(const BandTotals& bsz);
[[nodiscard]] int32_t band_rows_without_cost_read(PlanRow& rec);
int32_t band_rows_without_cost_close();

// The days ('yyyymmdd', ascending, each once) on which the person has a row
// of the status in the period.
[[nodiscard]] int32_t correction_days_open(std::string_view pnr, std::string_view start_at,
                                           std::string_view end_at, std::string_view sts);
[[nodiscard]] int32_t correction_days_read(Text<8>& dat);
int32_t correction_days_close();

// The rows of a person-day other than "O" and "D", active or not.
[[nodiscard]] int32_t count_day_rows(std::string_view pnr, std::string_view dat, int32_t& count);

// The working minutes of the person-day's active rows into pnr.day_work_minutes.
[[nodiscard]] int32_t fill_day_work_minutes(PersonDay& pnr);

// The counts and sums of one band; stops at the first failing statement.
[[nodiscard]] int32_t fill_band_totals(BandTotals& bsz);

}  // namespace staffomat
