/*
 * Writes the state of a plan group around its planning: the work mark at the start, the removal of
 * the old plan, and the stamps at the end. create_plan copies the group before marking it, so that
 * a failed removal can put the old mark fields back. The marking functions change the caller's
 * record and write it, while the stamp functions fetch a row of their own by key. A failed update
 * is logged and not passed back; only the removal reports its result.
 */
#include "plan/plan_group_writes.hpp"

#include <ctime>

#include "db/client.hpp"
#include "db/structure.hpp"
#include "frame/clock.hpp"
#include "frame/log.hpp"
#include "plan/error_rows.hpp"
#include "plan/plan_removal.hpp"

namespace staffomat {

// Changes plg even when the update fails, so the caller's copy of the old values must be taken
// before this call.
void mark_plan_group(PlanGroup& plg) {
    plg.PlgUsr = g_run_parameters.Usr;
    plg.PlgBeg = g_run_parameters.timestamp;
    plg.PlgFts = 0;
    const int32_t rc = update_plan_group(plg);
    if (rc != 0)
        log_writef("-Fehler: Einsatzplan_Erstellen->Plg_PKey_Upd() RC: %ld! PLG: %s",
                   static_cast<long>(rc), plg.PlgPlg.c_str());
}

// The plan group was not planned: its row goes back to what it was before
// the work mark (user, begin, flag), so no mark of this run stays behind.
void unmark_plan_group(PlanGroup& plg, const PlanGroup& before) {
    // Exactly the three fields mark_plan_group sets; a field added there has to be restored here
    // as well.
    plg.PlgUsr = before.PlgUsr;
    plg.PlgBeg = before.PlgBeg;
    plg.PlgFts = before.PlgFts;
    const int32_t rc = update_plan_group(plg);
    if (rc != 0)
        log_writef("-Fehler: Einsatzplan_Erstellen->Plg_PKey_Upd(3) RC: %ld! PLG: %s",
                   static_cast<long>(rc), plg.PlgPlg.c_str());
}

// The old error rows and plan data of the period go all together or not at
// all: a plan written over a half-removed one would mix old rows with new
// ones (false overlaps, duplicate error rows). False when nothing was removed.
bool remove_old_plan(const PlanGroup& plg, std::string_view eso, std::string_view esa) {
    db::WriteUnit unit;
    int32_t rc = unit.begun();
    if (rc == db::RC_OK) {
        // The error rows go first, and if that fails the plan data is not touched. Both deletes
        // run inside the unit, so the rollback below also takes back error rows already deleted
        // when the plan data fails.
        const bool removed =
            delete_error_rows(g_run_parameters, plg.PlgPlg, 1) && remove_plan_data(plg, eso, esa);
        // A failed commit counts as a failed removal too. The deletes yield only a bool, so
        // RC_OTHER stands in as the status that is logged.
        rc = removed ? unit.commit() : db::RC_OTHER;
    }
    if (rc == db::RC_OK) return true;
    unit.rollback();
    log_writef(
        "-Fehler: Einsatzplan_Erstellen->Plandaten_Loeschen() RC: %ld! PLG: %s VON: %s BIS: %s "
        "alte Planung unveraendert, Plangruppe nicht bearbeitet!",
        static_cast<long>(rc), plg.PlgPlg.c_str(), g_run_parameters.period_begin.c_str(),
        g_run_parameters.period_end.c_str());
    return false;
}

void finish_plan_group(PlanGroup& plg) {
    plg.PlgPgm = "";
    plg.PlgUsr = "";
    plg.PlgPlr = g_run_parameters.Usr;
    // The clock's time at the end of the work, whereas PlgBeg holds the run's timestamp from the
    // start.
    plg.PlgPdt = local_timestamp(std::time(nullptr));
    plg.PlgFts = 0;
    const int32_t rc = update_plan_group(plg);
    if (rc != 0)
        log_writef("-Fehler: Einsatzplan_Erstellen->Plg_PKey_Upd(2) RC: %ld! PLG: %s",
                   static_cast<long>(rc), plg.PlgPlg.c_str());
}

void stamp_plan_group(std::string_view plg_key, const RunParameters& parameter) {
    PlanGroup plg{};
    plg.PlgPlg = plg_key;
    // The whole row is fetched before the two stamp fields are set, so the update carries its
    // other fields along as read. If the fetch fails, the row stays unstamped and nothing is
    // logged here.
    if (fetch_plan_group(plg, 0) != 0) return;
    plg.PlgPlr = parameter.Usr;
    plg.PlgPdt = parameter.timestamp;
    const int32_t rc = update_plan_group(plg);
    if (rc != 0)
        log_writef(
            "-Fehler: Protokollierung->Plg_PKey_Upd() RC: %ld! PLG: %s : USER: %s "
            "TIMESTAMP: %s",
            static_cast<long>(rc), plg.PlgPlg.c_str(), parameter.Usr.c_str(),
            parameter.timestamp.c_str());
}

// A place is found by its own key alone, without a plan group, so its stamp does not tell which
// group was planned.
void stamp_place(std::string_view eso_key, const RunParameters& parameter) {
    Place eso{};
    eso.EsoEso = eso_key;
    if (read_place(eso) != 0) return;
    eso.EsoPlr = parameter.Usr;
    eso.EsoPdt = parameter.timestamp;
    const int32_t rc = update_place(eso);
    if (rc != 0)
        log_writef(
            "-Fehler: Protokollierung->Eso_PKey_Upd() RC: %ld! ESO: %s USER: %s "
            "TIMESTAMP: %s",
            static_cast<long>(rc), eso.EsoEso.c_str(), parameter.Usr.c_str(),
            parameter.timestamp.c_str());
}

void stamp_assignment(std::string_view plg_key, std::string_view eso_key, std::string_view esa_key,
                      const RunParameters& parameter) {
    GroupAssignment pgz{};
    pgz.PgzPlg = plg_key;
    pgz.PgzEso = eso_key;
    pgz.PgzEsa = esa_key;
    // All three keys must be set before this read, which fills in the rest of the row that the
    // update writes back.
    if (read_group_assignment(pgz) != 0) return;
    pgz.PgzPlr = parameter.Usr;
    pgz.PgzPdt = parameter.timestamp;
    const int32_t rc = update_group_assignment(pgz);
    if (rc != 0)
        log_writef(
            "-Fehler: Protokollierung->Pgz_PKey_Upd() RC: %ld! PLG: %s : ESO: %s ESA: %s "
            "USER: %s TIMESTAMP: %s",
            static_cast<long>(rc), pgz.PgzPlg.c_str(), pgz.PgzEso.c_str(), pgz.PgzEsa.c_str(),
            parameter.Usr.c_str(), parameter.timestamp.c_str());
}

}  // namespace staffomat
