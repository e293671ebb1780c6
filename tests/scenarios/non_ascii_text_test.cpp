// Whole planning and optimising runs whose keys, texts, user and job
// identifiers are not ASCII: every width counts characters, so keys of five
// and person numbers of eight characters are kept whole however many bytes
// they take, a 50-character user and texts of 50 characters come back as
// they were, and the job identifiers are cut after their 14th and 32nd
// character, never inside one. A cut inside a character would make every
// write of the run fail on PostgreSQL.

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "plan_data.hpp"
#include "scenario.hpp"

namespace staffomat::test {
namespace {

constexpr const char* PROGRAM_END = "*** Programmende Staffomat ***";

std::string times(std::size_t n, const std::string& c) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += c;
    return out;
}

// The data of one run. The user, job identifiers and texts are chosen so that
// a cut after 50, 14 or 32 bytes would fall inside a character.
struct Case {
    const char* name;
    std::string plg_arg;  // the plan-group argument: the key, or "00000" for all
    std::string plg, eso, esa, qfk, early, late, model, kst;
    std::array<std::string, 3> pnr;  // the last one lacks the qualification
    std::string text;                // 50 characters
    std::string usr;                 // 50 characters
    std::string jbd, jbd14;          // as passed, and its first 14 characters
    std::string jbk, jbk32;          // as passed, and its first 32 characters
    EnvChanges env;
};

std::vector<Case> cases() {
    const std::string usr_umlauts = "M" + times(49, "ü");
    const std::string jbd_umlauts = "Jöb-" + times(10, "ä");
    const std::string jbk_umlauts = times(8, "Käse");
    Case umlauts{"umlauts, plan group named on the command line",
                 "KÜCHE",
                 "KÜCHE",
                 "ÖSTL",
                 "NÄCHT",
                 "QÜAL",
                 "FRÜ",
                 "SPÄ",
                 "SPÄT",
                 "KÖST-ÄÖÜß",
                 {"Zoë Ñú1", "ÄÖÜäöüßé", "Jörg Ün2"},
                 "W" + times(49, "ä"),
                 usr_umlauts,
                 jbd_umlauts + "äää",
                 jbd_umlauts,
                 jbk_umlauts + "-Überhang",
                 jbk_umlauts,
                 {}};
    Case wide{"three- and four-byte characters, all plan groups",
              "00000",
              "厨房€",
              "東😀",
              "夜勤",
              "資格",
              "早",
              "遅",
              "遅番",
              times(10, "€"),
              {times(8, "山"), times(8, "😀"), "李😀"},
              "a" + times(49, "€"),
              times(50, "€"),
              times(17, "€"),
              times(14, "€"),
              "a" + times(32, "😀"),
              "a" + times(31, "😀"),
              {}};
    // Only the run parameters are not ASCII: a cut inside one of their
    // characters fails every write that carries them on PostgreSQL.
    Case ascii_keys{"ASCII keys, user and job identifiers of umlauts",
                    "PG1",
                    "PG1",
                    "E1",
                    "A1",
                    "Q1",
                    "F",
                    "S",
                    "MS",
                    "K100",
                    {"P1", "P2", "P3"},
                    std::string(50, 't'),
                    usr_umlauts,
                    jbd_umlauts + "äää",
                    jbd_umlauts,
                    jbk_umlauts + "-Überhang",
                    jbk_umlauts,
                    {}};
    // Values are UTF-8 whatever encoding the environment asks the server for.
    Case latin1 = umlauts;
    latin1.name = "umlauts, a Latin-1 client encoding in the environment";
    latin1.env = {{"PGCLIENTENCODING", std::string("LATIN1")}};
    return {umlauts, wide, ascii_keys, latin1};
}

class NonAsciiTextScenario : public ScenarioTest {
  protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        d0 = next_monday();
        d1 = tools::add_days(d0, 1);
    }

