#pragma once
// Plan structure: plan groups, places of deployment and plan-group
// assignments.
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

}  // namespace staffomat
