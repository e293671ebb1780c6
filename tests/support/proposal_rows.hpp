#pragma once
// Proposals for tests.

#include "db/records.hpp"

namespace staffomat::test {

// A proposal as the optimisation writes it, with a distinct value wherever
// the optimisation would leave 0 or empty, so that each column is seen.
inline Proposal distinct_proposal(const char* key) {
    Proposal k;
    k.BdkKey = key;
    k.BdkLfd = 1;
    k.BdkPnr = "P0000001";
    k.BdkBdt = "20240229";
    k.BdkEso = "E1";
    k.BdkEsa = "A1";
    k.BdkSzv = 480;
    k.BdkSzb = 720;
    k.BdkBsz = "FR";
    k.BdkJhr = 2024;
    k.BdkMon = 2;
    k.BdkWoc = 9;
    k.BdkJwc = 2024;
    k.BdkTtp = "WT";
    k.BdkTag = 4;
    k.BdkZtv = 450;
    k.BdkZtb = 990;
    k.BdkKst = "K'1;--";
    k.BdkFc1 = "   ";
    k.BdkFc2 = "UR ";
    k.BdkFc3 = "K";
    k.BdkOso = "E2";
    k.BdkOsa = "A2";
    k.BdkOsv = 840;
    k.BdkOsb = 1080;
    k.BdkOsz = "SP";
    k.BdkPlg = "PG1";
    k.BdkAsw = 1;
    k.BdkSts = "U";
    k.BdkFnr = 1402;
    k.BdkSta = 9;
    k.BdkTxt = "drop table Qnd735Bdk; -- 'x'";
    k.BdkErf = "OPTIMIERUNG";
    k.BdkAzt = 240;
    k.BdkId1 = 1;
    k.BdkId2 = 0;
    k.BdkId3 = 1;
    k.BdkId4 = 0;
    k.BdkId5 = 1;
    k.BdkId6 = 1;
    k.BdkId7 = 0;
    k.BdkId8 = 1;
    k.BdkAkt = 480;
    k.BdkRnd = 17;
    k.BdkOsw = 2;
    k.BdkZvo = "20240229";
    k.BdkZbi = "20240301";
    return k;
}

}  // namespace staffomat::test