    // One place and kind of the plan group with an under-staffed early and an
    // over-staffed late band; three persons work the late shift.
    void build(const Case& c) {
        using namespace tools;
        for (const char* t : {"Qnd701Plg", "Qnd705Eso", "Qnd712Pgz", "Qnd720Bss", "Qnd710Pbv",
                              "Qnd716Qzp", "Qnd717Qea", "Qnd329Ztg", "Qnd140Azv", "Qnd730Bdp",
                              "Qnd725Bsm", "Qnd735Bdk", "Qnd746Err"})
            exec(std::string("delete from ") + t);
        PlanBuilder b = builder();
        PlanGroupSpec g = plan_group(c.plg, "K1", {1, 0, 0, 0, 0, 0});
        g.text = c.text;
        g.opl = 3;
        add_plan_group(b, g);
        add_place(b, c.eso, c.plg, c.text);
        AssignmentSpec a = assignment(c.plg, c.eso, c.esa);
        a.text = c.text;
        add_assignment(b, a);
        require_qualification(b, c.esa, c.qfk);
        add_model(b, core_model(c.model, 840, 1320));
        RequirementSpec early = requirement(c.plg, c.eso, c.esa, "WT", c.early, 360, 840, 2, 1, 3);
        early.text = c.text;
        add_requirement(b, early);
        add_requirement(b, requirement(c.plg, c.eso, c.esa, "WT", c.late, 840, 1320, 0, 0, 3));
        for (const std::string& pnr : c.pnr) {
            add_person(b, person(pnr, c.eso, c.esa, add_days(d0, -30)));
            for (int i = -1; i <= 2; ++i) add_working_day(b, pnr, add_days(d0, i), c.model, c.kst);
        }
        add_qualification(b, c.pnr[0], c.qfk);
        add_qualification(b, c.pnr[1], c.qfk);
    }

    RunResult run(const Case& c) {
        RunArgs a;
        a.usr = c.usr + " Nachname";
        a.begin = d0;
        a.end = d1;
        a.jbd = c.jbd;
        a.jbk = c.jbk;
        a.plg = c.plg_arg;
        a.opt = "PLAN_OPTIM";
        return plan(a, c.env);
    }

    void check_plan_rows(const Case& c);
    void check_sums(const Case& c);
    void check_errors(const Case& c);
    void check_proposals(const Case& c);
    void check_stamps(const Case& c);

    std::string d0, d1;
};

void NonAsciiTextScenario::check_plan_rows(const Case& c) {
    const std::vector<Record> rows = records("select * from Qnd730Bdp order by BdpBdt, BdpPnr");
    ASSERT_EQ(rows.size(), 6u);
    std::multiset<std::string> persons;
    for (const Record& r : rows) {
        persons.insert(r.at("bdppnr"));
        EXPECT_EQ(r.at("bdpplg"), c.plg);
        EXPECT_EQ(r.at("bdpeso"), c.eso);
        EXPECT_EQ(r.at("bdpesa"), c.esa);
        EXPECT_EQ(r.at("bdpbsz"), c.late);
        EXPECT_EQ(r.at("bdpkst"), c.kst);
        EXPECT_EQ(r.at("bdperf"), c.usr);
    }
    const std::multiset<std::string> expected = {c.pnr[0], c.pnr[0], c.pnr[1],
                                                 c.pnr[1], c.pnr[2], c.pnr[2]};
    EXPECT_EQ(persons, expected);
}

// Both bands on both days; two of the three persons are proposed for the early band.
void NonAsciiTextScenario::check_sums(const Case& c) {
    const std::vector<Record> rows =
        records("select BsmPlg, BsmEso, BsmEsa, BsmBsz, BsmIst, BsmOva, BsmOve from Qnd725Bsm");
    ASSERT_EQ(rows.size(), 4u);
    for (const Record& r : rows) {
        SCOPED_TRACE(r.at("bsmbsz"));
        EXPECT_EQ(r.at("bsmplg"), c.plg);
        EXPECT_EQ(r.at("bsmeso"), c.eso);
        EXPECT_EQ(r.at("bsmesa"), c.esa);
        const bool late = r.at("bsmbsz") == c.late;
        EXPECT_TRUE(late || r.at("bsmbsz") == c.early);
        EXPECT_EQ(as_int(r.at("bsmist")), late ? 3 : 0);
        EXPECT_EQ(as_int(r.at("bsmova")), late ? 2 : 0);
        EXPECT_EQ(as_int(r.at("bsmove")), late ? 0 : 2);
    }
}

