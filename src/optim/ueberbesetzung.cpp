/*
 * Walks an over-staffing cursor row by row and hands each band to the person check while the
 * cursor is still open, stopping at the first success. The three entry points choose the cursor,
 * and with it how far the search reaches, and log a failed open or read. Their result is 1 for a
 * proposal and 0 otherwise.
 */
#include "optim/ueberbesetzung.hpp"

#include "db/staffing.hpp"
#include "frame/log.hpp"
#include "optim/umbesetzung.hpp"

namespace staffomat {

namespace {

// Oracle's "no data found": the normal end of a cursor, not a failure.
constexpr int32_t RC_NO_DATA = 1403;

// One over-staffing cursor: the bands of the day and staffing type, most
// over-staffed first.
struct UebCursor {
    // The three functions must belong to the same cursor, since no handle passes between them.
    int32_t (*open)(const BsmSatz&);
    int32_t (*read)(BsmSatz&);
    int32_t (*close)();
};

// Offers the over-staffed bands one after another to the person check until
// one yields a proposal. Returns 1 then, else 0; *rc_out gets the last read.
int Suchen(const UebCursor& cursor, const Planparameter& copy, const BsmSatz& under,
           ErrSatz& err, int32_t& rc) {
    int ergebnis = 0;
    // A failed open skips the loop, and its status reaches the caller through rc.
    rc = cursor.open(under);
    while (rc == 0) {
        // A fresh record for each row, so that no field of the previous band remains.
        BsmSatz over;
        rc = cursor.read(over);
        if (rc != 0) break;
        if (Prf_UebBsz_Pers(copy, under, over, err)) {
            ergebnis = 1;
            // Leaves rc at 0. If the second of three bands succeeds, two rows are read; if none
            // does, the fourth read ends the loop with 1403.
            break;
        }
    }
    // Reached on every path, also after an early success or a failed open.
    cursor.close();
    return ergebnis;
}

bool fehler(int32_t rc) { return rc != 0 && rc != RC_NO_DATA; }

}  // namespace

// Offers only bands of the same place and kind.
int Get_UebBszEsa(const Planparameter& copy, BsmSatz under, ErrSatz& err) {
    int32_t rc = 0;
    const int ergebnis =
        Suchen({Bsm_EsaUebC_Open, Bsm_EsaUebC_Read, Bsm_EsaUebC_Close}, copy, under, err, rc);
    if (fehler(rc))
        Log_Writef("-Fehler: Get_UebBszEsa()->Bsm_EsaUebC_Read() RC: %ld! PLG: %s ESO: %s ESA: %s "
                   "DAT: %s",
                   static_cast<long>(rc), under.BsmPlg.c_str(), under.BsmEso.c_str(),
                   under.BsmEsa.c_str(), under.BsmBdt.c_str());
    return ergebnis;
}

// Any kind at the place is offered, so the log line has no ESA.
int Get_UebBszEso(const Planparameter& copy, BsmSatz under, ErrSatz& err) {
    int32_t rc = 0;
    const int ergebnis =
        Suchen({Bsm_EsoUebC_Open, Bsm_EsoUebC_Read, Bsm_EsoUebC_Close}, copy, under, err, rc);
    if (fehler(rc))
        Log_Writef("-Fehler: Get_UebBszEso()->Bsm_EsoUebC_Read() RC: %ld! PLG: %s ESO: %s DAT: %s",
                   static_cast<long>(rc), under.BsmPlg.c_str(), under.BsmEso.c_str(),
                   under.BsmBdt.c_str());
    return ergebnis;
}

// The widest search, over the whole plan group on that day.
int Get_UebBszPlg(const Planparameter& copy, BsmSatz under, ErrSatz& err) {
    int32_t rc = 0;
    const int ergebnis =
        Suchen({Bsm_PlgUebC_Open, Bsm_PlgUebC_Read, Bsm_PlgUebC_Close}, copy, under, err, rc);
    if (fehler(rc))
        Log_Writef("-Fehler: Get_UebBszPlg()->Bsm_PlgUebC_Read() RC: %ld! PLG: %s DAT: %s",
                   static_cast<long>(rc), under.BsmPlg.c_str(), under.BsmBdt.c_str());
    return ergebnis;
}

}  // namespace staffomat
