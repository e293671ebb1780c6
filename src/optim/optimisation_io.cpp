/*
 * Wraps database calls of the optimisation so that a failure of the group read, the mark or the
 * statistics ends in a log line with status and plan group, and the caller gets no status to test.
 * It also picks the under-staffing cursor by how much of place and kind is given.
 */
#include "optim/optimisation_io.hpp"

#include "db/calendar.hpp"
#include "db/session.hpp"
#include "db/staffing_sums.hpp"
#include "db/structure.hpp"
#include "frame/log.hpp"

namespace staffomat {

void read_optimised_group(PlanGroup& g) {
    const int32_t rc = fetch_plan_group(g, 2);
    if (rc != 0)
        log_writef("-Fehler: Einsatzplan_Optimieren()->Plg_PKey_Read() RC: %ld! PLG: %s",
                   static_cast<long>(rc), g.PlgPlg.c_str());
}

void write_optimisation_mark(const PlanGroup& g, int which) {
    const int32_t rc = update_plan_group(g);
    if (rc != 0)
        log_writef("-Fehler: Einsatzplan_Optimieren()->Plg_PKey_Upd(%d) RC: %ld! PLG: %s", which,
                   static_cast<long>(rc), g.PlgPlg.c_str());
}

void refresh_statistics(const PlanGroup& g) {
    // The call takes no plan group; g only names the group in the log line.
    const int32_t rc = refresh_plan_statistics();
    if (rc != 0)
        log_writef("-Fehler: Einsatzplan_Optimieren()->Plan_Statistics_Refresh() RC: %ld! PLG: %s",
                   static_cast<long>(rc), g.PlgPlg.c_str());
}

UnderCursor under_cursor(const std::string& plg, const std::string& eso, const std::string& esa) {
    // The place is tested first, so an empty eso gives the group's cursor even when esa is filled.
    // With eso "A" and esa empty the place cursor is returned, and its filter accepts a sum of any
    // kind at "A". The lambdas capture the strings by value because they outlive this call's
    // arguments.
    if (eso.empty())
        return {[plg](std::string_view t) { return group_understaffed_open(plg, t); },
                group_understaffed_read, group_understaffed_close,
                [](const StaffingSum&) { return true; }};
    if (esa.empty())
        return {[plg, eso](std::string_view t) { return place_understaffed_open(plg, eso, t); },
                place_understaffed_read, place_understaffed_close,
                [eso](const StaffingSum& b) { return b.BsmEso.view() == eso; }};
    return {
        [plg, eso, esa](std::string_view t) { return kind_understaffed_open(plg, eso, esa, t); },
        kind_understaffed_read, kind_understaffed_close,
        [eso, esa](const StaffingSum& b) {
            return b.BsmEso.view() == eso && b.BsmEsa.view() == esa;
        }};
}

// Every non-zero status becomes false, and nothing is logged here.
bool next_optimised_day(const Text<8>& date, Text<8>& next) {
    return add_calendar_days(1, date, next) == 0;
}

void commit_day() {
    (void)db_commit();
}

}  // namespace staffomat
