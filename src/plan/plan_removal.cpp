#include "plan/plan_removal.hpp"

#include "db/client.hpp"
#include "db/plandata.hpp"
#include "db/plandata_cursors.hpp"
#include "db/proposals.hpp"
#include "db/staffing_key.hpp"
#include "db/staffing_sums.hpp"
#include "frame/log.hpp"
#include "frame/run_parameters.hpp"
#include "plan/sums.hpp"

namespace staffomat {
namespace {

using db::RC_NO_DATA;

// What is deleted: plan group, place and kind (empty = all) and the period.
struct Scope {
    Text<5> plg;
    Text<5> eso;
    Text<5> esa;
    Text<8> start_at;
    Text<8> end_at;
    Text<3> plan_kind;
    bool kind_level = false;  // place and kind given
    // Operations of the client layer that had failed before the removal
    // began: one more, and the removal stops (its caller undoes it whole).
    uint64_t failures_before = db::failed_operation_count();
    bool broken() const { return db::failed_operation_count() != failures_before; }
};

// The four corrections differ in three respects only.
struct Correction {
    const char* name;
    bool status_o;  // an 'O' row: its source row is active (BdpAkt = BdpOsv)
    bool external;  // the source band lies outside the deleted place (or kind)
};

constexpr Correction O_EXT{"KorrekturO_ExtBsz", true, true};
constexpr Correction O_INT{"KorrekturO_IntBsz", true, false};
constexpr Correction UM_EXT{"KorrekturUM_ExtBsz", false, true};
constexpr Correction UM_INT{"KorrekturUM_IntBsz", false, false};

// The key of the source row. A moved row records no plan group for its
// source; the row's own plan group is the only one known, and without one
// the lookup could never find the source row.
PlanRow source_key(const PlanRow& row, int32_t akt) {
    PlanRow key{};
    key.BdpPlg = row.BdpPlg;
    key.BdpPnr = row.BdpPnr;
    key.BdpBdt = row.BdpBdt;
    key.BdpEso = row.BdpOso;
    key.BdpEsa = row.BdpOsa;
    key.BdpSzv = row.BdpOsv;
    key.BdpAsw = row.BdpOsw;
    key.BdpAkt = akt;
    return key;
}

int log_correction_failure(const Correction& k, const char* operation, int32_t rc,
                           const PlanRow& r) {
    log_writef("-Fehler: %s->%s RC: %ld! PLG: %s ESO: %s ESA %s PNR: %s DAT: %s UHRVON: %ld",
               k.name, operation, static_cast<long>(rc), r.BdpPlg.c_str(), r.BdpEso.c_str(),
               r.BdpEsa.c_str(), r.BdpPnr.c_str(), r.BdpBdt.c_str(), static_cast<long>(r.BdpSzv));
    return 0;
}

bool delete_source_and_row(const Correction& k, const PlanRow& row, const PlanRow& source) {
    int32_t rc = delete_plan_row(source);
    if (rc != 0) return log_correction_failure(k, "Bdp_PKeyDel(M+U)", rc, source);
    rc = delete_plan_row(row);
    if (rc != 0) return log_correction_failure(k, "Bdp_PKeyDel(O)", rc, row);
    return true;
}

// The replacing row goes; the source row becomes a plain staffing again
// (it stays inactive).
bool restore_source(const Correction& k, const PlanRow& row, PlanRow& source) {
    int32_t rc = delete_plan_row(row);
    if (rc != 0) return log_correction_failure(k, "Bdp_PKeyDel(M+U)", rc, row);
    source.BdpOso = "";
    source.BdpOsa = "";
    source.BdpSts = " ";
    source.BdpOsv = 0;
    source.BdpOsb = 0;
    source.BdpOsw = 0;
    rc = update_plan_row(source);
    if (rc != 0) return log_correction_failure(k, "Bdp_PKeyUpd()", rc, source);
    return true;
}

// The stored staffing sum of the source band is recomputed from its own row:
// a record holding only the key would write zeros over the required values
// and the calendar fields. Without a stored row there is nothing to correct.
int resum_source_band(const Correction& k, const PlanRow& row, const PlanRow& source) {
    StaffingSum bsm{};
    bsm.BsmPlg = row.BdpPlg;
    bsm.BsmBdt = row.BdpBdt;
    bsm.BsmEso = row.BdpOso;
    bsm.BsmEsa = row.BdpOsa;
    bsm.BsmSzv = row.BdpOsv;
    bsm.BsmAsw = row.BdpOsw;
    const int32_t rc = read_staffing_sum(bsm);
    if (rc == RC_NO_DATA) return 1;
    if (rc != 0) return log_correction_failure(k, "Bsm_PKeyRead()", rc, source);
    return update_sum_row(bsm) == 0 ? 0 : 1;
}

int correct(const Correction& k, const PlanRow& row, std::string_view plan_kind) {
    PlanRow source = source_key(row, k.status_o ? row.BdpOsv : BDP_INACTIVE);
    const int32_t rc = read_plan_row(source);
    if (rc != 0) return log_correction_failure(k, "Bdp_PKeyRead()", rc, source);
    const Text<1>& status = k.status_o ? source.BdpSts : row.BdpSts;
    if (plan_kind == "NEU" && status == "M") return 1;
    const bool done = k.status_o || !k.external ? delete_source_and_row(k, row, source)
                                                : restore_source(k, row, source);
    if (!done) return 0;
    return k.external ? resum_source_band(k, row, source) : 1;
}

// --- plan-group level -------------------------------------------------------

void log_plan_group_failure(const char* operation, int32_t rc, const Scope& b) {
    log_writef("-Fehler: Plandaten_Loeschen->%s RC: %ld! PLG: %s  VON: %s BIS: %s", operation,
               static_cast<long>(rc), b.plg.c_str(), b.start_at.c_str(), b.end_at.c_str());
}

// An 'O' row goes together with its source row, unless the source row
// belongs to a move of the second kind.
void resolve_move(const PlanRow& row) {
    PlanRow source = source_key(row, row.BdpOsv);
    const int32_t rc = read_plan_row(source);
    if (rc != 0) {
        log_writef(
            "-Fehler: Plandaten_Loeschen->Bdp_PKeyRead() RC: %ld! PNR: %s BDT: %s "
            "ESA: %s ESO: %s",
            static_cast<long>(rc), row.BdpPnr.c_str(), row.BdpBdt.c_str(), row.BdpOsa.c_str(),
            row.BdpOso.c_str());
        return;
    }
    if (source.BdpSts == "M") return;
    // The plan-group level has never reported these two deletes (the
    // corrections of the place and kind levels do); a row left behind comes
    // up again in the next "AEN" run.
    (void)delete_plan_row(source);
    (void)delete_plan_row(row);
}

void resolve_moves(const Scope& b) {
    int32_t rc = group_status_rows_open(b.plg, b.start_at, b.end_at, "O");
    while (rc == 0 && !b.broken()) {
        PlanRow row{};
        rc = group_status_rows_read(row);
        if (rc == 0) resolve_move(row);
    }
    group_status_rows_close();
    if (db::failed(rc))
        log_writef(
            "-Fehler: Plandaten_Loeschen->Bdp_PlgStsEQ_Read() RC: %ld! PLG: %s VON: %s "
            "BIS: %s",
            static_cast<long>(rc), b.plg.c_str(), b.start_at.c_str(), b.end_at.c_str());
}

// The steps stop at the first failure.
bool delete_plan_group_level(const Scope& b) {
    int32_t rc = 0;
    if (b.plan_kind == "AEN") {
        resolve_moves(b);
        if (b.broken()) return false;
        rc = delete_group_generated_rows(b.plg, b.start_at, b.end_at);
        if (db::failed(rc)) log_plan_group_failure("Bdp_PlgNoSts_Del()", rc, b);
    } else {
        rc = delete_group_plan_rows(b.plg, b.start_at, b.end_at);
        if (db::failed(rc)) log_plan_group_failure("Bdp_PlgDel()", rc, b);
    }
    if (db::failed(rc)) return false;
    rc = delete_group_staffing_sums(b.plg, b.start_at, b.end_at);
    if (db::failed(rc)) {
        log_plan_group_failure("Bsm_PlgDel()", rc, b);
        return false;
    }
    rc = delete_group_proposals(b.plg, b.start_at, b.end_at);
    if (db::failed(rc)) log_plan_group_failure("Bdk_PlgDel()", rc, b);
    return !db::failed(rc) && !b.broken();
}

// --- place and kind level ---------------------------------------------------

// operation names the step, e.g. "Bdp_EsoStsEQ_Read(O)"; the kind level adds ESA.
void log_level_failure(const char* operation, int32_t rc, const Scope& b) {
    if (b.kind_level)
        log_writef(
            "-Fehler: Plandaten_Loeschen->%s RC: %ld! PLG: %s ESO: %s ESA: %s VON: %s "
            "BIS: %s",
            operation, static_cast<long>(rc), b.plg.c_str(), b.eso.c_str(), b.esa.c_str(),
            b.start_at.c_str(), b.end_at.c_str());
    else
        log_writef("-Fehler: Plandaten_Loeschen->%s RC: %ld! PLG: %s ESO: %s VON: %s BIS: %s",
                   operation, static_cast<long>(rc), b.plg.c_str(), b.eso.c_str(),
                   b.start_at.c_str(), b.end_at.c_str());
}

int32_t open_status(const Scope& b, std::string_view sts) {
    if (b.kind_level) return kind_status_rows_open(b.plg, b.eso, b.esa, b.start_at, b.end_at, sts);
    return place_status_rows_open(b.plg, b.eso, b.start_at, b.end_at, sts);
}

int32_t read_status(const Scope& b, PlanRow& row) {
    return b.kind_level ? kind_status_rows_read(row) : place_status_rows_read(row);
}

void close_status(const Scope& b) {
    if (b.kind_level)
        kind_status_rows_close();
    else
        place_status_rows_close();
}

void correct_row(const Scope& b, char sts, const PlanRow& row) {
    const bool external = row.BdpEso != row.BdpOso || (b.kind_level && row.BdpEsa != row.BdpOsa);
    // A failed step shows in the client's failure count (Scope::broken),
    // which ends the walk over the rows; the status adds nothing to it.
    if (sts == 'O')
        (void)(external ? correct_o_external(row, b.plan_kind)
                        : correct_o_internal(row, b.plan_kind));
    else
        (void)(external ? correct_um_external(row, b.plan_kind)
                        : correct_um_internal(row, b.plan_kind));
}

// The cursor delivers the rows that matched at open while the corrections
// delete and update rows of the same table.
void correct_status(const Scope& b, char sts) {
    const char status[2] = {sts, '\0'};
    int32_t rc = open_status(b, status);
    while (rc == 0 && !b.broken()) {
        PlanRow row{};
        rc = read_status(b, row);
        if (rc == 0) correct_row(b, sts, row);
    }
    close_status(b);
    if (!db::failed(rc)) return;
    const std::string operation =
        std::string(b.kind_level ? "Bdp_EsaStsEQ_Read(" : "Bdp_EsoStsEQ_Read(") + sts + ")";
    log_level_failure(operation.c_str(), rc, b);
}

bool delete_place_level(const Scope& b) {
    for (const char sts : {'O', 'U', 'M'}) {
        if (sts == 'M' && b.plan_kind != "NEU") break;
        correct_status(b, sts);
        if (b.broken()) return false;
    }
    int32_t rc = b.kind_level
                     ? delete_kind_generated_rows(b.plg, b.eso, b.esa, b.start_at, b.end_at)
                     : delete_place_generated_rows(b.plg, b.eso, b.start_at, b.end_at);
    if (db::failed(rc)) {
        log_level_failure(b.kind_level ? "Bdp_EsaNoSts_Del()" : "Bdp_EsoNoSts_Del()", rc, b);
        return false;
    }
    rc = b.kind_level ? delete_kind_staffing_sums(b.plg, b.eso, b.esa, b.start_at, b.end_at)
                      : delete_place_staffing_sums(b.plg, b.eso, b.start_at, b.end_at);
    if (db::failed(rc)) {
        log_level_failure(b.kind_level ? "Bsm_EsaDel()" : "Bsm_EsoDel()", rc, b);
        return false;
    }
    rc = b.kind_level ? delete_kind_proposals(b.plg, b.eso, b.esa, b.start_at, b.end_at)
                      : delete_place_proposals(b.plg, b.eso, b.start_at, b.end_at);
    if (db::failed(rc)) log_level_failure(b.kind_level ? "Bdk_EsaDel()" : "Bdk_EsoDel()", rc, b);
    return !db::failed(rc) && !b.broken();
}

}  // namespace

bool remove_plan_data(const PlanGroup& plg, std::string_view eso, std::string_view esa) {
    Scope b;
    b.plg = plg.PlgPlg;
    b.eso = eso;
    b.esa = esa;
    b.start_at = g_run_parameters.period_begin;
    b.end_at = g_run_parameters.period_end;
    b.plan_kind = g_run_parameters.plan_kind;
    b.kind_level = !b.eso.empty() && !b.esa.empty();
    return b.eso.empty() ? delete_plan_group_level(b) : delete_place_level(b);
}

int correct_o_external(const PlanRow& row, std::string_view plan_kind) {
    return correct(O_EXT, row, plan_kind);
}

int correct_o_internal(const PlanRow& row, std::string_view plan_kind) {
    return correct(O_INT, row, plan_kind);
}

int correct_um_external(const PlanRow& row, std::string_view plan_kind) {
    return correct(UM_EXT, row, plan_kind);
}

int correct_um_internal(const PlanRow& row, std::string_view plan_kind) {
    return correct(UM_INT, row, plan_kind);
}

}  // namespace staffomat
