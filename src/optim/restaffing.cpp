#include "optim/restaffing.hpp"

#include "db/status.hpp"
#include "frame/log.hpp"
#include "frame/random.hpp"
#include "optim/candidate_reads.hpp"
#include "optim/optimisation_day.hpp"
#include "optim/proposal_writes.hpp"
#include "plan/person_day.hpp"
#include "plan/rule_checks.hpp"

namespace staffomat {

namespace {

// The checks of a proposal for the person's staffing into the target band.
// They do not stop the proposal; they leave their number in Fnr.
void run_checks(PersonDay& p, const Requirement& target, const PlanRow& current) {
    int32_t kind = 0;
    (void)check_working_time_frame(p, target.BssVon, target.BssBis, 2, kind);
    // The person's day as it would be after the move.
    check_rules(p, target, 2, &current);
}

// The proposal with its error number: false when the staffing has an open
// proposal already.
bool finish_proposal(Proposal& bdk, const PersonDay& p, const PlanRow& current,
                     OpenProposals* open) {
    if (already_proposed(current, open)) return false;
    bdk.BdkFnr = p.Fnr;
    // Two runs seeded alike (the same second, or the same STAFFOMAT_SEED)
    // draw the same keys. The clash is settled with keys from an independent
    // generator, so that the run's own sequence, and with it every later
    // plan and proposal, stays as it would be alone. After the first clash
    // every later key of the sequence is the other run's too: the run takes
    // independent keys from then on (its key is still drawn, so the sequence
    // moves on as before) instead of a failed insert for every proposal.
    if (sequence_shared()) bdk.BdkKey = proposal_key(independent_draw);
    return true;
}

// The proposal for the person's staffing, checked: false when the staffing
// has an open proposal already.
bool check_proposal(Proposal& bdk, PersonDay& p, const Requirement& target, const PlanRow& current,
                    OpenProposals* open) {
    fill_proposal(bdk, p, target, current);
    run_checks(p, target, current);
    return finish_proposal(bdk, p, current, open);
}

// The same where only a proposal whose checks all pass is made: the checks
// come first, and a flagged candidate draws no key. False for a flagged
// one too; `flagged` tells which.
bool check_clean_proposal(Proposal& bdk, PersonDay& p, const Requirement& target,
                          const PlanRow& current, OpenProposals* open, bool& flagged) {
    run_checks(p, target, current);
    flagged = p.Fnr != 0;
    if (flagged) return false;
    fill_proposal(bdk, p, target, current);
    return finish_proposal(bdk, p, current, open);
}

}  // namespace

int create_proposal(PersonDay& p, const Requirement& target, const PlanRow& current,
                    OptimisationDay* day) {
    Proposal bdk;
    if (!check_proposal(bdk, p, target, current, day ? &day->open_proposals : nullptr)) return 0;
    return write_proposal(bdk, day);
}

namespace {

// One candidate: the outcome says whether a proposal was written for it.
// `proposed` learns whether the candidate has an open proposal that the day holds.
void check_candidate(const StaffingSum& under, const StaffingSum& over, const PlanRow& current,
                     OptimisationDay* day, bool clean_only, SearchOutcome& out, bool& proposed) {
    OpenProposals* open = day ? &day->open_proposals : nullptr;
    // A staffing with an open proposal never gets a second one; asking first
    // spares the candidate's reads and checks on every restart of a phase.
    if (already_proposed(current, open, &proposed)) return;
    // Never twice into one band; the person may still go to another band.
    if (already_entering(current, under, open)) {
        out.passed_over = true;
        return;
    }
    PersonDay p;
    init_person_day(p, 1);
    p.Pnr = current.BdpPnr;
    Requirement target;
    out.prepared = true;
    // A failed read is logged inside; the candidate goes on with what was read.
    bool reported = false;
    (void)prepare_candidate(p, target, under, reported);
    if (reported) out.troubled = true;
    if (p.Awp == AWP_OWN_TIME) return;
    Proposal bdk;
    if (clean_only) {
        // A move whose checks failed once fails them again: the person's rows
        // do not change while the day is optimised. The candidate's reads
        // above still run, so that what they report is reported as often as
        // without the day; a check that saw a failed statement is not kept.
        if (day && day->flagged(current, under)) {
            out.passed_over = true;
            return;
        }
        const FailureWatch watch;
        bool flagged = false;
        const bool checked = check_clean_proposal(bdk, p, target, current, open, flagged);
        if (flagged) {
            if (day && !watch.failed()) day->flag(current, under);
            out.passed_over = true;
            return;
        }
        out.attempted = true;
        if (!checked) return;
    } else {
        out.attempted = true;
        if (!check_proposal(bdk, p, target, current, open)) return;
    }
    // Both factors now count the open proposal.
    SearchOutcome::Rewrite r{under, over};
    if (!write_proposal_and_sums(bdk, r, day)) return;
    out.proposal = true;
    out.rewrite = r;
}

// The candidates in their order until the first proposal.
void check_candidates(const StaffingSum& under, const StaffingSum& over, Candidates& k,
                      OptimisationDay* day, bool clean_only, SearchOutcome& out) {
    for (std::size_t n = 0; n < k.rows.size(); ++n) {
        if (k.proposed[n]) continue;
        bool proposed = false;
        check_candidate(under, over, k.rows[n], day, clean_only, out, proposed);
        if (out.proposal) return;
        k.proposed[n] = proposed;
    }
    if (db::failed(k.rc))
        log_writef(
            "-Fehler: Prf_UebBsz_Pers()->Bdp_BszPnr_Read() RC: %ld! PLG: %s ESO: %s ESA: "
            "%s DAT: %s VON: %ld.",
            static_cast<long>(k.rc), over.BsmPlg.c_str(), over.BsmEso.c_str(), over.BsmEsa.c_str(),
            over.BsmBdt.c_str(), static_cast<long>(over.BsmSzv));
}

}  // namespace

SearchOutcome check_over_band_persons(const RunParameters&, const StaffingSum& under,
                                      const StaffingSum& over, ErrorRow&, OptimisationDay* day,
                                      bool clean_only) {
    SearchOutcome out;
    if (day) {
        check_candidates(under, over, day->candidates.of(over), day, clean_only, out);
        return out;
    }
    Candidates k = read_candidates(over);
    check_candidates(under, over, k, day, clean_only, out);
    return out;
}

}  // namespace staffomat