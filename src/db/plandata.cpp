/*
 * Writes, reads and deletes plan rows, singly by the full row key or in bulk over a plan group's
 * period, and keeps the plan-rows memo in step. One column list describes a row; the insert,
 * update and read statements generate their SQL text and their bindings from it, so both follow
 * the same order. A database operation fills the buffers of a prepared statement and then executes
 * it inside db::read or db::write. Single writes report their final status to the memo, bulk
 * deletes make it forget beforehand, and a read by key asks the memo before the database.
 */
#include "db/plandata.hpp"

#include <optional>

#include "db/plan_rows_memo.hpp"

namespace staffomat::db {

// Takes exactly one placeholder whatever the kind, which keeps the numbering in step with the one
// buffer bound for each column.
std::string value_expr(const Dialect& d, ColumnKind kind, Placeholders& ph) {
    if (kind == ColumnKind::stamp) return d.stamp_in(ph.next());
    if (kind == ColumnKind::day) return d.date_in(ph.next());
    return ph.next();
}

std::string select_expr(const Dialect& d, const char* name, ColumnKind kind) {
    if (kind == ColumnKind::day) return d.date_out(name);
    if (kind == ColumnKind::stamp) return d.stamp_out(name);
    return name;
}

namespace {

// The order of this list is the order of column names, placeholders, bound inputs and fetched
// outputs. BdpDat, the only stamp column, is filled by the write and not from the record.
std::vector<RowColumn<PlanRow>> make_plan_row_columns() {
    using K = ColumnKind;
    using R = PlanRow;
    // The five columns planning always fills are read without an indicator.
    return {
        text_column<&R::BdpPnr>("BdpPnr", K::text, false),
        text_column<&R::BdpBdt>("BdpBdt", K::day, false),
        text_column<&R::BdpEso>("BdpEso", K::text, false),
        text_column<&R::BdpEsa>("BdpEsa", K::text, false),
        text_column<&R::BdpBsz>("BdpBsz"),
        int_column("BdpSzv", &R::BdpSzv, false),
        int_column("BdpSzb", &R::BdpSzb),
        int_column("BdpJhr", &R::BdpJhr),
        int_column("BdpMon", &R::BdpMon),
        int_column("BdpWoc", &R::BdpWoc),
        int_column("BdpJwc", &R::BdpJwc),
        int_column("BdpTag", &R::BdpTag),
        text_column<&R::BdpTtp>("BdpTtp"),
        int_column("BdpZtv", &R::BdpZtv),
        int_column("BdpZtb", &R::BdpZtb),
        text_column<&R::BdpKst>("BdpKst"),
        text_column<&R::BdpFc1>("BdpFc1"),
        text_column<&R::BdpFc2>("BdpFc2"),
        text_column<&R::BdpFc3>("BdpFc3"),
        text_column<&R::BdpOso>("BdpOso"),
        text_column<&R::BdpOsa>("BdpOsa"),
        int_column("BdpOsv", &R::BdpOsv),
        int_column("BdpOsb", &R::BdpOsb),
        text_column<&R::BdpOsz>("BdpOsz"),
        text_column<&R::BdpPlg>("BdpPlg"),
        int_column("BdpAsw", &R::BdpAsw),
        text_column<&R::BdpSts>("BdpSts"),
        int_column("BdpFnr", &R::BdpFnr),
        int_column("BdpSta", &R::BdpSta),
        text_column<&R::BdpDat>("BdpDat", K::stamp),
        text_column<&R::BdpTxt>("BdpTxt"),
        text_column<&R::BdpErf>("BdpErf"),
        int_column("BdpAzt", &R::BdpAzt),
        int_column("BdpId1", &R::BdpId1),
        int_column("BdpId2", &R::BdpId2),
        int_column("BdpId3", &R::BdpId3),
        int_column("BdpId4", &R::BdpId4),
        int_column("BdpId5", &R::BdpId5),
        int_column("BdpId6", &R::BdpId6),
        int_column("BdpId7", &R::BdpId7),
        int_column("BdpId8", &R::BdpId8),
        int_column("BdpRnd", &R::BdpRnd),
        int_column("BdpAkt", &R::BdpAkt),
        int_column("BdpBnr", &R::BdpBnr),
        int_column("BdpAwp", &R::BdpAwp),
        int_column("BdpPau", &R::BdpPau),
        int_column("BdpBzt", &R::BdpBzt),
        int_column("BdpOsw", &R::BdpOsw),
        amount_column("BdpKos", &R::BdpKos),
    };
}

}  // namespace

const std::vector<RowColumn<PlanRow>>& plan_row_columns() {
    static const std::vector<RowColumn<PlanRow>> cols = make_plan_row_columns();
    return cols;
}

}  // namespace staffomat::db

