/*
 * Selects plan-data rows from Qnd730Bdp through a set of cursors and computes counts and sums over
 * the rows of a day or a band. An open call fetches all its rows into a cursor, the read calls
 * then hand them out one by one, and close ends the pass. Each statement struct binds its own
 * member variables once, so a call writes its inputs into those members before running the
 * statement the connection holds. The lookups by person and day for staffings, day rows,
 * neighbours and work minutes first ask the plan-rows memo and go to the database only when it
 * cannot answer. For that reason their filters and orders exist twice, in SQL and in C++, and the
 * two must agree.
 */
#include "db/plandata_cursors.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "db/client.hpp"
#include "db/plan_rows_memo.hpp"
#include "db/plandata.hpp"
#include "frame/clock.hpp"

namespace staffomat {

namespace {

using db::Dialect;
using db::TextIn;
using db::use_texts;

// Rows with a day code are never staffing candidates; "no code" is three blanks.
constexpr const char* kNoDayCodes = "BdpFc1='   ' and BdpFc2='   ' and BdpFc3='   '";

// Rows that are not marked inactive (BDP_INACTIVE), with the "and" before it.
const std::string kActive = " and BdpAkt<>" + std::to_string(BDP_INACTIVE);

// soci::use keeps a reference to each integer, not its value, so the variables must live as long
// as the statement. Inputs are bound by position: the list has to follow the order of the
// placeholders in the SQL text.
void use_ints(soci::statement& st, std::initializer_list<int32_t*> ints) {
    for (int32_t* i : ints) st.exchange(soci::use(*i));
}

// A select of whole plan-data rows; the subclass binds its inputs after the
// row outputs and prepares with select().
struct RowSelect {
    // Declared before st so that it is destroyed after it: the statement holds references into
    // these output buffers.
    db::RowOutput<PlanRow> row;
    soci::statement st;
    // With with_dat false, BdpDat is missing from the select list, and the matching read function
    // has to be read_row_without_dat, which keeps the caller's value.
    RowSelect(soci::session& sql, bool with_dat)
        : row(with_dat ? db::plan_row_columns()
                       : db::columns_except(db::plan_row_columns(), {"BdpDat"})),
          st(sql) {
        row.bind(st);
    }
    // The text goes directly behind "where", so it has to begin with a condition, not with "and"
    // or "order by".
    void prepare(const Dialect& d, const std::string& where_and_order) {
        db::prepare(st,
                    "select " + row.select_list(d) + " from Qnd730Bdp where " + where_and_order);
    }
    // Copies the current row out of the buffers, which the next fetch overwrites. A column that
    // was not selected keeps its value-initialized content.
    PlanRow row_value() const {
        PlanRow r{};
        row.get(r);
        return r;
    }
};

// The person cursors order by their own columns and then by the rest of the
// row key, so that no two rows tie: rows of the same start in two places
// come in the same order on every backend and from the plan-rows memo.
std::string key_rest(const Dialect& d) {
    // No leading comma: each caller adds its own.
    return d.binary_order("BdpPlg") + "," + d.binary_order("BdpEso") + "," +
           d.binary_order("BdpEsa");
}

// The band of a staffing sum: plan group, place, kind, day, start, type (:p1..:p6).
std::string band_where(const Dialect& d) {
    return "BdpPlg=:p1 and BdpEso=:p2 and BdpEsa=:p3 and BdpBdt=" + d.date_in(":p4") +
           " and BdpSzv=:p5 and BdpAsw=:p6";
}

// Current values for the placeholders of band_where. The statement refers to these members after
// bind(), so the struct must stay where it is, and new values are written in place by set_band.
struct BandInputs {
    TextIn plg, eso, esa, bdt;
    int32_t szv = 0, asw = 0;
    void bind(soci::statement& st) {
        // Texts first, then integers gives plg, eso, esa, bdt, szv, asw, which is exactly :p1 to
        // :p6. Reordering either list would compare a value with the wrong column.
        use_texts(st, {&plg, &eso, &esa, &bdt});
        use_ints(st, {&szv, &asw});
    }
};

// Active rows of the band with blank status, BdpSta 0 and no day code. The band condition already
// fixes BdpBdt, BdpEso, BdpEsa and BdpSzv to one value each, so in effect BdpRnd alone decides the
// order; rows with equal BdpRnd come in whatever order the database picks.
struct BandCandidatesStmt : RowSelect {
    BandInputs band;
    BandCandidatesStmt(soci::session& sql, const Dialect& d) : RowSelect(sql, true) {
        band.bind(st);
        prepare(d, band_where(d) + kActive + " and BdpSts=' ' and BdpSta=0 and " + kNoDayCodes +
                       " order by BdpBdt," + d.binary_order("BdpEso") + "," +
                       d.binary_order("BdpEsa") + ",BdpSzv,BdpRnd");
    }
};

// Active rows of the band whose cost is exactly 0. A NULL cost does not match the comparison.
// Status and day codes are not looked at, so rows with status O or D are returned as well. Several
// rows of one person have no fixed order among themselves.
struct BandRowsWithoutCostStmt : RowSelect {
    BandInputs band;
    BandRowsWithoutCostStmt(soci::session& sql, const Dialect& d) : RowSelect(sql, true) {
        band.bind(st);
        prepare(d, band_where(d) + " and BdpKos=0.0" + kActive + " order by " +
                       d.binary_order("BdpPnr"));
    }
};

// Active rows of one person on one day without status O or D. Person and day are fixed by the
// condition, so the order really starts at BdpSzv, then BdpOsv. A change to the condition or order
// also has to be made in day_staffings_open and db::day_staffings_before, or the memo and the
// database will give different results.
struct DayStaffingsStmt : RowSelect {
    TextIn pnr, dat;
    DayStaffingsStmt(soci::session& sql, const Dialect& d) : RowSelect(sql, false) {
        use_texts(st, {&pnr, &dat});
        prepare(d, "BdpPnr=:p1 and BdpBdt=" + d.date_in(":p2") + kActive +
                       " and BdpSts<>'O' and BdpSts<>'D' order by " + d.binary_order("BdpPnr") +
                       ",BdpBdt,BdpSzv,BdpOsv," + key_rest(d) + ",BdpAsw,BdpAkt");
    }
};

// Wider than DayStaffingsStmt: inactive rows and rows with status O stay in, only status D is
// dropped. BdpOsv takes no part in the order. Its counterpart for the memo is the filter in
// day_rows_open with db::day_rows_before.
struct DayRowsStmt : RowSelect {
    TextIn pnr, dat;
    DayRowsStmt(soci::session& sql, const Dialect& d) : RowSelect(sql, false) {
        use_texts(st, {&pnr, &dat});
        prepare(d, "BdpPnr=:p1 and BdpBdt=" + d.date_in(":p2") + " and BdpSts<>'D' order by " +
                       d.binary_order("BdpPnr") + ",BdpBdt,BdpSzv," + key_rest(d) +
                       ",BdpAsw,BdpAkt");
    }
};

// Scope 0: plan group; 1: and place; 2: and place and kind.
template <int Scope>
struct StatusRowsStmt : RowSelect {
    // All six inputs exist in every scope, but only those the scope uses are bound. The caller can
    // therefore set all of them without asking for the scope.
    TextIn plg, eso, esa, start_at, end_at, sts;
    StatusRowsStmt(soci::session& sql, const Dialect& d) : RowSelect(sql, false) {
        // The placeholders are numbered while the text grows, because their count depends on the
        // scope: four for scope 0, five for scope 1, six for scope 2. Every next() needs its input
        // bound in the same order.
        db::Placeholders ph;
        std::string w = "BdpPlg=" + ph.next();
        use_texts(st, {&plg});
        if (Scope >= 1) {
            w += " and BdpEso=" + ph.next();
            use_texts(st, {&eso});
        }
        if (Scope >= 2) {
            w += " and BdpEsa=" + ph.next();
            use_texts(st, {&esa});
        }
        // Both limits are included. The two limits are added in separate statements on purpose:
        // within one expression C++ does not fix which next() call runs first, and start and end
        // could swap numbers.
        w += " and BdpBdt>=" + d.date_in(ph.next());
        w += " and BdpBdt<=" + d.date_in(ph.next());
        w += " and BdpSts=" + ph.next();
        use_texts(st, {&start_at, &end_at, &sts});
        // No "order by" here, so callers must not rely on the sequence of the rows.
        prepare(d, w);
    }
};

// The person's day is bound to both limits; the database moves it by a day.
struct NeighbourRowsStmt : RowSelect {
    TextIn pnr, dat;
    NeighbourRowsStmt(soci::session& sql, const Dialect& d) : RowSelect(sql, true) {
        use_texts(st, {&pnr, &dat, &dat});
        // Three days including the person's own: for the 10th, the rows of the 9th, 10th and 11th.
        // The filter and order have to match neighbour_rows_open and db::neighbour_rows_before.
        prepare(d, "BdpPnr=:p1 and BdpBdt>=" + d.date_plus(d.date_in(":p2"), "-1") +
                       " and BdpBdt<=" + d.date_plus(d.date_in(":p3"), "1") + kActive + " and " +
                       kNoDayCodes + " and BdpSts<>'D' and BdpSts<>'O' order by " +
                       d.binary_order("BdpPnr") + ",BdpBdt,BdpAkt," + key_rest(d) +
                       ",BdpSzv,BdpAsw");
    }
};

// The days between two limits, both included, on which the person has a row with the given status.
// Because of "distinct", three such rows on one day give one entry. Inactive rows count too, as
// BdpAkt is not tested.
struct CorrectionDaysStmt {
    TextIn pnr, start_at, end_at, sts;
    std::string day;
    soci::statement st;
    CorrectionDaysStmt(soci::session& sql, const Dialect& d) : st(sql) {
        st.exchange(soci::into(day));
        use_texts(st, {&pnr, &start_at, &end_at, &sts});
        // The day texts sort by their own collation: byte by byte.
        db::prepare(st, "select distinct " + d.binary_order(d.date_out("BdpBdt")) +
                            " from Qnd730Bdp where BdpPnr=:p1 and BdpBdt>=" + d.date_in(":p2") +
                            " and BdpBdt<=" + d.date_in(":p3") + " and BdpSts=:p4 order by 1");
    }
    Text<8> row_value() const { return Text<8>(day); }
};

// One cursor per kind for the whole program. Two loops over the same kind would share one reading
// position, so a nested loop needs a cursor of another kind. The three status scopes have their
// own cursors and can be open together.
db::Cursor<PlanRow> g_band_candidates;
db::Cursor<PlanRow> g_day_staffings;
db::Cursor<PlanRow> g_day_rows;
db::Cursor<PlanRow> g_group_status_rows;
db::Cursor<PlanRow> g_place_status_rows;
db::Cursor<PlanRow> g_kind_status_rows;
db::Cursor<PlanRow> g_neighbour_rows;
db::Cursor<PlanRow> g_band_rows_without_cost;
db::Cursor<Text<8>> g_correction_days;

// Runs the cursor's statement with the inputs set_inputs puts into it and
// keeps every row.
template <class Stmt, class Row, class SetInputs>
int32_t open_cursor(db::Cursor<Row>& cur, SetInputs&& set_inputs) {
    // The rows are complete before open returns, so the statement is free for its next use and
    // later changes to the table do not show up in a pass already under way.
    return cur.open([&](std::vector<Row>& rows) {
        db::Connection* c = db::connection();
        if (!c) return db::RC_NOT_CONNECTED;
        auto& s = c->prepared<Stmt>();
        // Has to come before the fetch, since the statement reads the bound members when it runs.
        // The statement is kept by the connection, so an input left unset would still hold the
        // value of an earlier call.
        set_inputs(s);
        return db::fetch_all(s.st, [&] { rows.push_back(s.row_value()); });
    });
}

// Writes to out only on RC_OK; at the end of the rows or on an error the caller keeps the last
// record it read.
int32_t read_row(db::Cursor<PlanRow>& cur, PlanRow& out) {
    PlanRow r;
    const int32_t rc = cur.read(r);
    if (rc == db::RC_OK) out = r;
    return rc;
}

// For cursors whose select omits BdpDat. The caller's record must hold the wanted BdpDat before
// the read, because that value is carried into each new row.
int32_t read_row_without_dat(db::Cursor<PlanRow>& cur, PlanRow& out) {
    PlanRow r;
    const int32_t rc = cur.read(r);
    if (rc == db::RC_OK) {
        // Replaces whatever BdpDat the kept row has, so rows from the memo and rows from the
        // select look the same to the caller.
        r.BdpDat = out.BdpDat;
        out = r;
    }
    return rc;
}

template <class Row>
int32_t close_cursor(db::Cursor<Row>& cur) {
    cur.close();
    return db::RC_OK;
}

// Opens the cursor over the kept rows of the person on the days from..to
// that pass `keep`, in `before` order; false when the memo cannot answer,
// and the database is asked.
template <class Keep, class Before>
bool open_kept(db::Cursor<PlanRow>& cur, std::string_view pnr, std::string_view from,
               std::string_view to, Keep&& keep, Before&& before) {
    db::PlanRowsMemo* memo = db::PlanRowsMemo::current();
    if (memo == nullptr) return false;
    const std::vector<const db::KeptPlanRow*>* kept = memo->rows(pnr, from, to);
    // A null pointer means "cannot answer". An empty list is an answer: the cursor then opens with
    // no rows and the database is not asked.
    if (kept == nullptr) return false;
    // Pointers are filtered and sorted instead of rows: the memo's own list keeps its order, and
    // only the chosen records are copied, once.
    std::vector<const db::KeptPlanRow*> chosen;
    for (const db::KeptPlanRow* r : *kept)
        if (keep(*r)) chosen.push_back(r);
    // std::sort is not stable, so `before` must decide between any two different rows to give the
    // same order each time. It must also be a strict ordering, false for a row compared with
    // itself.
    std::sort(chosen.begin(), chosen.end(),
              [&](const db::KeptPlanRow* a, const db::KeptPlanRow* b) { return before(*a, *b); });
    std::vector<PlanRow> rows;
    rows.reserve(chosen.size());
    for (const db::KeptPlanRow* r : chosen) rows.push_back(r->rec);
    cur.open_with(rows);
    return true;
}

// The memo's counterpart of kActive; both have to change together.
bool active(const db::KeptPlanRow& r) {
    return r.rec.BdpAkt != BDP_INACTIVE;
}

// Used by all statements that bind a BandInputs. The values take effect the next time the
// statement runs.
void set_band(BandInputs& b, std::string_view plg, std::string_view eso, std::string_view esa,
              std::string_view bdt, int32_t szv, int32_t asw) {
    b.plg.set(plg);
    b.eso.set(eso);
    b.esa.set(esa);
    b.bdt.set(bdt);
    b.szv = szv;
    b.asw = asw;
}

}  // namespace

// Goes straight to the database: the memo is looked up by person and days, while a band runs
// across persons.
int32_t band_candidates_open(const StaffingSum& bsm) {
    return open_cursor<BandCandidatesStmt>(g_band_candidates, [&](BandCandidatesStmt& s) {
        set_band(s.band, bsm.BsmPlg, bsm.BsmEso, bsm.BsmEsa, bsm.BsmBdt, bsm.BsmSzv, bsm.BsmAsw);
    });
}
int32_t band_candidates_read(PlanRow& rec) {
    return read_row(g_band_candidates, rec);
}
int32_t band_candidates_close() {
    return close_cursor(g_band_candidates);
}

int32_t day_staffings_open(std::string_view pnr, std::string_view dat) {
    // SQLite sorts NULL before all other values in ascending order, other backends may put it
    // last. The memo's comparison has to follow the connected backend, or the order would depend
    // on which source answered.
    const bool nulls_first =
        db::connection() != nullptr && db::connection()->backend() == db::Backend::sqlite;
    // The same day as both limits asks the memo for just one day. The filter repeats the
    // conditions of DayStaffingsStmt.
    if (open_kept(
            g_day_staffings, pnr, dat, dat,
            [](const db::KeptPlanRow& r) { return active(r) && r.not_o_or_d; },
            [&](const db::KeptPlanRow& a, const db::KeptPlanRow& b) {
                return db::day_staffings_before(a, b, nulls_first);
            }))
        return db::RC_OK;
    return open_cursor<DayStaffingsStmt>(g_day_staffings, [&](DayStaffingsStmt& s) {
        s.pnr.set(pnr);
        s.dat.set(dat);
    });
}
int32_t day_staffings_read(PlanRow& rec) {
    return read_row_without_dat(g_day_staffings, rec);
}
int32_t day_staffings_close() {
    return close_cursor(g_day_staffings);
}

int32_t day_rows_open(std::string_view pnr, std::string_view dat) {
    // Only status D is filtered out. Testing active() here as well would lose the inactive rows
    // that DayRowsStmt returns.
    if (open_kept(
            g_day_rows, pnr, dat, dat, [](const db::KeptPlanRow& r) { return r.not_d; },
            db::day_rows_before))
        return db::RC_OK;
    return open_cursor<DayRowsStmt>(g_day_rows, [&](DayRowsStmt& s) {
        s.pnr.set(pnr);
        s.dat.set(dat);
    });
}
int32_t day_rows_read(PlanRow& rec) {
    return read_row_without_dat(g_day_rows, rec);
}
int32_t day_rows_close() {
    return close_cursor(g_day_rows);
}

namespace {

// Sets all six inputs for every scope. The wrappers pass {} for a text their scope does not bind,
// and such a text never reaches the query.
template <int Scope>
int32_t open_status_rows(db::Cursor<PlanRow>& cur, std::string_view plg, std::string_view eso,
                         std::string_view esa, std::string_view start_at, std::string_view end_at,
                         std::string_view sts) {
    return open_cursor<StatusRowsStmt<Scope>>(cur, [&](StatusRowsStmt<Scope>& s) {
        s.plg.set(plg);
        s.eso.set(eso);
        s.esa.set(esa);
        s.start_at.set(start_at);
        s.end_at.set(end_at);
        s.sts.set(sts);
    });
}

}  // namespace

// The widest of the three status queries: all places and kinds of the plan group. The place and
// kind variants below only add conditions and otherwise behave alike.
int32_t group_status_rows_open(std::string_view plg, std::string_view start_at,
                               std::string_view end_at, std::string_view sts) {
    return open_status_rows<0>(g_group_status_rows, plg, {}, {}, start_at, end_at, sts);
}
int32_t group_status_rows_read(PlanRow& rec) {
    return read_row_without_dat(g_group_status_rows, rec);
}
int32_t group_status_rows_close() {
    return close_cursor(g_group_status_rows);
}

int32_t place_status_rows_open(std::string_view plg, std::string_view eso,
                               std::string_view start_at, std::string_view end_at,
                               std::string_view sts) {
    return open_status_rows<1>(g_place_status_rows, plg, eso, {}, start_at, end_at, sts);
}
int32_t place_status_rows_read(PlanRow& rec) {
    return read_row_without_dat(g_place_status_rows, rec);
}
int32_t place_status_rows_close() {
    return close_cursor(g_place_status_rows);
}

int32_t kind_status_rows_open(std::string_view plg, std::string_view eso, std::string_view esa,
                              std::string_view start_at, std::string_view end_at,
                              std::string_view sts) {
    return open_status_rows<2>(g_kind_status_rows, plg, eso, esa, start_at, end_at, sts);
}
int32_t kind_status_rows_read(PlanRow& rec) {
    return read_row_without_dat(g_kind_status_rows, rec);
}
int32_t kind_status_rows_close() {
    return close_cursor(g_kind_status_rows);
}

// Works out the neighbouring days here because the memo needs real limits: for 1 March of a leap
// year, 29 February and 2 March. When a day cannot be shifted, the memo is skipped and the
// database does its own date arithmetic.
int32_t neighbour_rows_open(const PersonDay& pnr) {
    const auto before = shift_day(pnr.Dat.view(), -1);
    const auto after = shift_day(pnr.Dat.view(), 1);
    if (before && after &&
        open_kept(
            g_neighbour_rows, pnr.Pnr.view(), *before, *after,
            [](const db::KeptPlanRow& r) { return active(r) && r.no_day_codes && r.not_o_or_d; },
            db::neighbour_rows_before))
        return db::RC_OK;
    return open_cursor<NeighbourRowsStmt>(g_neighbour_rows, [&](NeighbourRowsStmt& s) {
        s.pnr.set(pnr.Pnr);
        s.dat.set(pnr.Dat);
    });
}
// Uses the plain read because this select includes BdpDat: each row brings its own and overwrites
// the caller's.
int32_t neighbour_rows_read(PlanRow& rec) {
    return read_row(g_neighbour_rows, rec);
}
int32_t neighbour_rows_close() {
    return close_cursor(g_neighbour_rows);
}

// The band is identified by its start; band_end plays no part in the selection.
int32_t band_rows_without_cost_open(const BandTotals& bsz) {
    return open_cursor<BandRowsWithoutCostStmt>(
        g_band_rows_without_cost, [&](BandRowsWithoutCostStmt& s) {
            set_band(s.band, bsz.plan_group, bsz.place, bsz.kind, bsz.date, bsz.band_start,
                     bsz.staffing_type);
        });
}
int32_t band_rows_without_cost_read(PlanRow& rec) {
    return read_row(g_band_rows_without_cost, rec);
}
int32_t band_rows_without_cost_close() {
    return close_cursor(g_band_rows_without_cost);
}

int32_t correction_days_open(std::string_view pnr, std::string_view start_at,
                             std::string_view end_at, std::string_view sts) {
    return open_cursor<CorrectionDaysStmt>(g_correction_days, [&](CorrectionDaysStmt& s) {
        s.pnr.set(pnr);
        s.start_at.set(start_at);
        s.end_at.set(end_at);
        s.sts.set(sts);
    });
}
// dat changes only on RC_OK, so after the last day it still holds that day.
int32_t correction_days_read(Text<8>& dat) {
    Text<8> day;
    const int32_t rc = g_correction_days.read(day);
    if (rc == db::RC_OK) dat = day;
    return rc;
}
int32_t correction_days_close() {
    return close_cursor(g_correction_days);
}

namespace {

// An aggregate without GROUP BY yields its one row even over no rows; the
// statement is stepped to its end so that SQLite keeps no read open.
int32_t run_aggregate(soci::statement& st) {
    return db::fetch_single(st);
}

// Inactive rows are counted too: only status O and D are left out, unlike in DayStaffingsStmt.
struct CountDayRowsStmt {
    TextIn pnr, dat;
    db::IntOut count;
    soci::statement st;
    CountDayRowsStmt(soci::session& sql, const Dialect& d) : st(sql) {
        st.exchange(soci::into(count.value, count.ind));
        use_texts(st, {&pnr, &dat});
        db::prepare(st, "select count(*) from Qnd730Bdp where BdpPnr=:p1 and BdpBdt=" +
                            d.date_in(":p2") + " and BdpSts<>'O' and BdpSts<>'D'");
    }
};

// Filters the other way round from CountDayRowsStmt: inactive rows are left out, but status O and
// D are summed.
struct DayWorkMinutesStmt {
    TextIn pnr, dat;
    db::IntOut minutes;
    soci::statement st;
    DayWorkMinutesStmt(soci::session& sql, const Dialect& d) : st(sql) {
        st.exchange(soci::into(minutes.value, minutes.ind));
        use_texts(st, {&pnr, &dat});
        db::prepare(st, "select sum(BdpAzt) from Qnd730Bdp where BdpPnr=:p1 and BdpBdt=" +
                            d.date_in(":p2") + kActive);
    }
};

// The ten statements over the rows of one band. They share the band's
// inputs; the band start and end are bound a second time where the
// person's working time is compared with the band.
struct BandSumStmts {
    BandInputs band;
    // Start and end of the band for :p7 and :p8, used only by the full and partial counts.
    int32_t ztv = 0, ztb = 0;
    // One output shared by the seven counting statements, as amount is by the two cost sums. A
    // result must be copied out before the next step runs, which count_into and amount_into do.
    db::IntOut count;
    db::DoubleOut amount;
    std::array<db::IntOut, 8> ids;
    soci::statement moved, full, partial, whole_day, morning, afternoon, free_cost, cost_without_m,
        id_sums, cost_count;

