#pragma once
// One definition per question that the planner asks of its master data and
// keeps the answer of: the statement's condition and order beside the order
// of the kept rows. The statement of a single person and the read of a whole
// day or plan group are both built from it, so that a kept answer cannot
// drift from a fresh one: whoever changes a question changes it here.
//
// Every order is total within the rows of one question, so that "the first
// row that fits" is the same on every backend and whatever plan the server
// picks for the statement.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/dialect.hpp"
#include "db/records.hpp"

namespace staffomat::db {

// A row with a validity (a qualification, an assignment, a person's place)
// that holds on a day: begun on or before it, ended on or after it or not
// at all.
struct ValidOn {
    // The condition for the columns `from` and `to` on the day, bound twice
    // as `day_first` and `day_second` (SOCI binds each placeholder once).
    static std::string condition(const Dialect& d, std::string_view from, std::string_view to,
                                 std::string_view day_first, std::string_view day_second);
    // The same for kept rows: days 'yyyymmdd' as the statements give them,
    // `to_null` for a row without end.
    static bool holds(std::string_view from, std::string_view to, bool to_null,
                      std::string_view day) {
        return from <= day && (to_null || to >= day);
    }
};

// A replacement model of a person-day, with the columns of its order.
struct ReplacementRow {
    std::string aze;
    int32_t kev = 0, keb = 0, glv = 0, glb = 0;
    std::string azt;  // the person's model of the day it replaces
    std::string gvo;  // 'yyyymmdd': the start of the replacement's validity
};

// The replacement models of a person's model of the day (Ers_AzeCur): models
// with a target time that are valid on the day. Ordered by the person's
// model, the replacement model and its validity.
struct ReplacementModels {
    // "select <person>, <columns> from ... where ... order by ..." for the
    // persons that `persons` selects (a condition on ZtgPnr) on the day that
    // `day` binds. The person's number comes first, then the columns in the
    // order of ReplacementRow.
    static std::string select(const Dialect& d, std::string_view persons, std::string_view day);
    // The order of the kept rows of one person-day; the statement's is the same.
    static bool before(const ReplacementRow& a, const ReplacementRow& b);
};

// The breaks (Break) of a working-time model (Pse_PsmCur), ordered by their start,
// end and the validity of the model row that names them.
struct ModelBreaks {
    // "select PseVon, PseBis from ... where AzvNum = <model> ... order by ...".
    static std::string select(std::string_view model);
};

// A person's own rows with their validity ('yyyymmdd', `end_at_null` for a
// row without end), read from their table alone: each kept for the person
// and judged by ValidOn::holds on the day asked for.
struct AssignmentRow {  // Qnd710Pbv
    std::string gvo, gbi, eso, esa, sst;
    bool gbi_null = false;
    int32_t zrm = 0, awp = 0;
    bool awp_null = false;  // the day's read fails on it: PbvAwp has no indicator there
};
struct PlaceRow {  // Qnd711Peo
    std::string eso, start_at, end_at;
    bool end_at_null = false;
};
struct QualificationRow {  // Qnd716Qzp
    std::string qfk, start_at, end_at;
    bool end_at_null = false;
};

// A person's own rows of one table, read for one person or for every
// person of a plan group at once (the preload): both statements come from
// here, their columns in the order of the row type.
struct PersonRows {
    std::string_view table, person;
    std::string columns;
    // "select <columns> from <table> where <person> = <pnr>".
    std::string person_select(std::string_view pnr) const;
    // "select p.pnr, <person>, <columns> from (<persons>) p left join <table>
    // on <person> = p.pnr": a person without rows comes once, with NULLs.
    std::string group_select(std::string_view persons) const;

    static PersonRows assignments(const Dialect& d);     // AssignmentRow
    static PersonRows places(const Dialect& d);          // PlaceRow
    static PersonRows qualifications(const Dialect& d);  // QualificationRow
};

// Whether a person holds a qualification on a day (read_held_qualification).
struct HeldQualification {
    // The condition on Qnd716Qzp for the person, the day (bound twice) and
    // the qualification.
    static std::string condition(const Dialect& d, std::string_view pnr, std::string_view day_first,
                                 std::string_view day_second, std::string_view qfk);
    // The same for one of the person's kept rows: an empty qualification
    // binds as NULL and matches none.
    static bool holds(const QualificationRow& r, std::string_view qfk, std::string_view day) {
        return !qfk.empty() && r.qfk == qfk &&
               ValidOn::holds(r.start_at, r.end_at, r.end_at_null, day);
    }
};

// The requirement rows of a person-day (Bss_BssTtp): those of a plan
// group, kind and day type whose place is the given place or one the person
// is assigned to on the day (Qnd711Peo). They come by place (byte by byte),
// band start and staffing type - the key's order - so that "the first of
// equal shares" names the same band on every backend and from kept rows.
struct PersonDayRequirements {
    // Every place's rows of the plan group, kind and day type.
    static std::string kind_condition(std::string_view plg, std::string_view esa,
                                      std::string_view ttp);
    // " and BssEso in (...)": the place itself or any place the person is
    // assigned to on the day (bound twice). An empty person number binds as
    // NULL, which no PeoPnr equals, so then only the place itself qualifies.
    // The places are one list, so that the rows are found through the key
    // of each place: "place = x or place in (...)" walked the bands of every
    // place of the plan group for each person-day. UNION ALL, as duplicates
    // do not matter to "in" and UNION builds a sorted temporary table on
    // every run.
    static std::string place_condition(const Dialect& d, std::string_view eso, std::string_view pnr,
                                       std::string_view day_first, std::string_view day_second);
    static std::string order(const Dialect& d);
    // The places of place_condition over the person's kept places, nullptr
    // for a person-day without person or day (a NULL: no assignment).
    static std::vector<std::string> places(std::string_view eso, const std::vector<PlaceRow>* held,
                                           std::string_view day);
    // Whether one of the kind's rows in order is the person-day's.
    static bool takes(const Requirement& r, const std::vector<std::string>& places);
};

// A person's days with a message in a period (Tag_GetTagesmeldungen and
// count_message_days): the days with at least one of the three codes, by day.
struct DailyMessages {
    // The condition on Qnd327Tag's days and codes for the period that
    // `first` and `last` bind (the person's condition is the caller's).
    static std::string condition(const Dialect& d, std::string_view first, std::string_view last);
    static constexpr const char* order = "TagTag";
    // The filter of kept rows, read with the condition for a longer period,
    // for the period first..last ('yyyymmdd' as numbers).
    static bool in_period(const DailyMessage& t, int32_t first, int32_t last) {
        return first <= t.Tag && t.Tag <= last;
    }
};

}  // namespace staffomat::db
