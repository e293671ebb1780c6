#include "db/staffing_sums.hpp"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "db/client.hpp"
#include "db/proposal_columns.hpp"

namespace staffomat {
namespace {

using db::Placeholders;
using db::prepare;
using db::use_text;
using soci::into;
using soci::use;

void append(std::string& list, std::string_view item) {
    if (!list.empty()) list += ", ";
    list += item;
}

// --- whole staffing-sum rows -------------------------------------------------

// Calls f(column, field) for the columns of Qnd725Bsm in the table's order,
// each with the record's field; the short form ends before BsmOva.
template <class Rec, class F>
void each_sum_column(Rec& r, bool full, F&& f) {
    f("BsmBdt", r.BsmBdt);
    f("BsmEso", r.BsmEso);
    f("BsmEsa", r.BsmEsa);
    f("BsmBsz", r.BsmBsz);
    f("BsmSzv", r.BsmSzv);
    f("BsmSzb", r.BsmSzb);
    f("BsmJhr", r.BsmJhr);
    f("BsmMon", r.BsmMon);
    f("BsmWoc", r.BsmWoc);
    f("BsmJwc", r.BsmJwc);
    f("BsmTag", r.BsmTag);
    f("BsmTtp", r.BsmTtp);
    f("BsmSol", r.BsmSol);
    f("BsmMin", r.BsmMin);
    f("BsmMax", r.BsmMax);
    f("BsmIst", r.BsmIst);
    f("BsmPlg", r.BsmPlg);
    f("BsmHtg", r.BsmHtg);
    f("BsmHtv", r.BsmHtv);
    f("BsmHtn", r.BsmHtn);
    f("BsmKng", r.BsmKng);
    f("BsmFkt", r.BsmFkt);
    f("BsmAsw", r.BsmAsw);
    f("BsmSta", r.BsmSta);
    f("BsmDat", r.BsmDat);
    f("BsmErf", r.BsmErf);
    f("BsmId1", r.BsmId1);
    f("BsmId2", r.BsmId2);
    f("BsmId3", r.BsmId3);
    f("BsmId4", r.BsmId4);
    f("BsmId5", r.BsmId5);
    f("BsmId6", r.BsmId6);
    f("BsmId7", r.BsmId7);
    f("BsmId8", r.BsmId8);
    f("BsmKor", r.BsmKor);
    f("BsmKos", r.BsmKos);
    f("BsmKo2", r.BsmKo2);
    if (!full) return;
    f("BsmOva", r.BsmOva);
    f("BsmOve", r.BsmOve);
}

// The columns that place a band (day, place, kind, start): read without
// indicator and never changed by an update.
bool is_band_position(std::string_view column) {
    return column == "BsmBdt" || column == "BsmEso" || column == "BsmEsa" || column == "BsmSzv";
}

// The key of a row. An update finds the row by it and leaves it as it is:
// setting a key column to its own value would still make SQLite rewrite the
// row's entry in every index holding that column, one page each per commit.
bool is_key_column(std::string_view column) {
    return is_band_position(column) || column == "BsmPlg" || column == "BsmAsw";
}

// The key columns in the order of the table's primary key, as the updates
// name them in their conditions.
constexpr std::array<std::string_view, 6> sum_key_columns{"BsmPlg", "BsmEso", "BsmEsa",
                                                          "BsmBdt", "BsmSzv", "BsmAsw"};

// One column of a whole staffing-sum row as a statement buffer.
struct Cell {
    std::string text;
    int integer = 0;
    double amount = 0.0;
    soci::indicator ind = soci::i_ok;
};
using SumCells = std::array<Cell, 39>;

template <std::size_t N>
void bind_out(soci::statement& st, Cell& c, const Text<N>&, bool with_indicator) {
    if (with_indicator)
        st.exchange(into(c.text, c.ind));
    else
        st.exchange(into(c.text));
}
void bind_out(soci::statement& st, Cell& c, const int32_t&, bool with_indicator) {
    if (with_indicator)
        st.exchange(into(c.integer, c.ind));
    else
        st.exchange(into(c.integer));
}
void bind_out(soci::statement& st, Cell& c, const double&, bool) {
    st.exchange(into(c.amount, c.ind));
}

template <std::size_t N>
void bind_in(soci::statement& st, Cell& c, const Text<N>&) {
    st.exchange(use(c.text, c.ind));
}
void bind_in(soci::statement& st, Cell& c, const int32_t&) {
    st.exchange(use(c.integer, c.ind));
}
void bind_in(soci::statement& st, Cell& c, const double&) {
    st.exchange(use(c.amount, c.ind));
}

template <std::size_t N>
void load(Cell& c, const Text<N>& v) {
    c.text.assign(v.view());
    c.ind = v.empty() ? soci::i_null : soci::i_ok;
}
void load(Cell& c, int32_t v) {
    c.integer = v;
    c.ind = soci::i_ok;
}
void load(Cell& c, double v) {
    c.amount = v;
    c.ind = soci::i_ok;
}

template <std::size_t N>
void store(const Cell& c, Text<N>& field) {
    field = c.ind == soci::i_null ? std::string_view() : std::string_view(c.text);
}
void store(const Cell& c, int32_t& field) {
    field = c.ind == soci::i_null ? 0 : c.integer;
}
void store(const Cell& c, double& field) {
    field = c.ind == soci::i_null ? 0.0 : c.amount;
}

std::string sum_select_list(const db::Dialect& d, bool full) {
    std::string list;
    StaffingSum shape{};
    each_sum_column(shape, full, [&](std::string_view column, auto&) {
        if (column == "BsmBdt")
            append(list, d.date_out(column));
        else if (column == "BsmDat")
            append(list, d.stamp_out(column));
        else
            append(list, column);
    });
    return list;
}

void bind_sum_row(soci::statement& st, SumCells& cells, bool full) {
    StaffingSum shape{};
    std::size_t i = 0;
    each_sum_column(shape, full, [&](std::string_view column, auto& field) {
        bind_out(st, cells[i++], field, !is_band_position(column));
    });
}

// Binds the cell of one column as an input of the type its field has.
void bind_column_in(soci::statement& st, SumCells& cells, std::string_view wanted) {
    StaffingSum shape{};
    std::size_t i = 0;
    each_sum_column(shape, true, [&](std::string_view column, auto& field) {
        Cell& c = cells[i++];
        if (column == wanted) bind_in(st, c, field);
    });
}

// A short-form row has no BsmOva and BsmOve: they read as 0.
void cells_to_sum(const SumCells& cells, StaffingSum& r, bool full) {
    std::size_t i = 0;
    each_sum_column(r, full, [&](std::string_view, auto& field) { store(cells[i++], field); });
    if (!full) {
        r.BsmOva = 0;
        r.BsmOve = 0;
    }
}

void sum_to_cells(const StaffingSum& r, SumCells& cells, bool full) {
    std::size_t i = 0;
    each_sum_column(r, full, [&](std::string_view, const auto& field) { load(cells[i++], field); });
}

// BsmDat takes the time of the write (run_sum_write), not the record's field.
template <bool Full>
struct SumInsertStmt {
    static constexpr bool full = Full;
    SumCells cells;
    soci::statement st;
    SumInsertStmt(soci::session& sql, const db::Dialect& d) : st(sql) {
        std::string columns, values;
        Placeholders ph;
        StaffingSum shape{};
        std::size_t i = 0;
        each_sum_column(shape, Full, [&](std::string_view column, auto& field) {
            Cell& c = cells[i++];
            append(columns, column);
            const std::string p = ph.next();
            if (column == "BsmBdt")
                append(values, d.date_in(p));
            else if (column == "BsmDat")
                append(values, d.stamp_in(p));
            else
                append(values, p);
            bind_in(st, c, field);
        });
        prepare(st, "insert into Qnd725Bsm (" + columns + ") values (" + values + ")");
    }
};

template <bool Full>
struct SumUpdateStmt {
    static constexpr bool full = Full;
    SumCells cells;
    soci::statement st;
    SumUpdateStmt(soci::session& sql, const db::Dialect& d) : st(sql) {
        std::string assignments;
        Placeholders ph;
        StaffingSum shape{};
        std::size_t i = 0;
        each_sum_column(shape, Full, [&](std::string_view column, auto& field) {
            Cell& c = cells[i++];
            if (is_key_column(column)) return;
            const std::string p = ph.next();
            append(assignments,
                   std::string(column) + " = " + (column == "BsmDat" ? d.stamp_in(p) : p));
            bind_in(st, c, field);
        });
        prepare(st, "update Qnd725Bsm set " + assignments + " where " + key_condition(d, ph));
    }

