#pragma once
// The master data a run asks for again and again - the calendars, the plan
// group's settings, cost rates, breaks of working-time models, the
// qualifications a kind of deployment requires, requirement rows - kept in
// typed answers while one plan group is planned and optimised, beside every
// person's own rows (PersonPeriod). A person-day asks for the same calendar
// day, plan group and cost rate as its neighbours; without these answers the
// reads are two thirds of the run's statements.
//
// Only answers with status 0 or 1403 are kept: a failure is asked again the
// next time, exactly as without them. Each write of the run that enters a
// kept answer forgets that answer's question beside the write
// (plan_group_written, requirement_written, assignment_written). Other
// programs must not change this data while the plan group carries its work
// mark. Without a living PlanGroupData every read goes to the database.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "db/client.hpp"
#include "db/questions.hpp"
#include "db/records.hpp"
#include "db/requirements.hpp"
#include "frame/scoped_instance.hpp"
#include "frame/text.hpp"

namespace staffomat::db {

// A kept answer: the read's status (0 or 1403) and, with 0, its value.
template <class T>
struct Answer {
    int32_t status = RC_OK;
    T value{};
};

// The kept answers of one question, by the question's inputs.
template <class Key, class T>
using Answers = std::map<Key, Answer<T>>;

// The working-time limits of a plan-group assignment (plan group, place, kind).
struct AssignmentLimits {
    int32_t azk = 0;
    int32_t rzk = 0;
};

// A person's own rows of one kind, by person: read for every person of the
// plan group at once at the first question (preloaded), or else by the
// person's own statement. Only complete reads (status 0) are kept.
template <class Row>
struct PersonRowsOf {
    bool preloaded = false;
    std::map<std::string, std::vector<Row>, std::less<>> by_person;
};

// A person's own rows. Neither a plan group nor a requirement row enters
// them, so the run's writes of those keep them.
struct PersonPeriod {
    PersonRowsOf<AssignmentRow> assignments;
    PersonRowsOf<PlaceRow> places;
    PersonRowsOf<QualificationRow> qualifications;
    // Only those of the run's period: a new period reads them again.
    PersonRowsOf<DailyMessage> daily_messages;
};

class PlanGroupData : public ScopedInstance<PlanGroupData> {
  public:
    PlanGroupData() = default;
    // Data that reads a person's own rows for every person of the plan group
    // in the run's period at once, once the period is known (set_period).
    explicit PlanGroupData(std::string plan_group) : plan_group_(std::move(plan_group)) {}
    PlanGroupData(std::string plan_group, std::string from, std::string to)
        : plan_group_(std::move(plan_group)), from_(std::move(from)), to_(std::move(to)) {}
    // The run's period from..to; the daily messages kept for another period go.
    void set_period(std::string_view from, std::string_view to);
    const std::string& plan_group() const { return plan_group_; }
    const std::string& from() const { return from_; }
    const std::string& to() const { return to_; }

    // The questions, each by its inputs in the order named.
    using Texts2 = std::tuple<std::string, std::string>;
    using Texts3 = std::tuple<std::string, std::string, std::string>;
    // Plan group, phase.
    Answers<std::tuple<std::string, int32_t>, PlanGroup> plan_groups;
    // Day, days added.
    Answers<std::tuple<std::string, int32_t>, Text<8>> shifted_days;
    // Plan group, day: the calendar day, and the plan group's own day type and weighting.
    Answers<Texts2, CalendarDay> calendar_days;
    Answers<Texts2, std::pair<Text<3>, int32_t>> own_day_types;
    // Cost centre, day.
    Answers<Texts2, double> cost_rates;
    // Working-time model.
    Answers<std::string, std::vector<Break>> model_breaks;
    // Kind of deployment.
    Answers<std::string, std::vector<std::string>> required_qualifications;
    // Plan group, place, kind.
    Answers<Texts3, AssignmentLimits> assignment_limits;
    // A requirement row by its key: plan group, place, kind, day type, band start, staffing type.
    using RequirementKey =
        std::tuple<std::string, std::string, std::string, std::string, int32_t, int32_t>;
    Answers<RequirementKey, Requirement> requirements;
    // Every place's requirement rows of a plan group, kind and day type.
    Answers<Texts3, std::vector<Requirement>> requirement_rows;

