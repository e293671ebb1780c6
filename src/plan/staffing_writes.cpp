/*
 * Stores new plan rows and numbers the rows of a person's day. Failures are logged and not
 * returned, so callers carry on without knowing of them. make_plan_row gives each new row the
 * number 1, and number_day_rows replaces that with the row's place in the day.
 */
#include "plan/staffing_writes.hpp"

#include "db/plandata.hpp"
#include "db/plandata_cursors.hpp"
#include "db/status.hpp"
#include "frame/log.hpp"

namespace staffomat {

namespace {

void log_plan_row_failure(const char* operation, int32_t rc, const PlanRow& bdp) {
    log_writef(
        "-Fehler: AddBesetzung()->%s() RC: %ld! PLG: %s ESO: %s ESA: %s "
        "PNR: %s DAT: %s UHRVON: %ld",
        operation, static_cast<long>(rc), bdp.BdpPlg.c_str(), bdp.BdpEso.c_str(),
        bdp.BdpEsa.c_str(), bdp.BdpPnr.c_str(), bdp.BdpBdt.c_str(), static_cast<long>(bdp.BdpSzv));
}

}  // namespace

void insert_plan_row(const PlanRow& bdp) {
    // The lookup gets a copy, so whatever it fills in cannot reach the values to be stored. A row
    // already present under the key is left as it is, without a log line.
    PlanRow existing = bdp;
    int32_t rc = read_plan_row(existing);
    if (rc == db::RC_NO_DATA) {
        rc = store_plan_row(bdp);
        if (rc != 0) log_plan_row_failure("Bdp_Insert", rc, bdp);
    } else if (rc != 0) {
        log_plan_row_failure("Bdp_PKeyRead", rc, bdp);
    }
}

// The counter also moves on for rows that are skipped: numbers 1, 1, 3 need one write, which turns
// the second into 2. A failed update is kept in upd, apart from rc, so the remaining rows are
// still numbered.
void number_day_rows(const PersonDay& p, std::string_view dat) {
    int32_t rc = day_rows_open(p.Pnr, dat);
    int32_t number = 0;
    while (rc == 0) {
        PlanRow row;
        rc = day_rows_read(row);
        if (rc != 0) break;
        // A row that already carries its number is left alone: writing the
        // same number again would only cost a write and its commit.
        if (row.BdpBnr == ++number) continue;
        row.BdpBnr = number;
        const int32_t upd = update_plan_row(row);
        if (upd != 0)
            log_writef(
                "-Fehler: BdpBnr_Upd->Bdp_PKeyUpd() RC: %ld! PLG: %s ESO: %s ESA %s PNR: "
                "%s DAT: %s UHRVON: %ld",
                static_cast<long>(upd), row.BdpPlg.c_str(), row.BdpEso.c_str(), row.BdpEsa.c_str(),
                row.BdpPnr.c_str(), row.BdpBdt.c_str(), static_cast<long>(row.BdpSzv));
    }
    day_rows_close();
    if (db::failed(rc))
        log_writef("-Fehler: BdpBnr_Upd->Bdp_PnrBsz_Read() RC: %ld! PNR: %s DAT: %s",
                   static_cast<long>(rc), p.Pnr.c_str(), std::string(dat).c_str());
}

}  // namespace staffomat
