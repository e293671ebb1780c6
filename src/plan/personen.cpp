/*
 * Plans the working days of the persons on one assignment. Personen_Ermitteln reads the persons
 * and passes each to Person_ArbZtErmitteln, which limits the period to the person's own span and
 * loads correction days and messages into the record before it walks the days. One PnrSatz serves
 * all days of a person: each day is laid over it, checked, and then staffed, skipped or given an
 * error row.
 */
#include "plan/personen.hpp"

#include "db/status.hpp"
#include "frame/run_parameters.hpp"
#include "plan/besetzung.hpp"
#include "plan/einsatzplan.hpp"
#include "plan/error_numbers.hpp"
#include "plan/fehler.hpp"
#include "plan/person_reads.hpp"
#include "plan/pnrsatz.hpp"
#include "plan/staffing_writes.hpp"

namespace staffomat {

namespace {

using db::RC_NO_DATA;
constexpr const char* NO_CODE = "   ";

bool is_correction_day(const PnrSatz& p) {
    const int32_t d = day_as_number(p.Dat);
    for (int32_t tag : p.KorTage)
        if (tag == d) return true;
    return false;
}

// The record of the person on a working day: the day's fields cleared, then
// set from the day's row.
void start_day(PnrSatz& p, const WorkingDay& day) {
    PnrSatz_Init(p, 2);
    p.Azt = day.Azt;
    p.Dat = day.Dat;
    p.Kst = day.Kst;
    p.Ttp = day.Ttp;
    p.Ptp = day.Ptp;
    p.Kev = day.Kev;
    p.Keb = day.Keb;
    p.Glv = day.Glv;
    p.Glb = day.Glb;
    p.ArbVon = day.ArbVon;
    p.ArbBis = day.ArbBis;
}

// Has the staffing of the day determined, with the day's rate and messages.
void plan_day(PnrSatz& p) {
    read_cost_rate(p);
    if (p.TagAnz > 0) setTagesmeldung(p);
    Besetzung_Ermitteln(p);
    const Text<8> dat = p.Dat;
    BdpBnr_Upd(p, dat);
}

// The order of the checks decides the outcome: a correction day outside the employment still gets
// an error row, while a correction day with equal times is passed over silently.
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
    const RunParameters& pp = g_run_parameters;
    AssignedPersons read = read_assigned_persons(pgz, pp);
    if (read.rc == RC_NO_DATA) Err_Write(pgz, ERR_NO_PERSON, g_ErrSatz);
    for (PnrSatz& p : read.persons) {
        p.Plg = pgz.PgzPlg;
        p.Azk = pgz.PgzAzk;
        p.Rzk = pgz.PgzRzk;
        Person_ArbZtErmitteln(p);
    }
    // Persons that came with a failed read are planned above all the same; only the stamp is
    // withheld.
    if (db::failed(read.rc)) return;
    Protokollierung(pgz.PgzPlg, pgz.PgzEso, pgz.PgzEsa, pp);
}

void Person_ArbZtErmitteln(PnrSatz& p) {
    const RunParameters& pp = g_run_parameters;
    const Text<8> von = p.Gvo > pp.period_begin ? p.Gvo : pp.period_begin;
    const Text<8> bis = (p.Gbi.empty() || p.Gbi > pp.period_end) ? pp.period_end : p.Gbi;
    checkKorrekturTage(p, von, bis, "M");
    checkTagesmeldungen(p, von, bis);
    const auto plan_rows = keep_plan_rows(p, von, bis);
    const WorkingDays read = read_working_days(p, von, bis);
    if (read.rc == RC_NO_DATA) {
        p.Dat = von;
        Err_Write(p, ERR_NO_WORKING_DAY, g_ErrSatz);
    }
    for (const WorkingDay& day : read.days) {
        start_day(p, day);
        handle_day(p);
    }
}

// Relies on Tagesmeldungen ascending by Tag. With messages on days 3, 5 and 9, day 5 skips the
// first, takes the second and stops; day 4 stops at 5 and leaves the codes alone. A blank code
// leaves its field as it was.
void setTagesmeldung(PnrSatz& p) {
    const int32_t d = day_as_number(p.Dat);
    for (const Tagesmeldung& e : p.Tagesmeldungen) {
        if (e.Tag > d) return;
        if (e.Tag != d) continue;
        if (e.TagTgb > NO_CODE) p.Fc1 = e.TagTgb;
        if (e.TagHtv > NO_CODE) p.Fc2 = e.TagHtv;
        if (e.TagHtn > NO_CODE) p.Fc3 = e.TagHtn;
        return;
    }
}

}  // namespace staffomat
