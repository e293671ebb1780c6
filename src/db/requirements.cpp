/*
 * Answers questions about staffing requirements (Qnd720Bss) and the required values set for single
 * days (Qnd724Bsa), and writes back a requirement's mean. Each statement struct joins its input
 * and output buffers with the prepared statement over them, so a caller sets the inputs, runs the
 * statement and copies the row out. Lists go through two file-wide cursors with open, read and
 * close. While a PlanGroupData is current, the list by day type and the value of a day are first
 * sought in kept rows, and the database is asked only where those cannot answer.
 */
#include "db/requirements.hpp"

#include <cstddef>
#include <string>
#include <vector>

#include "db/client.hpp"
#include "db/plan_group_data.hpp"
#include "db/questions.hpp"
#include "frame/clock.hpp"

namespace staffomat {
namespace {

using db::Placeholders;
using db::prepare;
using db::use_text;
using soci::into;
using soci::use;

// --- requirement rows ---------------------------------------------------

constexpr const char* kRequirementColumns =
    "BssPlg, BssEso, BssEsa, BssTtp, BssBsz, BssVon, BssBis, BssTxt, BssSol, BssMin, BssMax, "
    "BssMwt, BssVtg, BssAtg, BssKgw, BssKmw, BssAsw";

// A whole requirement row in the table's column order. The key columns have
// no indicator: a NULL there is a database error, not an empty field.
struct RequirementRow {
    std::string plg, eso, esa, ttp;
    db::TextOut bsz;
    // BssVon belongs to the key as well, so it too is bound without an indicator.
    int start_at = 0;
    db::IntOut end_at;
    db::TextOut txt;
    db::IntOut sol, min, max;
    db::DoubleOut mwt;
    db::IntOut vtg, atg, kgw, kmw, asw;

    // SOCI fills outputs by position, so this order has to match kRequirementColumns. Note that
    // min comes before max here, while Requirement declares BssMax before BssMin. The statement
    // keeps references to these members, so the row must stay in place as long as the statement is
    // used.
    void bind(soci::statement& st) {
        st.exchange(into(plg));
        st.exchange(into(eso));
        st.exchange(into(esa));
        st.exchange(into(ttp));
        st.exchange(into(bsz.value, bsz.ind));
        st.exchange(into(start_at));
        st.exchange(into(end_at.value, end_at.ind));
        st.exchange(into(txt.value, txt.ind));
        for (db::IntOut* o : {&sol, &min, &max}) st.exchange(into(o->value, o->ind));
        st.exchange(into(mwt.value, mwt.ind));
        for (db::IntOut* o : {&vtg, &atg, &kgw, &kmw, &asw}) st.exchange(into(o->value, o->ind));
    }

