/*
 * Turns the planning specs and loose arguments into column lists and hands them to
 * PlanBuilder::insert, one insert per call. Nothing is kept between calls; what they share is the
 * builder, so a caller that writes many rows can put PlanBuilder::begin and commit around the
 * calls. Days the row must have go straight through iso_day, while optional days and texts go
 * through two helpers that turn an empty string into NULL. The functions do not look up the keys
 * they are given, so rows that refer to each other agree only if the caller passes the same keys.
 */
#include "plan_data.hpp"

namespace staffomat::tools {

namespace {

// An empty text or day is stored as NULL.
Value text_or_null(const std::string& s) {
    // Value(s) with an empty s would carry an empty text, which is not NULL; the default Value
    // holds no text at all.
    return s.empty() ? Value() : Value(s);
}
// Used for the end of a period, where an empty day means open.
Value day_or_null(const std::string& s) {
    // The test comes before iso_day because an empty text has no day to convert. "20240131"
    // becomes '2024-01-31', "" becomes NULL.
    return s.empty() ? Value() : Value(iso_day(s));
}

// Appends the six check columns of one phase. With phase '1' and checks {1, 0, 0, 0, 0, 0} it adds
// PlgQu1 = 1 and PlgAr1 to PlgRe1 = 0. The position in the array picks the column, so the names
// must stay in the order that PlanGroupSpec gives for its checks.
void add_checks(Columns& c, const std::array<int, 6>& checks, char phase) {
    static const char* names[] = {"PlgQu", "PlgAr", "PlgRu", "PlgMe", "PlgAm", "PlgRe"};
    // The std::string is needed: a char added to a const char* would move the pointer instead of
    // appending the digit.
    for (int i = 0; i < 6; ++i) c.emplace_back(std::string(names[i]) + phase, checks[i]);
}

}  // namespace

// Builds the column list step by step, because its length depends on the table: the two
// optimisation columns are left out for a legacy one.
void add_plan_group(PlanBuilder& b, const PlanGroupSpec& s) {
    Columns c = {{"PlgPlg", s.plg},      {"PlgTxt", text_or_null(s.text)},
                 {"PlgKal", s.calendar}, {"PlgHzt", s.horizon_weeks},
                 {"PlgSta", 0},          {"PlgFts", 0}};
    add_checks(c, s.checks1, '1');
    add_checks(c, s.checks2, '2');
    // The spec has no third set of checks, so these six columns are written as 0.
    add_checks(c, {0, 0, 0, 0, 0, 0}, '3');
    // An insert that names a column the table lacks fails, so with legacy set opt and opl are
    // ignored.
    if (!s.legacy) {
        c.emplace_back("PlgOpt", s.opt);
        c.emplace_back("PlgOpl", s.opl);
    }
    b.insert("Qnd701Plg", c);
}

// The two keys are stored as given; of the texts, only the description turns into NULL when empty.
void add_place(PlanBuilder& b, const std::string& eso, const std::string& plg,
               const std::string& text) {
    b.insert("Qnd705Eso",
             {{"EsoEso", eso}, {"EsoPlg", plg}, {"EsoTxt", text_or_null(text)}, {"EsoSta", 0}});
}

// The row has no validity period. The limits azk and rzk are in hours, unlike the minutes used for
// times of day, and default to 10 and 11.
void add_assignment(PlanBuilder& b, const AssignmentSpec& s) {
    b.insert("Qnd712Pgz", {{"PgzPlg", s.plg},
                           {"PgzEso", s.eso},
                           {"PgzEsa", s.esa},
                           {"PgzTxt", text_or_null(s.text)},
                           {"PgzKst", text_or_null(s.kst)},
                           {"PgzAzk", s.azk},
                           {"PgzRzk", s.rzk},
                           {"PgzSta", 0}});
}

// The start day has no default and must be set. With from "20240101" and to left empty the row
// gets '2024-01-01' and NULL, a period without an end.
void add_person(PlanBuilder& b, const PersonSpec& s) {
    b.insert("Qnd710Pbv", {{"PbvPnr", s.pnr},
                           {"PbvGvo", iso_day(s.from)},
                           {"PbvGbi", day_or_null(s.to)},
                           {"PbvEso", s.eso},
                           {"PbvEsa", s.esa},
                           {"PbvZrm", s.zrm},
                           {"PbvAwp", s.awp},
                           {"PbvSst", text_or_null(s.sst)}});
}

// sol is a length in minutes, the four core time and flexitime fields are minutes after midnight:
// 480 is eight hours in the first and 08:00 in the others. Times left at their default are stored
// as 0, not as NULL.
void add_model(PlanBuilder& b, const ModelSpec& s) {
    b.insert("Qnd140Azv", {{"AzvNum", s.num},
                           {"AzvSol", s.sol},
                           {"AzvGvo", iso_day(s.from)},
                           {"AzvGbi", day_or_null(s.to)},
                           {"AzvKev", s.kev},
                           {"AzvKeb", s.keb},
                           {"AzvGlv", s.glv},
                           {"AzvGlb", s.glb},
                           {"AzvPsm", text_or_null(s.psm)}});
}

// psm is the key that ModelSpec::psm refers to. The times are minutes after midnight, so 720 to
// 750 is a break from 12:00 to 12:30.
void add_break(PlanBuilder& b, const std::string& psm, int from, int to) {
    b.insert("Qnd143Pse", {{"PseNum", psm}, {"PseVon", from}, {"PseBis", to}});
}

// All three keys are plain strings, so the compiler does not notice swapped arguments; the order
// is agr, azt, aze.
void add_replacement(PlanBuilder& b, const std::string& agr, const std::string& azt,
                     const std::string& aze) {
    b.insert("Qnd162Ers", {{"ErsAgr", agr}, {"ErsAzt", azt}, {"ErsAze", aze}});
}

// Covers a single day; a span of days takes one call per day. kst and agr become NULL when left
// out.
void add_working_day(PlanBuilder& b, const std::string& pnr, const std::string& day,
                     const std::string& azt, const std::string& kst, const std::string& agr) {
    b.insert("Qnd329Ztg", {{"ZtgPnr", pnr},
                           {"ZtgVon", iso_day(day)},
                           {"ZtgAzt", azt},
                           {"ZtgKst", text_or_null(kst)},
                           {"ZtgAgr", text_or_null(agr)}});
}

// BssMwt, BssVtg and BssKmw have no field in the spec and are fixed at 0. A start_at of 360 and an
// end_at of 840 describe a band from 06:00 to 14:00.
void add_requirement(PlanBuilder& b, const RequirementSpec& s) {
    b.insert("Qnd720Bss", {{"BssPlg", s.plg},
                           {"BssEso", s.eso},
                           {"BssEsa", s.esa},
                           {"BssTtp", s.ttp},
                           {"BssBsz", s.bsz},
                           {"BssVon", s.start_at},
                           {"BssBis", s.end_at},
                           {"BssTxt", text_or_null(s.text)},
                           {"BssSol", s.sol},
                           {"BssMin", s.min},
                           {"BssMax", s.max},
                           {"BssMwt", 0.0},
                           {"BssVtg", 0},
                           {"BssAtg", s.atg},
                           {"BssKgw", s.kgw},
                           {"BssKmw", 0},
                           {"BssAsw", s.asw}});
}

// Takes the spec of the requirement so that both rows carry the same group, place, kind, day type,
// start and staffing type. The required number comes from the parameter sol, not from s.sol: a
// spec with sol 2 and a call with 3 stores 3 for that day. End, minimum and maximum are not
// written here.
void add_day_requirement(PlanBuilder& b, const RequirementSpec& s, const std::string& day,
                         int sol) {
    b.insert("Qnd724Bsa", {{"BsaPlg", s.plg},
                           {"BsaEso", s.eso},
                           {"BsaEsa", s.esa},
                           {"BsaTtp", s.ttp},
                           {"BsaVon", s.start_at},
                           {"BsaAsw", s.asw},
                           {"BsaDtm", iso_day(day)},
                           {"BsaSol", sol}});
}

void add_employment(PlanBuilder& b, const std::string& pnr, const std::string& from,
                    const std::string& to) {
    b.insert("Qnd310Bsv",
             {{"BsvPnr", pnr}, {"BsvGvo", iso_day(from)}, {"BsvGbi", day_or_null(to)}});
}

// key is what PersonSpec::sst refers to. Without days the rate holds from 2000-01-01 with an open
// end.
void add_cost_rate(PlanBuilder& b, const std::string& key, double rate, const std::string& from,
                   const std::string& to) {
    b.insert("Qnd708Pss", {{"PssKss", key},
                           {"PssGvo", iso_day(from)},
                           {"PssGbi", day_or_null(to)},
                           {"PssWrt", rate}});
}

// The three codes are independent columns. For a morning code alone pass "" as whole, which leaves
// TagTgb and TagHtn NULL.
void add_daily_message(PlanBuilder& b, const std::string& pnr, const std::string& day,
                       const std::string& whole, const std::string& morning,
                       const std::string& afternoon) {
    b.insert("Qnd327Tag", {{"TagPnr", pnr},
                           {"TagTag", iso_day(day)},
                           {"TagTgb", text_or_null(whole)},
                           {"TagHtv", text_or_null(morning)},
                           {"TagHtn", text_or_null(afternoon)}});
}

// A person's qualification has a period, while the demand for it in require_qualification has
// none.
void add_qualification(PlanBuilder& b, const std::string& pnr, const std::string& qfk,
                       const std::string& from, const std::string& to) {
    b.insert(
        "Qnd716Qzp",
        {{"QzpPnr", pnr}, {"QzpQfk", qfk}, {"QzpVon", iso_day(from)}, {"QzpBis", day_or_null(to)}});
}

void require_qualification(PlanBuilder& b, const std::string& esa, const std::string& qfk) {
    b.insert("Qnd717Qea", {{"QeaEsa", esa}, {"QeaQfk", qfk}});
}

// Has a period of its own, apart from the place that add_person stores in PbvEso.
void add_person_place(PlanBuilder& b, const std::string& pnr, const std::string& eso,
                      const std::string& from, const std::string& to) {
    b.insert(
        "Qnd711Peo",
        {{"PeoPnr", pnr}, {"PeoEso", eso}, {"PeoVon", iso_day(from)}, {"PeoBis", day_or_null(to)}});
}

}  // namespace staffomat::tools
