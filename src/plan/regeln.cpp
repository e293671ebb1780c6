#include "plan/regeln.hpp"

#include <string>
#include <vector>

#include "db/calendar.hpp"
#include "db/client.hpp"
#include "db/person_assignments.hpp"
#include "db/plandata_cursors.hpp"
#include "db/structure.hpp"
#include "frame/log.hpp"
#include "frame/reference_mode.hpp"
#include "frame/zeit.hpp"
#include "plan/besetzung.hpp"
#include "plan/error_numbers.hpp"

namespace staffomat {

namespace {

constexpr int32_t MAX_SPANS = 20;
constexpr const char* NO_CODE = "   ";

struct Span {
    int32_t von = 0;
    int32_t bis = 0;
};

// The band under check; working mode 3 staffings carry their own times.
Span band_of(const PnrSatz& p, const BssSatz& bss) {
    if (bss.BssAsw == ASW_EIGENE_ZEIT) return {p.Aw3Von, p.Aw3Bis};
    return {bss.BssVon, bss.BssBis};
}

Span working_time_of(const PnrSatz& p) {
    if (p.Awp == AWP_EIGENE_ZEIT) return {p.Aw3Von, p.Aw3Bis};
    return {p.ArbVon, p.ArbBis};
}

Text<14> stamp_at(std::string_view tag, int32_t minuten) {
    std::string s(tag);
    s += Minuten_InUhrzeit(minuten).view();
    return Text<14>(s);
}

// The calendar's next day of the few days one check looks at, each read
// once per check (in the reference mode every time).
class NextDays {
  public:
    Text<8> after(std::string_view tag) {
        // Outside the calendar the next day is the day itself (the helper returns the input).
        if (reference_mode()) {
            Text<8> next;
            (void)KalenderTag_Addieren(1, tag, next);
            return next;
        }
        for (const auto& e : known_)
            if (e.day == tag) return e.next;
        Entry e;
        e.day = tag;
        (void)KalenderTag_Addieren(1, tag, e.next);
        known_.push_back(e);
        return e.next;
    }

