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

struct CoverageIndex {
    // per unit, per band row: day -> sum
    std::map<std::pair<std::string, std::string>,
             std::map<BandRow, std::map<std::string, const BandSum*>>>
        bands;
    std::map<std::tuple<std::string, std::string, std::string, int32_t>, std::vector<int32_t>>
        errors;  // 16xx by place, kind, day, band start
};

CoverageIndex index_coverage(const ReportData& data) {
    CoverageIndex ix;
    for (const BandSum& s : data.sums)
        ix.bands[{s.key.eso, s.key.esa}][{s.key.szv, s.key.asw, s.szb, s.bsz}][s.key.date] = &s;
    for (const ErrorRow& e : data.errors)
        if (e.fnr / 100 == 16) ix.errors[{e.eso, e.esa, e.date, e.ztv}].push_back(e.fnr);
    return ix;
}

std::string cell_title(const BandSum& s, const std::vector<int32_t>* errors) {
    std::string t =
        fmt::format("{} {}, type {}: actual {} of required {} (minimum {}, maximum {}); factor {}",
                    band_text(s.bsz, s.key.szv, s.szb), day_text(s.key.date), s.key.asw, s.ist,
                    s.sol, s.min, s.max, s.fkt);
    if (s.htg + s.htv + s.htn > 0)
        t +=
            fmt::format("; day codes: {} whole day, {} morning, {} afternoon", s.htg, s.htv, s.htn);
    if (s.leaving + s.entering > 0)
        t += fmt::format("; open proposals: {} leaving, {} entering", s.leaving, s.entering);
    if (errors)
        for (const int32_t n : *errors) t += fmt::format("; error {} {}", n, error_name(n));
    return t;
}

void coverage_cell(Page& p, const BandSum& s, const std::vector<int32_t>* errors) {
    const FactorClass fc = factor_class(s.fkt);
    p.raw("<td class=\"c ").raw(fc.level).raw("\" data-class=\"").raw(fc.name);
    p.raw("\" data-leaving=\"").num(s.leaving).raw("\" data-entering=\"").num(s.entering);
    p.raw("\" id=\"").raw(coverage_id(s.key)).raw("\" title=\"").text(cell_title(s, errors));
    p.raw("\">").raw(fc.sign).num(s.ist).raw("/").num(s.sol);
    if (errors) p.raw("<b class=\"er\">!</b>");
    if (s.leaving + s.entering > 0) {
        p.raw("<small>");
        if (s.leaving > 0) p.num(s.leaving).raw("→");
        if (s.leaving > 0 && s.entering > 0) p.raw(" ");
        if (s.entering > 0) p.raw("→").num(s.entering);
        p.raw("</small>");
    }
    p.raw("</td>");
}

void band_row(Page& p, const ReportData& data, const BandRow& row,
              const std::map<std::string, const BandSum*>& days, const CoverageIndex& ix) {
    const auto& [szv, asw, szb, bsz] = row;
    p.raw("<tr data-band=\"")
        .num(szv)
        .raw("-")
        .num(asw)
        .raw("\"><th>")
        .text(bsz.empty() ? "?" : bsz);
    p.raw("</th><td>").raw(clock_text(szv)).raw("–").raw(clock_text(szb)).raw("</td><td>");
    p.num(asw).raw("</td>");
    for (const ReportDay& d : data.days) {
        const auto it = days.find(d.date);
        if (it == days.end()) {
            p.raw("<td></td>");
            continue;
        }
        const BandSum& s = *it->second;
        const auto e = ix.errors.find({s.key.eso, s.key.esa, s.key.date, s.key.szv});
        coverage_cell(p, s, e == ix.errors.end() ? nullptr : &e->second);
    }
    p.raw("</tr>\n");
}

