#include "plan/personen.hpp"

#include <cstdlib>
#include <cstring>
#include <new>

#include "db/calendar.hpp"
#include "db/client.hpp"
#include "db/person_assignments.hpp"
#include "db/plan_rows_memo.hpp"
#include "db/plandata.hpp"
#include "db/plandata_cursors.hpp"
#include "frame/log.hpp"
#include "frame/planparameter.hpp"
#include "plan/besetzung.hpp"
#include "plan/einsatzplan.hpp"
#include "plan/error_numbers.hpp"
#include "plan/fehler.hpp"
#include "plan/pnrsatz.hpp"

namespace staffomat {

namespace {

using db::RC_NO_DATA;
constexpr const char* NO_CODE = "   ";

bool failed(int32_t rc) {
    return rc != 0 && rc != RC_NO_DATA;
}

// A day text 'yyyymmdd' as the number yyyymmdd (leading digits, 0 without).
int32_t as_number(std::string_view text) {
    int32_t n = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') break;
        n = n * 10 + (ch - '0');
    }
    return n;
}

bool is_correction_day(const PnrSatz& p) {
    const int32_t d = as_number(p.Dat);
    for (int32_t tag : p.KorTage)
        if (tag == d) return true;
    return false;
}

// The lists grow one entry at a time; running out of memory ends the run.
template <class T>
void append(std::vector<T>& liste, const T& eintrag, const char* funktion) {
    try {
        liste.push_back(eintrag);
    } catch (const std::bad_alloc&) {
        Log_Writef(liste.empty() ? "-Fehler bei der Speicherallokierung in %s()! Zaehler: %ld."
                                 : "-Fehler bei der Speicherreallokierung in %s()! Zaehler: %ld.",
                   funktion, static_cast<long>(liste.size() + 1));
        std::exit(0);
    }
}

// Loads what the day needs and has its staffing determined.
void plan_day(PnrSatz& p) {
    // A day without a valid rate keeps Wrt as it was; the read is not reported.
    if (!p.Sst.empty()) (void)Pss_Wrt_Read(p);
    if (p.TagAnz > 0) setTagesmeldung(p);
    Besetzung_Ermitteln(p);
    const Text<8> dat = p.Dat;
    BdpBnr_Upd(p, dat);
}

void handle_day(PnrSatz& p) {
    if (!isDateInBsv(p))
        Err_Write(p, ERR_NOT_EMPLOYED, g_ErrSatz);
    else if (is_correction_day(p))
        return;  // days with a correction ('M' row) stay as they are
    else if (p.ArbVon == p.ArbBis)
        Err_Write(p, ERR_EMPTY_WORKING_TIME, g_ErrSatz);
    else
        plan_day(p);
}

}  // namespace

void Personen_Ermitteln(const PgzSatz& pgz) {
    const Planparameter& pp = g_Planparameter;
    PnrSatz p;
    PnrSatz_Init(p, 1);
    int32_t rc = Pbv_EsoEsa_Open(pgz.PgzEso, pgz.PgzEsa, pp.Von, pp.Bis);
    p.Dat = pp.Von;
    if (rc == 0) rc = Pbv_EsoEsa_Read(p);
    if (rc == RC_NO_DATA) Err_Write(pgz, ERR_NO_PERSON, g_ErrSatz);
    while (rc == 0) {
        p.Plg = pgz.PgzPlg;
        p.Azk = pgz.PgzAzk;
        p.Rzk = pgz.PgzRzk;
        Person_ArbZtErmitteln(p);
        PnrSatz_Init(p, 1);
        rc = Pbv_EsoEsa_Read(p);
    }
    Pbv_EsoEsa_Close();
    if (failed(rc)) {
        Log_Writef(
            "-Fehler: Personen_Ermitteln->Pbv_EsoEsa_Read() RC: %ld! PLG: %s ESO: %s "
            "ESA: %s VON: %s BIS: %s",
            static_cast<long>(rc), pgz.PgzPlg.c_str(), pgz.PgzEso.c_str(), pgz.PgzEsa.c_str(),
            pp.Von.c_str(), pp.Bis.c_str());
        return;
    }
    Protokollierung(pgz.PgzPlg, pgz.PgzEso, pgz.PgzEsa, pp);
}

void Person_ArbZtErmitteln(PnrSatz& p) {
    const Planparameter& pp = g_Planparameter;
    const Text<8> von = p.Gvo > pp.Von ? p.Gvo : pp.Von;
    const Text<8> bis = (p.Gbi.empty() || p.Gbi > pp.Bis) ? pp.Bis : p.Gbi;
    checkKorrekturTage(p, von, bis, "M");
    checkTagesmeldungen(p, von, bis);
    // The person's plan rows of the walk, read once (see PlanRowsMemo).
    db::PlanRowsMemo plan_rows(db::PlanRowsMemo::Person{p.Pnr.str(), von.str(), bis.str()});

    int32_t rc = Ztg_AbzPnr_Open(p.Plg, p.Pnr, von, bis);
    if (rc == 0) rc = Ztg_AbzPnr_Read(p);
    if (rc == RC_NO_DATA) {
        p.Dat = von;
        Err_Write(p, ERR_NO_WORKING_DAY, g_ErrSatz);
    }
    while (rc == 0) {
        handle_day(p);
        PnrSatz_Init(p, 2);
        rc = Ztg_AbzPnr_Read(p);
    }
    Ztg_AbzPnr_Close();
    if (failed(rc))
        Log_Writef(
            "-Fehler: Person_ArbZtErmitteln->Ztg_AbzPnr_Read() RC: %ld! PLG: %s PNR: %s "
            "VON: %s BIS: %s",
            static_cast<long>(rc), p.Plg.c_str(), p.Pnr.c_str(), von.c_str(), bis.c_str());
}

