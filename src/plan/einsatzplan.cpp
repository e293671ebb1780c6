#include "plan/einsatzplan.hpp"

#include <cstdlib>
#include <ctime>
#include <new>

#include "db/calendar.hpp"
#include "db/client.hpp"
#include "db/plan_group_data.hpp"
#include "db/structure.hpp"
#include "frame/log.hpp"
#include "frame/zeit.hpp"
#include "plan/besetzsum.hpp"
#include "plan/error_numbers.hpp"
#include "plan/fehler.hpp"
#include "plan/personen.hpp"
#include "plan/plandaten_loeschen.hpp"

namespace staffomat {

std::vector<PlgSatz> g_Plangruppen;
ErrSatz g_ErrSatz;

namespace {

using db::RC_NO_DATA;
constexpr std::string_view NO_DATE = "00000000";

// The list grows one plan group at a time; running out of memory ends the
// run at once, as every other path ends it: with status 0.
void append_plan_group(const PlgSatz& plg) {
    try {
        g_Plangruppen.push_back(plg);
    } catch (const std::bad_alloc&) {
        const long zaehler = static_cast<long>(g_Plangruppen.size()) + 1;
        if (g_Plangruppen.empty())
            Log_Writef(
                "-Fehler bei der Speicherallokierung in Plangruppen_Ermitteln()! "
                "Zaehler: %ld.",
                zaehler);
        else
            Log_Writef(
                "-Fehler bei der Speicherreallokierung in Plangruppen_Ermitteln()! "
                "Zaehler: %ld.",
                zaehler);
        std::exit(0);
    }
}

void read_plan_group(std::string_view plg_key) {
    PlgSatz plg{};
    plg.PlgPlg = plg_key;
    const int32_t rc = Plg_PKey_Read(plg, 1);
    if (rc != 0) {
        Log_Writef("-Fehler: Plangruppen_Ermitteln->Plg_PKey_Read() RC: %ld! PLG: %s",
                   static_cast<long>(rc), plg.PlgPlg.c_str());
        return;
    }
    append_plan_group(plg);
}

// The groups read before a failing read stay in the list.
void read_all_plan_groups() {
    int32_t rc = Plg_Cur_Open();
    while (rc == 0) {
        PlgSatz plg{};
        rc = Plg_Cur_Read(plg);
        if (rc == 0) append_plan_group(plg);
    }
    if (rc != RC_NO_DATA)
        Log_Writef("-Fehler: Plangruppen_Ermitteln->Plg_Cur_Read() RC: %ld!",
                   static_cast<long>(rc));
    Plg_Cur_Close();
}

std::string_view today_of(const Planparameter& parameter) {
    return parameter.Zeitstempel.view().substr(0, 8);
}

void mark_plan_group(PlgSatz& plg) {
    plg.PlgUsr = g_Planparameter.Usr;
    plg.PlgBeg = g_Planparameter.Zeitstempel;
    plg.PlgFts = 0;
    const int32_t rc = Plg_PKey_Upd(plg);
    if (rc != 0)
        Log_Writef("-Fehler: Einsatzplan_Erstellen->Plg_PKey_Upd() RC: %ld! PLG: %s",
                   static_cast<long>(rc), plg.PlgPlg.c_str());
}

// The plan group was not planned: its row goes back to what it was before
// the work mark (user, begin, flag), so no mark of this run stays behind.
void unmark_plan_group(PlgSatz& plg, const PlgSatz& before) {
    plg.PlgUsr = before.PlgUsr;
    plg.PlgBeg = before.PlgBeg;
    plg.PlgFts = before.PlgFts;
    const int32_t rc = Plg_PKey_Upd(plg);
    if (rc != 0)
        Log_Writef("-Fehler: Einsatzplan_Erstellen->Plg_PKey_Upd(3) RC: %ld! PLG: %s",
                   static_cast<long>(rc), plg.PlgPlg.c_str());
}

// The old error rows and plan data of the period go all together or not at
// all: a plan written over a half-removed one would mix old rows with new
// ones (false overlaps, duplicate error rows). False when nothing was removed.
bool remove_old_plan(const PlgSatz& plg, std::string_view eso, std::string_view esa) {
    db::WriteUnit unit;
    int32_t rc = unit.begun();
    if (rc == db::RC_OK) {
        const bool removed =
            ErrLog_Loeschen(g_Planparameter, plg.PlgPlg, 1) && Plandaten_Loeschen(plg, eso, esa);
        rc = removed ? unit.commit() : db::RC_OTHER;
    }
    if (rc == db::RC_OK) return true;
    unit.rollback();
    Log_Writef(
        "-Fehler: Einsatzplan_Erstellen->Plandaten_Loeschen() RC: %ld! PLG: %s VON: %s BIS: %s "
        "alte Planung unveraendert, Plangruppe nicht bearbeitet!",
        static_cast<long>(rc), plg.PlgPlg.c_str(), g_Planparameter.Von.c_str(),
        g_Planparameter.Bis.c_str());
    return false;
}

void finish_plan_group(PlgSatz& plg) {
    plg.PlgPgm = "";
    plg.PlgUsr = "";
    plg.PlgPlr = g_Planparameter.Usr;
    plg.PlgPdt = local_timestamp(std::time(nullptr));
    plg.PlgFts = 0;
    const int32_t rc = Plg_PKey_Upd(plg);
    if (rc != 0)
        Log_Writef("-Fehler: Einsatzplan_Erstellen->Plg_PKey_Upd(2) RC: %ld! PLG: %s",
                   static_cast<long>(rc), plg.PlgPlg.c_str());
}

// The end of a period given as "00000000": the last weekday (7) of the week
// that lies PlgHzt weeks after the week of the begin, as far as the calendar reaches.
void derive_plan_end(const PlgSatz& plg, Planparameter& parameter) {
    // A failed read of the horizon or the weekday leaves it 0 and the end is
    // derived all the same; neither read is reported, nor the fallback to
    // the calendar's last day.
    int32_t horizont = 0;
    (void)Plg_Hzt_Read(plg.PlgPlg, horizont);
    int32_t wochentag = 0;
    (void)Bak_Wtg_Read(parameter.Von, wochentag);
    const int32_t tage = horizont * 7 + (7 - wochentag);
    if (KalenderTag_Addieren(tage, parameter.Von, parameter.Bis) != 0)
        (void)Bak_MaxDtm_Read(parameter.Bis);
}

void stamp_plan_group(std::string_view plg_key, const Planparameter& parameter) {
    PlgSatz plg{};
    plg.PlgPlg = plg_key;
    if (Plg_PKey_Read(plg, 0) != 0) return;
    plg.PlgPlr = parameter.Usr;
    plg.PlgPdt = parameter.Zeitstempel;
    const int32_t rc = Plg_PKey_Upd(plg);
    if (rc != 0)
        Log_Writef(
            "-Fehler: Protokollierung->Plg_PKey_Upd() RC: %ld! PLG: %s : USER: %s "
            "TIMESTAMP: %s",
            static_cast<long>(rc), plg.PlgPlg.c_str(), parameter.Usr.c_str(),
            parameter.Zeitstempel.c_str());
}

void stamp_place(std::string_view eso_key, const Planparameter& parameter) {
    EsoSatz eso{};
    eso.EsoEso = eso_key;
    if (Eso_PKey_Read(eso) != 0) return;
    eso.EsoPlr = parameter.Usr;
    eso.EsoPdt = parameter.Zeitstempel;
    const int32_t rc = Eso_PKey_Upd(eso);
    if (rc != 0)
        Log_Writef(
            "-Fehler: Protokollierung->Eso_PKey_Upd() RC: %ld! ESO: %s USER: %s "
            "TIMESTAMP: %s",
            static_cast<long>(rc), eso.EsoEso.c_str(), parameter.Usr.c_str(),
            parameter.Zeitstempel.c_str());
}

void stamp_assignment(std::string_view plg_key, std::string_view eso_key, std::string_view esa_key,
                      const Planparameter& parameter) {
    PgzSatz pgz{};
    pgz.PgzPlg = plg_key;
    pgz.PgzEso = eso_key;
    pgz.PgzEsa = esa_key;
    if (Pgz_PKey_Read(pgz) != 0) return;
    pgz.PgzPlr = parameter.Usr;
    pgz.PgzPdt = parameter.Zeitstempel;
    const int32_t rc = Pgz_PKey_Upd(pgz);
    if (rc != 0)
        Log_Writef(
            "-Fehler: Protokollierung->Pgz_PKey_Upd() RC: %ld! PLG: %s : ESO: %s ESA: %s "
            "USER: %s TIMESTAMP: %s",
            static_cast<long>(rc), pgz.PgzPlg.c_str(), pgz.PgzEso.c_str(), pgz.PgzEsa.c_str(),
            parameter.Usr.c_str(), parameter.Zeitstempel.c_str());
}

}  // namespace

void Plangruppen_Ermitteln(const Planparameter& parameter) {
    if (!parameter.Plg.empty())
        read_plan_group(parameter.Plg);
    else
        read_all_plan_groups();
}

bool Einsatzplan_Erstellen(PlgSatz& plg, std::string_view eso, std::string_view esa) {
    const PlgSatz before = plg;
    mark_plan_group(plg);
    Planzeitraum_Ermitteln(plg, g_Planparameter);
    // The persons' rows are read for the period all at once.
    if (db::PlanGroupData* data = db::PlanGroupData::current())
        data->set_period(g_Planparameter.Von.view(), g_Planparameter.Bis.view());
    ErrSatz_Init(plg.PlgPlg, g_ErrSatz, g_Planparameter, 1);
    if (!remove_old_plan(plg, eso, esa)) {
        unmark_plan_group(plg, before);
        return false;
    }
    if (eso.empty())
        Plangruppe_Planen(plg);
    else if (esa.empty())
        Einsatzort_Planen(plg, eso);
    else
        PlgEsoEsa_Planen(plg, eso, esa);
    // Logs its own failure; the averages are no part of this run's plan.
    (void)BssMwt_Ermitteln(plg.PlgPlg, today_of(g_Planparameter));
    finish_plan_group(plg);
    return true;
}

void Planzeitraum_Ermitteln(const PlgSatz& plg, Planparameter& parameter) {
    if (parameter.PlanBeginn == NO_DATE)
        parameter.Von = today_of(parameter);
    else
        parameter.Von = parameter.PlanBeginn;
    if (parameter.PlanEnde != NO_DATE)
        parameter.Bis = parameter.PlanEnde;
    else
        derive_plan_end(plg, parameter);
}

// A place is stamped when the cursor moves on to the next place and, for the
// last place, after the loop; the plan group last of all.
void Plangruppe_Planen(const PlgSatz& plg) {
    PgzSatz pgz{};
    pgz.PgzPlg = plg.PlgPlg;
    int32_t rc = Pgz_PlgCur_Open(pgz);
    if (rc == 0) rc = Pgz_PlgCur_Read(pgz);
    Text<5> aktueller_ort;
    if (rc == RC_NO_DATA)
        Err_Write(pgz, ERR_NO_ASSIGNMENT, g_ErrSatz);
    else if (rc == 0)
        aktueller_ort = pgz.PgzEso;
    while (rc == 0) {
        Pgz_Planen(pgz);
        pgz = PgzSatz{};
        rc = Pgz_PlgCur_Read(pgz);
        if (rc == 0 && pgz.PgzEso != aktueller_ort) {
            Protokollierung("", aktueller_ort, "", g_Planparameter);
            aktueller_ort = pgz.PgzEso;
        }
    }
    Pgz_PlgCur_Close();
    if (rc != RC_NO_DATA) {
        Log_Writef("-Fehler: Plangruppe_Planen->Pgz_PlgCur_Read() RC: %ld! PLG: %s",
                   static_cast<long>(rc), plg.PlgPlg.c_str());
        return;
    }
    if (!aktueller_ort.empty()) Protokollierung("", aktueller_ort, "", g_Planparameter);
    Protokollierung(plg.PlgPlg, "", "", g_Planparameter);
}

// A run for one place stamps that place once its walk ended normally; the
// plan group is stamped only by a run over the whole plan group.
void Einsatzort_Planen(const PlgSatz& plg, std::string_view eso) {
    PgzSatz pgz{};
    pgz.PgzPlg = plg.PlgPlg;
    pgz.PgzEso = eso;
    int32_t rc = Pgz_EsoCur_Open(plg.PlgPlg, eso);
    if (rc == 0) rc = Pgz_EsoCur_Read(pgz);
    if (rc == RC_NO_DATA) Err_Write(pgz, ERR_NO_ASSIGNMENT, g_ErrSatz);
    while (rc == 0) {
        Pgz_Planen(pgz);
        pgz = PgzSatz{};
        rc = Pgz_EsoCur_Read(pgz);
    }
    Pgz_EsoCur_Close();
    if (rc != RC_NO_DATA) {
        Log_Writef("-Fehler: Einsatzort_Planen->Pgz_EsoCur_Read() RC: %ld! PLG: %s ESO: %s",
                   static_cast<long>(rc), plg.PlgPlg.c_str(), Text<5>(eso).c_str());
        return;
    }
    Protokollierung("", eso, "", g_Planparameter);
}

void PlgEsoEsa_Planen(const PlgSatz& plg, std::string_view eso, std::string_view esa) {
    PgzSatz pgz{};
    pgz.PgzPlg = plg.PlgPlg;
    pgz.PgzEso = eso;
    pgz.PgzEsa = esa;
    const int32_t rc = Pgz_PKey_Read(pgz);
    if (rc == 0) {
        Pgz_Planen(pgz);
        return;
    }
    if (rc == RC_NO_DATA) Err_Write(pgz, ERR_NO_ASSIGNMENT, g_ErrSatz);
    Log_Writef("-Fehler: PlgEsoEsa_Planen->Pgz_PKey_Read() RC: %ld! PLG: %s ESO: %s ESA: %s",
               static_cast<long>(rc), pgz.PgzPlg.c_str(), pgz.PgzEso.c_str(), pgz.PgzEsa.c_str());
}

// The assignment row itself is stamped at the end of Personen_Ermitteln.
void Pgz_Planen(const PgzSatz& pgz) {
    Personen_Ermitteln(pgz);
    BesetzSum_Ermitteln(pgz);
}

void Protokollierung(std::string_view plg, std::string_view eso, std::string_view esa,
                     const Planparameter& parameter) {
    if (!plg.empty() && eso.empty() && esa.empty())
        stamp_plan_group(plg, parameter);
    else if (plg.empty() && !eso.empty() && esa.empty())
        stamp_place(eso, parameter);
    else if (!plg.empty() && !eso.empty() && !esa.empty())
        stamp_assignment(plg, eso, esa, parameter);
}

void ErrSatz_Init(std::string_view plg, ErrSatz& err, const Planparameter& parameter, int kind) {
    err = ErrSatz{};
    err.ErrLfn = 0;
    err.ErrFnr = 0;
    err.ErrPlg = plg;
    err.ErrErf = parameter.Usr;
    err.ErrJbd = parameter.Jbd;
    err.ErrJbk = parameter.Jbk;
    switch (kind) {
        case 1:
            err.ErrKng = "PLANG";
            break;
        case 2:
            err.ErrKng = "PLANO";
            break;
        case 3:
            err.ErrKng = "PLANK";
            break;
        case 4:
            err.ErrKng = "PLANU";
            break;
        default:
            break;
    }
}

}  // namespace staffomat
