/*
 * Builds the whole report as one HTML string that carries its own style and script, and holds the
 * small text and class helpers that other parts of the report use too. render_report sets the
 * order: head, summary with facts, counts and chart, navigation, then the sections written
 * elsewhere, and the script last. The content security policy in the head names the style and
 * script by hash, so the text hashed and the text written must be the same to the byte.
 */
#include "report_html.hpp"

#include <fmt/format.h>
#include <nettle/base64.h>
#include <nettle/sha2.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "plan/sums.hpp"
#include "report_assets.hpp"
#include "report_grids.hpp"
#include "report_lists.hpp"
#include "report_page.hpp"

namespace staffomat::tools {

namespace {

// The policy refuses everything it does not name: no outside files, and no inline style or script
// except the two hashed here. Style attributes and inline event handlers would be blocked as well,
// which is why the chart sets its colours with fill attributes. Even a line break added between
// the style tag and its text would change the hash, and the browser would drop the style.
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

// Only the value goes through text(); term and key are written raw and must be fixed strings of
// this program.
void fact(Page& p, const char* term, const std::string& value, const char* key) {
    p.raw("<dt>")
        .raw(term)
        .raw("</dt><dd data-fact=\"")
        .raw(key)
        .raw("\">")
        .text(value)
        .raw("</dd>\n");
}

// The stamp decides: without one the result is the fallback text, even if a user is named.
// "20240131081500" with user "ABC" gives "2024-01-31 08:15:00 by ABC".
std::string by_whom(const std::string& stamp, const std::string& user, const char* none) {
    if (stamp.empty()) return none;
    return stamp_text(stamp) + (user.empty() ? "" : " by " + user);
}

std::string optimise_text(const ReportGroup& g) {
    if (!g.has_optimise_columns) return "not recorded (older database without PlgOpt, PlgOpl)";
    static const char* levels[] = {"none", "plan group", "place", "place and kind"};
    // The range check guards the array index. An unknown level such as 7 reads "level 7 (none)",
    // so the stored number stays visible.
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
    // A user name here means that the mark of a run is still set. Without it only the start of the
    // last run is known, so by_whom gets an empty user.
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

// The label is written raw because the indented ones contain &nbsp;. The key gives each figure a
// fixed name that does not depend on the label's wording.
void count_cell(Page& p, const char* label, const char* key, long n) {
    p.raw("<tr><th>")
        .raw(label)
        .raw("</th><td data-count=\"")
        .raw(key)
        .raw("\">")
        .num(n)
        .raw("</td></tr>\n");
}

// Derives the figures from the same vectors the sections show, except the number of plan rows,
// which comes ready in the data.
void counts(Page& p, const ReportData& data) {
    ClassCounts c;
    for (const BandSum& s : data.sums) c.add(s.fkt);
    long active = 0, planning_errors = 0;
    for (const Staffing& s : data.staffings) active += s.active ? 1 : 0;
    for (const ErrorRow& e : data.errors) planning_errors += e.kng == "PLANG" ? 1 : 0;
    p.raw("<table class=\"counts\">\n");
    count_cell(p, "Plan rows", "plan-rows", data.plan_rows);
    count_cell(p, "&nbsp;&nbsp;of them active", "active-rows", active);
    count_cell(p, "Staffing sums", "sums", c.total());
    count_cell(p, "&nbsp;&nbsp;under-staffed ▼", "under", c.under);
    count_cell(p, "&nbsp;&nbsp;exactly staffed =", "exact", c.exact);
    count_cell(p, "&nbsp;&nbsp;over-staffed ▲", "over", c.over);
    count_cell(p, "Error rows", "errors", static_cast<long>(data.errors.size()));
    count_cell(p, "&nbsp;&nbsp;of planning (PLANG)", "errors-plang", planning_errors);
    // Taken as the difference, so the two kinds always add up to the error rows above.
    count_cell(p, "&nbsp;&nbsp;of optimisation (PLANO)", "errors-plano",
               static_cast<long>(data.errors.size()) - planning_errors);
    count_cell(p, "Open proposals", "proposals", static_cast<long>(data.proposals.size()));
    p.raw("</table>\n");
}

// Stacked bars per day: under-, exactly and over-staffed bands.
void day_chart(Page& p, const ReportData& data) {
    std::map<std::string, ClassCounts> per_day;
    // Starts at 1 because the bar heights are divided by it; with 0 a period without bands would
    // divide by zero.
    long most = 1;
    for (const BandSum& s : data.sums) per_day[s.key.date].add(s.fkt);
    for (const auto& [day, c] : per_day) most = std::max(most, c.total());
    const int bar = 16, height = 90;
    // Sixteen units per day: 31 days give 31 * 16 + 4 = 500, while 10 days would give 164 and are
    // raised to 300. The minimum leaves room for the key, whose last label starts at 205.
    const int width = std::max(300, static_cast<int>(data.days.size()) * bar + 4);
    p.raw(
         "<figure class=\"chart\"><figcaption>Bands per day by staffing (open proposals "
         "counted); the highest bar holds ")
        .num(most)
        .raw(" bands</figcaption>\n");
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
        width, height + 30, width, height + 30));
    int x = 2;
    for (const ReportDay& d : data.days) {
        // A day without sums gets a fresh entry with zero counts, so it keeps its place and its
        // label but has no bar.
        const ClassCounts c = per_day[d.date];
        // SVG counts y downwards, so the stack starts at the bottom and each part moves y up by
        // its height before it is drawn. With a highest bar of 10 and parts of 2, 5 and 3, the
        // heights are 18, 45 and 27 and y goes 72, 27, 0.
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
        // Shows the day of the month, "31" for "20240131". substr throws if the date has fewer
        // than six characters.
        p.raw(fmt::format("<text x=\"{}\" y=\"{}\" font-size=\"8\">{}</text></g>\n", x, height + 10,
                          d.date.substr(6, 2)));
        x += bar;
    }
    // The key, in the picture so that a copy of it keeps it.
    const std::array<std::pair<const char*, const char*>, 3> key{
        {{"url(#stripes)", "under-staffed"}, {"#74c476", "exact"}, {"url(#dots)", "over-staffed"}}};
    x = 2;
    for (const auto& [fill, label] : key) {
        p.raw(fmt::format(
            "<rect x=\"{}\" y=\"{}\" width=\"10\" height=\"10\" fill=\"{}\"/><text x=\"{}\" "
            "y=\"{}\" font-size=\"10\">{}</text>",
            x, height + 18, fill, x + 13, height + 27, label));
        x += 95;
    }
    p.raw("</svg></figure>\n");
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

// The links have to match the ids of the header and the sections, such as "summary", "coverage"
// and "roster".
void navigation(Page& p, const ReportData& data) {
    p.raw(
        "<nav><a href=\"#summary\">Summary</a><a href=\"#action\">Needs action</a>"
        "<a href=\"#coverage\">Coverage</a>"
        "<a href=\"#roster\">Roster</a><a href=\"#errors\">Errors</a>"
        "<a href=\"#proposals\">Proposals</a><span id=\"tools\" class=\"hide\">"
        "<label>Place <select id=\"place-filter\"><option value=\"\">all</option>");
    // A place with several kinds occurs in several units; the set lists it once and in sorted
    // order.
    std::set<std::string> places;
    for (const ReportUnit& u : data.units) places.insert(u.eso);
    for (const std::string& eso : places)
        p.raw("<option value=\"").text(eso).raw("\">").text(eso).raw("</option>");
    p.raw(
        "</select></label><label>Person <input id=\"person-filter\" type=\"search\" "
        "size=\"10\"></label><label><input id=\"clean-filter\" type=\"checkbox\"> only "
        "proposals that fit</label><button id=\"errors-toggle\" type=\"button\">open/close "
        "all errors</button></span></nav>\n");
}

}  // namespace

// The tests run from low to high and each relies on the ones before it, so their order matters.
// The limits belong to the outer class below zero and to the inner one above: -100 is u3, -34 is
// u2, -33 is u1, 100 is still o1 and 101 is o2.
FactorClass factor_class(int32_t factor) {
    if (factor <= -100) return {"under", "u3", "▼▼"};
    if (factor <= -34) return {"under", "u2", "▼"};
    if (factor < 0) return {"under", "u1", "▽"};
    if (factor == 0) return {"exact", "e", "="};
    if (factor <= 100) return {"over", "o1", "△"};
    return {"over", "o2", "▲▲"};
}

// 390 gives 06:30, and 1440 is allowed so that a band can end at 24:00. A value outside the day is
// printed as the plain number, which keeps it visible.
std::string clock_text(int32_t minutes) {
    if (minutes < 0 || minutes > 1440) return std::to_string(minutes);
    return fmt::format("{:02}:{:02}", minutes / 60, minutes % 60);
}

// Checks only the length: "20240131" becomes "2024-01-31", and text of any other length, the empty
// one included, comes back as it is.
std::string day_text(const std::string& d) {
    if (d.size() != 8) return d;
    return d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2);
}

