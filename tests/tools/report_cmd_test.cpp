// staffomat-admin report: the plan report of a fixture plan, planned and
// optimised by the planner, rendered by headless Chromium and checked
// against the database: coverage cells per factor class, the persons of a
// place, every error number and every proposal. Hostile texts in every
// field stay text; bad input gets a clear message or an honest empty
// section; older databases without the newer columns work.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "browser.hpp"
#include "dom.hpp"
#include "plan_data.hpp"
#include "report_html.hpp"
#include "report_page.hpp"
#include "scenario.hpp"

namespace staffomat::test {
namespace {

namespace fs = std::filesystem;

// Reads in binary mode so the UTF-8 bytes of a page arrive unchanged. A file that cannot be opened
// gives an empty string, which shows up later as missing elements.
std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A band's persons in fact: those with a whole-day code do not count, those
// with half-day codes only in pairs.
constexpr const char* effective =
    "BsmIst - BsmHtg - case when BsmHtv < BsmHtn then BsmHtv else BsmHtn end";

// Whether neither the element nor one of its ancestors is hidden by the filters.
bool shown(const Dom& dom, const Element& e) {
    // Starts at the element itself and climbs by parent, an index into dom.elements that is
    // negative at the root. One "hide" on the way is enough: a row without the class counts as
    // hidden when its table carries it.
    for (const Element* at = &e; at != nullptr;
         at = at->parent >= 0 ? &dom.elements[static_cast<std::size_t>(at->parent)] : nullptr)
        if (at->has_class("hide")) return false;
    return true;
}

// 'YYYY-MM-DD' as both backends give a date, as 'yyyymmdd'.
std::string compact_day(std::string day) {
    // Takes the dashes out and cuts after eight characters, so a time behind the date goes too:
    // "2027-01-04 08:30:00" becomes "20270104 08:30:00" and then "20270104".
    day.erase(std::remove(day.begin(), day.end(), '-'), day.end());
    return day.substr(0, 8);
}

// The coverage cells of a factor class: under (u1 to u3), exact (e) or over
// (o1, o2).
std::size_t cells_of_class(const Dom& dom, const std::string& name) {
    // Six levels fold into three names, the same names the page uses in its data-count attributes.
    // A new level in the page has to be added here, or its cells are counted in no class.
    static const std::map<std::string, std::string> classes{{"u1", "under"}, {"u2", "under"},
                                                            {"u3", "under"}, {"e", "exact"},
                                                            {"o1", "over"},  {"o2", "over"}};
    return dom.count([&](const Element& e) {
        // Coverage cells are the td elements of class c. One without a level falls through the
        // loop and is not counted.
        if (e.name != "td" || !e.has_class("c")) return false;
        for (const auto& [level, of] : classes)
            if (e.has_class(level)) return of == name;
        return false;
    });
}

// The persons of the proposal lines.
std::multiset<std::string> proposal_persons(const Dom& dom) {
    // A multiset, because a person with two proposals has to appear twice to match the rows of the
    // database. The inner search runs over the whole document and keeps the data-pnr elements that
    // lie inside the "who" element.
    std::multiset<std::string> out;
    for (const Element* td : dom.all([](const Element& e) { return e.has_class("who"); }))
        for (const Element* s : dom.all([](const Element& e) { return e.has("data-pnr"); }))
            if (dom.inside(*s, *td)) out.insert(s->attr("data-pnr"));
    return out;
}

// The proposals' persons with the check result the page shows for each:
// "P1 0", "P2 1541".
std::multiset<std::string> proposal_checks(const Dom& dom) {
    // Ties each person to the data-check group that encloses the name. A person listed under the
    // wrong result changes the string and breaks the comparison, even when the number of persons
    // is right.
    std::multiset<std::string> out;
    for (const Element* chk : dom.all([](const Element& e) { return e.has("data-check"); }))
        for (const Element* s : dom.all([](const Element& e) { return e.has("data-pnr"); }))
            if (dom.inside(*s, *chk))
                out.insert(s->attr("data-pnr") + " " + chk->attr("data-check"));
    return out;
}

// Gives the distinct values; repeated ones collapse. Callers pick elements that have the attribute
// before they pass them in.
std::set<std::string> attr_values(const std::vector<const Element*>& elements,
                                  const std::string& attr) {
    std::set<std::string> out;
    for (const Element* e : elements) out.insert(e->attr(attr));
    return out;
}

// Common ground of the report tests. A test fills the database, through plan_fixture() or with its
// own inserts, lets admin() or report() write a page and compares that page with SQL counts.
// parse_dom(read_file(...)) looks at the HTML as written, while rendered() has Chromium load it
// first, so what the page's script changes is seen there alone.
class ReportCommand : public ScenarioTest {
  protected:
    // The base class has to set up first. The tests depend on d0 being a Monday: d0 + 2 is the
    // fixture's holiday, d0 + 4 the Friday and d0 + 5 the Saturday.
    void SetUp() override {
        ScenarioTest::SetUp();
        d0 = next_monday();
        d6 = tools::add_days(d0, 6);
    }

    // Counts up on each call, so every run of the command writes its output to a file of its own
    // and the earlier ones stay for inspection.
    RunResult admin(const std::vector<std::string>& args) {
        std::vector<std::string> all{"report", db_.connect, "--schema", db_.schema};
        all.insert(all.end(), args.begin(), args.end());
        return run_program(STAFFOMAT_ADMIN_BINARY, all, dir(), {},
                           dir() / ("admin-" + std::to_string(++admin_runs_) + ".out"));
    }

    // Writes the report of PG1 for the week into a file and returns its path.
    fs::path report(const std::vector<std::string>& extra = {}) {
        // admin() raises the counter only afterwards, so the name already uses the next number:
        // report-3.html belongs to admin-3.out. A test can thus call report() repeatedly without
        // overwriting an earlier page.
        const fs::path out = dir() / ("report-" + std::to_string(admin_runs_ + 1) + ".html");
        std::vector<std::string> args{"--plan-group", "PG1", "--from", d0,
                                      "--to",         d6,    "--out",  out.string()};
        // The extra options come last, after the fixed period and file name.
        args.insert(args.end(), extra.begin(), extra.end());
        const RunResult r = admin(args);
        // These are EXPECT checks, since ASSERT cannot be used in a function that returns a value.
        // The path comes back even when the command failed.
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find(out.string()), std::string::npos) << r.output;
        return out;
    }

    // Returns the document as it stands after the page was loaded in the browser. The search for
    // the closing html tag catches a dump that broke off although the browser ended with status 0.
    Dom rendered(const fs::path& page) {
        const BrowserResult b = dump_dom(page, dir());
        EXPECT_EQ(b.status, 0) << b.err;
        EXPECT_NE(b.out.find("</html>"), std::string::npos) << b.err;
        return parse_dom(b.out);
    }

