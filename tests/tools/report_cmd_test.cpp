// staffomat-admin report: the plan report of a fixture plan, planned and
// optimised by the planner, rendered by headless Chromium and checked
// against the database: coverage cells per factor class, the persons of a
// place, every error number and every proposal. Hostile texts in every
// field stay text; bad input gets a clear message or an honest empty
// section; older databases without the newer columns work.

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
#include "scenario.hpp"

namespace staffomat::test {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::set<std::string> attr_values(const std::vector<const Element*>& elements,
                                  const std::string& attr) {
    std::set<std::string> out;
    for (const Element* e : elements) out.insert(e->attr(attr));
    return out;
}

class ReportCommand : public ScenarioTest {
  protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        d0 = next_monday();
        d6 = tools::add_days(d0, 6);
    }

    RunResult admin(const std::vector<std::string>& args) {
        std::vector<std::string> all{"report", db_.connect, "--schema", db_.schema};
        all.insert(all.end(), args.begin(), args.end());
        return run_program(STAFFOMAT_ADMIN_BINARY, all, dir(), {},
                           dir() / ("admin-" + std::to_string(++admin_runs_) + ".out"));
    }

    // Writes the report of PG1 for the week into a file and returns its path.
    fs::path report(const std::vector<std::string>& extra = {}) {
        const fs::path out = dir() / ("report-" + std::to_string(admin_runs_ + 1) + ".html");
        std::vector<std::string> args{"--plan-group", "PG1", "--from", d0,
                                      "--to",         d6,    "--out",  out.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const RunResult r = admin(args);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find(out.string()), std::string::npos) << r.output;
        return out;
    }

    Dom rendered(const fs::path& page) {
        const BrowserResult b = dump_dom(page, dir());
        EXPECT_EQ(b.status, 0) << b.err;
        EXPECT_NE(b.out.find("</html>"), std::string::npos) << b.err;
        return parse_dom(b.out);
    }

    // A week of plan group PG1 at place E1: kind A1 with an early band that
    // the late shift's persons are proposed into, a person without working
    // days, one with an empty working time, one without the qualification and
    // persons without cost; kind A2 without persons. Planned and optimised.
    void plan_fixture() {
        tools::PlanBuilder b = builder();
        const std::string today = tools::today();
        b.shared_calendar(tools::add_days(today, -40), tools::add_days(today, 120));
        b.calendar_days("K1", tools::add_days(today, -40), tools::add_days(today, 120),
                        {tools::add_days(d0, 2)});
        tools::PlanGroupSpec g = plan_group("PG1", "K1", {1, 0, 0, 0, 0, 0});
        g.opl = 3;
        g.legacy = legacy();
        tools::add_plan_group(b, g);
        tools::add_place(b, "E1", "PG1", "Station");
        tools::add_assignment(b, assignment("PG1", "E1", "A1"));
        tools::add_assignment(b, assignment("PG1", "E1", "A2"));
        tools::add_model(b, core_model("MS", 840, 1320));
        tools::add_model(b, core_model("LEER", 600, 600));
        tools::add_requirement(b, requirement("PG1", "E1", "A1", "WT", "F", 360, 840, 2, 1, 3));
        tools::add_requirement(b, requirement("PG1", "E1", "A1", "WT", "S", 840, 1320, 0, 0, 3));
        tools::require_qualification(b, "A1", "EX");
        tools::add_cost_rate(b, "T1", 30.0);
        for (const char* pnr : {"P1", "P2", "P3", "P4", "P5", "P6"}) {
            const std::string p = pnr;
            tools::add_person(
                b, person(p, "E1", "A1", tools::add_days(d0, -30), 1, 1, p == "P1" ? "T1" : ""));
            tools::add_employment(b, p, tools::add_days(d0, -30));
            if (p != "P2") tools::add_qualification(b, p, "EX");
            if (p == "P5") continue;  // no working day at all
            for (int i = 0; i <= 6; ++i)
                tools::add_working_day(b, p, tools::add_days(d0, i), p == "P6" ? "LEER" : "MS");
        }
        tools::add_daily_message(b, "P3", tools::add_days(d0, 1), "URL");
        RunArgs a;
        a.begin = d0;
        a.end = d6;
        a.plg = "PG1";
        a.opt = "PLAN_OPTIM";
        const RunResult r = plan(a);
        ASSERT_EQ(r.status, 0) << r.describe();
    }

