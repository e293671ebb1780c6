/*
 * Walks the persons of one assignment through their working days and has each plannable day
 * staffed. The persons are read in one go, then each record gets the assignment's keys and its own
 * part of the period. Correction days and daily messages are loaded once per person and looked up
 * by day number, so they must be in the record before the day loop starts.
 */
#include "plan/persons.hpp"

#include "db/status.hpp"
#include "frame/run_parameters.hpp"
#include "plan/error_numbers.hpp"
#include "plan/error_rows.hpp"
#include "plan/person_day.hpp"
#include "plan/person_reads.hpp"
#include "plan/plan_creation.hpp"
#include "plan/staffing.hpp"
#include "plan/staffing_writes.hpp"

namespace staffomat {

namespace {

using db::RC_NO_DATA;
constexpr const char* NO_CODE = "   ";

bool is_correction_day(const PersonDay& p) {
    const int32_t d = day_as_number(p.Dat);
    for (int32_t correction_day : p.correction_days)
        if (correction_day == d) return true;
    return false;
}

// The record of the person on a working day: the day's fields cleared, then
// set from the day's row.
void start_day(PersonDay& p, const WorkingDay& day) {
    // Has to precede the assignments, since it clears the day's fields; otherwise values of the
    // previous day could carry over.
    init_person_day(p, 2);
    p.Azt = day.Azt;
    p.Dat = day.Dat;
    p.Kst = day.Kst;
    p.Ttp = day.Ttp;
    p.Ptp = day.Ptp;
    p.Kev = day.Kev;
    p.Keb = day.Keb;
    p.Glv = day.Glv;
    p.Glb = day.Glb;
    p.working_start = day.working_start;
    p.working_end = day.working_end;
}

// Has the staffing of the day determined, with the day's rate and messages.
void plan_day(PersonDay& p) {
    // The rate and the message codes go into p before the staffing is determined from it.
    read_cost_rate(p);
    if (p.message_count > 0) apply_daily_message(p);
    staff_person_day(p);
    const Text<8> dat = p.Dat;
    number_day_rows(p, dat);
}

void handle_day(PersonDay& p) {
    if (!is_employed_on_day(p))
        write_error_row(p, ERR_NOT_EMPLOYED, g_error_header);
    else if (is_correction_day(p))
        return;  // days with a correction ('M' row) stay as they are
    else if (p.working_start == p.working_end)
        write_error_row(p, ERR_EMPTY_WORKING_TIME, g_error_header);
    else
        plan_day(p);
}

}  // namespace

void plan_assigned_persons(const GroupAssignment& pgz) {
    const RunParameters& pp = g_run_parameters;
    AssignedPersons read = read_assigned_persons(pgz, pp);
    if (read.rc == RC_NO_DATA) write_error_row(pgz, ERR_NO_PERSON, g_error_header);
    for (PersonDay& p : read.persons) {
        p.Plg = pgz.PgzPlg;
        p.Azk = pgz.PgzAzk;
        p.Rzk = pgz.PgzRzk;
        plan_working_days(p);
    }
    if (db::failed(read.rc)) return;
    stamp_planning(pgz.PgzPlg, pgz.PgzEso, pgz.PgzEsa, pp);
}

void plan_working_days(PersonDay& p) {
    const RunParameters& pp = g_run_parameters;
    // The later begin and the earlier end win, and an empty Gbi means no end. Someone with Gvo on
    // the 10th and no Gbi, in a period from the 1st to the 31st, is read from the 10th to the
    // 31st.
    const Text<8> start_at = p.Gvo > pp.period_begin ? p.Gvo : pp.period_begin;
    const Text<8> end_at = (p.Gbi.empty() || p.Gbi > pp.period_end) ? pp.period_end : p.Gbi;
    read_correction_days(p, start_at, end_at, "M");
    load_daily_messages(p, start_at, end_at);
    // Not used by name, but the rows are kept only while this object lives, so it must stay in
    // scope until the day loop is done.
    const auto plan_rows = keep_plan_rows(p, start_at, end_at);
    const WorkingDays read = read_working_days(p, start_at, end_at);
    if (read.rc == RC_NO_DATA) {
        // No day's row has set a date here, so the error row is given the first day of the span.
        p.Dat = start_at;
        write_error_row(p, ERR_NO_WORKING_DAY, g_error_header);
    }
    for (const WorkingDay& day : read.days) {
        start_day(p, day);
        handle_day(p);
    }
}

void apply_daily_message(PersonDay& p) {
    const int32_t d = day_as_number(p.Dat);
    for (const DailyMessage& e : p.daily_messages) {
        // The messages are in ascending day order, so a later day means there is none for p.Dat.
        if (e.Tag > d) return;
        if (e.Tag != d) continue;
        if (e.TagTgb > NO_CODE) p.Fc1 = e.TagTgb;
        if (e.TagHtv > NO_CODE) p.Fc2 = e.TagHtv;
        if (e.TagHtn > NO_CODE) p.Fc3 = e.TagHtn;
        return;
    }
}

}  // namespace staffomat