    BandSumStmts(soci::session& sql, const Dialect& d)
        : moved(sql),
          full(sql),
          partial(sql),
          whole_day(sql),
          morning(sql),
          afternoon(sql),
          free_cost(sql),
          cost_without_m(sql),
          id_sums(sql),
          cost_count(sql) {
        // None of the ten conditions tests BdpAkt, so inactive rows enter every value of the band.
        const std::string not_od = " and BdpSts<>'O' and BdpSts<>'D'";
        // Needs no not_od: a status of U or M already rules out O and D.
        prepare_count(moved, d, " and BdpSts in ('U','M')");
        // Full means that both times equal the band's, partial that at least one differs. For a
        // band from 480 to 960, a row 480 to 960 is full and a row 480 to 720 partial.
        prepare_count(full, d, " and BdpZtv=:p7 and BdpZtb=:p8" + not_od, true);
        // The parentheses are needed because "and" binds tighter than "or": without them a row
        // with status O and a different start would be counted.
        prepare_count(partial, d, " and (BdpZtv<>:p7 or BdpZtb<>:p8)" + not_od, true);
        // The three day codes are counted independently, so a row with both BdpFc1 and BdpFc2 set
        // adds to two counts.
        prepare_count(whole_day, d, " and BdpFc1<>'   '" + not_od);
        prepare_count(morning, d, " and BdpFc2<>'   '" + not_od);
        prepare_count(afternoon, d, " and BdpFc3<>'   '" + not_od);
        prepare_amount(free_cost, d, not_od + " and " + kNoDayCodes);
        // Not a wider form of free_cost: it takes in status O and rows with day codes, but leaves
        // out status M.
        prepare_amount(cost_without_m, d, " and BdpSts<>'D' and BdpSts<>'M'");
        prepare_id_sums(d, not_od);
        prepare_count(cost_count, d, not_od + " and BdpKos>0.0");
    }

