#include "optim/umbesetzung.hpp"

#include <cstdio>
#include <string>
#include <string_view>

#include "db/calendar.hpp"
#include "db/client.hpp"
#include "db/person_assignments.hpp"
#include "db/plandata_cursors.hpp"
#include "db/proposals.hpp"
#include "db/requirements.hpp"
#include "frame/log.hpp"
#include "frame/memo_key.hpp"
#include "frame/random.hpp"
#include "plan/besetzsum.hpp"
#include "plan/error_numbers.hpp"
#include "plan/pnrsatz.hpp"
#include "plan/regeln.hpp"

namespace staffomat {

namespace {

using db::RC_NO_DATA;

SearchTrace g_trace;
LastProposal g_last;

// A staffing as the open-proposal check names it: person, place, kind, day
// and band start.
std::string staffing_key(std::string_view pnr, std::string_view eso, std::string_view esa,
                         std::string_view bdt, int32_t szv) {
    return memo_key({pnr, eso, esa, bdt}, {szv});
}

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
// `remembered`, when given, learns whether the memo now holds the proposal.
bool already_proposed(const BdpSatz& current, bool* remembered = nullptr) {
    const std::string key = staffing_key(current.BdpPnr, current.BdpEso, current.BdpEsa,
                                         current.BdpBdt, current.BdpSzv);
    OpenProposalMemo* memo = OpenProposalMemo::current();
    // With the day's staffings read, one without a proposal is free.
    const bool day_read = memo && memo->day_known(current.BdpBdt.view());
    const bool known_proposed = memo && memo->has(key);
    if (remembered) *remembered = known_proposed;
    if (known_proposed) return true;
    if (memo && (day_read || memo->known_free(key))) return false;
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
    if (memo) {
        if (anzahl > 0)
            memo->add(key);
        else
            memo->add_free(key);
        if (remembered) *remembered = anzahl > 0;
    }
    return anzahl > 0;
}

}  // namespace

int Fill_PnrBss(PnrSatz& p, BssSatz& target, const BsmSatz& under) {
    target = BssSatz{};
    target.BssPlg = under.BsmPlg;
    target.BssEso = under.BsmEso;
    target.BssEsa = under.BsmEsa;
    target.BssTtp = under.BsmTtp;
    target.BssVon = under.BsmSzv;
    target.BssAsw = under.BsmAsw;
    int32_t rc = Bss_PKeyRead(target);
    if (rc != 0)
        Log_Writef(
            "-Fehler: Fill_PnrBss()->Bss_PKeyRead() RC: %ld! PLG: %s ESO: %s ESA: %s "
            "UHRVON: %ld TTP: %s",
            static_cast<long>(rc), target.BssPlg.c_str(), target.BssEso.c_str(),
            target.BssEsa.c_str(), static_cast<long>(target.BssVon), target.BssTtp.c_str());
    p.Dat = under.BsmBdt;
    p.Plg = under.BsmPlg;
    rc = Komplett_PnrSatz(p);
    if (rc != 0)
        Log_Writef("-Fehler: Fill_PnrBss()->Komplett_PnrSatz() RC: %ld! PNR: %s DAT: %s",
                   static_cast<long>(rc), p.Pnr.c_str(), p.Dat.c_str());
    // A day without a valid rate keeps Wrt as it was; the read is not reported.
    if (!p.Sst.empty()) (void)Pss_Wrt_Read(p);
    rc = Ztg_AbzTag_Read(p);
    if (rc == 0) return 1;
    Log_Writef("-Fehler: Fill_PnrBss()->Ztg_AbzTag_Read() RC: %ld! PNR: %s DAT: %s",
               static_cast<long>(rc), p.Pnr.c_str(), p.Dat.c_str());
    if (p.Awp == AWP_EIGENE_ZEIT) return 1;
    p.Fnr = ERR_NO_WORKING_DAY;
    return 0;
}

const SearchTrace& search_trace() {
    return g_trace;
}
const LastProposal& last_proposal() {
    return g_last;
}

namespace {

// The proposal for the person's staffing, checked: false when the staffing
// has an open proposal already.
bool check_proposal(BdkSatz& bdk, PnrSatz& p, const BssSatz& target, const BdpSatz& current) {
    ++g_trace.proposals_attempted;
    fill_proposal(bdk, p, target, current);
    // The checks do not stop the proposal; they leave their number in Fnr.
    int32_t kind = 0;
    (void)Arbeitszeitrahmen_Pruefen(p, target.BssVon, target.BssBis, 2, kind);
    Regeln_Pruefen(p, target, 2);
    if (already_proposed(current)) return false;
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

// The open-proposal memo learns of a proposal that is stored.
void remember_proposal(const BdkSatz& bdk) {
    if (OpenProposalMemo* memo = OpenProposalMemo::current())
        memo->add(staffing_key(bdk.BdkPnr, bdk.BdkEso, bdk.BdkEsa, bdk.BdkBdt, bdk.BdkSzv));
}

// Writes the checked proposal: 1 when it is stored. With key_taken its key
// was just found stored: the next key is tried at once.
int write_proposal(BdkSatz& bdk, bool key_taken = false) {
    int32_t rc = key_taken ? db::RC_UNIQUE : Bdk_Insert(bdk);
    for (int i = 0; rc == db::RC_UNIQUE && i < key_tries; ++i) {
        note_sequence_shared();
        bdk.BdkKey = proposal_key(independent_draw);
        rc = Bdk_Insert(bdk);
    }
    if (rc == 0) {
        remember_proposal(bdk);
        if (ProposalCountMemo* counts = ProposalCountMemo::current()) counts->proposal_written(bdk);
        return 1;
    }
    log_failed_insert(rc, bdk);
    return 0;
}

}  // namespace

int Erstelle_Umbesetzungsvorschlag(PnrSatz& p, const BssSatz& target, const BdpSatz& current) {
    BdkSatz bdk;
    if (!check_proposal(bdk, p, target, current)) return 0;
    return write_proposal(bdk);
}

namespace {

// The band's candidates as the cursor gives them: every row is read before
// the first is checked, which changes nothing, since the cursor holds its
// rows from the open on.
Candidates read_candidates(const BsmSatz& over) {
    Candidates k;
    k.rc = Bdp_BszPnr_Open(over);
    while (k.rc == 0) {
        BdpSatz current;
        k.rc = Bdp_BszPnr_Read(current);
        if (k.rc == 0) k.rows.push_back(current);
    }
    Bdp_BszPnr_Close();
    k.proposed.assign(k.rows.size(), false);
    return k;
}

// One candidate: 1 when a proposal was written for it. `proposed` learns
// whether the candidate has an open proposal that the open-proposal memo holds.
int check_candidate(const BsmSatz& under, const BsmSatz& over, const BdpSatz& current,
                    bool& proposed) {
    // A staffing with an open proposal never gets a second one; asking first
    // spares the candidate's reads and checks on every restart of a phase.
    if (already_proposed(current, &proposed)) return 0;
    PnrSatz p;
    PnrSatz_Init(p, 1);
    p.Pnr = current.BdpPnr;
    BssSatz target;
    ++g_trace.candidates_prepared;
    // A failed read is logged inside; the candidate goes on with what was read.
    (void)Fill_PnrBss(p, target, under);
    if (p.Awp == AWP_EIGENE_ZEIT) return 0;
    BdkSatz bdk;
    if (!check_proposal(bdk, p, target, current)) return 0;
    // Both factors now count the open proposal: written with the proposal
    // where one statement takes all three rows, else after it.
    BsmSatz u = under;
    BsmSatz o = over;
    bool u_stored = false;
    bool o_stored = false;
    bool key_taken = false;
    if (Insert_BdkBsmPaar(bdk, u, o, u_stored, o_stored, key_taken)) {
        remember_proposal(bdk);
    } else {
        if (!write_proposal(bdk, key_taken)) return 0;
        Update_BsmPaar(u, o, u_stored, o_stored);
    }
    ++g_trace.proposals_written;
    g_last = {u, o, u_stored, o_stored};
    return 1;
}

// The candidates in their order until the first proposal; 1 then.
int check_candidates(const BsmSatz& under, const BsmSatz& over, Candidates& k) {
    for (std::size_t n = 0; n < k.rows.size(); ++n) {
        if (k.proposed[n]) continue;
        bool proposed = false;
        if (check_candidate(under, over, k.rows[n], proposed)) return 1;
        k.proposed[n] = proposed;
    }
    if (k.rc != 0 && k.rc != RC_NO_DATA)
        Log_Writef(
            "-Fehler: Prf_UebBsz_Pers()->Bdp_BszPnr_Read() RC: %ld! PLG: %s ESO: %s ESA: "
            "%s DAT: %s VON: %ld.",
            static_cast<long>(k.rc), over.BsmPlg.c_str(), over.BsmEso.c_str(), over.BsmEsa.c_str(),
            over.BsmBdt.c_str(), static_cast<long>(over.BsmSzv));
    return 0;
}

}  // namespace

int Prf_UebBsz_Pers(const Planparameter&, const BsmSatz& under, const BsmSatz& over, ErrSatz&) {
    if (CandidateMemo* memo = CandidateMemo::current())
        return check_candidates(under, over, memo->of(over));
    Candidates k = read_candidates(over);
    return check_candidates(under, over, k);
}

bool OpenProposalMemo::day_known(std::string_view day) {
    if (day_.empty() || day != day_) return false;
    if (day_state_ == DayState::unread) {
        std::vector<ProposedStaffing> staffings;
        day_state_ = Bdk_Verplant_Tag(day_, staffings) == 0 ? DayState::read : DayState::failed;
        for (const ProposedStaffing& s : staffings)
            add(staffing_key(s.pnr.view(), s.eso.view(), s.esa.view(), day_, s.szv));
    }
    return day_state_ == DayState::read;
}

Candidates& CandidateMemo::of(const BsmSatz& over) {
    std::string key =
        memo_key({over.BsmPlg, over.BsmEso, over.BsmEsa, over.BsmBdt}, {over.BsmSzv, over.BsmAsw});
    const auto found = bands_.find(key);
    if (found != bands_.end()) return found->second;
    Candidates k = read_candidates(over);
    if (k.rc == RC_NO_DATA) return bands_.emplace(std::move(key), std::move(k)).first->second;
    // A read that failed is tried again the next time, as before.
    failed_ = std::move(k);
    return failed_;
}

}  // namespace staffomat
