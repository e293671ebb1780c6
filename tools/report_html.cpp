#include "report_html.hpp"

#include <fmt/format.h>
#include <nettle/base64.h>
#include <nettle/sha2.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "html_text.hpp"
#include "plan/besetzsum.hpp"
#include "plan/error_numbers.hpp"
#include "report_assets.hpp"

namespace staffomat::tools {

namespace {

constexpr const char* weekday_names[] = {"", "Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};

// The page under construction: raw markup and escaped values.
struct Page {
    std::string out;
    Page& raw(std::string_view s) {
        out.append(s);
        return *this;
    }
    Page& text(std::string_view s) {
        append_escaped(out, s);
        return *this;
    }
    Page& num(long n) {
        out += std::to_string(n);
        return *this;
    }
};

const ErrorNumber* error_entry(int32_t number) {
    for (const ErrorNumber& e : error_numbers)
        if (e.number == number) return &e;
    return nullptr;
}

std::string error_name(int32_t number) {
    const ErrorNumber* e = error_entry(number);
    return e ? e->name : "not a number this planner writes";
}

std::string band_text(const std::string& bsz, int32_t szv, int32_t szb) {
    return (bsz.empty() ? "?" : bsz) + " " + clock_text(szv) + "–" + clock_text(szb);
}

std::string unit_token(const std::string& eso, const std::string& esa) {
    return safe_token(eso) + "-" + safe_token(esa);
}
std::string roster_id(const std::string& eso, const std::string& esa, const std::string& pnr,
                      const std::string& date) {
    return "r-" + unit_token(eso, esa) + "-" + safe_token(pnr) + "-" + date;
}
std::string coverage_id(const BandKey& k) {
    return "c-" + unit_token(k.eso, k.esa) + "-" + k.date + "-" + std::to_string(k.szv) + "-" +
           std::to_string(k.asw);
}

bool in_period(const ReportData& data, const std::string& date) {
    return !date.empty() && date >= data.from && date <= data.to;
}

// ---- the head and the header -------------------------------------------------

void head(Page& p, const ReportData& data) {
    p.raw("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n");
    p.raw("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src ")
        .raw(csp_hash(report_style()))
        .raw("; script-src ")
        .raw(csp_hash(report_script()))
        .raw("; img-src data:; base-uri 'none'; form-action 'none'\">\n");
    p.raw("<meta name=\"viewport\" content=\"width=device-width\">\n<title>Plan report ")
        .text(data.group.plg)
        .raw(" ")
        .text(day_text(data.from))
        .raw(" – ")
        .text(day_text(data.to))
        .raw("</title>\n<style>")
        .raw(report_style())
        .raw("</style>\n</head>\n");
}

void fact(Page& p, const char* term, const std::string& value, const char* key) {
    p.raw("<dt>")
        .raw(term)
        .raw("</dt><dd data-fact=\"")
        .raw(key)
        .raw("\">")
        .text(value)
        .raw("</dd>\n");
}

std::string by_whom(const std::string& stamp, const std::string& user, const char* none) {
    if (stamp.empty()) return none;
    return stamp_text(stamp) + (user.empty() ? "" : " by " + user);
}

std::string optimise_text(const ReportGroup& g) {
    if (!g.has_optimise_columns) return "not recorded (older database without PlgOpt, PlgOpl)";
    static const char* levels[] = {"none", "plan group", "place", "place and kind"};
    const std::string level = g.level >= 1 && g.level <= 3 ? levels[g.level] : "none";
    return std::string(g.optimise == 1 ? "yes" : "no") + ", level " + std::to_string(g.level) +
           " (" + level + ")";
}

void facts(Page& p, const ReportData& data, const std::string& written_at) {
    const ReportGroup& g = data.group;
    p.raw("<dl class=\"facts\">\n");
    fact(p, "Plan group", g.plg + (g.text.empty() ? "" : " – " + g.text), "plan-group");
    fact(p, "Period",
         day_text(data.from) + " – " + day_text(data.to) + " (" + std::to_string(data.days.size()) +
             " days)",
         "period");
    if (!data.place.empty()) fact(p, "Place", data.place, "place");
    fact(p, "Last planned", by_whom(g.planned, g.planner, "never"), "planned");
    fact(p, "Last optimised", by_whom(g.optimised, g.optimiser, "no trace in this period"),
         "optimised");
    if (!g.run_user.empty())
        fact(p, "Work mark", "a run of " + g.run_user + " started " + stamp_text(g.run_start),
             "mark");
    else
        fact(p, "Last run started", by_whom(g.run_start, "", "never"), "run-start");
    fact(p, "Automatic optimisation", optimise_text(g), "optimise");
    fact(p, "Created", by_whom(g.created, g.creator, "unknown"), "created");
    fact(p, "Report written", written_at, "written");
    p.raw("</dl>\n");
}

struct ClassCounts {
    long under = 0, exact = 0, over = 0;
    void add(int32_t fkt) { (fkt < 0 ? under : fkt > 0 ? over : exact) += 1; }
    long total() const { return under + exact + over; }
};

void count_cell(Page& p, const char* label, const char* key, long n) {
    p.raw("<tr><th>")
        .raw(label)
        .raw("</th><td data-count=\"")
        .raw(key)
        .raw("\">")
        .num(n)
        .raw("</td></tr>\n");
}

void counts(Page& p, const ReportData& data) {
    ClassCounts c;
    for (const BandSum& s : data.sums) c.add(s.fkt);
    long active = 0, plang = 0;
    for (const Staffing& s : data.staffings) active += s.active ? 1 : 0;
    for (const ErrorRow& e : data.errors) plang += e.kng == "PLANG" ? 1 : 0;
    p.raw("<table class=\"counts\">\n");
    count_cell(p, "Plan rows", "plan-rows", data.plan_rows);
    count_cell(p, "&nbsp;&nbsp;of them active", "active-rows", active);
    count_cell(p, "Staffing sums", "sums", c.total());
    count_cell(p, "&nbsp;&nbsp;under-staffed ▼", "under", c.under);
    count_cell(p, "&nbsp;&nbsp;exactly staffed =", "exact", c.exact);
    count_cell(p, "&nbsp;&nbsp;over-staffed ▲", "over", c.over);
    count_cell(p, "Error rows", "errors", static_cast<long>(data.errors.size()));
    count_cell(p, "&nbsp;&nbsp;of planning (PLANG)", "errors-plang", plang);
    count_cell(p, "&nbsp;&nbsp;of optimisation (PLANO)", "errors-plano",
               static_cast<long>(data.errors.size()) - plang);
    count_cell(p, "Open proposals", "proposals", static_cast<long>(data.proposals.size()));
    p.raw("</table>\n");
}

// Stacked bars per day: under-, exactly and over-staffed bands.
void day_chart(Page& p, const ReportData& data) {
    std::map<std::string, ClassCounts> per_day;
    long most = 1;
    for (const BandSum& s : data.sums) per_day[s.key.date].add(s.fkt);
    for (const auto& [day, c] : per_day) most = std::max(most, c.total());
    const int bar = 16, height = 90;
    const int width = static_cast<int>(data.days.size()) * bar + 4;
    p.raw(fmt::format(
        "<svg class=\"chart\" width=\"{}\" height=\"{}\" viewBox=\"0 0 {} {}\" role=\"img\" "
        "aria-label=\"staffing sums by class per day\"><defs><pattern id=\"stripes\" "
        "width=\"5\" height=\"5\" patternUnits=\"userSpaceOnUse\" "
        "patternTransform=\"rotate(45)\"><rect width=\"5\" height=\"5\" fill=\"#fc8d59\"/><line "
        "x1=\"0\" y1=\"0\" x2=\"0\" y2=\"5\" stroke=\"#333\" "
        "stroke-width=\"2\"/></pattern><pattern "
        "id=\"dots\" width=\"5\" height=\"5\" patternUnits=\"userSpaceOnUse\"><rect width=\"5\" "
        "height=\"5\" fill=\"#6baed6\"/><circle cx=\"2.5\" cy=\"2.5\" r=\"1\" "
        "fill=\"#123\"/></pattern></defs>\n",
        width, height + 14, width, height + 14));
    int x = 2;
    for (const ReportDay& d : data.days) {
        const ClassCounts c = per_day[d.date];
        double y = height;
        const std::array<std::pair<long, const char*>, 3> parts{
            {{c.under, "url(#stripes)"}, {c.exact, "#74c476"}, {c.over, "url(#dots)"}}};
        p.raw("<g><title>")
            .text(day_text(d.date))
            .raw(fmt::format(": {} under, {} exact, {} over</title>", c.under, c.exact, c.over));
        for (const auto& [n, fill] : parts) {
            const double h = static_cast<double>(n) * height / static_cast<double>(most);
            y -= h;
            if (n > 0)
                p.raw(
                    fmt::format("<rect x=\"{}\" y=\"{:.1f}\" width=\"{}\" height=\"{:.1f}\" "
                                "fill=\"{}\"/>",
                                x, y, bar - 3, h, fill));
        }
        p.raw(fmt::format("<text x=\"{}\" y=\"{}\" font-size=\"8\">{}</text></g>\n", x, height + 10,
                          d.date.substr(6, 2)));
        x += bar;
    }
    p.raw("</svg>\n");
}

void header(Page& p, const ReportData& data, const std::string& written_at) {
    p.raw("<header id=\"summary\"><h1>Plan report ").text(data.group.plg);
    if (!data.group.text.empty()) p.raw(" – ").text(data.group.text);
    p.raw("</h1>\n<div class=\"top\">\n");
    facts(p, data, written_at);
    counts(p, data);
    if (!data.sums.empty()) day_chart(p, data);
    p.raw("</div>\n</header>\n");
}

void navigation(Page& p, const ReportData& data) {
    p.raw(
        "<nav><a href=\"#summary\">Summary</a><a href=\"#coverage\">Coverage</a>"
        "<a href=\"#roster\">Roster</a><a href=\"#errors\">Errors</a>"
        "<a href=\"#proposals\">Proposals</a><span id=\"tools\" class=\"hide\">"
        "<label>Place <select id=\"place-filter\"><option value=\"\">all</option>");
    std::set<std::string> places;
    for (const ReportUnit& u : data.units) places.insert(u.eso);
    for (const std::string& eso : places)
        p.raw("<option value=\"").text(eso).raw("\">").text(eso).raw("</option>");
    p.raw(
        "</select></label><label>Person <input id=\"person-filter\" type=\"search\" "
        "size=\"10\"></label><button id=\"errors-toggle\" type=\"button\">open/close all "
        "errors</button></span></nav>\n");
}

// ---- grids -----------------------------------------------------------------

// The columns of the days, weekends and holidays marked on the whole column.
void day_columns(Page& p, const ReportData& data, int label_columns) {
    p.raw("<colgroup><col span=\"").num(label_columns).raw("\">");
    for (const ReportDay& d : data.days)
        p.raw(d.holiday ? "<col class=\"ho\">" : d.weekend ? "<col class=\"we\">" : "<col>");
    p.raw("</colgroup>\n");
}

void day_heads(Page& p, const ReportData& data) {
    for (const ReportDay& d : data.days) {
        p.raw("<th class=\"d")
            .raw(d.holiday   ? " ho"
                 : d.weekend ? " we"
                             : "")
            .raw("\" data-date=\"");
        p.raw(d.date).raw("\" title=\"").text(day_text(d.date));
        if (!d.day_type.empty()) p.raw(", day type ").text(d.day_type);
        if (d.holiday) p.raw(", holiday");
        p.raw("\">").raw(weekday_names[d.weekday >= 1 && d.weekday <= 7 ? d.weekday : 0]);
        p.raw("<br>").raw(d.date.substr(6, 2)).raw("</th>");
    }
}

std::string unit_title(const ReportUnit& u) {
    return u.eso + (u.place_text.empty() ? "" : " " + u.place_text) + " · " + u.esa +
           (u.kind_text.empty() ? "" : " " + u.kind_text);
}

// ---- coverage --------------------------------------------------------------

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

void coverage(Page& p, const ReportData& data) {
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

// ---- roster ----------------------------------------------------------------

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

void roster(Page& p, const ReportData& data) {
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

// ---- errors ----------------------------------------------------------------

// Where an error row points to: the roster cell, the coverage cell or the unit.
std::string error_link(const ReportData& data, const ErrorRow& e,
                       const std::map<std::tuple<std::string, std::string, std::string, int32_t>,
                                      const BandSum*>& bands) {
    const int level = e.fnr / 100;
    if ((level == 14 || level == 15) && !e.pnr.empty() && in_period(data, e.date))
        return roster_id(e.eso, e.esa, e.pnr, e.date);
    if (level == 16) {
        const auto it = bands.find({e.eso, e.esa, e.date, e.ztv});
        if (it != bands.end()) return coverage_id(it->second->key);
    }
    if (!e.eso.empty() && !e.esa.empty()) return "cu-" + unit_token(e.eso, e.esa);
    return {};
}

void error_row(Page& p, const ReportData& data, const ErrorRow& e,
               const std::map<std::tuple<std::string, std::string, std::string, int32_t>,
                              const BandSum*>& bands) {
    p.raw("<tr data-fnr=\"").num(e.fnr).raw("\"><td>").text(e.kng).raw("</td><td>").text(e.pnr);
    p.raw("</td><td>").text(e.eso).raw(e.esa.empty() ? "" : " / ").text(e.esa).raw("</td><td>");
    p.text(day_text(e.date)).raw("</td><td>").text(e.knz).raw("</td><td>");
    if (e.ztv != 0 || e.ztb != 0) p.raw(clock_text(e.ztv)).raw("–").raw(clock_text(e.ztb));
    p.raw("</td><td>").text(e.user).raw("</td><td>");
    const std::string target = error_link(data, e, bands);
    if (!target.empty()) p.raw("<a href=\"#").raw(target).raw("\">show</a>");
    p.raw("</td></tr>\n");
}

std::string counted(std::size_t n, const char* noun) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

void error_group(Page& p, const ReportData& data, int32_t number,
                 const std::vector<const ErrorRow*>& rows,
                 const std::map<std::tuple<std::string, std::string, std::string, int32_t>,
                                const BandSum*>& bands) {
    std::set<std::string> persons, days, band_codes;
    for (const ErrorRow* e : rows) {
        if (!e->pnr.empty()) persons.insert(e->pnr);
        if (!e->date.empty()) days.insert(e->date);
        if (!e->knz.empty()) band_codes.insert(e->knz);
    }
    const ErrorNumber* entry = error_entry(number);
    p.raw("<details class=\"errgroup\" data-number=\"")
        .num(number)
        .raw("\"")
        .raw(rows.size() <= 30 ? " open" : "");
    p.raw("><summary><b>").num(number).raw("</b> ").text(error_name(number)).raw(" — ");
    p.raw(counted(rows.size(), "row")).raw(", ").raw(counted(persons.size(), "person"));
    p.raw(", ").raw(counted(days.size(), "day"));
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
        "</p>\n<table class=\"list\"><thead><tr><th>Run</th><th>Person</th><th>Place / kind"
        "</th><th>Day</th><th>Band or model</th><th>Time</th><th>User</th><th>Cell</th></tr>"
        "</thead><tbody>\n");
    for (const ErrorRow* e : rows) error_row(p, data, *e, bands);
    p.raw("</tbody></table></details>\n");
}

void errors(Page& p, const ReportData& data) {
    p.raw("<section id=\"errors\"><h2>Errors</h2>\n");
    if (data.errors.empty()) {
        p.raw(
            "<p class=\"empty\" data-empty=\"errors\">No error rows in this period.</p>\n"
            "</section>\n");
        return;
    }
    std::map<int32_t, std::vector<const ErrorRow*>> groups;
    for (const ErrorRow& e : data.errors) groups[e.fnr].push_back(&e);
    for (auto& [number, rows] : groups)
        std::sort(rows.begin(), rows.end(), [](const ErrorRow* a, const ErrorRow* b) {
            return std::tie(a->eso, a->esa, a->pnr, a->date, a->ztv, a->kng, a->lfn) <
                   std::tie(b->eso, b->esa, b->pnr, b->date, b->ztv, b->kng, b->lfn);
        });
    std::map<std::tuple<std::string, std::string, std::string, int32_t>, const BandSum*> bands;
    for (const BandSum& s : data.sums)
        bands.emplace(std::make_tuple(s.key.eso, s.key.esa, s.key.date, s.key.szv), &s);
    for (const auto& [number, rows] : groups) error_group(p, data, number, rows, bands);
    p.raw("</section>\n");
}

// ---- proposals -------------------------------------------------------------

void factor_cell(Page& p, const BandSum* s) {
    if (s == nullptr) {
        p.raw("<td>–</td>");
        return;
    }
    const FactorClass before = factor_class(factor_as_planned(*s));
    const FactorClass after = factor_class(s->fkt);
    p.raw("<td><span class=\"")
        .raw(before.level)
        .raw("\">")
        .raw(before.sign)
        .num(factor_as_planned(*s));
    p.raw("</span> → <span class=\"").raw(after.level).raw("\">").raw(after.sign).num(s->fkt);
    p.raw("</span></td>");
}

void band_cell(Page& p, const std::string& eso, const std::string& esa, const std::string& bsz,
               int32_t von, int32_t bis, int32_t asw, const BandSum* s) {
    p.raw("<td>");
    if (s) p.raw("<a href=\"#").raw(coverage_id(s->key)).raw("\">");
    p.text(eso).raw(" / ").text(esa).raw(" ").text(band_text(bsz, von, bis)).raw(" type ").num(asw);
    if (s) p.raw("</a>");
    p.raw("</td>");
}

// The proposals of one day from one band to another: both bands' factors
// are the same for all of them, the persons differ.
struct ProposalGroup {
    const Proposal* first = nullptr;
    std::vector<const Proposal*> proposals;
};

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
            return std::tie(a->pnr, a->key) < std::tie(b->pnr, b->key);
        });
    return groups;
}

void proposal_persons(Page& p, const ProposalGroup& g) {
    p.raw("<td>");
    bool first = true;
    for (const Proposal* pr : g.proposals) {
        p.raw(first ? "" : ", ").raw("<span data-proposal=\"").text(pr->key).raw("\">");
        p.text(pr->pnr).raw("</span>");
        first = false;
    }
    p.raw("</td>");
}

void proposals(Page& p, const ReportData& data) {
    p.raw("<section id=\"proposals\"><h2>Proposals</h2>\n");
    if (data.proposals.empty()) {
        p.raw(
            "<p class=\"empty\" data-empty=\"proposals\">No open proposals in this period."
            "</p>\n</section>\n");
        return;
    }
    std::map<BandKey, const BandSum*> sums;
    for (const BandSum& s : data.sums) sums.emplace(s.key, &s);
    const auto find = [&](const BandKey& k) {
        const auto it = sums.find(k);
        return it == sums.end() ? nullptr : it->second;
    };
    p.raw(
        "<p class=\"legend\">Each line: the persons proposed on a day to move from one band "
        "to another; factors as planned → with every open proposal counted.</p>\n"
        "<table class=\"list\"><thead><tr><th>Day</th><th>From band (over-staffed)</th>"
        "<th>Factor</th><th>To band (under-staffed)</th><th>Factor</th><th>Persons</th>"
        "</tr></thead><tbody>\n");
    for (const auto& [key, g] : group_proposals(data)) {
        const Proposal& pr = *g.first;
        const auto& [day, from_key, to_key] = key;
        const BandSum* from = find(from_key);
        const BandSum* to = find(to_key);
        p.raw("<tr data-proposals=\"").num(static_cast<long>(g.proposals.size())).raw("\"><td>");
        p.text(day_text(day)).raw("</td>");
        band_cell(p, pr.eso, pr.esa, pr.bsz, pr.szv, pr.szb, pr.asw, from);
        factor_cell(p, from);
        band_cell(p, pr.oso, pr.osa, pr.osz, pr.osv, pr.osb, pr.osw, to);
        factor_cell(p, to);
        proposal_persons(p, g);
        p.raw("</tr>\n");
    }
    p.raw("</tbody></table>\n</section>\n");
}

}  // namespace