// The missing qualification of the third person on both days, and whatever
// the staffing sums give, all with the run's user and job identifiers.
void NonAsciiTextScenario::check_errors(const Case& c) {
    const std::vector<Record> rows = records("select * from Qnd746Err");
    int qualification = 0;
    for (const Record& r : rows) {
        SCOPED_TRACE("ErrFnr " + r.at("errfnr"));
        EXPECT_EQ(r.at("errplg"), c.plg);
        EXPECT_EQ(r.at("errerf"), c.usr);
        EXPECT_EQ(r.at("errjbd"), c.jbd14);
        EXPECT_EQ(r.at("errjbk"), c.jbk32);
        if (as_int(r.at("errfnr")) != 1511) continue;
        ++qualification;
        EXPECT_EQ(r.at("errpnr"), c.pnr[2]);
        EXPECT_EQ(r.at("erreso"), c.eso);
        EXPECT_EQ(r.at("erresa"), c.esa);
        EXPECT_EQ(r.at("errknz"), c.late);
    }
    EXPECT_EQ(qualification, 2);
}

void NonAsciiTextScenario::check_proposals(const Case& c) {
    const std::vector<Record> rows = records("select * from Qnd735Bdk");
    ASSERT_EQ(rows.size(), 4u);
    const std::set<std::string> persons(c.pnr.begin(), c.pnr.end());
    for (const Record& r : rows) {
        EXPECT_EQ(persons.count(r.at("bdkpnr")), 1u) << r.at("bdkpnr");
        EXPECT_EQ(r.at("bdkplg"), c.plg);
        EXPECT_EQ(r.at("bdkeso"), c.eso);
        EXPECT_EQ(r.at("bdkesa"), c.esa);
        EXPECT_EQ(r.at("bdkbsz"), c.late);
        EXPECT_EQ(r.at("bdkoso"), c.eso);
        EXPECT_EQ(r.at("bdkosa"), c.esa);
        EXPECT_EQ(r.at("bdkosz"), c.early);
    }
}

// The user is stamped on the plan group, place and assignment, whose texts
// of 50 characters are written back whole.
void NonAsciiTextScenario::check_stamps(const Case& c) {
    const std::vector<Record> plg = records("select * from Qnd701Plg");
    ASSERT_EQ(plg.size(), 1u);
    EXPECT_EQ(plg[0].at("plgplg"), c.plg);
    EXPECT_EQ(plg[0].at("plgplr"), c.usr);
    EXPECT_EQ(plg[0].at("plgusr"), "");
    EXPECT_EQ(plg[0].at("plgtxt"), c.text);
    for (const Record& e : records("select EsoPlr, EsoTxt from Qnd705Eso")) {
        EXPECT_EQ(e.at("esoplr"), c.usr);
        EXPECT_EQ(e.at("esotxt"), c.text);
    }
    for (const Record& z : records("select PgzPlr, PgzTxt from Qnd712Pgz")) {
        EXPECT_EQ(z.at("pgzplr"), c.usr);
        EXPECT_EQ(z.at("pgztxt"), c.text);
    }
}

TEST_P(NonAsciiTextScenario, KeysTextsAndUserKeepEveryCharacter) {
    tools::PlanBuilder calendar = builder();
    fill_calendar(calendar, "K1");
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        build(c);
        const RunResult r = run(c);
        EXPECT_EQ(r.status, 0) << r.describe();
        EXPECT_TRUE(r.has(PROGRAM_END)) << r.describe();
        EXPECT_EQ(r.count_prefix("-Fehler"), 0u) << r.describe();
        EXPECT_TRUE(r.has("-Info: Ende Optimierung Planungsgruppe " + c.plg + "!")) << r.describe();
        check_plan_rows(c);
        check_sums(c);
        check_errors(c);
        check_proposals(c);
        check_stamps(c);
    }
}

STAFFOMAT_BOTH_BACKENDS(NonAsciiTextScenario);

}  // namespace
}  // namespace staffomat::test
