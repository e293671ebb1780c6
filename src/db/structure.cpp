/*
 * Reads and updates single plan groups, places and plan-group assignments by key, and lists plan
 * groups and assignments through cursors. Each SQL text has a statement struct that owns its bind
 * buffers; a call gets the struct from the connection with prepared, sets keys or values, runs it,
 * and copies the buffers into the caller's record only when the status is 0. The plan-group reads
 * exist in several column forms, picked by switches on the connection, so that older databases can
 * be read too. Opening a cursor collects its rows up front, and the reads that follow take them
 * from there one at a time.
 */
#include "db/structure.hpp"

#include <soci/soci.h>

#include <optional>
#include <string>
#include <vector>

#include "db/client.hpp"
#include "db/person_assignments.hpp"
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

// ---------------------------------------------------------------- plan groups

// The bind buffers of the plan-group reads; the cursor uses a part of them.
struct PlanGroupBuffers {
    // SOCI keeps references to these members once they are bound, so an object that inherits them
    // must stay at its address for as long as its statement is used.
    TextIn key;
    // Bound without an indicator: SOCI raises an error when a NULL arrives here, whereas the
    // TextOut and IntOut columns are bound with one and can take it.
    std::string plg;
    TextOut txt, kal;
    IntOut hzt, sta;
    TextOut dat, erf, pdt, plr, beg, usr, pgm;
    IntOut fts;
    // Filled in the order of plan_group_phase_columns: Qu, Ar, Ru, Me, Am, Re. copy_plan_group
    // depends on the same indexes.
    IntOut sw[6];
    IntOut opt, opl, opk;

    // PlgOpt, PlgOpl and PlgOpk stay 0 when they are NULL or not selected at all.
    void clear_opt() {
        // A form that does not select a column never binds its buffer either, so the copy after
        // the fetch would take over whatever the buffer still held.
        opt = IntOut{};
        opl = IntOut{};
        opk = IntOut{};
    }
};

// The newer columns a form of the plan-group reads selects: none (the oldest
// databases), PlgOpt and PlgOpl, or these and PlgOpk.
enum class PlanGroupNewer { none, opt, checked };

// The result starts with a comma, or is empty, so it can be appended directly to a select list.
// The order PlgOpt, PlgOpl, PlgOpk is the one bind_plan_group_opt binds in.
std::string plan_group_newer_columns(PlanGroupNewer n) {
    if (n == PlanGroupNewer::none) return "";
    return n == PlanGroupNewer::opt ? ", PlgOpt, PlgOpl" : ", PlgOpt, PlgOpl, PlgOpk";
}

// The six check switches of a phase; any other phase reads six zeros.
std::string plan_group_phase_columns(int phase) {
    // Six literal zeros keep the number and position of the columns the same, so the binds of
    // PlanGroupReadStmt fit every phase.
    if (phase < 1 || phase > 3) return "0, 0, 0, 0, 0, 0";
    const std::string n = std::to_string(phase);
    // Phase 2, for example, gives PlgQu2, PlgAr2, PlgRu2, PlgMe2, PlgAm2, PlgRe2.
    return "PlgQu" + n + ", PlgAr" + n + ", PlgRu" + n + ", PlgMe" + n + ", PlgAm" + n + ", PlgRe" +
           n;
}

// The select list must match the binds of PlanGroupReadStmt one for one, as SOCI assigns columns
// by position: 9 head columns, 4 more up to PlgFts and 6 switches make 19, with PlgOpt and PlgOpl
// 21, with PlgOpk as well 22. A column added here needs its bind at the same place.
std::string plan_group_read_text(const db::Dialect& d, int phase, PlanGroupNewer newer) {
    return "select PlgPlg, PlgTxt, PlgKal, PlgHzt, PlgSta, " + d.stamp_out("PlgDat") +
           ", PlgErf, " + d.stamp_out("PlgPdt") + ", PlgPlr, " + d.stamp_out("PlgBeg") +
           ", PlgUsr, PlgPgm, PlgFts, " + plan_group_phase_columns(phase) +
           plan_group_newer_columns(newer) + " from Qnd701Plg where PlgPlg = :p1";
}