    // A week of plan group PG1 at place E1: kind A1 with an early band that
    // the late shift's persons are proposed into, a person without working
    // days, one with an empty working time, one without the qualification and
    // persons without cost, a night band short of persons; kind A2 without
    // persons. Planned and optimised.
    void plan_fixture() {
        // Returns void so that the ASSERT on the planner's status can be used at the end. The data
        // has to be complete before plan() runs, because the errors and proposals the tests look
        // for come out of that run.
        tools::PlanBuilder b = builder();
        const std::string today = tools::today();
        // The calendar reaches well beyond the planned week on both sides: employment starts 30
        // days before d0, and one test reports six weeks from d0.
        b.shared_calendar(tools::add_days(today, -40), tools::add_days(today, 120));
        // The Wednesday of the week is the one special day of K1. PlaceAndDefaults expects its
        // column to be marked as a holiday.
        b.calendar_days("K1", tools::add_days(today, -40), tools::add_days(today, 120),
                        {tools::add_days(d0, 2)});
        tools::PlanGroupSpec g = plan_group("PG1", "K1", {1, 0, 0, 0, 0, 0});
        // The page has to show this value again as "level 3" in its optimisation fact.
        g.opl = 3;
        // Follows the virtual legacy(), so the same fixture also fills the older database of
        // ReportOnOlderDatabase.
        g.legacy = legacy();
        tools::add_plan_group(b, g);
        tools::add_place(b, "E1", "PG1", "Station");
        tools::add_assignment(b, assignment("PG1", "E1", "A1"));
        tools::add_assignment(b, assignment("PG1", "E1", "A2"));
        // Times are minutes after midnight: MS runs from 14:00 to 22:00. LEER begins and ends at
        // 10:00, which leaves a working time of zero minutes.
        tools::add_model(b, core_model("MS", 840, 1320));
        tools::add_model(b, core_model("LEER", 600, 600));
        // The early band, 06:00 to 14:00, ends where the model MS begins. Nobody's working time
        // covers it, so its staffing has to come from proposals.
        tools::add_requirement(b, requirement("PG1", "E1", "A1", "WT", "F", 360, 840, 2, 1, 3));
        tools::add_requirement(b, requirement("PG1", "E1", "A1", "WT", "S", 840, 1320, 0, 0, 3));
        // A night band that asks for more persons than the late band can give:
        // below its minimum even with the proposals.
        tools::add_requirement(b, requirement("PG1", "E1", "A1", "WT", "N", 1320, 360, 4, 4, 5));
        // A1 now asks for EX. P2 is the one person who does not get it below.
        tools::require_qualification(b, "A1", "EX");
        tools::add_cost_rate(b, "T1", 30.0);
        for (const char* pnr : {"P1", "P2", "P3", "P4", "P5", "P6"}) {
            const std::string p = pnr;
            // P1 alone gets the rate T1. The empty text leaves the other five without a cost rate.
            tools::add_person(
                b, person(p, "E1", "A1", tools::add_days(d0, -30), 1, 1, p == "P1" ? "T1" : ""));
            tools::add_employment(b, p, tools::add_days(d0, -30));
            if (p != "P2") tools::add_qualification(b, p, "EX");
            // Has to stand after the employment and the qualification: P5 keeps both and lacks
            // nothing but working days.
            if (p == "P5") continue;  // no working day at all
            // Runs from Monday to Sunday, both included, so the persons have working days at the
            // weekend too, where the "WT" requirements set no staffing sums.
            for (int i = 0; i <= 6; ++i)
                tools::add_working_day(b, p, tools::add_days(d0, i), p == "P6" ? "LEER" : "MS");
        }
        // The whole-day absence on Tuesday that RosterTotalsAbsencesAndKeys looks for in the
        // second day cell of P3.
        tools::add_daily_message(b, "P3", tools::add_days(d0, 1), "URL");
        RunArgs a;
        a.begin = d0;
        a.end = d6;
        a.plg = "PG1";
        // One run both plans and optimises, so the staffing, the errors and the proposals belong
        // to the same state of the data.
        a.opt = "PLAN_OPTIM";
        const RunResult r = plan(a);
        ASSERT_EQ(r.status, 0) << r.describe();
    }

    // Takes a complete select that yields one number, not just a where clause.
    long long count(const std::string& where_sql) { return query_int(where_sql); }

