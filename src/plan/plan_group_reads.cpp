/*
 * Reads the plan groups, the open end of a period and the assignments that the plan creation works
 * through. Assignments are collected into a vector and their cursor is closed before the caller
 * plans anything, whereas plan groups are handed on one by one while their cursor is still open.
 * Statuses are passed back or logged here, and having no more rows counts as the normal end of a
 * cursor.
 */
#include "plan/plan_group_reads.hpp"

#include "db/calendar.hpp"
#include "db/plan_group_data.hpp"
#include "db/status.hpp"
#include "db/structure.hpp"
#include "frame/log.hpp"

namespace staffomat {

namespace {

using db::RC_NO_DATA;

// Reads a cursor of assignments to its end.
template <class Read>
Assignments read_all(int32_t rc, GroupAssignment first, Read read) {
    Assignments out;
    // The first read gets the record with the caller's keys, later reads a cleared one. A failed
    // open skips the reading altogether.
    if (rc == 0) rc = read(first);
    GroupAssignment pgz = first;
    while (rc == 0) {
        out.rows.push_back(pgz);
        pgz = GroupAssignment{};
        rc = read(pgz);
    }
    // The loop ends only on a nonzero status, so end_status needs to know whether rows were found
    // to tell a normal end from an empty result.
    out.rc = db::end_status(rc, !out.rows.empty());
    return out;
}

}  // namespace

bool read_plan_group(std::string_view plg_key, PlanGroup& out) {
    out = PlanGroup{};
    out.PlgPlg = plg_key;
    const int32_t rc = fetch_plan_group(out, 1);
    if (rc == 0) return true;
    log_writef("-Fehler: Plangruppen_Ermitteln->Plg_PKey_Read() RC: %ld! PLG: %s",
               static_cast<long>(rc), out.PlgPlg.c_str());
    return false;
}

void read_all_plan_groups(void (*take)(const PlanGroup&)) {
    int32_t rc = plan_groups_open();
    while (rc == 0) {
        PlanGroup plg{};
        rc = plan_groups_read(plg);
        // The status is tested again so that the record of the read that ended the cursor is not
        // handed on.
        if (rc == 0) take(plg);
    }
    if (rc != RC_NO_DATA)
        log_writef("-Fehler: Plangruppen_Ermitteln->Plg_Cur_Read() RC: %ld!",
                   static_cast<long>(rc));
    plan_groups_close();
}

void read_plan_end(const PlanGroup& plg, RunParameters& parameter) {
    // A failed read of the horizon or the weekday leaves it 0 and the end is
    // derived all the same; neither read is reported, nor the fallback to
    // the calendar's last day.
    int32_t horizon = 0;
    (void)read_planning_horizon(plg.PlgPlg, horizon);
    int32_t weekday = 0;
    (void)read_weekday(parameter.period_begin, weekday);
    // With a horizon of 2 and weekday 3 this gives 2 * 7 + (7 - 3) = 18 days, which is weekday 7
    // two weeks on. If both reads fail, it gives 7 days.
    const int32_t days = horizon * 7 + (7 - weekday);
    if (add_calendar_days(days, parameter.period_begin, parameter.period_end) != 0)
        (void)read_last_calendar_day(parameter.period_end);
}

// Takes the period as it stands, so it must run after set_plan_period. Without current plan group
// data it does nothing.
void keep_period(const RunParameters& parameter) {
    if (db::PlanGroupData* data = db::PlanGroupData::current())
        data->set_period(parameter.period_begin.view(), parameter.period_end.view());
}

Assignments read_assignments_of_group(const PlanGroup& plg) {
    GroupAssignment pgz{};
    pgz.PgzPlg = plg.PlgPlg;
    Assignments out = read_all(group_assignments_open(pgz), pgz, group_assignments_read);
    group_assignments_close();
    if (db::failed(out.rc))
        log_writef("-Fehler: Plangruppe_Planen->Pgz_PlgCur_Read() RC: %ld! PLG: %s",
                   static_cast<long>(out.rc), plg.PlgPlg.c_str());
    return out;
}

Assignments read_assignments_of_place(const PlanGroup& plg, std::string_view eso) {
    GroupAssignment pgz{};
    pgz.PgzPlg = plg.PlgPlg;
    pgz.PgzEso = eso;
    Assignments out =
        read_all(place_assignments_open(plg.PlgPlg, eso), pgz, place_assignments_read);
    place_assignments_close();
    if (db::failed(out.rc))
        log_writef("-Fehler: Einsatzort_Planen->Pgz_EsoCur_Read() RC: %ld! PLG: %s ESO: %s",
                   static_cast<long>(out.rc), plg.PlgPlg.c_str(), Text<5>(eso).c_str());
    return out;
}

// Logs any nonzero status, a missing row included; the caller adds the error row for that case.
int32_t read_assignment(GroupAssignment& pgz) {
    const int32_t rc = read_group_assignment(pgz);
    if (rc != 0)
        log_writef("-Fehler: PlgEsoEsa_Planen->Pgz_PKey_Read() RC: %ld! PLG: %s ESO: %s ESA: %s",
                   static_cast<long>(rc), pgz.PgzPlg.c_str(), pgz.PgzEso.c_str(),
                   pgz.PgzEsa.c_str());
    return rc;
}

}  // namespace staffomat