// Gives 9 columns, or 11 with PlgOpt and PlgOpl; PlgOpk is not part of either cursor form. The
// newer columns follow PlgPlr directly, as PlanGroupsStmt binds them.
std::string plan_groups_text(const db::Dialect& d, bool with_opt) {
    return "select PlgPlg, PlgTxt, PlgKal, PlgHzt, PlgSta, " + d.stamp_out("PlgDat") +
           ", PlgErf, " + d.stamp_out("PlgPdt") + ", PlgPlr" +
           plan_group_newer_columns(with_opt ? PlanGroupNewer::opt : PlanGroupNewer::none) +
           " from Qnd701Plg order by " + d.binary_order("PlgPlg");
}

// Binds the value together with its indicator, so that a NULL in the column is recorded instead of
// raising an error.
template <class T>
void into_out(soci::statement& st, T& out) {
    st.exchange(soci::into(out.value, out.ind));
}

// The columns both the key read and the cursor start with.
void bind_plan_group_head(soci::statement& st, PlanGroupBuffers& b) {
    // The order of these nine binds is the order in which both select lists begin; swapping two of
    // them would put columns into the wrong fields.
    st.exchange(soci::into(b.plg));
    into_out(st, b.txt);
    into_out(st, b.kal);
    into_out(st, b.hzt);
    into_out(st, b.sta);
    into_out(st, b.dat);
    into_out(st, b.erf);
    into_out(st, b.pdt);
    into_out(st, b.plr);
}

// Has to be called last among the column binds, because the newer columns stand at the end of the
// select lists. The form passed must be the one the text was built with, or the counts of binds
// and columns differ.
void bind_plan_group_opt(soci::statement& st, PlanGroupBuffers& b, PlanGroupNewer newer) {
    if (newer == PlanGroupNewer::none) return;
    into_out(st, b.opt);
    into_out(st, b.opl);
    if (newer == PlanGroupNewer::checked) into_out(st, b.opk);
}

// One of the twelve texts of the key read: phase 1, 2, 3 or none, with
// PlgOpt, PlgOpl and PlgOpk, the first two, or none.
template <int Phase, PlanGroupNewer Newer>
struct PlanGroupReadStmt : PlanGroupBuffers {
    // The buffers sit in the base class, so they are constructed before the statement that refers
    // to them and destroyed after it.
    soci::statement st;
    PlanGroupReadStmt(soci::session& sql, const db::Dialect& d) : st(sql) {
        bind_plan_group_head(st, *this);
        into_out(st, beg);
        into_out(st, usr);
        into_out(st, pgm);
        into_out(st, fts);
        // Six binds for the six switch columns; with phase 0 they receive the literal zeros.
        for (auto& s : sw) into_out(st, s);
        bind_plan_group_opt(st, *this, Newer);
        // The only input, :p1. Its content is set before each execution, while the bind itself is
        // made once.
        st.exchange(soci::use(key.value, key.ind));
        // Prepared only after all binds have been registered with the statement.
        prepare(st, plan_group_read_text(d, Phase, Newer));
    }
};

// The cursor's counterpart of PlanGroupReadStmt. It takes no key and leaves the buffers from beg
// to sw and opk unbound, so only copy_plan_group_head may be used on its rows.
template <bool WithOpt>
struct PlanGroupsStmt : PlanGroupBuffers {
    soci::statement st;
    PlanGroupsStmt(soci::session& sql, const db::Dialect& d) : st(sql) {
        // Nine head columns, then none or two newer ones, in the order of plan_groups_text.
        bind_plan_group_head(st, *this);
        bind_plan_group_opt(st, *this, WithOpt ? PlanGroupNewer::opt : PlanGroupNewer::none);
        prepare(st, plan_groups_text(d, WithOpt));
    }
};

// The eleven fields of the cursor, also the head of the key read.
void copy_plan_group_head(const PlanGroupBuffers& b, PlanGroup& g) {
    g.PlgPlg = b.plg;
    g.PlgTxt = b.txt.get();
    g.PlgKal = b.kal.get();
    g.PlgHzt = b.hzt.get();
    g.PlgSta = b.sta.get();
    g.PlgDat = b.dat.get();
    g.PlgErf = b.erf.get();
    g.PlgPdt = b.pdt.get();
    g.PlgPlr = b.plr.get();
    g.PlgOpt = b.opt.get();
    g.PlgOpl = b.opl.get();
}

