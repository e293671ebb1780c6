/*
 * Supplies what the sections of the report share: texts for error numbers and check results, ids
 * for cells, the frame of a day grid and the staffing arithmetic. The id functions are the one
 * source for anchors and links, so a change to their format must stay in one place. A grid is
 * written by taking a block from day_blocks, calling open_grid, writing the rows and calling
 * close_grid.
 */
#include "report_page.hpp"

#include <algorithm>

#include "report_html.hpp"

namespace staffomat::tools {

namespace {

// Indexed by weekday with Monday as 1; entry 0 is the blank that day_heads uses for a value
// outside 1 to 7.
constexpr const char* weekday_names[] = {"", "Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};

}  // namespace

// Gives a pointer into the error_numbers table, or null for a number it lacks; callers must test
// for that.
const ErrorNumber* error_entry(int32_t number) {
    for (const ErrorNumber& e : error_numbers)
        if (e.number == number) return &e;
    return nullptr;
}

std::string error_name(int32_t number) {
    const ErrorNumber* e = error_entry(number);
    return e ? e->name : "not a number this planner writes";
}

// Looks in its own table first, since a number can mean something else for a move than for a
// person-day. A number not listed still gets a text, built from error_name.
ProposalCheck proposal_check(int32_t fnr) {
    // In a proposal 1412 is the working-time frame check of the move, not the
    // empty working time it means on a person-day.
    static const struct {
        int32_t number;
        const char* rule;
        const char* why;
    } checks[] = {
        {0, "fits",
         "No check failed: the proposed band lies within the person's working time of the day, "
         "and the rules the plan group checks in the optimisation pass."},
        {ERR_EMPTY_WORKING_TIME, "outside the working time",
         "The proposed band does not fit the person's working time of the day, nor any of its "
         "replacement models."},
        {ERR_OUTSIDE_WORKING_TIME, "only partly in the working time",
         "The proposed band lies only partly within the person's working time of the day."},
        {ERR_NO_WORKING_DAY, "working time unknown",
         "The person's working time of the day could not be read."},
        {ERR_QUALIFICATION, "qualification missing",
         "The person holds none of the qualifications the proposed kind of deployment requires."},
        {ERR_WORKING_TIME_LIMIT, "working-time limit",
         "With the proposed band the person's working minutes of the day exceed the daily "
         "limit of the place and kind."},
        {ERR_REST_TIME, "rest time",
         "The proposed band leaves less than the minimum rest time to a staffing of the person "
         "before or after it."},
        {ERR_OVERLAP, "overlap", "The proposed band overlaps another staffing of the person."},
    };
    for (const auto& c : checks)
        if (c.number == fnr) return {c.rule, c.why};
    return {"error " + std::to_string(fnr),
            "A check failed with number " + std::to_string(fnr) + ": " + error_name(fnr) + "."};
}

// A band without a code shows "?": an empty code from 360 to 840 gives "? 06:00–14:00".
std::string band_text(const std::string& bsz, int32_t szv, int32_t szb) {
    return (bsz.empty() ? "?" : bsz) + " " + clock_text(szv) + "–" + clock_text(szb);
}

// Each part is made safe on its own and then joined; the roster, coverage and unit ids all build
// on this.
std::string unit_token(const std::string& eso, const std::string& esa) {
    return safe_token(eso) + "-" + safe_token(esa);
}
std::string roster_id(const std::string& eso, const std::string& esa, const std::string& pnr,
                      const std::string& date) {
    // Days come from the database too: a text column of a foreign database
    // may hold anything, and an id is written without escaping.
    return "r-" + unit_token(eso, esa) + "-" + safe_token(pnr) + "-" + safe_token(date);
}
// Start and type are part of the id, since a place and kind can have several bands on one day. A
// band starting at 360 with type 1 ends in "-360-1".
std::string coverage_id(const BandKey& k) {
    return "c-" + unit_token(k.eso, k.esa) + "-" + safe_token(k.date) + "-" +
           std::to_string(k.szv) + "-" + std::to_string(k.asw);
}

// Comparing text works as comparing dates because yyyymmdd has a fixed width with the year first.
// Both ends belong to the period; an empty date does not.
bool in_period(const ReportData& data, const std::string& date) {
    return !date.empty() && date >= data.from && date <= data.to;
}

// Only for nouns that take a plain s: "0 rows", "1 row", "2 rows".
std::string counted(std::size_t n, const char* noun) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

// Cuts the days into blocks of 28, with last one past the end: 60 days give 0–28, 28–56 and 56–60.
std::vector<DayBlock> day_blocks(const ReportData& data) {
    constexpr std::size_t per_block = 28;
    std::vector<DayBlock> out;
    for (std::size_t i = 0; i < data.days.size(); i += per_block)
        out.push_back({i, std::min(data.days.size(), i + per_block)});
    // Without days there is still one empty block, so a loop over the blocks runs once.
    if (out.empty()) out.push_back({0, 0});
    return out;
}

namespace {

// The columns of the days, weekends and holidays marked on the whole column.
void day_columns(Page& p, const ReportData& data, DayBlock block, int label_columns) {
    p.raw("<colgroup><col span=\"").num(label_columns).raw("\">");
    for (std::size_t i = block.first; i < block.last; ++i) {
        const ReportDay& d = data.days[i];
        // A holiday on a weekend is marked as a holiday; day_heads decides the same way, so column
        // and head agree.
        p.raw(d.holiday ? "<col class=\"ho\">" : d.weekend ? "<col class=\"we\">" : "<col>");
    }
    p.raw("</colgroup>\n");
}

void day_heads(Page& p, const ReportData& data, DayBlock block) {
    for (std::size_t i = block.first; i < block.last; ++i) {
        const ReportDay& d = data.days[i];
        p.raw("<th class=\"d")
            .raw(d.holiday   ? " ho"
                 : d.weekend ? " we"
                             : "")
            .raw("\" data-date=\"");
        p.raw(d.date).raw("\" title=\"").text(day_text(d.date));
        if (!d.day_type.empty()) p.raw(", day type ").text(d.day_type);
        if (d.holiday) p.raw(", holiday");
        p.raw("\">").raw(weekday_names[d.weekday >= 1 && d.weekday <= 7 ? d.weekday : 0]);
        // Characters 6 and 7 of yyyymmdd are the day of the month: 20240315 shows 15.
        p.raw("<br>").raw(d.date.substr(6, 2)).raw("</th>");
    }
}

}  // namespace

// The label heads are written as markup, unescaped, and must fill exactly label_columns columns,
// or the day columns shift against their marks.
void open_grid(Page& p, const ReportData& data, const ReportUnit& u, const char* cls,
               DayBlock block, std::string_view label_heads, int label_columns) {
    // The date range is shown only when the block is a part of the period. The first test keeps an
    // empty block from reading days that do not exist.
    if (block.last > block.first && data.days.size() > block.last - block.first)
        p.raw("<p class=\"block\">")
            .text(day_text(data.days[block.first].date))
            .raw(" – ")
            .text(day_text(data.days[block.last - 1].date))
            .raw("</p>\n");
    p.raw("<div class=\"scroll\"><table class=\"grid ").raw(cls).raw("\" data-eso=\"").text(u.eso);
    p.raw("\" data-esa=\"").text(u.esa).raw("\">\n");
    day_columns(p, data, block, label_columns);
    p.raw("<thead><tr>").raw(label_heads);
    day_heads(p, data, block);
    p.raw("</tr></thead>\n<tbody>\n");
}

// Closes the body, table and scroll box that open_grid left open.
void close_grid(Page& p) {
    p.raw("</tbody></table></div>\n");
}

// Only the smaller of htv and htn is taken off: ist 6, htg 1, htv 2 and htn 1 give 4.
int32_t effective_staffing(const BandSum& s) {
    return s.ist - s.htg - std::min(s.htv, s.htn);
}

// −100 itself counts as below the minimum, −99 does not.
bool below_minimum(const BandSum& s) {
    return s.fkt <= -100;
}

// Positive when persons are missing: minimum 5, staffing 3, one entering and none leaving give 1.
// A band above its minimum gives a negative number, so short_bands asks below_minimum first.
int32_t persons_missing(const BandSum& s) {
    return s.min - (effective_staffing(s) + s.entering - s.leaving);
}

std::string unit_title(const ReportUnit& u) {
    return u.eso + (u.place_text.empty() ? "" : " " + u.place_text) + " · " + u.esa +
           (u.kind_text.empty() ? "" : " " + u.kind_text);
}

}  // namespace staffomat::tools
