/*
 * Answers questions about one plan group and day from rows fetched in bulk. The first matching
 * call of of() makes ensure_read() run three statements in turn: staffed persons, their working
 * times, their replacement models. read_day() sets the inputs and hands each row to a lambda that
 * files it under its person in a local map. That map becomes persons_ only when all three reads
 * returned RC_OK; otherwise of() keeps returning nullptr.
 */
#include "db/working_day_memo.hpp"

#include <soci/soci.h>

#include <algorithm>
#include <utility>

#include "db/client.hpp"
#include "db/questions.hpp"

namespace staffomat::db {

namespace {

// The persons staffed in the plan group on the day (:p1 plan group, :p2 day).
std::string staffed_persons(const Dialect& d) {
    // The other two statements embed this text as a subquery, so it must keep to :p1 and :p2;
    // their own placeholders start at :p3.
    return "select BdpPnr from Qnd730Bdp where BdpPlg = :p1 and BdpBdt = " + d.date_in(":p2");
}

// bind() adds the columns in the order kev, keb, glv, glb, so it must be called exactly where they
// stand in the select list.
struct ModelColumns {
    IntOut kev, keb, glv, glb;
    void bind(soci::statement& st) {
        for (IntOut* o : {&kev, &keb, &glv, &glb}) st.exchange(soci::into(o->value, o->ind));
    }
};

// Binds plan group, day, day for :p1 to :p3, as the day serves both the subquery and the outer
// condition; plg_again adds the plan group once more for :p4.
struct DayInputs {
    TextIn plg, day;
    void bind(soci::statement& st, bool plg_again) {
        use_texts(st, {&plg, &day, &day});
        if (plg_again) use_text(st, plg);
    }
};

struct PersonsStmt {
    DayInputs in;
    std::string pnr;
    soci::statement st;
    PersonsStmt(soci::session& sql, const Dialect& d) : st(sql) {
        st.exchange(soci::into(pnr));
        use_texts(st, {&in.plg, &in.day});
        prepare(st, staffed_persons(d));
    }
};

// The day read of the working time (read_working_time) for every staffed person.
struct WorkingTimesStmt {
    DayInputs in;
    std::string pnr;
    TextOut azt, kst, ttp, ptp;
    IntOut gwt;
    ModelColumns m;
    soci::statement st;
    WorkingTimesStmt(soci::session& sql, const Dialect& d) : st(sql) {
        st.exchange(soci::into(pnr));
        for (TextOut* t : {&azt, &kst, &ttp, &ptp}) st.exchange(soci::into(t->value, t->ind));
        st.exchange(soci::into(gwt.value, gwt.ind));
        m.bind(st);
        in.bind(st, true);
        // The joins are inner: a person whose model is not valid on the day, or whose plan group's
        // calendar lacks the day, gets no row. A null AzvGbi leaves the model without an end.
        prepare(st,
                "select ZtgPnr, ZtgAzt, ZtgKst, Ka2Ttp, Ka2Ptp, Ka2Gwt,"
                " AzvKev, AzvKeb, AzvGlv, AzvGlb"
                " from Qnd329Ztg, Qnd140Azv, Qnd133Ka2, Qnd701Plg"
                " where ZtgPnr in (" +
                    staffed_persons(d) + ") and ZtgVon = " + d.date_in(":p3") +
                    " and ZtgAzt = AzvNum and ZtgVon >= AzvGvo"
                    " and (ZtgVon <= AzvGbi or AzvGbi is null)"
                    " and PlgPlg = :p4 and PlgKal = Ka2Num and Ka2Dtm = ZtgVon");
    }
};

// The replacement models (Ers_AzeCur) of every staffed person.
struct ReplacementsStmt {
    DayInputs in;
    std::string pnr;
    TextOut aze, azt, gvo;
    ModelColumns m;
    soci::statement st;
    ReplacementsStmt(soci::session& sql, const Dialect& d) : st(sql) {
        st.exchange(soci::into(pnr));
        st.exchange(soci::into(aze.value, aze.ind));
        m.bind(st);
        st.exchange(soci::into(azt.value, azt.ind));
        st.exchange(soci::into(gvo.value, gvo.ind));
        in.bind(st, false);
        prepare(st, ReplacementModels::select(d, "ZtgPnr in (" + staffed_persons(d) + ")", ":p3"));
    }
};

// Runs one of the three statements for the plan group and day.
template <class Stmt, class Take>
int32_t read_day(std::string_view plg, std::string_view day, Take&& take) {
    return read([&](Connection& c) {
        auto& s = c.prepared<Stmt>();
        s.in.plg.set(plg);
        s.in.day.set(day);
        return read_rows(s.st, [&] { take(s); });
    });
}

}  // namespace

WorkingDayMemo::WorkingDayMemo(std::string plg, std::string day)
    : plg_(std::move(plg)), day_(std::move(day)) {
    if (plg_.empty() || day_.empty()) state_ = State::unusable;
}

bool WorkingDayMemo::ensure_read() {
    if (state_ != State::unread) return state_ == State::kept;
    // Set before the reads, so that every early return leaves the memo unusable and a failed read
    // is not repeated at the next question.
    state_ = State::unusable;
    std::map<std::string, Person, std::less<>> persons;
    // Enters each staffed person with empty lists, so that one without working times is still
    // found; nullptr is kept for questions the memo cannot answer.
    int32_t rc = read_day<PersonsStmt>(plg_, day_, [&](PersonsStmt& s) { persons[s.pnr]; });
    if (rc != RC_OK) return false;
    rc = read_day<WorkingTimesStmt>(plg_, day_, [&](WorkingTimesStmt& s) {
        persons[s.pnr].working_times.push_back(
            {std::string(s.azt.get()), std::string(s.kst.get()), std::string(s.ttp.get()),
             std::string(s.ptp.get()), s.m.kev.get(), s.m.keb.get(), s.m.glv.get(), s.m.glb.get()});
    });
    if (rc != RC_OK) return false;
    rc = read_day<ReplacementsStmt>(plg_, day_, [&](ReplacementsStmt& s) {
        persons[s.pnr].replacements.push_back({std::string(s.aze.get()), s.m.kev.get(),
                                               s.m.keb.get(), s.m.glv.get(), s.m.glb.get(),
                                               std::string(s.azt.get()), std::string(s.gvo.get())});
    });
    if (rc != RC_OK) return false;
    // The statement orders them so already; the kept answer holds to the
    // question's order whatever the read delivered.
    for (auto& [pnr, person] : persons)
        std::stable_sort(person.replacements.begin(), person.replacements.end(),
                         ReplacementModels::before);
    persons_ = std::move(persons);
    state_ = State::kept;
    return true;
}

const WorkingDayMemo::Person* WorkingDayMemo::of(std::string_view plg, std::string_view pnr,
                                                 std::string_view day) {
    // Tested before ensure_read(), so a question for another day or plan group runs no statement.
    if (day != day_ || (!plg.empty() && plg != plg_) || pnr.empty()) return nullptr;
    if (!ensure_read()) return nullptr;
    const auto it = persons_.find(pnr);
    // Points into persons_, which does not change once kept, so the pointer holds as long as the
    // memo lives.
    return it == persons_.end() ? nullptr : &it->second;
}

}  // namespace staffomat::db
