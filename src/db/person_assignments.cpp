/*
 * Answers which persons are assigned to a place and kind, which assignment a person has on a day,
 * and which qualifications a person holds or a kind requires. The lists are cursors: open collects
 * the rows, read hands them out one at a time, close ends them. The questions about one person are
 * answered from that person's kept rows where these can decide, and otherwise by a single-row
 * statement. Both ways have to give the same status, so the code over kept rows counts matches as
 * a single-row fetch would.
 */
#include "db/person_assignments.hpp"

#include <soci/soci.h>

#include <optional>
#include <string>
#include <vector>

#include "db/client.hpp"
#include "db/plan_group_data.hpp"
#include "db/questions.hpp"
#include "frame/clock.hpp"

namespace staffomat {
namespace {

using db::IntOut;
using db::Placeholders;
using db::prepare;
using db::TextIn;
using db::TextOut;

// ---------------------------------------------------------------- person assignments

struct PlaceKindPersonsStmt {
    // The inputs are declared in binding order, the period's end before its start, because the
    // condition compares PbvGvo with the end first.
    TextIn end_at, start_at, eso_in, esa_in;
    // Read without an indicator, as are eso and esa below: a NULL in one of these columns fails
    // the fetch, while the TextOut and IntOut columns may be NULL.
    std::string pnr, gvo;
    TextOut gbi;
    std::string eso, esa;
    IntOut zrm, awp;
    TextOut sst;
    soci::statement st;
    // Selects assignments that overlap the period: for the 10th to the 20th, one that ends on the
    // 10th counts and one that begins on the 21st does not. "PbvAwp <> 3" also drops rows whose
    // PbvAwp is NULL, since that comparison is not true for them. The where clause fixes PbvEso
    // and PbvEsa, so the rows in effect come sorted by PbvPnr.
    PlaceKindPersonsStmt(soci::session& sql, const db::Dialect& d)
        : st((sql.prepare << "select PbvPnr, " + d.date_out("PbvGvo") + ", " +
                                 d.date_out("PbvGbi") +
                                 ", PbvEso, PbvEsa, PbvZrm, PbvAwp, PbvSst from Qnd710Pbv"
                                 " where PbvGvo <= " +
                                 d.date_in(":p1") + " and (PbvGbi >= " + d.date_in(":p2") +
                                 " or PbvGbi is null) and PbvEso = :p3 and PbvEsa = :p4"
                                 " and PbvAwp <> 3 order by " +
                                 d.binary_order("PbvEso") + ", " + d.binary_order("PbvEsa") + ", " +
                                 d.binary_order("PbvPnr"),
              soci::into(pnr), soci::into(gvo), soci::into(gbi.value, gbi.ind), soci::into(eso),
              soci::into(esa), soci::into(zrm.value, zrm.ind), soci::into(awp.value, awp.ind),
              soci::into(sst.value, sst.ind), soci::use(end_at.value, end_at.ind),
              soci::use(start_at.value, start_at.ind), soci::use(eso_in.value, eso_in.ind),
              soci::use(esa_in.value, esa_in.ind))) {}
};

// A copy of one fetched row, independent of the statement's buffers, which the next fetch
// overwrites.
struct AssignedPersonRow {
    std::string pnr, gvo, gbi, eso, esa, sst;
    int32_t zrm = 0, awp = 0;
};

// One cursor for the whole process: its callers share the rows and the reading position, so one
// list must be read to its end before the next is opened.
db::Cursor<AssignedPersonRow> g_place_kind_persons;

// The condition takes the day at two placeholders, so dat is bound twice and set once.
struct DayAssignmentStmt {
    TextIn pnr, dat;
    IntOut zrm;
    TextOut eso, esa;
    // Has no indicator, so a NULL PbvAwp fails the fetch. complete_from_kept relies on this when
    // it leaves such a row to this statement.
    int awp = 0;
    TextOut sst;
    soci::statement st;
    DayAssignmentStmt(soci::session& sql, const db::Dialect& d)
        : st((sql.prepare << "select PbvZrm, PbvEso, PbvEsa, PbvAwp, PbvSst from Qnd710Pbv"
                             " where PbvPnr = :p1 and " +
                                 db::ValidOn::condition(d, "PbvGvo", "PbvGbi", ":p2", ":p3"),
              soci::into(zrm.value, zrm.ind), soci::into(eso.value, eso.ind),
              soci::into(esa.value, esa.ind), soci::into(awp), soci::into(sst.value, sst.ind),
              soci::use(pnr.value, pnr.ind), soci::use(dat.value, dat.ind),
              soci::use(dat.value, dat.ind))) {}
};

// Both limits have indicators, so a NULL limit does not fail the read. No date enters the text,
// hence the unnamed dialect.
struct AssignmentLimitsStmt {
    TextIn plg, eso, esa;
    IntOut azk, rzk;
    soci::statement st;
    AssignmentLimitsStmt(soci::session& sql, const db::Dialect&)
        : st((sql.prepare << "select PgzAzk, PgzRzk from Qnd712Pgz"
                             " where PgzPlg = :p1 and PgzEso = :p2 and PgzEsa = :p3",
              soci::into(azk.value, azk.ind), soci::into(rzk.value, rzk.ind),
              soci::use(plg.value, plg.ind), soci::use(eso.value, eso.ind),
              soci::use(esa.value, esa.ind))) {}
};

// ---------------------------------------------------------------- qualifications

struct HeldQualificationStmt {
    // Bound in the order pnr, day, day, qfk, as the condition uses the day at :p2 and :p3. Only
    // the status of the fetch is used, not the two output columns.
    TextIn pnr, day, qfk;
    TextOut pnr_out, qfk_out;
    soci::statement st;
    HeldQualificationStmt(soci::session& sql, const db::Dialect& d)
        : st((sql.prepare << "select QzpPnr, QzpQfk from Qnd716Qzp where " +
                                 db::HeldQualification::condition(d, ":p1", ":p2", ":p3", ":p4"),
              soci::into(pnr_out.value, pnr_out.ind), soci::into(qfk_out.value, qfk_out.ind),
              soci::use(pnr.value, pnr.ind), soci::use(day.value, day.ind),
              soci::use(day.value, day.ind), soci::use(qfk.value, qfk.ind))) {}
};

struct PersonQualificationsStmt {
    TextIn pnr;
    // These two have no indicator, so a NULL in either fails the person's read.
    // GroupQualificationsStmt::complete tests the same two columns and must change together with
    // them.
    std::string qfk, start_at;
    TextOut end_at;
    soci::statement st;
    PersonQualificationsStmt(soci::session& sql, const db::Dialect& d)
        : st((sql.prepare << db::PersonRows::qualifications(d).person_select(":p1"),
              soci::into(qfk), soci::into(start_at), soci::into(end_at.value, end_at.ind),
              soci::use(pnr.value, pnr.ind))) {}
    // The last field tells an open end from an end date, which the text alone need not show.
    db::QualificationRow row() const {
        return {qfk, start_at, std::string(end_at.get()), end_at.ind == soci::i_null};
    }
};

// The qualifications of every person of a plan group, for the preload.
struct GroupQualificationsStmt {
    db::PlanGroupPersons persons;
    TextOut pnr, found, qfk, start_at, end_at;
    soci::statement st;
    GroupQualificationsStmt(soci::session& sql, const db::Dialect& d) : st(sql) {
        // The outputs follow the select list of group_select: the person, the table's own person
        // column, then the columns in the order of the person's own statement.
        for (TextOut* t : {&pnr, &found, &qfk, &start_at, &end_at})
            st.exchange(soci::into(t->value, t->ind));
        // bind takes the first numbers from ph and binds the inputs to st, so the text it returns
        // already carries its placeholders and can be set into the larger statement.
        Placeholders ph;
        const std::string who = persons.bind(st, d, ph);
        db::prepare(st, db::PersonRows::qualifications(d).group_select(who));
    }
    bool complete() const { return qfk.ind != soci::i_null && start_at.ind != soci::i_null; }
    db::QualificationRow row() const {
        return {qfk.value, start_at.value, std::string(end_at.get()), end_at.ind == soci::i_null};
    }
};

// The single-row read of read_held_qualification over the person's kept rows.
int32_t held_status(const std::vector<db::QualificationRow>& rows, std::string_view qfk,
                    std::string_view day) {
    // The count runs over all rows instead of stopping at the first hit, because a second one
    // changes the answer: two rows of the same qualification that both hold on the day give
    // RC_TOO_MANY_ROWS, not RC_OK.
    int matches = 0;
    for (const db::QualificationRow& r : rows)
        if (db::HeldQualification::holds(r, qfk, day)) ++matches;
    if (matches == 0) return db::RC_NO_DATA;
    return matches == 1 ? db::RC_OK : db::RC_TOO_MANY_ROWS;
}

// The bind buffers of a person's assignments with their validity.
struct AssignmentColumns {
    // Filled by the person's statement only. The group statement reads this column into a buffer
    // with an indicator, which is why row() gets the value as an argument.
    std::string gvo;
    TextOut gbi, eso, esa, sst;
    IntOut zrm, awp;

