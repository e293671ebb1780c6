#include "report_lists.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "report_html.hpp"

namespace staffomat::tools {

namespace {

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

}  // namespace

void write_errors(Page& p, const ReportData& data) {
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

namespace {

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

}  // namespace

void write_proposals(Page& p, const ReportData& data) {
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

}  // namespace staffomat::tools