    void prepare_count(soci::statement& st, const Dialect& d, const std::string& cond,
                       bool with_times = false) {
        st.exchange(soci::into(count.value, count.ind));
        band.bind(st);
        // After the band, because :p7 and :p8 follow :p1 to :p6 in the text.
        if (with_times) use_ints(st, {&ztv, &ztb});
        db::prepare(st, "select count(*) from Qnd730Bdp where " + band_where(d) + cond);
    }
    void prepare_amount(soci::statement& st, const Dialect& d, const std::string& cond) {
        st.exchange(soci::into(amount.value, amount.ind));
        band.bind(st);
        db::prepare(st, "select sum(BdpKos) from Qnd730Bdp where " + band_where(d) + cond);
    }
    void prepare_id_sums(const Dialect& d, const std::string& cond) {
        std::string list;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            // Builds sum(BdpId1) to sum(BdpId8) and binds one output per column in the same pass,
            // so that column and output cannot get out of step.
            list += (i ? ",sum(BdpId" : "sum(BdpId") + std::to_string(i + 1) + ")";
            id_sums.exchange(soci::into(ids[i].value, ids[i].ind));
        }
        band.bind(id_sums);
        db::prepare(id_sums, "select " + list + " from Qnd730Bdp where " + band_where(d) + cond);
    }