    long long count(const std::string& where_sql) { return query_int(where_sql); }

    std::string d0, d6;
    int admin_runs_ = 0;
};

// The rendered page holds what the database holds.
TEST_P(ReportCommand, RenderedPageMatchesTheDatabase) {
    ASSERT_FALSE(chromium_binary().empty()) << "chromium is not installed (scripts/lib.sh)";
    plan_fixture();
    ASSERT_GT(count("select count(*) from Qnd735Bdk"), 0) << "the fixture makes proposals";
    const fs::path page = report();
    const Dom dom = rendered(page);
    ASSERT_FALSE(dom.with("html", "data-script", "ran").empty()) << "the page's script ran";

    SCOPED_TRACE("coverage cells per class");
    const std::string sums = "select count(*) from Qnd725Bsm where BsmPlg='PG1' and ";
    const struct {
        const char* name;
        const char* where;
    } classes[] = {{"under", "BsmFkt < 0"}, {"exact", "BsmFkt = 0"}, {"over", "BsmFkt > 0"}};
    for (const auto& c : classes) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(static_cast<long long>(dom.with("td", "data-class", c.name).size()),
                  count(sums + c.where));
        EXPECT_EQ(dom.with("td", "data-count", c.name).at(0)->text,
                  std::to_string(count(sums + c.where)));
    }
    EXPECT_GT(count(sums + "BsmFkt < 0") + count(sums + "BsmFkt > 0"), 0);
    long long leaving = 0, entering = 0;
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
    ASSERT_EQ(rosters.size(), 1u);
    std::set<std::string> persons;
    for (const Element* tr : dom.all([](const Element& e) { return e.has("data-person"); }))
        if (dom.inside(*tr, *rosters[0])) persons.insert(tr->attr("data-person"));
    std::set<std::string> expected;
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
    for (const char* n : {"1111", "1411", "1412", "1511", "1591"})
        EXPECT_TRUE(numbers.count(n)) << n;
    EXPECT_EQ(
        attr_values(dom.all([](const Element& e) { return e.has("data-number"); }), "data-number"),
        numbers);
    EXPECT_EQ(
        static_cast<long long>(dom.all([](const Element& e) { return e.has("data-fnr"); }).size()),
        count("select count(*) from Qnd746Err"));
    for (const Element* group : dom.all([](const Element& e) { return e.has("data-number"); }))
        EXPECT_GT(group->text.size(), 60u) << "a meaning for " << group->attr("data-number");
    // Every link of an error row leads to an element of the page, and every
    // error of a person-day to a marked roster cell.
    for (const Element* a : dom.all(
             [](const Element& e) { return e.name == "a" && e.attr("href").rfind("#", 0) == 0; })) {
        const Element* target = dom.by_id(a->attr("href").substr(1));
        ASSERT_NE(target, nullptr) << a->attr("href");
        if (a->attr("href").rfind("#r-", 0) == 0) {
            EXPECT_TRUE(target->has_class("x")) << a->attr("href");
        }
    }
    EXPECT_NE(dom.by_id("r-E1-A1-P6-" + d0), nullptr) << "1412 of P6 on the first day";

    SCOPED_TRACE("proposals");
    std::map<std::string, std::string> proposed;  // key -> person
    for (const Record& r : records("select BdkKey, BdkPnr from Qnd735Bdk where BdkSta=9"))
        proposed[r.at("bdkkey")] = r.at("bdkpnr");
    std::map<std::string, std::string> shown;
    for (const Element* e : dom.all([](const Element& e) { return e.has("data-proposal"); }))
        shown[e->attr("data-proposal")] = e->text;
    EXPECT_EQ(shown, proposed);
    long long lines = 0;
    for (const Element* tr : dom.all([](const Element& e) { return e.has("data-proposals"); }))
        lines += std::stoll(tr->attr("data-proposals"));
    EXPECT_EQ(lines, open);

    SCOPED_TRACE("screenshot");
    const fs::path png = dir() / "report.png";
    const BrowserResult shot = screenshot(page, png, 1280, 900, dir());
    EXPECT_EQ(shot.status, 0) << shot.err;
    PngFacts facts;
    ASSERT_TRUE(png_facts(png, facts)) << shot.err;
    EXPECT_EQ(facts.width, 1280);
    EXPECT_GT(facts.colours, 20u) << "the screenshot is blank";
}