// Only for rows of the key read, where the fields after the head are bound as well.
void copy_plan_group(const PlanGroupBuffers& b, PlanGroup& g) {
    copy_plan_group_head(b, g);
    g.PlgBeg = b.beg.get();
    g.PlgUsr = b.usr.get();
    g.PlgPgm = b.pgm.get();
    g.PlgFts = b.fts.get();
    g.PlgQu = b.sw[0].get();
    g.PlgAr = b.sw[1].get();
    g.PlgRu = b.sw[2].get();
    g.PlgMe = b.sw[3].get();
    g.PlgAm = b.sw[4].get();
    g.PlgRe = b.sw[5].get();
    // Not in the shared head, because the cursor never selects PlgOpk and must not touch it.
    g.PlgOpk = b.opk.get();
}

// Runs one form and writes the record only on 0. A fallback form that runs afterwards therefore
// still finds the caller's key in PlgPlg.
template <int Phase, PlanGroupNewer Newer>
int32_t read_plan_group_form(db::Connection& c, PlanGroup& g) {
    auto& s = c.prepared<PlanGroupReadStmt<Phase, Newer>>();
    s.key.set(g.PlgPlg);
    // Needed before every run, since a form without the newer columns leaves these buffers alone.
    s.clear_opt();
    const int32_t rc = db::fetch_single(s.st);
    if (rc == db::RC_OK) copy_plan_group(s, g);
    return rc;
}

// Not a status of the database: the form with PlgOpk was not taken.
constexpr int32_t without_opk_column = 1;

// A database older than PlgOpk may still have PlgOpt and PlgOpl: the form
// with PlgOpk goes first while its own switch is on, and when the column is
// missing the run goes on with the two-level fallback of the other switch.
template <int Phase>
int32_t read_plan_group_phase(PlanGroup& g) {
    // Looked at only to decide whether the form with PlgOpk is worth trying. Without a connection
    // this step is skipped and the read below gives the status.
    const db::Connection* c = db::connection();
    // Both switches must be on, because the form with PlgOpk also selects PlgOpt and PlgOpl.
    if (c != nullptr && c->plan_group_columns.on && c->plan_group_checked_column.on) {
        const int32_t rc = db::read_switched(
            &db::Connection::plan_group_checked_column,
            [&](db::Connection& conn) {
                return read_plan_group_form<Phase, PlanGroupNewer::checked>(conn, g);
            },
            [](db::Connection&) { return without_opk_column; });
        // Any real status, including 1403 and failures, is final here; only the marker 1 leads on
        // to the forms without PlgOpk.
        if (rc != without_opk_column) return rc;
    }
    return db::read_switched(
        &db::Connection::plan_group_columns,
        [&](db::Connection& conn) {
            return read_plan_group_form<Phase, PlanGroupNewer::opt>(conn, g);
        },
        [&](db::Connection& conn) {
            // The oldest form, with 19 columns; PlgOpt, PlgOpl and PlgOpk then come out as 0.
            return read_plan_group_form<Phase, PlanGroupNewer::none>(conn, g);
        });
}

