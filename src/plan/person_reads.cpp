#include "plan/person_reads.hpp"

#include <cstdlib>
#include <new>
#include <string>

#include "db/calendar.hpp"
#include "db/person_assignments.hpp"
#include "db/plandata_cursors.hpp"
#include "db/status.hpp"
#include "frame/log.hpp"
#include "plan/pnrsatz.hpp"

namespace staffomat {

namespace {

using db::RC_NO_DATA;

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

WorkingDay working_day_of(const PnrSatz& d) {
    return {d.Azt, d.Dat, d.Kst, d.Ttp, d.Ptp, d.Kev, d.Keb, d.Glv, d.Glb, d.ArbVon, d.ArbBis};
}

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

AssignedPersons read_assigned_persons(const PgzSatz& pgz, const RunParameters& pp) {
    AssignedPersons out;
    PnrSatz p;
    PnrSatz_Init(p, 1);
    out.rc = Pbv_EsoEsa_Open(pgz.PgzEso, pgz.PgzEsa, pp.period_begin, pp.period_end);
    p.Dat = pp.period_begin;
    if (out.rc == 0) out.rc = Pbv_EsoEsa_Read(p);
    while (out.rc == 0) {
        out.persons.push_back(p);
        PnrSatz_Init(p, 1);
        out.rc = Pbv_EsoEsa_Read(p);
    }
    Pbv_EsoEsa_Close();
    if (db::failed(out.rc)) {
        Log_Writef(
            "-Fehler: Personen_Ermitteln->Pbv_EsoEsa_Read() RC: %ld! PLG: %s ESO: %s "
            "ESA: %s VON: %s BIS: %s",
            static_cast<long>(out.rc), pgz.PgzPlg.c_str(), pgz.PgzEso.c_str(), pgz.PgzEsa.c_str(),
            pp.period_begin.c_str(), pp.period_end.c_str());
    }
    out.rc = db::end_status(out.rc, !out.persons.empty());
    return out;
}

WorkingDays read_working_days(const PnrSatz& p, std::string_view von, std::string_view bis) {
    WorkingDays out;
    // Each row is read into a record of the person with the day's fields
    // cleared, as the walk of the days sets it up.
    PnrSatz d;
    d.Plg = p.Plg;
    d.Pnr = p.Pnr;
    d.Zrm = p.Zrm;
    PnrSatz_Init(d, 2);
    out.rc = Ztg_AbzPnr_Open(p.Plg, p.Pnr, von, bis);
    if (out.rc == 0) out.rc = Ztg_AbzPnr_Read(d);
    while (out.rc == 0) {
        out.days.push_back(working_day_of(d));
        PnrSatz_Init(d, 2);
        out.rc = Ztg_AbzPnr_Read(d);
    }
    Ztg_AbzPnr_Close();
    if (db::failed(out.rc)) {
        Log_Writef(
            "-Fehler: Person_ArbZtErmitteln->Ztg_AbzPnr_Read() RC: %ld! PLG: %s PNR: %s "
            "VON: %s BIS: %s",
            static_cast<long>(out.rc), p.Plg.c_str(), p.Pnr.c_str(), std::string(von).c_str(),
            std::string(bis).c_str());
    }
    out.rc = db::end_status(out.rc, !out.days.empty());
    return out;
}

db::PlanRowsMemo keep_plan_rows(const PnrSatz& p, std::string_view von, std::string_view bis) {
    return db::PlanRowsMemo(
        db::PlanRowsMemo::Person{p.Pnr.str(), std::string(von), std::string(bis)});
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
        append(p.KorTage, day_as_number(tag), "checkKorrekturTage");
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

bool isDateInBsv(PnrSatz& p) {
    const int32_t d = day_as_number(p.Dat);
    if (p.BsvVon <= d && d <= p.BsvBis) return true;
    const int32_t rc = getBsvGvoGbi(p);
    if (rc == 0 || rc == RC_NO_DATA) return true;
    Log_Writef("-Fehler isDateInBsv->getBsvGvoGbi() RC: %ld! PNR: %s DAT: %s",
               static_cast<long>(rc), p.Pnr.c_str(), p.Dat.c_str());
    return false;
}

void read_cost_rate(PnrSatz& p) {
    if (!p.Sst.empty()) (void)Pss_Wrt_Read(p);
}

}  // namespace staffomat
