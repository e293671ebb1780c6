#pragma once
// Calendar and working-time reads: the shared calendar, the day types of a
// plan group's calendar, employments, working-time models with their breaks
// and replacements, daily messages and cost rates.
//
// Every operation returns 0, 1403 or a negative status and writes its
// outputs only when it returns 0 (Bak_MaxDtm_Read empties its output first).

#include <cstdint>
#include <string_view>

#include "db/records.hpp"
#include "frame/text.hpp"

namespace staffomat {

// The calendar day `days` days after `day` (days may be negative).
[[nodiscard]] int32_t Bak_DatumPlus(std::string_view day, int32_t days, Text<8>& out);

// The day `days` days after `day` through the calendar; on any status but 0
// `out` receives the input day unchanged. `out` may be the input itself.
[[nodiscard]] int32_t KalenderTag_Addieren(int32_t days, std::string_view day, Text<8>& out);

// The last day of the calendar; empty (with status 0) for an empty calendar.
[[nodiscard]] int32_t Bak_MaxDtm_Read(Text<8>& out);

// The weekday (BakWtg) of a day.
[[nodiscard]] int32_t Bak_Wtg_Read(std::string_view day, int32_t& wtg);

// Fills the calendar day `k.Dtm` of the plan group's calendar; the plan
// group's own calendar overrides Ptp and Gwt.
[[nodiscard]] int32_t Read_KalenderTag(std::string_view plg, KalenderTagSatz& k);

// The plan group's own day type and weighting of a day; 1403 leaves both.
[[nodiscard]] int32_t Pka_TtpGwt_Read(std::string_view plg, std::string_view day, Text<3>& ptp,
                                      int32_t& gwt);

// The employment of p.Pnr valid on p.Dat into BsvVon / BsvBis (20991231 when open).
[[nodiscard]] int32_t getBsvGvoGbi(PnrSatz& p);

// The person's working days in [from, to] whose model has a target time.
[[nodiscard]] int32_t Ztg_AbzPnr_Open(std::string_view plg, std::string_view pnr,
                                      std::string_view from, std::string_view to);
[[nodiscard]] int32_t Ztg_AbzPnr_Read(PnrSatz& p);
int32_t Ztg_AbzPnr_Close();

// The working time of p.Pnr on p.Dat in plan group p.Plg.
[[nodiscard]] int32_t Ztg_AbzTag_Read(PnrSatz& p);

// The replacement models of the person's model of a day.
[[nodiscard]] int32_t Ers_AzeCur_Open(std::string_view pnr, std::string_view day);
[[nodiscard]] int32_t Ers_AzeCur_Read(PnrSatz& p);
int32_t Ers_AzeCur_Close();

// The breaks of a working-time model, minutes of the day.
[[nodiscard]] int32_t Pse_PsmCur_Open(std::string_view model);
[[nodiscard]] int32_t Pse_PsmCur_Read(int32_t& von, int32_t& bis);
int32_t Pse_PsmCur_Close();

// The number of the person's days in [from, to] with at least one message code.
[[nodiscard]] int32_t CountTagesmeldungen(std::string_view pnr, std::string_view from,
                                          std::string_view to, int32_t& count);

// The same days with their codes, by day.
[[nodiscard]] int32_t Tag_GetTagesmeldungen_Open(std::string_view pnr, std::string_view from,
                                                 std::string_view to);
[[nodiscard]] int32_t Tag_GetTagesmeldungen_Read(Tagesmeldung& entry);
int32_t Tag_GetTagesmeldungen_Close();

// The hourly cost rate of p.Sst valid on p.Dat into p.Wrt (NULL rate: 0.0).
[[nodiscard]] int32_t Pss_Wrt_Read(PnrSatz& p);

}  // namespace staffomat
