/*
 * Loads the rows that planning a person works on, mostly through cursors that are opened, read
 * until a status other than 0 comes back, and closed. RC_NO_DATA is the normal end of such a walk.
 * Persons and working days are returned as lists together with a final status, while correction
 * days and daily messages are appended to the person record and their failures reach only the log.
 * The employment check and the cost rate work on the same record, one day at a time.
 */
#include "plan/person_reads.hpp"

#include <cstdlib>
#include <new>
#include <string>

#include "db/calendar.hpp"
#include "db/person_assignments.hpp"
#include "db/plandata_cursors.hpp"
#include "db/status.hpp"
#include "frame/log.hpp"
#include "plan/person_day.hpp"

namespace staffomat {

namespace {

using db::RC_NO_DATA;

// The lists grow one entry at a time; running out of memory ends the run.
template <class T>
void append(std::vector<T>& list, const T& entry, const char* caller) {
    // A push_back that runs out of memory leaves the list as it was, so size() + 1 is the number
    // of the entry that did not fit, and an empty list means the very first one failed.
    try {
        list.push_back(entry);
    } catch (const std::bad_alloc&) {
        log_writef(list.empty() ? "-Fehler bei der Speicherallokierung in %s()! Zaehler: %ld."
                                : "-Fehler bei der Speicherreallokierung in %s()! Zaehler: %ld.",
                   caller, static_cast<long>(list.size() + 1));
        std::exit(0);
    }
}

// The values are matched by position, so their order must follow the declaration of WorkingDay;
// swapping neighbours such as Kev and Keb would still compile.
WorkingDay working_day_of(const PersonDay& d) {
    return {d.Azt, d.Dat, d.Kst, d.Ttp,           d.Ptp,        d.Kev,
            d.Keb, d.Glv, d.Glb, d.working_start, d.working_end};
}

void read_daily_messages(PersonDay& p, std::string_view start_at, std::string_view end_at) {
    int32_t rc = daily_messages_open(p.Pnr, start_at, end_at);
    while (rc == 0) {
        DailyMessage entry;
        rc = daily_messages_read(entry);
        if (rc != 0) break;
        // Rows inserted since the count are kept too: the list grows.
        append(p.daily_messages, entry, "checkTagesmeldungen");
        // Updated with each entry, so the count matches the list even when a later read fails.
        p.message_count = static_cast<int32_t>(p.daily_messages.size());
    }
    if (rc != RC_NO_DATA)
        log_writef(
            "-Fehler: checkTagesmeldungen->Tag_GetTagesmeldungen_Read() RC: %ld! PNR: %s "
            "VON: %s BIS: %s",
            static_cast<long>(rc), p.Pnr.c_str(), std::string(start_at).c_str(),
            std::string(end_at).c_str());
    daily_messages_close();
}

}  // namespace

AssignedPersons read_assigned_persons(const GroupAssignment& pgz, const RunParameters& pp) {
    AssignedPersons out;
    PersonDay p;
    init_person_day(p, 1);
    out.rc = place_kind_persons_open(pgz.PgzEso, pgz.PgzEsa, pp.period_begin, pp.period_end);
    p.Dat = pp.period_begin;
    if (out.rc == 0) out.rc = place_kind_persons_read(p);
    while (out.rc == 0) {
        out.persons.push_back(p);
        // The list already holds its own copy; the reset keeps one person's values from showing
        // through in the next row.
        init_person_day(p, 1);
        out.rc = place_kind_persons_read(p);
    }
    place_kind_persons_close();
    // Logged before end_status replaces rc, so the message shows the cursor's own status.
    if (db::failed(out.rc)) {
        log_writef(
            "-Fehler: Personen_Ermitteln->Pbv_EsoEsa_Read() RC: %ld! PLG: %s ESO: %s "
            "ESA: %s VON: %s BIS: %s",
            static_cast<long>(out.rc), pgz.PgzPlg.c_str(), pgz.PgzEso.c_str(), pgz.PgzEsa.c_str(),
            pp.period_begin.c_str(), pp.period_end.c_str());
    }
    // A complete walk also ends with RC_NO_DATA when persons were found, hence the second argument
    // telling whether the list has entries.
    out.rc = db::end_status(out.rc, !out.persons.empty());
    return out;
}

WorkingDays read_working_days(const PersonDay& p, std::string_view start_at,
                              std::string_view end_at) {
    WorkingDays out;
    // Each row is read into a record of the person with the day's fields
    // cleared, as the walk of the days sets it up.
    PersonDay d;
    d.Plg = p.Plg;
    d.Pnr = p.Pnr;
    d.Zrm = p.Zrm;
    // Mode 2 rather than 1, because mode 1 would also wipe the Plg, Pnr and Zrm just set.
    init_person_day(d, 2);
    out.rc = working_days_open(p.Plg, p.Pnr, start_at, end_at);
    if (out.rc == 0) out.rc = working_days_read(d);
    while (out.rc == 0) {
        out.days.push_back(working_day_of(d));
        init_person_day(d, 2);
        out.rc = working_days_read(d);
    }
    working_days_close();
    if (db::failed(out.rc)) {
        log_writef(
            "-Fehler: Person_ArbZtErmitteln->Ztg_AbzPnr_Read() RC: %ld! PLG: %s PNR: %s "
            "VON: %s BIS: %s",
            static_cast<long>(out.rc), p.Plg.c_str(), p.Pnr.c_str(), std::string(start_at).c_str(),
            std::string(end_at).c_str());
    }
    out.rc = db::end_status(out.rc, !out.days.empty());
    return out;
}

db::PlanRowsMemo keep_plan_rows(const PersonDay& p, std::string_view start_at,
                                std::string_view end_at) {
    return db::PlanRowsMemo(
        db::PlanRowsMemo::Person{p.Pnr.str(), std::string(start_at), std::string(end_at)});
}

void read_correction_days(PersonDay& p, std::string_view start_at, std::string_view end_at,
                          std::string_view status) {
    // Any status but 0 ends here, without a log line and with list and count unchanged.
    if (correction_days_open(p.Pnr, start_at, end_at, status) != 0) {
        correction_days_close();
        return;
    }
    int32_t rc = 0;
    for (;;) {
        Text<8> date;
        rc = correction_days_read(date);
        if (rc != 0) break;
        // Stored as numbers, "20240315" as 20240315, so days can be compared as integers.
        append(p.correction_days, day_as_number(date), "checkKorrekturTage");
        p.correction_count = static_cast<int32_t>(p.correction_days.size());
    }
    if (rc != RC_NO_DATA)
        log_writef(
            "-Fehler: checkKorrekturTage->Bdp_ReadKorrTage_Read() RC: %ld! PNR: %s VON: "
            "%s BIS: %s",
            static_cast<long>(rc), p.Pnr.c_str(), std::string(start_at).c_str(),
            std::string(end_at).c_str());
    correction_days_close();
}

void load_daily_messages(PersonDay& p, std::string_view start_at, std::string_view end_at) {
    int32_t how_many = 0;
    const int32_t rc = count_message_days(p.Pnr, start_at, end_at, how_many);
    if (rc != 0) {
        log_writef(
            "-Fehler: checkTagesmeldungen->CountTagesmeldungen() RC: %ld! PNR: %s VON: %s "
            "BIS: %s",
            static_cast<long>(rc), p.Pnr.c_str(), std::string(start_at).c_str(),
            std::string(end_at).c_str());
        // A failed count is treated as no messages, so the cursor is not opened.
        how_many = 0;
    }
    if (how_many <= 0) return;
    try {
        // reserve takes the total capacity, not the growth: with 2 entries held and 5 counted it
        // asks for 7.
        p.daily_messages.reserve(p.daily_messages.size() + static_cast<std::size_t>(how_many));
    } catch (const std::bad_alloc&) {
        log_writef("-Fehler bei der Speicherallokierung in checkTagesmeldungen()! Zaehler: %ld.",
                   static_cast<long>(how_many));
        std::exit(0);
    }
    read_daily_messages(p, start_at, end_at);
}

bool is_employed_on_day(PersonDay& p) {
    const int32_t d = day_as_number(p.Dat);
    // Both bounds are inclusive, and a day inside the span already held in the record needs no
    // database read.
    if (p.BsvVon <= d && d <= p.BsvBis) return true;
    const int32_t rc = read_employment(p);
    // Only a failed lookup makes the day count as not employed; RC_NO_DATA still yields true, and
    // the day is not compared again with what was read.
    if (rc == 0 || rc == RC_NO_DATA) return true;
    log_writef("-Fehler isDateInBsv->getBsvGvoGbi() RC: %ld! PNR: %s DAT: %s",
               static_cast<long>(rc), p.Pnr.c_str(), p.Dat.c_str());
    return false;
}

void read_cost_rate(PersonDay& p) {
    // Without an Sst the record stays untouched; the status of the lookup is dropped, so callers
    // get no sign of a failure from here.
    if (!p.Sst.empty()) (void)fill_cost_rate(p);
}

}  // namespace staffomat
