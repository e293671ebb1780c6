#include "plan/error_rows.hpp"

#include <algorithm>
#include <string>

#include "db/client.hpp"
#include "db/errors.hpp"
#include "db/staffing_sums.hpp"
#include "frame/log.hpp"
#include "plan/error_numbers.hpp"

namespace staffomat {

namespace {

// Running numbers of one header go 1..9999 and then start again at 1.
constexpr int32_t LAST_RUNNING_NUMBER = 9999;

void clear_details(ErrorRow& err) {
    err.ErrPnr.clear();
    err.ErrEso.clear();
    err.ErrEsa.clear();
    err.ErrKnz.clear();
    err.ErrBdt.clear();
    err.ErrZtv = 0;
    err.ErrZtb = 0;
    err.ErrFnr = 0;
}

// Inserts the row whose details the caller has filled. A failed insert
// still uses up its running number.
void insert_row(int32_t number, ErrorRow& err) {
    err.ErrLfn += 1;
    err.ErrFnr = number;
    const int32_t rc = insert_error(err);
    if (rc != db::RC_OK)
        log_writef("-Fehler: Err_Write->Err_Insert() RC: %ld!", static_cast<long>(rc));
    clear_details(err);
    if (err.ErrLfn >= LAST_RUNNING_NUMBER) err.ErrLfn = 0;
}

bool delete_rows(const RunParameters& parameter, std::string_view plg, std::string_view kng) {
    const int32_t rc = delete_run_errors(parameter, plg, kng);
    if (rc == db::RC_OK || rc == db::RC_NO_DATA) return true;
    log_writef("-Fehler: ErrLog_Loeschen->Err_Delete() RC: %ld!", static_cast<long>(rc));
    return false;
}

// The staffing-sum cursor of the run's selection, as one set of operations.
struct SumCursor {
    int32_t (*read)(StaffingSum&);
    int32_t (*close)();
};

int32_t open_sum_cursor(const RunParameters& p, std::string_view plg, SumCursor& cur) {
    if (p.Eso.empty()) {
        cur = {group_sums_read, group_sums_close};
        return group_sums_open(plg, p.period_begin, p.period_end);
    }
    if (p.Esa.empty()) {
        cur = {place_sums_read, place_sums_close};
        return place_sums_open(plg, p.Eso, p.period_begin, p.period_end);
    }
    cur = {kind_sums_read, kind_sums_close};
    return kind_sums_open(plg, p.Eso, p.Esa, p.period_begin, p.period_end);
}

void log_sum_cursor_failure(const RunParameters& p, const char* plg, int32_t rc) {
    const long status = static_cast<long>(rc);
    if (p.Eso.empty())
        log_writef("-Fehler: BsmError_Work->Bsm_PlgVonBis_Read() RC: %ld! PLG: %s VON: %s BIS: %s",
                   status, plg, p.period_begin.c_str(), p.period_end.c_str());
    else if (p.Esa.empty())
        log_writef(
            "-Fehler: BsmError_Work->Bsm_EsoVonBis_Read() RC: %ld! PLG: %s ESO: %s VON: %s "
            "BIS: %s",
            status, plg, p.Eso.c_str(), p.period_begin.c_str(), p.period_end.c_str());
    else
        log_writef(
            "-Fehler: BsmError_Work->Bsm_EsaVonBis_Read() RC: %ld! PLG: %s ESO: %s ESA: %s "
            "VON: %s BIS: %s",
            status, plg, p.Eso.c_str(), p.Esa.c_str(), p.period_begin.c_str(),
            p.period_end.c_str());
}

}  // namespace

// The source type fixes which fields fill the details; every caller passes
// the record its number's hundreds name (11 assignment, 14 person-day,
// 15 plan-data row, 16 staffing sum).
void write_error_row(const GroupAssignment& source, int32_t number, ErrorRow& err) {
    clear_details(err);
    err.ErrEso = source.PgzEso;
    err.ErrEsa = source.PgzEsa;
    insert_row(number, err);
}

void write_error_row(const PersonDay& source, int32_t number, ErrorRow& err) {
    clear_details(err);
    err.ErrPnr = source.Pnr;
    err.ErrEso = source.Eso;
    err.ErrEsa = source.Esa;
    err.ErrKnz = source.Azt;
    err.ErrBdt = source.Dat;
    // The person's time frame of the day: core time or flexitime by Zrm.
    if (source.Zrm == 1) {
        err.ErrZtv = source.Kev;
        err.ErrZtb = source.Keb;
    } else if (source.Zrm == 2) {
        err.ErrZtv = source.Glv;
        err.ErrZtb = source.Glb;
    }
    insert_row(number, err);
}

void write_error_row(const PlanRow& source, int32_t number, ErrorRow& err) {
    clear_details(err);
    err.ErrPnr = source.BdpPnr;
    err.ErrEso = source.BdpEso;
    err.ErrEsa = source.BdpEsa;
    err.ErrKnz = source.BdpBsz;
    err.ErrBdt = source.BdpBdt;
    err.ErrZtv = source.BdpSzv;
    err.ErrZtb = source.BdpSzb;
    insert_row(number, err);
}

void write_error_row(const StaffingSum& source, int32_t number, ErrorRow& err) {
    clear_details(err);
    err.ErrEso = source.BsmEso;
    err.ErrEsa = source.BsmEsa;
    err.ErrKnz = source.BsmBsz;
    err.ErrBdt = source.BsmBdt;
    err.ErrZtv = source.BsmSzv;
    err.ErrZtb = source.BsmSzb;
    insert_row(number, err);
}

bool delete_error_rows(const RunParameters& parameter, std::string_view plg, int kind) {
    // A new plan also drops the old optimisation's rows of the selection.
    if (kind == 1)
        return delete_rows(parameter, plg, "PLANG") && delete_rows(parameter, plg, "PLANO");
    if (kind == 2) return delete_rows(parameter, plg, "PLANO");
    return true;
}

void write_sum_errors(const RunParameters& parameter, std::string_view plg, ErrorRow& err) {
    const std::string group(plg);
    SumCursor cur{};
    int32_t rc = open_sum_cursor(parameter, group, cur);
    StaffingSum bsm{};
    while (rc == db::RC_OK) {
        rc = cur.read(bsm);
        // Whether the band got an error row is told by the row itself.
        if (rc == db::RC_OK) (void)check_sum_deviation(bsm, err);
    }
    cur.close();
    if (rc != db::RC_OK && rc != db::RC_NO_DATA)
        log_sum_cursor_failure(parameter, group.c_str(), rc);
}

int check_sum_deviation(const StaffingSum& bsm, ErrorRow& err) {
    // Persons with a whole-day code are absent; half-day codes only in pairs.
    const int32_t c = bsm.BsmIst - bsm.BsmHtg - std::min(bsm.BsmHtv, bsm.BsmHtn);
    if (c == 0 && bsm.BsmSol > 0) {
        write_error_row(bsm, ERR_NOBODY_STAFFED, err);
        return 1;
    }
    if (c < bsm.BsmSol) {
        write_error_row(bsm, c < bsm.BsmMin ? ERR_BELOW_MINIMUM : ERR_BELOW_REQUIREMENT, err);
        return 1;
    }
    if (c > bsm.BsmSol) {
        write_error_row(bsm, c > bsm.BsmMax ? ERR_ABOVE_MAXIMUM : ERR_ABOVE_REQUIREMENT, err);
        return 1;
    }
    return 0;
}

}  // namespace staffomat
