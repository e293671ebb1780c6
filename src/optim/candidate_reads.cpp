#include "optim/candidate_reads.hpp"

#include "db/calendar.hpp"
#include "db/client.hpp"
#include "db/person_assignments.hpp"
#include "db/proposals.hpp"
#include "db/requirements.hpp"
#include "db/status.hpp"
#include "frame/log.hpp"
#include "optim/optimisation_day.hpp"
#include "plan/error_numbers.hpp"
#include "plan/person_day.hpp"

namespace staffomat {

// Whether the staffing already has an open proposal. A check that fails
// counts as "has one": a second proposal for the same staffing must never be
// written, and the walk relies on it to come to an end.
// `remembered`, when given, learns whether `open` now holds the proposal.
bool already_proposed(const PlanRow& current, OpenProposals* open, bool* remembered) {
    const StaffingKey key = staffing_key(current);
    // With the day's staffings read, one without a proposal is free.
    const bool day_read = open && open->day_known(current.BdpBdt.view());
    const bool known_proposed = open && open->has(key);
    if (remembered) *remembered = known_proposed;
    if (known_proposed) return true;
    if (open && (day_read || open->known_free(key))) return false;
    int32_t how_many = 0;
    const int32_t rc = count_proposals_of_row(current, how_many);
    if (db::failed(rc)) {
        log_writef(
            "-Fehler: Prf_UebBsz_Pers()->Bdk_isPnrVerplant() RC: %ld! PLG: %s PNR: %s ESO: "
            "%s ESA: %s DAT: %s VON: %ld.",
            static_cast<long>(rc), current.BdpPlg.c_str(), current.BdpPnr.c_str(),
            current.BdpEso.c_str(), current.BdpEsa.c_str(), current.BdpBdt.c_str(),
            static_cast<long>(current.BdpSzv));
        return true;
    }
    if (open) {
        if (how_many > 0)
            open->add(key);
        else
            open->add_free(key);
        if (remembered) *remembered = how_many > 0;
    }
    return how_many > 0;
}

// Whether the person has an open proposal into the band already: a second
// one would move the person into one band twice (the two staffings of a
// split day). A count that fails counts as "has one", as above.
bool already_entering(const PlanRow& current, const StaffingSum& band, OpenProposals* open) {
    if (open && open->day_known(band.BsmBdt.view()))
        return open->entered(entry_key(current.BdpPnr.view(), band));
    int32_t how_many = 0;
    const int32_t rc = count_proposals_into_band(current.BdpPnr.view(), band, how_many);
    if (db::failed(rc)) {
        log_writef(
            "-Fehler: Prf_UebBsz_Pers()->Bdk_isPnrImBand() RC: %ld! PLG: %s PNR: %s ESO: %s "
            "ESA: %s DAT: %s VON: %ld.",
            static_cast<long>(rc), band.BsmPlg.c_str(), current.BdpPnr.c_str(), band.BsmEso.c_str(),
            band.BsmEsa.c_str(), band.BsmBdt.c_str(), static_cast<long>(band.BsmSzv));
        return true;
    }
    return how_many > 0;
}

// fill_candidate; `reported` learns whether it wrote a log line.
int prepare_candidate(PersonDay& p, Requirement& target, const StaffingSum& under, bool& reported) {
    reported = false;
    target = Requirement{};
    target.BssPlg = under.BsmPlg;
    target.BssEso = under.BsmEso;
    target.BssEsa = under.BsmEsa;
    target.BssTtp = under.BsmTtp;
    target.BssVon = under.BsmSzv;
    target.BssAsw = under.BsmAsw;
    int32_t rc = read_requirement(target);
    if (rc != 0) {
        reported = true;
        log_writef(
            "-Fehler: Fill_PnrBss()->Bss_PKeyRead() RC: %ld! PLG: %s ESO: %s ESA: %s "
            "UHRVON: %ld TTP: %s",
            static_cast<long>(rc), target.BssPlg.c_str(), target.BssEso.c_str(),
            target.BssEsa.c_str(), static_cast<long>(target.BssVon), target.BssTtp.c_str());
    }
    p.Dat = under.BsmBdt;
    p.Plg = under.BsmPlg;
    rc = complete_person_day(p);
    if (rc != 0) {
        reported = true;
        log_writef("-Fehler: Fill_PnrBss()->Komplett_PnrSatz() RC: %ld! PNR: %s DAT: %s",
                   static_cast<long>(rc), p.Pnr.c_str(), p.Dat.c_str());
    }
    // A day without a valid rate keeps Wrt as it was; the read is not reported.
    if (!p.Sst.empty()) (void)fill_cost_rate(p);
    rc = read_working_time(p);
    if (rc == 0) return 1;
    reported = true;
    log_writef("-Fehler: Fill_PnrBss()->Ztg_AbzTag_Read() RC: %ld! PNR: %s DAT: %s",
               static_cast<long>(rc), p.Pnr.c_str(), p.Dat.c_str());
    if (p.Awp == AWP_OWN_TIME) return 1;
    p.Fnr = ERR_NO_WORKING_DAY;
    return 0;
}

int fill_candidate(PersonDay& p, Requirement& target, const StaffingSum& under) {
    bool reported = false;
    return prepare_candidate(p, target, under, reported);
}

FailureWatch::FailureWatch() : start_(db::failed_operation_count()) {}

bool FailureWatch::failed() const {
    return db::failed_operation_count() != start_;
}

}  // namespace staffomat