// Sets the twelve columns named in the text by key. The check switches and PlgOpt, PlgOpl and
// PlgOpk are not among them, so changes to those fields of a record are not stored by this
// statement.
struct PlanGroupUpdateStmt {
    TextIn txt, kal, dat, erf, pdt, plr, beg, usr, pgm, key;
    // Bound without indicators, so these columns are written as numbers and never as NULL.
    int hzt = 0, sta = 0, fts = 0;
    // Declared after the buffers on purpose: members are constructed in declaration order, and the
    // statement's initializer already binds them. The use elements follow :p1 to :p13 in order,
    // the key last.
    soci::statement st;
    PlanGroupUpdateStmt(soci::session& sql, const db::Dialect& d)
        : st((sql.prepare << "update Qnd701Plg set PlgTxt = :p1, PlgKal = :p2, PlgHzt = :p3,"
                             " PlgSta = :p4, PlgDat = " +
                                 d.stamp_in(":p5") +
                                 ", PlgErf = :p6, PlgPdt = " + d.stamp_in(":p7") +
                                 ", PlgPlr = :p8, PlgBeg = " + d.stamp_in(":p9") +
                                 ", PlgUsr = :p10, PlgPgm = :p11, PlgFts = :p12"
                                 " where PlgPlg = :p13",
              soci::use(txt.value, txt.ind), soci::use(kal.value, kal.ind), soci::use(hzt),
              soci::use(sta), soci::use(dat.value, dat.ind), soci::use(erf.value, erf.ind),
              soci::use(pdt.value, pdt.ind), soci::use(plr.value, plr.ind),
              soci::use(beg.value, beg.ind), soci::use(usr.value, usr.ind),
              soci::use(pgm.value, pgm.ind), soci::use(fts), soci::use(key.value, key.ind))) {}
};

// Selects the one column PlgHzt, which exists in every form of the plan-group reads, so no column
// switch is involved.
struct PlanningHorizonStmt {
    TextIn key;
    IntOut hzt;
    soci::statement st;
    PlanningHorizonStmt(soci::session& sql, const db::Dialect&)
        : st((sql.prepare << "select PlgHzt from Qnd701Plg where PlgPlg = :p1",
              soci::into(hzt.value, hzt.ind), soci::use(key.value, key.ind))) {}
};

// The plan-group cursor holds the rows of whichever form opened it; both
// forms deliver the same eleven fields.
db::Cursor<PlanGroup> g_plan_group_cursor;

// Appends one record per row to rows and never clears it; the caller does that before a second
// attempt.
template <bool WithOpt>
int32_t open_plan_group_form(db::Connection& c, std::vector<PlanGroup>& rows) {
    auto& s = c.prepared<PlanGroupsStmt<WithOpt>>();
    s.clear_opt();
    return db::fetch_all(s.st, [&] {
        // A fresh record for each row, since the next fetch overwrites the buffers.
        PlanGroup g;
        copy_plan_group_head(s, g);
        rows.push_back(g);
    });
}

// A cursor read fills its eleven fields; the caller's other fields stay.
void apply_plan_group_row(const PlanGroup& r, PlanGroup& g) {
    g.PlgPlg = r.PlgPlg;
    g.PlgTxt = r.PlgTxt;
    g.PlgKal = r.PlgKal;
    g.PlgHzt = r.PlgHzt;
    g.PlgSta = r.PlgSta;
    g.PlgDat = r.PlgDat;
    g.PlgErf = r.PlgErf;
    g.PlgPdt = r.PlgPdt;
    g.PlgPlr = r.PlgPlr;
    g.PlgOpt = r.PlgOpt;
    g.PlgOpl = r.PlgOpl;
}

// ---------------------------------------------------------------- places

struct PlaceReadStmt {
    // Input and output keep separate buffers for the same column: key is the value searched for,
    // eso the one found in the row.
    TextIn key;
    std::string eso;
    TextOut plg, txt;
    IntOut sta;
    TextOut dat, erf, pdt, plr;
    soci::statement st;
    PlaceReadStmt(soci::session& sql, const db::Dialect& d)
        : st((sql.prepare << "select EsoEso, EsoPlg, EsoTxt, EsoSta, " + d.stamp_out("EsoDat") +
                                 ", EsoErf, " + d.stamp_out("EsoPdt") +
                                 ", EsoPlr from Qnd705Eso where EsoEso = :p1",
              soci::into(eso), soci::into(plg.value, plg.ind), soci::into(txt.value, txt.ind),
              soci::into(sta.value, sta.ind), soci::into(dat.value, dat.ind),
              soci::into(erf.value, erf.ind), soci::into(pdt.value, pdt.ind),
              soci::into(plr.value, plr.ind), soci::use(key.value, key.ind))) {}
};

