#pragma once
// Staffing sums of plan group PG1 on 2 March 2026, for the tests of the
// day's lists of under- and over-staffed bands.

#include <string>

#include "db/records.hpp"
#include "db_fixture.hpp"

namespace staffomat::test {

// A band of PG1 on 2 March 2026 with its factor.
inline StaffingSum day_band(const char* eso, const char* esa, int szv, int asw, int fkt) {
    StaffingSum b{};
    b.BsmPlg = "PG1";
    b.BsmBdt = "20260302";
    b.BsmEso = eso;
    b.BsmEsa = esa;
    b.BsmSzv = szv;
    b.BsmAsw = asw;
    b.BsmFkt = fkt;
    return b;
}

class DayBandsTest : public DbTest {
  protected:
    // Stores the band (an hour long) with its factor.
    void band(const StaffingSum& b) {
        exec(
            "insert into Qnd725Bsm (BsmBdt,BsmEso,BsmEsa,BsmBsz,BsmSzv,BsmSzb,BsmTtp,BsmSol,"
            "BsmMin,BsmMax,BsmIst,BsmPlg,BsmAsw,BsmFkt,BsmSta) values ('2026-03-02','" +
            b.BsmEso.str() + "','" + b.BsmEsa.str() + "','B'," + std::to_string(b.BsmSzv) + "," +
            std::to_string(b.BsmSzv + 60) + ",'WT',3,2,5,0,'PG1'," + std::to_string(b.BsmAsw) +
            "," + std::to_string(b.BsmFkt) + ",1)");
    }
    // Gives the stored band another factor.
    void factor(const StaffingSum& b, int fkt) {
        exec("update Qnd725Bsm set BsmFkt=" + std::to_string(fkt) + " where BsmEso='" +
             b.BsmEso.str() + "' and BsmEsa='" + b.BsmEsa.str() + "' and BsmSzv=" +
             std::to_string(b.BsmSzv) + " and BsmAsw=" + std::to_string(b.BsmAsw));
    }
};

}  // namespace staffomat::test