    // Assigns by field name, so the differing order of the members in Requirement does no harm.
    void to(Requirement& r) const {
        r.BssPlg = plg;
        r.BssEso = eso;
        r.BssEsa = esa;
        r.BssTtp = ttp;
        bsz.to(r.BssBsz);
        r.BssVon = start_at;
        r.BssBis = end_at.get();
        txt.to(r.BssTxt);
        r.BssSol = sol.get();
        r.BssMin = min.get();
        r.BssMax = max.get();
        r.BssMwt = mwt.get();
        r.BssVtg = vtg.get();
        r.BssAtg = atg.get();
        r.BssKgw = kgw.get();
        r.BssKmw = kmw.get();
        r.BssAsw = asw.get();
    }
};

// The condition is appended as it stands and may end in an "order by"; values belong in
// placeholders, not in this text.
std::string requirement_select(std::string_view condition) {
    return std::string("select ") + kRequirementColumns + " from Qnd720Bss where " +
           std::string(condition);
}

Requirement requirement_of(const RequirementRow& row) {
    Requirement r{};
    row.to(r);
    return r;
}

// The row must be the one bound to st. Every fetch overwrites it, so the callback copies it into a
// record of its own before the next one arrives.
int32_t collect_requirements(soci::statement& st, const RequirementRow& row,
                             std::vector<Requirement>& rows) {
    return db::fetch_all(st, [&] { rows.push_back(requirement_of(row)); });
}

// The buffers are declared before st, here and in the other statement structs: members are
// destroyed in reverse order, so the statement goes before the buffers it refers to.
struct GroupRequirementsStmt {
    db::TextIn plg;
    RequirementRow row;
    soci::statement st;
    GroupRequirementsStmt(soci::session& sql, const db::Dialect& d) : st(sql) {
        use_text(st, plg);
        row.bind(st);
        prepare(st, requirement_select("BssPlg = :p1 order by " + d.binary_order("BssEso") + ", " +
                                       d.binary_order("BssEsa") + ", " + d.binary_order("BssTtp") +
                                       ", BssVon"));
    }
};

// The bands come in key order (the places by bytes): the staffings of a
// person-day and the numbering of error rows follow it, and without an
// order PostgreSQL gives the order of its plan of the moment.
struct DayTypeRequirementsStmt {
    db::TextIn plg, esa, ttp, eso, pnr, day;
    RequirementRow row;
    soci::statement st;
    DayTypeRequirementsStmt(soci::session& sql, const db::Dialect& d) : st(sql) {
        // Seven placeholders need seven bound inputs. The date stands in both :p6 and :p7, so day
        // is bound twice from one buffer and a single day.set() serves both. The kind comes before
        // the place here, unlike in the key conditions below.
        for (db::TextIn* t : {&plg, &esa, &ttp, &eso, &pnr, &day, &day}) use_text(st, *t);
        row.bind(st);
        using Question = db::PersonDayRequirements;
        // The conditions come from PersonDayRequirements, which also supplies the filter in
        // open_kept_requirements; the two ways must select the same rows, so a change to one needs
        // the same change in the other.
        prepare(st, requirement_select(Question::kind_condition(":p1", ":p2", ":p3") +
                                       Question::place_condition(d, ":p4", ":p5", ":p6", ":p7") +
                                       Question::order(d)));
    }
};

// Every requirement row of a plan group's kind and day type, in the order
// above, to be kept.
struct KindTypeRequirementsStmt {
    db::TextIn plg, esa, ttp;
    RequirementRow row;
    soci::statement st;
    KindTypeRequirementsStmt(soci::session& sql, const db::Dialect& d) : st(sql) {
        for (db::TextIn* t : {&plg, &esa, &ttp}) use_text(st, *t);
        row.bind(st);
        using Question = db::PersonDayRequirements;
        // No place, person or date enters the question, so one kept result serves all places of
        // the kind. The order is the one of DayTypeRequirementsStmt, which lets a filtered copy
        // keep the same sequence.
        prepare(st, requirement_select(Question::kind_condition(":p1", ":p2", ":p3") +
                                       Question::order(d)));
    }
};

struct PersonPlacesStmt {
    db::TextIn pnr;
    // Place and start have no indicator, so a NULL in them is an error; only the end may be open.
    std::string eso, start_at;
    db::TextOut end_at;
    soci::statement st;
    PersonPlacesStmt(soci::session& sql, const db::Dialect& d) : st(sql) {
        st.exchange(into(eso));
        st.exchange(into(start_at));
        st.exchange(into(end_at.value, end_at.ind));
        use_text(st, pnr);
        prepare(st, db::PersonRows::places(d).person_select(":p1"));
    }
    // The last value passes on that the end was NULL, apart from the text itself.
    db::PlaceRow row() const {
        return {eso, start_at, std::string(end_at.get()), end_at.ind == soci::i_null};
    }
};

// The places of every person of a plan group, for the preload.
struct GroupPersonPlacesStmt {
    db::PlanGroupPersons persons;
    db::TextOut pnr, found, eso, start_at, end_at;
    soci::statement st;
    GroupPersonPlacesStmt(soci::session& sql, const db::Dialect& d) : st(sql) {
        for (db::TextOut* t : {&pnr, &found, &eso, &start_at, &end_at})
            st.exchange(into(t->value, t->ind));
        Placeholders ph;
        // Binding the persons adds their inputs to the statement and yields the matching condition
        // text, so it has to come before the prepare.
        const std::string who = persons.bind(st, d, ph);
        prepare(st, db::PersonRows::places(d).group_select(who));
    }
    // row() takes eso and start_at without looking at their indicators, so its result means
    // something only where this holds.
    bool complete() const { return eso.ind != soci::i_null && start_at.ind != soci::i_null; }
    db::PlaceRow row() const {
        return {eso.value, start_at.value, std::string(end_at.get()), end_at.ind == soci::i_null};
    }
};

// The identity of a requirement row, bound in the order of the conditions.
struct RequirementKeyInputs {
    db::TextIn plg, eso, esa, ttp;
    int start_at = 0, asw = 0;

