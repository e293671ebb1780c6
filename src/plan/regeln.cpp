#include "plan/regeln.hpp"

#include <string>
#include <vector>

#include "db/calendar.hpp"
#include "db/client.hpp"
#include "db/plandata_cursors.hpp"
#include "db/structure.hpp"
#include "frame/log.hpp"
#include "frame/reference_mode.hpp"
#include "frame/zeit.hpp"
#include "plan/besetzung.hpp"

namespace staffomat {

namespace {

constexpr int32_t FNR_ZEITLAGE = 1501;
constexpr int32_t FNR_QUALIFIKATION = 1511;
constexpr int32_t FNR_ARBEITSZEIT = 1521;
constexpr int32_t FNR_RUHEZEIT = 1531;
constexpr int32_t FNR_MEHRFACH = 1541;
constexpr int32_t FNR_KEINE_ARBEITSZEIT = 1412;
constexpr int32_t MAX_SPANNEN = 20;
constexpr const char* KEIN_CODE = "   ";

struct Spanne {
    int32_t von = 0;
    int32_t bis = 0;
};

// The band under check; working mode 3 staffings carry their own times.
Spanne besetzung_von(const PnrSatz& p, const BssSatz& bss) {
    if (bss.BssAsw == 3) return {p.Aw3Von, p.Aw3Bis};
    return {bss.BssVon, bss.BssBis};
}

Spanne arbeitszeit_von(const PnrSatz& p) {
    if (p.Awp == 3) return {p.Aw3Von, p.Aw3Bis};
    return {p.ArbVon, p.ArbBis};
}

bool reicht_hinaus(int32_t kind) {
    return kind == 2 || kind == 3 || kind == 4 || kind == 8 || kind == 9;
}

Text<14> zeitstempel(std::string_view tag, int32_t minuten) {
    std::string s(tag);
    s += Minuten_InUhrzeit(minuten).view();
    return Text<14>(s);
}

// The calendar's next day of the few days one check looks at, each read
// once per check (in the reference mode every time).
class Folgetage {
  public:
    Text<8> von(std::string_view tag) {
        if (reference_mode()) {
            Text<8> folgetag;
            KalenderTag_Addieren(1, tag, folgetag);
            return folgetag;
        }
        for (const auto& e : bekannt_)
            if (e.tag == tag) return e.folgetag;
        Eintrag e;
        e.tag = tag;
        KalenderTag_Addieren(1, tag, e.folgetag);
        bekannt_.push_back(e);
        return e.folgetag;
    }