    db::AssignmentRow row(std::string_view from) const {
        db::AssignmentRow r{std::string(from), std::string(gbi.get()), std::string(eso.get()),
                            std::string(esa.get()), std::string(sst.get())};
        // The NULL flags travel beside the values, so that a later check over kept rows can still
        // tell a NULL from a real value.
        r.gbi_null = gbi.ind == soci::i_null;
        r.zrm = zrm.get();
        r.awp = awp.get();
        r.awp_null = awp.ind == soci::i_null;
        return r;
    }
};

// Unlike DayAssignmentStmt, this reads PbvAwp with an indicator: it fetches all of the person's
// assignments, and a NULL in one that is not valid on the day asked for must not fail the whole
// list.
struct PersonAssignmentsStmt {
    TextIn pnr;
    AssignmentColumns columns;
    soci::statement st;
    PersonAssignmentsStmt(soci::session& sql, const db::Dialect& d)
        : st((sql.prepare << db::PersonRows::assignments(d).person_select(":p1"),
              soci::into(columns.gvo), soci::into(columns.gbi.value, columns.gbi.ind),
              soci::into(columns.zrm.value, columns.zrm.ind),
              soci::into(columns.eso.value, columns.eso.ind),
              soci::into(columns.esa.value, columns.esa.ind),
              soci::into(columns.awp.value, columns.awp.ind),
              soci::into(columns.sst.value, columns.sst.ind), soci::use(pnr.value, pnr.ind))) {}
    db::AssignmentRow row() const { return columns.row(columns.gvo); }
};

// The assignments of every person of a plan group, for the preload.
struct GroupPersonAssignmentsStmt {
    db::PlanGroupPersons persons;
    TextOut pnr, found, gvo;
    AssignmentColumns held;
    soci::statement st;
    GroupPersonAssignmentsStmt(soci::session& sql, const db::Dialect& d) : st(sql) {
        // This loop ends at gbi because the integer zrm comes next in the select list. The full
        // order is pnr, found, gvo, gbi, zrm, eso, esa, awp, sst, the last seven as in
        // PersonAssignmentsStmt.
        for (TextOut* t : {&pnr, &found, &gvo, &held.gbi})
            st.exchange(soci::into(t->value, t->ind));
        st.exchange(soci::into(held.zrm.value, held.zrm.ind));
        for (TextOut* t : {&held.eso, &held.esa}) st.exchange(soci::into(t->value, t->ind));
        st.exchange(soci::into(held.awp.value, held.awp.ind));
        st.exchange(soci::into(held.sst.value, held.sst.ind));
        Placeholders ph;
        const std::string who = persons.bind(st, d, ph);
        db::prepare(st, db::PersonRows::assignments(d).group_select(who));
    }
    // Only gvo counts, being the one column that PersonAssignmentsStmt reads without an indicator.
    bool complete() const { return gvo.ind != soci::i_null; }
    db::AssignmentRow row() const { return held.row(gvo.value); }
};

// Has no order by, so callers must not rely on the order of the qualifications.
struct RequiredQualificationsStmt {
    TextIn esa;
    TextOut qfk;
    soci::statement st;
    RequiredQualificationsStmt(soci::session& sql, const db::Dialect&)
        : st((sql.prepare << "select QeaQfk from Qnd717Qea where QeaEsa = :p1",
              soci::into(qfk.value, qfk.ind), soci::use(esa.value, esa.ind))) {}
};

db::Cursor<std::string> g_required_qualifications;

}  // namespace

// ---------------------------------------------------------------- person assignments

int32_t place_kind_persons_open(std::string_view eso, std::string_view esa,
                                std::string_view start_at, std::string_view end_at) {
    return g_place_kind_persons.open([&](std::vector<AssignedPersonRow>& rows) {
        auto* c = db::connection();
        if (!c) return db::RC_NOT_CONNECTED;
        auto& s = c->prepared<PlaceKindPersonsStmt>();
        s.end_at.set(end_at);
        s.start_at.set(start_at);
        s.eso_in.set(eso);
        s.esa_in.set(esa);
        // The statement object is reused between calls, so the buffer is cleared of what the last
        // fetch left there.
        s.sst = TextOut{};
        return db::fetch_all(s.st, [&] {
            // The values follow the field order of AssignedPersonRow, not that of the select list:
            // sst comes before the two integers.
            rows.push_back({s.pnr, s.gvo, std::string(s.gbi.get()), s.eso, s.esa,
                            std::string(s.sst.get()), s.zrm.get(), s.awp.get()});
        });
    });
}

// Copies the next row into p only on RC_OK. On any other status p stays as it was, and on success
// the fields not listed here, such as Dat, Plg and the limits, keep their values.
int32_t place_kind_persons_read(PersonDay& p) {
    AssignedPersonRow r;
    const int32_t rc = g_place_kind_persons.read(r);
    if (rc == db::RC_OK) {
        p.Pnr = r.pnr;
        p.Gvo = r.gvo;
        p.Gbi = r.gbi;
        p.Eso = r.eso;
        p.Esa = r.esa;
        p.Zrm = r.zrm;
        p.Awp = r.awp;
        p.Sst = r.sst;
    }
    return rc;
}

int32_t place_kind_persons_close() {
    g_place_kind_persons.close();
    return db::RC_OK;
}

namespace {

// Shared by both ways of completing a person-day, so they read the limits alike. Writes out only
// on RC_OK.
int32_t read_assignment_limits(db::Connection& c, std::string_view plg, std::string_view eso,
                               std::string_view esa, db::AssignmentLimits& out) {
    auto& z = c.prepared<AssignmentLimitsStmt>();
    z.plg.set(plg);
    z.eso.set(eso);
    z.esa.set(esa);
    const int32_t rc = db::fetch_single(z.st);
    if (rc == db::RC_OK) out = {z.azk.get(), z.rzk.get()};
    return rc;
}

// The person's fields from the assignment valid on the day and the limits
// of its place and kind.
struct AssignmentFields {
    // Views into a kept row or into a statement's buffers: use them before that row goes or that
    // statement fetches again.
    std::string_view eso, esa, sst;
    int32_t zrm = 0, awp = 0;
};

// Both callers get here only after the assignment and its limits were read successfully, so a
// failure never leaves p half filled.
void fill_assignment(PersonDay& p, const AssignmentFields& a, const db::AssignmentLimits& limits) {
    p.Eso = a.eso;
    p.Esa = a.esa;
    p.Sst = a.sst;
    p.Zrm = a.zrm;
    p.Awp = a.awp;
    p.Azk = limits.azk;
    p.Rzk = limits.rzk;
}

// complete_person_day over the person's kept assignments: nullopt where the
// kept rows cannot tell the outcome (no kept data, a day that is no day, a
// matching row whose working pattern is NULL, which fails the fetch).
std::optional<int32_t> complete_from_kept(PersonDay& p) {
    const std::string_view day = p.Dat.view();
    // Shifting by zero days serves as a test that the text is a calendar day. If it is not, the
    // database statement decides the status.
    if (!shift_day(day, 0)) return std::nullopt;
    const std::vector<db::AssignmentRow>* rows =
        db::person_rows<PersonAssignmentsStmt, GroupPersonAssignmentsStmt>(
            &db::PersonPeriod::assignments, p.Pnr.view());
    if (rows == nullptr) return std::nullopt;
    const db::AssignmentRow* found = nullptr;
    int matches = 0;
    for (const db::AssignmentRow& r : *rows) {
        // Validity is tested before the NULL check, so a NULL working pattern matters only in a
        // row that is valid on the day.
        if (!db::ValidOn::holds(r.gvo, r.gbi, r.gbi_null, day)) continue;
        if (r.awp_null) return std::nullopt;
        // Keeps the first match but goes on counting. With one assignment from the 1st to the 20th
        // and another open from the 10th, the 12th matches both and ends in RC_TOO_MANY_ROWS.
        if (++matches == 1) found = &r;
    }
    if (matches == 0) return db::RC_NO_DATA;
    if (matches > 1) return db::RC_TOO_MANY_ROWS;
    db::AssignmentLimits limits;
    const std::string plg(p.Plg.view());
    const auto read = [&](db::AssignmentLimits& value) {
        return db::read([&](db::Connection& c) {
            return read_assignment_limits(c, plg, found->eso, found->esa, value);
        });
    };
    // The key is the plan group, place and kind without person or day, so persons of the same
    // place and kind can share one read. found points into the kept rows, which must therefore
    // stay in place until p is filled.
    const int32_t rc =
        db::remembered_read(&db::PlanGroupData::assignment_limits,
                            db::PlanGroupData::Texts3{plg, found->eso, found->esa}, limits, read);
    if (rc != db::RC_OK) return rc;
    fill_assignment(p, {found->eso, found->esa, found->sst, found->zrm, found->awp}, limits);
    return db::RC_OK;
}

}  // namespace

int32_t complete_person_day(PersonDay& p) {
    // Any status inside the optional is final, RC_NO_DATA included. Only nullopt goes on to the
    // database.
    if (const auto kept = complete_from_kept(p)) return *kept;
    return db::read([&](db::Connection& c) {
        auto& a = c.prepared<DayAssignmentStmt>();
        a.pnr.set(p.Pnr);
        a.dat.set(p.Dat);
        a.sst = TextOut{};
        int32_t rc = db::fetch_single(a.st);
        if (rc != db::RC_OK) return rc;
        db::AssignmentLimits limits;
        // a and the limits statement are different types with separate buffers, so the values in a
        // survive this second fetch and can still be copied into p.
        rc = read_assignment_limits(c, p.Plg.view(), a.eso.get(), a.esa.get(), limits);
        if (rc != db::RC_OK) return rc;
        fill_assignment(p, {a.eso.get(), a.esa.get(), a.sst.get(), a.zrm.get(), a.awp}, limits);
        return rc;
    });
}

// ---------------------------------------------------------------- qualifications

int32_t read_held_qualification(std::string_view pnr, std::string_view qfk, std::string_view day) {
    // Kept rows that are empty still count as an answer: held_status then gives RC_NO_DATA and no
    // statement is sent. Only a malformed day or the lack of kept rows leads to the statement
    // below.
    if (shift_day(day, 0))
        if (const auto* held = db::person_rows<PersonQualificationsStmt, GroupQualificationsStmt>(
                &db::PersonPeriod::qualifications, pnr))
            return held_status(*held, qfk, day);
    return db::read([&](db::Connection& c) {
        auto& s = c.prepared<HeldQualificationStmt>();
        s.pnr.set(pnr);
        s.day.set(day);
        s.qfk.set(qfk);
        return db::fetch_single(s.st);
    });
}

int32_t required_qualifications_open(std::string_view esa) {
    // Runs only if the rows for this esa are not kept yet. Without a connection it reports
    // RC_NOT_CONNECTED.
    const auto exec = [&](std::vector<std::string>& rows) {
        auto* c = db::connection();
        if (!c) return db::RC_NOT_CONNECTED;
        auto& s = c->prepared<RequiredQualificationsStmt>();
        s.esa.set(esa);
        return db::fetch_all(s.st, [&] { rows.emplace_back(s.qfk.get()); });
    };
    // esa is the statement's only input, so it suffices as the key.
    return db::remembered_open(&db::PlanGroupData::required_qualifications, std::string(esa),
                               g_required_qualifications, exec);
}

// Changes qfk only on RC_OK, so at the end of the list the caller still holds the last value.
int32_t required_qualifications_read(Text<5>& qfk) {
    std::string r;
    const int32_t rc = g_required_qualifications.read(r);
    if (rc == db::RC_OK) qfk = r;
    return rc;
}

int32_t required_qualifications_close() {
    g_required_qualifications.close();
    return db::RC_OK;
}

}  // namespace staffomat