    std::string key_condition(const db::Dialect& d, Placeholders& ph) {
        std::string where;
        for (std::string_view column : sum_key_columns) {
            const std::string p = ph.next();
            where += where.empty() ? "" : " and ";
            where += std::string(column) + " = " + (column == "BsmBdt" ? d.date_in(p) : p);
            bind_column_in(st, cells, column);
        }
        return where;
    }
};

// A placeholder as a value of the field's type. The values of the pair
// update stand in a select of their own, where nothing else gives the server
// their type.
template <std::size_t N>
std::string typed(const std::string& placeholder, const Text<N>&) {
    return placeholder;
}
std::string typed(const std::string& placeholder, const int32_t&) {
    return "CAST(" + placeholder + " AS integer)";
}
std::string typed(const std::string& placeholder, const double&) {
    return "CAST(" + placeholder + " AS double precision)";
}

// The row of `table` has the key of the values row `values`.
std::string sum_key_match(const db::Dialect& d, const std::string& table,
                          const std::string& values) {
    std::string where;
    for (std::string_view column : sum_key_columns) {
        std::string value = values;
        value.append(".").append(column);
        if (!where.empty()) where += " and ";
        where.append(table).append(".").append(column).append(" = ");
        where += column == "BsmBdt" ? d.date_in(value) : value;
    }
    return where;
}

// Both bands of a proposal rewritten with one statement: the two rows'
// values as a table of two rows, each finding its row by the key. The
// statement changes nothing unless both keys find their row, so that it
// never leaves one of the two rewritten; the caller gives two keys.
// "with <before>v as (...) update Qnd725Bsm ...": the pair update after the
// statement's earlier parts, whose placeholders ph has numbered and whose
// values are bound before these.
template <bool Full>
std::string bind_pair_update(soci::statement& st, const db::Dialect& d, Placeholders& ph,
                             std::array<SumCells, 2>& cells, const std::string& before) {
    std::string rows;
    for (SumCells& row : cells) {
        std::string list;
        StaffingSum shape{};
        std::size_t i = 0;
        each_sum_column(shape, Full, [&](std::string_view column, auto& field) {
            append(list, typed(ph.next(), field) + " as " + std::string(column));
            bind_in(st, row[i++], field);
        });
        rows += (rows.empty() ? "select " : " union all select ") + list;
    }
    std::string assignments;
    StaffingSum shape{};
    each_sum_column(shape, Full, [&](std::string_view column, auto&) {
        const std::string name(column);
        const std::string value = "v." + name;
        if (!is_key_column(column))
            append(assignments, name + " = " + (column == "BsmDat" ? d.stamp_in(value) : value));
    });
    return "with " + before + "v as (" + rows + ") update Qnd725Bsm set " + assignments +
           " from v where " + sum_key_match(d, "Qnd725Bsm", "v") +
           " and (select count(*) from v w join Qnd725Bsm b on " + sum_key_match(d, "b", "w") +
           ") = 2";
}

template <bool Full>
struct SumPairUpdateStmt {
    static constexpr bool full = Full;
    std::array<SumCells, 2> cells;
    soci::statement st;
    SumPairUpdateStmt(soci::session& sql, const db::Dialect& d) : st(sql) {
        Placeholders ph;
        prepare(st, bind_pair_update<Full>(st, d, ph, cells, ""));
    }
};

// A proposal and the pair update of its two bands as one statement. Only
// PostgreSQL takes an insert inside a with clause; it runs it once, before
// the update, and a failure of either part changes nothing.
template <bool Full>
struct ProposalPairStmt {
    static constexpr bool full = Full;
    db::RowInput<Proposal> bdk{db::proposal_columns()};
    std::array<SumCells, 2> cells;
    soci::statement st;
    ProposalPairStmt(soci::session& sql, const db::Dialect& d) : st(sql) {
        Placeholders ph;
        const std::string insert = db::bind_insert(st, d, "Qnd735Bdk", bdk, ph);
        prepare(st,
                bind_pair_update<Full>(st, d, ph, cells, "n as (" + insert + " returning 1), "));
    }
};

template <class Stmt>
int32_t run_sum_write(db::Connection& c, const StaffingSum& bsm) {
    auto& s = c.prepared<Stmt>();
    StaffingSum stamped = bsm;
    stamped.BsmDat = db::local_stamp_now();
    sum_to_cells(stamped, s.cells, Stmt::full);
    s.st.execute(true);
    return db::affected_status(s.st);
}

template <class Stmt>
void set_sum_pair(Stmt& s, const StaffingSum& first, const StaffingSum& second) {
    const auto now = db::local_stamp_now();
    const StaffingSum* rows[] = {&first, &second};
    for (std::size_t r = 0; r < 2; ++r) {
        StaffingSum stamped = *rows[r];
        stamped.BsmDat = now;
        sum_to_cells(stamped, s.cells[r], Stmt::full);
    }
}

template <class Stmt>
int32_t run_sum_pair_write(db::Connection& c, const StaffingSum& first, const StaffingSum& second) {
    auto& s = c.prepared<Stmt>();
    set_sum_pair(s, first, second);
    s.st.execute(true);
    return s.st.get_affected_rows() == 2 ? db::RC_OK : db::RC_NO_DATA;
}

template <class Stmt>
int32_t run_proposal_pair_write(db::Connection& c, const Proposal& bdk, const StaffingSum& first,
                                const StaffingSum& second) {
    auto& s = c.prepared<Stmt>();
    s.bdk.set(bdk);
    set_sum_pair(s, first, second);
    s.st.execute(true);
    return s.st.get_affected_rows() == 2 ? db::RC_OK : db::RC_NO_DATA;
}

// --- selections of staffing-sum rows ------------------------------------

enum class Scope { plg, eso, esa };       // plan group; and place; and kind
enum class Span { period, under, over };  // from..to; one day's under- or over-staffed bands

struct SelectionView {
    std::string_view plg, eso, esa, from, to;
    int32_t asw = 0;
};

struct Selection {
    db::TextIn plg, eso, esa, from, to;
    int asw = 0;

