#pragma once
// The master data a run asks for again and again - the calendars, the plan
// group's settings, cost rates, breaks of working-time models, the
// qualifications a kind of deployment requires, requirement rows by key -
// kept in memory while one plan group is planned and optimised. A person-day asks for the same
// calendar day, plan group and cost rate as its neighbours; without the memo
// these reads are two thirds of the run's statements.
//
// Only answers with status 0 or 1403 are kept: a failure is asked again the
// next time, exactly as without the memo. The run's own writes of plan
// groups and of requirement averages forget everything kept but a person's
// own rows that neither enters (forget_current_but_person_rows).
// Other programs must not change this data while the plan group carries its
// work mark. Without a living memo every read goes to the database.

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "db/client.hpp"
#include "frame/memo_key.hpp"
#include "frame/scoped_instance.hpp"

namespace staffomat::db {

// The reads of a person's own rows, kept per person: assignments, places,
// qualifications and daily messages, each read from its own table alone.
namespace person_rows {
inline constexpr std::string_view assignments = "Pbv_Pnr";
inline constexpr std::string_view places = "Peo_Pnr";
inline constexpr std::string_view qualifications = "Qzp_Pnr";
// And, for the run's period, the days with a message.
inline constexpr std::string_view daily_messages = "Tag_Pnr";
}  // namespace person_rows

class MasterDataMemo : public ScopedInstance<MasterDataMemo> {
  public:
    MasterDataMemo() = default;
    // A memo that reads a person's own rows for every person of the plan
    // group in the run's period at once (preload_person_rows), once the
    // period is known (set_period).
    explicit MasterDataMemo(std::string plan_group) : plan_group_(std::move(plan_group)) {}
    MasterDataMemo(std::string plan_group, std::string from, std::string to)
        : plan_group_(std::move(plan_group)), from_(std::move(from)), to_(std::move(to)) {}
    // The run's period from..to; the rows kept for another period go.
    void set_period(std::string_view from, std::string_view to);
    const std::string& plan_group() const { return plan_group_; }
    const std::string& from() const { return from_; }
    const std::string& to() const { return to_; }
    // True once for each kind of person rows: the first time they are asked for.
    bool first_preload(std::string_view what) {
        return preloaded_.insert(std::string(what)).second;
    }

    // The kept answer of a read, or nullptr when it was not asked yet.
    struct Answer {
        int32_t status = RC_OK;
        std::any value;  // only with status 0
    };
    const Answer* find(const std::string& key) const;
    void keep(std::string key, int32_t status, std::any value);

    // Forgets the answers of the living memo, if any, whose keys begin with
    // the prefix.
    static void forget_current(std::string_view key_prefix);
    // Forgets all but a person's own rows (person_rows), which neither a plan
    // group nor a requirement row enters: what the run's writes of those need.
    static void forget_current_but_person_rows();

