#pragma once
// A person's place in the plan structure: person assignments (Qnd710Pbv)
// with the working-time limits of their plan-group assignment, and
// qualifications (Qnd716Qzp, Qnd717Qea).
//
// Every operation returns 0, 1403 or a negative status and writes its
// outputs only when it returns 0.

#include <cstdint>
#include <string_view>

#include "db/records.hpp"
#include "frame/text.hpp"

namespace staffomat {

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
