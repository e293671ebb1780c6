#include "optim/optimisation_io.hpp"

#include "db/calendar.hpp"
#include "db/session.hpp"
#include "db/staffing_sums.hpp"
#include "db/structure.hpp"
#include "frame/log.hpp"

namespace staffomat {

void read_optimised_group(PlgSatz& g) {
    const int32_t rc = Plg_PKey_Read(g, 2);
    if (rc != 0)
        Log_Writef("-Fehler: Einsatzplan_Optimieren()->Plg_PKey_Read() RC: %ld! PLG: %s",
                   static_cast<long>(rc), g.PlgPlg.c_str());
}

void write_optimisation_mark(const PlgSatz& g, int which) {
    const int32_t rc = Plg_PKey_Upd(g);
    if (rc != 0)
        Log_Writef("-Fehler: Einsatzplan_Optimieren()->Plg_PKey_Upd(%d) RC: %ld! PLG: %s", which,
                   static_cast<long>(rc), g.PlgPlg.c_str());
}

void refresh_statistics(const PlgSatz& g) {
    const int32_t rc = Plan_Statistics_Refresh();
    if (rc != 0)
        Log_Writef("-Fehler: Einsatzplan_Optimieren()->Plan_Statistics_Refresh() RC: %ld! PLG: %s",
                   static_cast<long>(rc), g.PlgPlg.c_str());
}

UntCursor under_cursor(const std::string& plg, const std::string& eso, const std::string& esa) {
    if (eso.empty())
        return {[plg](std::string_view t) { return Bsm_PlgUntC_Open(plg, t); }, Bsm_PlgUntC_Read,
                Bsm_PlgUntC_Close, [](const BsmSatz&) { return true; }};
    if (esa.empty())
        return {[plg, eso](std::string_view t) { return Bsm_EsoUntC_Open(plg, eso, t); },
                Bsm_EsoUntC_Read, Bsm_EsoUntC_Close,
                [eso](const BsmSatz& b) { return b.BsmEso.view() == eso; }};
    return {
        [plg, eso, esa](std::string_view t) { return Bsm_EsaUntC_Open(plg, eso, esa, t); },
        Bsm_EsaUntC_Read, Bsm_EsaUntC_Close,
        [eso, esa](const BsmSatz& b) { return b.BsmEso.view() == eso && b.BsmEsa.view() == esa; }};
}

bool next_optimised_day(const Text<8>& tag, Text<8>& next) {
    return KalenderTag_Addieren(1, tag, next) == 0;
}

void commit_day() {
    (void)DB_Commit();
}

}  // namespace staffomat
