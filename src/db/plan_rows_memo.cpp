/*
 * Answers repeated questions about plan rows from memory. The constructors work out which days to
 * hold; the first rows() call runs one select, files each row under its person and day, and marks
 * the memo kept or, after a failed read, unusable. From then on the run's single-row writes are
 * replayed on the kept rows, while a write that cannot be replayed puts the memo back to unread,
 * so the next question reads again. A nullptr from rows() leaves the question to the database. The
 * compare functions order kept rows of one person.
 */
#include "db/plan_rows_memo.hpp"

#include <soci/soci.h>

#include <array>
#include <initializer_list>
#include <tuple>

#include "db/client.hpp"
#include "db/plandata.hpp"
#include "frame/clock.hpp"

namespace staffomat::db {

namespace {

// The row key after the person and the day: plan group, place, kind (byte
// by byte), band start, staffing type, activity.
auto key_rest(const KeptPlanRow& r) {
    return std::make_tuple(r.rec.BdpPlg.view(), r.rec.BdpEso.view(), r.rec.BdpEsa.view(),
                           r.rec.BdpSzv, r.rec.BdpAsw, r.rec.BdpAkt);
}

// Reads the kept rows: every column of the plan row and the four conditions
// as the database decides them. The inputs, all texts, are bound in order.
template <std::size_t Inputs>
struct KeptRowsStmt {
    RowOutput<PlanRow> row{plan_row_columns()};
    // The case expressions yield 1 or 0, never NULL: with a NULL BdpSts the comparisons are
    // neither true nor false, so both status conditions fall to the else branch, 0.
    IntOut no_codes, not_od, not_d, osv_null;
    std::array<TextIn, Inputs> in;
    soci::statement st;

    KeptRowsStmt(soci::session& sql, const Dialect& d, const std::string& where) : st(sql) {
        row.bind(st);
        for (IntOut* o : {&no_codes, &not_od, &not_d, &osv_null})
            st.exchange(soci::into(o->value, o->ind));
        for (TextIn& t : in) use_text(st, t);
        prepare(st,
                "select " + row.select_list(d) +
                    ",case when BdpFc1='   ' and BdpFc2='   ' and BdpFc3='   ' then 1 else 0 end"
                    ",case when BdpSts<>'O' and BdpSts<>'D' then 1 else 0 end"
                    ",case when BdpSts<>'D' then 1 else 0 end"
                    ",case when BdpOsv is null then 1 else 0 end"
                    " from Qnd730Bdp where " +
                    where);
    }

