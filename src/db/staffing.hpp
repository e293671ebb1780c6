#pragma once
// Staffing requirements (Qnd720Bss), day-specific required values (Qnd724Bsa)
// and staffing sums (Qnd725Bsm).
//
// Every operation returns 0, 1403 or a negative status and writes its outputs
// only on 0. Dates are 'yyyymmdd' texts; all ranges include both ends.
//
// The staffing-sum statements that read or write whole rows follow the run's
// Bsm column switch: older databases lack BsmOva and BsmOve, and rows read
// from them carry 0 in both fields.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "db/records.hpp"
#include "frame/scoped_instance.hpp"

namespace staffomat {

// --- requirements ---------------------------------------------------------

// All requirement rows of a plan group, by place, kind, day type and band start.
[[nodiscard]] int32_t Bss_PlgC_Open(std::string_view plan_group);
[[nodiscard]] int32_t Bss_PlgC_Read(BssSatz& out);
int32_t Bss_PlgC_Close();

// The requirement rows of a plan group, kind and day type whose place is the
// given place or one the person is assigned to on the date (Qnd711Peo). With
// an empty person number and date only the given place qualifies.
[[nodiscard]] int32_t Bss_BssTtp_Open(std::string_view plan_group, std::string_view place,
                                      std::string_view kind, std::string_view day_type,
                                      std::string_view person, std::string_view date);
[[nodiscard]] int32_t Bss_BssTtp_Read(BssSatz& out);
int32_t Bss_BssTtp_Close();

// Reads the row with the record's BssPlg, BssEso, BssEsa, BssTtp, BssVon and
// BssAsw into the record.
[[nodiscard]] int32_t Bss_PKeyRead(BssSatz& bss);

// Writes the record's BssMwt into its row; nothing else changes.
[[nodiscard]] int32_t Bss_Plg(const BssSatz& bss);

// The day-specific required value of the band: -1 when BsaSol is NULL.
// required is written only on 0.
[[nodiscard]] int32_t Bsa_ReadSoll(const BsmSatz& bsm, int32_t& required);

// While one lives, Bsa_ReadSoll answers for the bands of one plan group,
// place and kind on the days from..to from one read of all their
// day-specific values, made at the first question. The staffing sums of a
// place and kind keep one while they are built: the run never writes these
// rows, and no other program may while the plan group carries its work mark.
// Other bands, other days, a band text that is empty (it binds as NULL and
// matches nothing) and everything after a failed read go to the database.
class RequiredValuesMemo : public ScopedInstance<RequiredValuesMemo> {
  public:
    RequiredValuesMemo(std::string_view plan_group, std::string_view place, std::string_view kind,
                       std::string_view from, std::string_view to);
    // Bsa_ReadSoll's status, with required set on 0, when the memo answers.
    std::optional<int32_t> answer(const BsmSatz& bsm, int32_t& required);

  private:
    bool covers(const BsmSatz& bsm) const;

    struct Value {
        int32_t sol = 0;
        bool null = false;
    };
    enum class State { unread, read, failed };
    State state_ = State::unread;
    std::string plg_, eso_, esa_, from_, to_;
    std::unordered_map<std::string, Value> values_;
};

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
