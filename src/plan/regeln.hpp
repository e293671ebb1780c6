#pragma once
// The staffing rule checks: qualification, working time, rest time, overlap.

#include <cstdint>

#include "db/records.hpp"

namespace staffomat {

// Phase 1 plan creation, 2 optimisation. With `leaving`, the staffing a
// proposal moves the person away from: the checks judge the person's day as
// it would be after the move, so that staffing counts neither for overlap,
// nor for rest, nor for the daily limit.
void Regeln_Pruefen(PnrSatz& p, const BssSatz& bss, int32_t phase,
                    const BdpSatz* leaving = nullptr);
void Prefix_IndikatorPrf(PnrSatz& p, const BssSatz& bss, const BdpSatz* leaving = nullptr);
[[nodiscard]] int Qualifikationen_OK(PnrSatz& p, const BssSatz& bss);
[[nodiscard]] int Arbeitszeit_Pruefen(PnrSatz& p, const BssSatz& bss,
                                      const BdpSatz* leaving = nullptr);
void TagArbZt_Neu(PnrSatz& p, const BdpSatz* leaving = nullptr);
[[nodiscard]] int Ruhezeit_Pruefen(PnrSatz& p, const BssSatz& bss);
[[nodiscard]] int Mehrfach_Pruefen(PnrSatz& p, const BssSatz& bss);
// Mode 3 accepts the band anyway.
[[nodiscard]] int Arbeitszeitrahmen_Pruefen(PnrSatz& p, int32_t von, int32_t bis, int32_t mode,
                                            int32_t& kind);

}  // namespace staffomat
