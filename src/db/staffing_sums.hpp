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

[[nodiscard]] int32_t Bsm_Insert(const BsmSatz& bsm);
// Updates every non-key column of the row with the record's key.
[[nodiscard]] int32_t Bsm_PKeyUpd(const BsmSatz& bsm);
// Updates the rows of both records as Bsm_PKeyUpd would, with one statement,
// all or nothing: 0 when both rows were rewritten; 1403, and nothing
// changed, when a key finds no row or both records have the same key; a
// failure changes nothing either. Then each row is to be updated on its own.
[[nodiscard]] int32_t Bsm_PKeyUpdPaar(const BsmSatz& first, const BsmSatz& second);

// Whether Bdk_InsertBsmPaar can write the proposal together with the pair:
// on a server that takes both in one statement, and for two keys.
[[nodiscard]] bool Bdk_InsertBsmPaar_Moeglich(const BsmSatz& first, const BsmSatz& second);
// Inserts the proposal as Bdk_Insert and updates both rows as
// Bsm_PKeyUpdPaar, with one statement: 0 when all three rows were written;
// 1403 when the proposal was written but the staffing sums were not (a key
// finds no row; then each row is to be updated on its own); any other
// status, and nothing changed. It writes the staffing sums in the form the
// run's Bsm column switch stands at and never moves it. Only where
// Bdk_InsertBsmPaar_Moeglich says so.
[[nodiscard]] int32_t Bdk_InsertBsmPaar(const BdkSatz& bdk, const BsmSatz& first,
                                        const BsmSatz& second);
[[nodiscard]] int32_t Bsm_PlgDel(std::string_view plan_group, std::string_view from,
                                 std::string_view to);
[[nodiscard]] int32_t Bsm_EsoDel(std::string_view plan_group, std::string_view place,
                                 std::string_view from, std::string_view to);
[[nodiscard]] int32_t Bsm_EsaDel(std::string_view plan_group, std::string_view place,
                                 std::string_view kind, std::string_view from, std::string_view to);

// --- staffing-sum cursors -------------------------------------------------

// The rows of a period, by day, place, kind and band start.
[[nodiscard]] int32_t Bsm_PlgVonBis_Open(std::string_view plan_group, std::string_view from,
                                         std::string_view to);
[[nodiscard]] int32_t Bsm_PlgVonBis_Read(BsmSatz& out);
int32_t Bsm_PlgVonBis_Close();
[[nodiscard]] int32_t Bsm_EsoVonBis_Open(std::string_view plan_group, std::string_view place,
                                         std::string_view from, std::string_view to);
[[nodiscard]] int32_t Bsm_EsoVonBis_Read(BsmSatz& out);
int32_t Bsm_EsoVonBis_Close();
[[nodiscard]] int32_t Bsm_EsaVonBis_Open(std::string_view plan_group, std::string_view place,
                                         std::string_view kind, std::string_view from,
                                         std::string_view to);
[[nodiscard]] int32_t Bsm_EsaVonBis_Read(BsmSatz& out);
int32_t Bsm_EsaVonBis_Close();

// The under-staffed bands of one day, worst (lowest BsmFkt) first.
[[nodiscard]] int32_t Bsm_PlgUntC_Open(std::string_view plan_group, std::string_view date);
[[nodiscard]] int32_t Bsm_PlgUntC_Read(BsmSatz& out);
int32_t Bsm_PlgUntC_Close();
[[nodiscard]] int32_t Bsm_EsoUntC_Open(std::string_view plan_group, std::string_view place,
                                       std::string_view date);
[[nodiscard]] int32_t Bsm_EsoUntC_Read(BsmSatz& out);
int32_t Bsm_EsoUntC_Close();
[[nodiscard]] int32_t Bsm_EsaUntC_Open(std::string_view plan_group, std::string_view place,
                                       std::string_view kind, std::string_view date);
[[nodiscard]] int32_t Bsm_EsaUntC_Read(BsmSatz& out);
int32_t Bsm_EsaUntC_Close();

// The over-staffed bands of the under-staffed band's day and staffing type,
// most over-staffed first.
[[nodiscard]] int32_t Bsm_PlgUebC_Open(const BsmSatz& under);
[[nodiscard]] int32_t Bsm_PlgUebC_Read(BsmSatz& out);
int32_t Bsm_PlgUebC_Close();
[[nodiscard]] int32_t Bsm_EsoUebC_Open(const BsmSatz& under);
[[nodiscard]] int32_t Bsm_EsoUebC_Read(BsmSatz& out);
int32_t Bsm_EsoUebC_Close();
[[nodiscard]] int32_t Bsm_EsaUebC_Open(const BsmSatz& under);
[[nodiscard]] int32_t Bsm_EsaUebC_Read(BsmSatz& out);
int32_t Bsm_EsaUebC_Close();

// --- staffing-sum aggregate -------------------------------------------------

// Over the rows of the record's band and day type from its BsmBdt to to_date:
// count(BsmSol) into count and the sums of BsmSol, BsmIst, BsmHtg, BsmHtv and
// BsmHtn into the record (0 where no row adds to them).
[[nodiscard]] int32_t Bsm_SumRead(BsmSatz& bsm, std::string_view to_date, int32_t& count);

}  // namespace staffomat