    // The Monday and the Sunday of the week under test, as 'yyyymmdd'. SQL texts need
    // tools::iso_day() around them.
    std::string d0, d6;
    int admin_runs_ = 0;
};

// The rendered page holds what the database holds.
TEST_P(ReportCommand, RenderedPageMatchesTheDatabase) {
    // A missing browser fails the test instead of skipping it, so these checks cannot drop out
    // unnoticed.
    ASSERT_FALSE(chromium_binary().empty()) << "chromium is not installed (scripts/lib.sh)";
    plan_fixture();
    // Without proposals the later comparisons would hold as zero equals zero and prove nothing.
    ASSERT_GT(count("select count(*) from Qnd735Bdk"), 0) << "the fixture makes proposals";
    const fs::path page = report();
    const Dom dom = rendered(page);
    // The page's own script sets this attribute. It shows that the dump was taken after the script
    // ran and not from the bare HTML.
    ASSERT_FALSE(dom.with("html", "data-script", "ran").empty()) << "the page's script ran";

    SCOPED_TRACE("coverage cells per class");
    // An open-ended select: each class adds its own condition. The sign of BsmFkt alone decides
    // between under, exact and over.
    const std::string sums = "select count(*) from Qnd725Bsm where BsmPlg='PG1' and ";
    const struct {
        const char* name;
        const char* where;
    } classes[] = {{"under", "BsmFkt < 0"}, {"exact", "BsmFkt = 0"}, {"over", "BsmFkt > 0"}};
    for (const auto& c : classes) {
        SCOPED_TRACE(c.name);
        // Two separate checks of the page: the cells drawn in the grid, and the number written in
        // its summary. Either could be wrong on its own.
        EXPECT_EQ(static_cast<long long>(cells_of_class(dom, c.name)), count(sums + c.where));
        EXPECT_EQ(dom.with("td", "data-count", c.name).at(0)->text,
                  std::to_string(count(sums + c.where)));
    }
    EXPECT_GT(count(sums + "BsmFkt < 0") + count(sums + "BsmFkt > 0"), 0);
    long long leaving = 0, entering = 0;
    // A move takes a person out of one coverage cell and puts the person into another. Summed over
    // the grid, each open proposal must therefore count once as leaving and once as entering, so
    // both sums equal the number of rows with BdkSta = 9.
    for (const Element* td : dom.all([](const Element& e) { return e.has("data-leaving"); })) {
        leaving += std::stoll(td->attr("data-leaving"));
        entering += std::stoll(td->attr("data-entering"));
    }
    const long long open = count("select count(*) from Qnd735Bdk where BdkSta=9");
    EXPECT_EQ(leaving, open);
    EXPECT_EQ(entering, open);

    SCOPED_TRACE("persons of E1/A1");
    const auto rosters = dom.all([](const Element& e) {
        return e.name == "table" && e.has_class("roster") && e.attr("data-eso") == "E1" &&
               e.attr("data-esa") == "A1";
    });
    // Exactly one table, because rosters[0] stands for the whole place and kind from here on.
    ASSERT_EQ(rosters.size(), 1u);
    std::set<std::string> persons;
    for (const Element* tr : dom.all([](const Element& e) { return e.has("data-person"); }))
        if (dom.inside(*tr, *rosters[0])) persons.insert(tr->attr("data-person"));
    std::set<std::string> expected;
    // The roster shows the persons assigned to E1/A1 and those who were planned. The second select
    // names no place, which is enough here since the fixture plans at E1/A1 alone. The union drops
    // persons found in both.
    for (const Record& r : records("select PbvPnr from Qnd710Pbv where PbvEso='E1' and "
                                   "PbvEsa='A1' union select BdpPnr from Qnd730Bdp"))
        expected.insert(r.begin()->second);
    EXPECT_EQ(persons, expected);
    const auto a2 = dom.all([](const Element& e) {
        return e.name == "div" && e.has_class("unit") && e.attr("data-esa") == "A2" &&
               e.text.find("Nobody is assigned") != std::string::npos;
    });
    EXPECT_EQ(a2.size(), 1u) << "kind A2 says honestly that it has nobody";

    SCOPED_TRACE("errors");
    std::set<std::string> numbers;
    for (const Record& r : records("select distinct ErrFnr from Qnd746Err"))
        numbers.insert(r.begin()->second);
    // Makes sure the fixture still provokes these five numbers. The comparison below would also
    // pass if the planner wrote fewer errors and the page showed fewer.
    for (const char* n : {"1111", "1411", "1412", "1511", "1591"})
        EXPECT_TRUE(numbers.count(n)) << n;
    EXPECT_EQ(
        attr_values(dom.all([](const Element& e) { return e.has("data-number"); }), "data-number"),
        numbers);
    // A row of the page can stand for several rows of the table and gives their number in
    // data-rows. The sum has to reach the full count, so no error gets lost in the grouping.
    long long grouped = 0;
    for (const Element* tr : dom.all([](const Element& e) { return e.has("data-fnr"); }))
        grouped += std::stoll(tr->attr("data-rows"));
    EXPECT_EQ(grouped, count("select count(*) from Qnd746Err"));
    // A length of more than 60 bytes can hardly be the bare number and a count; it stands for an
    // explanation next to them.
    for (const Element* group : dom.all([](const Element& e) { return e.has("data-number"); }))
        EXPECT_GT(group->text.size(), 60u) << "a meaning for " << group->attr("data-number");
    // Every link of an error row leads to an element of the page, and every
    // error of a person-day to a marked roster cell.
    for (const Element* a : dom.all(
             [](const Element& e) { return e.name == "a" && e.attr("href").rfind("#", 0) == 0; })) {
        // Drops the "#" to get the id. ASSERT, because the target is used right below.
        const Element* target = dom.by_id(a->attr("href").substr(1));
        ASSERT_NE(target, nullptr) << a->attr("href");
        // Links that begin with "#r-" lead into the roster. Other targets exist in the page too
        // and need no mark.
        if (a->attr("href").rfind("#r-", 0) == 0) {
            EXPECT_TRUE(target->has_class("x")) << a->attr("href");
        }
    }
    // Shows how the id of a roster cell is built: place, kind, person and day joined by dashes
    // after "r". An error of P6 is enough for the cell to exist.
    EXPECT_NE(dom.by_id("r-E1-A1-P6-" + d0), nullptr) << "1412 of P6 on the first day";

    SCOPED_TRACE("proposals");
    std::multiset<std::string> proposed;
    for (const Record& r : records("select BdkPnr from Qnd735Bdk where BdkSta=9"))
        proposed.insert(r.at("bdkpnr"));
    // Compares with duplicates kept: a person with two open proposals must be named twice on the
    // page.
    EXPECT_EQ(proposal_persons(dom), proposed);
    long long lines = 0;
    // One line can bundle several proposals, so the numbers in data-proposals are added up instead
    // of counting the lines.
    for (const Element* tr : dom.all([](const Element& e) { return e.has("data-proposals"); }))
        lines += std::stoll(tr->attr("data-proposals"));
    EXPECT_EQ(lines, open);
    std::multiset<std::string> checks;
    // A null in BdkFnr counts like 0, no failed check. The page gives both as data-check "0".
    for (const Record& r :
         records("select BdkPnr, coalesce(BdkFnr, 0) as fnr from Qnd735Bdk where BdkSta=9"))
        checks.insert(r.at("bdkpnr") + " " + r.at("fnr"));
    EXPECT_EQ(proposal_checks(dom), checks);
    // The same balance as for the open proposals, now for those without a failed check: each
    // leaves one cell and enters one, so both sums must equal the rows whose BdkFnr is 0 or null.
    long long leaving_clean = 0, entering_clean = 0;
    for (const Element* td : dom.all([](const Element& e) { return e.has("data-leaving"); })) {
        leaving_clean += std::stoll(td->attr("data-leaving-clean"));
        entering_clean += std::stoll(td->attr("data-entering-clean"));
    }
    const long long clean =
        count("select count(*) from Qnd735Bdk where BdkSta=9 and coalesce(BdkFnr, 0) = 0");
    EXPECT_EQ(leaving_clean, clean);
    EXPECT_EQ(entering_clean, clean);
    EXPECT_EQ(dom.with("p", "data-count", "proposals-clean").at(0)->attr("data-clean"),
              std::to_string(clean));

    SCOPED_TRACE("screenshot");
    const fs::path png = dir() / "report.png";
    // Works on the same page file as the DOM checks. The picture must have the size of the window,
    // and more than 20 colours rule out an empty or single-coloured page.
    const BrowserResult shot = screenshot(page, png, 1280, 900, dir());
    EXPECT_EQ(shot.status, 0) << shot.err;
    PngFacts facts;
    ASSERT_TRUE(png_facts(png, facts)) << shot.err;
    EXPECT_EQ(facts.width, 1280);
    EXPECT_GT(facts.colours, 20u) << "the screenshot is blank";
}

// Measures every grid in the window: its box scrolled to the far right, the
// head of its last day must lie inside the box, right of the sticky band or
// person column, and inside the window; the box must scroll when its grid is
// wider; the page's own width is noted. The findings
// go into attributes of the root element for the dumped DOM.
constexpr const char* layout_probe = R"JS(
(function () {
  var bad = [], lasts = [], overflow = 0;
  var boxes = document.querySelectorAll(".scroll");
  boxes.forEach(function (box, i) {
    var heads = box.querySelectorAll("thead th.d");
    var label = box.querySelector("thead th.lab");
    if (!heads.length || !label) { bad.push(i + ": no day heads"); return; }
    var last = heads[heads.length - 1];
    lasts.push(last.getAttribute("data-date"));
    if (box.scrollWidth > box.clientWidth) {
      overflow++;
      var o = getComputedStyle(box).overflowX;
      if (o !== "auto" && o !== "scroll") bad.push(i + ": overflow " + o);
    }
    box.scrollLeft = box.scrollWidth;
    var b = box.getBoundingClientRect(), r = last.getBoundingClientRect();
    var l = label.getBoundingClientRect();
    var right = b.left + box.clientLeft + box.clientWidth;
    if (r.width < 5) bad.push(i + ": last day head has no width");
    if (r.right > right + 0.5) bad.push(i + ": last day cut at the box's edge");
    if (r.left < l.right - 0.5) bad.push(i + ": last day under the band column");
    if (r.right > window.innerWidth + 0.5) bad.push(i + ": last day outside the window");
    var cell = box.querySelector("tbody tr").lastElementChild.getBoundingClientRect();
    if (cell.right > right + 0.5) bad.push(i + ": last cell cut");
  });
  var root = document.documentElement;
  root.setAttribute("data-probe-page", String(root.scrollWidth));
  root.setAttribute("data-probe-grids", String(boxes.length));
  root.setAttribute("data-probe-overflow", String(overflow));
  root.setAttribute("data-probe-width", String(window.innerWidth));
  root.setAttribute("data-probe-last", lasts.join(" "));
  root.setAttribute("data-probe-bad", bad.join("; "));
})();
)JS";

// A copy of the page with the probe: without the content security policy,
// which lets no other script run.
fs::path with_probe(const fs::path& page) {
    // Works on a copy, so the page the command wrote stays unchanged.
    std::string html = read_file(page);
    const std::size_t csp = html.find("<meta http-equiv=\"Content-Security-Policy\"");
    // Cuts out the whole meta tag: from its start up to and including the next ">", hence the + 1.
    // A page without the tag is taken as it is.
    if (csp != std::string::npos) html.erase(csp, html.find('>', csp) + 1 - csp);
    // Takes the last closing body tag, so the probe comes after the content and runs once the
    // grids are in the document.
    html.insert(html.rfind("</body>"), std::string("<script>") + layout_probe + "</script>");
    const fs::path out = page.parent_path() / ("probe-" + page.filename().string());
    // The stream is a temporary that closes at the end of the statement. The file is complete
    // before the browser opens it.
    std::ofstream(out, std::ios::binary) << html;
    return out;
}

