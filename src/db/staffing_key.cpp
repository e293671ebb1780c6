/*
 * Reads one Qnd725Bsm row by its six key columns into the record that also supplies the key. One
 * column list yields both the select list and the output buffers, so the two stay in step. The
 * form with BsmOva and BsmOve and the form without them are separate statement types, picked
 * through the connection's sum_columns switch. For each read the key is copied into the bound
 * buffers, the statement is fetched, and the record is overwritten only on success.
 */
#include "db/staffing_key.hpp"

#include <soci/soci.h>

#include <string>
#include <vector>

#include "db/client.hpp"
#include "db/plandata.hpp"

namespace staffomat {
namespace {

using db::ColumnKind;
using db::RowColumn;

// Qnd725Bsm in the table's column order; the band's position (day, place,
// kind, start) is read without indicator. The short form ends at BsmKo2.
std::vector<RowColumn<StaffingSum>> make_sum_columns(bool full) {
    using R = StaffingSum;
    std::vector<RowColumn<R>> cols = {
        db::text_column<&R::BsmBdt>("BsmBdt", ColumnKind::day, false),
        db::text_column<&R::BsmEso>("BsmEso", ColumnKind::text, false),
        db::text_column<&R::BsmEsa>("BsmEsa", ColumnKind::text, false),
        db::text_column<&R::BsmBsz>("BsmBsz"),
        db::int_column("BsmSzv", &R::BsmSzv, false),
        db::int_column("BsmSzb", &R::BsmSzb),
        db::int_column("BsmJhr", &R::BsmJhr),
        db::int_column("BsmMon", &R::BsmMon),
        db::int_column("BsmWoc", &R::BsmWoc),
        db::int_column("BsmJwc", &R::BsmJwc),
        db::int_column("BsmTag", &R::BsmTag),
        db::text_column<&R::BsmTtp>("BsmTtp"),
        db::int_column("BsmSol", &R::BsmSol),
        db::int_column("BsmMin", &R::BsmMin),
        db::int_column("BsmMax", &R::BsmMax),
        db::int_column("BsmIst", &R::BsmIst),
        db::text_column<&R::BsmPlg>("BsmPlg"),
        db::int_column("BsmHtg", &R::BsmHtg),
        db::int_column("BsmHtv", &R::BsmHtv),
        db::int_column("BsmHtn", &R::BsmHtn),
        db::int_column("BsmKng", &R::BsmKng),
        db::int_column("BsmFkt", &R::BsmFkt),
        db::int_column("BsmAsw", &R::BsmAsw),
        db::int_column("BsmSta", &R::BsmSta),
        db::text_column<&R::BsmDat>("BsmDat", ColumnKind::stamp),
        db::text_column<&R::BsmErf>("BsmErf"),
        db::int_column("BsmId1", &R::BsmId1),
        db::int_column("BsmId2", &R::BsmId2),
        db::int_column("BsmId3", &R::BsmId3),
        db::int_column("BsmId4", &R::BsmId4),
        db::int_column("BsmId5", &R::BsmId5),
        db::int_column("BsmId6", &R::BsmId6),
        db::int_column("BsmId7", &R::BsmId7),
        db::int_column("BsmId8", &R::BsmId8),
        db::int_column("BsmKor", &R::BsmKor),
        db::amount_column("BsmKos", &R::BsmKos),
        db::amount_column("BsmKo2", &R::BsmKo2),
    };
    // Appended last, so the short form is an exact prefix of the full one: 37 columns against 39.
    if (full) {
        cols.push_back(db::int_column("BsmOva", &R::BsmOva));
        cols.push_back(db::int_column("BsmOve", &R::BsmOve));
    }
    return cols;
}

// SOCI keeps references to the bound members, so they must stay at their addresses as long as st
// is used. They are declared before st and therefore outlive it.
template <bool Full>
struct SumReadStmt {
    db::TextIn plg, eso, esa, bdt;
    int szv = 0;
    int asw = 0;
    db::RowOutput<StaffingSum> row{make_sum_columns(Full)};
    soci::statement st;
    SumReadStmt(soci::session& sql, const db::Dialect& d) : st(sql) {
        row.bind(st);
        // These inputs bind by position: the four texts fill :p1 to :p4, then szv and asw fill :p5
        // and :p6. Reordering the exchanges would compare the wrong columns without a compile
        // error.
        for (db::TextIn* t : {&plg, &eso, &esa, &bdt}) st.exchange(soci::use(t->value, t->ind));
        st.exchange(soci::use(szv));
        st.exchange(soci::use(asw));
        db::prepare(st, "select " + row.select_list(d) +
                            " from Qnd725Bsm where BsmPlg = :p1 and BsmEso = :p2"
                            " and BsmEsa = :p3 and BsmBdt = " +
                            d.date_in(":p4") + " and BsmSzv = :p5 and BsmAsw = :p6");
    }
    void set(const StaffingSum& r) {
        plg.set(r.BsmPlg);
        eso.set(r.BsmEso);
        esa.set(r.BsmEsa);
        bdt.set(r.BsmBdt);
        szv = r.BsmSzv;
        asw = r.BsmAsw;
    }
};

template <bool Full>
int32_t read_by_key(db::Connection& c, StaffingSum& bsm) {
    auto& s = c.prepared<SumReadStmt<Full>>();
    s.set(bsm);
    const int32_t rc = db::fetch_single(s.st);
    // Leaving before row.get keeps the caller's record as it was, key included.
    if (rc != db::RC_OK) return rc;
    s.row.get(bsm);
    // The short select never fills these two, so a value left in the caller's record, say BsmOva =
    // 5, would otherwise pass for data of the row.
    if (!Full) {
        bsm.BsmOva = 0;
        bsm.BsmOve = 0;
    }
    return rc;
}

}  // namespace

int32_t read_staffing_sum(StaffingSum& bsm) {
    return db::read_switched(
        &db::Connection::sum_columns, [&](db::Connection& c) { return read_by_key<true>(c, bsm); },
        [&](db::Connection& c) { return read_by_key<false>(c, bsm); });
}

}  // namespace staffomat
