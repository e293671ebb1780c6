/*
 * Builds the SQL text of the planner's master-data questions and holds the matching rules for rows
 * kept in memory; nothing is executed here. Callers pass in their placeholders and bind the values
 * in the order in which these appear in the text. The dialect supplies the date conversions and
 * the bytewise text order. A change to a condition or an order here must be made in its in-memory
 * counterpart too, such as select and before.
 */
#include "db/questions.hpp"

#include <algorithm>
#include <tuple>

namespace staffomat::db {

std::string ValidOn::condition(const Dialect& d, std::string_view from, std::string_view to,
                               std::string_view day_first, std::string_view day_second) {
    // The parentheses keep the "or" to the end date, so that callers can join further conditions
    // with "and".
    return std::string(from) + " <= " + d.date_in(day_first) + " and (" + std::string(to) +
           " >= " + d.date_in(day_second) + " or " + std::string(to) + " is null)";
}

std::string ReplacementModels::select(const Dialect& d, std::string_view persons,
                                      std::string_view day) {
    // The placeholders in `persons` come before that of the day. ZtgPnr leads the order so that
    // each person's rows stay together; before() leaves it out because it compares rows of one
    // person only. The start date compares correctly as text, since 'yyyymmdd' sorts like the
    // date.
    return "select ZtgPnr, ErsAze, AzvKev, AzvKeb, AzvGlv, AzvGlb, ZtgAzt, " +
           d.date_out("AzvGvo") +
           " from Qnd329Ztg, Qnd140Azv, Qnd162Ers"
           " where " +
           std::string(persons) + " and ZtgVon = " + d.date_in(day) +
           " and ZtgAgr = ErsAgr and ZtgAzt = ErsAzt and ErsAze = AzvNum"
           " and AzvSol <> 0 and ZtgVon >= AzvGvo"
           " and (ZtgVon <= AzvGbi or AzvGbi is null)"
           " order by " +
           d.binary_order("ZtgPnr") + ", " + d.binary_order("ZtgAzt") + ", " +
           d.binary_order("ErsAze") + ", AzvGvo";
}

bool ReplacementModels::before(const ReplacementRow& a, const ReplacementRow& b) {
    // Texts compare by their bytes, as the statement's binary order does.
    return std::tie(a.azt, a.aze, a.gvo) < std::tie(b.azt, b.aze, b.gvo);
}

std::string ModelBreaks::select(std::string_view model) {
    // No day is asked for, so a model number with several validity rows can deliver the same break
    // more than once.
    return "select PseVon, PseBis from Qnd140Azv, Qnd143Pse"
           " where AzvNum = " +
           std::string(model) + " and AzvPsm = PseNum order by PseVon, PseBis, AzvGvo";
}

std::string PersonRows::person_select(std::string_view pnr) const {
    return "select " + columns + " from " + std::string(table) + " where " + std::string(person) +
           " = " + std::string(pnr);
}

std::string PersonRows::group_select(std::string_view persons) const {
    // `persons` is a whole select whose column must be named pnr. The table's own person column
    // follows as the second output: NULL there marks a person without rows.
    return "select p.pnr, " + std::string(person) + ", " + columns + " from (" +
           std::string(persons) + ") p left join " + std::string(table) + " on " +
           std::string(person) + " = p.pnr";
}

PersonRows PersonRows::assignments(const Dialect& d) {
    // The columns are fetched by position: PbvZrm comes third and PbvAwp sixth, between the texts.
    return {"Qnd710Pbv", "PbvPnr",
            d.date_out("PbvGvo") + ", " + d.date_out("PbvGbi") +
                ", PbvZrm, PbvEso, PbvEsa, PbvAwp, PbvSst"};
}

PersonRows PersonRows::places(const Dialect& d) {
    return {"Qnd711Peo", "PeoPnr", "PeoEso, " + d.date_out("PeoVon") + ", " + d.date_out("PeoBis")};
}

PersonRows PersonRows::qualifications(const Dialect& d) {
    return {"Qnd716Qzp", "QzpPnr", "QzpQfk, " + d.date_out("QzpVon") + ", " + d.date_out("QzpBis")};
}

std::string HeldQualification::condition(const Dialect& d, std::string_view pnr,
                                         std::string_view day_first, std::string_view day_second,
                                         std::string_view qfk) {
    return "QzpPnr = " + std::string(pnr) + " and " +
           ValidOn::condition(d, "QzpVon", "QzpBis", day_first, day_second) +
           " and QzpQfk = " + std::string(qfk);
}

std::string PersonDayRequirements::kind_condition(std::string_view plg, std::string_view esa,
                                                  std::string_view ttp) {
    return "BssPlg = " + std::string(plg) + " and BssEsa = " + std::string(esa) +
           " and BssTtp = " + std::string(ttp);
}

std::string PersonDayRequirements::place_condition(const Dialect& d, std::string_view eso,
                                                   std::string_view pnr, std::string_view day_first,
                                                   std::string_view day_second) {
    // The text starts with " and" and so must follow another condition, such as kind_condition.
    // The cast gives the bare placeholder a type, as it stands in a select list without a column
    // to take one from.
    return " and BssEso in (select cast(" + std::string(eso) +
           " as varchar(5)) union all select PeoEso from Qnd711Peo where PeoPnr = " +
           std::string(pnr) + " and " +
           ValidOn::condition(d, "PeoVon", "PeoBis", day_first, day_second) + ")";
}

std::string PersonDayRequirements::order(const Dialect& d) {
    return " order by " + d.binary_order("BssEso") + ", BssVon, BssAsw";
}

std::vector<std::string> PersonDayRequirements::places(std::string_view eso,
                                                       const std::vector<PlaceRow>* held,
                                                       std::string_view day) {
    std::vector<std::string> places;
    // An empty place is dropped, as it would bind as NULL and match nothing. Duplicates may stay:
    // place "A" with valid kept places "A" and "B" gives A, A, B, and takes() only asks whether a
    // place occurs.
    if (!eso.empty()) places.emplace_back(eso);
    if (held != nullptr)
        for (const PlaceRow& h : *held)
            if (ValidOn::holds(h.start_at, h.end_at, h.end_at_null, day)) places.push_back(h.eso);
    return places;
}

// Checks the place alone; the rows must already be those of the plan group, kind and day type.
// Filtering them in their order keeps the statement's order.
bool PersonDayRequirements::takes(const Requirement& r, const std::vector<std::string>& places) {
    return std::find(places.begin(), places.end(), r.BssEso.view()) != places.end();
}

std::string DailyMessages::condition(const Dialect& d, std::string_view first,
                                     std::string_view last) {
    // Both ends of the period are included, as in in_period, and the code test is in parentheses
    // so that the caller can add the person's condition.
    return "TagTag >= " + d.date_in(first) + " and TagTag <= " + d.date_in(last) +
           " and (TagTgb is not null or TagHtv is not null or TagHtn is not null)";
}

}  // namespace staffomat::db