  private:
    struct Entry {
        Text<8> day;
        Text<8> next;
    };
    std::vector<Entry> known_;
};

// Start and end stamps of a span on a day; it ends on the next day when it
// starts later than it ends.
struct Stamps {
    Text<14> start;
    Text<14> end;
};

Stamps stamps_of(std::string_view tag, Span s, NextDays& next_days) {
    Stamps st;
    st.start = stamp_at(tag, s.von);
    const Text<8> endtag = s.von > s.bis ? next_days.after(tag) : Text<8>(tag);
    st.end = stamp_at(endtag, s.bis);
    return st;
}

void log_person(const char* where, int32_t rc, const PnrSatz& p) {
    Log_Writef("-Fehler: %s() RC: %ld! PNR: %s DAT: %s", where, static_cast<long>(rc),
               p.Pnr.c_str(), p.Dat.c_str());
}

// A row of the neighbouring days: its span (moved rows of working mode 3
// keep it in the other-side fields) against the staffing S..E.
void check_neighbour(PnrSatz& p, const BdpSatz& row, const Stamps& neu, NextDays& next_days) {
    const bool aw3 = row.BdpAwp == AWP_EIGENE_ZEIT && row.BdpAsw == ASW_EIGENE_ZEIT;
    const Span s = aw3 ? Span{row.BdpOsv, row.BdpOsb} : Span{row.BdpSzv, row.BdpSzb};
    const Stamps r = stamps_of(row.BdpBdt, s, next_days);
    if (neu.end > r.start && r.end > neu.start) p.Mehrfach = 1;
    if (neu.start >= r.end) p.VorEnde = r.end;
    if (r.start >= neu.end) p.NchBeginn = r.start;
}

void read_neighbours(PnrSatz& p, const Stamps& neu, NextDays& next_days) {
    int32_t rc = Bdp_VorNchBsz_Open(p);
    if (rc != 0) {
        log_person("Prefix_IndikatorPrf->Bdp_VorNchBsz_Open", rc, p);
        Bdp_VorNchBsz_Close();
        return;
    }
    BdpSatz row;
    while ((rc = Bdp_VorNchBsz_Read(row)) == 0) {
        check_neighbour(p, row, neu, next_days);
        row = BdpSatz{};
    }
    if (rc != db::RC_NO_DATA) log_person("Prefix_IndikatorPrf->Bdp_VorNchBsz_Read", rc, p);
    Bdp_VorNchBsz_Close();
}

// A span of the day's union with its stamps.
struct DaySpan {
    Span span;
    Stamps stamps;
};

// The day's staffings in the cursor's order with the working time N put
// before the first row that starts later.
std::vector<DaySpan> day_spans(const PnrSatz& p, const DaySpan& n, NextDays& next_days) {
    std::vector<DaySpan> liste;
    liste.reserve(MAX_SPANS);
    bool n_drin = false;
    int32_t rc = Bdp_PnrDat_Open(p.Pnr, p.Dat);
    if (rc != 0) {
        log_person("TagArbZt_Neu->Bdp_PnrDat_Open", rc, p);
    } else {
        int32_t von_davor = 0;
        BdpSatz row;
        while ((rc = Bdp_PnrDat_Read(row)) == 0) {
            const Span s = row.BdpAsw == ASW_EIGENE_ZEIT ? Span{row.BdpOsv, row.BdpOsb}
                                                         : Span{row.BdpSzv, row.BdpSzb};
            if (!n_drin && liste.size() < MAX_SPANS && s.von > n.span.von &&
                n.span.von >= von_davor) {
                liste.push_back(n);
                n_drin = true;
            }
            if (liste.size() < MAX_SPANS)
                liste.push_back({s, stamps_of(p.Dat.view(), s, next_days)});
            von_davor = s.von;
            row = BdpSatz{};
        }
        if (rc != db::RC_NO_DATA) log_person("TagArbZt_Neu->Bdp_PnrDat_Read", rc, p);
    }
    Bdp_PnrDat_Close();
    if (!n_drin && liste.size() < MAX_SPANS) liste.push_back(n);
    return liste;
}

// Minutes between the times of day of two stamps (the digits after the day).
int32_t stamp_length(const Stamps& s) {
    const int32_t von = Uhrzeit_InMinuten(s.start.view().size() > 8 ? s.start.c_str() + 8 : "");
    const int32_t bis = Uhrzeit_InMinuten(s.end.view().size() > 8 ? s.end.c_str() + 8 : "");
    return Zeitanteil_Berechnen(von, bis, von, bis);
}

int32_t union_minutes(const std::vector<DaySpan>& liste) {
    int32_t summe = 0;
    Stamps aktuell;
    for (const auto& s : liste) {
        if (s.stamps.start >= aktuell.end) {
            summe += stamp_length(aktuell);
            aktuell = s.stamps;
        } else if (s.stamps.end > aktuell.end) {
            aktuell.end = s.stamps.end;
        }
    }
    return summe + stamp_length(aktuell);
}

// The replacement models of the day's model, until one fits the band; a
// person for whom none fits keeps the last one read.
bool replacement_model_fits(PnrSatz& p, int32_t von, int32_t bis, int32_t& kind) {
    int32_t rc = Ers_AzeCur_Open(p.Pnr, p.Dat);
    if (rc != 0) {
        log_person("Arbeitszeitrahmen_Pruefen->Ers_AzeCur_Open", rc, p);
        Ers_AzeCur_Close();
        return false;
    }
    bool passt = false;
    int32_t anteil = 0;
    while (!passt && (rc = Ers_AzeCur_Read(p)) == 0) {
        if (Zeitlage_Pruefen(von, bis, p.ArbVon, p.ArbBis, kind, anteil) == 1) {
            if (band_reaches_outside(kind)) p.Fnr = ERR_OUTSIDE_WORKING_TIME;
            passt = true;
        }
    }
    Ers_AzeCur_Close();
    if (rc != 0 && rc != db::RC_NO_DATA)
        log_person("Arbeitszeitrahmen_Pruefen->Ers_AzeCur_Read", rc, p);
    return passt;
}

// Minutes from b to a.
int32_t minutes_between(const Text<14>& a, const Text<14>& b) {
    return Sekunden_Differenz(a.c_str(), b.c_str()) / 60;
}

}  // namespace

void Regeln_Pruefen(PnrSatz& p, const BssSatz& bss, int32_t phase) {
    Prefix_IndikatorPrf(p, bss);
    PlgSatz g;
    g.PlgPlg = bss.BssPlg;
    const int32_t rc = Plg_PKey_Read(g, phase);
    if (rc != 0) {
        // Without the plan group no check is switched on.
        Log_Writef("-Fehler: Regeln_Pruefen->Plg_PKey_Read() RC: %ld! PLG: %s",
                   static_cast<long>(rc), bss.BssPlg.c_str());
        return;
    }
    if (g.PlgQu == 1) p.Id1 = Qualifikationen_OK(p, bss) ? 0 : 1;
    if (g.PlgAr == 1) p.Id2 = Arbeitszeit_Pruefen(p, bss) ? 0 : 1;
    if (g.PlgRu == 1) p.Id3 = Ruhezeit_Pruefen(p, bss) ? 0 : 1;
    if (g.PlgMe == 1) p.Id4 = Mehrfach_Pruefen(p, bss) ? 0 : 1;
    if (g.PlgAm == 1) p.Id5 = 0;
    if (g.PlgRe == 1) p.Id6 = 0;
}

void Prefix_IndikatorPrf(PnrSatz& p, const BssSatz& bss) {
    const int32_t rc = TagArbZt_Brutto(p);
    if (rc != 0 && rc != db::RC_NO_DATA) log_person("Prefix_IndikatorPrf->TagArbZt_Brutto", rc, p);
    const Span band = band_of(p, bss);
    const Span arbeit = working_time_of(p);
    p.TagArbZt += Zeitanteil_Berechnen(band.von, band.bis, arbeit.von, arbeit.bis);
    NextDays next_days;
    const Stamps neu = stamps_of(p.Dat.view(), band, next_days);
    read_neighbours(p, neu, next_days);
}

int Qualifikationen_OK(PnrSatz& p, const BssSatz& bss) {
    int bestanden = 1;
    int32_t rc = Qea_Qlf2Esa_Open(bss.BssEsa);
    if (rc != 0) {
        Log_Writef("-Fehler: Qualifikationen_OK->Qea_Qlf2Esa_Open() RC: %ld! ESA %s",
                   static_cast<long>(rc), bss.BssEsa.c_str());
        Qea_Qlf2Esa_Close();
        return bestanden;
    }
    Text<5> qfk;
    while ((rc = Qea_Qlf2Esa_Read(qfk)) == 0) {
        bestanden = 0;
        // One held qualification of those required is enough.
        if (Qzp_PnrQfk_Read(p.Pnr, qfk, p.Dat) == 0) {
            bestanden = 1;
            break;
        }
        qfk.clear();
    }
    Qea_Qlf2Esa_Close();
    if (rc != 0 && rc != db::RC_NO_DATA) {
        Log_Writef("-Fehler: Qualifikationen_OK->Qea_Qlf2Esa_Read() RC: %ld! ESA %s",
                   static_cast<long>(rc), bss.BssEsa.c_str());
    }
    if (!bestanden) p.Fnr = ERR_QUALIFICATION;
    return bestanden;
}

int Arbeitszeit_Pruefen(PnrSatz& p, const BssSatz& /*bss*/) {
    // A whole-day code takes the day out of the limit; a half-day code
    // counts the day half, both halves again not at all.
    int32_t faktor = 1;
    int32_t teiler = 1;
    if (p.Fc1 != NO_CODE) {
        faktor = 0;
    } else if (p.Fc2 != NO_CODE) {
        teiler = 2;
        if (p.Fc3 != NO_CODE) faktor = 0;
    }
    const int32_t grenze = p.Azk * 60;
    if (p.TagArbZt * faktor / teiler <= grenze) return 1;
    TagArbZt_Neu(p);
    if (p.TagArbZt * faktor / teiler <= grenze) return 1;
    p.Fnr = ERR_WORKING_TIME_LIMIT;
    return 0;
}

void TagArbZt_Neu(PnrSatz& p) {
    NextDays next_days;
    DaySpan n;
    n.span = working_time_of(p);
    n.stamps = stamps_of(p.Dat.view(), n.span, next_days);
    const int32_t summe = union_minutes(day_spans(p, n, next_days));
    if (summe > 0) p.TagArbZt = summe;
}

int Ruhezeit_Pruefen(PnrSatz& p, const BssSatz& bss) {
    const int32_t r = p.Rzk * 60;
    const bool streng =
        p.Awp == AWP_STRENG || (p.Awp == AWP_EIGENE_ZEIT && bss.BssAsw == ASW_BESTER_ANTEIL);
    // Under the lenient rule a short gap counts as a split shift, not as rest.
    auto verletzt = [&](int32_t luecke) {
        return streng ? luecke < r : (luecke < r && luecke > r / 2);
    };
    const Span band = band_of(p, bss);
    int bestanden = 1;
    if (!p.VorEnde.empty()) {
        if (verletzt(minutes_between(stamp_at(p.Dat.view(), band.von), p.VorEnde))) bestanden = 0;
    }
    if (!p.NchBeginn.empty()) {
        Text<8> tag = p.Dat;
        // Outside the calendar the band ends on its own day (the helper returns the input).
        if (bss.BssBis < bss.BssVon) (void)KalenderTag_Addieren(1, p.Dat, tag);
        if (verletzt(minutes_between(p.NchBeginn, stamp_at(tag.view(), band.bis)))) bestanden = 0;
    }
    if (!bestanden) p.Fnr = ERR_REST_TIME;
    return bestanden;
}

int Mehrfach_Pruefen(PnrSatz& p, const BssSatz& /*bss*/) {
    if (p.Mehrfach != 1) return 1;
    p.Fnr = ERR_OVERLAP;
    return 0;
}

int Arbeitszeitrahmen_Pruefen(PnrSatz& p, int32_t von, int32_t bis, int32_t mode, int32_t& kind) {
    kind = 0;
    p.Fnr = 0;
    int32_t anteil = 0;
    if (Zeitlage_Pruefen(von, bis, p.ArbVon, p.ArbBis, kind, anteil) == 1) {
        if (band_reaches_outside(kind)) p.Fnr = ERR_OUTSIDE_WORKING_TIME;
        return 1;
    }
    const bool passt = p.Awp == AWP_STRENG && replacement_model_fits(p, von, bis, kind);
    if (passt || mode == 3) return 1;
    p.Fnr = ERR_EMPTY_WORKING_TIME;
    return 0;
}

}  // namespace staffomat
