/*
 * Hands finished rows to the database layer and reduces its codes to what the callers in the sums
 * act on. Single-row writes log the key of a failed row, while the pair writes stay silent because
 * the caller then repeats each row through write_sum_row.
 */
#include "plan/sum_writes.hpp"

#include "db/requirements.hpp"
#include "db/staffing_sums.hpp"
#include "db/status.hpp"
#include "frame/log.hpp"

namespace staffomat {

// Without a result for the caller: after a failed insert sum_band simply goes on to the next band.
void insert_sum_row(const StaffingSum& bsm) {
    const int32_t rc = insert_staffing_sum(bsm);
    if (rc != db::RC_OK)
        log_writef(
            "-Fehler: BesetzSum_Ermitteln->Bsm_Insert() RC: %ld! PLG: %s ESO: %s ESA: %s "
            "UHRVON: %ld BSZTYP: %ld",
            static_cast<long>(rc), bsm.BsmPlg.c_str(), bsm.BsmEso.c_str(), bsm.BsmEsa.c_str(),
            static_cast<long>(bsm.BsmSzv), static_cast<long>(bsm.BsmAsw));
}

bool write_sum_row(const StaffingSum& bsm) {
    const int32_t rc = update_staffing_sum(bsm);
    if (rc == db::RC_OK) return true;
    log_writef(
        "-Fehler: Update_BsmSatz()->Bsm_PKeyUpd() RC: %ld! PLG: %s ESO: %s ESA: %s "
        "UHRVON: %ld DAT: %s",
        static_cast<long>(rc), bsm.BsmPlg.c_str(), bsm.BsmEso.c_str(), bsm.BsmEsa.c_str(),
        static_cast<long>(bsm.BsmSzv), bsm.BsmBdt.c_str());
    return false;
}

bool write_sum_pair(const StaffingSum& under, const StaffingSum& over) {
    return update_staffing_sum_pair(under, over) == db::RC_OK;
}

bool proposal_with_pair_supported(const StaffingSum& under, const StaffingSum& over) {
    return can_insert_proposal_and_pair(under, over);
}

// The code is passed on whole, since store_proposal_with_pair must tell a taken key from a stored
// proposal whose pair changed nothing.
int32_t insert_proposal_with_pair(const Proposal& bdk, const StaffingSum& under,
                                  const StaffingSum& over) {
    return insert_proposal_and_pair(bdk, under, over);
}

void write_average(const Requirement& bss) {
    (void)write_requirement_mean(bss);
}

}  // namespace staffomat