    // The field is written only on success; after a failure it keeps the value it had before.
    int32_t count_into(soci::statement& st, int32_t& field) {
        const int32_t rc = db::guarded([&] { return run_aggregate(st); });
        if (rc == db::RC_OK) field = count.get();
        return rc;
    }
    int32_t amount_into(soci::statement& st, double& field) {
        const int32_t rc = db::guarded([&] { return run_aggregate(st); });
        if (rc == db::RC_OK) field = amount.get();
        return rc;
    }
};

// The same ten values in one statement: each step's conditions, word for
// word, become a CASE over the band's rows (a sum over no matching row is
// NULL, read as 0, as the counts and sums of the steps give 0).
struct BandSumsAtOnce {
    BandInputs band;
    // ztv2 and ztb2 repeat the times for the partial count, which has its own placeholders :p3 and
    // :p4. They must equal ztv and ztb, or a row could count as both full and partial.
    int32_t ztv = 0, ztb = 0, ztv2 = 0, ztb2 = 0;
    std::array<db::IntOut, 7> counts;  // moved, full, partial, whole day, morning, afternoon, cost
    db::DoubleOut free_cost, cost_without_m;
    std::array<db::IntOut, 8> ids;
    soci::statement st;

    BandSumsAtOnce(soci::session& sql, const Dialect& d) : st(sql) {
        const std::string not_od = " and BdpSts<>'O' and BdpSts<>'D'";
        const auto count_of = [](const std::string& cond) {
            return "sum(case when " + cond + " then 1 else 0 end)";
        };
        // Without an "else", a row that does not match gives NULL, which sum() skips.
        const auto sum_of = [](const std::string& cond, const std::string& column) {
            return "sum(case when " + cond + " then " + column + " end)";
        };
        std::string list =
            count_of("BdpSts in ('U','M')") + "," + count_of("BdpZtv=:p1 and BdpZtb=:p2" + not_od) +
            "," + count_of("(BdpZtv<>:p3 or BdpZtb<>:p4)" + not_od) + "," +
            count_of("BdpFc1<>'   '" + not_od) + "," + count_of("BdpFc2<>'   '" + not_od) + "," +
            count_of("BdpFc3<>'   '" + not_od) + "," + count_of("BdpKos>0.0" + not_od) + "," +
            sum_of("BdpSts<>'O' and BdpSts<>'D' and " + std::string(kNoDayCodes), "BdpKos") + "," +
            sum_of("BdpSts<>'D' and BdpSts<>'M'", "BdpKos");
        for (std::size_t i = 0; i < ids.size(); ++i)
            list += "," + sum_of("BdpSts<>'O' and BdpSts<>'D'", "BdpId" + std::to_string(i + 1));
        // Outputs are matched by position: seven counts, two costs, eight indicator sums, 17
        // columns in all. The cost count stands with the counts here, although it is the last step
        // of the chain.
        for (db::IntOut& o : counts) st.exchange(soci::into(o.value, o.ind));
        st.exchange(soci::into(free_cost.value, free_cost.ind));
        st.exchange(soci::into(cost_without_m.value, cost_without_m.ind));
        for (db::IntOut& o : ids) st.exchange(soci::into(o.value, o.ind));
        // The placeholders in the order they stand: the times, then the band.
        use_ints(st, {&ztv, &ztb, &ztv2, &ztb2});
        band.bind(st);
        // band_where cannot be used here, since it fixes :p1 to :p6. The four times stand earlier
        // in the text, in the select list, so the band moves to :p5 to :p10.
        std::string where =
            "BdpPlg=:p5 and BdpEso=:p6 and BdpEsa=:p7 and BdpBdt=" + d.date_in(":p8") +
            " and BdpSzv=:p9 and BdpAsw=:p10";
        db::prepare(st, "select " + list + " from Qnd730Bdp where " + where);
    }

