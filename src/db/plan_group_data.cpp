/*
 * Builds the subselect that finds the persons assigned to a plan group during the run's period,
 * and drops kept answers once a new period or one of the run's own writes makes them stale. The
 * write hooks do nothing when no data is living.
 */
#include "db/plan_group_data.hpp"

#include "db/dialect.hpp"

namespace staffomat::db {

std::string PlanGroupPersons::bind(soci::statement& st, const Dialect& d, Placeholders& ph) {
    const std::string group = ph.next();
    const std::string last = ph.next();
    const std::string first = ph.next();
    // Same order as the placeholders drawn above: group, last day, first day. With the dates
    // swapped, only assignments covering the whole period would match, not those overlapping it.
    for (TextIn* t : {&plg, &to, &from}) use_text(st, *t);
    return "select distinct PbvPnr as pnr from Qnd710Pbv, Qnd712Pgz where PgzPlg = " + group +
           " and PbvEso = PgzEso and PbvEsa = PgzEsa and PbvGvo <= " + d.date_in(last) +
           " and (PbvGbi >= " + d.date_in(first) + " or PbvGbi is null)";
}

void PlanGroupPersons::set(const PlanGroupData& data) {
    plg.set(data.plan_group());
    from.set(data.from());
    to.set(data.to());
}

void PlanGroupData::set_period(std::string_view from, std::string_view to) {
    if (from == from_ && to == to_) return;
    from_ = from;
    to_ = to;
    // The fresh value also resets preloaded, so the next preload reads the messages of the new
    // period.
    persons.daily_messages = {};
}

void PlanGroupData::plan_group_written() {
    PlanGroupData* data = current();
    if (data == nullptr) return;
    data->plan_groups.clear();
    // The plan group's calendar may have changed with it.
    data->calendar_days.clear();
    data->own_day_types.clear();
}

void PlanGroupData::requirement_written() {
    PlanGroupData* data = current();
    if (data == nullptr) return;
    data->requirements.clear();
    // These lists hold the same averages as the single rows, so both must go together.
    data->requirement_rows.clear();
}

void PlanGroupData::assignment_written() {
    if (PlanGroupData* data = current()) data->assignment_limits.clear();
}

}  // namespace staffomat::db
