/*
 * Adds rows to the error table Qnd746Err and deletes a run's rows from it. Each call goes through
 * db::write, takes a prepared statement from the connection, overwrites its bound buffers,
 * executes it and returns what affected_status makes of the result. For deletes, the run's Eso and
 * Esa choose between three instantiations of one template, each with its own SQL text.
 */
#include "db/errors.hpp"

#include <string>

#include "db/client.hpp"
#include "frame/run_parameters.hpp"

namespace staffomat {
namespace {

using db::use_text;
using db::use_texts;
using soci::use;

// SOCI binds these members by reference, so they are declared before st: they exist when the
// constructor binds them and are destroyed only after st.
struct ErrorInsertStmt {
    db::TextIn plg, kng, dat;
    int lfn = 0;
    db::TextIn pnr, eso, esa, knz, bdt;
    int ztv = 0, ztb = 0, fnr = 0;
    db::TextIn erf, jbd, jbk;
    soci::statement st;

    ErrorInsertStmt(soci::session& sql, const db::Dialect& d) : st(sql) {
        // Binding goes by position, so the order of these calls must follow the placeholders:
        // three texts for :p1 to :p3, lfn for :p4, five texts up to :p9, three integers up to
        // :p12, three texts up to :p15.
        use_texts(st, {&plg, &kng, &dat});
        st.exchange(use(lfn));
        use_texts(st, {&pnr, &eso, &esa, &knz, &bdt});
        for (int* v : {&ztv, &ztb, &fnr}) st.exchange(use(*v));
        use_texts(st, {&erf, &jbd, &jbk});
        db::prepare(st,
                    "insert into Qnd746Err (ErrPlg, ErrKng, ErrDat, ErrLfn, ErrPnr, ErrEso,"
                    " ErrEsa, ErrKnz, ErrBdt, ErrZtv, ErrZtb, ErrFnr, ErrErf, ErrJbd, ErrJbk)"
                    " values (:p1, :p2, " +
                        d.stamp_in(":p3") + ", :p4, :p5, :p6, :p7, :p8, " + d.date_in(":p9") +
                        ", :p10, :p11, :p12, :p13, :p14, :p15)");
    }

    void set(const ErrorRow& e) {
        plg.set(e.ErrPlg);
        kng.set(e.ErrKng);
        dat.set(db::local_stamp_now().view());
        lfn = e.ErrLfn;
        pnr.set(e.ErrPnr);
        eso.set(e.ErrEso);
        esa.set(e.ErrEsa);
        knz.set(e.ErrKnz);
        bdt.set(e.ErrBdt);
        ztv = e.ErrZtv;
        ztb = e.ErrZtb;
        fnr = e.ErrFnr;
        erf.set(e.ErrErf);
        jbd.set(e.ErrJbd);
        jbk.set(e.ErrJbk);
    }
};

// How far the run's selection narrows the plan group.
enum class Selection { plan_group, place, kind };

// Rows without a day and rows of past days go as well, so that error rows of
// earlier runs never pile up beyond the period being planned again.
template <Selection S>
struct ErrorDeleteStmt {
    db::TextIn plg, eso, esa, kng, start_at, end_at, today;
    soci::statement st;

    ErrorDeleteStmt(soci::session& sql, const db::Dialect& d) : st(sql) {
        std::string keys = "ErrPlg = :p1";
        // Number of the last placeholder used. For plan_group, ErrKng gets :p2 and the three days
        // :p3 to :p5; for kind, ErrEso and ErrEsa come first, so ErrKng gets :p4 and the days :p5
        // to :p7.
        int n = 1;
        use_text(st, plg);
        if (S != Selection::plan_group) {
            keys += " and ErrEso = :p" + std::to_string(++n);
            use_text(st, eso);
        }
        if (S == Selection::kind) {
            keys += " and ErrEsa = :p" + std::to_string(++n);
            use_text(st, esa);
        }
        keys += " and ErrKng = :p" + std::to_string(++n);
        use_texts(st, {&kng, &start_at, &end_at, &today});
        const std::string from = d.date_in(":p" + std::to_string(n + 1));
        const std::string to = d.date_in(":p" + std::to_string(n + 2));
        const std::string before = d.date_in(":p" + std::to_string(n + 3));
        // A NULL ErrBdt satisfies no comparison and needs its own arm. If today is the 10th and
        // the period runs from the 20th to the 30th, a row of the 9th goes and one of the 15th
        // stays.
        db::prepare(st, "delete from Qnd746Err where (" + keys + ") and ((ErrBdt >= " + from +
                            " and ErrBdt <= " + to + ") or ErrBdt is null or ErrBdt < " + before +
                            ")");
    }
};

template <Selection S>
int32_t delete_errors(db::Connection& c, const RunParameters& p, std::string_view plan_group,
                      std::string_view kind_of_run) {
    auto& s = c.prepared<ErrorDeleteStmt<S>>();
    s.plg.set(plan_group);
    // Set for every selection, but bound only where the statement's text names the column.
    s.eso.set(p.Eso);
    s.esa.set(p.Esa);
    s.kng.set(kind_of_run);
    s.start_at.set(p.period_begin);
    s.end_at.set(p.period_end);
    // The first eight digits of yyyymmddHHMMSS are the day.
    s.today.set(db::local_stamp_now().view().substr(0, 8));
    s.st.execute(true);
    return db::affected_status(s.st);
}

}  // namespace

int32_t insert_error(const ErrorRow& err) {
    return db::write("Err_Insert_Sp", [&](db::Connection& c) {
        auto& s = c.prepared<ErrorInsertStmt>();
        s.set(err);
        s.st.execute(true);
        return db::affected_status(s.st);
    });
}

int32_t delete_run_errors(const RunParameters& parameter, std::string_view plan_group,
                          std::string_view kind_of_run) {
    return db::write("Err_Delete_Sp", [&](db::Connection& c) {
        // Eso is tested first: without it the whole plan group is cleared, even if Esa is given.
        if (parameter.Eso.empty())
            return delete_errors<Selection::plan_group>(c, parameter, plan_group, kind_of_run);
        if (parameter.Esa.empty())
            return delete_errors<Selection::place>(c, parameter, plan_group, kind_of_run);
        return delete_errors<Selection::kind>(c, parameter, plan_group, kind_of_run);
    });
}

}  // namespace staffomat
