#pragma once
// Plan structure: plan groups, places of deployment, plan-group assignments,
// person assignments and qualifications.
//
// Every operation returns 0, 1403 or a negative status and writes its
// outputs only when it returns 0. The plan-group reads follow the run-wide
// plan-group column switch (PlgOpt / PlgOpl read as 0 without the columns).

#include <cstdint>
#include <string_view>

#include "db/records.hpp"
#include "frame/text.hpp"

namespace staffomat {

// The plan group g.PlgPlg with the six check switches of the phase (1, 2 or
// 3; any other phase gives 0 in all six).
[[nodiscard]] int32_t Plg_PKey_Read(PlgSatz& g, int32_t phase);

// Writes texts, stamps, status and PlgFts of g.PlgPlg; check switches,
// PlgOpt and PlgOpl are not written.
[[nodiscard]] int32_t Plg_PKey_Upd(const PlgSatz& g);

// All plan groups by key; a read fills PlgPlg .. PlgPlr, PlgOpt and PlgOpl only.
[[nodiscard]] int32_t Plg_Cur_Open();
[[nodiscard]] int32_t Plg_Cur_Read(PlgSatz& g);
int32_t Plg_Cur_Close();

// The planning horizon (weeks) of a plan group.
[[nodiscard]] int32_t Plg_Hzt_Read(std::string_view plg, int32_t& hzt);

[[nodiscard]] int32_t Eso_PKey_Read(EsoSatz& e);
[[nodiscard]] int32_t Eso_PKey_Upd(const EsoSatz& e);

[[nodiscard]] int32_t Pgz_PKey_Read(PgzSatz& z);
[[nodiscard]] int32_t Pgz_PKey_Upd(const PgzSatz& z);

// The assignments of z.PgzPlg by key; a read fills the keys, PgzTxt, PgzKst,
// PgzAzk, PgzRzk and PgzSta only.
[[nodiscard]] int32_t Pgz_PlgCur_Open(const PgzSatz& z);
[[nodiscard]] int32_t Pgz_PlgCur_Read(PgzSatz& z);
int32_t Pgz_PlgCur_Close();

// The same for one plan group and one place.
[[nodiscard]] int32_t Pgz_EsoCur_Open(std::string_view plg, std::string_view eso);
[[nodiscard]] int32_t Pgz_EsoCur_Read(PgzSatz& z);
int32_t Pgz_EsoCur_Close();

// The persons assigned to a place and kind at some time in [von, bis]
// (working mode 3 excluded), by person; a read fills Pnr, Gvo, Gbi, Eso,
// Esa, Zrm, Awp and Sst only.
[[nodiscard]] int32_t Pbv_EsoEsa_Open(std::string_view eso, std::string_view esa,
                                      std::string_view von, std::string_view bis);
[[nodiscard]] int32_t Pbv_EsoEsa_Read(PnrSatz& p);
int32_t Pbv_EsoEsa_Close();

// The person's assignment valid on p.Dat with the limits of its plan-group
// assignment in p.Plg: Eso, Esa, Sst, Zrm, Awp, Azk, Rzk. The record is
// unchanged unless both reads succeed.
[[nodiscard]] int32_t Komplett_PnrSatz(PnrSatz& p);

// 0 when the person holds the qualification on the day.
[[nodiscard]] int32_t Qzp_PnrQfk_Read(std::string_view pnr, std::string_view qfk,
                                      std::string_view day);

// The qualifications a kind of deployment requires.
[[nodiscard]] int32_t Qea_Qlf2Esa_Open(std::string_view esa);
[[nodiscard]] int32_t Qea_Qlf2Esa_Read(Text<5>& qfk);
int32_t Qea_Qlf2Esa_Close();

}  // namespace staffomat
