/*
 * Reads calendar days, day types, employments, working times, breaks, daily messages and cost
 * rates for the planner. Questions with one answer return a status code; questions with several
 * rows use open, read and close calls around a cursor shared by all callers, in that order. Where
 * data for the plan group or the optimised day is held in memory, the question goes there first
 * and to a prepared statement otherwise. Working-time reads let the plan group's own day type
 * replace the calendar's and then derive the working start and end from the model's times.
 */
#include "db/calendar.hpp"

#include <soci/soci.h>

#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "db/client.hpp"
#include "db/plan_group_data.hpp"
#include "db/questions.hpp"
#include "db/working_day_memo.hpp"
#include "frame/clock.hpp"

namespace staffomat {
namespace {

using db::DoubleOut;
using db::IntOut;
using db::TextIn;
using db::TextOut;

// An employment without end is open until this day.
constexpr int32_t OPEN_END = 20991231;

// The leading decimal digits of a day text as a number yyyymmdd (0 without any).
int32_t day_number(std::string_view s) {
    // from_chars leaves n untouched when the text has no leading number, so an empty or NULL end
    // date comes out as 0, which read_employment takes as open. It stops at the first other
    // character: 20240131 is read whole, 2024-01-31 would give 2024.
    int32_t n = 0;
    std::from_chars(s.data(), s.data() + s.size(), n);
    return n;
}

// The working time of the day follows the person's time frame.
void set_time_frame(PersonDay& p) {
    // Zrm 2 takes Glv to Glb, Zrm 1 takes Kev to Keb. With another value working_start and
    // working_end stay as they were, so a caller that reuses p keeps the previous day's times.
    if (p.Zrm == 2) {
        p.working_start = p.Glv;
        p.working_end = p.Glb;
    } else if (p.Zrm == 1) {
        p.working_start = p.Kev;
        p.working_end = p.Keb;
    }
}

// The plan group's own calendar may replace the plan day type; its missing
// entry is the normal case, not a failure.
int32_t own_calendar_ptp(std::string_view plg, std::string_view day, Text<3>& ptp) {
    // read_own_day_type needs a place for this value, but the callers here have no use for it.
    // Without an entry ptp keeps the calendar's type that the caller passed in.
    int32_t gwt = 0;
    const int32_t rc = read_own_day_type(plg, day, ptp, gwt);
    return rc == db::RC_NO_DATA ? db::RC_OK : rc;
}

// The bound fields stand before st because members are constructed in order and the constructor of
// st binds them by reference. The object must therefore stay where it is. The other statement
// structs are laid out the same way. The shifted day is looked up in the calendar table, so a day
// the table does not hold gives no row.
struct DayAfterStmt {
    TextIn day;
    int days = 0;
    std::string dtm;
    int jhr = 0, mon = 0, tag = 0, wch = 0, wtg = 0, jtg = 0;
    soci::statement st;
    DayAfterStmt(soci::session& sql, const db::Dialect& d)
        : st((sql.prepare << "select " + d.date_out("BakDtm") +
                                 ", BakJhr, BakMon, BakTag, BakWch, BakWtg, BakJtg"
                                 " from QNSYSTEM.Qnd133Bak where BakDtm = " +
                                 d.date_plus(d.date_in(":p1"), d.int_param(":p2")),
              soci::into(dtm), soci::into(jhr), soci::into(mon), soci::into(tag), soci::into(wch),
              soci::into(wtg), soci::into(jtg), soci::use(day.value, day.ind), soci::use(days))) {}
};

// max over an empty table still gives one row, with NULL in it, so the column needs an indicator.
struct LastCalendarDayStmt {
    TextOut dtm;
    soci::statement st;
    LastCalendarDayStmt(soci::session& sql, const db::Dialect& d)
        : st((sql.prepare << "select " + d.date_out("max(BakDtm)") + " from QNSYSTEM.Qnd133Bak",
              soci::into(dtm.value, dtm.ind))) {}
};

struct WeekdayStmt {
    TextIn day;
    IntOut wtg;
    soci::statement st;
    WeekdayStmt(soci::session& sql, const db::Dialect& d)
        : st((sql.prepare << "select BakWtg from QNSYSTEM.Qnd133Bak where BakDtm = " +
                                 d.date_in(":p1"),
              soci::into(wtg.value, wtg.ind), soci::use(day.value, day.ind))) {}
};

// The day must stand both in the general calendar and in the calendar of the plan group, otherwise
// there is no row. The result columns are bound without indicators: SOCI raises an error on a NULL
// in them instead of passing on an empty value.
struct CalendarDayStmt {
    TextIn plg, day;
    std::string kal, ttp, ptp;
    int gwt = 0, jhr = 0, mon = 0, wch = 0, wtg = 0;
    soci::statement st;
    CalendarDayStmt(soci::session& sql, const db::Dialect& d)
        : st((sql.prepare << "select PlgKal, Ka2Ttp, Ka2Ptp, Ka2Gwt, BakJhr, BakMon, BakWch, BakWtg"
                             " from QNSYSTEM.Qnd133Bak, Qnd701Plg, Qnd133Ka2"
                             " where PlgPlg = :p1 and PlgKal = Ka2Num and BakDtm = " +
                                 d.date_in(":p2") + " and Ka2Dtm = BakDtm",
              soci::into(kal), soci::into(ttp), soci::into(ptp), soci::into(gwt), soci::into(jhr),
              soci::into(mon), soci::into(wch), soci::into(wtg), soci::use(plg.value, plg.ind),
              soci::use(day.value, day.ind))) {}
};

// The join over PlgKal = PkaNum makes an own entry count only while it belongs to the calendar the
// plan group uses; entries under another calendar number are passed over.
struct OwnDayTypeStmt {
    TextIn plg, day;
    TextOut ttp;
    IntOut gwt;
    soci::statement st;
    OwnDayTypeStmt(soci::session& sql, const db::Dialect& d)
        : st((sql.prepare << "select PkaTtp, PkaGwt from Qnd755Pka, Qnd701Plg"
                             " where PlgPlg = :p1 and PlgPlg = PkaPlg and PlgKal = PkaNum"
                             " and PkaDtm = " +
                                 d.date_in(":p2"),
              soci::into(ttp.value, ttp.ind), soci::into(gwt.value, gwt.ind),
              soci::use(plg.value, plg.ind), soci::use(day.value, day.ind))) {}
};

// Finds the employment that covers the day: begun on or before it and ended on or after it, or
// without an end. dat is bound twice because the day stands in two placeholders and each takes a
// binding of its own.
struct EmploymentStmt {
    TextIn pnr, dat;
    TextOut start_at, end_at;
    soci::statement st;
    EmploymentStmt(soci::session& sql, const db::Dialect& d)
        : st((sql.prepare << "select " + d.date_out("BsvGvo") + ", " + d.date_out("BsvGbi") +
                                 " from Qnd310Bsv where BsvPnr = :p1 and BsvGvo <= " +
                                 d.date_in(":p2") + " and (BsvGbi >= " + d.date_in(":p3") +
                                 " or BsvGbi is null)",
              soci::into(start_at.value, start_at.ind), soci::into(end_at.value, end_at.ind),
              soci::use(pnr.value, pnr.ind), soci::use(dat.value, dat.ind),
              soci::use(dat.value, dat.ind))) {}
};

// The columns of a working-time model of the day, shared by the cursor and the day read.
struct ModelTimes {
    IntOut kev, keb, glv, glb;
};

// The days in order: without one PostgreSQL gives the order of its plan of
// the moment, and a person's plan rows depend on the order of the days.
struct WorkingDaysStmt {
    // Models with AzvSol = 0 are left out here but not in WorkingTimeStmt, so the single-day read
    // can find a day that this list passes over. A day can have several rows; the model number and
    // the start of its validity then settle their order.
    TextIn pnr, from, to, plg;
    TextOut azt, dat, kst, ttp, ptp;
    IntOut gwt;
    ModelTimes m;
    soci::statement st;
    WorkingDaysStmt(soci::session& sql, const db::Dialect& d)
        : st((sql.prepare << "select ZtgAzt, " + d.date_out("ZtgVon") +
                                 ", ZtgKst, Ka2Ttp, Ka2Ptp, Ka2Gwt, AzvKev, AzvKeb, AzvGlv, AzvGlb"
                                 " from Qnd329Ztg, Qnd140Azv, Qnd133Ka2, Qnd701Plg"
                                 " where ZtgPnr = :p1 and ZtgVon >= " +
                                 d.date_in(":p2") + " and ZtgVon <= " + d.date_in(":p3") +
                                 " and ZtgAzt = AzvNum and AzvSol <> 0 and ZtgVon >= AzvGvo"
                                 " and (ZtgVon <= AzvGbi or AzvGbi is null)"
                                 " and PlgPlg = :p4 and PlgKal = Ka2Num and Ka2Dtm = ZtgVon"
                                 " order by ZtgVon, " +
                                 d.binary_order("ZtgAzt") + ", AzvGvo",
              soci::into(azt.value, azt.ind), soci::into(dat.value, dat.ind),
              soci::into(kst.value, kst.ind), soci::into(ttp.value, ttp.ind),
              soci::into(ptp.value, ptp.ind), soci::into(gwt.value, gwt.ind),
              soci::into(m.kev.value, m.kev.ind), soci::into(m.keb.value, m.keb.ind),
              soci::into(m.glv.value, m.glv.ind), soci::into(m.glb.value, m.glb.ind),
              soci::use(pnr.value, pnr.ind), soci::use(from.value, from.ind),
              soci::use(to.value, to.ind), soci::use(plg.value, plg.ind))) {}
};

// Asks for a single row and so has no order. A second model valid on the same day is not resolved
// here but reported by the status of the fetch.
struct WorkingTimeStmt {
    TextIn pnr, dat, plg;
    TextOut azt, kst, ttp, ptp;
    IntOut gwt;
    ModelTimes m;
    soci::statement st;
    WorkingTimeStmt(soci::session& sql, const db::Dialect& d)
        : st((sql.prepare << "select ZtgAzt, ZtgKst, Ka2Ttp, Ka2Ptp, Ka2Gwt,"
                             " AzvKev, AzvKeb, AzvGlv, AzvGlb"
                             " from Qnd329Ztg, Qnd140Azv, Qnd133Ka2, Qnd701Plg"
                             " where ZtgPnr = :p1 and ZtgVon = " +
                                 d.date_in(":p2") +
                                 " and ZtgAzt = AzvNum and ZtgVon >= AzvGvo"
                                 " and (ZtgVon <= AzvGbi or AzvGbi is null)"
                                 " and PlgPlg = :p3 and PlgKal = Ka2Num and Ka2Dtm = ZtgVon",
              soci::into(azt.value, azt.ind), soci::into(kst.value, kst.ind),
              soci::into(ttp.value, ttp.ind), soci::into(ptp.value, ptp.ind),
              soci::into(gwt.value, gwt.ind), soci::into(m.kev.value, m.kev.ind),
              soci::into(m.keb.value, m.keb.ind), soci::into(m.glv.value, m.glv.ind),
              soci::into(m.glb.value, m.glb.ind), soci::use(pnr.value, pnr.ind),
              soci::use(dat.value, dat.ind), soci::use(plg.value, plg.ind))) {}
};

// The select list comes from db::ReplacementModels, so the bindings must follow its column order.
// row_pnr is bound only because the list begins with the person; the cursor's rows do not carry
// it.
struct ReplacementModelsStmt {
    TextIn pnr, day;
    std::string row_pnr;
    TextOut aze, azt, gvo;
    ModelTimes m;
    soci::statement st;
    ReplacementModelsStmt(soci::session& sql, const db::Dialect& d)
        : st((sql.prepare << db::ReplacementModels::select(d, "ZtgPnr = :p1", ":p2"),
              soci::into(row_pnr), soci::into(aze.value, aze.ind),
              soci::into(m.kev.value, m.kev.ind), soci::into(m.keb.value, m.keb.ind),
              soci::into(m.glv.value, m.glv.ind), soci::into(m.glb.value, m.glb.ind),
              soci::into(azt.value, azt.ind), soci::into(gvo.value, gvo.ind),
              soci::use(pnr.value, pnr.ind), soci::use(day.value, day.ind))) {}
};

struct ModelBreaksStmt {
    TextIn model;
    int start_at = 0, end_at = 0;
    soci::statement st;
    ModelBreaksStmt(soci::session& sql, const db::Dialect&)
        : st((sql.prepare << db::ModelBreaks::select(":p1"), soci::into(start_at),
              soci::into(end_at), soci::use(model.value, model.ind))) {}
};

// Days with at least one message code, shared by the count and the cursor.
std::string message_day_condition(const db::Dialect& d) {
    // Uses :p1 for the person and :p2 and :p3 for the period; the statements built on it must bind
    // person, from and to in this order.
    return " from Qnd327Tag where TagPnr = :p1 and " +
           db::DailyMessages::condition(d, ":p2", ":p3");
}

struct CountMessageDaysStmt {
    TextIn pnr, from, to;
    IntOut count;
    soci::statement st;
    CountMessageDaysStmt(soci::session& sql, const db::Dialect& d)
        : st((sql.prepare << "select count(*)" + message_day_condition(d),
              soci::into(count.value, count.ind), soci::use(pnr.value, pnr.ind),
              soci::use(from.value, from.ind), soci::use(to.value, to.ind))) {}
};

struct DailyMessagesStmt {
    TextIn pnr, from, to;
    TextOut tag, tgb, htv, htn;
    soci::statement st;
    // Ordered by the date column: its 'yyyymmdd' text sorts the same way.
    DailyMessagesStmt(soci::session& sql, const db::Dialect& d)
        : st((sql.prepare << "select " + d.date_out("TagTag") + ", TagTgb, TagHtv, TagHtn" +
                                 message_day_condition(d) + " order by " + db::DailyMessages::order,
              soci::into(tag.value, tag.ind), soci::into(tgb.value, tgb.ind),
              soci::into(htv.value, htv.ind), soci::into(htn.value, htn.ind),
              soci::use(pnr.value, pnr.ind), soci::use(from.value, from.ind),
              soci::use(to.value, to.ind))) {}
};

// A rate row whose value is NULL counts as 0.0, which differs from having no rate row for the day:
// that is reported as no data.
struct CostRateStmt {
    TextIn sst, dat;
    DoubleOut wrt;
    soci::statement st;
    CostRateStmt(soci::session& sql, const db::Dialect& d)
        : st((sql.prepare << "select coalesce(PssWrt, 0.0) from Qnd708Pss"
                             " where PssKss = :p1 and PssGvo <= " +
                                 d.date_in(":p2") + " and (PssGbi >= " + d.date_in(":p3") +
                                 " or PssGbi is null)",
              soci::into(wrt.value, wrt.ind), soci::use(sst.value, sst.ind),
              soci::use(dat.value, dat.ind), soci::use(dat.value, dat.ind))) {}
};

// The days with a message of every person of a plan group in the run's
// period, for the preload: each person's rows in the order of
// DailyMessagesStmt.
struct GroupDailyMessagesStmt {
    db::PlanGroupPersons persons;
    TextIn from, to;
    TextOut pnr, found, tag, tgb, htv, htn;
    soci::statement st;
    GroupDailyMessagesStmt(soci::session& sql, const db::Dialect& d) : st(sql) {
        for (TextOut* t : {&pnr, &found, &tag, &tgb, &htv, &htn})
            st.exchange(soci::into(t->value, t->ind));
        // The placeholders are handed out in the order of the bindings: first those of the
        // persons, then the two ends of the period. Binding from and to before the persons would
        // give the values to the wrong places.
        db::Placeholders ph;
        const std::string who = persons.bind(st, d, ph);
        const std::string first = ph.next();
        const std::string last = ph.next();
        for (TextIn* t : {&from, &to}) db::use_text(st, *t);
        // The period condition belongs to the join. A person without messages thus still gets one
        // row, with TagPnr NULL; in a where clause the condition would drop that person
        // altogether.
        db::prepare(st, "select p.pnr, TagPnr, " + d.date_out("TagTag") +
                            ", TagTgb, TagHtv, TagHtn from (" + who +
                            ") p left join Qnd327Tag on TagPnr = p.pnr and " +
                            db::DailyMessages::condition(d, first, last) + " order by p.pnr, " +
                            db::DailyMessages::order);
    }
    static bool complete() { return true; }
    DailyMessage row() const;
    void set(const db::PlanGroupData& data) {
        from.set(data.from());
        to.set(data.to());
    }
};

// Rows of the cursors, as they were at open.
struct WorkingDayRow {
    // read_working_time uses this row too and leaves dat empty there, since the day is already in
    // its PersonDay.
    std::string azt, dat, kst, ttp, ptp;
    int32_t kev = 0, keb = 0, glv = 0, glb = 0;
};

// The day becomes a number here, so that preloaded_messages can compare it with the ends of the
// period as integers.
DailyMessage GroupDailyMessagesStmt::row() const {
    DailyMessage t;
    t.Tag = day_number(tag.get());
    t.TagTgb = tgb.get();
    t.TagHtv = htv.get();
    t.TagHtn = htn.get();
    return t;
}

// The person's days with a message of the period from..to as the
// preload for the plan group's period holds them, read for every person at
// the first question; nullopt where the person's own statement is to
// answer: a period outside the run's or that is no period, a person the
// preload does not hold. A period within the run's gets the rows of its
// days, in their order.
std::optional<std::vector<DailyMessage>> preloaded_messages(std::string_view pnr,
                                                            std::string_view from,
                                                            std::string_view to) {
    const db::PlanGroupData* data = db::PlanGroupData::current();
    // Shifting by 0 days serves only to test that a text is a day. Texts in the form yyyymmdd
    // compare like the days they stand for. In a run from 20240101 to 20240131, a question up to
    // 20240201 is therefore outside and goes to the person's own statement.
    if (data == nullptr || !shift_day(from, 0) || !shift_day(to, 0) || from < data->from() ||
        to > data->to() || !shift_day(data->from(), 0) || !shift_day(data->to(), 0))
        return std::nullopt;
    const auto kind = &db::PersonPeriod::daily_messages;
    db::preload_person_rows<GroupDailyMessagesStmt>(
        kind, [](GroupDailyMessagesStmt& s, const db::PlanGroupData& d) { s.set(d); });
    const std::vector<DailyMessage>* kept = db::preloaded_person_rows(kind, pnr);
    // No list means the person is not in the preload. An empty list is an answer: the person has
    // no message in the run's period.
    if (kept == nullptr) return std::nullopt;
    std::vector<DailyMessage> rows;
    for (const DailyMessage& t : *kept)
        if (db::DailyMessages::in_period(t, day_number(from), day_number(to))) rows.push_back(t);
    return rows;
}

// Read and close take no handle, so there is one current list of each kind. A caller has to finish
// with a list before anything it calls opens another of the same kind.
db::Cursor<WorkingDayRow> g_working_days;
db::Cursor<db::ReplacementRow> g_replacement_models;
db::Cursor<Break> g_model_breaks;
db::Cursor<DailyMessage> g_daily_messages;

// set_time_frame reads these four values, so it must run after this and not before.
void set_model_times(PersonDay& p, int32_t kev, int32_t keb, int32_t glv, int32_t glb) {
    p.Kev = kev;
    p.Keb = keb;
    p.Glv = glv;
    p.Glb = glb;
}

// The calendar day with the plan group's day types (see read_group_calendar_day).
int32_t fetch_calendar_day(std::string_view plg, CalendarDay& k) {
    // Works on a copy that goes back to the caller only at the end: if either of the two reads
    // fails, k is unchanged and does not mix old and new day types.
    CalendarDay day_row = k;
    int32_t rc = db::read([&](db::Connection& c) {
        auto& s = c.prepared<CalendarDayStmt>();
        s.plg.set(plg);
        s.day.set(k.Dtm);
        const int32_t r = db::fetch_single(s.st);
        if (r != db::RC_OK) return r;
        day_row.Ttp = s.ttp;
        day_row.Ptp = s.ptp;
        day_row.Gwt = s.gwt;
        day_row.Jhr = s.jhr;
        day_row.Mon = s.mon;
        day_row.Wch = s.wch;
        day_row.Wtg = s.wtg;
        return r;
    });
    if (rc != db::RC_OK) return rc;
    // The last days of December can belong to week 1 of the next year, the
    // first days of January to the last week of the year before.
    day_row.year_of_week = day_row.Jhr;
    // 30 December 2024 lies in ISO week 1: month 12 and week 1 give 2025. 1 January 2021 lies in
    // week 53: month 1 and a week above 51 give 2020. The bound of 51 covers years that end with
    // week 52 as well as those with 53.
    if (day_row.Mon == 12 && day_row.Wch == 1) day_row.year_of_week = day_row.Jhr + 1;
    if (day_row.Mon == 1 && day_row.Wch > 51) day_row.year_of_week = day_row.Jhr - 1;
    // An own entry replaces Ptp and Gwt, while Ttp stays that of the calendar. A missing entry is
    // normal and must not fail the whole read.
    rc = read_own_day_type(plg, day_row.Dtm, day_row.Ptp, day_row.Gwt);
    if (rc == db::RC_NO_DATA) rc = db::RC_OK;
    if (rc == db::RC_OK) k = day_row;
    return rc;
}

}  // namespace

// The answer depends on the start day and the shift, so both form the key. 20240228 and 2 give
// 20240301, provided the calendar table holds that day.
int32_t calendar_day_after(std::string_view day, int32_t days, Text<8>& out) {
    const auto read = [&](Text<8>& value) {
        return db::read([&](db::Connection& c) {
            auto& s = c.prepared<DayAfterStmt>();
            s.day.set(day);
            s.days = days;
            const int32_t rc = db::fetch_single(s.st);
            if (rc == db::RC_OK) value = s.dtm;
            return rc;
        });
    };
    return db::remembered_read(&db::PlanGroupData::shifted_days,
                               std::tuple<std::string, int32_t>(day, days), out, read);
}

// On failure out holds the day unshifted. Only the status tells this apart from a shift by 0 days,
// so callers that need the shifted day must check it.
int32_t add_calendar_days(int32_t days, std::string_view day, Text<8>& out) {
    const std::string input(day);  // out may be the input itself
    Text<8> found;
    const int32_t rc = calendar_day_after(input, days, found);
    if (rc == db::RC_OK)
        out = found;
    else
        out = input;
    return rc;
}

int32_t read_last_calendar_day(Text<8>& out) {
    out.clear();
    return db::read([&](db::Connection& c) {
        auto& s = c.prepared<LastCalendarDayStmt>();
        // The statement object is kept between calls, and its buffer with it, so the answer of the
        // call before is removed first.
        s.dtm.value.clear();
        const int32_t rc = db::fetch_single(s.st);
        if (rc == db::RC_OK) out = s.dtm.get();
        return rc;
    });
}

// wtg is written only on success; on a failure the caller's value stays.
int32_t read_weekday(std::string_view day, int32_t& wtg) {
    return db::read([&](db::Connection& c) {
        auto& s = c.prepared<WeekdayStmt>();
        s.day.set(day);
        const int32_t rc = db::fetch_single(s.st);
        if (rc == db::RC_OK) wtg = s.wtg.get();
        return rc;
    });
}

// k is input and output: k.Dtm must be set beforehand, as it forms the key together with the plan
// group.
int32_t read_group_calendar_day(std::string_view plg, CalendarDay& k) {
    return db::remembered_read(&db::PlanGroupData::calendar_days,
                               db::PlanGroupData::Texts2{plg, k.Dtm.view()}, k,
                               [&](CalendarDay& value) { return fetch_calendar_day(plg, value); });
}

int32_t read_own_day_type(std::string_view plg, std::string_view day, Text<3>& ptp, int32_t& gwt) {
    // Starts from the caller's values and is written back only when a row was found, so a caller
    // can pass the calendar's day type as the default and keep it on RC_NO_DATA.
    std::pair<Text<3>, int32_t> found{ptp, gwt};
    const auto read = [&](std::pair<Text<3>, int32_t>& value) {
        return db::read([&](db::Connection& c) {
            auto& s = c.prepared<OwnDayTypeStmt>();
            s.plg.set(plg);
            s.day.set(day);
            const int32_t r = db::fetch_single(s.st);
            if (r == db::RC_OK) value = {Text<3>(s.ttp.get()), s.gwt.get()};
            return r;
        });
    };
    const int32_t rc = db::remembered_read(&db::PlanGroupData::own_day_types,
                                           db::PlanGroupData::Texts2{plg, day}, found, read);
    if (rc == db::RC_OK) {
        ptp = found.first;
        gwt = found.second;
    }
    return rc;
}

// Needs p.Pnr and p.Dat, and sets BsvVon and BsvBis only when exactly one employment covers the
// day.
int32_t read_employment(PersonDay& p) {
    return db::read([&](db::Connection& c) {
        auto& s = c.prepared<EmploymentStmt>();
        s.pnr.set(p.Pnr);
        s.dat.set(p.Dat);
        s.start_at.value.clear();
        s.end_at.value.clear();
        const int32_t rc = db::fetch_single(s.st);
        if (rc == db::RC_OK) {
            p.BsvVon = day_number(s.start_at.get());
            const int32_t end_at = day_number(s.end_at.get());
            // An end of 20240630 is taken as it is. A NULL end reads as 0 and becomes 20991231, so
            // that later comparisons with the end need no special case.
            p.BsvBis = end_at == 0 ? OPEN_END : end_at;
        }
        return rc;
    });
}

int32_t working_days_open(std::string_view plg, std::string_view pnr, std::string_view from,
                          std::string_view to) {
    // All rows are copied into the cursor at once, so the statement is finished before the first
    // read. The reads can then run statements of their own, as working_days_read does for each
    // day.
    return g_working_days.open([&](std::vector<WorkingDayRow>& rows) {
        auto* c = db::connection();
        if (!c) return db::RC_NOT_CONNECTED;
        auto& s = c->prepared<WorkingDaysStmt>();
        s.pnr.set(pnr);
        s.from.set(from);
        s.to.set(to);
        s.plg.set(plg);
        return db::fetch_all(s.st, [&] {
            // The texts are copied because the next fetch overwrites the bound buffers.
            rows.push_back({std::string(s.azt.get()), std::string(s.dat.get()),
                            std::string(s.kst.get()), std::string(s.ttp.get()),
                            std::string(s.ptp.get()), s.m.kev.get(), s.m.keb.get(), s.m.glv.get(),
                            s.m.glb.get()});
        });
    });
}

// p.Plg must name the plan group given at open, since the own day type is looked up with it. p is
// filled only after that lookup has succeeded, so a failure leaves the previous day in it whole.
int32_t working_days_read(PersonDay& p) {
    WorkingDayRow r;
    int32_t rc = g_working_days.read(r);
    if (rc != db::RC_OK) return rc;
    Text<3> ptp(r.ptp);
    rc = own_calendar_ptp(p.Plg, r.dat, ptp);
    if (rc != db::RC_OK) return rc;
    p.Azt = r.azt;
    p.Dat = r.dat;
    p.Kst = r.kst;
    p.Ttp = r.ttp;
    p.Ptp = ptp;
    set_model_times(p, r.kev, r.keb, r.glv, r.glb);
    set_time_frame(p);
    p.Fnr = 0;
    return rc;
}

int32_t working_days_close() {
    g_working_days.close();
    return db::RC_OK;
}

namespace {

// The day read from the optimised day's memo: nullopt when it holds no answer.
std::optional<int32_t> kept_working_time(const PersonDay& p, WorkingDayRow& r) {
    db::WorkingDayMemo* memo = db::WorkingDayMemo::current();
    // The rows asked for carry the day types of the plan group's calendar, so without a plan group
    // the memo is not asked.
    if (memo == nullptr || p.Plg.empty()) return std::nullopt;
    const db::WorkingDayMemo::Person* held = memo->of(p.Plg.view(), p.Pnr.view(), p.Dat.view());
    if (held == nullptr) return std::nullopt;
    // The number of rows held is turned into the status a single-row fetch would give: none is no
    // data, more than one is too many rows. Callers thus see no difference between memo and
    // database.
    if (held->working_times.empty()) return db::RC_NO_DATA;
    if (held->working_times.size() > 1) return db::RC_TOO_MANY_ROWS;
    const db::WorkingTimeRow& w = held->working_times.front();
    r = {w.azt, std::string(), w.kst, w.ttp, w.ptp, w.kev, w.keb, w.glv, w.glb};
    return db::RC_OK;
}

}  // namespace

// Needs p.Plg, p.Pnr and p.Dat. The own day type is applied after the memo and after the statement
// alike, and p changes only when both steps have succeeded.
int32_t read_working_time(PersonDay& p) {
    WorkingDayRow r;
    const std::optional<int32_t> kept = kept_working_time(p, r);
    int32_t rc = kept ? *kept : db::read([&](db::Connection& c) {
        auto& s = c.prepared<WorkingTimeStmt>();
        s.pnr.set(p.Pnr);
        s.dat.set(p.Dat);
        s.plg.set(p.Plg);
        const int32_t f = db::fetch_single(s.st);
        if (f == db::RC_OK)
            r = {std::string(s.azt.get()),
                 std::string(),
                 std::string(s.kst.get()),
                 std::string(s.ttp.get()),
                 std::string(s.ptp.get()),
                 s.m.kev.get(),
                 s.m.keb.get(),
                 s.m.glv.get(),
                 s.m.glb.get()};
        return f;
    });
    if (rc != db::RC_OK) return rc;
    Text<3> ptp(r.ptp);
    rc = own_calendar_ptp(p.Plg, p.Dat, ptp);
    if (rc != db::RC_OK) return rc;
    p.Azt = r.azt;
    p.Kst = r.kst;
    p.Ttp = r.ttp;
    p.Ptp = ptp;
    set_model_times(p, r.kev, r.keb, r.glv, r.glb);
    p.Fnr = 0;
    // For this value of Awp the model's times do not set the working time. Both ends become 0, so
    // nothing remains from a day read into p before; Kev to Glb still hold the model's values.
    if (p.Awp == AWP_OWN_TIME) {
        p.working_start = 0;
        p.working_end = 0;
    } else {
        set_time_frame(p);
    }
    return rc;
}

int32_t replacement_models_open(std::string_view pnr, std::string_view day) {
    if (db::WorkingDayMemo* memo = db::WorkingDayMemo::current()) {
        // The memo is asked without a plan group, because replacement models depend only on the
        // person and the day. A person held with an empty list opens an empty cursor, and the
        // database is not asked again.
        if (const db::WorkingDayMemo::Person* held = memo->of({}, pnr, day)) {
            g_replacement_models.open_with(held->replacements);
            return db::RC_OK;
        }
    }
    return g_replacement_models.open([&](std::vector<db::ReplacementRow>& rows) {
        auto* c = db::connection();
        if (!c) return db::RC_NOT_CONNECTED;
        auto& s = c->prepared<ReplacementModelsStmt>();
        s.pnr.set(pnr);
        s.day.set(day);
        return db::fetch_all(s.st, [&] {
            rows.push_back({std::string(s.aze.get()), s.m.kev.get(), s.m.keb.get(), s.m.glv.get(),
                            s.m.glb.get(), std::string(s.azt.get()), std::string(s.gvo.get())});
        });
    });
}

int32_t replacement_models_read(PersonDay& p) {
    db::ReplacementRow r;
    const int32_t rc = g_replacement_models.read(r);
    if (rc != db::RC_OK) return rc;
    // The model number comes from the row's aze; its azt and gvo are not passed on. The cost
    // centre and the day types in p stay as they are, so they must come from an earlier read of
    // the day.
    p.Azt = r.aze;
    set_model_times(p, r.kev, r.keb, r.glv, r.glb);
    set_time_frame(p);
    p.Fnr = 0;
    return rc;
}

int32_t replacement_models_close() {
    g_replacement_models.close();
    return db::RC_OK;
}

int32_t model_breaks_open(std::string_view model) {
    const auto exec = [&](std::vector<Break>& rows) {
        auto* c = db::connection();
        if (!c) return db::RC_NOT_CONNECTED;
        auto& s = c->prepared<ModelBreaksStmt>();
        s.model.set(model);
        return db::fetch_all(s.st, [&] { rows.push_back({s.start_at, s.end_at}); });
    };
    // The breaks are keyed by the model alone, as the statement has no other parameter; persons
    // with the same model share one entry. exec is the way to the database and fills the rows in
    // the order the statement gives them.
    return db::remembered_open(&db::PlanGroupData::model_breaks, std::string(model), g_model_breaks,
                               exec);
}

// Both values are written only when there was a row; at the end of the list or on an error the
// caller keeps the break read before.
int32_t model_breaks_read(int32_t& start_at, int32_t& end_at) {
    Break r;
    const int32_t rc = g_model_breaks.read(r);
    if (rc == db::RC_OK) {
        start_at = r.start_at;
        end_at = r.end_at;
    }
    return rc;
}

int32_t model_breaks_close() {
    g_model_breaks.close();
    return db::RC_OK;
}

int32_t count_message_days(std::string_view pnr, std::string_view from, std::string_view to,
                           int32_t& count) {
    // The count takes the rows of the cursor's condition.
    if (const auto kept = preloaded_messages(pnr, from, to)) {
        // An empty list is an answer as well and gives 0; only a missing one leads to the
        // statement.
        count = static_cast<int32_t>(kept->size());
        return db::RC_OK;
    }
    return db::read([&](db::Connection& c) {
        auto& s = c.prepared<CountMessageDaysStmt>();
        s.pnr.set(pnr);
        s.from.set(from);
        s.to.set(to);
        const int32_t rc = db::fetch_single(s.st);
        if (rc == db::RC_OK) count = s.count.get();
        return rc;
    });
}

int32_t daily_messages_open(std::string_view pnr, std::string_view from, std::string_view to) {
    if (auto kept = preloaded_messages(pnr, from, to)) {
        // The list was copied out of the preload for this call, so moving it into the cursor
        // leaves the preload intact for the next question.
        g_daily_messages.open_with(std::move(*kept));
        return db::RC_OK;
    }
    return g_daily_messages.open([&](std::vector<DailyMessage>& rows) {
        auto* c = db::connection();
        if (!c) return db::RC_NOT_CONNECTED;
        auto& s = c->prepared<DailyMessagesStmt>();
        s.pnr.set(pnr);
        s.from.set(from);
        s.to.set(to);
        return db::fetch_all(s.st, [&] {
            // Fills the same fields as GroupDailyMessagesStmt::row. A field added to one must be
            // added to the other, or the entries would differ with the way they were read.
            DailyMessage t;
            t.Tag = day_number(s.tag.get());
            t.TagTgb = s.tgb.get();
            t.TagHtv = s.htv.get();
            t.TagHtn = s.htn.get();
            rows.push_back(t);
        });
    });
}

int32_t daily_messages_read(DailyMessage& entry) {
    return g_daily_messages.read(entry);
}

int32_t daily_messages_close() {
    g_daily_messages.close();
    return db::RC_OK;
}

// p.Sst and p.Dat must be set beforehand: they select the rate valid on that day and form the key
// under which it is remembered.
int32_t fill_cost_rate(PersonDay& p) {
    const auto read = [&](double& value) {
        return db::read([&](db::Connection& c) {
            auto& s = c.prepared<CostRateStmt>();
            s.sst.set(p.Sst);
            s.dat.set(p.Dat);
            const int32_t rc = db::fetch_single(s.st);
            if (rc == db::RC_OK) value = s.wrt.get();
            return rc;
        });
    };
    return db::remembered_read(&db::PlanGroupData::cost_rates,
                               db::PlanGroupData::Texts2{p.Sst.view(), p.Dat.view()}, p.Wrt, read);
}

}  // namespace staffomat