    PersonPeriod persons;
    // The day-specific required values of the period, by place and kind.
    RequiredValues required_values;

    // The run's writes, before each: the living data, if any, forgets the
    // answers the write enters.
    // A plan group's row, whose calendar names the calendar days.
    static void plan_group_written();
    // A requirement row's average.
    static void requirement_written();
    // A plan-group assignment, which holds the working-time limits.
    static void assignment_written();

  private:
    std::string plan_group_, from_, to_;
};

// A member of PlanGroupData that keeps one question's answers.
template <class Key, class Value>
using Question = Answers<Key, Value> PlanGroupData::*;

// remembered_read without a copy of a kept value: `view` points at the kept
// value, or at `scratch` when it was read without data kept. `read(value)`
// runs the statement and writes value only on status 0. Only good until the
// data forgets the question.
template <class Key, class Value, class Read>
[[nodiscard]] int32_t remembered_view(Question<Key, Value> question, Key key, const Value*& view,
                                      Value& scratch, Read&& read) {
    PlanGroupData* data = PlanGroupData::current();
    if (data != nullptr) {
        const auto found = (data->*question).find(key);
        if (found != (data->*question).end()) {
            if (found->second.status == RC_OK) view = &found->second.value;
            return found->second.status;
        }
    }
    const int32_t rc = read(scratch);
    if (rc == RC_OK) view = &scratch;
    if (data != nullptr && (rc == RC_OK || rc == RC_NO_DATA)) {
        Answer<Value>& kept = (data->*question)[std::move(key)];
        kept.status = rc;
        if (rc == RC_OK) {
            kept.value = std::move(scratch);
            view = &kept.value;
        }
    }
    return rc;
}

// A single-row read through the kept data: `out` receives the (kept) value
// on 0 and stays as it is otherwise.
template <class Key, class Value, class Read>
[[nodiscard]] int32_t remembered_read(Question<Key, Value> question, Key key, Value& out,
                                      Read&& read) {
    if (PlanGroupData::current() == nullptr) return read(out);
    Value scratch = out;
    const Value* view = nullptr;
    const int32_t rc = remembered_view(question, std::move(key), view, scratch, read);
    if (rc == RC_OK) out = *view;
    return rc;
}

// Every row of one statement: bind(s) sets the statement's inputs, take(s)
// gives the row just fetched. A read that failed, at its execution or at a
// row, is asked again the next time.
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

// remembered_view over every row of one statement.
template <class Stmt, class Key, class Row, class Bind, class Take>
[[nodiscard]] int32_t remembered_rows_view(Question<Key, std::vector<Row>> question, Key key,
                                           const std::vector<Row>*& rows, std::vector<Row>& scratch,
                                           Bind&& bind, Take&& take) {
    return remembered_view(question, std::move(key), rows, scratch,
                           statement_rows<Stmt, Row>(bind, take));
}

// A cursor open through the kept data: its rows are kept when the open
// succeeded and every row could be fetched; a kept open sends no statement.
template <class Key, class Row, class Exec>
[[nodiscard]] int32_t remembered_open(Question<Key, std::vector<Row>> question, Key key,
                                      Cursor<Row>& cursor, Exec&& exec) {
    PlanGroupData* data = PlanGroupData::current();
    if (data == nullptr) return cursor.open(exec);
    const auto found = (data->*question).find(key);
    if (found != (data->*question).end()) {
        cursor.open_with(found->second.value);
        return RC_OK;
    }
    const int32_t rc = cursor.open(exec);
    if (rc == RC_OK && cursor.complete())
        (data->*question)[std::move(key)] = Answer<std::vector<Row>>{rc, cursor.rows()};
    return rc;
}

// The persons whose own rows a preload reads: everybody assigned to a place
// and kind of the living data's plan group on a day of its period.
struct PlanGroupPersons {
    TextIn plg, from, to;
    // "select distinct PbvPnr as pnr from ...", its placeholders numbered on
    // from ph; binds the inputs in their order.
    std::string bind(soci::statement& st, const Dialect& d, Placeholders& ph);
    void set(const PlanGroupData& data);
};

// A kind of a person's own rows (a member of PersonPeriod).
template <class Row>
using PersonRowsKind = PersonRowsOf<Row> PersonPeriod::*;

// The `kind` rows of every person of the living data's plan group, read with
// one statement at the first question for them and kept per person exactly
// as person_rows keeps one person's read (a person without rows: no rows).
// GroupStmt reads the persons (PlanGroupPersons `persons`, output pnr)
// joined "left" with the table: `found` is the table's own person column,
// NULL for a person without rows; complete() says whether the row has a
// value in every column the person's own statement reads without
// indicator, row() gives the row as that statement's take does; bind(s,
// data) sets its other inputs. A person with an incomplete row is not kept:
// the person's own read fails on it, as it always did. Persons outside the
// plan group, data without plan group or period and a failed read leave
// everything to the person's own read.
template <class GroupStmt, class Row, class Bind>
void preload_person_rows(PersonRowsKind<Row> kind, Bind&& bind) {
    PlanGroupData* data = PlanGroupData::current();
    if (data == nullptr || data->plan_group().empty() || data->from().empty() ||
        data->to().empty() || (data->persons.*kind).preloaded)
        return;
    (data->persons.*kind).preloaded = true;
    std::map<std::string, std::vector<Row>, std::less<>> rows;
    std::vector<std::string> incomplete;
    const int32_t rc = read([&](Connection& c) {
        auto& s = c.prepared<GroupStmt>();
        s.persons.set(*data);
        bind(s, *data);
        return read_rows(s.st, [&] {
            std::string pnr(s.pnr.get());
            std::vector<Row>& held = rows[pnr];
            if (s.found.ind == soci::i_null) return;
            if (s.complete())
                held.push_back(s.row());
            else
                incomplete.push_back(std::move(pnr));
        });
    });
    // Read once: its rows are not held twice.
    if (Connection* c = connection()) c->release<GroupStmt>();
    if (rc != RC_OK) return;
    for (const std::string& pnr : incomplete) rows.erase(pnr);
    auto& by_person = (data->persons.*kind).by_person;
    for (auto& [pnr, held] : rows)
        if (!pnr.empty()) by_person.try_emplace(pnr, std::move(held));
}

template <class GroupStmt, class Row>
void preload_person_rows(PersonRowsKind<Row> kind) {
    preload_person_rows<GroupStmt>(kind, [](GroupStmt&, const PlanGroupData&) {});
}

// The person's rows kept by preload_person_rows, if any.
template <class Row>
const std::vector<Row>* preloaded_person_rows(PersonRowsKind<Row> kind, std::string_view pnr) {
    const PlanGroupData* data = PlanGroupData::current();
    if (data == nullptr || pnr.empty()) return nullptr;
    const auto& by_person = (data->persons.*kind).by_person;
    const auto found = by_person.find(pnr);
    return found == by_person.end() ? nullptr : &found->second;
}

// The person's rows of a dated master table, read once per person while
// data lives: from the plan group's preload (GroupStmt), else from the
// person's own statement (Stmt, its input `pnr`; row() gives the row
// fetched, as GroupStmt's does). nullptr without data, without person or
// when the read failed: the caller then asks its own statement, as without
// kept data.
template <class Stmt, class GroupStmt, class Row>
const std::vector<Row>* person_rows(PersonRowsKind<Row> kind, std::string_view pnr) {
    PlanGroupData* data = PlanGroupData::current();
    if (data == nullptr || pnr.empty()) return nullptr;
    preload_person_rows<GroupStmt>(kind);
    if (const std::vector<Row>* kept = preloaded_person_rows(kind, pnr)) return kept;
    std::vector<Row> rows;
    const auto bind = [&](Stmt& s) { s.pnr.set(pnr); };
    const auto take = [](const Stmt& s) { return s.row(); };
    if (statement_rows<Stmt, Row>(bind, take)(rows) != RC_OK) return nullptr;
    return &(data->persons.*kind)
                .by_person.try_emplace(std::string(pnr), std::move(rows))
                .first->second;
}

}  // namespace staffomat::db