std::string stamp_text(const std::string& s) {
    if (s.size() != 14) return s;
    return day_text(s.substr(0, 8)) + " " + s.substr(8, 2) + ":" + s.substr(10, 2) + ":" +
           s.substr(12, 2);
}

// Computes the factor anew from the sum's own figures with the planner's function, rather than
// returning s.fkt. The open proposals in leaving and entering are not passed on.
int32_t factor_as_planned(const BandSum& s) {
    // Bands of staffing type 3 and 4 get no factor.
    if (s.key.asw == 3 || s.key.asw == 4) return 0;
    // The braces set all fields to zero, so those not filled below have a defined value when the
    // factor is computed.
    StaffingSum bsm{};
    bsm.BsmSol = s.sol;
    bsm.BsmMin = s.min;
    bsm.BsmMax = s.max;
    bsm.BsmIst = s.ist;
    bsm.BsmHtg = s.htg;
    bsm.BsmHtv = s.htv;
    bsm.BsmHtn = s.htn;
    compute_staffing_factor(bsm);
    return bsm.BsmFkt;
}

// Returns a source expression for the policy: the SHA-256 of the exact bytes in base64, with its
// prefix and the single quotes the policy syntax demands.
std::string csp_hash(std::string_view text) {
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, text.size(), reinterpret_cast<const uint8_t*>(text.data()));
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&ctx, sizeof digest, digest);
    // The 32 bytes of the digest become 44 characters. base64_encode_raw writes no end mark, so
    // the extra byte, set to zero here, ends the string.
    char encoded[BASE64_ENCODE_RAW_LENGTH(SHA256_DIGEST_SIZE) + 1] = {};
    base64_encode_raw(encoded, sizeof digest, digest);
    return std::string("'sha256-") + encoded + "'";
}

std::string render_report(const ReportData& data, const std::string& written_at) {
    Page p;
    // Room for one MiB from the start saves the many small appends from repeated growing and
    // copying.
    p.out.reserve(1 << 20);
    head(p, data);
    p.raw("<body>\n");
    header(p, data, written_at);
    navigation(p, data);
    write_needs_action(p, data);
    write_coverage(p, data);
    write_roster(p, data);
    write_errors(p, data);
    write_proposals(p, data);
    // At the end of the body the elements the script works on already exist when it runs. It must
    // follow its tag without any added character, as its hash stands in the head.
    p.raw("<script>").raw(report_script()).raw("</script>\n</body></html>\n");
    // The string is a member of p and not a local variable itself, so without the move it would be
    // copied.
    return std::move(p.out);
}

}  // namespace staffomat::tools