namespace staffomat {

namespace {

using db::Dialect;
using db::Placeholders;
using db::TextIn;

// Has to name the same eight columns as PlanRowKey::where(): a column listed here alone would
// never be written by the update, nor would it help to find the row.
bool is_key_column(std::string_view name) {
    static constexpr std::string_view key[] = {"BdpPlg", "BdpEso", "BdpEsa", "BdpPnr",
                                               "BdpBdt", "BdpSzv", "BdpAsw", "BdpAkt"};
    for (auto k : key)
        if (k == name) return true;
    return false;
}

// The row key's bind buffers and condition.
struct PlanRowKey {
    // SOCI keeps references to these members, so the key must stay at its address as long as the
    // statement bound to it is used.
    TextIn plg, eso, esa, pnr, bdt;
    int32_t szv = 0, asw = 0, akt = 0;

    void set(const PlanRow& r) {
        plg.set(r.BdpPlg);
        eso.set(r.BdpEso);
        esa.set(r.BdpEsa);
        pnr.set(r.BdpPnr);
        bdt.set(r.BdpBdt);
        szv = r.BdpSzv;
        asw = r.BdpAsw;
        akt = r.BdpAkt;
    }

    // Binds in the order of where().
    void bind(soci::statement& st) {
        // This order differs from the column list, where the person and the day come first; only
        // where() has to agree with it.
        for (TextIn* t : {&plg, &eso, &esa, &pnr, &bdt}) st.exchange(soci::use(t->value, t->ind));
        st.exchange(soci::use(szv));
        st.exchange(soci::use(asw));
        st.exchange(soci::use(akt));
    }

