#pragma once
// Plan rows for tests: a row with its key, and a staffing as the planner
// writes it (active, without day codes, working exactly its band).

#include <cstdint>

#include "db/records.hpp"

namespace staffomat::test {

// The row key: person, day, plan group, place, kind (A1 unless given), band
// start, staffing type; the activity is the band start, as for an active row.
inline PlanRow plan_row_key(const char* pnr, const char* day, const char* plg, const char* eso,
                            int32_t szv, const char* esa = "A1", int32_t asw = 1) {
    PlanRow r{};
    r.BdpPnr = pnr;
    r.BdpBdt = day;
    r.BdpPlg = plg;
    r.BdpEso = eso;
    r.BdpEsa = esa;
    r.BdpSzv = szv;
    r.BdpAsw = asw;
    r.BdpAkt = szv;
    return r;
}

// A staffing of the band szv-szb planned by the system, working the band.
inline PlanRow planned_staffing(const char* pnr, const char* day, const char* plg, const char* eso,
                                int32_t szv, int32_t szb) {
    PlanRow r = plan_row_key(pnr, day, plg, eso, szv);
    r.BdpSzb = szb;
    r.BdpSts = " ";
    r.BdpFc1 = "   ";
    r.BdpFc2 = "   ";
    r.BdpFc3 = "   ";
    r.BdpZtv = szv;
    r.BdpZtb = szb;
    return r;
}

}  // namespace staffomat::test