void total_row(Page& p, const ReportData& data,
               const std::map<BandRow, std::map<std::string, const BandSum*>>& bands) {
    p.raw("<tr class=\"tot\"><th colspan=\"3\">Day total: actual/required</th>");
    for (const ReportDay& d : data.days) {
        long ist = 0, sol = 0;
        ClassCounts c;
        for (const auto& [row, days] : bands) {
            const auto it = days.find(d.date);
            if (it == days.end()) continue;
            ist += it->second->ist;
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
    p.raw("<table class=\"grid cov\" data-eso=\"").text(u.eso).raw("\" data-esa=\"").text(u.esa);
    p.raw("\">\n");
    day_columns(p, data, 3);
    p.raw("<thead><tr><th>Band</th><th>Time</th><th>Type</th>");
    day_heads(p, data);
    p.raw("</tr></thead>\n<tbody>\n");
    for (const auto& [row, days] : it->second) band_row(p, data, row, days, ix);
    total_row(p, data, it->second);
    p.raw("</tbody></table>\n</div>\n");
}

void legend(Page& p) {
    p.raw(
        "<p class=\"legend\">Cells: the sign of the staffing factor (open proposals "
        "counted), actual/required; hover for minimum, maximum, factor, day codes and errors; “2→” "
        "two open proposals take persons out of the band, "
        "“→1” one brings a person in; <b class=\"er\">!</b> an error row. "
        "<span class=\"c u3\">▼▼ below minimum</span><span class=\"c u2\">▼ under</span>"
        "<span class=\"c u1\">▽ slightly under</span><span class=\"c e\">= exact</span>"
        "<span class=\"c o1\">△ over</span><span class=\"c o2\">▲▲ above maximum</span>"
        "Days: weekends with a grey head, holidays with a yellow, underlined one.</p>\n");
}

}  // namespace

void write_coverage(Page& p, const ReportData& data) {
    p.raw("<section id=\"coverage\"><h2>Coverage</h2>\n");
    if (data.sums.empty())
        p.raw(
            "<p class=\"empty\" data-empty=\"coverage\">No staffing sums for this plan group "
            "in this period: it has not been planned for these days.</p>\n");
    else
        legend(p);
    const CoverageIndex ix = index_coverage(data);
    for (const ReportUnit& u : data.units) coverage_unit(p, data, u, ix);
    if (data.units.empty())
        p.raw("<p class=\"empty\">The plan group has no places and kinds of deployment.</p>\n");
    p.raw("</section>\n");
}

namespace {

struct RosterCell {
    std::vector<const Staffing*> rows;
    std::set<std::string> codes;
    std::set<int32_t> errors;
};

// per unit: person -> day -> cell
using RosterIndex = std::map<std::pair<std::string, std::string>,
                             std::unordered_map<std::string, std::map<std::string, RosterCell>>>;

void add_codes(RosterCell& cell, const std::string (&codes)[3]) {
    for (const std::string& c : codes)
        if (!c.empty()) cell.codes.insert(c);
}

RosterIndex index_roster(const ReportData& data) {
    RosterIndex ix;
    std::unordered_map<std::string, std::vector<const DailyMessage*>> messages;
    for (const DailyMessage& m : data.messages) messages[m.pnr].push_back(&m);
    for (const ReportUnit& u : data.units) {
        auto& persons = ix[{u.eso, u.esa}];
        for (const std::string& pnr : u.persons) {
            auto& days = persons[pnr];
            const auto it = messages.find(pnr);
            if (it == messages.end()) continue;
            for (const DailyMessage* m : it->second) add_codes(days[m->date], m->codes);
        }
    }
    for (const Staffing& s : data.staffings) {
        if (!s.active) continue;
        RosterCell& cell = ix[{s.eso, s.esa}][s.pnr][s.date];
        cell.rows.push_back(&s);
        add_codes(cell, s.codes);
    }
    for (const ErrorRow& e : data.errors)
        if (!e.pnr.empty() && in_period(data, e.date))
            ix[{e.eso, e.esa}][e.pnr][e.date].errors.insert(e.fnr);
    return ix;
}

std::string roster_title(const std::string& pnr, const std::string& date, const RosterCell& c) {
    std::string t = pnr + ", " + day_text(date);
    for (const Staffing* s : c.rows) {
        t += "; " + band_text(s->bsz, s->szv, s->szb) + " type " + std::to_string(s->asw);
        if (s->sts == "U" || s->sts == "M") t += " (moved, " + s->sts + ")";
        if (s->sts == "D") t += " (person-day row)";
    }
    for (const std::string& code : c.codes) t += "; day code " + code;
    for (const int32_t n : c.errors) t += fmt::format("; error {} {}", n, error_name(n));
    return t;
}

void roster_cell(Page& p, const ReportUnit& u, const std::string& pnr, const std::string& date,
                 const RosterCell& c) {
    p.raw("<td");
    if (!c.errors.empty())
        p.raw(" class=\"x\" id=\"").raw(roster_id(u.eso, u.esa, pnr, date)).raw("\"");
    // A plain staffing explains itself through the coverage grid; the title
    // (the page's largest part on big plans) is kept for what needs words.
    const bool plain = c.errors.empty() && c.codes.empty() &&
                       std::all_of(c.rows.begin(), c.rows.end(), [](const Staffing* s) {
                           return s->sts == " " || s->sts.empty();
                       });
    if (!plain) p.raw(" title=\"").text(roster_title(pnr, date, c)).raw("\"");
    p.raw(">");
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
    for (const std::string& code : c.codes) p.raw(" <span class=\"ab\">").text(code).raw("</span>");
    if (!c.errors.empty()) p.raw("<b class=\"er\">!</b>");
    p.raw("</td>");
}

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
    p.raw("<table class=\"grid roster\" data-eso=\"").text(u.eso).raw("\" data-esa=\"").text(u.esa);
    p.raw("\">\n");
    day_columns(p, data, 1);
    p.raw("<thead><tr><th>Person</th>");
    day_heads(p, data);
    p.raw("</tr></thead>\n<tbody>\n");
    const auto& persons = ix.at({u.eso, u.esa});
    static const std::map<std::string, RosterCell> no_days;
    for (const std::string& pnr : u.persons) {
        const auto it = persons.find(pnr);
        const auto& days = it == persons.end() ? no_days : it->second;
        p.raw("<tr data-person=\"").text(pnr).raw("\"><th>").text(pnr).raw("</th>");
        for (const ReportDay& d : data.days) {
            const auto cell = days.find(d.date);
            if (cell == days.end())
                p.raw("<td></td>");
            else
                roster_cell(p, u, pnr, d.date, cell->second);
        }
        p.raw("</tr>\n");
    }
    p.raw("</tbody></table>\n</div>\n");
}

}  // namespace

void write_roster(Page& p, const ReportData& data) {
    p.raw(
        "<section id=\"roster\"><h2>Roster</h2>\n<p class=\"legend\">Cells: the bands a "
        "person is staffed on (<span class=\"mv\">dotted</span>: moved there), "
        "<span class=\"ab\">day codes</span> of absences and daily messages, "
        "<b class=\"er\">!</b> and a red frame: an error row (hover for details).</p>\n");
    const RosterIndex ix = index_roster(data);
    for (const ReportUnit& u : data.units) roster_unit(p, data, u, ix);
    if (data.units.empty())
        p.raw("<p class=\"empty\">The plan group has no places and kinds of deployment.</p>\n");
    p.raw("</section>\n");
}

}  // namespace staffomat::tools