// As in PlanGroupUpdateStmt, the statement comes after its buffers and the use elements follow the
// placeholder order, with the key as :p8.
struct PlaceUpdateStmt {
    TextIn plg, txt, dat, erf, pdt, plr, key;
    int sta = 0;
    soci::statement st;
    PlaceUpdateStmt(soci::session& sql, const db::Dialect& d)
        : st((sql.prepare << "update Qnd705Eso set EsoPlg = :p1, EsoTxt = :p2, EsoSta = :p3,"
                             " EsoDat = " +
                                 d.stamp_in(":p4") + ", EsoErf = :p5, EsoPdt = " +
                                 d.stamp_in(":p6") + ", EsoPlr = :p7 where EsoEso = :p8",
              soci::use(plg.value, plg.ind), soci::use(txt.value, txt.ind), soci::use(sta),
              soci::use(dat.value, dat.ind), soci::use(erf.value, erf.ind),
              soci::use(pdt.value, pdt.ind), soci::use(plr.value, plr.ind),
              soci::use(key.value, key.ind))) {}
};

// ---------------------------------------------------------------- plan-group assignments

// The eight columns every plan-group assignment read starts with.
struct AssignmentHead {
    // The three key columns are bound without indicators, so a NULL in one of them is an error and
    // not an empty text.
    std::string plg, eso, esa;
    TextOut txt, kst;
    IntOut azk, rzk, sta;
};

// Must follow ASSIGNMENT_HEAD column by column and be called before any further output is bound.
void bind_assignment_head(soci::statement& st, AssignmentHead& h) {
    st.exchange(soci::into(h.plg));
    st.exchange(soci::into(h.eso));
    st.exchange(soci::into(h.esa));
    into_out(st, h.txt);
    into_out(st, h.kst);
    into_out(st, h.azk);
    into_out(st, h.rzk);
    into_out(st, h.sta);
}

// Shared by the key read and both cursors. It ends without a comma or blank, so each user adds its
// own separator before further columns or the from clause.
constexpr const char* ASSIGNMENT_HEAD =
    "select PgzPlg, PgzEso, PgzEsa, PgzTxt, PgzKst, PgzAzk, PgzRzk, PgzSta";

// Writes only the eight head fields; stamps and editors are left to read_group_assignment, whose
// statement alone selects them.
void copy_assignment_head(const AssignmentHead& h, GroupAssignment& z) {
    z.PgzPlg = h.plg;
    z.PgzEso = h.eso;
    z.PgzEsa = h.esa;
    z.PgzTxt = h.txt.get();
    z.PgzKst = h.kst.get();
    z.PgzAzk = h.azk.get();
    z.PgzRzk = h.rzk.get();
    z.PgzSta = h.sta.get();
}

// Eight head columns plus four make twelve outputs, followed by the three key parts as :p1 to :p3.
struct AssignmentReadStmt : AssignmentHead {
    TextIn key_plg, key_eso, key_esa;
    TextOut dat, erf, pdt, plr;
    soci::statement st;
    AssignmentReadStmt(soci::session& sql, const db::Dialect& d) : st(sql) {
        bind_assignment_head(st, *this);
        into_out(st, dat);
        into_out(st, erf);
        into_out(st, pdt);
        into_out(st, plr);
        st.exchange(soci::use(key_plg.value, key_plg.ind));
        st.exchange(soci::use(key_eso.value, key_eso.ind));
        st.exchange(soci::use(key_esa.value, key_esa.ind));
        prepare(st, std::string(ASSIGNMENT_HEAD) + ", " + d.stamp_out("PgzDat") + ", PgzErf, " +
                        d.stamp_out("PgzPdt") +
                        ", PgzPlr from Qnd712Pgz"
                        " where PgzPlg = :p1 and PgzEso = :p2 and PgzEsa = :p3");
    }
};

