/*
 * Turns the error rows, band sums and proposals of one ReportData into three HTML sections written
 * straight to a Page. Each section first groups or sorts its rows into maps and vectors of
 * pointers into ReportData, then walks them in key order, so the data must stay unchanged and
 * alive until the section is written. Errors are grouped by the same function for the list to act
 * on and for the detailed section, which is why the links of the first find their groups in the
 * second. An empty list gives a sentence instead of a table.
 */
#include "report_lists.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "plan_builder.hpp"
#include "report_html.hpp"

namespace staffomat::tools {

namespace {

using BandsByStart =
    std::map<std::tuple<std::string, std::string, std::string, int32_t>, const BandSum*>;

// Where an error row points to: the roster cell, the coverage cell or the unit.
std::string error_link(const ReportData& data, const ErrorRow& e, const BandsByStart& bands) {
    // The hundreds of the number choose the target: 1412 / 100 is 14, a matter of a person's day,
    // so it leads to the roster cell. Without a person, or with a day outside the period, the row
    // falls through to the link of its unit.
    const int level = e.fnr / 100;
    if ((level == 14 || level == 15) && !e.pnr.empty() && in_period(data, e.date))
        return roster_id(e.eso, e.esa, e.pnr, e.date);
    if (level == 16) {
        // The start time must match a band's start exactly. A row whose time starts no band of
        // that place, kind and day also falls back to the unit.
        const auto it = bands.find({e.eso, e.esa, e.date, e.ztv});
        if (it != bands.end()) return coverage_id(it->second->key);
    }
    // The unit link needs both place and kind. With either missing the result is empty, which
    // error_days takes as "write no link".
    if (!e.eso.empty() && !e.esa.empty()) return "cu-" + unit_token(e.eso, e.esa);
    return {};
}

// The rows of one cause of one person: an error number at a place and kind.
struct ErrorGroup {
    // Pointers into data.errors, not copies; group_errors puts them in order before handing them
    // out.
    std::vector<const ErrorRow*> rows;  // by day
};
using ErrorKey = std::tuple<std::string, std::string, std::string>;  // eso esa pnr

// Sorts the error rows into number, then place, kind and person. Both maps are ordered, so the
// sections list numbers ascending and the lines below each by place, kind and person without a
// further sort.
std::map<int32_t, std::map<ErrorKey, ErrorGroup>> group_errors(const ReportData& data) {
    std::map<int32_t, std::map<ErrorKey, ErrorGroup>> out;
    for (const ErrorRow& e : data.errors) out[e.fnr][{e.eso, e.esa, e.pnr}].rows.push_back(&e);
    for (auto& [number, groups] : out)
        for (auto& [key, g] : groups)
            std::sort(g.rows.begin(), g.rows.end(), [](const ErrorRow* a, const ErrorRow* b) {
                // The date must come first, because date_range takes the first and last dated row
                // as the ends of the range. Start time, kng and lfn only order the rows within a
                // day; rows without a day sort to the front.
                return std::tie(a->date, a->ztv, a->kng, a->lfn) <
                       std::tie(b->date, b->ztv, b->kng, b->lfn);
            });
    return out;
}

// Relies on the rows being sorted by date. Rows on 20240301 and 20240304 give "2024-03-01 –
// 2024-03-04", even if nothing happened in between; the separate count of days shows such gaps. A
// single day is written once, and a group with no dated row gives "no day".
std::string date_range(const ErrorGroup& g) {
    std::string first, last;
    for (const ErrorRow* e : g.rows) {
        if (e->date.empty()) continue;
        if (first.empty()) first = e->date;
        last = e->date;
    }
    if (first.empty()) return "no day";
    return first == last ? day_text(first) : day_text(first) + " – " + day_text(last);
}

// Writes the last cell of a line: a closed details element whose summary has the number of rows
// and the distinct runs, and whose body lists the rows in date order.
void error_days(Page& p, const ReportData& data, const ErrorGroup& g, const BandsByStart& bands) {
    // A set, so twenty rows of the same kng and user are named once in the summary.
    std::set<std::string> runs;
    for (const ErrorRow* e : g.rows)
        runs.insert(e->kng + (e->user.empty() ? "" : " by " + e->user));
    p.raw("<details><summary>").raw(counted(g.rows.size(), "row")).raw(" <small>");
    bool first_run = true;
    for (const std::string& r : runs) {
        p.raw(first_run ? "" : ", ").text(r);
        first_run = false;
    }
    p.raw("</small></summary>");
    bool first = true;
    for (const ErrorRow* e : g.rows) {
        p.raw(first ? "" : ", ");
        first = false;
        // The target goes into the href unescaped, which works because the id functions pass their
        // text parts through safe_token. The same emptiness test opens and closes the link, so the
        // tags stay paired.
        const std::string target = error_link(data, *e, bands);
        if (!target.empty()) p.raw("<a href=\"#").raw(target).raw("\">");
        p.text(e->date.empty() ? "no day" : day_text(e->date));
        // A band's or model's code names the time; the time stands for it otherwise.
        if (e->knz.empty() && (e->ztv != 0 || e->ztb != 0))
            p.raw(" ").raw(clock_text(e->ztv)).raw("–").raw(clock_text(e->ztb));
        if (!target.empty()) p.raw("</a>");
        if (!e->knz.empty()) p.raw(" ").text(e->knz);
    }
    p.raw("</details>");
}

// Writes one table line of six cells, in the order of the heads that error_section_group writes; a
// cell added here needs a head there.
void error_group_row(Page& p, const ReportData& data, int32_t number, const ErrorKey& key,
                     const ErrorGroup& g, const BandsByStart& bands) {
    const auto& [eso, esa, pnr] = key;
    // Sets, so repeated days and codes count once. Two rows on 1 March and one on 4 March give 2
    // days but data-rows 3.
    std::set<std::string> days, band_codes;
    for (const ErrorRow* e : g.rows) {
        if (!e->date.empty()) days.insert(e->date);
        if (!e->knz.empty()) band_codes.insert(e->knz);
    }
    p.raw("<tr data-fnr=\"")
        .num(number)
        .raw("\" data-rows=\"")
        .num(static_cast<long>(g.rows.size()));
    p.raw("\" data-eso=\"").text(eso).raw("\" data-person=\"").text(pnr).raw("\"><td>").text(pnr);
    p.raw("</td><td>").text(eso).raw(esa.empty() ? "" : " / ").text(esa).raw("</td><td>");
    bool first = true;
    for (const std::string& b : band_codes) {
        p.raw(first ? "" : ", ").text(b);
        first = false;
    }
    p.raw("</td><td>")
        .raw(date_range(g))
        .raw("</td><td class=\"n\">")
        .num(static_cast<long>(days.size()));
    p.raw("</td><td>");
    error_days(p, data, g, bands);
    p.raw("</td></tr>\n");
}

// Writes one error number as a collapsible block: the totals in the summary, the meaning and codes
// below it, then a line for each group.
void error_section_group(Page& p, const ReportData& data, int32_t number,
                         const std::map<ErrorKey, ErrorGroup>& groups, const BandsByStart& bands) {
    // The totals are collected anew over all groups instead of adding up the lines: a person with
    // this error at two places has two lines but is one person here, and a day shared by many
    // persons is one day.
    std::set<std::string> persons, days, band_codes;
    std::size_t rows = 0;
    for (const auto& [key, g] : groups) {
        rows += g.rows.size();
        for (const ErrorRow* e : g.rows) {
            if (!e->pnr.empty()) persons.insert(e->pnr);
            if (!e->date.empty()) days.insert(e->date);
            if (!e->knz.empty()) band_codes.insert(e->knz);
        }
    }
    const ErrorNumber* entry = error_entry(number);
    // This id is the target of the "#err-" links that errors_to_act_on writes; change both
    // together.
    p.raw("<details class=\"errgroup\" id=\"err-").num(number).raw("\" data-number=\"").num(number);
    // Up to 30 lines the block starts open; from 31 on it starts closed and shows its summary
    // alone.
    p.raw("\"").raw(groups.size() <= 30 ? " open" : "");
    p.raw("><summary><b>").num(number).raw("</b> ").text(error_name(number)).raw(" — ");
    p.raw(counted(rows, "row")).raw(", ").raw(counted(persons.size(), "person"));
    p.raw(", ").raw(counted(days.size(), "day"));
    // The entry is null for a number that is not in the table; error_name has its own wording for
    // that case, so the heading is filled either way.
    p.raw("</summary>\n<p>")
        .text(entry ? entry->meaning : "The planner does not write this number.");
    if (!band_codes.empty()) {
        p.raw(" Bands or models: ");
        bool first = true;
        for (const std::string& b : band_codes) {
            p.raw(first ? "" : ", ").text(b);
            first = false;
        }
        p.raw(".");
    }
    p.raw(
        "</p>\n<table class=\"list\"><thead><tr><th>Person</th><th>Place / kind</th><th>Band "
        "or model</th><th>Days from – to</th><th>Days</th><th>Rows, run and user (open for the "
        "days; a day leads to its cell)</th></tr></thead><tbody>\n");
    for (const auto& [key, g] : groups) error_group_row(p, data, number, key, g, bands);
    p.raw("</tbody></table></details>\n");
}

// Indexes the bands by place, kind, day and start for error_link. The band's type is not part of
// the key: where two bands differ in type alone, emplace keeps the one that comes first in
// data.sums, and the link leads there.
BandsByStart bands_by_start(const ReportData& data) {
    BandsByStart bands;
    for (const BandSum& s : data.sums)
        bands.emplace(std::make_tuple(s.key.eso, s.key.esa, s.key.date, s.key.szv), &s);
    return bands;
}

// The bands below their minimum, by place and kind and day.
void short_bands(Page& p, const ReportData& data) {
    std::vector<const BandSum*> shorts;
    // A sum over bands, not a number of different people: bands lacking one and two persons give
    // 3, even if one person could fill a place in both.
    long missing = 0;
    for (const BandSum& s : data.sums)
        if (below_minimum(s)) {
            shorts.push_back(&s);
            missing += persons_missing(s);
        }
    // The type is the last sort field, so bands with the same place, kind, day and start still
    // come in a fixed order.
    std::sort(shorts.begin(), shorts.end(), [](const BandSum* a, const BandSum* b) {
        return std::tie(a->key.eso, a->key.esa, a->key.date, a->key.szv, a->key.asw) <
               std::tie(b->key.eso, b->key.esa, b->key.date, b->key.szv, b->key.asw);
    });
    p.raw("<h3>Bands below their minimum</h3>\n");
    if (shorts.empty()) {
        p.raw("<p class=\"empty\" data-empty=\"short\">Every band has at least its minimum.</p>\n");
        return;
    }
    p.raw("<p>").raw(counted(shorts.size(), "band")).raw(shorts.size() == 1 ? " lacks " : " lack ");
    p.raw(counted(static_cast<std::size_t>(missing), "person"));
    p.raw(
        " to reach their minimum even with the open proposals (the ▼▼ cells of the grids; "
        "persons staffed on an absence day do not count).</p>\n<table class=\"list\"><thead><tr>"
        "<th>Place / kind</th><th>Day</th><th>Band</th><th>Counted</th><th>Proposals in / out"
        "</th><th>Minimum</th><th>Persons missing</th></tr></thead><tbody>\n");
    for (const BandSum* s : shorts) {
        const BandKey& k = s->key;
        // One id serves as the row's data-short mark and as its link target; it is built by the
        // same coverage_id as the other links to bands.
        const std::string id = coverage_id(k);
        p.raw("<tr data-short=\"").raw(id).raw("\" data-eso=\"").text(k.eso);
        p.raw("\"><td>").text(k.eso).raw(" / ").text(k.esa).raw("</td><td>").text(day_text(k.date));
        p.raw("</td><td><a href=\"#").raw(id).raw("\">").text(band_text(s->bsz, k.szv, s->szb));
        // The counted staffing leaves the proposals out, and the next cell shows them, so a reader
        // can check the last column: minimum 5, counted 3, +1 / −0 leaves 1 person missing.
        p.raw(" type ").num(k.asw).raw("</a></td><td class=\"n\">").num(effective_staffing(*s));
        p.raw("</td><td class=\"n\">+").num(s->entering).raw(" / −").num(s->leaving);
        p.raw("</td><td class=\"n\">").num(s->min).raw("</td><td class=\"n\" data-missing>");
        p.num(persons_missing(*s)).raw("</td></tr>\n");
    }
    p.raw("</tbody></table>\n");
}

// The error numbers with their counts, each leading to its group below.
void errors_to_act_on(Page& p, const ReportData& data) {
    p.raw("<h3>Errors to act on</h3>\n");
    if (data.errors.empty()) {
        p.raw("<p class=\"empty\">No error rows in this period.</p>\n");
        return;
    }
    p.raw("<ul class=\"act\">\n");
    // Groups the rows just as write_errors does, so the number of groups named here equals the
    // number of lines in the block it links to.
    for (const auto& [number, groups] : group_errors(data)) {
        std::size_t rows = 0;
        for (const auto& [key, g] : groups) rows += g.rows.size();
        p.raw("<li data-act=\"").num(number).raw("\"><a href=\"#err-").num(number).raw("\"><b>");
        p.num(number).raw("</b> ").text(error_name(number)).raw("</a>: ");
        p.raw(counted(rows, "row")).raw(" in ").raw(counted(groups.size(), "group"));
        p.raw(" (person, place and kind)</li>\n");
    }
    p.raw("</ul>\n");
}

}  // namespace

// Both parts are always written, each with its own sentence when there is nothing to report. The
// error links work only if write_errors writes to the same page.
void write_needs_action(Page& p, const ReportData& data) {
    p.raw("<section id=\"action\"><h2>Needs action</h2>\n");
    short_bands(p, data);
    errors_to_act_on(p, data);
    p.raw("</section>\n");
}

void write_errors(Page& p, const ReportData& data) {
    p.raw("<section id=\"errors\"><h2>Errors</h2>\n");
    // The early return has to close the section itself, since the closing tag at the end is
    // skipped.
    if (data.errors.empty()) {
        p.raw(
            "<p class=\"empty\" data-empty=\"errors\">No error rows in this period.</p>\n"
            "</section>\n");
        return;
    }
    p.raw(
        "<p class=\"legend\">Per error number, one line per person and place and kind, with "
        "the bands or models, the first and last day and the number of days; open a line for "
        "its days.</p>\n");
    // Built once and shared by all groups, so that each error row costs a lookup and not a walk
    // through every band.
    const BandsByStart bands = bands_by_start(data);
    for (const auto& [number, groups] : group_errors(data))
        error_section_group(p, data, number, groups, bands);
    p.raw("</section>\n");
}

namespace {

// Shows the factor as planned and the factor with the open proposals. Without a band sum the cell
// holds a dash, which keeps the columns of the line aligned.
void factor_cell(Page& p, const BandSum* s) {
    if (s == nullptr) {
        p.raw("<td>–</td>");
        return;
    }
    // Each factor gets its own class and sign, so a move that lifts a band from −120 % to −20 % is
    // seen to leave the "below the minimum" class.
    const FactorClass before = factor_class(factor_as_planned(*s));
    const FactorClass after = factor_class(s->fkt);
    p.raw("<td><span class=\"")
        .raw(before.level)
        .raw("\">")
        .raw(before.sign)
        .num(factor_as_planned(*s));
    p.raw(" %</span> → <span class=\"").raw(after.level).raw("\">").raw(after.sign).num(s->fkt);
    p.raw(" %</span></td>");
}

// The wording comes from the proposal's own fields and only the link from the band sum, so a band
// without a sum is still named, just not linked. Empty eso and esa leave out the place and kind.
void band_cell(Page& p, const std::string& eso, const std::string& esa, const std::string& bsz,
               int32_t start_at, int32_t end_at, int32_t asw, const BandSum* s) {
    p.raw("<td>");
    if (s) p.raw("<a href=\"#").raw(coverage_id(s->key)).raw("\">");
    // A band of the same place and kind as the line's first names only itself.
    if (!eso.empty() || !esa.empty()) p.text(eso).raw(" / ").text(esa).raw(" ");
    p.text(band_text(bsz, start_at, end_at)).raw(" type ").num(asw);
    if (s) p.raw("</a>");
    p.raw("</td>");
}

// The proposals of one day from one band to another: both bands' factors
// are the same for all of them, the persons differ.
struct ProposalGroup {
    // The first proposal in data order, kept for the codes and end times that are not part of the
    // group key. It is set before the sort, so it need not be the front of the vector.
    const Proposal* first = nullptr;
    std::vector<const Proposal*> proposals;
};

// The key is the day, the band left (eso, esa, szv, asw) and the band entered (oso, osa, osv,
// osw). Because both halves are full BandKeys, write_proposals can look up the band sums with them
// directly.
std::map<std::tuple<std::string, BandKey, BandKey>, ProposalGroup> group_proposals(
    const ReportData& data) {
    std::map<std::tuple<std::string, BandKey, BandKey>, ProposalGroup> groups;
    for (const Proposal& pr : data.proposals) {
        ProposalGroup& g = groups[{pr.date,
                                   {pr.eso, pr.esa, pr.date, pr.szv, pr.asw},
                                   {pr.oso, pr.osa, pr.date, pr.osv, pr.osw}}];
        if (!g.first) g.first = &pr;
        g.proposals.push_back(&pr);
    }
    for (auto& [key, g] : groups)
        std::sort(g.proposals.begin(), g.proposals.end(), [](const Proposal* a, const Proposal* b) {
            // The person leads, and the proposal's key settles the order when one person has
            // several proposals in the group.
            return std::tie(a->pnr, a->key) < std::tie(b->pnr, b->key);
        });
    return groups;
}

using StaffingsOfDay = std::map<std::pair<std::string, std::string>, std::vector<const Staffing*>>;

// The active plan rows of each person and day.
StaffingsOfDay staffings_of_day(const ReportData& data) {
    // Inactive rows are dropped here, so staffings_around needs no test of its own. Within a day
    // the rows keep their order from data.staffings.
    StaffingsOfDay out;
    for (const Staffing& s : data.staffings)
        if (s.active) out[{s.pnr, s.date}].push_back(&s);
    return out;
}

// An overlap or a rest time is judged against the person's staffings from
// the day before to the day after, as the day would be after the move: they
// are named by day, and the one the move leaves, which no check counts,
// says so.
void staffings_around(Page& p, const Proposal& pr, const StaffingsOfDay& days) {
    const struct {
        std::string date;
        const char* label;
    } around[] = {{add_days(pr.date, -1), "the day before: "},
                  {pr.date, "that day: "},
                  {add_days(pr.date, 1), "the day after: "}};
    // Tells whether the opening span and bracket have been written. They come with the first day
    // that has staffings, so a person with none around the move gets no empty brackets.
    bool any = false;
    for (const auto& a : around) {
        const auto it = days.find({pr.pnr, a.date});
        if (it == days.end()) continue;
        p.raw(any ? "; " : " <span class=\"day\">(").raw(a.label);
        bool first = true;
        for (const Staffing* s : it->second) {
            p.raw(first ? "" : ", ").text(band_text(s->bsz, s->szv, s->szb)).raw(" ").text(s->eso);
            p.raw("/").text(s->esa);
            // The day has to match as well, because the person may work the same band on the day
            // before or after, and the move does not leave that one.
            if (a.date == pr.date && s->eso == pr.eso && s->esa == pr.esa && s->szv == pr.szv &&
                s->asw == pr.asw)
                p.raw(", which the move leaves");
            first = false;
        }
        any = true;
    }
    if (any) p.raw(")</span>");
}

// The persons by their check result, those that fit first; a flagged
// result says which rule fails and why.
void proposal_persons(Page& p, const ProposalGroup& g, const StaffingsOfDay& days) {
    // Ordered by number, so 0, the result that fits, comes before the error numbers. Within a
    // result the persons keep the order group_proposals gave them.
    std::map<int32_t, std::vector<const Proposal*>> by_check;
    for (const Proposal* pr : g.proposals) by_check[pr->fnr].push_back(pr);
    p.raw("<td class=\"who\">");
    for (const auto& [fnr, proposals] : by_check) {
        const ProposalCheck check = proposal_check(fnr);
        p.raw("<div class=\"chk ").raw(fnr == 0 ? "ok" : "bad").raw("\" data-check=\"").num(fnr);
        p.raw("\"><b>").raw(fnr == 0 ? "✓ " : "✗ ");
        if (fnr != 0) p.num(fnr).raw(" ");
        p.text(check.rule).raw(":</b> ");
        bool first = true;
        for (const Proposal* pr : proposals) {
            p.raw(first ? "" : ", ").raw("<span data-pnr=\"").text(pr->pnr).raw("\">");
            p.text(pr->pnr).raw("</span>");
            // These two checks compare the band with other staffings of the person, so only they
            // are explained by the neighbouring days.
            if (fnr == ERR_OVERLAP || fnr == ERR_REST_TIME) staffings_around(p, *pr, days);
            first = false;
        }
        if (fnr != 0) p.raw("<small>").text(check.why).raw("</small>");
        p.raw("</div>");
    }
    p.raw("</td>");
}

// How many proposals fit and how many a check flags, by rule.
void proposal_tally(Page& p, const ReportData& data) {
    std::map<int32_t, std::size_t> by_check;
    for (const Proposal& pr : data.proposals) ++by_check[pr.fnr];
    // Asks count first, so that a period where nothing fits gives 0 without adding an entry to the
    // map.
    const std::size_t clean = by_check.count(0) ? by_check[0] : 0;
    p.raw("<p data-count=\"proposals-clean\" data-clean=\"").num(static_cast<long>(clean));
    // Clean counts a part of the proposals, so the unsigned difference cannot wrap: 7 proposals
    // with 4 that fit leave 3 flagged.
    p.raw("\" data-flagged=\"").num(static_cast<long>(data.proposals.size() - clean)).raw("\">");
    p.raw(counted(data.proposals.size(), "proposal")).raw(": ").num(static_cast<long>(clean));
    p.raw(" fit");
    for (const auto& [fnr, n] : by_check) {
        if (fnr == 0) continue;
        p.raw(", ").num(static_cast<long>(n)).raw(" flagged ").num(fnr).raw(" ");
        p.text(proposal_check(fnr).rule);
    }
    p.raw(".</p>\n");
}

}  // namespace

void write_proposals(Page& p, const ReportData& data) {
    p.raw("<section id=\"proposals\"><h2>Proposals</h2>\n");
    if (data.proposals.empty()) {
        p.raw(
            "<p class=\"empty\" data-empty=\"proposals\">No open proposals in this period."
            "</p>\n</section>\n");
        return;
    }
    // Keyed by the full BandKey with its type, unlike bands_by_start, because a proposal names the
    // exact band on both sides.
    std::map<BandKey, const BandSum*> sums;
    for (const BandSum& s : data.sums) sums.emplace(s.key, &s);
    const StaffingsOfDay days = staffings_of_day(data);
    // Gives null for a band without a sum; band_cell and factor_cell both accept that.
    const auto find = [&](const BandKey& k) {
        const auto it = sums.find(k);
        return it == sums.end() ? nullptr : it->second;
    };
    proposal_tally(p, data);
    p.raw(
        "<p class=\"legend\">Each line: the persons proposed on a day to move from one band "
        "to another, by the result of the move's checks: ✓ fits (no check failed), or ✗ the "
        "number and rule of the failed check and why (of several failed checks the last in "
        "the order working-time frame, qualification, working-time limit, rest time, "
        "overlap); “only proposals that fit” above hides the others. Factors as planned → "
        "with every open proposal counted. A factor is the "
        "staffing's deviation in percent: 0 exact; −1 to −99 % short of the requirement by "
        "that share; −100 % and below under the minimum (−100 less the share of the minimum "
        "missing); above 0 over-staffed, above 100 % over the maximum. Signs as in the "
        "coverage grids.</p>\n"
        "<table class=\"list\"><thead><tr><th>Day</th><th>From band (over-staffed)</th>"
        "<th>Factor</th><th>To band (under-staffed)</th><th>Factor</th><th>Persons by the result "
        "of their checks</th>"
        "</tr></thead><tbody>\n");
    for (const auto& [key, g] : group_proposals(data)) {
        const Proposal& pr = *g.first;
        const auto& [day, from_key, to_key] = key;
        const BandSum* from = find(from_key);
        const BandSum* to = find(to_key);
        const long clean = std::count_if(g.proposals.begin(), g.proposals.end(),
                                         [](const Proposal* x) { return x->clean(); });
        p.raw("<tr data-proposals=\"").num(static_cast<long>(g.proposals.size()));
        p.raw("\" data-clean=\"").num(clean);
        p.raw("\" data-eso=\"").text(pr.eso);
        // Written only when the move changes the place. Each piece closes the quote of the
        // attribute before it, so the row tag stays well formed with or without this one, but the
        // order of the pieces matters.
        if (pr.oso != pr.eso) p.raw("\" data-oso=\"").text(pr.oso);
        p.raw("\"><td>");
        p.text(day_text(day)).raw("</td>");
        band_cell(p, pr.eso, pr.esa, pr.bsz, pr.szv, pr.szb, pr.asw, from);
        factor_cell(p, from);
        // Within the same place and kind the target is passed without them, and band_cell then
        // names only the band.
        const bool same_unit = pr.oso == pr.eso && pr.osa == pr.esa;
        band_cell(p, same_unit ? "" : pr.oso, same_unit ? "" : pr.osa, pr.osz, pr.osv, pr.osb,
                  pr.osw, to);
        factor_cell(p, to);
        proposal_persons(p, g, days);
        p.raw("</tr>\n");
    }
    p.raw("</tbody></table>\n</section>\n");
}

}  // namespace staffomat::tools
