/*
 * Writes two sections of the report page, the staffing by band and day and the persons by day,
 * each as one grid per place and kind and per block of days. Each entry point first builds an
 * index from the flat vectors of ReportData, then walks units, day blocks, rows and days and looks
 * each cell up in it. The indexes hold pointers into data.sums and data.staffings, so the data
 * must stay alive and unchanged until the section is written. Page receives the markup strictly in
 * order, so a function that opens an element also has to close it on an early return.
 */
#include "report_grids.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "report_html.hpp"

namespace staffomat::tools {

namespace {

// A band row of a grid: band start and type, band end and code.
using BandRow = std::tuple<int32_t, int32_t, int32_t, std::string>;

// Points into data.sums and owns no sum. The BandRow key sorts the grid's lines by start, then
// type, end and letter, so two bands that differ only in their end or letter get separate lines.
struct CoverageIndex {
    // per unit, per band row: day -> sum
    std::map<std::pair<std::string, std::string>,
             std::map<BandRow, std::map<std::string, const BandSum*>>>
        bands;
    // The key has no staffing type, so bands of one place, kind and day that start at the same
    // minute share these errors.
    std::map<std::tuple<std::string, std::string, std::string, int32_t>, std::vector<int32_t>>
        errors;  // 16xx by place, kind, day, band start
};

// One pass over the sums and one over the errors, so that the cells need only map lookups. Should
// two sums share unit, band and day, the later one replaces the earlier.
CoverageIndex index_coverage(const ReportData& data) {
    CoverageIndex ix;
    for (const BandSum& s : data.sums)
        ix.bands[{s.key.eso, s.key.esa}][{s.key.szv, s.key.asw, s.szb, s.bsz}][s.key.date] = &s;
    // Integer division keeps 1600 to 1699: 1623 / 100 is 16, 1700 / 100 is 17. Repeated numbers
    // stay in the list, in the order of the error rows.
    for (const ErrorRow& e : data.errors)
        if (e.fnr / 100 == 16) ix.errors[{e.eso, e.esa, e.date, e.ztv}].push_back(e.fnr);
    return ix;
}

// The open proposals of one direction: "2✓" that fit, "1✗" flagged by a check.
void proposal_counts(Page& p, int32_t all, int32_t clean) {
    // clean is a part of all, not an addition to it: with all 3 and clean 2 this writes "2✓1✗". A
    // part that is zero writes nothing.
    if (clean > 0) p.num(clean).raw("✓");
    if (all > clean) p.num(all - clean).raw("✗");
}

// The cell's figures for the script, which makes the cell's title of them
// when the pointer first rests on it: titles written out would be the
// largest part of a big plan's page.
void coverage_cell(Page& p, const BandSum& s, const std::vector<int32_t>* errors) {
    // The colour and sign come from the stored factor, the absent count from the gap between the
    // persons staffed and those that count: with 5 staffed and 4 effective the cell shows 4 and
    // "⚑1".
    const FactorClass fc = factor_class(s.fkt);
    const int32_t absent = s.ist - effective_staffing(s);
    // The quote of the class value stays open here. Each attribute that follows begins by closing
    // the one before it, and the last is closed together with the tag, so an attribute added in
    // between has to follow the same pattern.
    p.raw("<td class=\"c ").raw(fc.level).raw(absent > 0 ? " ad" : "");
    if (s.leaving + s.entering > 0) {
        p.raw("\" data-leaving=\"").num(s.leaving).raw("\" data-entering=\"").num(s.entering);
        p.raw("\" data-leaving-clean=\"").num(s.leaving_clean);
        p.raw("\" data-entering-clean=\"").num(s.entering_clean);
    }
    p.raw("\" id=\"").raw(coverage_id(s.key)).raw("\" data-t=\"");
    // The eight figures carry no labels, so their order is all that tells them apart. Change it
    // only together with the script that reads data-t.
    p.raw(fmt::format("{} {} {} {} {} {} {} {}", s.ist, s.sol, s.min, s.max, s.fkt, s.htg, s.htv,
                      s.htn));
    if (errors) {
        p.raw("\" data-e=\"");
        for (std::size_t i = 0; i < errors->size(); ++i) p.raw(i ? " " : "").num((*errors)[i]);
    }
    p.raw("\">").raw(fc.sign).num(effective_staffing(s)).raw("/").num(s.sol);
    if (absent > 0) p.raw("<span class=\"af\">⚑").num(absent).raw("</span>");
    if (errors) p.raw("<b class=\"er\">!</b>");
    // The arrow stands after the leaving count and before the entering count. Two leaving that fit
    // and one entering that is flagged give "2✓→ →1✗".
    if (s.leaving + s.entering > 0) {
        p.raw("<small>");
        if (s.leaving > 0) {
            proposal_counts(p, s.leaving, s.leaving_clean);
            p.raw("→");
        }
        if (s.leaving > 0 && s.entering > 0) p.raw(" ");
        if (s.entering > 0) {
            p.raw("→");
            proposal_counts(p, s.entering, s.entering_clean);
        }
        p.raw("</small>");
    }
    p.raw("</td>");
}

// Writes one line of the block: the head cell with letter, times and type, then one cell per day
// from block.first up to but not including block.last. The data-band value joins start and type,
// so a band from minute 360 of type 1 gets "360-1".
void band_row(Page& p, const ReportData& data, DayBlock block, const BandRow& row,
              const std::map<std::string, const BandSum*>& days, const CoverageIndex& ix) {
    const auto& [szv, asw, szb, bsz] = row;
    p.raw("<tr data-band=\"").num(szv).raw("-").num(asw).raw("\"><th class=\"lab\">");
    p.text(bsz.empty() ? "?" : bsz).raw(" ").raw(clock_text(szv)).raw("–").raw(clock_text(szb));
    p.raw(" <small>").num(asw).raw("</small></th>");
    for (std::size_t i = block.first; i < block.last; ++i) {
        const auto it = days.find(data.days[i].date);
        // A day without a sum still needs its empty cell, or the later days would move one column
        // to the left.
        if (it == days.end()) {
            p.raw("<td></td>");
            continue;
        }
        const BandSum& s = *it->second;
        // The key is taken from the sum itself, in the order index_coverage used. Without a match
        // the cell gets a null pointer and writes neither data-e nor the error mark.
        const auto e = ix.errors.find({s.key.eso, s.key.esa, s.key.date, s.key.szv});
        coverage_cell(p, s, e == ix.errors.end() ? nullptr : &e->second);
    }
    p.raw("</tr>\n");
}

// Adds up the unit's bands for each day, with the persons that count rather than all staffed. A
// band without a sum on that day adds nothing, and a day without any sum shows 0/0.
void total_row(Page& p, const ReportData& data, DayBlock block,
               const std::map<BandRow, std::map<std::string, const BandSum*>>& bands) {
    p.raw("<tr class=\"tot\"><th class=\"lab\">Day total</th>");
    for (std::size_t i = block.first; i < block.last; ++i) {
        long ist = 0, sol = 0;
        // The classes are counted per band because the total can hide a gap: bands of 2/3 and 5/4
        // add up to 7/7, though one lacks a person and the other has one too many.
        ClassCounts c;
        for (const auto& [row, days] : bands) {
            const auto it = days.find(data.days[i].date);
            if (it == days.end()) continue;
            ist += effective_staffing(*it->second);
            sol += it->second->sol;
            c.add(it->second->fkt);
        }
        p.raw("<td title=\"")
            .raw(fmt::format("{} under-staffed, {} exact, {} over-staffed bands", c.under, c.exact,
                             c.over));
        p.raw("\">").num(ist).raw("/").num(sol).raw("</td>");
    }
    p.raw("</tr>\n");
}

// Writes the heading even when the unit has no sums, so each unit of the report appears. The early
// return below has to close the div itself.
void coverage_unit(Page& p, const ReportData& data, const ReportUnit& u, const CoverageIndex& ix) {
    p.raw("<div class=\"unit\" data-eso=\"")
        .text(u.eso)
        .raw("\" data-esa=\"")
        .text(u.esa)
        .raw("\">\n<h3 id=\"cu-");
    p.raw(unit_token(u.eso, u.esa)).raw("\">").text(unit_title(u)).raw("</h3>\n");
    const auto it = ix.bands.find({u.eso, u.esa});
    if (it == ix.bands.end()) {
        p.raw(
            "<p class=\"empty\">No staffing sums for this place and kind in the period.</p>\n"
            "</div>\n");
        return;
    }
    for (const DayBlock block : day_blocks(data)) {
        // The final 1 goes with the single head cell passed before it; the roster passes five head
        // cells and a 5.
        open_grid(p, data, u, "cov", block, "<th class=\"lab\">Band, time, type</th>", 1);
        for (const auto& [row, days] : it->second) band_row(p, data, block, row, days, ix);
        total_row(p, data, block, it->second);
        close_grid(p);
    }
    p.raw("</div>\n");
}

// The key of the band letters of the period: each letter with its times and
// staffing type, once per variant.
void band_key(Page& p, const ReportData& data) {
    // The set drops the repeats of a band over days and units and sorts by letter, then start, end
    // and type. A letter used with two different times is therefore listed twice, side by side.
    std::set<std::tuple<std::string, int32_t, int32_t, int32_t>> bands;
    for (const BandSum& s : data.sums) bands.insert({s.bsz, s.key.szv, s.szb, s.key.asw});
    // Plan rows are added to the sums because a person may be staffed on a band that has no sum,
    // and its letter needs a key too. Rows with status D hold no band and are left out.
    for (const Staffing& s : data.staffings)
        if (s.sts != "D") bands.insert({s.bsz, s.szv, s.szb, s.asw});
    p.raw("<span class=\"key\" data-key=\"bands\">Bands: ");
    // Also tells after the loop whether anything was written: still true means that there was no
    // band.
    bool first = true;
    for (const auto& [bsz, szv, szb, asw] : bands) {
        p.raw(first ? "" : ", ").raw("<b>").text(bsz.empty() ? "?" : bsz).raw("</b> ");
        p.raw(clock_text(szv)).raw("–").raw(clock_text(szb)).raw(" type ").num(asw);
        first = false;
    }
    if (first) p.raw("none in the period");
    p.raw(".</span>");
}

// The sample cells repeat by hand the classes and signs that factor_class returns, from u3 to o2.
// A change there has to be made here as well.
void legend(Page& p, const ReportData& data) {
    p.raw(
        "<p class=\"legend\">Rows: band letter, time and (small) staffing type. Cells: the "
        "sign of the staffing factor (open proposals counted), persons counted/required "
        "(<span class=\"af\">⚑1</span>: one more person is staffed but absent that day and does "
        "not count); hover "
        "for minimum, maximum, factor, day codes and errors; “2✓→” two open proposals that "
        "fit take persons out of the band, “→1✗” one that a check flags brings a person in "
        "(see Proposals for the rule); <b class=\"er\">!</b> an error row. <span class=\"c u3\">▼▼ "
        "below minimum</span><span class=\"c u2\">▼ under by a "
        "third or more</span><span class=\"c u1\">▽ slightly under</span><span class=\"c "
        "e\">= exact</span><span class=\"c o1\">△ over</span><span class=\"c o2\">▲▲ above "
        "maximum</span> Days: weekday and day of the month, weekends with a grey head, "
        "holidays with a yellow, underlined one. ");
    band_key(p, data);
    p.raw("</p>\n");
}

}  // namespace

// The legend needs sums to explain and gives way to a note when there are none. The units are
// written in either case, each with its own note.
void write_coverage(Page& p, const ReportData& data) {
    p.raw("<section id=\"coverage\"><h2>Coverage</h2>\n");
    if (data.sums.empty())
        p.raw(
            "<p class=\"empty\" data-empty=\"coverage\">No staffing sums for this plan group "
            "in this period: it has not been planned for these days.</p>\n");
    else
        legend(p, data);
    const CoverageIndex ix = index_coverage(data);
    for (const ReportUnit& u : data.units) coverage_unit(p, data, u, ix);
    if (data.units.empty())
        p.raw("<p class=\"empty\">The plan group has no places and kinds of deployment.</p>\n");
    p.raw("</section>\n");
}

namespace {

// What one person has on one day in one place and kind. Both sets drop repeats, so a code found in
// a daily message and again in a plan row is shown once.
struct RosterCell {
    std::vector<const Staffing*> rows;
    std::set<std::string> codes;
    bool whole_day = false;  // a whole-day code: the person is absent
    std::set<int32_t> errors;
};

// per unit: person -> day -> cell
using RosterIndex = std::map<std::pair<std::string, std::string>,
                             std::unordered_map<std::string, std::map<std::string, RosterCell>>>;

// Called several times for one cell, once per message or plan row, so it only adds. Taking a
// reference to exactly three strings makes sure that codes[0], the whole-day code, exists.
void add_codes(RosterCell& cell, const std::string (&codes)[3]) {
    for (const std::string& c : codes)
        if (!c.empty()) cell.codes.insert(c);
    // The OR keeps an absence found earlier when a later row has no whole-day code. Half-day codes
    // go into the set but never set this flag.
    cell.whole_day = cell.whole_day || !codes[0].empty();
}

// A shift: a plan row in a band (person-day rows hold no band).
bool is_shift(const Staffing* s) {
    return s->sts != "D";
}
// False for a cell without rows, such as one made by a message or an error, and for one that holds
// only person-day rows.
bool staffed(const RosterCell& c) {
    return std::any_of(c.rows.begin(), c.rows.end(), is_shift);
}
// An end that is not after the start lies on the next day: 1320 to 360 gives 360 + 1440 - 1320 =
// 480 minutes. Equal start and end count as a full day of 1440 minutes.
int32_t band_minutes(int32_t szv, int32_t szb) {
    return szb > szv ? szb - szv : szb + 1440 - szv;
}
// A night band runs past midnight.
bool night_band(int32_t szv, int32_t szb) {
    return szb < szv;
}

// Merges three sources into cells: daily messages, active plan rows and error rows. A cell comes
// into being when the first of them names its unit, person and day, so a missing cell means that
// there is nothing to show.
RosterIndex index_roster(const ReportData& data) {
    RosterIndex ix;
    std::unordered_map<std::string, std::vector<const DailyMessage*>> messages;
    // Grouped by person once, so that the loop over units and persons below need not scan all
    // messages for each of them.
    for (const DailyMessage& m : data.messages) messages[m.pnr].push_back(&m);
    for (const ReportUnit& u : data.units) {
        // Creates the unit's entry even when it has no persons or rows. roster_unit relies on this
        // when it calls at().
        auto& persons = ix[{u.eso, u.esa}];
        for (const std::string& pnr : u.persons) {
            auto& days = persons[pnr];
            const auto it = messages.find(pnr);
            if (it == messages.end()) continue;
            // A message names no place or kind, so its codes go to the person's day in each unit
            // that lists the person.
            for (const DailyMessage* m : it->second) add_codes(days[m->date], m->codes);
        }
    }
    for (const Staffing& s : data.staffings) {
        // Inactive rows add neither a letter nor a code, and no shift to the totals.
        if (!s.active) continue;
        RosterCell& cell = ix[{s.eso, s.esa}][s.pnr][s.date];
        cell.rows.push_back(&s);
        // Unlike a message's codes, those of a plan row reach only the row's own place and kind.
        add_codes(cell, s.codes);
    }
    // Error rows without a person have no line to appear on, and those outside the period have no
    // column.
    for (const ErrorRow& e : data.errors)
        if (!e.pnr.empty() && in_period(data, e.date))
            ix[{e.eso, e.esa}][e.pnr][e.date].errors.insert(e.fnr);
    return ix;
}

// What a cell's letters do not say; the names of its errors the script adds
// from the cell's numbers when the pointer first rests on it.
std::string roster_title(const RosterCell& c) {
    // The conflict comes first. Each later part puts "; " before itself only if something is
    // already there, so the title never starts with a separator.
    std::string t = c.whole_day && staffed(c) ? "staffed on an absence day" : "";
    for (const Staffing* s : c.rows) {
        t += (t.empty() ? "" : "; ") + band_text(s->bsz, s->szv, s->szb) + " type " +
             std::to_string(s->asw);
        if (s->sts == "U" || s->sts == "M") t += " (moved, " + s->sts + ")";
        if (s->sts == "D") t += " (person-day row)";
    }
    for (const std::string& code : c.codes) t += (t.empty() ? "" : "; ") + ("day code " + code);
    return t;
}

// Returns the whole attribute with its leading blank, ready to follow "<td". An error outranks the
// absence colour: a day with a code and an error gets "x" and not "ab", while a conflict keeps its
// "cf" beside the "x".
const char* roster_class(const RosterCell& c) {
    const bool conflict = c.whole_day && staffed(c);
    if (!c.errors.empty()) return conflict ? " class=\"x cf\"" : " class=\"x\"";
    if (conflict) return " class=\"cf\"";
    return c.codes.empty() ? "" : " class=\"ab\"";
}

// Only cells with errors get an id, which spares the other cells of a big plan the extra text. The
// numbers in data-e come from a set and are therefore ascending and without repeats.
void roster_cell(Page& p, const ReportUnit& u, const std::string& pnr, const std::string& date,
                 const RosterCell& c) {
    p.raw("<td").raw(roster_class(c));
    if (!c.errors.empty()) {
        p.raw(" id=\"").raw(roster_id(u.eso, u.esa, pnr, date)).raw("\" data-e=\"");
        bool first = true;
        for (const int32_t n : c.errors) {
            p.raw(first ? "" : " ").num(n);
            first = false;
        }
        p.raw("\"");
    }
    // A plain staffing explains itself through the coverage grid; the title
    // (the page's largest part on big plans) is kept for what needs words.
    const bool plain =
        c.codes.empty() && std::all_of(c.rows.begin(), c.rows.end(), [](const Staffing* s) {
            // A blank or empty status is an ordinary staffing. all_of is true for no rows, so a
            // cell that holds nothing but errors also counts as plain and gets no title here.
            return s->sts == " " || s->sts.empty();
        });
    if (!plain) p.raw(" title=\"").text(roster_title(c)).raw("\"");
    p.raw(">");
    // Sorts a copy, since the cell belongs to the shared index and is const here. The order of
    // rows with the same start is not fixed.
    std::vector<const Staffing*> rows = c.rows;
    std::sort(rows.begin(), rows.end(),
              [](const Staffing* a, const Staffing* b) { return a->szv < b->szv; });
    bool first = true;
    for (const Staffing* s : rows) {
        if (!first) p.raw(" ");
        first = false;
        if (s->sts == "D") {
            p.raw("<span class=\"ph\">·</span>");
        } else if (s->sts == "U" || s->sts == "M") {
            p.raw("<span class=\"mv\">").text(s->bsz).raw("</span>");
        } else {
            p.text(s->bsz.empty() ? "?" : s->bsz);
        }
    }
    if (c.whole_day && staffed(c)) p.raw("⚠");
    for (const std::string& code : c.codes) p.raw(" <span class=\"dc\">").text(code).raw("</span>");
    if (!c.errors.empty()) p.raw("<b class=\"er\">!</b>");
    p.raw("</td>");
}

// A person's figures over the whole period.
struct PersonTotals {
    // Minutes stay whole until they are printed, so adding them up brings no rounding. Weekend
    // days count days, not shifts.
    long shifts = 0, minutes = 0, nights = 0, weekend_days = 0;
};

// Walks the days of the report rather than the cells, so a cell dated outside the period adds
// nothing. The cells passed in belong to one unit, so a person listed in two units has separate
// figures in each.
PersonTotals person_totals(const ReportData& data, const std::map<std::string, RosterCell>& days) {
    PersonTotals t;
    for (const ReportDay& d : data.days) {
        const auto it = days.find(d.date);
        if (it == days.end() || !staffed(it->second)) continue;
        for (const Staffing* s : it->second.rows) {
            // A day can hold a person-day row beside a shift; only the shift counts.
            if (!is_shift(s)) continue;
            ++t.shifts;
            t.minutes += band_minutes(s->szv, s->szb);
            t.nights += night_band(s->szv, s->szb) ? 1 : 0;
        }
        // Outside the row loop on purpose: two shifts on one Saturday add 2 to the shifts but 1
        // here.
        t.weekend_days += d.weekend ? 1 : 0;
    }
    return t;
}

// Right-aligned by the style sheet (the second to fifth cells of a line).
void totals_cells(Page& p, const PersonTotals& t) {
    p.raw("<td>").num(t.shifts).raw("</td><td>");
    // The g format drops needless zeros: 480 minutes print as 8, 450 as 7.5.
    p.raw(fmt::format("{:g}", static_cast<double>(t.minutes) / 60.0)).raw("</td><td>");
    p.num(t.nights).raw("</td><td>").num(t.weekend_days).raw("</td>");
}

// Per day: the persons staffed, and those of them absent.
void count_row(Page& p, const ReportData& data, DayBlock block, const ReportUnit& u,
               const std::unordered_map<std::string, std::map<std::string, RosterCell>>& persons) {
    // The colspan covers the four cells of totals_cells, so that the counts stand under their
    // days.
    p.raw("<tr class=\"tot\"><th class=\"lab\">Staffed</th><td colspan=\"4\"></td>");
    for (std::size_t i = block.first; i < block.last; ++i) {
        long on = 0, absent = 0;
        // Goes through the unit's own list, the same one that makes the lines, so the counts match
        // the persons shown.
        for (const std::string& pnr : u.persons) {
            const auto it = persons.find(pnr);
            if (it == persons.end()) continue;
            const auto cell = it->second.find(data.days[i].date);
            if (cell == it->second.end()) continue;
            on += staffed(cell->second) ? 1 : 0;
            // Counts any code, also one for half a day, and does not ask for a shift. A person
            // staffed on an absence day is in both figures.
            absent += !cell->second.codes.empty() ? 1 : 0;
        }
        p.raw("<td data-staffed=\"").num(on).raw("\" title=\"");
        p.raw(fmt::format("{} staffed, {} with a day code", on, absent)).raw("\">").num(on);
        p.raw("</td>");
    }
    p.raw("</tr>\n");
}

// Five heads: the person and the four figures in the order totals_cells writes them. A new column
// also changes that function, the colspan in count_row and the 5 passed to open_grid.
constexpr std::string_view roster_heads =
    "<th class=\"lab\">Person</th><th title=\"shifts in the period\">Shifts</th>"
    "<th title=\"hours of the bands staffed (breaks included)\">Hours</th>"
    "<th title=\"night shifts (bands past midnight)\">Nights</th>"
    "<th title=\"Saturdays and Sundays with a shift\">Sa/Su</th>";

// Writes one person per line in the order of u.persons and repeats the persons in each day block.
// As in coverage_unit, the early return closes the div itself.
void roster_unit(Page& p, const ReportData& data, const ReportUnit& u, const RosterIndex& ix) {
    p.raw("<div class=\"unit\" data-eso=\"")
        .text(u.eso)
        .raw("\" data-esa=\"")
        .text(u.esa)
        .raw("\">\n<h3 id=\"ru-");
    p.raw(unit_token(u.eso, u.esa))
        .raw("\">")
        .text(unit_title(u))
        .raw(" (")
        .num(static_cast<long>(u.persons.size()));
    p.raw(" persons)</h3>\n");
    if (u.persons.empty()) {
        p.raw(
            "<p class=\"empty\">Nobody is assigned to this place and kind in the period."
            "</p>\n</div>\n");
        return;
    }
    // at() throws for an unknown unit; index_roster has made an entry for each unit in data.units.
    const auto& persons = ix.at({u.eso, u.esa});
    // Static, so that days_of can return a reference to it for a person without cells; a temporary
    // map would be gone by the time it is read.
    static const std::map<std::string, RosterCell> no_days;
    const auto days_of = [&](const std::string& pnr) -> const std::map<std::string, RosterCell>& {
        const auto it = persons.find(pnr);
        return it == persons.end() ? no_days : it->second;
    };
    // Worked out once before the blocks, because each block repeats the figures of the whole
    // period. totals[k] belongs to u.persons[k], so the two must keep the same order.
    std::vector<PersonTotals> totals;
    totals.reserve(u.persons.size());
    for (const std::string& pnr : u.persons) totals.push_back(person_totals(data, days_of(pnr)));
    for (const DayBlock block : day_blocks(data)) {
        open_grid(p, data, u, "roster", block, roster_heads, 5);
        for (std::size_t k = 0; k < u.persons.size(); ++k) {
            const std::string& pnr = u.persons[k];
            const auto& days = days_of(pnr);
            p.raw("<tr data-person=\"").text(pnr).raw("\"><th class=\"lab\">").text(pnr);
            p.raw("</th>");
            totals_cells(p, totals[k]);
            for (std::size_t i = block.first; i < block.last; ++i) {
                const auto cell = days.find(data.days[i].date);
                if (cell == days.end())
                    p.raw("<td></td>");
                else
                    roster_cell(p, u, pnr, data.days[i].date, cell->second);
            }
            p.raw("</tr>\n");
        }
        count_row(p, data, block, u, persons);
        close_grid(p);
    }
    p.raw("</div>\n");
}

}  // namespace

// The legend and the band key are written even without any staffing; band_key then says that there
// are none. The index is built once and serves all units.
void write_roster(Page& p, const ReportData& data) {
    p.raw(
        "<section id=\"roster\"><h2>Roster</h2>\n<p class=\"legend\">Cells: the letters of "
        "the bands a person is staffed on (<span class=\"mv\">dotted</span>: moved there, "
        "<span class=\"ph\">·</span>: a person-day row without a band); ");
    band_key(p, data);
    p.raw(
        " <span class=\"dc\">Day codes</span> of absences and daily messages: in the first "
        "place for the whole day (for example U, vacation), AM for the morning, PM for the "
        "afternoon; <span class=\"ab\">&nbsp;absent&nbsp;</span> a day with a code; "
        "<span class=\"cf\">&nbsp;F⚠ U&nbsp;</span> staffed on a whole-day absence (the band "
        "does not count the person); <b class=\"er\">!</b> and a red frame: an error row "
        "(hover for details). Shifts, hours (band times, breaks included), nights (bands past "
        "midnight) and Sa/Su (weekend days with a shift) count the whole period; the last "
        "row counts the persons staffed per day.</p>\n");
    const RosterIndex ix = index_roster(data);
    for (const ReportUnit& u : data.units) roster_unit(p, data, u, ix);
    if (data.units.empty())
        p.raw("<p class=\"empty\">The plan group has no places and kinds of deployment.</p>\n");
    p.raw("</section>\n");
}

}  // namespace staffomat::tools
