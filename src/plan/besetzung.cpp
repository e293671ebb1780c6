#include "plan/besetzung.hpp"

#include <algorithm>

#include "db/calendar.hpp"
#include "db/client.hpp"
#include "db/plandata.hpp"
#include "db/requirements.hpp"
#include "frame/log.hpp"
#include "frame/random.hpp"
#include "frame/zeit.hpp"
#include "plan/einsatzplan.hpp"
#include "plan/error_numbers.hpp"
#include "plan/fehler.hpp"
#include "plan/regeln.hpp"

namespace staffomat {

namespace {

constexpr int32_t MINUTES_PER_DAY = 1440;

// Position kind of a band a..b that is neither equal to nor excluded by the
// working time c..d.
int32_t position_kind(int32_t a, int32_t b, int32_t c, int32_t d) {
    const bool endet_danach =
        (b > d && d > c && b > a) || (b > d && d < c && b < a) || (b < d && d > c && b < a);
    if (a < c) return endet_danach ? 2 : (b == d ? 4 : 9);
    if (a == c) return endet_danach ? 3 : 6;
    return endet_danach ? 8 : (b == d ? 7 : 5);
}

// The requirement of staffing type 1 that the working time covers best.
struct BestRequirement {
    BssSatz bss;
    int32_t share = 0;
    int32_t kind = 0;
};

void staffing_write(PnrSatz& p, const BssSatz& bss, int32_t kind) {
    Regeln_Pruefen(p, bss, 1);
    // A band outside the working time outranks any rule number.
    if (band_reaches_outside(kind)) p.Fnr = ERR_OUTSIDE_WORKING_TIME;
    AddBesetzung(p, bss, g_ErrSatz);
    VorEnde_Setzen(p, bss);
}

void log_requirement_failure(const char* operation, int32_t rc, const PnrSatz& p) {
    Log_Writef(
        "-Fehler: Besetzung_Ermitteln->%s() RC: %ld! PLG: %s PNR: %s ESO: %s ESA: %s "
        "DAT: %s",
        operation, static_cast<long>(rc), p.Plg.c_str(), p.Pnr.c_str(), p.Eso.c_str(),
        p.Esa.c_str(), p.Dat.c_str());
}

// Handles one requirement read; true when it belongs to the person's working mode.
bool check_requirement(PnrSatz& p, const BssSatz& bss, BestRequirement& beste) {
    p.Fnr = 0;
    if (bss.BssAsw == ASW_EIGENE_ZEIT || bss.BssAsw == ASW_OHNE_FAKTOR || bss.BssAsw != p.Awp)
        return false;
    int32_t kind = 0;
    int32_t anteil = 0;
    if (Zeitlage_Pruefen(bss.BssVon, bss.BssBis, p.ArbVon, p.ArbBis, kind, anteil) != 1)
        return true;
    if (bss.BssAsw == ASW_JEDES_BAND) {
        staffing_write(p, bss, kind);
    } else if (bss.BssAsw == ASW_BESTER_ANTEIL && anteil > beste.share) {
        // Strictly greater: of equal shares the first one read stays.
        beste.bss = bss;
        beste.share = anteil;
        beste.kind = kind;
    }
    return true;
}

int32_t band_length(int32_t von, int32_t bis) {
    return bis > von ? bis - von : bis + MINUTES_PER_DAY - von;
}

// The share of one break v..w inside the band a..b (b already past midnight).
int32_t break_share(int32_t a, int32_t b, int32_t v, int32_t w) {
    if (w < v) w += MINUTES_PER_DAY;
    if (v <= a && w >= b) return b - a;
    if (v >= a && v <= b && w >= a && w <= b) return w - v;
    if (v < a && w > a && w < b) return w - a;
    if (v > a && v < b && w > b) return b - v;
    return 0;
}

// A band past midnight also holds the breaks of the small hours: a break of
// 02:00-02:45 counts in a band of 22:00-06:00 on the next day's clock. The two
// positions of the break never overlap, so their shares add up.
int32_t break_share_in_band(int32_t a, int32_t b, int32_t v, int32_t w) {
    int32_t anteil = break_share(a, b, v, w);
    if (b > MINUTES_PER_DAY) anteil += break_share(a, b, v + MINUTES_PER_DAY, w + MINUTES_PER_DAY);
    return anteil;
}

void set_calendar_fields(BdpSatz& bdp, const PnrSatz& p) {
    KalenderTagSatz k;
    k.Dtm = p.Dat;
    const int32_t rc = Read_KalenderTag(p.Plg, k);
    if (rc != 0) {
        Log_Writef("-Fehler: Fill_BdpSatz->Read_KalenderTag() RC: %ld! PLG: %s DAT: %s",
                   static_cast<long>(rc), p.Plg.c_str(), p.Dat.c_str());
        return;
    }
    bdp.BdpJhr = k.Jhr;
    bdp.BdpMon = k.Mon;
    bdp.BdpWoc = k.Wch;
    bdp.BdpTag = k.Wtg;
}

// The year the calendar week belongs to.
int32_t week_year(int32_t jahr, int32_t monat, int32_t woche) {
    if (monat == 12 && woche == 1) return jahr + 1;
    if (monat == 1 && woche > 51) return jahr - 1;
    return jahr;
}

void set_person_fields(BdpSatz& bdp, const PnrSatz& p) {
    bdp.BdpPnr = p.Pnr;
    bdp.BdpBdt = p.Dat;
    bdp.BdpZtv = p.ArbVon;
    bdp.BdpZtb = p.ArbBis;
    bdp.BdpAwp = p.Awp;
    bdp.BdpId1 = p.Id1;
    bdp.BdpId2 = p.Id2;
    bdp.BdpId3 = p.Id3;
    bdp.BdpId4 = p.Id4;
    bdp.BdpId5 = p.Id5;
    bdp.BdpId6 = p.Id6;
    bdp.BdpId7 = p.Id7;
    bdp.BdpId8 = p.Id8;
    bdp.BdpKst = p.Kst;
    bdp.BdpFc1 = p.Fc1;
    bdp.BdpFc2 = p.Fc2;
    bdp.BdpFc3 = p.Fc3;
    bdp.BdpPlg = p.Plg;
    bdp.BdpFnr = std::min(p.Fnr, ERR_ROW_RULE_FAILED);
    bdp.BdpTtp = p.Ptp;
}

void set_band_fields(BdpSatz& bdp, const BssSatz& bss, const PnrSatz& p) {
    bdp.BdpEso = bss.BssEso;
    bdp.BdpEsa = bss.BssEsa;
    bdp.BdpBsz = bss.BssBsz;
    bdp.BdpSzv = bss.BssVon;
    bdp.BdpSzb = bss.BssBis;
    bdp.BdpAsw = bss.BssAsw;
    bdp.BdpAkt = bss.BssVon;
    bdp.BdpAzt = Zeitanteil_Berechnen(bss.BssVon, bss.BssBis, p.ArbVon, p.ArbBis);
    bdp.BdpBzt = band_length(bss.BssVon, bss.BssBis);
    bdp.BdpPau = BdpPauZt_Ermitteln(bss.BssVon, bss.BssBis, p.Azt);
    bdp.BdpKos = Kosten_Berechnen(bdp.BdpBzt, p.Wrt);
}

}  // namespace

void Besetzung_Ermitteln(PnrSatz& p) {
    int32_t rc = Bss_BssTtp_Open(p.Plg, p.Eso, p.Esa, p.Ptp, p.Pnr, p.Dat);
    if (rc != 0) {
        log_requirement_failure("Bss_BssTtp_Open", rc, p);
        Bss_BssTtp_Close();
        return;
    }
    BestRequirement beste;
    BssSatz bss;
    rc = Bss_BssTtp_Read(bss);
    // No requirement for the day type at all is no fault of the person.
    bool passend = rc == db::RC_NO_DATA;
    while (rc == 0) {
        if (check_requirement(p, bss, beste)) passend = true;
        bss = BssSatz{};
        rc = Bss_BssTtp_Read(bss);
    }
    Bss_BssTtp_Close();
    if (rc != db::RC_NO_DATA) {
        log_requirement_failure("Bss_BssTtp_Read", rc, p);
        return;
    }
    if (beste.share > 0) staffing_write(p, beste.bss, beste.kind);
    if (!passend) Err_Write(p, ERR_NO_BAND_FOR_MODE, g_ErrSatz);
}

bool band_reaches_outside(int32_t kind) {
    return kind == 2 || kind == 3 || kind == 4 || kind == 8 || kind == 9;
}

int Zeitlage_Pruefen(int32_t a, int32_t b, int32_t c, int32_t d, int32_t& kind, int32_t& anteil) {
    kind = 0;
    anteil = 0;
    if (b > a && b <= c) return 0;
    if (a >= d && d > c) return 0;
    const int32_t e = c > d ? d + MINUTES_PER_DAY : d;
    const int32_t f = a > b ? b + MINUTES_PER_DAY : b;
    const int32_t anfang = std::max(a, c);
    const int32_t ende = std::min(f, e);
    const int32_t g = ende - anfang + (anfang >= ende ? MINUTES_PER_DAY : 0);
    const int32_t h = f - a + (f <= a ? MINUTES_PER_DAY : 0);
    // Whole percent, cut toward zero, without the rounding noise of a division in floating point.
    anteil = g * 100 / h;
    if (a == c && b == d) {
        kind = 1;
        return 1;
    }
    kind = position_kind(a, b, c, d);
    const int32_t halbe_laenge = h / 2;
    if (kind == 9) {
        const int32_t nach_beginn = f - c + (f <= c ? MINUTES_PER_DAY : 0);
        if (halbe_laenge > nach_beginn) return 0;
    } else if (kind == 8) {
        const int32_t vor_ende = e - a + (e <= a ? MINUTES_PER_DAY : 0);
        if (halbe_laenge > vor_ende) return 0;
    }
    return 1;
}

void AddBesetzung(PnrSatz& p, const BssSatz& bss, ErrSatz& err) {
    BdpSatz bdp;
    Fill_BdpSatz(bdp, bss, p, err.ErrErf);
    // A row with the same key (for instance a changed row written outside the
    // planner) is left as it stands.
    BdpSatz vorhanden = bdp;
    int32_t rc = Bdp_PKeyRead(vorhanden);
    if (rc == db::RC_NO_DATA) {
        rc = Bdp_Insert(bdp);
        if (rc != 0) {
            Log_Writef(
                "-Fehler: AddBesetzung()->Bdp_Insert() RC: %ld! PLG: %s ESO: %s ESA: %s "
                "PNR: %s DAT: %s UHRVON: %ld",
                static_cast<long>(rc), bdp.BdpPlg.c_str(), bdp.BdpEso.c_str(), bdp.BdpEsa.c_str(),
                bdp.BdpPnr.c_str(), bdp.BdpBdt.c_str(), static_cast<long>(bdp.BdpSzv));
        }
    } else if (rc != 0) {
        Log_Writef(
            "-Fehler: AddBesetzung()->Bdp_PKeyRead() RC: %ld! PLG: %s ESO: %s ESA: %s "
            "PNR: %s DAT: %s UHRVON: %ld",
            static_cast<long>(rc), bdp.BdpPlg.c_str(), bdp.BdpEso.c_str(), bdp.BdpEsa.c_str(),
            bdp.BdpPnr.c_str(), bdp.BdpBdt.c_str(), static_cast<long>(bdp.BdpSzv));
    }
    p.Akt = bdp.BdpAkt;
    // The row keeps at most ERR_ROW_RULE_FAILED; the error row names the exact rule.
    if (bdp.BdpFnr >= ERR_OUTSIDE_WORKING_TIME) Err_Write(bdp, p.Fnr, err);
}

void VorEnde_Setzen(PnrSatz& p, const BssSatz& bss) {
    Text<8> tag = p.Dat;
    // Outside the calendar the band ends on its own day (the helper returns the input).
    if (bss.BssBis <= bss.BssVon) (void)KalenderTag_Addieren(1, p.Dat, tag);
    std::string stempel = tag.str();
    stempel += Minuten_InUhrzeit(bss.BssBis).view();
    p.VorEnde = stempel;
}

void Fill_BdpSatz(BdpSatz& bdp, const BssSatz& bss, const PnrSatz& p, std::string_view erf) {
    bdp = BdpSatz{};
    set_person_fields(bdp, p);
    set_band_fields(bdp, bss, p);
    bdp.BdpSts = " ";
    bdp.BdpBnr = 1;
    bdp.BdpSta = 0;
    bdp.BdpErf = erf;
    set_calendar_fields(bdp, p);
    bdp.BdpJwc = week_year(bdp.BdpJhr, bdp.BdpMon, bdp.BdpWoc);
    bdp.BdpRnd = Zufall() % 100;
}

int32_t Zeitanteil_Berechnen(int32_t a, int32_t b, int32_t c, int32_t d) {
    if (c == d) return 0;
    const int32_t anfang = std::max(a, c);
    // A span whose from equals its to is a whole day, like a band of that
    // form (its length is 1440): it is handled as running over midnight.
    const bool a_ueber_mitternacht = b <= a;
    int32_t ende = 0;
    if (b == d) {
        ende = b;
    } else if (!a_ueber_mitternacht) {
        ende = d > c ? std::min(b, d) : b;
    } else {
        ende = d > c ? d : std::min(b, d);
    }
    if (ende < anfang) ende += MINUTES_PER_DAY;
    return ende - anfang;
}

int32_t BdpPauZt_Ermitteln(int32_t von, int32_t bis, std::string_view azt) {
    if (azt.empty()) return 0;
    if (bis < von) bis += MINUTES_PER_DAY;
    const Text<5> modell = azt;
    int32_t rc = Pse_PsmCur_Open(azt);
    if (rc != 0) {
        Log_Writef("-Fehler: BdpPauZt_Ermitteln->Pse_PsmCur_Open() RC: %ld! Azt: %s",
                   static_cast<long>(rc), modell.c_str());
        Pse_PsmCur_Close();
        return 0;
    }
    int32_t summe = 0;
    int32_t v = 0;
    int32_t w = 0;
    while ((rc = Pse_PsmCur_Read(v, w)) == 0) summe += break_share_in_band(von, bis, v, w);
    Pse_PsmCur_Close();
    if (rc != db::RC_NO_DATA) {
        Log_Writef("-Fehler: BdpPauZt_Ermitteln->Pse_PsmCur_Read() RC: %ld! Azt: %s",
                   static_cast<long>(rc), modell.c_str());
    }
    return summe;
}

}  // namespace staffomat