// The three key columns stand only in the where clause, so an assignment cannot be moved to
// another plan group, place or PgzEsa by this update.
struct AssignmentUpdateStmt {
    TextIn txt, kst, dat, erf, pdt, plr, key_plg, key_eso, key_esa;
    int azk = 0, rzk = 0, sta = 0;
    soci::statement st;
    AssignmentUpdateStmt(soci::session& sql, const db::Dialect& d)
        : st((sql.prepare << "update Qnd712Pgz set PgzTxt = :p1, PgzKst = :p2, PgzAzk = :p3,"
                             " PgzRzk = :p4, PgzSta = :p5, PgzDat = " +
                                 d.stamp_in(":p6") +
                                 ", PgzErf = :p7, PgzPdt = " + d.stamp_in(":p8") +
                                 ", PgzPlr = :p9"
                                 " where PgzPlg = :p10 and PgzEso = :p11 and PgzEsa = :p12",
              soci::use(txt.value, txt.ind), soci::use(kst.value, kst.ind), soci::use(azk),
              soci::use(rzk), soci::use(sta), soci::use(dat.value, dat.ind),
              soci::use(erf.value, erf.ind), soci::use(pdt.value, pdt.ind),
              soci::use(plr.value, plr.ind), soci::use(key_plg.value, key_plg.ind),
              soci::use(key_eso.value, key_eso.ind), soci::use(key_esa.value, key_esa.ind))) {}
};

// Orders by the full key, so the sequence is fixed even where the leading parts are equal. The
// text begins with a blank because it is appended directly to a where clause.
std::string assignment_order(const db::Dialect& d) {
    return " order by " + d.binary_order("PgzPlg") + ", " + d.binary_order("PgzEso") + ", " +
           d.binary_order("PgzEsa");
}

// All assignments of one plan group; only the head columns are read.
struct GroupAssignmentsStmt : AssignmentHead {
    TextIn plg_in;
    soci::statement st;
    GroupAssignmentsStmt(soci::session& sql, const db::Dialect& d) : st(sql) {
        bind_assignment_head(st, *this);
        st.exchange(soci::use(plg_in.value, plg_in.ind));
        prepare(st, std::string(ASSIGNMENT_HEAD) + " from Qnd712Pgz where PgzPlg = :p1" +
                        assignment_order(d));
    }
};

// Narrows the listing to one place of the plan group: plg_in is :p1 and eso_in is :p2, so the
// order of the two binds matters.
struct PlaceAssignmentsStmt : AssignmentHead {
    TextIn plg_in, eso_in;
    soci::statement st;
    PlaceAssignmentsStmt(soci::session& sql, const db::Dialect& d) : st(sql) {
        bind_assignment_head(st, *this);
        st.exchange(soci::use(plg_in.value, plg_in.ind));
        st.exchange(soci::use(eso_in.value, eso_in.ind));
        prepare(st, std::string(ASSIGNMENT_HEAD) +
                        " from Qnd712Pgz where PgzPlg = :p1 and PgzEso = :p2" +
                        assignment_order(d));
    }
};

// Two separate cursors, so a listing by place can run while the listing by plan group is still
// being read.
db::Cursor<GroupAssignment> g_group_assignments;
db::Cursor<GroupAssignment> g_place_assignments;

// Works for any statement struct that derives from AssignmentHead and has a member st; the inputs
// must be set before the call.
template <class Stmt>
int32_t collect_assignments(Stmt& s, std::vector<GroupAssignment>& rows) {
    return db::fetch_all(s.st, [&] {
        GroupAssignment z;
        copy_assignment_head(s, z);
        rows.push_back(z);
    });
}

// Reads into a local record first, so at the end of the rows or on a failure the caller's record
// keeps its previous content.
int32_t read_assignment_cursor(db::Cursor<GroupAssignment>& cur, GroupAssignment& z) {
    GroupAssignment r;
    const int32_t rc = cur.read(r);
    if (rc == db::RC_OK) {
        // The other fields of the caller's record stay as they are.
        z.PgzPlg = r.PgzPlg;
        z.PgzEso = r.PgzEso;
        z.PgzEsa = r.PgzEsa;
        z.PgzTxt = r.PgzTxt;
        z.PgzKst = r.PgzKst;
        z.PgzAzk = r.PgzAzk;
        z.PgzRzk = r.PgzRzk;
        z.PgzSta = r.PgzSta;
    }
    return rc;
}

}  // namespace

// ---------------------------------------------------------------- plan groups