  private:
    using Answers = std::unordered_map<std::string, Answer>;
    // A person's own rows (person_rows) apart from everything else, so that
    // the run's writes forget the rest without walking every person's rows.
    Answers& answers_for(std::string_view key);
    const Answers& answers_for(std::string_view key) const;
    Answers answers_;
    Answers person_answers_;
    std::string plan_group_, from_, to_;
    std::set<std::string, std::less<>> preloaded_;
};

// A single-row read through the memo: `read(value)` runs the statement and
// writes value only on status 0; `out` receives the (kept) value on 0 and
// stays as it is otherwise.
template <class Value, class Read>
[[nodiscard]] int32_t remembered_read(const std::string& key, Value& out, Read&& read) {
    MasterDataMemo* memo = MasterDataMemo::current();
    if (memo == nullptr) return read(out);
    if (const MasterDataMemo::Answer* a = memo->find(key)) {
        if (a->status == RC_OK) out = std::any_cast<const Value&>(a->value);
        return a->status;
    }
    Value value = out;
    const int32_t rc = read(value);
    if (rc == RC_OK || rc == RC_NO_DATA)
        memo->keep(key, rc, rc == RC_OK ? std::any(value) : std::any());
    if (rc == RC_OK) out = std::move(value);
    return rc;
}

// remembered_read without a copy of a kept value: `view` points at the kept
// value, or at `scratch` when it was read without a memo. Only good until the
// memo forgets.
template <class Value, class Read>
[[nodiscard]] int32_t remembered_view(const std::string& key, const Value*& view, Value& scratch,
                                      Read&& read) {
    MasterDataMemo* memo = MasterDataMemo::current();
    if (memo != nullptr) {
        if (const MasterDataMemo::Answer* a = memo->find(key)) {
            if (a->status == RC_OK) view = &std::any_cast<const Value&>(a->value);
            return a->status;
        }
    }
    const int32_t rc = read(scratch);
    if (rc == RC_OK) view = &scratch;
    if (memo != nullptr && (rc == RC_OK || rc == RC_NO_DATA)) {
        memo->keep(key, rc, rc == RC_OK ? std::any(std::move(scratch)) : std::any());
        if (rc == RC_OK) view = &std::any_cast<const Value&>(memo->find(key)->value);
    }
    return rc;
}

// Every row of one statement read through the memo: bind(s) sets the
// statement's inputs, take(s) gives the row just fetched. A read that
// failed, at its execution or at a row, is asked again the next time.
template <class Stmt, class Row, class Bind, class Take>
auto statement_rows(Bind&& bind, Take&& take) {
    return [&](std::vector<Row>& value) {
        return read([&](Connection& c) {
            auto& s = c.prepared<Stmt>();
            bind(s);
            value.clear();
            return read_rows(s.st, [&] { value.push_back(take(s)); });
        });
    };
}

template <class Stmt, class Row, class Bind, class Take>
[[nodiscard]] int32_t remembered_rows(const std::string& key, std::vector<Row>& rows, Bind&& bind,
                                      Take&& take) {
    return remembered_read(key, rows, statement_rows<Stmt, Row>(bind, take));
}

// remembered_rows without a copy of the kept rows (see remembered_view).
template <class Stmt, class Row, class Bind, class Take>
[[nodiscard]] int32_t remembered_rows_view(const std::string& key, const std::vector<Row>*& rows,
                                           std::vector<Row>& scratch, Bind&& bind, Take&& take) {
    return remembered_view(key, rows, scratch, statement_rows<Stmt, Row>(bind, take));
}

// The persons whose own rows a preload reads: everybody assigned to a place
// and kind of the living memo's plan group on a day of its period.
struct PlanGroupPersons {
    TextIn plg, from, to;
    // "select distinct PbvPnr as pnr from ...", its placeholders numbered on
    // from ph; binds the inputs in their order.
    std::string bind(soci::statement& st, const Dialect& d, Placeholders& ph);
    void set(const MasterDataMemo& memo);
};

// The `what` rows of every person of the living memo's plan group, read
// with one statement at the first question for them and kept per person
// under memo_key({what, person}) exactly as remembered_rows keeps one
// person's read (a person without rows: no rows). GroupStmt reads the
// persons (PlanGroupPersons `persons`, output pnr) joined "left" with the
// table: `found` is the table's own person column, NULL for a person without
// rows; complete() says whether the row has a value in every column the
// person's own statement reads without indicator, row() gives the row as
// that statement's take does; bind(s, memo) sets its other inputs. A person
// with an incomplete row is not kept: the person's own read fails on it, as
// it always did. Persons outside the plan group, a memo without plan group
// and a failed read leave everything to the person's own read.
template <class GroupStmt, class Bind>
void preload_person_rows(std::string_view what, Bind&& bind) {
    MasterDataMemo* memo = MasterDataMemo::current();
    if (memo == nullptr || memo->plan_group().empty() || memo->from().empty() ||
        memo->to().empty() || !memo->first_preload(what))
        return;
    using Row = decltype(std::declval<const GroupStmt&>().row());
    std::map<std::string, std::vector<Row>, std::less<>> rows;
    std::set<std::string, std::less<>> incomplete;
    const int32_t rc = read([&](Connection& c) {
        auto& s = c.prepared<GroupStmt>();
        s.persons.set(*memo);
        bind(s, *memo);
        return read_rows(s.st, [&] {
            std::string pnr(s.pnr.get());
            std::vector<Row>& held = rows[pnr];
            if (s.found.ind == soci::i_null) return;
            if (s.complete())
                held.push_back(s.row());
            else
                incomplete.insert(std::move(pnr));
        });
    });
    // Read once: its rows are not held twice.
    if (Connection* c = connection()) c->release<GroupStmt>();
    if (rc != RC_OK) return;
    for (auto& [pnr, held] : rows) {
        if (pnr.empty() || incomplete.contains(pnr)) continue;
        std::string key = memo_key({what, std::string_view(pnr)}, {});
        if (memo->find(key) == nullptr)
            memo->keep(std::move(key), RC_OK, std::any(std::move(held)));
    }
}

template <class GroupStmt>
void preload_person_rows(std::string_view what) {
    preload_person_rows<GroupStmt>(what, [](GroupStmt&, const MasterDataMemo&) {});
}

// The rows of the person kept by preload_person_rows, if any.
template <class Row>
std::optional<std::vector<Row>> preloaded_person_rows(std::string_view what, std::string_view pnr) {
    const MasterDataMemo* memo = MasterDataMemo::current();
    if (memo == nullptr || pnr.empty()) return std::nullopt;
    const MasterDataMemo::Answer* a = memo->find(memo_key({what, pnr}, {}));
    if (a == nullptr || a->status != RC_OK) return std::nullopt;
    return std::any_cast<const std::vector<Row>&>(a->value);
}

// A cursor open through the memo: its rows are kept when the open succeeded
// and every row could be fetched; a kept open sends no statement.
template <class Row, class Exec>
[[nodiscard]] int32_t remembered_open(const std::string& key, Cursor<Row>& cursor, Exec&& exec) {
    MasterDataMemo* memo = MasterDataMemo::current();
    if (memo == nullptr) return cursor.open(exec);
    if (const MasterDataMemo::Answer* a = memo->find(key)) {
        cursor.open_with(std::any_cast<const std::vector<Row>&>(a->value));
        return RC_OK;
    }
    const int32_t rc = cursor.open(exec);
    if (rc == RC_OK && cursor.complete()) memo->keep(key, rc, std::any(cursor.rows()));
    return rc;
}

}  // namespace staffomat::db