    void set_times(int32_t start, int32_t end) {
        ztv = ztv2 = start;
        ztb = ztb2 = end;
    }

    // Leaves b untouched when the statement fails, so the step-by-step chain can then start from
    // the caller's values.
    int32_t fill(BandTotals& b) {
        const int32_t rc = db::guarded([&] { return run_aggregate(st); });
        if (rc != db::RC_OK) return rc;
        b.moved_count = counts[0].get();
        b.full_count = counts[1].get();
        b.partial_count = counts[2].get();
        // Derived, not queried: 3 full and 2 partial rows give 5.
        b.total_count = b.full_count + b.partial_count;
        b.whole_day_count = counts[3].get();
        b.morning_count = counts[4].get();
        b.afternoon_count = counts[5].get();
        b.cost_count = counts[6].get();
        b.free_cost = free_cost.get();
        b.cost_without_m = cost_without_m.get();
        for (std::size_t i = 0; i < ids.size(); ++i) b.id_sum[i] = ids[i].get();
        return rc;
    }
};

// Steps 1 to 6 of the band's chain: the counts of moved rows, of full and
// partial staffing, and of the three day codes.
int32_t fill_counts(BandSumStmts& s, BandTotals& b) {
    // The first failure ends the chain. If the morning count fails, the whole-day count is already
    // new, while the morning and afternoon counts keep their old values.
    int32_t rc = s.count_into(s.moved, b.moved_count);
    if (rc == db::RC_OK) rc = s.count_into(s.full, b.full_count);
    if (rc == db::RC_OK) rc = s.count_into(s.partial, b.partial_count);
    if (rc != db::RC_OK) return rc;
    // Set before the day codes are counted, so that a failure there still leaves a total that fits
    // the two counts.
    b.total_count = b.full_count + b.partial_count;
    rc = s.count_into(s.whole_day, b.whole_day_count);
    if (rc == db::RC_OK) rc = s.count_into(s.morning, b.morning_count);
    if (rc == db::RC_OK) rc = s.count_into(s.afternoon, b.afternoon_count);
    return rc;
}

// Steps 7 to 10: the two cost sums, the indicator sums and the cost count.
// A failing indicator step leaves the sums at 0, not half filled.
int32_t fill_sums(BandSumStmts& s, BandTotals& b) {
    int32_t rc = s.amount_into(s.free_cost, b.free_cost);
    if (rc == db::RC_OK) rc = s.amount_into(s.cost_without_m, b.cost_without_m);
    if (rc != db::RC_OK) return rc;
    rc = db::guarded([&] { return run_aggregate(s.id_sums); });
    for (std::size_t i = 0; i < s.ids.size(); ++i)
        b.id_sum[i] = rc == db::RC_OK ? s.ids[i].get() : 0;
    if (rc != db::RC_OK) return rc;
    return s.count_into(s.cost_count, b.cost_count);
}

}  // namespace