  private:
    struct Eintrag {
        Text<8> tag;
        Text<8> folgetag;
    };
    std::vector<Eintrag> bekannt_;
};

// Start and end stamps of a span on a day; it ends on the next day when it
// starts later than it ends.
struct Stempel {
    Text<14> beginn;
    Text<14> ende;
};

Stempel stempel_von(std::string_view tag, Spanne s, Folgetage& folgetage) {
    Stempel st;
    st.beginn = zeitstempel(tag, s.von);
    const Text<8> endtag = s.von > s.bis ? folgetage.von(tag) : Text<8>(tag);
    st.ende = zeitstempel(endtag, s.bis);
    return st;
}

void log_person(const char* wo, int32_t rc, const PnrSatz& p) {
    Log_Writef("-Fehler: %s() RC: %ld! PNR: %s DAT: %s", wo, static_cast<long>(rc), p.Pnr.c_str(),
               p.Dat.c_str());
}

// A row of the neighbouring days: its span (moved rows of working mode 3
// keep it in the other-side fields) against the staffing S..E.
void nachbar_pruefen(PnrSatz& p, const BdpSatz& row, const Stempel& neu, Folgetage& folgetage) {
    const bool aw3 = row.BdpAwp == 3 && row.BdpAsw == 3;
    const Spanne s = aw3 ? Spanne{row.BdpOsv, row.BdpOsb} : Spanne{row.BdpSzv, row.BdpSzb};
    const Stempel r = stempel_von(row.BdpBdt, s, folgetage);
    if (neu.ende > r.beginn && r.ende > neu.beginn) p.Mehrfach = 1;
    if (neu.beginn >= r.ende) p.VorEnde = r.ende;
    if (r.beginn >= neu.ende) p.NchBeginn = r.beginn;
}

void nachbarn_lesen(PnrSatz& p, const Stempel& neu, Folgetage& folgetage) {
    int32_t rc = Bdp_VorNchBsz_Open(p);
    if (rc != 0) {
        log_person("Prefix_IndikatorPrf->Bdp_VorNchBsz_Open", rc, p);
        Bdp_VorNchBsz_Close();
        return;
    }
    BdpSatz row;
    while ((rc = Bdp_VorNchBsz_Read(row)) == 0) {
        nachbar_pruefen(p, row, neu, folgetage);
        row = BdpSatz{};
    }
    if (rc != db::RC_NO_DATA) log_person("Prefix_IndikatorPrf->Bdp_VorNchBsz_Read", rc, p);
    Bdp_VorNchBsz_Close();
}

// A span of the day's union with its stamps.
struct Tagesspanne {
    Spanne zeit;
    Stempel stempel;
};

// The day's staffings in the cursor's order with the working time N put
// before the first row that starts later.
std::vector<Tagesspanne> tagesspannen(const PnrSatz& p, const Tagesspanne& n,
                                      Folgetage& folgetage) {
    std::vector<Tagesspanne> liste;
    liste.reserve(MAX_SPANNEN);
    bool n_drin = false;
    int32_t rc = Bdp_PnrDat_Open(p.Pnr, p.Dat);
    if (rc != 0) {
        log_person("TagArbZt_Neu->Bdp_PnrDat_Open", rc, p);
    } else {
        int32_t von_davor = 0;
        BdpSatz row;
        while ((rc = Bdp_PnrDat_Read(row)) == 0) {
            const Spanne s =
                row.BdpAsw == 3 ? Spanne{row.BdpOsv, row.BdpOsb} : Spanne{row.BdpSzv, row.BdpSzb};
            if (!n_drin && liste.size() < MAX_SPANNEN && s.von > n.zeit.von &&
                n.zeit.von >= von_davor) {
                liste.push_back(n);
                n_drin = true;
            }
            if (liste.size() < MAX_SPANNEN)
                liste.push_back({s, stempel_von(p.Dat.view(), s, folgetage)});
            von_davor = s.von;
            row = BdpSatz{};
        }
        if (rc != db::RC_NO_DATA) log_person("TagArbZt_Neu->Bdp_PnrDat_Read", rc, p);
    }
    Bdp_PnrDat_Close();
    if (!n_drin && liste.size() < MAX_SPANNEN) liste.push_back(n);
    return liste;
}

// Minutes between the times of day of two stamps (the digits after the day).
int32_t stempel_laenge(const Stempel& s) {
    const int32_t von = Uhrzeit_InMinuten(s.beginn.view().size() > 8 ? s.beginn.c_str() + 8 : "");
    const int32_t bis = Uhrzeit_InMinuten(s.ende.view().size() > 8 ? s.ende.c_str() + 8 : "");
    return Zeitanteil_Berechnen(von, bis, von, bis);
}

int32_t vereinigung(const std::vector<Tagesspanne>& liste) {
    int32_t summe = 0;
    Stempel aktuell;
    for (const auto& s : liste) {
        if (s.stempel.beginn >= aktuell.ende) {
            summe += stempel_laenge(aktuell);
            aktuell = s.stempel;
        } else if (s.stempel.ende > aktuell.ende) {
            aktuell.ende = s.stempel.ende;
        }
    }
    return summe + stempel_laenge(aktuell);
}

// The replacement models of the day's model, until one fits the band; a
// person for whom none fits keeps the last one read.
bool ersatzmodell_passt(PnrSatz& p, int32_t von, int32_t bis, int32_t& kind) {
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
            if (reicht_hinaus(kind)) p.Fnr = FNR_ZEITLAGE;
            passt = true;
        }
    }
    Ers_AzeCur_Close();
    if (rc != 0 && rc != db::RC_NO_DATA)
        log_person("Arbeitszeitrahmen_Pruefen->Ers_AzeCur_Read", rc, p);
    return passt;
}

