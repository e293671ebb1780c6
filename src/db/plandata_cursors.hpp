#pragma once
// Set-wise reads of the plan data (Qnd730Bdp): the cursors over whole rows,
// the correction-day cursor, the counts of a person-day and the counts and
// sums of one staffing band.
//
// Every cursor collects its rows at _Open, so the parameters count only at
// open and writes of the same session while it is read change nothing it
// delivers. _Read fills the record only on status 0; cursors marked "without
// BdpDat" leave the caller's BdpDat as it was.

#include <cstdint>
#include <string_view>

#include "db/records.hpp"

namespace staffomat {

// Candidates of an over-staffed band for a proposal: active rows planned by
// the system, state 0, without day codes; in random order (BdpRnd).
[[nodiscard]] int32_t Bdp_BszPnr_Open(const BsmSatz& bsm);
[[nodiscard]] int32_t Bdp_BszPnr_Read(BdpSatz& rec);
int32_t Bdp_BszPnr_Close();

// The active staffings of a person-day (without BdpDat).
[[nodiscard]] int32_t Bdp_PnrDat_Open(std::string_view pnr, std::string_view dat);
[[nodiscard]] int32_t Bdp_PnrDat_Read(BdpSatz& rec);
int32_t Bdp_PnrDat_Close();

// Every row of a person-day but the placeholder (without BdpDat).
[[nodiscard]] int32_t Bdp_PnrBsz_Open(std::string_view pnr, std::string_view dat);
[[nodiscard]] int32_t Bdp_PnrBsz_Read(BdpSatz& rec);
int32_t Bdp_PnrBsz_Close();

// The rows of one status in a period of a plan group / place / place and
// kind, unordered (without BdpDat).
[[nodiscard]] int32_t Bdp_PlgStsEQ_Open(std::string_view plg, std::string_view von,
                                        std::string_view bis, std::string_view sts);
[[nodiscard]] int32_t Bdp_PlgStsEQ_Read(BdpSatz& rec);
int32_t Bdp_PlgStsEQ_Close();
[[nodiscard]] int32_t Bdp_EsoStsEQ_Open(std::string_view plg, std::string_view eso,
                                        std::string_view von, std::string_view bis,
                                        std::string_view sts);
[[nodiscard]] int32_t Bdp_EsoStsEQ_Read(BdpSatz& rec);
int32_t Bdp_EsoStsEQ_Close();
[[nodiscard]] int32_t Bdp_EsaStsEQ_Open(std::string_view plg, std::string_view eso,
                                        std::string_view esa, std::string_view von,
                                        std::string_view bis, std::string_view sts);
[[nodiscard]] int32_t Bdp_EsaStsEQ_Read(BdpSatz& rec);
int32_t Bdp_EsaStsEQ_Close();

// The person's active staffings without day codes from the day before to
// the day after the record's day.
[[nodiscard]] int32_t Bdp_VorNchBsz_Open(const PnrSatz& pnr);
[[nodiscard]] int32_t Bdp_VorNchBsz_Read(BdpSatz& rec);
int32_t Bdp_VorNchBsz_Close();

// The active rows of a band without cost, by person.
[[nodiscard]] int32_t Bdp_BszPnrNoKos_Open(const BszSumSatz& bsz);
[[nodiscard]] int32_t Bdp_BszPnrNoKos_Read(BdpSatz& rec);
int32_t Bdp_BszPnrNoKos_Close();

// The days ('yyyymmdd', ascending, each once) on which the person has a row
// of the status in the period.
[[nodiscard]] int32_t Bdp_ReadKorrTage_Open(std::string_view pnr, std::string_view von,
                                            std::string_view bis, std::string_view sts);
[[nodiscard]] int32_t Bdp_ReadKorrTage_Read(Text<8>& dat);
int32_t Bdp_ReadKorrTage_Close();

// The rows of a person-day other than "O" and "D", active or not.
[[nodiscard]] int32_t Bdp_PnrDat_Count(std::string_view pnr, std::string_view dat, int32_t& count);

// The working minutes of the person-day's active rows into pnr.TagArbZt.
[[nodiscard]] int32_t TagArbZt_Brutto(PnrSatz& pnr);

// The counts and sums of one band; stops at the first failing statement.
[[nodiscard]] int32_t Fill_BssInfo(BszSumSatz& bsz);

}  // namespace staffomat