int32_t fetch_plan_group(PlanGroup& g, int32_t phase) {
    // Turns the run-time phase into the compile-time parameter of the statements. Values outside 1
    // to 3 all use the form with zeros.
    const auto read = [&](PlanGroup& value) {
        switch (phase) {
            case 1:
                return read_plan_group_phase<1>(value);
            case 2:
                return read_plan_group_phase<2>(value);
            case 3:
                return read_plan_group_phase<3>(value);
            default:
                return read_plan_group_phase<0>(value);
        }
    };
    // The phase belongs to the key because the same row gives different switches: phase 1 fills
    // PlgQu from PlgQu1, phase 2 from PlgQu2. The key takes the phase as passed, so 0 and 7 are
    // different keys although both read zeros.
    return db::remembered_read(&db::PlanGroupData::plan_groups,
                               std::tuple<std::string, int32_t>(g.PlgPlg.view(), phase), g, read);
}

int32_t update_plan_group(const PlanGroup& g) {
    // Comes before the write and does not depend on its result, so it also happens when the update
    // fails or finds no row.
    db::PlanGroupData::plan_group_written();
    return db::write("Plg_PKeyUpd_Sp", [&](db::Connection& c) {
        auto& s = c.prepared<PlanGroupUpdateStmt>();
        s.txt.set(g.PlgTxt);
        s.kal.set(g.PlgKal);
        s.hzt = g.PlgHzt;
        s.sta = g.PlgSta;
        s.dat.set(g.PlgDat);
        s.erf.set(g.PlgErf);
        s.pdt.set(g.PlgPdt);
        s.plr.set(g.PlgPlr);
        s.beg.set(g.PlgBeg);
        s.usr.set(g.PlgUsr);
        s.pgm.set(g.PlgPgm);
        s.fts = g.PlgFts;
        s.key.set(g.PlgPlg);
        s.st.execute(true);
        // An update whose key matches nothing is no SQL error, so the status has to be taken from
        // the statement after it has run.
        return db::affected_status(s.st);
    });
}

// Collects the rows of all plan groups in key order, in the form the plan_group_columns switch
// allows. The PlgOpk switch plays no part here.
int32_t plan_groups_open() {
    return g_plan_group_cursor.open([&](std::vector<PlanGroup>& rows) {
        return db::read_switched(
            &db::Connection::plan_group_columns,
            [&](db::Connection& c) { return open_plan_group_form<true>(c, rows); },
            [&](db::Connection& c) {
                // Both forms append to the same vector, so rows left by the first attempt would
                // otherwise appear twice.
                rows.clear();
                return open_plan_group_form<false>(c, rows);
            });
    });
}

int32_t plan_groups_read(PlanGroup& g) {
    PlanGroup r;
    const int32_t rc = g_plan_group_cursor.read(r);
    // At the end or on a failure g stays unchanged, so a caller must check the status before using
    // it.
    if (rc == db::RC_OK) apply_plan_group_row(r, g);
    return rc;
}

int32_t plan_groups_close() {
    g_plan_group_cursor.close();
    return db::RC_OK;
}

// Goes to the table directly and not through the remembered plan groups of fetch_plan_group; hzt
// is written only on 0.
int32_t read_planning_horizon(std::string_view plg, int32_t& hzt) {
    return db::read([&](db::Connection& c) {
        auto& s = c.prepared<PlanningHorizonStmt>();
        s.key.set(plg);
        const int32_t rc = db::fetch_single(s.st);
        if (rc == db::RC_OK) hzt = s.hzt.get();
        return rc;
    });
}

// ---------------------------------------------------------------- places

int32_t read_place(Place& e) {
    // EsoEso is both input and output: it supplies the key and is replaced by the value found in
    // the row. The other fields change only on 0.
    return db::read([&](db::Connection& c) {
        auto& s = c.prepared<PlaceReadStmt>();
        s.key.set(e.EsoEso);
        const int32_t rc = db::fetch_single(s.st);
        if (rc == db::RC_OK) {
            e.EsoEso = s.eso;
            e.EsoPlg = s.plg.get();
            e.EsoTxt = s.txt.get();
            e.EsoSta = s.sta.get();
            e.EsoDat = s.dat.get();
            e.EsoErf = s.erf.get();
            e.EsoPdt = s.pdt.get();
            e.EsoPlr = s.plr.get();
        }
        return rc;
    });
}