// Six weeks: two grids per place and kind (four weeks each at most), the
// second ending on the period's last day. At the widths a planner uses, and
// at a narrow one where every grid is wider than its box.
TEST_P(ReportCommand, EveryDayOfEveryGridCanBeScrolledIntoView) {
    ASSERT_FALSE(chromium_binary().empty()) << "chromium is not installed (scripts/lib.sh)";
    plan_fixture();
    // The period includes both ends, so d0 to d0 + 41 makes 42 days. The first grid takes 28 of
    // them and ends on d0 + 27, the second takes the other 14 and ends on d0 + 41.
    const std::string last = tools::add_days(d0, 41);
    const fs::path page = dir() / "six-weeks.html";
    // Calls admin() itself, because report() is fixed to the single week d0 to d6.
    const RunResult r =
        admin({"--plan-group", "PG1", "--from", d0, "--to", last, "--out", page.string()});
    ASSERT_EQ(r.status, 0) << r.output;
    const fs::path probe = with_probe(page);
    // One probe page serves the three windows. The last field says whether the window is so narrow
    // that each of the grids has to scroll.
    const struct {
        int width, height;
        bool all_overflow;
    } windows[] = {{1280, 900, false}, {1600, 1200, false}, {500, 600, true}};
    for (const auto& w : windows) {
        SCOPED_TRACE(std::to_string(w.width) + "x" + std::to_string(w.height));
        const BrowserResult b = dump_dom(probe, dir(), "", w.width, w.height);
        ASSERT_EQ(b.status, 0) << b.err;
        const Dom dom = parse_dom(b.out);
        const Element& root = *dom.all([](const Element& e) { return e.name == "html"; }).at(0);
        // The attributes exist only if the probe ran. Without this check an absent list of
        // findings could pass for an empty one.
        ASSERT_TRUE(root.has("data-probe-grids")) << "the probe did not run";
        // The findings count for the width the browser really used, so it must be the one that was
        // asked for.
        EXPECT_EQ(root.attr("data-probe-width"), std::to_string(w.width));
        // The probe joins its findings with "; ". An empty text means that no grid had one.
        EXPECT_EQ(root.attr("data-probe-bad"), "");
        // In the wide windows the page itself must not be wider than the window; a wide grid has
        // to scroll inside its box. The narrow window is left out of this check.
        if (!w.all_overflow) {
            EXPECT_LE(std::stoi(root.attr("data-probe-page")), w.width) << "nothing cut off";
        }
        // Coverage and roster of A1, the roster of A2 is empty: two grids each.
        EXPECT_EQ(root.attr("data-probe-grids"), "4");
        std::istringstream lasts(root.attr("data-probe-last"));
        std::map<std::string, int> last_days;
        // The probe lists the last day of each grid, separated by blanks. Counting them per day
        // shows that coverage and roster are split at the same dates: two grids end on d0 + 27 and
        // two on d0 + 41.
        for (std::string day; lasts >> day;) ++last_days[day];
        EXPECT_EQ(last_days[last], 2) << root.attr("data-probe-last");
        EXPECT_EQ(last_days[tools::add_days(d0, 27)], 2) << "four weeks in the first grid";
        if (w.all_overflow) {
            EXPECT_EQ(root.attr("data-probe-overflow"), "4");
        }
    }
}

// "Needs action" holds exactly the bands below their minimum, each with the
// persons it lacks and a link to its cell, then every error number.
TEST_P(ReportCommand, NeedsActionListsTheBandsBelowTheirMinimum) {
    plan_fixture();
    // Parses the HTML as written, without a browser, so the section has to be in the file itself
    // and cannot depend on the script.
    const Dom dom = parse_dom(read_file(report()));
    std::map<std::string, std::string> expected;  // coverage cell -> persons missing
    // What is missing is the minimum less the persons in fact, corrected by the proposals. With a
    // minimum of 4, BsmIst 3, one whole-day code, no half days, BsmOve 1 and BsmOva 0, it is 4 -
    // (3 - 1 - 0 + 1 - 0) = 1. The limit of -100 on BsmFkt picks the bands that the section has to
    // list.
    for (const Record& r : records(
             std::string("select BsmEso, BsmEsa, BsmBdt, BsmSzv, BsmAsw, BsmMin - (") + effective +
             " + BsmOve - BsmOva) as missing from Qnd725Bsm where BsmPlg = 'PG1' and"
             " BsmFkt <= -100"))
        expected[tools::coverage_id({r.at("bsmeso"), r.at("bsmesa"), compact_day(r.at("bsmbdt")),
                                     std::stoi(r.at("bsmszv")), std::stoi(r.at("bsmasw"))})] =
            r.at("missing");
    ASSERT_FALSE(expected.empty()) << "the fixture's night band lacks persons";
    std::map<std::string, std::string> listed;
    for (const Element* tr : dom.all([](const Element& e) { return e.has("data-short"); })) {
        const auto missing =
            dom.all([&](const Element& e) { return e.has("data-missing") && dom.inside(e, *tr); });
        // Exactly one number per row, because missing[0] is read next.
        ASSERT_EQ(missing.size(), 1u);
        listed[tr->attr("data-short")] = missing[0]->text;
        // The row names its coverage cell by id, and that cell must exist in the page for the link
        // to lead anywhere.
        EXPECT_NE(dom.by_id(tr->attr("data-short")), nullptr) << "its cell";
        EXPECT_TRUE(dom.inside(*tr, *dom.by_id("action")));
    }
    // Comparing the two maps checks both directions: no band below its minimum is left out, none
    // is listed without need, and each has the right number.
    EXPECT_EQ(listed, expected);
    for (const Record& r : records("select distinct ErrFnr from Qnd746Err")) {
        const std::string n = r.begin()->second;
        // One entry per error number, however many rows carry it, and a section "err-" plus the
        // number for the entry to point to.
        EXPECT_EQ(dom.with("li", "data-act", n).size(), 1u) << n;
        EXPECT_NE(dom.by_id("err-" + n), nullptr) << n;
    }
}