// Asks the database each time, without trying the memo. count is written only on success.
int32_t count_day_rows(std::string_view pnr, std::string_view dat, int32_t& count) {
    return db::read([&](db::Connection& c) {
        auto& s = c.prepared<CountDayRowsStmt>();
        s.pnr.set(pnr);
        s.dat.set(dat);
        const int32_t rc = run_aggregate(s.st);
        if (rc == db::RC_OK) count = s.count.get();
        return rc;
    });
}

int32_t fill_day_work_minutes(PersonDay& pnr) {
    if (db::PlanRowsMemo* memo = db::PlanRowsMemo::current()) {
        if (const auto* kept = memo->rows(pnr.Pnr.view(), pnr.Dat.view(), pnr.Dat.view())) {
            // Gives what DayWorkMinutesStmt would: active rows of 480 and 240 and an inactive one
            // of 60 make 720. A day without rows gives 0.
            int32_t minutes = 0;
            for (const db::KeptPlanRow* r : *kept)
                if (active(*r)) minutes += r->rec.BdpAzt;
            pnr.day_work_minutes = minutes;
            return db::RC_OK;
        }
    }
    return db::read([&](db::Connection& c) {
        auto& s = c.prepared<DayWorkMinutesStmt>();
        s.pnr.set(pnr.Pnr);
        s.dat.set(pnr.Dat);
        const int32_t rc = run_aggregate(s.st);
        if (rc == db::RC_OK) pnr.day_work_minutes = s.minutes.get();
        return rc;
    });
}