// The same plan read without a browser: --place, the counts in the header,
// the default file name, the period taken from the staffing sums.
TEST_P(ReportCommand, PlaceAndDefaults) {
    plan_fixture();
    // The staffing sums cover the working days Monday to Friday.
    const std::string d4 = tools::add_days(d0, 4);
    const RunResult r = admin({"--plan-group", "PG1"});
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string name = "report_PG1_" + d0 + "_" + d4 + ".html";
    EXPECT_NE(r.output.find(name), std::string::npos) << r.output;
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
    const auto holiday = all.with("th", "data-date", tools::add_days(d0, 2));
    ASSERT_FALSE(holiday.empty());
    EXPECT_TRUE(holiday[0]->has_class("ho"));
    EXPECT_TRUE(all.with("th", "data-date", tools::add_days(d0, 5)).at(0)->has_class("we"));
    EXPECT_NE(all.with("dd", "data-fact", "planned").at(0)->text.find("planer"), std::string::npos);

    // The totals of the first day: actual and required over the bands of A1.
    const auto totals =
        all.all([](const Element& e) { return e.name == "tr" && e.has_class("tot"); });
    ASSERT_EQ(totals.size(), 1u);
    const auto first_total = all.all([&](const Element& e) {
        return e.name == "td" && e.parent >= 0 && &all.elements[e.parent] == totals[0];
    });
    ASSERT_EQ(first_total.size(), 7u) << "one total per day";
    const std::string day_sum =
        "from Qnd725Bsm where BsmEso='E1' and BsmEsa='A1' and BsmBdt='" + tools::iso_day(d0) + "'";
    EXPECT_EQ(first_total[0]->text, std::to_string(count("select sum(BsmIst) " + day_sum)) + "/" +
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

    exec("insert into Qnd705Eso (EsoEso, EsoPlg, EsoTxt) values ('E2', 'PG1', 'Other')");
    exec("insert into Qnd712Pgz (PgzPlg, PgzEso, PgzEsa) values ('PG1', 'E2', 'A1')");
    const Dom e2 = parse_dom(read_file(report({"--place", "E2"})));
    EXPECT_EQ(e2.all([](const Element& e) { return e.has_class("unit"); }).size(), 2u);
    EXPECT_EQ(e2.with("", "data-eso", "E1").size(), 0u);
    EXPECT_EQ(e2.with("td", "data-count", "plan-rows").at(0)->text, "0");
    EXPECT_EQ(e2.with("p", "data-empty", "coverage").size(), 1u);
}

// Clear messages and exit codes; a plan group without staffing sums gets a
// page with honest empty sections.
TEST_P(ReportCommand, BadInput) {
    tools::PlanBuilder b = builder();
    fill_calendar(b, "K1");
    tools::add_plan_group(b, plan_group("PG1", "K1"));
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
    for (const auto& entry : fs::directory_iterator(dir()))
        EXPECT_NE(entry.path().extension(), ".html") << "a page for bad input: " << entry.path();

    SCOPED_TRACE("without staffing sums");
    const RunResult r = admin({"--plan-group", "PG1"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("no staffing sums; the period is taken from its horizon"),
              std::string::npos)
        << r.output;
    const Dom dom = parse_dom(read_file(report()));
    for (const char* section : {"coverage", "errors", "proposals"})
        EXPECT_EQ(dom.with("p", "data-empty", section).size(), 1u) << section;
    EXPECT_EQ(dom.with("td", "data-count", "sums").at(0)->text, "0");
}

// Hostile texts in every field the page shows stay text: no element, no
// attribute and no script of theirs reaches the rendered page, and each
// text appears as it is stored. The plan group's key also names the file.
TEST_P(ReportCommand, HostileTextsStayText) {
    ASSERT_FALSE(chromium_binary().empty()) << "chromium is not installed (scripts/lib.sh)";
    const std::string plg = "Ä<\"/&";
    const std::string eso = "<q>\"";
    const std::string esa = "&'<u";
    const std::string pnr = "<i>x'\"&";
    const std::string group_text = "<script>alert(1)</script>é";
    const std::string place_text = "<img src=x onerror=alert(2)>&amp;\"'";
    const std::string kind_text = "</td></tr></table><h1 id=pwn>x";
    const std::string user = "<svg onload=alert(3)>ü";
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
    const std::string name = "report__C3_84_3C_22_2F_26_" + d0 + "_" + d6 + ".html";
    ASSERT_TRUE(fs::exists(dir() / name)) << r.output;
    const Dom dom = rendered(dir() / name);

    ASSERT_FALSE(dom.with("html", "data-script", "ran").empty());
    // The page itself uses none of these elements; the hostile texts name them all.
    for (const std::string tag : {"q", "u", "i", "s", "img", "iframe"})
        EXPECT_EQ(dom.count([&](const Element& e) { return e.name == tag; }), 0u) << tag;
    EXPECT_EQ(dom.count([](const Element& e) { return e.name == "script"; }), 1u);
    EXPECT_EQ(dom.count([](const Element& e) { return e.name == "h1"; }), 1u);
    EXPECT_EQ(dom.count([](const Element& e) { return e.name == "svg"; }), 1u);
    EXPECT_EQ(dom.by_id("pwn"), nullptr);
    EXPECT_EQ(dom.by_id("k"), nullptr);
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
        return dom.elements.at(0).text.find(t) != std::string::npos;
    };
    for (const std::string& t : {place_text, kind_text, user, pnr, eso, esa, std::string("<u>x")})
        EXPECT_TRUE(text_has(t)) << t;
    EXPECT_EQ(dom.with("tr", "data-person", pnr).size(), 1u);
    EXPECT_EQ(dom.with("span", "data-proposal", "\"><b id=k>").size(), 1u);
    EXPECT_EQ(dom.with("td", "data-class", "under").size(), 1u);
    // The error's link reaches the roster cell of the hostile person.
    const auto links = dom.all(
        [](const Element& e) { return e.name == "a" && e.attr("href").rfind("#r-", 0) == 0; });
    ASSERT_EQ(links.size(), 1u);
    ASSERT_NE(dom.by_id(links[0]->attr("href").substr(1)), nullptr);
}

STAFFOMAT_BOTH_BACKENDS(ReportCommand);

// An older database without PlgOpt, PlgOpl, BsmOva and BsmOve: the report
// of a planned and optimised plan works and says what it cannot know.
class ReportOnOlderDatabase : public ReportCommand {
  protected:
    bool legacy() const override { return true; }
};

TEST_P(ReportOnOlderDatabase, WorksWithoutTheNewerColumns) {
    plan_fixture();
    const Dom dom = parse_dom(read_file(report()));
    EXPECT_NE(dom.with("dd", "data-fact", "optimise").at(0)->text.find("not recorded"),
              std::string::npos);
    EXPECT_EQ(static_cast<long long>(dom.with("td", "data-class", "under").size()),
              count("select count(*) from Qnd725Bsm where BsmFkt < 0"));
    EXPECT_EQ(static_cast<long long>(
                  dom.all([](const Element& e) { return e.has("data-proposal"); }).size()),
              count("select count(*) from Qnd735Bdk"));
}

STAFFOMAT_BOTH_BACKENDS(ReportOnOlderDatabase);

}  // namespace
}  // namespace staffomat::test