int32_t update_place(const Place& e) {
    return db::write("Eso_PKeyUpd_Sp", [&](db::Connection& c) {
        auto& s = c.prepared<PlaceUpdateStmt>();
        s.plg.set(e.EsoPlg);
        s.txt.set(e.EsoTxt);
        s.sta = e.EsoSta;
        s.dat.set(e.EsoDat);
        s.erf.set(e.EsoErf);
        s.pdt.set(e.EsoPdt);
        s.plr.set(e.EsoPlr);
        // The key comes from the same record as the new values, so the caller must leave EsoEso as
        // it was read.
        s.key.set(e.EsoEso);
        s.st.execute(true);
        return db::affected_status(s.st);
    });
}

// ---------------------------------------------------------------- plan-group assignments

int32_t read_group_assignment(GroupAssignment& z) {
    // The caller fills PgzPlg, PgzEso and PgzEsa. On 0 all twelve fields named in the statement
    // are set; on any other status the record is left alone.
    return db::read([&](db::Connection& c) {
        auto& s = c.prepared<AssignmentReadStmt>();
        s.key_plg.set(z.PgzPlg);
        s.key_eso.set(z.PgzEso);
        s.key_esa.set(z.PgzEsa);
        const int32_t rc = db::fetch_single(s.st);
        if (rc == db::RC_OK) {
            copy_assignment_head(s, z);
            z.PgzDat = s.dat.get();
            z.PgzErf = s.erf.get();
            z.PgzPdt = s.pdt.get();
            z.PgzPlr = s.plr.get();
        }
        return rc;
    });
}

int32_t update_group_assignment(const GroupAssignment& z) {
    // As with plan groups, this happens before the write and regardless of its outcome.
    db::PlanGroupData::assignment_written();
    return db::write("Pgz_PKeyUpd_Sp", [&](db::Connection& c) {
        auto& s = c.prepared<AssignmentUpdateStmt>();
        s.txt.set(z.PgzTxt);
        s.kst.set(z.PgzKst);
        s.azk = z.PgzAzk;
        s.rzk = z.PgzRzk;
        s.sta = z.PgzSta;
        s.dat.set(z.PgzDat);
        s.erf.set(z.PgzErf);
        s.pdt.set(z.PgzPdt);
        s.plr.set(z.PgzPlr);
        // Key parts go to :p10 to :p12; they select the row and are not changed.
        s.key_plg.set(z.PgzPlg);
        s.key_eso.set(z.PgzEso);
        s.key_esa.set(z.PgzEsa);
        s.st.execute(true);
        return db::affected_status(s.st);
    });
}

// Uses only PgzPlg of the record; its other fields have no influence on the listing.
int32_t group_assignments_open(const GroupAssignment& z) {
    return g_group_assignments.open([&](std::vector<GroupAssignment>& rows) {
        auto* c = db::connection();
        // The connection is fetched by hand here, so its absence has to be turned into a status
        // before prepared is called on it.
        if (!c) return db::RC_NOT_CONNECTED;
        auto& s = c->prepared<GroupAssignmentsStmt>();
        s.plg_in.set(z.PgzPlg);
        return collect_assignments(s, rows);
    });
}

int32_t group_assignments_read(GroupAssignment& z) {
    return read_assignment_cursor(g_group_assignments, z);
}

int32_t group_assignments_close() {
    g_group_assignments.close();
    return db::RC_OK;
}

// Both texts are needed only during the call, as the rows are collected before it returns.
int32_t place_assignments_open(std::string_view plg, std::string_view eso) {
    return g_place_assignments.open([&](std::vector<GroupAssignment>& rows) {
        auto* c = db::connection();
        if (!c) return db::RC_NOT_CONNECTED;
        auto& s = c->prepared<PlaceAssignmentsStmt>();
        s.plg_in.set(plg);
        s.eso_in.set(eso);
        return collect_assignments(s, rows);
    });
}

// Fills the eight head fields only, so a caller that needs the stamps has to follow up with
// read_group_assignment.
int32_t place_assignments_read(GroupAssignment& z) {
    return read_assignment_cursor(g_place_assignments, z);
}

int32_t place_assignments_close() {
    g_place_assignments.close();
    return db::RC_OK;
}

}  // namespace staffomat