    void get(KeptPlanRow& k) const {
        row.get(k.rec);
        k.no_day_codes = no_codes.get() == 1;
        k.not_o_or_d = not_od.get() == 1;
        k.not_d = not_d.get() == 1;
        k.osv_null = osv_null.get() == 1;
    }
};

// Person, first day, last day.
struct PersonRowsStmt : KeptRowsStmt<3> {
    PersonRowsStmt(soci::session& sql, const Dialect& d)
        : KeptRowsStmt(
              sql, d,
              "BdpPnr=:p1 and BdpBdt>=" + d.date_in(":p2") + " and BdpBdt<=" + d.date_in(":p3")) {}
};

// Plan group, its day, first day, last day.
struct GroupRowsStmt : KeptRowsStmt<4> {
    // The plan group and its day only pick the persons; the outer select then takes their rows of
    // any plan group, so work in another group on a neighbouring day is kept too.
    GroupRowsStmt(soci::session& sql, const Dialect& d)
        : KeptRowsStmt(sql, d,
                       d.one_of("BdpPnr",
                                "select distinct BdpPnr from Qnd730Bdp where "
                                "BdpPlg=:p1 and BdpBdt=" +
                                    d.date_in(":p2")) +
                           " and BdpBdt>=" + d.date_in(":p3") +
                           " and BdpBdt<=" + d.date_in(":p4")) {}
};

// Hands each row to keep(row); the row is the same object every time.
template <class Stmt, class Keep>
int32_t read_kept(std::initializer_list<std::string_view> inputs, Keep&& keep) {
    KeptPlanRow row;
    return read([&](Connection& conn) {
        auto& s = conn.prepared<Stmt>();
        std::size_t i = 0;
        // The array is filled by position without a bounds check, so a caller passes exactly as
        // many texts as Stmt has inputs: three for a person, four for a group.
        for (std::string_view v : inputs) s.in[i++].set(v);
        return read_rows(s.st, [&] {
            s.get(row);
            keep(row);
        });
    });
}

}  // namespace

PlanRowsMemo::PlanRowsMemo(Person person) : person_or_plg_(std::move(person.pnr)) {
    keep_days(person.from, person.to);
}

PlanRowsMemo::PlanRowsMemo(GroupDay group_day)
    : group_(true), person_or_plg_(std::move(group_day.plg)), day_(std::move(group_day.day)) {
    // group_day.day has been moved from by the time the body runs, so the body uses day_.
    keep_days(day_, day_);
}

void PlanRowsMemo::keep_days(std::string_view from, std::string_view to) {
    const auto first = shift_day(from, -1);
    const auto last = shift_day(to, 1);
    if (!first || !last || person_or_plg_.empty()) {
        state_ = State::unusable;
        return;
    }
    first_ = *first;
    last_ = *last;
}

KeptPlanRow PlanRowsMemo::own_row(const PlanRow& rec) {
    KeptPlanRow k;
    k.rec = rec;
    // Empty texts are written as NULL, which equals nothing.
    const auto blanks = [](const Text<3>& t) { return t.view() == "   "; };
    k.no_day_codes = blanks(rec.BdpFc1) && blanks(rec.BdpFc2) && blanks(rec.BdpFc3);
    const std::string_view sts = rec.BdpSts.view();
    // Status "O" gives not_d true and not_o_or_d false, "D" and an empty status give false for
    // both, and any other letter gives true for both.
    k.not_d = !sts.empty() && sts != "D";
    k.not_o_or_d = k.not_d && sts != "O";
    // Integer columns are bound without an indicator when a row is written, so BdpOsv never
    // arrives as NULL from the run itself.
    k.osv_null = false;
    return k;
}

bool PlanRowsMemo::ensure_read() {
    if (state_ == State::kept) return true;
    if (state_ == State::unusable) return false;
    days_.clear();
    persons_.clear();
    // Each row goes straight to its person and day: a day of the
    // optimisation holds a row for every staffed person and its neighbours.
    const auto keep = [&](const KeptPlanRow& r) {
        if (group_ && r.rec.BdpPlg.view() == person_or_plg_ && r.rec.BdpBdt.view() == day_)
            persons_.insert(r.rec.BdpPnr.str());
        days_[{r.rec.BdpPnr.str(), r.rec.BdpBdt.str()}].push_back(r);
    };
    int32_t rc = RC_OK;
    if (group_)
        rc = read_kept<GroupRowsStmt>({person_or_plg_, day_, first_, last_}, keep);
    else
        rc = read_kept<PersonRowsStmt>({person_or_plg_, first_, last_}, keep);
    // No rows is an answer too: the memo is then kept and empty. After any other status the rows
    // read so far may be incomplete and are dropped.
    if (rc != RC_OK && rc != RC_NO_DATA) {
        // The database answers every question itself, as without the memo.
        days_.clear();
        persons_.clear();
        state_ = State::unusable;
        return false;
    }
    state_ = State::kept;
    return true;
}

bool PlanRowsMemo::covers(std::string_view pnr, std::string_view day) const {
    // Days are 'yyyymmdd', so comparing the texts compares the dates. Shifting by zero days tests
    // whether the text is a day at all.
    if (pnr.empty() || day < first_ || day > last_ || !shift_day(day, 0)) return false;
    if (!group_) return pnr == person_or_plg_;
    return persons_.find(pnr) != persons_.end();
}

const std::vector<const KeptPlanRow*>* PlanRowsMemo::rows(std::string_view pnr,
                                                          std::string_view from,
                                                          std::string_view to) {
    if (!ensure_read()) return nullptr;
    // The kept days have no gaps, so a range is held in full when both its ends are.
    if (!covers(pnr, from) || !covers(pnr, to) || from > to) return nullptr;
    // One answer is reused for every call: the next call empties it, and a later write or read of
    // the memo can move or remove the rows it points to.
    answer_.clear();
    const std::string person(pnr);
    // The map is sorted by person and then by day, so the range is one run of entries. Days
    // without rows have no entry.
    for (auto it = days_.lower_bound({person, std::string(from)});
         it != days_.end() && it->first.first == person && it->first.second <= to; ++it)
        for (const KeptPlanRow& r : it->second) answer_.push_back(&r);
    return &answer_;
}

KeptPlanRow* PlanRowsMemo::find(const PlanRow& key) {
    auto it = days_.find({key.BdpPnr.str(), key.BdpBdt.str()});
    if (it == days_.end()) return nullptr;
    for (KeptPlanRow& r : it->second)
        if (same_row_key(r.rec, key)) return &r;
    return nullptr;
}

void PlanRowsMemo::inserted(const PlanRow& rec) {
    if (state_ != State::kept) return;
    // The optimisation's persons follow from the rows: a write there is read again.
    if (group_) return forget();
    if (!covers(rec.BdpPnr.view(), rec.BdpBdt.view())) return;
    days_[{rec.BdpPnr.str(), rec.BdpBdt.str()}].push_back(own_row(rec));
}

void PlanRowsMemo::updated(const PlanRow& rec) {
    if (state_ != State::kept) return;
    if (group_) return forget();
    if (!covers(rec.BdpPnr.view(), rec.BdpBdt.view())) return;
    KeptPlanRow* kept = find(rec);
    // The database changed a row the memo does not have, so the two are out of step and everything
    // is read again.
    if (kept == nullptr) return forget();
    *kept = own_row(rec);
}

void PlanRowsMemo::deleted(const PlanRow& key) {
    if (state_ != State::kept) return;
    if (group_) return forget();
    if (!covers(key.BdpPnr.view(), key.BdpBdt.view())) return;
    auto it = days_.find({key.BdpPnr.str(), key.BdpBdt.str()});
    KeptPlanRow* kept = find(key);
    if (kept == nullptr) return forget();
    // A row was found, so it is a valid entry and kept points into its vector; the distance from
    // data() is the index to erase, 2 for the third row.
    it->second.erase(it->second.begin() + (kept - it->second.data()));
}

void PlanRowsMemo::after_write(int32_t status, const PlanRow& rec,
                               void (PlanRowsMemo::*what)(const PlanRow&)) {
    PlanRowsMemo* memo = current();
    if (memo == nullptr || status == RC_NO_DATA) return;
    if (status == RC_OK)
        (memo->*what)(rec);
    else
        memo->forget();
}

void PlanRowsMemo::forget_current() {
    if (PlanRowsMemo* memo = current()) memo->forget();
}

bool neighbour_rows_before(const KeptPlanRow& a, const KeptPlanRow& b) {
    if (a.rec.BdpBdt != b.rec.BdpBdt) return a.rec.BdpBdt.view() < b.rec.BdpBdt.view();
    if (a.rec.BdpAkt != b.rec.BdpAkt) return a.rec.BdpAkt < b.rec.BdpAkt;
    return key_rest(a) < key_rest(b);
}

bool day_staffings_before(const KeptPlanRow& a, const KeptPlanRow& b, bool nulls_first) {
    if (a.rec.BdpBdt != b.rec.BdpBdt) return a.rec.BdpBdt.view() < b.rec.BdpBdt.view();
    if (a.rec.BdpSzv != b.rec.BdpSzv) return a.rec.BdpSzv < b.rec.BdpSzv;
    // With nulls_first a NULL against 480 gives true == true, so the NULL row sorts first; without
    // it true == false puts it last.
    if (a.osv_null != b.osv_null) return a.osv_null == nulls_first;
    if (!a.osv_null && a.rec.BdpOsv != b.rec.BdpOsv) return a.rec.BdpOsv < b.rec.BdpOsv;
    return key_rest(a) < key_rest(b);
}

bool day_rows_before(const KeptPlanRow& a, const KeptPlanRow& b) {
    if (a.rec.BdpBdt != b.rec.BdpBdt) return a.rec.BdpBdt.view() < b.rec.BdpBdt.view();
    if (a.rec.BdpSzv != b.rec.BdpSzv) return a.rec.BdpSzv < b.rec.BdpSzv;
    return key_rest(a) < key_rest(b);
}

}  // namespace staffomat::db