    void set(const SelectionView& v) {
        plg.set(v.plg);
        eso.set(v.eso);
        esa.set(v.esa);
        from.set(v.from);
        to.set(v.to);
        asw = v.asw;
    }
};

std::string scope_condition(soci::statement& st, Placeholders& ph, Scope scope, Selection& in) {
    std::string where = "BsmPlg = " + ph.next();
    use_text(st, in.plg);
    if (scope != Scope::plg) {
        where += " and BsmEso = " + ph.next();
        use_text(st, in.eso);
    }
    if (scope == Scope::esa) {
        where += " and BsmEsa = " + ph.next();
        use_text(st, in.esa);
    }
    return where;
}

std::string period_condition(soci::statement& st, Placeholders& ph, const db::Dialect& d,
                             Selection& in) {
    std::string where = " and BsmBdt >= " + d.date_in(ph.next());
    use_text(st, in.from);
    where += " and BsmBdt <= " + d.date_in(ph.next());
    use_text(st, in.to);
    return where;
}

std::string span_condition(soci::statement& st, Placeholders& ph, const db::Dialect& d, Span span,
                           Selection& in) {
    // Bands that start together and differ in the staffing type by that type,
    // so that the error rows of the sums are numbered alike on every backend.
    if (span == Span::period)
        return period_condition(st, ph, d, in) + " order by BsmBdt, " + d.binary_order("BsmEso") +
               ", " + d.binary_order("BsmEsa") + ", BsmSzv, BsmAsw";
    std::string where = " and BsmBdt = " + d.date_in(ph.next());
    use_text(st, in.from);
    // Equally under-staffed bands in the order of their key, so that the
    // optimisation can keep the day's list in step without reading it again.
    if (span == Span::under)
        return where + " and BsmFkt < 0 order by BsmFkt asc, " + d.binary_order("BsmEso") + ", " +
               d.binary_order("BsmEsa") + ", BsmSzv, BsmAsw";
    where += " and BsmAsw = " + ph.next();
    st.exchange(use(in.asw));
    // Equally over-staffed bands in the order of their key: the same choice
    // on every backend, whichever index serves the selection.
    return where + " and BsmFkt > 0 order by BsmFkt desc, " + d.binary_order("BsmEso") + ", " +
           d.binary_order("BsmEsa") + ", BsmSzv";
}

template <Scope S>
struct SumDeleteStmt {
    Selection in;
    soci::statement st;
    SumDeleteStmt(soci::session& sql, const db::Dialect& d) : st(sql) {
        Placeholders ph;
        std::string where = scope_condition(st, ph, S, in);
        where += period_condition(st, ph, d, in);
        prepare(st, "delete from Qnd725Bsm where " + where);
    }
};

template <Scope S>
int32_t delete_sums(const char* savepoint, const SelectionView& v) {
    return db::write(savepoint, [&](db::Connection& c) {
        auto& s = c.prepared<SumDeleteStmt<S>>();
        s.in.set(v);
        s.st.execute(true);
        return db::affected_status(s.st);
    });
}

template <Scope S, Span P, bool Full>
struct SumCursorStmt {
    Selection in;
    SumCells row;
    soci::statement st;
    SumCursorStmt(soci::session& sql, const db::Dialect& d) : st(sql) {
        Placeholders ph;
        std::string where = scope_condition(st, ph, S, in);
        where += span_condition(st, ph, d, P, in);
        bind_sum_row(st, row, Full);
        prepare(st, "select " + sum_select_list(d, Full) + " from Qnd725Bsm where " + where);
    }
};

// One cursor per selection. It holds the rows of the form it was opened in,
// so a read never mixes the two forms.
template <Scope S, Span P>
db::Cursor<StaffingSum> g_sum_cursor;

template <Scope S, Span P, bool Full>
int32_t collect_sums(db::Connection& c, const SelectionView& v, std::vector<StaffingSum>& rows) {
    rows.clear();
    auto& s = c.prepared<SumCursorStmt<S, P, Full>>();
    s.in.set(v);
    return db::fetch_all(s.st, [&] {
        StaffingSum r{};
        cells_to_sum(s.row, r, Full);
        rows.push_back(r);
    });
}

template <Scope S, Span P>
int32_t open_sums(const SelectionView& v) {
    return g_sum_cursor<S, P>.open([&](std::vector<StaffingSum>& rows) {
        return db::read_switched(
            &db::Connection::sum_columns,
            [&](db::Connection& c) { return collect_sums<S, P, true>(c, v, rows); },
            [&](db::Connection& c) { return collect_sums<S, P, false>(c, v, rows); });
    });
}

template <Scope S, Span P>
int32_t read_sum(StaffingSum& out) {
    return g_sum_cursor<S, P>.read(out);
}

template <Scope S, Span P>
int32_t close_sums() {
    g_sum_cursor<S, P>.close();
    return 0;
}

SelectionView over_staffing_of(const StaffingSum& under) {
    return {under.BsmPlg, under.BsmEso, under.BsmEsa, under.BsmBdt, {}, under.BsmAsw};
}

struct SumTotalsStmt {
    db::TextIn plg, eso, esa;
    int szv = 0, asw = 0;
    db::TextIn ttp, from, to;
    int count = 0;
    db::IntOut sol, ist, htg, htv, htn;
    soci::statement st;
    SumTotalsStmt(soci::session& sql, const db::Dialect& d) : st(sql) {
        for (db::TextIn* t : {&plg, &eso, &esa}) use_text(st, *t);
        st.exchange(use(szv));
        st.exchange(use(asw));
        for (db::TextIn* t : {&ttp, &from, &to}) use_text(st, *t);
        st.exchange(into(count));
        for (db::IntOut* o : {&sol, &ist, &htg, &htv, &htn}) st.exchange(into(o->value, o->ind));
        prepare(st,
                "select count(BsmSol), sum(coalesce(BsmSol, 0)), sum(coalesce(BsmIst, 0)),"
                " sum(coalesce(BsmHtg, 0)), sum(coalesce(BsmHtv, 0)),"
                " sum(coalesce(BsmHtn, 0)) from Qnd725Bsm where BsmPlg = :p1"
                " and BsmEso = :p2 and BsmEsa = :p3 and BsmSzv = :p4 and BsmAsw = :p5"
                " and BsmTtp = :p6 and BsmBdt >= " +
                    d.date_in(":p7") + " and BsmBdt <= " + d.date_in(":p8"));
    }
    void set(const StaffingSum& r, std::string_view to_date) {
        plg.set(r.BsmPlg);
        eso.set(r.BsmEso);
        esa.set(r.BsmEsa);
        szv = r.BsmSzv;
        asw = r.BsmAsw;
        ttp.set(r.BsmTtp);
        from.set(r.BsmBdt);
        to.set(to_date);
    }
};

}  // namespace

// --- staffing-sum writes ----------------------------------------------------

int32_t insert_staffing_sum(const StaffingSum& bsm) {
    return db::write_switched(
        "Bsm_Insert_Sp", &db::Connection::sum_columns,
        [&](db::Connection& c) { return run_sum_write<SumInsertStmt<true>>(c, bsm); },
        [&](db::Connection& c) { return run_sum_write<SumInsertStmt<false>>(c, bsm); });
}

int32_t update_staffing_sum(const StaffingSum& bsm) {
    return db::write_switched(
        "Bsm_Update_Sp", &db::Connection::sum_columns,
        [&](db::Connection& c) { return run_sum_write<SumUpdateStmt<true>>(c, bsm); },
        [&](db::Connection& c) { return run_sum_write<SumUpdateStmt<false>>(c, bsm); });
}

namespace {

bool same_sum_key(const StaffingSum& first, const StaffingSum& second) {
    return first.BsmPlg.view() == second.BsmPlg.view() &&
           first.BsmEso.view() == second.BsmEso.view() &&
           first.BsmEsa.view() == second.BsmEsa.view() &&
           first.BsmBdt.view() == second.BsmBdt.view() && first.BsmSzv == second.BsmSzv &&
           first.BsmAsw == second.BsmAsw;
}

}  // namespace

int32_t update_staffing_sum_pair(const StaffingSum& first, const StaffingSum& second) {
    // One key twice would find one row twice: that is not two rows.
    if (same_sum_key(first, second)) return db::RC_NO_DATA;
    return db::write_switched(
        "Bsm_UpdPaar_Sp", &db::Connection::sum_columns,
        [&](db::Connection& c) {
            return run_sum_pair_write<SumPairUpdateStmt<true>>(c, first, second);
        },
        [&](db::Connection& c) {
            return run_sum_pair_write<SumPairUpdateStmt<false>>(c, first, second);
        });
}

bool can_insert_proposal_and_pair(const StaffingSum& first, const StaffingSum& second) {
    const db::Connection* c = db::connection();
    return c && c->backend() == db::Backend::postgresql && !same_sum_key(first, second);
}

int32_t insert_proposal_and_pair(const Proposal& bdk, const StaffingSum& first,
                                 const StaffingSum& second) {
    // The form the run's column switch stands at. A missing column fails the
    // statement without moving the switch: it may be one of the proposal's,
    // and the writes the caller falls back on move it where it must move.
    return db::write("Bdk_InsertBsmPaar_Sp", [&](db::Connection& c) {
        if (c.sum_columns.on)
            return run_proposal_pair_write<ProposalPairStmt<true>>(c, bdk, first, second);
        return run_proposal_pair_write<ProposalPairStmt<false>>(c, bdk, first, second);
    });
}

int32_t delete_group_staffing_sums(std::string_view plan_group, std::string_view from,
                                   std::string_view to) {
    return delete_sums<Scope::plg>("Bsm_PlgDel_Sp", {plan_group, {}, {}, from, to, 0});
}

int32_t delete_place_staffing_sums(std::string_view plan_group, std::string_view place,
                                   std::string_view from, std::string_view to) {
    return delete_sums<Scope::eso>("Bsm_EsoDel_Sp", {plan_group, place, {}, from, to, 0});
}

int32_t delete_kind_staffing_sums(std::string_view plan_group, std::string_view place,
                                  std::string_view kind, std::string_view from,
                                  std::string_view to) {
    return delete_sums<Scope::esa>("Bsm_EsaDel_Sp", {plan_group, place, kind, from, to, 0});
}

// --- staffing-sum cursors -------------------------------------------------

int32_t group_sums_open(std::string_view plan_group, std::string_view from, std::string_view to) {
    return open_sums<Scope::plg, Span::period>({plan_group, {}, {}, from, to, 0});
}
int32_t group_sums_read(StaffingSum& out) {
    return read_sum<Scope::plg, Span::period>(out);
}
int32_t group_sums_close() {
    return close_sums<Scope::plg, Span::period>();
}

int32_t place_sums_open(std::string_view plan_group, std::string_view place, std::string_view from,
                        std::string_view to) {
    return open_sums<Scope::eso, Span::period>({plan_group, place, {}, from, to, 0});
}
int32_t place_sums_read(StaffingSum& out) {
    return read_sum<Scope::eso, Span::period>(out);
}
int32_t place_sums_close() {
    return close_sums<Scope::eso, Span::period>();
}

int32_t kind_sums_open(std::string_view plan_group, std::string_view place, std::string_view kind,
                       std::string_view from, std::string_view to) {
    return open_sums<Scope::esa, Span::period>({plan_group, place, kind, from, to, 0});
}
int32_t kind_sums_read(StaffingSum& out) {
    return read_sum<Scope::esa, Span::period>(out);
}
int32_t kind_sums_close() {
    return close_sums<Scope::esa, Span::period>();
}

int32_t group_understaffed_open(std::string_view plan_group, std::string_view date) {
    return open_sums<Scope::plg, Span::under>({plan_group, {}, {}, date, {}, 0});
}
int32_t group_understaffed_read(StaffingSum& out) {
    return read_sum<Scope::plg, Span::under>(out);
}
int32_t group_understaffed_close() {
    return close_sums<Scope::plg, Span::under>();
}

int32_t place_understaffed_open(std::string_view plan_group, std::string_view place,
                                std::string_view date) {
    return open_sums<Scope::eso, Span::under>({plan_group, place, {}, date, {}, 0});
}
int32_t place_understaffed_read(StaffingSum& out) {
    return read_sum<Scope::eso, Span::under>(out);
}
int32_t place_understaffed_close() {
    return close_sums<Scope::eso, Span::under>();
}

int32_t kind_understaffed_open(std::string_view plan_group, std::string_view place,
                               std::string_view kind, std::string_view date) {
    return open_sums<Scope::esa, Span::under>({plan_group, place, kind, date, {}, 0});
}
int32_t kind_understaffed_read(StaffingSum& out) {
    return read_sum<Scope::esa, Span::under>(out);
}
int32_t kind_understaffed_close() {
    return close_sums<Scope::esa, Span::under>();
}

int32_t group_overstaffed_open(const StaffingSum& under) {
    return open_sums<Scope::plg, Span::over>(over_staffing_of(under));
}
int32_t group_overstaffed_read(StaffingSum& out) {
    return read_sum<Scope::plg, Span::over>(out);
}
int32_t group_overstaffed_close() {
    return close_sums<Scope::plg, Span::over>();
}

int32_t place_overstaffed_open(const StaffingSum& under) {
    return open_sums<Scope::eso, Span::over>(over_staffing_of(under));
}
int32_t place_overstaffed_read(StaffingSum& out) {
    return read_sum<Scope::eso, Span::over>(out);
}
int32_t place_overstaffed_close() {
    return close_sums<Scope::eso, Span::over>();
}

int32_t kind_overstaffed_open(const StaffingSum& under) {
    return open_sums<Scope::esa, Span::over>(over_staffing_of(under));
}
int32_t kind_overstaffed_read(StaffingSum& out) {
    return read_sum<Scope::esa, Span::over>(out);
}
int32_t kind_overstaffed_close() {
    return close_sums<Scope::esa, Span::over>();
}

// --- staffing-sum aggregate -------------------------------------------------

// Over no rows the sums are NULL; they are handed on as 0 with count 0.
int32_t read_sum_totals(StaffingSum& bsm, std::string_view to_date, int32_t& count) {
    return db::read([&](db::Connection& c) {
        auto& s = c.prepared<SumTotalsStmt>();
        s.set(bsm, to_date);
        const int32_t rc = db::fetch_single(s.st);
        if (rc != db::RC_OK) return rc;
        count = s.count;
        bsm.BsmSol = s.sol.get();
        bsm.BsmIst = s.ist.get();
        bsm.BsmHtg = s.htg.get();
        bsm.BsmHtv = s.htv.get();
        bsm.BsmHtn = s.htn.get();
        return rc;
    });
}

}  // namespace staffomat
