#include "plan/besetzsum.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "db/calendar.hpp"
#include "db/client.hpp"
#include "db/plandata_cursors.hpp"
#include "db/proposals.hpp"
#include "db/requirements.hpp"
#include "db/staffing_sums.hpp"
#include "frame/log.hpp"
#include "frame/planparameter.hpp"
#include "plan/einsatzplan.hpp"
#include "plan/error_numbers.hpp"
#include "plan/fehler.hpp"

namespace staffomat {

namespace {

// The counts and sums of a band, before Fill_BssInfo fills them again.
void clear_counts(BszSumSatz& sum) {
    sum.full_count = 0;
    sum.partial_count = 0;
    sum.total_count = 0;
    sum.whole_day_count = 0;
    sum.morning_count = 0;
    sum.afternoon_count = 0;
    sum.moved_count = 0;
    sum.cost_count = 0;
    std::fill(std::begin(sum.id_sum), std::end(sum.id_sum), 0);
    sum.free_cost = 0.0;
    sum.cost_without_m = 0.0;
}

// One requirement row of the day: count its plan data and store the sum.
void sum_band(const BssSatz& bss, const KalenderTagSatz& kal, BszSumSatz& sum) {
    sum.staffing_type = bss.BssAsw;
    sum.band_start = bss.BssVon;
    sum.band_end = bss.BssBis;
    clear_counts(sum);
    int32_t rc = Fill_BssInfo(sum);
    if (rc != db::RC_OK)
        Log_Writef(
            "-Fehler: BesetzSum_Ermitteln->Fill_BssInfo() RC: %ld! PLG: %s ESO: %s, "
            "ESA: %s PTP: %s",
            static_cast<long>(rc), sum.plan_group.c_str(), sum.place.c_str(), sum.kind.c_str(),
            sum.day_type.c_str());
    // Its error rows are its result; whether the band had any does not
    // change the sum.
    (void)Prf_BszKosten(sum, g_ErrSatz);
    BsmSatz bsm{};
    (void)BsmSatz_Init(bsm, bss, kal, sum);  // always 1
    rc = Bsm_Insert(bsm);
    if (rc != db::RC_OK)
        Log_Writef(
            "-Fehler: BesetzSum_Ermitteln->Bsm_Insert() RC: %ld! PLG: %s ESO: %s ESA: %s "
            "UHRVON: %ld BSZTYP: %ld",
            static_cast<long>(rc), bsm.BsmPlg.c_str(), bsm.BsmEso.c_str(), bsm.BsmEsa.c_str(),
            static_cast<long>(bsm.BsmSzv), static_cast<long>(bsm.BsmAsw));
}

// Every requirement row of the place, kind and plan day type of the day.
void sum_day(const KalenderTagSatz& kal, BszSumSatz& sum) {
    // Without person and date only the rows of the place itself come.
    int32_t rc = Bss_BssTtp_Open(sum.plan_group, sum.place, sum.kind, sum.day_type, "", "");
    BssSatz bss{};
    while (rc == db::RC_OK) {
        rc = Bss_BssTtp_Read(bss);
        if (rc == db::RC_OK) sum_band(bss, kal, sum);
    }
    Bss_BssTtp_Close();
    if (rc != db::RC_OK && rc != db::RC_NO_DATA)
        Log_Writef(
            "-Fehler: BesetzSum_Ermitteln->Bss_BssTtp_Read() RC: %ld! PLG: %s ESO: %s, "
            "ESA: %s PTP: %s",
            static_cast<long>(rc), sum.plan_group.c_str(), sum.place.c_str(), sum.kind.c_str(),
            sum.day_type.c_str());
}

// Required, minimum and maximum of the day: a day-specific value stands and
// widens the range; a weighted value is clamped into it, maximum first.
void set_required(BsmSatz& bsm, const BssSatz& bss, const KalenderTagSatz& kal, int32_t tagessoll) {
    bsm.BsmMin = bss.BssMin;
    bsm.BsmMax = bss.BssMax;
    if (tagessoll >= 0) {
        bsm.BsmSol = tagessoll;
        if (bsm.BsmSol > bsm.BsmMax) bsm.BsmMax = bsm.BsmSol;
        if (bsm.BsmSol < bsm.BsmMin) bsm.BsmMin = bsm.BsmSol;
    } else if (bss.BssKgw == 1) {
        // NOLINTNEXTLINE(bugprone-incorrect-roundings): the rule is x + 0.5 cut toward zero
        bsm.BsmSol = static_cast<int32_t>(static_cast<double>(bss.BssSol) * kal.Gwt / 100.0 + 0.5);
        if (bsm.BsmSol > bsm.BsmMax) bsm.BsmSol = bsm.BsmMax;
        if (bsm.BsmSol < bsm.BsmMin) bsm.BsmSol = bsm.BsmMin;
    } else {
        bsm.BsmSol = bss.BssSol;
    }
}

void take_sums(BsmSatz& bsm, const BszSumSatz& sum) {
    bsm.BsmIst = sum.total_count;
    bsm.BsmHtg = sum.whole_day_count;
    bsm.BsmHtv = sum.morning_count;
    bsm.BsmHtn = sum.afternoon_count;
    bsm.BsmKor = sum.moved_count;
    bsm.BsmKos = sum.free_cost;
    bsm.BsmKo2 = sum.cost_without_m;
}

void take_indicator_sums(BsmSatz& bsm, const BszSumSatz& sum) {
    bsm.BsmId1 = sum.id_sum[0];
    bsm.BsmId2 = sum.id_sum[1];
    bsm.BsmId3 = sum.id_sum[2];
    bsm.BsmId4 = sum.id_sum[3];
    bsm.BsmId5 = sum.id_sum[4];
    bsm.BsmId6 = sum.id_sum[5];
    bsm.BsmId7 = sum.id_sum[6];
    bsm.BsmId8 = sum.id_sum[7];
}

// Staffing types 3 and 4 are never under- or over-staffed for the optimisation.
bool has_factor(const BsmSatz& bsm) {
    return bsm.BsmAsw != ASW_EIGENE_ZEIT && bsm.BsmAsw != ASW_OHNE_FAKTOR;
}

// A bad requirement row (negative minimum or required value) must not
// divide by zero and end the run.
int32_t divisor(int32_t n) {
    return n > 0 ? n : 1;
}

// The average actual staffing of one requirement row over its window.
void compute_average(BssSatz& bss, std::string_view heute) {
    Text<8> beginn;
    // Outside the calendar the window starts today (the helper returns the input).
    (void)KalenderTag_Addieren(-(bss.BssAtg + 1), heute, beginn);
    BsmSatz bsm{};
    bsm.BsmBdt = beginn;
    bsm.BsmPlg = bss.BssPlg;
    bsm.BsmEso = bss.BssEso;
    bsm.BsmEsa = bss.BssEsa;
    bsm.BsmTtp = bss.BssTtp;
    bsm.BsmSzv = bss.BssVon;
    bsm.BsmAsw = bss.BssAsw;
    int32_t anzahl = 0;
    const int32_t rc = Bsm_SumRead(bsm, heute, anzahl);
    // Whole-day and morning codes count whole, only the afternoon codes half.
    if (rc == db::RC_OK && anzahl > 0)
        bss.BssMwt = (bsm.BsmIst - bsm.BsmHtg - (bsm.BsmHtv + 0.5 * bsm.BsmHtn)) / anzahl;
    // The average is a statistic for the planners and recomputed after every
    // planning; a failed write is not reported and keeps the old value.
    (void)Bss_Plg(bss);
}

}  // namespace

void BesetzSum_Ermitteln(const PgzSatz& pgz) {
    RequiredValuesMemo tagessoll(pgz.PgzPlg.view(), pgz.PgzEso.view(), pgz.PgzEsa.view(),
                                 g_Planparameter.Von.view(), g_Planparameter.Bis.view());
    Text<8> tag = g_Planparameter.Von;
    BszSumSatz sum{};
    sum.plan_group = pgz.PgzPlg;
    sum.place = pgz.PgzEso;
    sum.kind = pgz.PgzEsa;
    // A failed calendar read keeps the values of the day before.
    KalenderTagSatz kal{};
    while (tag.view() <= g_Planparameter.Bis.view()) {
        kal.Dtm = tag;
        const int32_t rc = Read_KalenderTag(pgz.PgzPlg, kal);
        if (rc != db::RC_OK)
            Log_Writef("-Fehler: BesetzSum_Ermitteln->Read_KalenderTag() RC: %ld! PLG: %s DAT: %s",
                       static_cast<long>(rc), pgz.PgzPlg.c_str(), tag.c_str());
        sum.date = tag;
        sum.day_type = kal.Ptp;
        sum_day(kal, sum);
        // The day does not advance past the calendar's last day: the loop ends there.
        const int32_t next = KalenderTag_Addieren(1, tag, tag);
        if (next == db::RC_OK) continue;
        if (next != db::RC_NO_DATA)
            Log_Writef(
                "-Fehler: BesetzSum_Ermitteln->KalenderTag_Addieren() RC: %ld! PLG: %s "
                "DAT: %s",
                static_cast<long>(next), pgz.PgzPlg.c_str(), tag.c_str());
        break;
    }
}

int BsmSatz_Init(BsmSatz& bsm, const BssSatz& bss, const KalenderTagSatz& kal,
                 const BszSumSatz& sum) {
    bsm.BsmBdt = kal.Dtm;
    bsm.BsmEso = bss.BssEso;
    bsm.BsmEsa = bss.BssEsa;
    bsm.BsmBsz = bss.BssBsz;
    bsm.BsmPlg = bss.BssPlg;
    bsm.BsmTtp = bss.BssTtp;
    bsm.BsmSzv = bss.BssVon;
    bsm.BsmSzb = bss.BssBis;
    bsm.BsmAsw = bss.BssAsw;
    bsm.BsmErf = "Quendal";
    int32_t tagessoll = -1;
    const int32_t rc = Bsa_ReadSoll(bsm, tagessoll);
    if (rc != db::RC_OK && rc != db::RC_NO_DATA)
        Log_Writef(
            "-Fehler: BsmSatz_Init()->Bsa_ReadSoll() RC: %ld! PLG: %s ESO: %s ESA: %s "
            "UHRVON: %ld DAT: %s BSASOLL: %ld",
            static_cast<long>(rc), bsm.BsmPlg.c_str(), bsm.BsmEso.c_str(), bsm.BsmEsa.c_str(),
            static_cast<long>(bsm.BsmSzv), bsm.BsmBdt.c_str(), static_cast<long>(tagessoll));
    set_required(bsm, bss, kal, tagessoll);
    take_sums(bsm, sum);
    take_indicator_sums(bsm, sum);
    bsm.BsmKng = 0;
    bsm.BsmFkt = 0;
    bsm.BsmOva = 0;
    bsm.BsmOve = 0;
    bsm.BsmSta = 1;
    bsm.BsmJhr = kal.Jhr;
    bsm.BsmMon = kal.Mon;
    bsm.BsmWoc = kal.Wch;
    bsm.BsmTag = kal.Wtg;
    bsm.BsmJwc = kal.WchJhr;
    // New sums need no proposal counts: the period's proposals were deleted
    // before planning.
    if (has_factor(bsm)) BsmFkt_Ermitteln(bsm);
    return 1;
}

namespace {

// The staffing the factor counts, plus one: a whole-day code takes a person
// out, half-day codes only in pairs; open proposals move persons.
int32_t counted_staffing(const BsmSatz& bsm) {
    return bsm.BsmIst + 1 - bsm.BsmHtg - std::min(bsm.BsmHtv, bsm.BsmHtn) + bsm.BsmOve - bsm.BsmOva;
}

}  // namespace

bool below_minimum(const BsmSatz& bsm) {
    return counted_staffing(bsm) < bsm.BsmMin + 1;
}

void BsmFkt_Ermitteln(BsmSatz& bsm) {
    const int32_t s = bsm.BsmSol + 1;
    const int32_t n = bsm.BsmMin + 1;
    const int32_t x = bsm.BsmMax + 1;
    const int32_t i = counted_staffing(bsm);
    if (i == s)
        bsm.BsmFkt = 0;
    else if (i < s)
        bsm.BsmFkt = i < n ? -100 - (n - i) * 100 / divisor(n) : -((s - i) * 100 / divisor(s));
    else
        // Above the maximum ranks before within it when over-staffed bands are offered.
        bsm.BsmFkt = i > x ? 190 : 90;
}

int checkOptimierungsVorschlaege(BsmSatz& bsm, BandCounts* kept) {
    int32_t verlassend = 0;
    int32_t kommend = 0;
    const int32_t rc = kept ? kept->proposals(bsm, verlassend, kommend)
                            : Count_OptVorschlaege(bsm, verlassend, kommend);
    if (rc != db::RC_OK) {
        Log_Writef(
            "-Fehler: checkOptimierungsVorschlaege()->Count_OptVorschlaege() RC: %ld! "
            "PLG: %s ESO: %s ESA: %s UHRVON: %ld DAT: %s",
            static_cast<long>(rc), bsm.BsmPlg.c_str(), bsm.BsmEso.c_str(), bsm.BsmEsa.c_str(),
            static_cast<long>(bsm.BsmSzv), bsm.BsmBdt.c_str());
        return 0;
    }
    bsm.BsmOva = verlassend;
    bsm.BsmOve = kommend;
    return 1;
}

namespace {

// The counts, sums, proposal counts and factor of a stored row as they are
// now, from `kept` where given.
void BsmSatz_Auffrischen(BsmSatz& bsm, BandCounts* kept = nullptr) {
    BszSumSatz sum{};
    sum.plan_group = bsm.BsmPlg;
    sum.place = bsm.BsmEso;
    sum.kind = bsm.BsmEsa;
    sum.date = bsm.BsmBdt;
    sum.day_type = bsm.BsmTtp;
    sum.band_start = bsm.BsmSzv;
    sum.band_end = bsm.BsmSzb;
    sum.staffing_type = bsm.BsmAsw;
    // The counts as far as they were filled; a failure is not reported
    // here, the update of the row reports its own.
    if (kept)
        (void)kept->plan_counts(sum);
    else
        (void)Fill_BssInfo(sum);
    // Required, minimum, maximum and the indicator sums stay as stored.
    take_sums(bsm, sum);
    if (has_factor(bsm)) {
        // A failed count is logged inside; the band keeps its stored counts.
        (void)checkOptimierungsVorschlaege(bsm, kept);
        BsmFkt_Ermitteln(bsm);
    }
}

int BsmSatz_Schreiben(const BsmSatz& bsm) {
    const int32_t rc = Bsm_PKeyUpd(bsm);
    if (rc == db::RC_OK) return 1;
    Log_Writef(
        "-Fehler: Update_BsmSatz()->Bsm_PKeyUpd() RC: %ld! PLG: %s ESO: %s ESA: %s "
        "UHRVON: %ld DAT: %s",
        static_cast<long>(rc), bsm.BsmPlg.c_str(), bsm.BsmEso.c_str(), bsm.BsmEsa.c_str(),
        static_cast<long>(bsm.BsmSzv), bsm.BsmBdt.c_str());
    return 0;
}

}  // namespace

int Update_BsmSatz(BsmSatz& bsm) {
    BsmSatz_Auffrischen(bsm);
    return BsmSatz_Schreiben(bsm);
}

void Update_BsmPaar(BsmSatz& under, BsmSatz& over, bool& under_stored, bool& over_stored,
                    BandCounts* kept) {
    // Without kept counts they are written one by one, which the pair must equal.
    if (!kept) {
        under_stored = Update_BsmSatz(under) == 1;
        over_stored = Update_BsmSatz(over) == 1;
        return;
    }
    // Neither row enters the other's values: its counts come from the plan
    // data and the proposals, never from the staffing sums.
    BsmSatz_Auffrischen(under, kept);
    BsmSatz_Auffrischen(over, kept);
    if (Bsm_PKeyUpdPaar(under, over) == db::RC_OK) {
        under_stored = over_stored = true;
        return;
    }
    // The pair changed nothing: each row as a single update writes it.
    under_stored = BsmSatz_Schreiben(under) == 1;
    over_stored = BsmSatz_Schreiben(over) == 1;
}

namespace {

// Whether the refresh of the row counts without asking the database for
// proposals: a proposal not yet stored would be missing from the answer.
bool counts_from_memory(BandCounts& counts, const BsmSatz& bsm) {
    return !has_factor(bsm) || counts.answers(bsm);
}

}  // namespace

bool pair_insert_possible(const BsmSatz& under, const BsmSatz& over, BandCounts& counts) {
    return Bdk_InsertBsmPaar_Moeglich(under, over) && counts_from_memory(counts, under) &&
           counts_from_memory(counts, over);
}

bool Insert_BdkBsmPaar(const BdkSatz& bdk, BsmSatz& under, BsmSatz& over, bool& under_stored,
                       bool& over_stored, bool& key_taken, BandCounts& counts) {
    key_taken = false;
    // The rows as they are once the proposal is stored.
    BsmSatz u = under;
    BsmSatz o = over;
    BsmSatz_Auffrischen(u, &counts);
    BsmSatz_Auffrischen(o, &counts);
    const int32_t rc = Bdk_InsertBsmPaar(bdk, u, o);
    if (rc != db::RC_OK && rc != db::RC_NO_DATA) {
        // The update of the staffing sums changes no key: a clash is the proposal's.
        key_taken = rc == db::RC_UNIQUE;
        return false;
    }
    under = u;
    over = o;
    if (rc == db::RC_OK) {
        under_stored = over_stored = true;
        return true;
    }
    // The proposal is stored, the pair changed nothing.
    under_stored = BsmSatz_Schreiben(under) == 1;
    over_stored = BsmSatz_Schreiben(over) == 1;
    return true;
}

int BssMwt_Ermitteln(std::string_view plg, std::string_view heute) {
    const std::string gruppe(plg);
    int32_t rc = Bss_PlgC_Open(gruppe);
    while (rc == db::RC_OK) {
        BssSatz bss{};
        rc = Bss_PlgC_Read(bss);
        if (rc == db::RC_OK) compute_average(bss, heute);
    }
    Bss_PlgC_Close();
    if (rc != db::RC_OK && rc != db::RC_NO_DATA)
        Log_Writef("-Fehler: BssMwt_Ermitteln->Bss_PlgC_Read() RC: %ld! PLG: %s",
                   static_cast<long>(rc), gruppe.c_str());
    return 1;
}

int Prf_BszKosten(const BszSumSatz& sum, ErrSatz& err) {
    // Either every staffed person of the band has a cost or none has.
    if (sum.cost_count == 0 || sum.cost_count == sum.total_count) return 1;
    int32_t rc = Bdp_BszPnrNoKos_Open(sum);
    while (rc == db::RC_OK) {
        BdpSatz bdp{};
        rc = Bdp_BszPnrNoKos_Read(bdp);
        if (rc == db::RC_OK) Err_Write(bdp, ERR_NO_COST, err);
    }
    Bdp_BszPnrNoKos_Close();
    if (rc != db::RC_OK && rc != db::RC_NO_DATA)
        Log_Writef(
            "-Fehler: Prf_BszKosten->Bdp_BszPnrNoKos_Read() RC: %ld! PLG: %s ESO: %s "
            "ESA: %s DAT: %s UHRVON: %ld",
            static_cast<long>(rc), sum.plan_group.c_str(), sum.place.c_str(), sum.kind.c_str(),
            sum.date.c_str(), static_cast<long>(sum.band_start));
    return 0;
}

int32_t BandCounts::plan_counts(BszSumSatz& sum) {
    SumKey k = sum_key(sum);
    const auto found = sums_.find(k);
    if (found != sums_.end()) {
        sum = found->second;
        return db::RC_OK;
    }
    const int32_t rc = Fill_BssInfo(sum);
    if (rc == db::RC_OK) sums_.emplace(std::move(k), sum);
    return rc;
}

BandCounts::SumKey BandCounts::sum_key(const BszSumSatz& sum) {
    return {sum.plan_group.str(), sum.place.str(),   sum.kind.str(), sum.date.str(),
            sum.day_type.str(),   sum.staffing_type, sum.band_start, sum.band_end};
}

bool BandCounts::day_read(std::string_view day) {
    const auto found = days_.find(day);
    if (found != days_.end()) return found->second;
    std::vector<BandProposals> leaving, entering;
    const bool ok = Count_OptVorschlaege_Tag(day, leaving, entering) == db::RC_OK;
    if (ok) {
        const std::string d(day);
        for (const BandProposals& b : leaving)
            counts_[{d, b.eso.str(), b.esa.str(), b.szv, b.asw}].leaving += b.count;
        for (const BandProposals& b : entering)
            counts_[{d, b.eso.str(), b.esa.str(), b.szv, b.asw}].entering += b.count;
    }
    days_.emplace(std::string(day), ok);
    return ok;
}

namespace {

// An empty text binds as NULL and the database counts nothing for it; such
// a band is asked as it is.
bool comparable(const BsmSatz& bsm) {
    return !bsm.BsmBdt.empty() && !bsm.BsmEso.empty() && !bsm.BsmEsa.empty();
}

}  // namespace

bool BandCounts::answers(const BsmSatz& bsm) {
    return comparable(bsm) && day_read(bsm.BsmBdt.view());
}

int32_t BandCounts::proposals(const BsmSatz& bsm, int32_t& leaving, int32_t& entering) {
    const BandKey k{bsm.BsmBdt.str(), bsm.BsmEso.str(), bsm.BsmEsa.str(), bsm.BsmSzv, bsm.BsmAsw};
    const bool comparable = staffomat::comparable(bsm);
    const bool whole_day = comparable && day_read(bsm.BsmBdt.view());
    const auto found = comparable ? counts_.find(k) : counts_.end();
    if (found != counts_.end() || whole_day) {
        // A band of a read day without an entry has no proposals.
        leaving = found != counts_.end() ? found->second.leaving : 0;
        entering = found != counts_.end() ? found->second.entering : 0;
        return db::RC_OK;
    }
    int32_t first = db::RC_OK;
    const int32_t rc = Count_OptVorschlaege(bsm, leaving, entering, &first);
    // Kept only when both counts were read: a failed one is asked again.
    if (comparable && rc == db::RC_OK && first == db::RC_OK)
        counts_.emplace(k, Counts{leaving, entering});
    return rc;
}

void BandCounts::count_side(const BandKey& band, int32_t Counts::*side, int32_t by) {
    // Stored empty texts are NULL: no count ever takes them.
    if (band.day.empty() || band.place.empty() || band.kind.empty()) return;
    const auto found = counts_.find(band);
    if (found != counts_.end()) {
        found->second.*side += by;
        return;
    }
    const auto read = days_.find(band.day);
    if (read != days_.end() && read->second) counts_[band].*side += by;
}

void BandCounts::count_proposal(const BdkSatz& bdk, int32_t by) {
    // The rows the counts take: open proposals of the optimisation.
    if (!(bdk.BdkLfd < BDK_LFD_STEUERUNG && bdk.BdkSta == BDK_STA_OPTIMIERUNG &&
          bdk.BdkErf.view() == "OPTIMIERUNG"))
        return;
    count_side({bdk.BdkBdt.str(), bdk.BdkEso.str(), bdk.BdkEsa.str(), bdk.BdkSzv, bdk.BdkAsw},
               &Counts::leaving, by);
    count_side({bdk.BdkBdt.str(), bdk.BdkOso.str(), bdk.BdkOsa.str(), bdk.BdkOsv, bdk.BdkOsw},
               &Counts::entering, by);
}

void BandCounts::proposal_written(const BdkSatz& bdk) {
    count_proposal(bdk, 1);
}

void BandCounts::proposal_withdrawn(const BdkSatz& bdk) {
    count_proposal(bdk, -1);
}

}  // namespace staffomat
