#include "optim/umbesetzung.hpp"

#include <cstdio>
#include <string>

#include "db/calendar.hpp"
#include "db/client.hpp"
#include "db/person_assignments.hpp"
#include "db/plandata_cursors.hpp"
#include "db/proposals.hpp"
#include "db/requirements.hpp"
#include "frame/log.hpp"
#include "frame/random.hpp"
#include "optim/optimisation_day.hpp"
#include "plan/besetzsum.hpp"
#include "plan/error_numbers.hpp"
#include "plan/pnrsatz.hpp"
#include "plan/regeln.hpp"

namespace staffomat {

namespace {

using db::RC_NO_DATA;

// Tries of a fresh key after a clash with a proposal already stored.
constexpr int key_tries = 8;

// "OPTVS" and four draws of the generator, the one drawn last first; with
// values up to 32767 the key has at most 25 characters.
Text<32> proposal_key(int32_t (*draw)() = Zufall) {
    long z[4];
    for (long& v : z) v = draw();
    char key[64];
    std::snprintf(key, sizeof key, "OPTVS%ld%ld%ld%ld", z[3], z[2], z[1], z[0]);
    return Text<32>(key);
}

void fill_proposal(BdkSatz& bdk, const PnrSatz& p, const BssSatz& target, const BdpSatz& current) {
    bdk.BdkKey = proposal_key();
    bdk.BdkLfd = 1;
    bdk.BdkPnr = p.Pnr;
    bdk.BdkBdt = p.Dat;
    bdk.BdkZvo = p.Dat;
    bdk.BdkZbi = p.Dat;
    bdk.BdkEso = current.BdpEso;
    bdk.BdkEsa = current.BdpEsa;
    bdk.BdkSzv = current.BdpSzv;
    bdk.BdkSzb = current.BdpSzb;
    bdk.BdkBsz = current.BdpBsz;
    bdk.BdkAsw = current.BdpAsw;
    bdk.BdkAkt = current.BdpSzv;
    bdk.BdkTtp = p.Ttp;
    bdk.BdkOso = target.BssEso;
    bdk.BdkOsa = target.BssEsa;
    bdk.BdkOsv = target.BssVon;
    bdk.BdkOsb = target.BssBis;
    bdk.BdkOsz = target.BssBsz;
    bdk.BdkOsw = target.BssAsw;
    bdk.BdkPlg = p.Plg;
    bdk.BdkSts = "U";
    bdk.BdkSta = BDK_STA_OPTIMIERUNG;
    bdk.BdkErf = "OPTIMIERUNG";
}

void log_failed_insert(int32_t rc, const BdkSatz& b) {
    Log_Writef(
        "-Fehler: Erstelle_Umbesetzungsvorschlag()->Bdk_Insert() RC: %ld! PLG: %s PNR: %s "
        "DAT: %s\n    Von: ESO: %s ESA: %s VON: %ld KNZ: %s Art: %ld \n   Nach: ESO: %s "
        "ESA: %s VON: %ld KNZ: %s Art: %ld ",
        static_cast<long>(rc), b.BdkPlg.c_str(), b.BdkPnr.c_str(), b.BdkBdt.c_str(),
        b.BdkEso.c_str(), b.BdkEsa.c_str(), static_cast<long>(b.BdkSzv), b.BdkBsz.c_str(),
        static_cast<long>(b.BdkAsw), b.BdkOso.c_str(), b.BdkOsa.c_str(),
        static_cast<long>(b.BdkOsv), b.BdkOsz.c_str(), static_cast<long>(b.BdkOsw));
}

// Whether the staffing already has an open proposal. A check that fails
// counts as "has one": a second proposal for the same staffing must never be
// written, and the walk relies on it to come to an end.
// `remembered`, when given, learns whether `open` now holds the proposal.
bool already_proposed(const BdpSatz& current, OpenProposals* open, bool* remembered = nullptr) {
    const StaffingKey key = staffing_key(current);
    // With the day's staffings read, one without a proposal is free.
    const bool day_read = open && open->day_known(current.BdpBdt.view());
    const bool known_proposed = open && open->has(key);
    if (remembered) *remembered = known_proposed;
    if (known_proposed) return true;
    if (open && (day_read || open->known_free(key))) return false;
    int32_t anzahl = 0;
    const int32_t rc = Bdk_isPnrVerplant(current, anzahl);
    if (rc != 0 && rc != RC_NO_DATA) {
        Log_Writef(
            "-Fehler: Prf_UebBsz_Pers()->Bdk_isPnrVerplant() RC: %ld! PLG: %s PNR: %s ESO: "
            "%s ESA: %s DAT: %s VON: %ld.",
            static_cast<long>(rc), current.BdpPlg.c_str(), current.BdpPnr.c_str(),
            current.BdpEso.c_str(), current.BdpEsa.c_str(), current.BdpBdt.c_str(),
            static_cast<long>(current.BdpSzv));
        return true;
    }
    if (open) {
        if (anzahl > 0)
            open->add(key);
        else
            open->add_free(key);
        if (remembered) *remembered = anzahl > 0;
    }
    return anzahl > 0;
}

// Whether the person has an open proposal into the band already: a second
// one would move the person into one band twice (the two staffings of a
// split day). A count that fails counts as "has one", as above.
bool already_entering(const BdpSatz& current, const BsmSatz& band, OpenProposals* open) {
    if (open && open->day_known(band.BsmBdt.view()))
        return open->entered(entry_key(current.BdpPnr.view(), band));
    int32_t anzahl = 0;
    const int32_t rc = Bdk_isPnrImBand(current.BdpPnr.view(), band, anzahl);
    if (rc != 0 && rc != RC_NO_DATA) {
        Log_Writef(
            "-Fehler: Prf_UebBsz_Pers()->Bdk_isPnrImBand() RC: %ld! PLG: %s PNR: %s ESO: %s "
            "ESA: %s DAT: %s VON: %ld.",
            static_cast<long>(rc), band.BsmPlg.c_str(), current.BdpPnr.c_str(), band.BsmEso.c_str(),
            band.BsmEsa.c_str(), band.BsmBdt.c_str(), static_cast<long>(band.BsmSzv));
        return true;
    }
    return anzahl > 0;
}

// Fill_PnrBss; `reported` learns whether it wrote a log line.
int prepare_candidate(PnrSatz& p, BssSatz& target, const BsmSatz& under, bool& reported) {
    reported = false;
    target = BssSatz{};
    target.BssPlg = under.BsmPlg;
    target.BssEso = under.BsmEso;
    target.BssEsa = under.BsmEsa;
    target.BssTtp = under.BsmTtp;
    target.BssVon = under.BsmSzv;
    target.BssAsw = under.BsmAsw;
    int32_t rc = Bss_PKeyRead(target);
    if (rc != 0) {
        reported = true;
        Log_Writef(
            "-Fehler: Fill_PnrBss()->Bss_PKeyRead() RC: %ld! PLG: %s ESO: %s ESA: %s "
            "UHRVON: %ld TTP: %s",
            static_cast<long>(rc), target.BssPlg.c_str(), target.BssEso.c_str(),
            target.BssEsa.c_str(), static_cast<long>(target.BssVon), target.BssTtp.c_str());
    }
    p.Dat = under.BsmBdt;
    p.Plg = under.BsmPlg;
    rc = Komplett_PnrSatz(p);
    if (rc != 0) {
        reported = true;
        Log_Writef("-Fehler: Fill_PnrBss()->Komplett_PnrSatz() RC: %ld! PNR: %s DAT: %s",
                   static_cast<long>(rc), p.Pnr.c_str(), p.Dat.c_str());
    }
    // A day without a valid rate keeps Wrt as it was; the read is not reported.
    if (!p.Sst.empty()) (void)Pss_Wrt_Read(p);
    rc = Ztg_AbzTag_Read(p);
    if (rc == 0) return 1;
    reported = true;
    Log_Writef("-Fehler: Fill_PnrBss()->Ztg_AbzTag_Read() RC: %ld! PNR: %s DAT: %s",
               static_cast<long>(rc), p.Pnr.c_str(), p.Dat.c_str());
    if (p.Awp == AWP_EIGENE_ZEIT) return 1;
    p.Fnr = ERR_NO_WORKING_DAY;
    return 0;
}

}  // namespace

int Fill_PnrBss(PnrSatz& p, BssSatz& target, const BsmSatz& under) {
    bool reported = false;
    return prepare_candidate(p, target, under, reported);
}

namespace {

// The proposal for the person's staffing, checked: false when the staffing
// has an open proposal already.
// The checks of a proposal for the person's staffing into the target band.
// They do not stop the proposal; they leave their number in Fnr.
void run_checks(PnrSatz& p, const BssSatz& target, const BdpSatz& current) {
    int32_t kind = 0;
    (void)Arbeitszeitrahmen_Pruefen(p, target.BssVon, target.BssBis, 2, kind);
    // The person's day as it would be after the move.
    Regeln_Pruefen(p, target, 2, &current);
}

// The proposal with its error number: false when the staffing has an open
// proposal already.
bool finish_proposal(BdkSatz& bdk, const PnrSatz& p, const BdpSatz& current, OpenProposals* open) {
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
bool check_proposal(BdkSatz& bdk, PnrSatz& p, const BssSatz& target, const BdpSatz& current,
                    OpenProposals* open) {
    fill_proposal(bdk, p, target, current);
    run_checks(p, target, current);
    return finish_proposal(bdk, p, current, open);
}

// The same where only a proposal whose checks all pass is made: the checks
// come first, and a flagged candidate draws no key. False for a flagged
// one too; `flagged` tells which.
bool check_clean_proposal(BdkSatz& bdk, PnrSatz& p, const BssSatz& target, const BdpSatz& current,
                          OpenProposals* open, bool& flagged) {
    run_checks(p, target, current);
    flagged = p.Fnr != 0;
    if (flagged) return false;
    fill_proposal(bdk, p, target, current);
    return finish_proposal(bdk, p, current, open);
}

// Writes the checked proposal: 1 when it is stored, and then the day holds
// it. With key_taken its key was just found stored: the next key is tried
// at once.
int write_proposal(BdkSatz& bdk, OptimisationDay* day, bool key_taken = false) {
    int32_t rc = key_taken ? db::RC_UNIQUE : Bdk_Insert(bdk);
    for (int i = 0; rc == db::RC_UNIQUE && i < key_tries; ++i) {
        note_sequence_shared();
        bdk.BdkKey = proposal_key(independent_draw);
        rc = Bdk_Insert(bdk);
    }
    if (rc == 0) {
        if (day) day->apply(bdk);
        return 1;
    }
    log_failed_insert(rc, bdk);
    return 0;
}

}  // namespace

int Erstelle_Umbesetzungsvorschlag(PnrSatz& p, const BssSatz& target, const BdpSatz& current,
                                   OptimisationDay* day) {
    BdkSatz bdk;
    if (!check_proposal(bdk, p, target, current, day ? &day->open_proposals : nullptr)) return 0;
    return write_proposal(bdk, day);
}

namespace {

// The proposal and both staffing sums, with one statement where the
// database and the day's counts allow it; the day applies the proposal
// first, so that the sums count it. True when the proposal is stored.
bool write_proposal_and_sums(BdkSatz& bdk, SearchOutcome::Rewrite& r, OptimisationDay* day) {
    bool key_taken = false;
    if (day && pair_insert_possible(r.under, r.over, day->counts)) {
        day->apply(bdk);
        if (Insert_BdkBsmPaar(bdk, r.under, r.over, r.under_stored, r.over_stored, key_taken,
                              day->counts))
            return true;
        day->withdraw(bdk);
    }
    if (!write_proposal(bdk, day, key_taken)) return false;
    Update_BsmPaar(r.under, r.over, r.under_stored, r.over_stored, day ? &day->counts : nullptr);
    return true;
}

// One candidate: the outcome says whether a proposal was written for it.
// `proposed` learns whether the candidate has an open proposal that the day holds.
void check_candidate(const BsmSatz& under, const BsmSatz& over, const BdpSatz& current,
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
    // A move whose checks failed once fails them again: the person's rows
    // do not change while the day is optimised.
    if (clean_only && day && day->flagged(current, under)) {
        out.passed_over = true;
        return;
    }
    PnrSatz p;
    PnrSatz_Init(p, 1);
    p.Pnr = current.BdpPnr;
    BssSatz target;
    out.prepared = true;
    // A failed read is logged inside; the candidate goes on with what was read.
    bool reported = false;
    (void)prepare_candidate(p, target, under, reported);
    if (reported) out.troubled = true;
    if (p.Awp == AWP_EIGENE_ZEIT) return;
    BdkSatz bdk;
    if (clean_only) {
        bool flagged = false;
        const bool checked = check_clean_proposal(bdk, p, target, current, open, flagged);
        if (flagged) {
            if (day) day->flag(current, under);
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
void check_candidates(const BsmSatz& under, const BsmSatz& over, Candidates& k,
                      OptimisationDay* day, bool clean_only, SearchOutcome& out) {
    for (std::size_t n = 0; n < k.rows.size(); ++n) {
        if (k.proposed[n]) continue;
        bool proposed = false;
        check_candidate(under, over, k.rows[n], day, clean_only, out, proposed);
        if (out.proposal) return;
        k.proposed[n] = proposed;
    }
    if (k.rc != 0 && k.rc != RC_NO_DATA)
        Log_Writef(
            "-Fehler: Prf_UebBsz_Pers()->Bdp_BszPnr_Read() RC: %ld! PLG: %s ESO: %s ESA: "
            "%s DAT: %s VON: %ld.",
            static_cast<long>(k.rc), over.BsmPlg.c_str(), over.BsmEso.c_str(), over.BsmEsa.c_str(),
            over.BsmBdt.c_str(), static_cast<long>(over.BsmSzv));
}

}  // namespace

SearchOutcome Prf_UebBsz_Pers(const Planparameter&, const BsmSatz& under, const BsmSatz& over,
                              ErrSatz&, OptimisationDay* day, bool clean_only) {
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