FactorClass factor_class(int32_t factor) {
    if (factor <= -100) return {"under", "u3", "▼▼"};
    if (factor <= -34) return {"under", "u2", "▼"};
    if (factor < 0) return {"under", "u1", "▽"};
    if (factor == 0) return {"exact", "e", "="};
    if (factor <= 100) return {"over", "o1", "△"};
    return {"over", "o2", "▲▲"};
}

std::string clock_text(int32_t minutes) {
    if (minutes < 0 || minutes > 1440) return std::to_string(minutes);
    return fmt::format("{:02}:{:02}", minutes / 60, minutes % 60);
}

std::string day_text(const std::string& d) {
    if (d.size() != 8) return d;
    return d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2);
}

std::string stamp_text(const std::string& s) {
    if (s.size() != 14) return s;
    return day_text(s.substr(0, 8)) + " " + s.substr(8, 2) + ":" + s.substr(10, 2) + ":" +
           s.substr(12, 2);
}

int32_t factor_as_planned(const BandSum& s) {
    // Bands of staffing type 3 and 4 get no factor.
    if (s.key.asw == 3 || s.key.asw == 4) return 0;
    BsmSatz bsm{};
    bsm.BsmSol = s.sol;
    bsm.BsmMin = s.min;
    bsm.BsmMax = s.max;
    bsm.BsmIst = s.ist;
    bsm.BsmHtg = s.htg;
    bsm.BsmHtv = s.htv;
    bsm.BsmHtn = s.htn;
    BsmFkt_Ermitteln(bsm);
    return bsm.BsmFkt;
}

std::string csp_hash(std::string_view text) {
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, text.size(), reinterpret_cast<const uint8_t*>(text.data()));
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&ctx, sizeof digest, digest);
    char encoded[BASE64_ENCODE_RAW_LENGTH(SHA256_DIGEST_SIZE) + 1] = {};
    base64_encode_raw(encoded, sizeof digest, digest);
    return std::string("'sha256-") + encoded + "'";
}

std::string render_report(const ReportData& data, const std::string& written_at) {
    Page p;
    p.out.reserve(1 << 20);
    head(p, data);
    p.raw("<body>\n");
    header(p, data, written_at);
    navigation(p, data);
    coverage(p, data);
    roster(p, data);
    errors(p, data);
    proposals(p, data);
    p.raw("<script>").raw(report_script()).raw("</script>\n</body></html>\n");
    return std::move(p.out);
}

}  // namespace staffomat::tools