// Minutes from b to a.
int32_t abstand_minuten(const Text<14>& a, const Text<14>& b) {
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
    const Spanne band = besetzung_von(p, bss);
    const Spanne arbeit = arbeitszeit_von(p);
    p.TagArbZt += Zeitanteil_Berechnen(band.von, band.bis, arbeit.von, arbeit.bis);
    Folgetage folgetage;
    const Stempel neu = stempel_von(p.Dat.view(), band, folgetage);
    nachbarn_lesen(p, neu, folgetage);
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
    if (!bestanden) p.Fnr = FNR_QUALIFIKATION;
    return bestanden;
}

int Arbeitszeit_Pruefen(PnrSatz& p, const BssSatz& /*bss*/) {
    // A whole-day code takes the day out of the limit; a half-day code
    // counts the day half, both halves again not at all.
    int32_t faktor = 1;
    int32_t teiler = 1;
    if (p.Fc1 != KEIN_CODE) {
        faktor = 0;
    } else if (p.Fc2 != KEIN_CODE) {
        teiler = 2;
        if (p.Fc3 != KEIN_CODE) faktor = 0;
    }
    const int32_t grenze = p.Azk * 60;
    if (p.TagArbZt * faktor / teiler <= grenze) return 1;
    TagArbZt_Neu(p);
    if (p.TagArbZt * faktor / teiler <= grenze) return 1;
    p.Fnr = FNR_ARBEITSZEIT;
    return 0;
}

void TagArbZt_Neu(PnrSatz& p) {
    Folgetage folgetage;
    Tagesspanne n;
    n.zeit = arbeitszeit_von(p);
    n.stempel = stempel_von(p.Dat.view(), n.zeit, folgetage);
    const int32_t summe = vereinigung(tagesspannen(p, n, folgetage));
    if (summe > 0) p.TagArbZt = summe;
}

int Ruhezeit_Pruefen(PnrSatz& p, const BssSatz& bss) {
    const int32_t r = p.Rzk * 60;
    const bool streng = p.Awp == 1 || (p.Awp == 3 && bss.BssAsw == 1);
    // Under the lenient rule a short gap counts as a split shift, not as rest.
    auto verletzt = [&](int32_t luecke) {
        return streng ? luecke < r : (luecke < r && luecke > r / 2);
    };
    const Spanne band = besetzung_von(p, bss);
    int bestanden = 1;
    if (!p.VorEnde.empty()) {
        if (verletzt(abstand_minuten(zeitstempel(p.Dat.view(), band.von), p.VorEnde)))
            bestanden = 0;
    }
    if (!p.NchBeginn.empty()) {
        Text<8> tag = p.Dat;
        if (bss.BssBis < bss.BssVon) KalenderTag_Addieren(1, p.Dat, tag);
        if (verletzt(abstand_minuten(p.NchBeginn, zeitstempel(tag.view(), band.bis))))
            bestanden = 0;
    }
    if (!bestanden) p.Fnr = FNR_RUHEZEIT;
    return bestanden;
}

int Mehrfach_Pruefen(PnrSatz& p, const BssSatz& /*bss*/) {
    if (p.Mehrfach != 1) return 1;
    p.Fnr = FNR_MEHRFACH;
    return 0;
}

int Arbeitszeitrahmen_Pruefen(PnrSatz& p, int32_t von, int32_t bis, int32_t mode, int32_t& kind) {
    kind = 0;
    p.Fnr = 0;
    int32_t anteil = 0;
    if (Zeitlage_Pruefen(von, bis, p.ArbVon, p.ArbBis, kind, anteil) == 1) {
        if (reicht_hinaus(kind)) p.Fnr = FNR_ZEITLAGE;
        return 1;
    }
    const bool passt = p.Awp == 1 && ersatzmodell_passt(p, von, bis, kind);
    if (passt || mode == 3) return 1;
    p.Fnr = FNR_KEINE_ARBEITSZEIT;
    return 0;
}

}  // namespace staffomat