    // Numbers on from the placeholders already taken from ph. After the update's 41 set columns
    // (49 less the eight of the key) the key takes the 42nd to the 49th.
    static std::string where(const Dialect& d, Placeholders& ph) {
        std::string w = "BdpPlg=" + ph.next();
        w += " and BdpEso=" + ph.next();
        w += " and BdpEsa=" + ph.next();
        w += " and BdpPnr=" + ph.next();
        w += " and BdpBdt=" + d.date_in(ph.next());
        w += " and BdpSzv=" + ph.next();
        w += " and BdpAsw=" + ph.next();
        w += " and BdpAkt=" + ph.next();
        return w;
    }
};

struct InsertStmt {
    // Declared before the statement, so that the buffers are destroyed after it.
    db::RowInput<PlanRow> in{db::plan_row_columns()};
    soci::statement st;
    InsertStmt(soci::session& sql, const Dialect& d) : st(sql) {
        db::prepare(st, db::bind_insert(st, d, "Qnd730Bdp", in));
    }
};

// Sets every non-key column; the key columns would only be set to the
// values they are matched with.
struct UpdateStmt {
    // Holds a buffer for every column, but only the non-key ones are bound; the key has its own
    // buffers because it is matched and not set.
    db::RowInput<PlanRow> in{db::plan_row_columns()};
    PlanRowKey key;
    soci::statement st;
    UpdateStmt(soci::session& sql, const Dialect& d) : st(sql) {
        Placeholders ph;
        std::string set;
        for (std::size_t i = 0; i < in.columns().size(); ++i) {
            const auto& c = in.columns()[i];
            // Skipped before value_expr() so that a key column uses up neither a placeholder nor a
            // bind position.
            if (is_key_column(c.name)) continue;
            if (!set.empty()) set += ',';
            set += std::string(c.name) + '=' + db::value_expr(d, c.kind, ph);
            in.bind(st, i);
        }
        // Bound after the set columns because the where clause follows them in the text.
        key.bind(st);
        db::prepare(st, "update Qnd730Bdp set " + set + " where " + PlanRowKey::where(d, ph));
    }
};

struct ReadStmt {
    PlanRowKey key;
    db::RowOutput<PlanRow> row{db::plan_row_columns()};
    soci::statement st;
    ReadStmt(soci::session& sql, const Dialect& d) : st(sql) {
        Placeholders ph;
        row.bind(st);
        key.bind(st);
        db::prepare(st, "select " + row.select_list(d) + " from Qnd730Bdp where " +
                            PlanRowKey::where(d, ph));
    }
};

struct DeleteStmt {
    PlanRowKey key;
    soci::statement st;
    DeleteStmt(soci::session& sql, const Dialect& d) : st(sql) {
        Placeholders ph;
        key.bind(st);
        db::prepare(st, "delete from Qnd730Bdp where " + PlanRowKey::where(d, ph));
    }
};

// Deletes of a plan group's period. Scope: 0 the plan group, 1 a place of
// it, 2 a place and kind; with only_generated, just the rows planning
// regenerates (" " and "D").
template <int Scope, bool OnlyGenerated>
struct PeriodDeleteStmt {
    // Buffers the scope does not use stay unbound, so period_delete() can fill all five in every
    // case.
    TextIn plg, eso, esa, start_at, end_at;
    soci::statement st;
    PeriodDeleteStmt(soci::session& sql, const Dialect& d) : st(sql) {
        Placeholders ph;
        std::string w = "BdpPlg=" + ph.next();
        st.exchange(soci::use(plg.value, plg.ind));
        // Each condition is added together with its buffer. Scope 0 ends with three placeholders,
        // scope 1 with four and scope 2 with five, the two days last.
        if (Scope >= 1) {
            w += " and BdpEso=" + ph.next();
            st.exchange(soci::use(eso.value, eso.ind));
        }
        if (Scope >= 2) {
            w += " and BdpEsa=" + ph.next();
            st.exchange(soci::use(esa.value, esa.ind));
        }
        w += " and BdpBdt>=" + d.date_in(ph.next());
        w += " and BdpBdt<=" + d.date_in(ph.next());
        st.exchange(soci::use(start_at.value, start_at.ind));
        st.exchange(soci::use(end_at.value, end_at.ind));
        // Both template arguments shape the SQL text, so each combination is a statement type of
        // its own for prepared().
        if (OnlyGenerated) w += " and BdpSts in (' ','D')";
        db::prepare(st, "delete from Qnd730Bdp where " + w);
    }
};

template <class Stmt>
int32_t execute_write(Stmt& s) {
    s.st.execute(true);
    return db::affected_status(s.st);
}

template <int Scope, bool OnlyGenerated>
int32_t period_delete(const char* savepoint, std::string_view plg, std::string_view eso,
                      std::string_view esa, std::string_view start_at, std::string_view end_at) {
    // It is not known here which rows the delete hits, so they cannot be taken out of the memo one
    // by one. Forgetting does not depend on the status.
    db::PlanRowsMemo::forget_current();
    return db::write(savepoint, [&](db::Connection& c) {
        auto& s = c.prepared<PeriodDeleteStmt<Scope, OnlyGenerated>>();
        s.plg.set(plg);
        s.eso.set(eso);
        s.esa.set(esa);
        s.start_at.set(start_at);
        s.end_at.set(end_at);
        return execute_write(s);
    });
}

}  // namespace

// The row as written: with the time stamp the write gave it.
int32_t store_plan_row(const PlanRow& rec) {
    // The stamp is taken in set() and rec is const, so the memo gets a copy; with rec itself it
    // would hold a different BdpDat than the database.
    PlanRow written = rec;
    const int32_t rc = db::write("Bdp_Insert_Sp", [&](db::Connection& c) {
        auto& s = c.prepared<InsertStmt>();
        s.in.set(rec);
        written.BdpDat = s.in.stamp();
        return execute_write(s);
    });
    db::PlanRowsMemo::after_write(rc, written, &db::PlanRowsMemo::inserted);
    return rc;
}

int32_t update_plan_row(const PlanRow& rec) {
    PlanRow written = rec;
    const int32_t rc = db::write("Bdp_Update_Sp", [&](db::Connection& c) {
        auto& s = c.prepared<UpdateStmt>();
        s.in.set(rec);
        // Key and values come from the same record, so an update cannot move a row to another key;
        // that takes a delete and a store.
        s.key.set(rec);
        written.BdpDat = s.in.stamp();
        return execute_write(s);
    });
    db::PlanRowsMemo::after_write(rc, written, &db::PlanRowsMemo::updated);
    return rc;
}

namespace {

// The row by its key from the plan-rows memo: 0 with the whole row, 1403
// without one; nullopt when the memo cannot answer. An empty key text binds
// as NULL and matches no row: the database answers that itself.
std::optional<int32_t> kept_row(PlanRow& rec) {
    db::PlanRowsMemo* memo = db::PlanRowsMemo::current();
    if (memo == nullptr) return std::nullopt;
    // Person and day need no test here: the memo's covers() refuses them when empty.
    for (const auto* t : {&rec.BdpPlg, &rec.BdpEso, &rec.BdpEsa})
        if (t->empty()) return std::nullopt;
    const auto* kept = memo->rows(rec.BdpPnr.view(), rec.BdpBdt.view(), rec.BdpBdt.view());
    if (kept == nullptr) return std::nullopt;
    for (const db::KeptPlanRow* r : *kept) {
        if (db::same_row_key(r->rec, rec)) {
            rec = r->rec;
            return db::RC_OK;
        }
    }
    // The memo holds the whole day, so a key not among its rows has no row in the database either.
    return db::RC_NO_DATA;
}

}  // namespace

int32_t read_plan_row(PlanRow& rec) {
    // The test is whether there is an answer, not whether it is nonzero: status 0 and 1403 from
    // the memo both end the read here.
    if (const auto kept = kept_row(rec)) return *kept;
    return db::read([&](db::Connection& c) {
        auto& s = c.prepared<ReadStmt>();
        s.key.set(rec);
        const int32_t rc = db::fetch_single(s.st);
        // On any other status rec keeps what the caller passed in.
        if (rc == db::RC_OK) s.row.get(rec);
        return rc;
    });
}

int32_t delete_plan_row(const PlanRow& rec) {
    const int32_t rc = db::write("Bdp_PKeyDel_Sp", [&](db::Connection& c) {
        auto& s = c.prepared<DeleteStmt>();
        s.key.set(rec);
        return execute_write(s);
    });
    db::PlanRowsMemo::after_write(rc, rec, &db::PlanRowsMemo::deleted);
    return rc;
}

int32_t delete_group_plan_rows(std::string_view plg, std::string_view start_at,
                               std::string_view end_at) {
    // Scope 0 has no condition on place or kind, so the empty views never reach the database.
    return period_delete<0, false>("Bdp_PlgDel_Sp", plg, {}, {}, start_at, end_at);
}

int32_t delete_group_generated_rows(std::string_view plg, std::string_view start_at,
                                    std::string_view end_at) {
    return period_delete<0, true>("Bdp_PlgNoStsDel_Sp", plg, {}, {}, start_at, end_at);
}

int32_t delete_place_generated_rows(std::string_view plg, std::string_view eso,
                                    std::string_view start_at, std::string_view end_at) {
    return period_delete<1, true>("Bdp_EsoNoStsDel_Sp", plg, eso, {}, start_at, end_at);
}

int32_t delete_kind_generated_rows(std::string_view plg, std::string_view eso, std::string_view esa,
                                   std::string_view start_at, std::string_view end_at) {
    return period_delete<2, true>("Bdp_EsaNoStsDel_Sp", plg, eso, esa, start_at, end_at);
}

}  // namespace staffomat
