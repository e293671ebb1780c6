#include "optim/proposal_writes.hpp"

#include <cstdio>

#include "db/proposals.hpp"
#include "db/status.hpp"
#include "frame/log.hpp"
#include "frame/random.hpp"
#include "optim/optimisation_day.hpp"
#include "plan/sums.hpp"

namespace staffomat {

namespace {

// Tries of a fresh key after a clash with a proposal already stored.
constexpr int key_tries = 8;

}  // namespace

// "OPTVS" and four draws of the generator, the one drawn last first; with
// values up to 32767 the key has at most 25 characters.
Text<32> proposal_key(int32_t (*draw)()) {
    long z[4];
    for (long& v : z) v = draw();
    char key[64];
    std::snprintf(key, sizeof key, "OPTVS%ld%ld%ld%ld", z[3], z[2], z[1], z[0]);
    return Text<32>(key);
}

void fill_proposal(Proposal& bdk, const PersonDay& p, const Requirement& target,
                   const PlanRow& current) {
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
    bdk.BdkSta = BDK_STA_OPTIMISATION;
    bdk.BdkErf = "OPTIMIERUNG";
}

namespace {

void log_failed_insert(int32_t rc, const Proposal& b) {
    log_writef(
        "-Fehler: Erstelle_Umbesetzungsvorschlag()->Bdk_Insert() RC: %ld! PLG: %s PNR: %s "
        "DAT: %s\n    Von: ESO: %s ESA: %s VON: %ld KNZ: %s Art: %ld \n   Nach: ESO: %s "
        "ESA: %s VON: %ld KNZ: %s Art: %ld ",
        static_cast<long>(rc), b.BdkPlg.c_str(), b.BdkPnr.c_str(), b.BdkBdt.c_str(),
        b.BdkEso.c_str(), b.BdkEsa.c_str(), static_cast<long>(b.BdkSzv), b.BdkBsz.c_str(),
        static_cast<long>(b.BdkAsw), b.BdkOso.c_str(), b.BdkOsa.c_str(),
        static_cast<long>(b.BdkOsv), b.BdkOsz.c_str(), static_cast<long>(b.BdkOsw));
}

}  // namespace

// Writes the checked proposal: 1 when it is stored, and then the day holds
// it. With key_taken its key was just found stored: the next key is tried
// at once.
int write_proposal(Proposal& bdk, OptimisationDay* day, bool key_taken) {
    int32_t rc = key_taken ? db::RC_UNIQUE : insert_proposal(bdk);
    for (int i = 0; rc == db::RC_UNIQUE && i < key_tries; ++i) {
        note_sequence_shared();
        bdk.BdkKey = proposal_key(independent_draw);
        rc = insert_proposal(bdk);
    }
    if (rc == 0) {
        if (day) day->apply(bdk);
        return 1;
    }
    log_failed_insert(rc, bdk);
    return 0;
}

// The proposal and both staffing sums, with one statement where the
// database and the day's counts allow it; the day applies the proposal
// first, so that the sums count it. True when the proposal is stored.
bool write_proposal_and_sums(Proposal& bdk, SearchOutcome::Rewrite& r, OptimisationDay* day) {
    bool key_taken = false;
    if (day && pair_insert_possible(r.under, r.over, day->counts)) {
        day->apply(bdk);
        if (store_proposal_with_pair(bdk, r.under, r.over, r.under_stored, r.over_stored, key_taken,
                                     day->counts))
            return true;
        day->withdraw(bdk);
    }
    if (!write_proposal(bdk, day, key_taken)) return false;
    update_sum_pair(r.under, r.over, r.under_stored, r.over_stored, day ? &day->counts : nullptr);
    return true;
}

}  // namespace staffomat
