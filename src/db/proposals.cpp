/*
 * Writes, counts, reads back and deletes the rows of Qnd735Bdk. Each statement is a struct that
 * owns its bind buffers and prepares its text in the constructor; a function asks the connection
 * for the struct, sets the inputs, then executes or fetches, and copies the outputs only after
 * that. Because the buffers stay bound between calls, every input a statement binds must be set
 * anew before each run. The counts exist in two forms, for one key and for a whole day, and both
 * must keep the same conditions so that their numbers agree.
 */
#include "db/proposals.hpp"

#include <initializer_list>
#include <string>
#include <vector>

#include "db/client.hpp"
#include "db/plandata.hpp"
#include "db/proposal_columns.hpp"

namespace staffomat {

namespace {

using db::Dialect;
using db::TextIn;
using db::use_texts;

// One list pairs each column name with its field and serves both the insert and the select of
// read_proposal_of_row, so a column added here reaches both. BdkBdt and BdkDat carry a kind of
// their own because they are not plain texts in the table.
std::vector<db::RowColumn<Proposal>> make_proposal_columns() {
    using db::int_column;
    using db::text_column;
    using K = db::ColumnKind;
    using R = Proposal;
    return {
        text_column<&R::BdkKey>("BdkKey"),
        int_column("BdkLfd", &R::BdkLfd),
        text_column<&R::BdkPnr>("BdkPnr"),
        text_column<&R::BdkBdt>("BdkBdt", K::day),
        text_column<&R::BdkEso>("BdkEso"),
        text_column<&R::BdkEsa>("BdkEsa"),
        int_column("BdkSzv", &R::BdkSzv),
        int_column("BdkSzb", &R::BdkSzb),
        text_column<&R::BdkBsz>("BdkBsz"),
        int_column("BdkJhr", &R::BdkJhr),
        int_column("BdkMon", &R::BdkMon),
        int_column("BdkWoc", &R::BdkWoc),
        int_column("BdkJwc", &R::BdkJwc),
        text_column<&R::BdkTtp>("BdkTtp"),
        int_column("BdkTag", &R::BdkTag),
        int_column("BdkZtv", &R::BdkZtv),
        int_column("BdkZtb", &R::BdkZtb),
        text_column<&R::BdkKst>("BdkKst"),
        text_column<&R::BdkFc1>("BdkFc1"),
        text_column<&R::BdkFc2>("BdkFc2"),
        text_column<&R::BdkFc3>("BdkFc3"),
        text_column<&R::BdkOso>("BdkOso"),
        text_column<&R::BdkOsa>("BdkOsa"),
        int_column("BdkOsv", &R::BdkOsv),
        int_column("BdkOsb", &R::BdkOsb),
        text_column<&R::BdkOsz>("BdkOsz"),
        text_column<&R::BdkPlg>("BdkPlg"),
        int_column("BdkAsw", &R::BdkAsw),
        text_column<&R::BdkSts>("BdkSts"),
        int_column("BdkFnr", &R::BdkFnr),
        int_column("BdkSta", &R::BdkSta),
        text_column<&R::BdkDat>("BdkDat", K::stamp),
        text_column<&R::BdkTxt>("BdkTxt"),
        text_column<&R::BdkErf>("BdkErf"),
        int_column("BdkAzt", &R::BdkAzt),
        int_column("BdkId1", &R::BdkId1),
        int_column("BdkId2", &R::BdkId2),
        int_column("BdkId3", &R::BdkId3),
        int_column("BdkId4", &R::BdkId4),
        int_column("BdkId5", &R::BdkId5),
        int_column("BdkId6", &R::BdkId6),
        int_column("BdkId7", &R::BdkId7),
        int_column("BdkId8", &R::BdkId8),
        int_column("BdkAkt", &R::BdkAkt),
        int_column("BdkRnd", &R::BdkRnd),
        int_column("BdkOsw", &R::BdkOsw),
        // The proposal's period is stored as the plain 'yyyymmdd' text.
        text_column<&R::BdkZvo>("BdkZvo"),
        text_column<&R::BdkZbi>("BdkZbi"),
    };
}

}  // namespace

// The insert's column order.
const std::vector<db::RowColumn<Proposal>>& db::proposal_columns() {
    // Built at the first call and then shared, so it does not depend on the order in which other
    // files' statics are initialised, and the reference handed out stays valid.
    static const std::vector<db::RowColumn<Proposal>> cols = make_proposal_columns();
    return cols;
}

namespace {

using db::proposal_columns;

// The buffers are declared before the statement in this and the following structs: members are
// destroyed in reverse order, so the statement goes first, while what it is bound to still exists.
struct InsertStmt {
    db::RowInput<Proposal> in{proposal_columns()};
    soci::statement st;
    InsertStmt(soci::session& sql, const Dialect& d) : st(sql) {
        db::prepare(st, db::bind_insert(st, d, "Qnd735Bdk", in));
    }
};

// The person's staffing of a plan-data row, as the proposals name it.
// What one side of an open proposal is asked by: the person, and the
// staffing left or the band entered (place, kind, day, band start).
struct SideKey {
    // These are views into the caller's record, which must outlive the key; the key is only built
    // to be passed on at once.
    std::string_view pnr, eso, esa, bdt;
    int32_t szv = 0;
};

// The overload for a SideKey leaves asw as it was. A statement that binds asw must therefore be
// filled from a PlanRow, as ProposalOfRowStmt is; OpenProposalsStmt does not bind it.
struct StaffingInputs {
    TextIn pnr, eso, esa, bdt;
    int32_t szv = 0, asw = 0;
    void set(const SideKey& k) {
        pnr.set(k.pnr);
        eso.set(k.eso);
        esa.set(k.esa);
        bdt.set(k.bdt);
        szv = k.szv;
    }
    void set(const PlanRow& b) {
        set(SideKey{b.BdpPnr.view(), b.BdpEso.view(), b.BdpEsa.view(), b.BdpBdt.view(), b.BdpSzv});
        asw = b.BdpAsw;
    }
};

// The columns of one side of a proposal: the staffing the person leaves,
// or the band the person is proposed into.
struct SideColumns {
    const char *eso, *esa, *szv;
};
// Both sides share BdkPnr and BdkBdt; only place, kind and band start have a column per side. That
// is why a side needs just these three names.
constexpr SideColumns kLeavingSide{"BdkEso", "BdkEsa", "BdkSzv"};
constexpr SideColumns kEnteringSide{"BdkOso", "BdkOsa", "BdkOsv"};
const SideColumns& columns_of(ProposalSide side) {
    return side == ProposalSide::leaving ? kLeavingSide : kEnteringSide;
}

// The open proposals of a person on one side of the proposals: a staffing
// that has one, or a band the person is proposed into.
template <ProposalSide Side>
struct OpenProposalsStmt {
    StaffingInputs in;
    db::IntOut count;
    soci::statement st;
    OpenProposalsStmt(soci::session& sql, const Dialect& d) : st(sql) {
        // Column names cannot be bound, so the side's names are joined into the text, while the
        // values stay bound. Each side thus gets a statement text of its own.
        const SideColumns& c = columns_of(Side);
        st.exchange(soci::into(count.value, count.ind));
        // Values bind by position: person, place, kind and day fill :p1 to :p4 and the band start
        // :p5. Reordering the conditions means reordering these calls as well.
        use_texts(st, {&in.pnr, &in.eso, &in.esa, &in.bdt});
        st.exchange(soci::use(in.szv));
        db::prepare(st, std::string("select count(*) from Qnd735Bdk where BdkLfd<999 and BdkSta=9"
                                    " and BdkPnr=:p1 and ") +
                            c.eso + "=:p2 and " + c.esa + "=:p3 and BdkBdt=" + d.date_in(":p4") +
                            " and " + c.szv + "=:p5");
    }
};

// Whether a key read from a grouped row can equal a key a statement binds:
// an empty text binds as NULL, and NULL equals nothing.
bool matchable_key(std::initializer_list<const db::TextOut*> texts,
                   std::initializer_list<const db::IntOut*> numbers) {
    for (const db::TextOut* t : texts)
        if (t->get().empty()) return false;
    // Only the indicator decides here, so a band start of 0 is still a usable key while a NULL is
    // not.
    for (const db::IntOut* n : numbers)
        if (n->ind == soci::i_null) return false;
    return true;
}

// The staffings of a day that have open proposals, with their numbers: the
// count above for every staffing of the day at once.
template <ProposalSide Side>
struct DayOpenProposalsStmt {
    TextIn bdt;
    db::TextOut pnr, eso, esa;
    db::IntOut szv, count;
    soci::statement st;
    DayOpenProposalsStmt(soci::session& sql, const Dialect& d) : st(sql) {
        const SideColumns& c = columns_of(Side);
        for (db::TextOut* t : {&pnr, &eso, &esa}) st.exchange(soci::into(t->value, t->ind));
        st.exchange(soci::into(szv.value, szv.ind));
        st.exchange(soci::into(count.value, count.ind));
        use_texts(st, {&bdt});
        // The same string heads the select list and closes the group by, so the two cannot differ.
        // For the leaving side it is "BdkPnr, BdkEso, BdkEsa, BdkSzv", the order in which the
        // outputs above are bound, with the count last.
        const std::string key = std::string("BdkPnr, ") + c.eso + ", " + c.esa + ", " + c.szv;
        db::prepare(st, "select " + key +
                            ", count(*) from Qnd735Bdk where BdkLfd<999 and BdkSta=9 and BdkBdt=" +
                            d.date_in(":p1") + " group by " + key);
    }
};

// Proposals of the optimisation leaving (current side) or entering
// (proposed side) a band; neither asks for the plan group.
struct BandProposalCountStmts {
    // Both statements are bound to these same inputs and to the one count. One setting of the
    // inputs serves both, but they must run one after the other, and the first count must be
    // copied out before the second statement overwrites it.
    TextIn bdt, eso, esa;
    int32_t szv = 0, asw = 0;
    db::IntOut count;
    soci::statement leaving, entering;
    BandProposalCountStmts(soci::session& sql, const Dialect& d) : leaving(sql), entering(sql) {
        // Unlike the person's counts above, a band is also told apart by its fifth value: BdkAsw
        // on the leaving side, BdkOsw on the entering side.
        prepare(leaving, d, "BdkEso=:p2 and BdkEsa=:p3 and BdkSzv=:p4 and BdkAsw=:p5");
        prepare(entering, d, "BdkOso=:p2 and BdkOsa=:p3 and BdkOsv=:p4 and BdkOsw=:p5");
    }
    void prepare(soci::statement& st, const Dialect& d, const char* side) {
        st.exchange(soci::into(count.value, count.ind));
        use_texts(st, {&bdt, &eso, &esa});
        st.exchange(soci::use(szv));
        st.exchange(soci::use(asw));
        db::prepare(st,
                    "select count(*) from Qnd735Bdk where BdkLfd<999 and BdkSta=9"
                    " and BdkErf='OPTIMIERUNG' and BdkBdt=" +
                        d.date_in(":p1") + " and " + side);
    }
    // Guarding each count by itself keeps a failure of the first from ending the caller's read, so
    // the second still runs. The output is left untouched unless its own count succeeded.
    int32_t count_into(soci::statement& st, int32_t& out) {
        const int32_t rc = db::guarded([&] { return db::fetch_single(st); });
        if (rc == db::RC_OK) out = count.get();
        return rc;
    }
};

// The day's proposals of the optimisation by both of their bands.
struct DayProposalCountStmt {
    // Grouping by both bands together answers both sides with one pass over the day. If 3
    // proposals go from band A to B and 2 from A to C, two rows come back: A is then listed as
    // left with 3 and again with 2, B as entered with 3 and C with 2.
    TextIn bdt;
    db::TextOut eso, esa, oso, osa;
    db::IntOut szv, asw, osv, osw, count;
    soci::statement st;
    DayProposalCountStmt(soci::session& sql, const Dialect& d) : st(sql) {
        // Outputs also bind by position, so texts and numbers alternate here just as the select
        // list does: two texts and two numbers for each side, then the count.
        for (db::TextOut* t : {&eso, &esa}) st.exchange(soci::into(t->value, t->ind));
        for (db::IntOut* i : {&szv, &asw}) st.exchange(soci::into(i->value, i->ind));
        for (db::TextOut* t : {&oso, &osa}) st.exchange(soci::into(t->value, t->ind));
        for (db::IntOut* i : {&osv, &osw, &count}) st.exchange(soci::into(i->value, i->ind));
        use_texts(st, {&bdt});
        db::prepare(st,
                    "select BdkEso, BdkEsa, BdkSzv, BdkAsw, BdkOso, BdkOsa, BdkOsv, BdkOsw,"
                    " count(*) from Qnd735Bdk where BdkLfd<999 and BdkSta=9"
                    " and BdkErf='OPTIMIERUNG' and BdkBdt=" +
                        d.date_in(":p1") +
                        " group by BdkEso, BdkEsa, BdkSzv, BdkAsw, BdkOso, BdkOsa, BdkOsv,"
                        " BdkOsw");
    }
};

// One side of a grouped row, unless a bound value could never match it.
void add_band_side(const db::TextOut& eso, const db::TextOut& esa, const db::IntOut& szv,
                   const db::IntOut& asw, int32_t count, std::vector<BandProposals>& out) {
    // Each side is judged alone: a row with a NULL in its proposed band still counts for the band
    // it leaves.
    if (!matchable_key({&eso, &esa}, {&szv, &asw})) return;
    out.push_back({Text<5>(eso.get()), Text<5>(esa.get()), szv.get(), asw.get(), count});
}

struct ProposalOfRowStmt {
    TextIn key;
    StaffingInputs in;
    // The four columns left out are neither selected nor written, so the caller's values for them
    // survive the read.
    db::RowOutput<Proposal> row{
        db::columns_except(proposal_columns(), {"BdkKey", "BdkLfd", "BdkZvo", "BdkZbi"})};
    soci::statement st;
    ProposalOfRowStmt(soci::session& sql, const Dialect& d) : st(sql) {
        row.bind(st);
        // The order differs from OpenProposalsStmt: the key comes first, then place, kind, person
        // and day for :p2 to :p5, and the two numbers last.
        use_texts(st, {&key, &in.eso, &in.esa, &in.pnr, &in.bdt});
        st.exchange(soci::use(in.szv));
        st.exchange(soci::use(in.asw));
        db::prepare(st, "select " + row.select_list(d) +
                            " from Qnd735Bdk where BdkKey=:p1 and BdkLfd<999"
                            " and BdkEso=:p2 and BdkEsa=:p3 and BdkPnr=:p4 and BdkBdt=" +
                            d.date_in(":p5") + " and BdkSzv=:p6 and BdkAsw=:p7");
    }
};

// Scope 0: the plan group; 1: either side at the place; 2: either side at
// the place and kind. The place (and kind) is bound once per side.
template <int Scope>
struct PeriodDeleteStmt {
    TextIn plg, eso, esa, start_at, end_at;
    soci::statement st;
    PeriodDeleteStmt(soci::session& sql, const Dialect& d) : st(sql) {
        // Each ph.next() stands in a statement of its own, since C++ does not fix the order in
        // which the operands of one + expression are evaluated, and the placeholders must follow
        // the order of the use_texts calls.
        db::Placeholders ph;
        std::string w = "BdkPlg=" + ph.next();
        use_texts(st, {&plg});
        if (Scope == 1) {
            w += " and (BdkEso=" + ph.next();
            w += " or BdkOso=" + ph.next() + ")";
            use_texts(st, {&eso, &eso});
        } else if (Scope == 2) {
            // Place and kind must match on the same side. A proposal from place A, kind X to place
            // B, kind Y is deleted for A with X or B with Y, but not for A with Y. With the group
            // and the two days this scope binds seven values.
            w += " and ((BdkEso=" + ph.next();
            w += " and BdkEsa=" + ph.next();
            w += ") or (BdkOso=" + ph.next();
            w += " and BdkOsa=" + ph.next() + "))";
            use_texts(st, {&eso, &esa, &eso, &esa});
        }
        w += " and BdkBdt>=" + d.date_in(ph.next());
        w += " and BdkBdt<=" + d.date_in(ph.next());
        use_texts(st, {&start_at, &end_at});
        db::prepare(st, "delete from Qnd735Bdk where " + w);
    }
};

// Every scope is a type of its own and so has its own prepared statement. All five inputs are set
// whatever the scope; those it does not bind, passed as empty views, have no effect.
template <int Scope>
int32_t period_delete(const char* savepoint, std::string_view plg, std::string_view eso,
                      std::string_view esa, std::string_view start_at, std::string_view end_at) {
    return db::write(savepoint, [&](db::Connection& c) {
        auto& s = c.prepared<PeriodDeleteStmt<Scope>>();
        s.plg.set(plg);
        s.eso.set(eso);
        s.esa.set(esa);
        s.start_at.set(start_at);
        s.end_at.set(end_at);
        s.st.execute(true);
        return db::affected_status(s.st);
    });
}

}  // namespace

int32_t insert_proposal(const Proposal& rec) {
    return db::write("Bdk_Insert_Sp", [&](db::Connection& c) {
        auto& s = c.prepared<InsertStmt>();
        s.in.set(rec);
        s.st.execute(true);
        return db::affected_status(s.st);
    });
}

namespace {

// The side is a template argument so that it selects the matching prepared statement along with
// the columns.
template <ProposalSide Side>
int32_t count_open(const SideKey& key, int32_t& count) {
    count = 0;
    return db::read([&](db::Connection& c) {
        auto& s = c.prepared<OpenProposalsStmt<Side>>();
        s.in.set(key);
        const int32_t rc = db::fetch_single(s.st);
        if (rc == db::RC_OK) count = s.count.get();
        return rc;
    });
}

template <ProposalSide Side>
int32_t open_of_day(std::string_view day, std::vector<ProposedStaffing>& staffings) {
    staffings.clear();
    const int32_t rc = db::read([&](db::Connection& c) {
        auto& s = c.prepared<DayOpenProposalsStmt<Side>>();
        s.bdt.set(day);
        return db::read_rows(s.st, [&] {
            // A staffing asked for by its key never has a NULL there (an
            // empty key text binds as NULL and matches nothing).
            if (matchable_key({&s.pnr, &s.eso, &s.esa}, {&s.szv}) && s.count.get() > 0)
                staffings.push_back({Text<8>(s.pnr.get()), Text<5>(s.eso.get()),
                                     Text<5>(s.esa.get()), s.szv.get(), s.count.get()});
        });
    });
    // A read that breaks off midway may already have added staffings; the caller gets an empty
    // list instead of a partial one.
    if (rc != db::RC_OK) staffings.clear();
    return rc;
}

}  // namespace

// BdpAsw is not part of the key: proposals for the same person, day, place, kind and band start
// count together whatever their BdkAsw.
int32_t count_proposals_of_row(const PlanRow& bdp, int32_t& count) {
    return count_open<ProposalSide::leaving>(
        {bdp.BdpPnr.view(), bdp.BdpEso.view(), bdp.BdpEsa.view(), bdp.BdpBdt.view(), bdp.BdpSzv},
        count);
}

int32_t count_proposals_into_band(std::string_view pnr, const StaffingSum& band, int32_t& count) {
    return count_open<ProposalSide::entering>(
        {pnr, band.BsmEso.view(), band.BsmEsa.view(), band.BsmBdt.view(), band.BsmSzv}, count);
}

int32_t proposed_staffings_of_day(std::string_view day, std::vector<ProposedStaffing>& staffings,
                                  ProposalSide side) {
    // Turns the run-time side into one of the two template instances.
    return side == ProposalSide::leaving ? open_of_day<ProposalSide::leaving>(day, staffings)
                                         : open_of_day<ProposalSide::entering>(day, staffings);
}

int32_t count_band_proposals(const StaffingSum& bsm, int32_t& leaving, int32_t& entering,
                             int32_t* first_status) {
    // Set before the read, so that this status stands if the connection fails and the function
    // below is never called.
    if (first_status) *first_status = db::RC_NOT_CONNECTED;
    return db::read([&](db::Connection& c) {
        auto& s = c.prepared<BandProposalCountStmts>();
        s.bdt.set(bsm.BsmBdt);
        s.eso.set(bsm.BsmEso);
        s.esa.set(bsm.BsmEsa);
        s.szv = bsm.BsmSzv;
        s.asw = bsm.BsmAsw;
        const int32_t first = s.count_into(s.leaving, leaving);
        const int32_t second = s.count_into(s.entering, entering);
        if (first_status) *first_status = first;
        // The answer is the second count's status; a failed first one drops
        // the prepared statements all the same (a failed second one is
        // dropped by the read).
        if (first < 0 && second >= 0) c.drop_statements();
        return second;
    });
}

int32_t count_day_proposals(std::string_view day, std::vector<BandProposals>& leaving,
                            std::vector<BandProposals>& entering) {
    leaving.clear();
    entering.clear();
    const int32_t rc = db::read([&](db::Connection& c) {
        auto& s = c.prepared<DayProposalCountStmt>();
        s.bdt.set(day);
        return db::read_rows(s.st, [&] {
            const int32_t n = s.count.get();
            add_band_side(s.eso, s.esa, s.szv, s.asw, n, leaving);
            add_band_side(s.oso, s.osa, s.osv, s.osw, n, entering);
        });
    });
    // As with the staffings of a day, rows collected before a failure are discarded, on both sides
    // together.
    if (rc != db::RC_OK) {
        leaving.clear();
        entering.clear();
    }
    return rc;
}

// bdk is input and output at once: its BdkKey selects the row, and its other fields change only
// when the fetch returns RC_OK.
int32_t read_proposal_of_row(const PlanRow& bdp, Proposal& bdk) {
    return db::read([&](db::Connection& c) {
        auto& s = c.prepared<ProposalOfRowStmt>();
        s.key.set(bdk.BdkKey);
        s.in.set(bdp);
        const int32_t rc = db::fetch_single(s.st);
        if (rc == db::RC_OK) s.row.get(bdk);
        return rc;
    });
}

int32_t delete_group_proposals(std::string_view plg, std::string_view start_at,
                               std::string_view end_at) {
    return period_delete<0>("Bdk_PlgDel_Sp", plg, {}, {}, start_at, end_at);
}

int32_t delete_place_proposals(std::string_view plg, std::string_view eso,
                               std::string_view start_at, std::string_view end_at) {
    return period_delete<1>("Bdk_EsoDel_Sp", plg, eso, {}, start_at, end_at);
}

int32_t delete_kind_proposals(std::string_view plg, std::string_view eso, std::string_view esa,
                              std::string_view start_at, std::string_view end_at) {
    return period_delete<2>("Bdk_EsaDel_Sp", plg, eso, esa, start_at, end_at);
}

}  // namespace staffomat