    void set(const Requirement& r) {
        plg.set(r.BssPlg);
        eso.set(r.BssEso);
        esa.set(r.BssEsa);
        ttp.set(r.BssTtp);
        start_at = r.BssVon;
        asw = r.BssAsw;
    }
    void bind(soci::statement& st) {
        for (db::TextIn* t : {&plg, &eso, &esa, &ttp}) use_text(st, *t);
        st.exchange(use(start_at));
        st.exchange(use(asw));
    }
};

// Takes six placeholders from ph, continuing its count: from a fresh ph the key gets the first to
// sixth, in RequirementMeanStmt the second to seventh. The column order must stay that of
// RequirementKeyInputs::bind.
std::string requirement_key_condition(Placeholders& ph) {
    std::string where;
    for (std::string_view column : {"BssPlg", "BssEso", "BssEsa", "BssTtp", "BssVon", "BssAsw"}) {
        if (!where.empty()) where += " and ";
        where += std::string(column) + " = " + ph.next();
    }
    return where;
}

struct RequirementReadStmt {
    RequirementKeyInputs key;
    RequirementRow row;
    soci::statement st;
    RequirementReadStmt(soci::session& sql, const db::Dialect&) : st(sql) {
        key.bind(st);
        row.bind(st);
        Placeholders ph;
        prepare(st, requirement_select(requirement_key_condition(ph)));
    }
};

struct RequirementMeanStmt {
    double mwt = 0.0;
    RequirementKeyInputs key;
    soci::statement st;
    RequirementMeanStmt(soci::session& sql, const db::Dialect&) : st(sql) {
        // The new mean is bound before the key because "set" precedes "where" in the statement.
        st.exchange(use(mwt));
        key.bind(st);
        Placeholders ph;
        // Drawn in a statement of its own: within one concatenation C++ does not fix whether this
        // call or requirement_key_condition(ph) runs first, and the numbers could change places.
        const std::string value = ph.next();
        prepare(st, "update Qnd720Bss set BssMwt = " + value + " where " +
                        requirement_key_condition(ph));
    }
};

struct DayRequiredValueStmt {
    db::TextIn plg, eso, esa, ttp;
    int start_at = 0, asw = 0;
    db::TextIn day;
    db::IntOut sol;
    soci::statement st;
    DayRequiredValueStmt(soci::session& sql, const db::Dialect& d) : st(sql) {
        for (db::TextIn* t : {&plg, &eso, &esa, &ttp}) use_text(st, *t);
        st.exchange(use(start_at));
        st.exchange(use(asw));
        // The day is bound last, after the two numbers, because it belongs to :p7.
        use_text(st, day);
        st.exchange(into(sol.value, sol.ind));
        prepare(st,
                "select BsaSol from Qnd724Bsa where BsaPlg = :p1 and BsaEso = :p2"
                " and BsaEsa = :p3 and BsaTtp = :p4 and BsaVon = :p5 and BsaAsw = :p6"
                " and BsaDtm = " +
                    d.date_in(":p7"));
    }
    // The start of the band, BsmSzv, is matched with BsaVon; its end plays no part in the key.
    void set(const StaffingSum& r) {
        plg.set(r.BsmPlg);
        eso.set(r.BsmEso);
        esa.set(r.BsmEsa);
        ttp.set(r.BsmTtp);
        start_at = r.BsmSzv;
        asw = r.BsmAsw;
        day.set(r.BsmBdt);
    }
};

// One cursor for each kind of list, shared by all callers: finish a loop over a list before
// opening the same list again.
db::Cursor<Requirement> g_group_requirements;
db::Cursor<Requirement> g_day_type_requirements;

}  // namespace

// --- requirements ---------------------------------------------------------

int32_t group_requirements_open(std::string_view plan_group) {
    // The whole list is fetched during the open; later reads take from the cursor and do not touch
    // the statement.
    return g_group_requirements.open([&](std::vector<Requirement>& rows) {
        auto* c = db::connection();
        if (!c) return db::RC_NOT_CONNECTED;
        auto& s = c->prepared<GroupRequirementsStmt>();
        s.plg.set(plan_group);
        return collect_requirements(s.st, s.row, rows);
    });
}

int32_t group_requirements_read(Requirement& out) {
    return g_group_requirements.read(out);
}

int32_t group_requirements_close() {
    g_group_requirements.close();
    return 0;
}

namespace {

// Bss_BssTtp over the kept rows of the kind and day type and the person's
// kept places; false where they cannot answer (no kept data, a failed read,
// a date that is no day).
bool open_kept_requirements(std::string_view plan_group, std::string_view place,
                            std::string_view kind, std::string_view day_type,
                            std::string_view person, std::string_view date) {
    if (db::PlanGroupData::current() == nullptr) return false;
    // Without person or date (a NULL) no assignment qualifies.
    const bool assignments = !person.empty() && !date.empty();
    // A shift by zero days serves only as a check of the date. An invalid one is left to the
    // database, but without a person the date does not matter and is not checked.
    if (assignments && !shift_day(date, 0)) return false;
    // Every place's rows of the kind: seen where they are kept, not copied.
    std::vector<Requirement> scratch;
    // Set by remembered_rows_view, which is also given scratch; scratch must therefore live as
    // long as this pointer is used.
    const std::vector<Requirement>* all = nullptr;
    const auto bind = [&](KindTypeRequirementsStmt& s) {
        s.plg.set(plan_group);
        s.esa.set(kind);
        s.ttp.set(day_type);
    };
    const auto take = [](const KindTypeRequirementsStmt& s) { return requirement_of(s.row); };
    // The three key texts must be the same values that bind sets, or rows would be kept under a
    // key they do not belong to.
    if (db::remembered_rows_view<KindTypeRequirementsStmt>(
            &db::PlanGroupData::requirement_rows,
            db::PlanGroupData::Texts3{plan_group, kind, day_type}, all, scratch, bind,
            take) != db::RC_OK)
        return false;
    // Stays null when no assignment can qualify, which is a valid case for places(). A null
    // returned by person_rows below means instead that the places could not be had, and ends the
    // attempt.
    const std::vector<db::PlaceRow>* held = nullptr;
    if (assignments) {
        held = db::person_rows<PersonPlacesStmt, GroupPersonPlacesStmt>(&db::PersonPeriod::places,
                                                                        person);
        if (held == nullptr) return false;
    }
    const std::vector<std::string> places = db::PersonDayRequirements::places(place, held, date);
    // Filtering in sequence keeps the order of the statement, so the reader gets the bands as from
    // the database.
    std::vector<Requirement> rows;
    for (const Requirement& r : *all)
        if (db::PersonDayRequirements::takes(r, places)) rows.push_back(r);
    // The cursor is first touched here, so every earlier return of false leaves it to the caller's
    // own open.
    g_day_type_requirements.open_with(rows);
    return true;
}

}  // namespace

int32_t day_type_requirements_open(std::string_view plan_group, std::string_view place,
                                   std::string_view kind, std::string_view day_type,
                                   std::string_view person, std::string_view date) {
    // An empty selection from kept rows is an answer too: the cursor is opened without rows, RC_OK
    // is returned and no query follows.
    if (open_kept_requirements(plan_group, place, kind, day_type, person, date)) return db::RC_OK;
    return g_day_type_requirements.open([&](std::vector<Requirement>& rows) {
        auto* c = db::connection();
        if (!c) return db::RC_NOT_CONNECTED;
        auto& s = c->prepared<DayTypeRequirementsStmt>();
        s.plg.set(plan_group);
        s.esa.set(kind);
        s.ttp.set(day_type);
        s.eso.set(place);
        s.pnr.set(person);
        s.day.set(date);
        return collect_requirements(s.st, s.row, rows);
    });
}

int32_t day_type_requirements_read(Requirement& out) {
    return g_day_type_requirements.read(out);
}

int32_t day_type_requirements_close() {
    g_day_type_requirements.close();
    return 0;
}

// bss is both question and answer: its six key fields choose the row, and a row found replaces the
// whole record.
int32_t read_requirement(Requirement& bss) {
    db::PlanGroupData::RequirementKey key{bss.BssPlg.view(), bss.BssEso.view(), bss.BssEsa.view(),
                                          bss.BssTtp.view(), bss.BssVon,        bss.BssAsw};
    const auto read = [&](Requirement& value) {
        return db::read([&](db::Connection& c) {
            auto& s = c.prepared<RequirementReadStmt>();
            s.key.set(value);
            const int32_t rc = db::fetch_single(s.st);
            // Copied only on RC_OK, since otherwise the buffers hold no row for this key and value
            // must keep what it had.
            if (rc == db::RC_OK) s.row.to(value);
            return rc;
        });
    };
    return db::remembered_read(&db::PlanGroupData::requirements, std::move(key), bss, read);
}

// Only BssMwt is written; of the other fields just the six of the key are used, to find the row.
int32_t write_requirement_mean(const Requirement& bss) {
    // Told before the update and whatever its outcome, because kept requirement rows carry BssMwt
    // and could otherwise go on showing the old mean.
    db::PlanGroupData::requirement_written();
    return db::write("Bss_Plg_Sp", [&](db::Connection& c) {
        auto& s = c.prepared<RequirementMeanStmt>();
        s.mwt = bss.BssMwt;
        s.key.set(bss);
        // The argument true makes SOCI exchange the bound values as it executes, which carries mwt
        // and the key into the update.
        s.st.execute(true);
        return db::affected_status(s.st);
    });
}

namespace {

// The day-specific values of a place and kind in a period, for the memo.
struct PeriodRequiredValuesStmt {
    // Both ends of the period are included. Day type, band start, staffing type and day are not
    // conditions but outputs, so one query covers all bands of the place and kind.
    db::TextIn plg, eso, esa, from, to;
    db::TextOut ttp, day;
    int start_at = 0, asw = 0;
    db::IntOut sol;
    soci::statement st;
    PeriodRequiredValuesStmt(soci::session& sql, const db::Dialect& d) : st(sql) {
        st.exchange(into(ttp.value, ttp.ind));
        st.exchange(into(start_at));
        st.exchange(into(asw));
        st.exchange(into(day.value, day.ind));
        st.exchange(into(sol.value, sol.ind));
        for (db::TextIn* t : {&plg, &eso, &esa, &from, &to}) use_text(st, *t);
        prepare(st, "select BsaTtp, BsaVon, BsaAsw, " + d.date_out("BsaDtm") +
                        ", BsaSol from Qnd724Bsa where BsaPlg = :p1 and BsaEso = :p2"
                        " and BsaEsa = :p3 and BsaDtm >= " +
                        d.date_in(":p4") + " and BsaDtm <= " + d.date_in(":p5"));
    }
};

}  // namespace

namespace {

// Whether the kept values of the plan group's period may answer for the band.
bool kept_values_cover(std::string_view plg, std::string_view from, std::string_view to,
                       const StaffingSum& bsm) {
    // The period test compares text, which agrees with the calendar only for dates of equal length
    // with the year first: 20240315 lies between 20240301 and 20240331, both ends included. An
    // empty key field also sends the question to the database.
    const std::string_view day = bsm.BsmBdt.view();
    // A day that is no date fails the statement; the database says so.
    return !plg.empty() && !from.empty() && !to.empty() && !bsm.BsmEso.empty() &&
           !bsm.BsmEsa.empty() && !bsm.BsmTtp.empty() && bsm.BsmPlg.view() == plg && day >= from &&
           day <= to && shift_day(day, 0).has_value();
}

}  // namespace

// No value means that the database must be asked. RC_NO_DATA is a full answer, that no row exists,
// and leaves required untouched; RC_OK sets it.
std::optional<int32_t> RequiredValues::answer(std::string_view plg, std::string_view from,
                                              std::string_view to, const StaffingSum& bsm,
                                              int32_t& required) {
    if (!kept_values_cover(plg, from, to, bsm)) return std::nullopt;
    // The outer key stops at place, kind and period; day type, day, start and staffing type form
    // the inner key. The first question for a place and kind loads its period, and further days
    // are looked up without a query.
    Key key{std::string(plg), bsm.BsmEso.str(), bsm.BsmEsa.str(), std::string(from),
            std::string(to)};
    auto found_place = kept_.find(key);
    if (found_place == kept_.end()) {
        PlaceKind place;
        const int32_t rc = db::read([&](db::Connection& c) {
            auto& s = c.prepared<PeriodRequiredValuesStmt>();
            s.plg.set(plg);
            s.eso.set(bsm.BsmEso.view());
            s.esa.set(bsm.BsmEsa.view());
            s.from.set(from);
            s.to.set(to);
            return db::read_rows(s.st, [&] {
                // The order of these four parts must match the lookup below. The NULL flag is kept
                // beside the number, because the number alone means nothing for a NULL.
                place.values[{std::string(s.ttp.get()), std::string(s.day.get()), s.start_at,
                              s.asw}] = Value{s.sol.value, s.sol.ind == soci::i_null};
            });
        });
        // A failed read is kept as well, without its partial rows: later questions for this key
        // get no value at once and go to the single-day statement instead of repeating the period
        // query.
        place.read = rc == db::RC_OK;
        if (!place.read) place.values.clear();
        found_place = kept_.emplace(std::move(key), std::move(place)).first;
    }
    const PlaceKind& place = found_place->second;
    if (!place.read) return std::nullopt;
    const auto found = place.values.find(
        {std::string(bsm.BsmTtp.view()), std::string(bsm.BsmBdt.view()), bsm.BsmSzv, bsm.BsmAsw});
    if (found == place.values.end()) return db::RC_NO_DATA;
    // The same -1 for NULL as in the direct read, so the caller cannot tell which way answered.
    required = found->second.null ? -1 : found->second.sol;
    return db::RC_OK;
}

// A NULL BsaSol yields -1, the same as "no day-specific value" to the caller.
int32_t read_day_required_value(const StaffingSum& bsm, int32_t& required) {
    // Any status from the kept values is final, RC_NO_DATA included; only a missing value leads on
    // to the statement below.
    if (db::PlanGroupData* data = db::PlanGroupData::current())
        if (const std::optional<int32_t> rc = data->required_values.answer(
                data->plan_group(), data->from(), data->to(), bsm, required))
            return *rc;
    return db::read([&](db::Connection& c) {
        auto& s = c.prepared<DayRequiredValueStmt>();
        s.set(bsm);
        s.sol.value = -1;
        const int32_t rc = db::fetch_single(s.st);
        // required changes only on RC_OK; with no row or an error it keeps what the caller put
        // there.
        if (rc == db::RC_OK) required = s.sol.ind == soci::i_null ? -1 : s.sol.value;
        return rc;
    });
}

}  // namespace staffomat