// The place and person filters narrow the grids and every list; the page
// takes them from its address.
TEST_P(ReportCommand, FiltersNarrowEveryList) {
    ASSERT_FALSE(chromium_binary().empty()) << "chromium is not installed (scripts/lib.sh)";
    plan_fixture();
    // A second place with an error row and a proposal of its own.
    const std::string day = tools::iso_day(d0);
    // Written after the planner has run, so its results for E1 stay as they are. E2 gets one error
    // and one proposal, both for Q1, a person who appears nowhere else in the fixture.
    exec("insert into Qnd705Eso (EsoEso, EsoPlg, EsoTxt) values ('E2', 'PG1', 'Other')");
    exec("insert into Qnd712Pgz (PgzPlg, PgzEso, PgzEsa) values ('PG1', 'E2', 'A1')");
    exec(
        "insert into Qnd746Err (ErrPlg, ErrKng, ErrPnr, ErrEso, ErrEsa, ErrKnz, ErrBdt, ErrFnr,"
        " ErrErf, ErrZtv, ErrZtb) values ('PG1', 'PLANG', 'Q1', 'E2', 'A1', 'F', '" +
        day + "', 1511, 'x', 360, 840)");
    exec(
        "insert into Qnd735Bdk (BdkKey, BdkLfd, BdkPnr, BdkBdt, BdkEso, BdkEsa, BdkSzv, BdkSzb,"
        " BdkBsz, BdkAsw, BdkOso, BdkOsa, BdkOsv, BdkOsb, BdkOsz, BdkOsw, BdkPlg, BdkSta, BdkErf)"
        " values ('E2-KEY', 1, 'Q1', '" +
        day +
        "', 'E2', 'A1', 840, 1320, 'S', 1, 'E2', 'A1', 360, 840, 'F', 1, 'PG1', 9,"
        " 'OPTIMIERUNG')");
    const fs::path page = report();
    // The page is written once and only the address changes from case to case. The query asks for
    // "p3" in small letters and must still find P3.
    const struct {
        const char* name;
        const char* query;
        std::string place, person;
    } cases[] = {{"none", "", "", ""},
                 {"place E2", "place=E2", "E2", ""},
                 {"person P3", "person=p3", "", "P3"},
                 {"both", "place=E1&person=P6", "E1", "P6"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BrowserResult b = dump_dom(page, dir(), c.query);
        ASSERT_EQ(b.status, 0) << b.err;
        const Dom dom = parse_dom(b.out);
        // Both helpers treat an empty filter as open to everything. The person is searched for
        // within the text, because a proposal line can name several persons at once.
        const auto at = [&](const std::string& eso) { return c.place.empty() || eso == c.place; };
        const auto of = [&](const std::string& persons) {
            return c.person.empty() || persons.find(c.person) != std::string::npos;
        };
        std::size_t roster_lines = 0;
        // Error rows carry data-person as well. Leaving out those with data-fnr keeps the lines of
        // the roster.
        for (const Element* tr :
             dom.all([](const Element& e) { return e.has("data-person") && !e.has("data-fnr"); })) {
            // The place is noted on the table and not on the line, so the loop climbs to the
            // enclosing table. It relies on each of these lines lying in one.
            const Element* table = &dom.elements[static_cast<std::size_t>(tr->parent)];
            while (table->name != "table")
                table = &dom.elements[static_cast<std::size_t>(table->parent)];
            const bool expected = at(table->attr("data-eso")) && of(tr->attr("data-person"));
            // Checked in both directions: a line that fits the filter must be visible, and one
            // that does not must be hidden.
            EXPECT_EQ(shown(dom, *tr), expected) << tr->attr("data-person");
            roster_lines += expected ? 1 : 0;
        }
        // Keeps a case from passing with an empty roster. For E2 a line is needed although nobody
        // is assigned there: Q1 comes in through the error or the proposal alone.
        EXPECT_GT(roster_lines, 0u);
        long long error_rows = 0;
        for (const Element* tr : dom.all([](const Element& e) { return e.has("data-fnr"); })) {
            const bool expected = at(tr->attr("data-eso")) && of(tr->attr("data-person"));
            EXPECT_EQ(shown(dom, *tr), expected) << tr->attr("data-fnr") << tr->attr("data-person");
            // Adds up the visible rows with the number of errors each stands for. The total must
            // equal the table counted under the same conditions.
            if (shown(dom, *tr)) error_rows += std::stoll(tr->attr("data-rows"));
        }
        std::string where = "select count(*) from Qnd746Err where 1 = 1";
        if (!c.place.empty()) where += " and ErrEso = '" + c.place + "'";
        if (!c.person.empty()) where += " and ErrPnr = '" + c.person + "'";
        EXPECT_EQ(error_rows, count(where));
        for (const Element* tr :
             dom.all([](const Element& e) { return e.has("data-proposals"); })) {
            const std::string persons =
                dom.all([&](const Element& e) { return e.has_class("who") && dom.inside(e, *tr); })
                    .at(0)
                    ->text;
            // A proposal belongs to two places, the one left and the one entered, and stays
            // visible if either fits. The person has to fit as well.
            EXPECT_EQ(shown(dom, *tr),
                      (at(tr->attr("data-eso")) || at(tr->attr("data-oso"))) && of(persons))
                << persons;
        }
        // A band below its minimum has no person, so the person filter leaves it alone and the
        // place decides.
        for (const Element* tr : dom.all([](const Element& e) { return e.has("data-short"); }))
            EXPECT_EQ(shown(dom, *tr), at(tr->attr("data-eso")));
    }
}

// The roster's totals per person and per day, the absence marks, and the
// keys of the page's symbols.
TEST_P(ReportCommand, RosterTotalsAbsencesAndKeys) {
    plan_fixture();
    const Dom dom = parse_dom(read_file(report()));
    const auto roster = dom.all([](const Element& e) {
        return e.name == "table" && e.has_class("roster") && e.attr("data-esa") == "A1";
    });
    ASSERT_EQ(roster.size(), 1u);
    // Takes the td elements whose parent is the row itself, compared by address. Cells nested
    // deeper would otherwise be counted too.
    const auto cells_of = [&](const Element& row) {
        return dom.all([&](const Element& e) {
            return e.name == "td" && e.parent >= 0 &&
                   &dom.elements[static_cast<std::size_t>(e.parent)] == &row;
        });
    };
    // The common tail of the roster's queries. It leaves out rows with BdpAkt 9999 and rows with
    // status D. The coalesce matters: comparing a null with <> is not true in SQL, and such a row
    // would drop out of the count.
    const std::string shifts =
        " from Qnd730Bdp where BdpEso = 'E1' and BdpEsa = 'A1' and coalesce(BdpAkt, 0) <> 9999"
        " and coalesce(BdpSts, ' ') <> 'D'";
    for (const Element* tr : dom.all(
             [&](const Element& e) { return e.has("data-person") && dom.inside(e, *roster[0]); })) {
        const std::string pnr = tr->attr("data-person");
        SCOPED_TRACE(pnr);
        const auto cells = cells_of(*tr);
        // Fixes the layout the indexes below build on: cells 0 to 3 hold the totals, cells 4 to 10
        // the days from d0 to d6.
        ASSERT_EQ(cells.size(), 4u + 7u) << "four totals, seven days";
        const std::string mine = shifts + " and BdpPnr = '" + pnr + "'";
        EXPECT_EQ(cells[0]->text, std::to_string(count("select count(*)" + mine)));
        // An end that is not after its begin lies on the next day. A shift from 1320 to 360 gives
        // 360 + 1440 - 1320 = 480 minutes, shown as 8 hours.
        const long long minutes = count(
            "select coalesce(sum(case when BdpSzb > BdpSzv then BdpSzb - BdpSzv else BdpSzb + "
            "1440 - BdpSzv end), 0)" +
            mine);
        EXPECT_DOUBLE_EQ(std::stod(cells[1]->text), static_cast<double>(minutes) / 60.0);
        // The third total counts the shifts that run past midnight, recognised by an end smaller
        // than the begin.
        EXPECT_EQ(cells[2]->text,
                  std::to_string(count("select count(*)" + mine + " and BdpSzb < BdpSzv")));
        if (pnr == "P3") {
            // A whole-day absence on the second day: staffed anyway, or free.
            const bool staffed = count("select count(*)" + mine + " and BdpBdt = '" +
                                       tools::iso_day(tools::add_days(d0, 1)) + "'") > 0;
            EXPECT_TRUE(cells[4 + 1]->has_class(staffed ? "cf" : "ab")) << cells[5]->attr("class");
            EXPECT_NE(cells[4 + 1]->text.find("URL"), std::string::npos);
        }
    }
    // The line of daily totals counts persons, not shifts: someone with two shifts on a day counts
    // once, hence the distinct in the query.
    const auto staffed = dom.all(
        [&](const Element& e) { return e.has("data-staffed") && dom.inside(e, *roster[0]); });
    ASSERT_EQ(staffed.size(), 7u);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(
            staffed[static_cast<std::size_t>(i)]->attr("data-staffed"),
            std::to_string(count("select count(distinct BdpPnr)" + shifts + " and BdpBdt = '" +
                                 tools::iso_day(tools::add_days(d0, i)) + "'")))
            << i;

    SCOPED_TRACE("keys");
    const auto band_keys = dom.with("span", "data-key", "bands");
    ASSERT_EQ(band_keys.size(), 2u) << "coverage and roster";
    // Each band code that occurs in the sums must be explained in both keys. The blank after the
    // code keeps it from matching the beginning of a longer one.
    for (const Record& r : records("select distinct BsmBsz from Qnd725Bsm"))
        for (const Element* key : band_keys)
            EXPECT_NE(key->text.find(r.begin()->second + " "), std::string::npos) << key->text;
    const auto captions = dom.all([](const Element& e) { return e.name == "figcaption"; });
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_NE(captions[0]->text.find("Bands per day"), std::string::npos);
    const Element* chart = dom.all([](const Element& e) { return e.name == "svg"; }).at(0);
    for (const char* label : {"under-staffed", "exact", "over-staffed"})
        EXPECT_NE(chart->text.find(label), std::string::npos) << label;
    const std::string proposals = dom.by_id("proposals")->text;
    EXPECT_NE(proposals.find("deviation in percent"), std::string::npos);
    EXPECT_NE(proposals.find(" %"), std::string::npos);
    EXPECT_NE(dom.by_id("roster")->text.find("AM for the morning"), std::string::npos);
}

// The same plan read without a browser: --place, the counts in the header,
// the default file name, the period taken from the staffing sums.
TEST_P(ReportCommand, PlaceAndDefaults) {
    plan_fixture();
    // The staffing sums cover the working days Monday to Friday.
    const std::string d4 = tools::add_days(d0, 4);
    // Neither a period nor a file name is given. The command has to find both itself, and the page
    // lands in the directory it was started in.
    const RunResult r = admin({"--plan-group", "PG1"});
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string name = "report_PG1_" + d0 + "_" + d4 + ".html";
    EXPECT_NE(r.output.find(name), std::string::npos) << r.output;
    // The weekend has no staffing sums, so the period ends on Friday and counts 5 days, unlike the
    // week d0 to d6 that report() asks for.
    const Dom week = parse_dom(read_file(dir() / name));
    EXPECT_EQ(week.with("dd", "data-fact", "period").at(0)->text,
              tools::day_text(d0) + " – " + tools::day_text(d4) + " (5 days)");

    const Dom all = parse_dom(read_file(report()));
    EXPECT_EQ(all.with("td", "data-count", "plan-rows").at(0)->text,
              std::to_string(count("select count(*) from Qnd730Bdp")));
    EXPECT_EQ(all.with("td", "data-count", "errors").at(0)->text,
              std::to_string(count("select count(*) from Qnd746Err")));
    EXPECT_EQ(all.with("td", "data-count", "proposals").at(0)->text,
              std::to_string(count("select count(*) from Qnd735Bdk")));
    EXPECT_EQ(all.with("th", "data-date", d0).size(), 2u) << "coverage and roster of A1";
    // The third column is the Wednesday plan_fixture() entered in the calendar K1; d0 + 5 is a
    // Saturday and gets the class for weekends.
    const auto holiday = all.with("th", "data-date", tools::add_days(d0, 2));
    ASSERT_FALSE(holiday.empty());
    EXPECT_TRUE(holiday[0]->has_class("ho"));
    EXPECT_TRUE(all.with("th", "data-date", tools::add_days(d0, 5)).at(0)->has_class("we"));
    EXPECT_NE(all.with("dd", "data-fact", "planned").at(0)->text.find("planer"), std::string::npos);

    // The totals of the first day: actual and required over the bands of A1.
    const auto totals = all.all([&](const Element& e) {
        return e.name == "tr" && e.has_class("tot") &&
               all.elements[static_cast<std::size_t>(e.parent)].parent >= 0 &&
               all.elements[static_cast<std::size_t>(
                                all.elements[static_cast<std::size_t>(e.parent)].parent)]
                   .has_class("cov");
    });
    ASSERT_EQ(totals.size(), 1u);
    const auto first_total = all.all([&](const Element& e) {
        return e.name == "td" && e.parent >= 0 && &all.elements[e.parent] == totals[0];
    });
    ASSERT_EQ(first_total.size(), 7u) << "one total per day";
    const std::string day_sum =
        "from Qnd725Bsm where BsmEso='E1' and BsmEsa='A1' and BsmBdt='" + tools::iso_day(d0) + "'";
    // Actual and required staffing stand in one cell, separated by a slash. The actual figure
    // follows the same formula as the missing persons above: absences are deducted.
    EXPECT_EQ(first_total[0]->text,
              std::to_string(count("select sum(" + std::string(effective) + ") " + day_sum)) + "/" +
                  std::to_string(count("select sum(BsmSol) " + day_sum)));

    // Every person-day with an error row carries the mark, and no other.
    const long long marked = count(
        "select count(*) from (select distinct ErrPnr, ErrBdt from Qnd746Err where ErrPnr is not "
        "null and ErrBdt is not null) d");
    EXPECT_EQ(
        static_cast<long long>(
            all.all([](const Element& e) { return e.name == "td" && e.has_class("x"); }).size()),
        marked);
    EXPECT_NE(all.with("dd", "data-fact", "optimise").at(0)->text.find("level 3"),
              std::string::npos);

    // E2 comes after the planner's run and has neither staffing nor sums. The page for it alone
    // must show no trace of E1, zero plan rows and an empty coverage section that says so.
    exec("insert into Qnd705Eso (EsoEso, EsoPlg, EsoTxt) values ('E2', 'PG1', 'Other')");
    exec("insert into Qnd712Pgz (PgzPlg, PgzEso, PgzEsa) values ('PG1', 'E2', 'A1')");
    const Dom e2 = parse_dom(read_file(report({"--place", "E2"})));
    EXPECT_EQ(e2.all([](const Element& e) { return e.has_class("unit"); }).size(), 2u);
    EXPECT_EQ(e2.with("", "data-eso", "E1").size(), 0u);
    EXPECT_EQ(e2.with("td", "data-count", "plan-rows").at(0)->text, "0");
    EXPECT_EQ(e2.with("p", "data-empty", "coverage").size(), 1u);
}

// Each proposal says what its checks found: fits, or the failed rule and
// why; the coverage cells count those that fit and the flagged apart, and
// "only proposals that fit" (here from the address) hides the others.
TEST_P(ReportCommand, ProposalsSayWhatTheirChecksFound) {
    ASSERT_FALSE(chromium_binary().empty()) << "chromium is not installed (scripts/lib.sh)";
    // No planner run here. The bands, proposals and staffing are written by hand, so each check
    // result is known in advance.
    tools::PlanBuilder b = builder();
    fill_calendar(b, "K1");
    tools::add_plan_group(b, plan_group("PG1", "K1"));
    exec("insert into Qnd705Eso (EsoEso, EsoPlg, EsoTxt) values ('E1', 'PG1', 'Station')");
    exec("insert into Qnd712Pgz (PgzPlg, PgzEso, PgzEsa) values ('PG1', 'E1', 'A1')");
    const std::string day = tools::iso_day(d0);
    // One band over its target and two under it, all at E1/A1. The night band ends at 360, on the
    // next day.
    const struct {
        const char* bsz;
        int szv, szb, fkt;
    } bands[] = {{"F", 360, 840, 200}, {"S", 840, 1320, -150}, {"N", 1320, 360, -50}};
    for (const auto& band : bands)
        exec(fmt::format(
            "insert into Qnd725Bsm (BsmBdt, BsmEso, BsmEsa, BsmBsz, BsmSzv, BsmSzb, BsmPlg, "
            "BsmSol, BsmMin, BsmMax, BsmIst, BsmFkt, BsmAsw, BsmTtp) values ('{}', 'E1', 'A1', "
            "'{}', {}, {}, 'PG1', 2, 1, 3, 2, {}, 1, 'WT')",
            day, band.bsz, band.szv, band.szb, band.fkt));
    // Four persons from the early to the late band, one into the night band.
    const struct {
        const char* pnr;
        const char* to;
        int osv, osb;
        // Kept as SQL text and put into the statement without quotes, so that NULL can stand next
        // to the numbers.
        const char* fnr;
    } proposals[] = {{"P1", "S", 840, 1320, "0"},
                     {"P2", "S", 840, 1320, "1541"},
                     {"P3", "S", 840, 1320, "1531"},
                     {"P4", "S", 840, 1320, "NULL"},
                     {"P5", "N", 1320, 360, "1412"}};
    // BdkSzv, BdkSzb and BdkBsz name the band that is left, here the early one in each row. The
    // columns with BdkO name the band that is entered and change from row to row.
    for (const auto& pr : proposals)
        exec(fmt::format(
            "insert into Qnd735Bdk (BdkKey, BdkLfd, BdkPnr, BdkBdt, BdkEso, BdkEsa, BdkSzv, "
            "BdkSzb, BdkBsz, BdkAsw, BdkOso, BdkOsa, BdkOsv, BdkOsb, BdkOsz, BdkOsw, BdkPlg, "
            "BdkSta, BdkErf, BdkFnr) values ('OPTVS{}', 1, '{}', '{}', 'E1', 'A1', 360, 840, "
            "'F', 1, 'E1', 'A1', {}, {}, '{}', 1, 'PG1', 9, 'OPTIMIERUNG', {})",
            pr.pnr, pr.pnr, day, pr.osv, pr.osb, pr.to, pr.fnr));
    // P2's staffing in the band the move leaves, the only one that day; P3
    // leaves the same band and works it again the day after.
    for (const auto& [pnr, on] : {std::pair{"P2", day}, std::pair{"P3", day},
                                  std::pair{"P3", tools::iso_day(tools::add_days(d0, 1))}})
        exec(fmt::format(
            "insert into Qnd730Bdp (BdpPnr, BdpBdt, BdpEso, BdpEsa, BdpBsz, BdpSzv, BdpSzb, "
            "BdpPlg, BdpAsw, BdpSts, BdpAkt) values ('{}', '{}', 'E1', 'A1', 'F', 360, 840, "
            "'PG1', 1, ' ', 360)",
            pnr, on));
    const fs::path page = report();
    const Dom dom = rendered(page);

    // P4 was stored with NULL and appears with 0, like P1.
    EXPECT_EQ(proposal_checks(dom),
              (std::multiset<std::string>{"P1 0", "P2 1541", "P3 1531", "P4 0", "P5 1412"}));
    const struct {
        const char* check;
        const char* words;
    } words[] = {{"0", "✓ fits: P1, P4"},
                 {"1541",
                  "✗ 1541 overlap: P2 (that day: F 06:00–14:00 E1/A1, which the move leaves)The "
                  "proposed band overlaps another staffing"},
                 {"1531",
                  "✗ 1531 rest time: P3 (that day: F 06:00–14:00 E1/A1, which the move "
                  "leaves; the day after: F 06:00–14:00 E1/A1)The proposed band leaves less "
                  "than the minimum rest time"},
                 {"1412",
                  "✗ 1412 outside the working time: P5The proposed band does not fit "
                  "the person's working time"}};
    for (const auto& w : words) {
        SCOPED_TRACE(w.check);
        const auto found = dom.with("div", "data-check", w.check);
        ASSERT_EQ(found.size(), 1u);
        // Checks the beginning only, so further words may follow.
        EXPECT_EQ(found[0]->text.rfind(w.words, 0), 0u) << found[0]->text;
    }
    const Element* tally = dom.with("p", "data-count", "proposals-clean").at(0);
    EXPECT_EQ(tally->attr("data-clean"), "2");
    EXPECT_EQ(tally->attr("data-flagged"), "3");

    SCOPED_TRACE("coverage cells");
    // All five persons leave F, of whom P1 and P4 fit: 2 and 3. P1 to P4 enter S, 2 of them
    // fitting. P5 enters N and is flagged. The arrow stands behind the numbers for leaving and
    // before them for entering, and a zero is left out, as in "→1✗".
    const struct {
        const char* band;
        int szv;
        const char* leaving;
        const char* leaving_clean;
        const char* entering;
        const char* entering_clean;
        const char* shown;
    } cells[] = {{"F", 360, "5", "2", "0", "0", "2✓3✗→"},
                 {"S", 840, "0", "0", "4", "2", "→2✓2✗"},
                 {"N", 1320, "0", "0", "1", "0", "→1✗"}};
    for (const auto& c : cells) {
        SCOPED_TRACE(c.band);
        // The id is made of place, kind, day, begin of the band and the 1 that the rows carry in
        // BsmAsw.
        const Element* td = dom.by_id(tools::coverage_id({"E1", "A1", d0, c.szv, 1}));
        ASSERT_NE(td, nullptr);
        EXPECT_EQ(td->attr("data-leaving"), c.leaving);
        EXPECT_EQ(td->attr("data-leaving-clean"), c.leaving_clean);
        EXPECT_EQ(td->attr("data-entering"), c.entering);
        EXPECT_EQ(td->attr("data-entering-clean"), c.entering_clean);
        EXPECT_NE(td->text.find(c.shown), std::string::npos) << td->text;
    }

    SCOPED_TRACE("only proposals that fit");
    const BrowserResult b2 = dump_dom(page, dir(), "clean=1");
    ASSERT_EQ(b2.status, 0) << b2.err;
    const Dom fitting = parse_dom(b2.out);
    std::multiset<std::string> shown_persons;
    // Looks at the person elements with their ancestors, so a name counts as hidden when its group
    // or its line is hidden.
    for (const Element* s : fitting.all([](const Element& e) { return e.has("data-pnr"); }))
        if (shown(fitting, *s)) shown_persons.insert(s->attr("data-pnr"));
    EXPECT_EQ(shown_persons, (std::multiset<std::string>{"P1", "P4"}));
    // A line stays as long as one of its proposals fits, and the flagged persons within it
    // disappear. A line whose data-clean is 0 goes as a whole.
    for (const Element* tr : fitting.all([](const Element& e) { return e.has("data-proposals"); }))
        EXPECT_EQ(shown(fitting, *tr), tr->attr("data-clean") != "0") << tr->text;
}

// Clear messages and exit codes; a plan group without staffing sums gets a
// page with honest empty sections.
TEST_P(ReportCommand, BadInput) {
    tools::PlanBuilder b = builder();
    fill_calendar(b, "K1");
    tools::add_plan_group(b, plan_group("PG1", "K1"));
    // Status 2 stands for arguments that are wrong in themselves, such as 30 February or a period
    // that ends before it begins. Status 1 stands for well-formed arguments that do not match the
    // database.
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {"unknown plan group", {"--plan-group", "NOPE"}, 1, "unknown plan group NOPE"},
        {"empty period", {"--plan-group", "PG1", "--from", d6, "--to", d0}, 2, "period is empty"},
        {"a day that does not exist", {"--plan-group", "PG1", "--from", "20270230"}, 2, "YYYYMMDD"},
        {"no plan group", {}, 2, "--plan-group"},
        {"unknown option", {"--plan-group", "PG1", "--bogus", "1"}, 2, "usage:"},
        {"a place of another plan group",
         {"--plan-group", "PG1", "--place", "X9"},
         1,
         "place X9 does not belong to plan group PG1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = admin(c.args);
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
    // Has to come before the successful calls below, which write pages into the same directory. At
    // this point a page could only come from one of the failed runs.
    for (const auto& entry : fs::directory_iterator(dir()))
        EXPECT_NE(entry.path().extension(), ".html") << "a page for bad input: " << entry.path();

    SCOPED_TRACE("without staffing sums");
    const RunResult r = admin({"--plan-group", "PG1"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("no staffing sums; the period is taken from its horizon"),
              std::string::npos)
        << r.output;
    const Dom dom = parse_dom(read_file(report()));
    // Each empty section carries exactly one note of its own instead of just missing from the
    // page.
    for (const char* section : {"coverage", "errors", "proposals"})
        EXPECT_EQ(dom.with("p", "data-empty", section).size(), 1u) << section;
    EXPECT_EQ(dom.with("td", "data-count", "sums").at(0)->text, "0");
}

// Hostile texts in every field the page shows stay text: no element, no
// attribute and no script of theirs reaches the rendered page, and each
// text appears as it is stored. The plan group's key also names the file.
TEST_P(ReportCommand, HostileTextsStayText) {
    ASSERT_FALSE(chromium_binary().empty()) << "chromium is not installed (scripts/lib.sh)";
    // The plan group's key holds a character beyond ASCII, a quote, a slash and markup, so it
    // tests the page and the file name together. The other texts try to close a tag, a table or an
    // attribute, or bring an event handler or a ready-made entity.
    const std::string plg = "Ä<\"/&";
    const std::string eso = "<q>\"";
    const std::string esa = "&'<u";
    const std::string pnr = "<i>x'\"&";
    const std::string group_text = "<script>alert(1)</script>é";
    const std::string place_text = "<img src=x onerror=alert(2)>&amp;\"'";
    const std::string kind_text = "</td></tr></table><h1 id=pwn>x";
    const std::string user = "<svg onload=alert(3)>ü";
    // Makes a quoted SQL text by doubling each single quote: &'<u becomes '&''<u'. Working byte by
    // byte leaves UTF-8 letters whole, since a quote is never part of one.
    const auto q = [](const std::string& s) {
        std::string out = "'";
        for (const char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
        return out + "'";
    };
    tools::PlanBuilder b = builder();
    fill_calendar(b, "K1");
    const std::string day = tools::iso_day(d0);
    exec(
        "insert into Qnd701Plg (PlgPlg, PlgTxt, PlgKal, PlgHzt, PlgErf, PlgPlr, PlgUsr, PlgPdt)"
        " values (" +
        q(plg) + "," + q(group_text) + ",'K1',1," + q(user) + "," + q(user) + "," + q(user) + ",'" +
        day + " 08:00:00')");
    exec("insert into Qnd705Eso (EsoEso, EsoPlg, EsoTxt) values (" + q(eso) + "," + q(plg) + "," +
         q(place_text) + ")");
    exec("insert into Qnd712Pgz (PgzPlg, PgzEso, PgzEsa, PgzTxt) values (" + q(plg) + "," + q(eso) +
         "," + q(esa) + "," + q(kind_text) + ")");
    exec("insert into Qnd710Pbv (PbvPnr, PbvGvo, PbvEso, PbvEsa, PbvAwp) values (" + q(pnr) +
         ",'2000-01-01'," + q(eso) + "," + q(esa) + ",1)");
    // The negative BsmFkt makes this the one cell of class "under" that is counted at the end.
    exec(
        "insert into Qnd725Bsm (BsmBdt, BsmEso, BsmEsa, BsmBsz, BsmSzv, BsmSzb, BsmPlg, BsmSol,"
        " BsmMin, BsmMax, BsmIst, BsmFkt, BsmAsw, BsmTtp) values ('" +
        day + "'," + q(eso) + "," + q(esa) + ",'<s>',360,840," + q(plg) + ",2,1,3,1,-50,1,'<b>')");
    exec(
        "insert into Qnd730Bdp (BdpPnr, BdpBdt, BdpEso, BdpEsa, BdpBsz, BdpSzv, BdpSzb, BdpPlg,"
        " BdpAsw, BdpSts, BdpAkt, BdpFc1) values (" +
        q(pnr) + ",'" + day + "'," + q(eso) + "," + q(esa) + ",'<s>',360,840," + q(plg) +
        ",1,' ',360,'<b>')");
    exec(
        "insert into Qnd746Err (ErrPlg, ErrKng, ErrPnr, ErrEso, ErrEsa, ErrKnz, ErrBdt, ErrFnr,"
        " ErrErf, ErrZtv, ErrZtb) values (" +
        q(plg) + ",'PLANG'," + q(pnr) + "," + q(eso) + "," + q(esa) + ",'<u>x','" + day +
        "',1511," + q(user) + ",360,840)");
    exec(
        "insert into Qnd735Bdk (BdkKey, BdkLfd, BdkPnr, BdkBdt, BdkEso, BdkEsa, BdkSzv, BdkSzb,"
        " BdkBsz, BdkAsw, BdkOso, BdkOsa, BdkOsv, BdkOsb, BdkOsz, BdkOsw, BdkPlg, BdkSta, BdkErf)"
        " values ('\"><b id=k>',1," +
        q(pnr) + ",'" + day + "'," + q(eso) + "," + q(esa) + ",360,840,'<s>',1," + q(eso) + "," +
        q(esa) + ",840,1320,'<p>',1," + q(plg) + ",9,'OPTIMIERUNG')");

    const RunResult r = admin({"--plan-group", plg, "--from", d0, "--to", d6});
    ASSERT_EQ(r.status, 0) << r.output;
    // Other bytes than those allowed in the name are written as an underscore and two hex digits.
    // Ä is C3 84 in UTF-8, then follow 3C, 22, 2F and 26. The slash is encoded too, so the key
    // cannot point to another directory.
    const std::string name = "report__C3_84_3C_22_2F_26_" + d0 + "_" + d6 + ".html";
    ASSERT_TRUE(fs::exists(dir() / name)) << r.output;
    const Dom dom = rendered(dir() / name);

    ASSERT_FALSE(dom.with("html", "data-script", "ran").empty());
    // The page itself uses none of these elements; the hostile texts name them all.
    for (const std::string tag : {"q", "u", "i", "s", "img", "iframe"})
        EXPECT_EQ(dom.count([&](const Element& e) { return e.name == tag; }), 0u) << tag;
    // The page has one script, one h1 and one svg of its own. A second would have come from a
    // stored text.
    EXPECT_EQ(dom.count([](const Element& e) { return e.name == "script"; }), 1u);
    EXPECT_EQ(dom.count([](const Element& e) { return e.name == "h1"; }), 1u);
    EXPECT_EQ(dom.count([](const Element& e) { return e.name == "svg"; }), 1u);
    EXPECT_EQ(dom.by_id("pwn"), nullptr);
    EXPECT_EQ(dom.by_id("k"), nullptr);
    // Looks through the attributes of each element for names that begin with "on", the event
    // handlers the stored texts try to bring in.
    EXPECT_EQ(dom.count([](const Element& e) {
        for (const auto& [name, value] : e.attrs)
            if (name.rfind("on", 0) == 0) return true;
        return false;
    }),
              0u);

    const Element* h1 = dom.all([](const Element& e) { return e.name == "h1"; }).at(0);
    EXPECT_NE(h1->text.find(plg), std::string::npos) << h1->text;
    EXPECT_NE(h1->text.find(group_text), std::string::npos) << h1->text;
    const auto text_has = [&](const std::string& t) {
        // The first element encloses the document, so its text holds all visible text. A match
        // means that the characters arrived exactly as stored, neither dropped nor escaped twice.
        return dom.elements.at(0).text.find(t) != std::string::npos;
    };
    for (const std::string& t : {place_text, kind_text, user, pnr, eso, esa, std::string("<u>x")})
        EXPECT_TRUE(text_has(t)) << t;
    // The attribute gives back the person's key unchanged, quotes included. Error rows carry the
    // same key and are left out.
    EXPECT_EQ(dom.count([&](const Element& e) {
        return e.name == "tr" && e.attr("data-person") == pnr && !e.has("data-fnr");
    }),
              1u)
        << "its roster line";
    EXPECT_EQ(proposal_persons(dom), std::multiset<std::string>{pnr});
    EXPECT_EQ(cells_of_class(dom, "under"), 1u);
    // The error's link reaches the roster cell of the hostile person.
    const auto links = dom.all(
        [](const Element& e) { return e.name == "a" && e.attr("href").rfind("#r-", 0) == 0; });
    ASSERT_EQ(links.size(), 1u);
    // The link and the cell's id must encode the key in the same way, or the target is not found.
    ASSERT_NE(dom.by_id(links[0]->attr("href").substr(1)), nullptr);
}

STAFFOMAT_BOTH_BACKENDS(ReportCommand);

// An older database without PlgOpt, PlgOpl, BsmOva and BsmOve: the report
// of a planned and optimised plan works and says what it cannot know.
class ReportOnOlderDatabase : public ReportCommand {
  protected:
    // Being virtual, it also reaches plan_fixture(), which passes it on to the plan group.
    bool legacy() const override { return true; }
};

TEST_P(ReportOnOlderDatabase, WorksWithoutTheNewerColumns) {
    plan_fixture();
    const Dom dom = parse_dom(read_file(report()));
    // The fixture plans with level 3 here as well, but the database has no column for it. The page
    // has to say so and not show a level.
    EXPECT_NE(dom.with("dd", "data-fact", "optimise").at(0)->text.find("not recorded"),
              std::string::npos);
    EXPECT_EQ(static_cast<long long>(cells_of_class(dom, "under")),
              count("select count(*) from Qnd725Bsm where BsmFkt < 0"));
    // Counts the rows of Qnd735Bdk without a condition on BdkSta, so each of them has to appear as
    // a proposal.
    EXPECT_EQ(static_cast<long long>(proposal_persons(dom).size()),
              count("select count(*) from Qnd735Bdk"));
}

STAFFOMAT_BOTH_BACKENDS(ReportOnOlderDatabase);

}  // namespace
}  // namespace staffomat::test