// The plan group, place, kind, date, start, end and staffing type of bsz are inputs and must be
// set beforehand; the counts and sums are filled in. With band times 480 to 960, two rows of 480
// to 960 and one of 480 to 720 without status O or D give full 2, partial 1, total 3.
int32_t fill_band_totals(BandTotals& bsz) {
    // The ten values in one statement; when it fails, the chain runs and
    // fails where it fails, leaving the values of the steps before.
    const int32_t rc = db::read([&](db::Connection& c) {
        auto& s = c.prepared<BandSumsAtOnce>();
        set_band(s.band, bsz.plan_group, bsz.place, bsz.kind, bsz.date, bsz.band_start,
                 bsz.staffing_type);
        s.set_times(bsz.band_start, bsz.band_end);
        return s.fill(bsz);
    });
    if (rc == db::RC_OK) return rc;
    // The result code of the first attempt is dropped; the caller gets the one from this chain,
    // which is RC_OK if all its steps succeed.
    return db::read([&](db::Connection& c) {
        auto& s = c.prepared<BandSumStmts>();
        set_band(s.band, bsz.plan_group, bsz.place, bsz.kind, bsz.date, bsz.band_start,
                 bsz.staffing_type);
        // One pair of variables is enough here, as the full and partial statements both refer to
        // it.
        s.ztv = bsz.band_start;
        s.ztb = bsz.band_end;
        const int32_t rc = fill_counts(s, bsz);
        return rc == db::RC_OK ? fill_sums(s, bsz) : rc;
    });
}

}  // namespace staffomat