void checkKorrekturTage(PnrSatz& p, std::string_view von, std::string_view bis,
                        std::string_view status) {
    if (Bdp_ReadKorrTage_Open(p.Pnr, von, bis, status) != 0) {
        Bdp_ReadKorrTage_Close();
        return;
    }
    int32_t rc = 0;
    for (;;) {
        Text<8> tag;
        rc = Bdp_ReadKorrTage_Read(tag);
        if (rc != 0) break;
        append(p.KorTage, as_number(tag), "checkKorrekturTage");
        p.KorAnz = static_cast<int32_t>(p.KorTage.size());
    }
    if (rc != RC_NO_DATA)
        Log_Writef(
            "-Fehler: checkKorrekturTage->Bdp_ReadKorrTage_Read() RC: %ld! PNR: %s VON: "
            "%s BIS: %s",
            static_cast<long>(rc), p.Pnr.c_str(), std::string(von).c_str(),
            std::string(bis).c_str());
    Bdp_ReadKorrTage_Close();
}

namespace {

void read_daily_messages(PnrSatz& p, std::string_view von, std::string_view bis) {
    int32_t rc = Tag_GetTagesmeldungen_Open(p.Pnr, von, bis);
    while (rc == 0) {
        Tagesmeldung eintrag;
        rc = Tag_GetTagesmeldungen_Read(eintrag);
        if (rc != 0) break;
        // Rows inserted since the count are kept too: the list grows.
        append(p.Tagesmeldungen, eintrag, "checkTagesmeldungen");
        p.TagAnz = static_cast<int32_t>(p.Tagesmeldungen.size());
    }
    if (rc != RC_NO_DATA)
        Log_Writef(
            "-Fehler: checkTagesmeldungen->Tag_GetTagesmeldungen_Read() RC: %ld! PNR: %s "
            "VON: %s BIS: %s",
            static_cast<long>(rc), p.Pnr.c_str(), std::string(von).c_str(),
            std::string(bis).c_str());
    Tag_GetTagesmeldungen_Close();
}

}  // namespace

void checkTagesmeldungen(PnrSatz& p, std::string_view von, std::string_view bis) {
    int32_t anzahl = 0;
    const int32_t rc = CountTagesmeldungen(p.Pnr, von, bis, anzahl);
    if (rc != 0) {
        Log_Writef(
            "-Fehler: checkTagesmeldungen->CountTagesmeldungen() RC: %ld! PNR: %s VON: %s "
            "BIS: %s",
            static_cast<long>(rc), p.Pnr.c_str(), std::string(von).c_str(),
            std::string(bis).c_str());
        anzahl = 0;
    }
    if (anzahl <= 0) return;
    try {
        p.Tagesmeldungen.reserve(p.Tagesmeldungen.size() + static_cast<std::size_t>(anzahl));
    } catch (const std::bad_alloc&) {
        Log_Writef("-Fehler bei der Speicherallokierung in checkTagesmeldungen()! Zaehler: %ld.",
                   static_cast<long>(anzahl));
        std::exit(0);
    }
    read_daily_messages(p, von, bis);
}

void setTagesmeldung(PnrSatz& p) {
    const int32_t d = as_number(p.Dat);
    for (const Tagesmeldung& e : p.Tagesmeldungen) {
        if (e.Tag > d) return;
        if (e.Tag != d) continue;
        if (e.TagTgb > NO_CODE) p.Fc1 = e.TagTgb;
        if (e.TagHtv > NO_CODE) p.Fc2 = e.TagHtv;
        if (e.TagHtn > NO_CODE) p.Fc3 = e.TagHtn;
        return;
    }
}

bool isDateInBsv(PnrSatz& p) {
    const int32_t d = as_number(p.Dat);
    if (p.BsvVon <= d && d <= p.BsvBis) return true;
    const int32_t rc = getBsvGvoGbi(p);
    if (rc == 0 || rc == RC_NO_DATA) return true;
    Log_Writef("-Fehler isDateInBsv->getBsvGvoGbi() RC: %ld! PNR: %s DAT: %s",
               static_cast<long>(rc), p.Pnr.c_str(), p.Dat.c_str());
    return false;
}

void BdpBnr_Upd(const PnrSatz& p, std::string_view dat) {
    int32_t rc = Bdp_PnrBsz_Open(p.Pnr, dat);
    int32_t nummer = 0;
    while (rc == 0) {
        BdpSatz row;
        rc = Bdp_PnrBsz_Read(row);
        if (rc != 0) break;
        // A row that already carries its number is left alone: writing the
        // same number again would only cost a write and its commit.
        if (row.BdpBnr == ++nummer) continue;
        row.BdpBnr = nummer;
        const int32_t upd = Bdp_PKeyUpd(row);
        if (upd != 0)
            Log_Writef(
                "-Fehler: BdpBnr_Upd->Bdp_PKeyUpd() RC: %ld! PLG: %s ESO: %s ESA %s PNR: "
                "%s DAT: %s UHRVON: %ld",
                static_cast<long>(upd), row.BdpPlg.c_str(), row.BdpEso.c_str(), row.BdpEsa.c_str(),
                row.BdpPnr.c_str(), row.BdpBdt.c_str(), static_cast<long>(row.BdpSzv));
    }
    Bdp_PnrBsz_Close();
    if (failed(rc))
        Log_Writef("-Fehler: BdpBnr_Upd->Bdp_PnrBsz_Read() RC: %ld! PNR: %s DAT: %s",
                   static_cast<long>(rc), p.Pnr.c_str(), std::string(dat).c_str());
}

}  // namespace staffomat
