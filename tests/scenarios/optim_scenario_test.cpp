// Whole runs of the planner with optimisation: which re-staffing proposals
// come out of a day with under- and over-staffed bands, what each proposal
// row holds, how the staffing sums and error rows look afterwards, and which
// plan groups are optimised at all.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "db/records.hpp"
#include "db/session.hpp"
#include "frame/log.hpp"
#include "frame/random.hpp"
#include "frame/run_parameters.hpp"
#include "optim/optimisation.hpp"
#include "plan/plan_creation.hpp"
#include "plan_data.hpp"
#include "scenario.hpp"
#include "temp_dir.hpp"

namespace staffomat::test {
namespace {

constexpr const char* PROGRAM_END = "*** Programmende Staffomat ***";

// Every column of a proposal but its insert time, which differs from run to run.
constexpr const char* PROPOSAL_COLUMNS =
    "BdkKey,BdkLfd,BdkPnr,BdkBdt,BdkEso,BdkEsa,BdkSzv,BdkSzb,BdkBsz,BdkJhr,BdkMon,BdkWoc,"
    "BdkJwc,BdkTtp,BdkTag,BdkZtv,BdkZtb,BdkKst,BdkFc1,BdkFc2,BdkFc3,BdkOso,BdkOsa,BdkOsv,"
    "BdkOsb,BdkOsz,BdkPlg,BdkAsw,BdkSts,BdkFnr,BdkSta,BdkTxt,BdkErf,BdkAzt,BdkId1,BdkId2,"
    "BdkId3,BdkId4,BdkId5,BdkId6,BdkId7,BdkId8,BdkAkt,BdkRnd,BdkOsw,BdkZvo,BdkZbi";

std::string info_start(const std::string& plg) {
    return "-Info: Starte Optimierung Planungsgruppe " + plg + "!";
}
std::string info_end(const std::string& plg) {
    return "-Info: Ende Optimierung Planungsgruppe " + plg + "!";
}

// One requirement band as the proposals name it.
struct Band {
    std::string eso, esa, bsz;
    int start_at = 0, end_at = 0, asw = 1;
};

// Early and late shift of one place and kind.
Band early_band(const std::string& eso, const std::string& esa) {
    return {eso, esa, "F", 360, 840};
}
Band late_band(const std::string& eso, const std::string& esa) {
    return {eso, esa, "S", 840, 1320};
}

// "E1/A1/840": a band's place, kind and start, as the proposals' two sides.
std::string side(const std::string& eso, const std::string& esa, long long start_at) {
    return eso + "/" + esa + "/" + std::to_string(start_at);
}
std::string source(const Record& v) {
    return side(v.at("bdkeso"), v.at("bdkesa"), as_int(v.at("bdkszv")));
}
std::string target_band(const Record& v) {
    return side(v.at("bdkoso"), v.at("bdkosa"), as_int(v.at("bdkosv")));
}

class OptimScenario : public ScenarioTest {
  protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        d0 = next_monday();
    }

    // A plan group on calendar K1 with the optimisation level and switches.
    void group(tools::PlanBuilder& b, const std::string& plg, int opl, int opt = 0,
               std::array<int, 6> checks2 = {}) {
        tools::PlanGroupSpec s = plan_group(plg, "K1");
        s.opl = opl;
        s.opt = opt;
        s.checks2 = checks2;
        s.legacy = legacy();
        tools::add_plan_group(b, s);
    }

    // The calendar, the two shift models and plan group PG1.
    void base_setup(tools::PlanBuilder& b, int opl, int opt = 0, std::array<int, 6> checks2 = {}) {
        fill_calendar(b, "K1");
        tools::add_model(b, core_model("MF", 360, 840));
        tools::add_model(b, core_model("MS", 840, 1320));
        group(b, "PG1", opl, opt, checks2);
    }

    void assignment_row(tools::PlanBuilder& b, const std::string& plg, const std::string& eso,
                        const std::string& esa) {
        tools::add_assignment(b, assignment(plg, eso, esa));
    }

    void requirement_band(tools::PlanBuilder& b, const std::string& plg, const Band& band, int sol,
                          int min, int max) {
        tools::add_requirement(b, requirement(plg, band.eso, band.esa, "WT", band.bsz,
                                              band.start_at, band.end_at, sol, min, max, band.asw));
    }

    // A person of the place and kind who works the model on the days around d0.
    void staff_member(tools::PlanBuilder& b, const std::string& pnr, const std::string& eso,
                      const std::string& esa, const std::string& model, int awp = 1) {
        tools::add_person(b, person(pnr, eso, esa, tools::add_days(d0, -30), 1, awp));
        for (int i = -1; i <= 7; ++i) tools::add_working_day(b, pnr, tools::add_days(d0, i), model);
    }

    RunResult run_plan(const std::string& opt, const std::string& begin, const std::string& end,
                       const std::string& eso = "00000", const std::string& esa = "00000") {
        RunArgs a;
        a.begin = begin;
        a.end = end;
        a.eso = eso;
        a.esa = esa;
        a.opt = opt;
        return plan(a);
    }
    RunResult run_optimisation() { return run_plan("PLAN_OPTIM", d0, d0); }

    std::vector<Record> stored_proposals() {
        return records(std::string("select ") + PROPOSAL_COLUMNS +
                       " from Qnd735Bdk order by BdkBdt, BdkPnr, BdkEso, BdkEsa, BdkSzv");
    }

    // The staffing sum of a band on a day.
    Record total(const Band& band, const std::string& day) {
        const std::vector<Record> rows = records(
            "select BsmFkt, BsmOva, BsmOve, BsmIst from Qnd725Bsm where BsmPlg='PG1' and BsmEso='" +
            band.eso + "' and BsmEsa='" + band.esa +
            "' and BsmSzv=" + std::to_string(band.start_at) +
            " and BsmAsw=" + std::to_string(band.asw) + " and BsmBdt='" + iso(day) + "'");
        EXPECT_EQ(rows.size(), 1u) << band.eso << "/" << band.esa << "/" << band.start_at;
        return rows.empty() ? Record{} : rows.front();
    }

    // A proposal of another creator and plan group, which planning PG1 keeps,
    // that moves the person out of the band of E1/A1 starting at szv.
    void foreign_proposal_row(const std::string& pnr, int szv, int sta) {
        exec(
            "insert into Qnd735Bdk (BdkKey,BdkLfd,BdkPnr,BdkBdt,BdkEso,BdkEsa,BdkSzv,BdkAsw,"
            "BdkPlg,BdkSta,BdkErf) values ('HAND" +
            pnr + "',1,'" + pnr + "','" + iso(d0) + "','E1','A1'," + std::to_string(szv) +
            ",1,'PGX'," + std::to_string(sta) + ",'HAND')");
    }

    // The run logged no failure and ended normally.
    static void expect_clean(const RunResult& r) {
        EXPECT_EQ(r.status, 0) << r.describe();
        EXPECT_TRUE(r.has(PROGRAM_END)) << r.describe();
        EXPECT_EQ(r.count_prefix("-Fehler"), 0u) << r.describe();
    }

    std::string d0;
};

// Every field of a proposal that moves a person of `from` into `to` on the day.
void expect_proposal(const Record& v, const std::string& day, const std::string& plg,
                     const Band& from, const Band& to, long long fnr) {
    const std::string key = v.at("bdkkey");
    EXPECT_EQ(key.rfind("OPTVS", 0), 0u) << key;
    EXPECT_LE(key.size(), 32u) << key;
    EXPECT_GT(key.size(), 5u + 3u) << key;  // four numbers of at least one digit
    EXPECT_EQ(key.find_first_not_of("0123456789", 5), std::string::npos) << key;
    EXPECT_EQ(as_int(v.at("bdklfd")), 1);
    EXPECT_FALSE(v.at("bdkpnr").empty());
    EXPECT_EQ(v.at("bdkbdt"), iso(day));
    EXPECT_EQ(v.at("bdkzvo"), day);
    EXPECT_EQ(v.at("bdkzbi"), day);
    EXPECT_EQ(v.at("bdkeso"), from.eso);
    EXPECT_EQ(v.at("bdkesa"), from.esa);
    EXPECT_EQ(as_int(v.at("bdkszv")), from.start_at);
    EXPECT_EQ(as_int(v.at("bdkszb")), from.end_at);
    EXPECT_EQ(v.at("bdkbsz"), from.bsz);
    EXPECT_EQ(as_int(v.at("bdkasw")), from.asw);
    EXPECT_EQ(as_int(v.at("bdkakt")), from.start_at);
    EXPECT_EQ(v.at("bdkttp"), "WT");
    EXPECT_EQ(v.at("bdkoso"), to.eso);
    EXPECT_EQ(v.at("bdkosa"), to.esa);
    EXPECT_EQ(as_int(v.at("bdkosv")), to.start_at);
    EXPECT_EQ(as_int(v.at("bdkosb")), to.end_at);
    EXPECT_EQ(v.at("bdkosz"), to.bsz);
    EXPECT_EQ(as_int(v.at("bdkosw")), to.asw);
    EXPECT_EQ(v.at("bdkplg"), plg);
    EXPECT_EQ(v.at("bdksts"), "U");
    EXPECT_EQ(as_int(v.at("bdksta")), 9);
    EXPECT_EQ(v.at("bdkerf"), "OPTIMIERUNG");
    EXPECT_EQ(as_int(v.at("bdkfnr")), fnr);
    for (const char* number :
         {"bdkjhr", "bdkmon", "bdkwoc", "bdkjwc", "bdktag", "bdkztv", "bdkztb", "bdkazt", "bdkid1",
          "bdkid2", "bdkid3", "bdkid4", "bdkid5", "bdkid6", "bdkid7", "bdkid8", "bdkrnd"})
        EXPECT_EQ(as_int(v.at(number)), 0) << number;
    for (const char* text : {"bdkkst", "bdkfc1", "bdkfc2", "bdkfc3", "bdktxt"})
        EXPECT_EQ(v.at(text), "") << text;
}

// --- one place and kind: an under-staffed early and an over-staffed late shift

struct Worker {
    std::string pnr;
    std::string code;  // "" none, "G" a whole-day, "V" a morning daily message
    int foreign_proposal =
        -1;  // BdkSta of a proposal of another creator for the late shift; -1 none
};

struct OneKindCase {
    const char* name;
    std::array<int, 3> f;  // required, minimum, maximum of the early shift
    std::array<int, 3> s;  // the same of the late shift
    std::vector<Worker> workers;
    std::set<std::string> wanted;  // the persons proposed; empty: any `how_many` of them
    std::size_t how_many;
    std::array<int, 3> f_after;  // BsmFkt, BsmOva, BsmOve of the early shift after the run
    std::array<int, 3> s_after;
};

TEST_P(OptimScenario, ProposalsMoveLateShiftPersonsIntoTheEarlyShift) {
    const OneKindCase all_cases[] = {
        // The early shift needs two more persons and gets them: factor 0.
        {"until the under-staffed band is staffed",
         {2, 1, 3},
         {0, 0, 3},
         {{"P1", "", -1}, {"P2", "", -1}, {"P3", "", -1}, {"P4", "", -1}},
         {},
         2,
         {0, 0, 2},
         {90, 2, 0}},
        // Two persons carry a daily message: only the other two can move, and the
        // late shift stays over-staffed, the early one under-staffed.
        {"until the over-staffed band has no candidate left",
         {5, 0, 5},
         {0, 0, 0},
         {{"P1", "", -1}, {"P2", "", -1}, {"P3", "G", -1}, {"P4", "V", -1}},
         {"P1", "P2"},
         2,
         {-50, 0, 2},
         {190, 2, 0}},
        // An open proposal of any creator blocks the staffing; a closed one does not.
        {"persons already proposed out of their staffing are passed over",
         {1, 0, 1},
         {0, 0, 0},
         {{"P1", "", 9}, {"P2", "", 9}, {"P3", "", 1}},
         {"P3"},
         1,
         {0, 0, 1},
         {190, 1, 0}},
    };
    const Band f = early_band("E1", "A1");
    const Band s = late_band("E1", "A1");
    for (const OneKindCase& c : all_cases) {
        SCOPED_TRACE(c.name);
        exec("delete from Qnd735Bdk");
        for (const char* t : {"Qnd701Plg", "Qnd705Eso", "Qnd712Pgz", "Qnd720Bss", "Qnd710Pbv",
                              "Qnd329Ztg", "Qnd327Tag", "Qnd140Azv", "Qnd730Bdp", "Qnd725Bsm"})
            exec(std::string("delete from ") + t);
        tools::PlanBuilder b = builder();
        base_setup(b, 3);
        tools::add_place(b, "E1", "PG1", "Station");
        assignment_row(b, "PG1", "E1", "A1");
        requirement_band(b, "PG1", f, c.f[0], c.f[1], c.f[2]);
        requirement_band(b, "PG1", s, c.s[0], c.s[1], c.s[2]);
        for (const Worker& k : c.workers) {
            staff_member(b, k.pnr, "E1", "A1", "MS");
            if (k.code == "G") tools::add_daily_message(b, k.pnr, d0, "URL");
            if (k.code == "V") tools::add_daily_message(b, k.pnr, d0, "", "ARZ");
            if (k.foreign_proposal >= 0) foreign_proposal_row(k.pnr, 840, k.foreign_proposal);
        }

        const RunResult r = run_optimisation();
        expect_clean(r);
        EXPECT_TRUE(r.has(info_start("PG1"))) << r.describe();
        EXPECT_TRUE(r.has(info_end("PG1"))) << r.describe();

        std::vector<Record> v =
            records(std::string("select ") + PROPOSAL_COLUMNS +
                    " from Qnd735Bdk where BdkErf='OPTIMIERUNG' order by BdkPnr");
        ASSERT_EQ(v.size(), c.how_many);
        std::set<std::string> persons;
        std::set<std::string> proposal_keys;
        for (const Record& row : v) {
            expect_proposal(row, d0, "PG1", s, f, 1412);
            persons.insert(row.at("bdkpnr"));
            proposal_keys.insert(row.at("bdkkey"));
        }
        EXPECT_EQ(persons.size(), c.how_many) << "a person was proposed twice";
        EXPECT_EQ(proposal_keys.size(), c.how_many);
        if (!c.wanted.empty()) {
            EXPECT_EQ(persons, c.wanted);
        }

        // The candidates come in the order of their random numbers: nobody left
        // behind drew a lower one than a person proposed.
        int highest_proposed = -1;
        int lowest_remaining = 100;
        for (const Record& row : records("select BdpPnr, BdpRnd, BdpFc1, BdpFc2 from Qnd730Bdp "
                                         "where BdpSzv=840")) {
            const int rnd = static_cast<int>(as_int(row.at("bdprnd")));
            if (persons.count(row.at("bdppnr")))
                highest_proposed = std::max(highest_proposed, rnd);
            else if (row.at("bdpfc1") == "   " && row.at("bdpfc2") == "   " && c.wanted.empty())
                lowest_remaining = std::min(lowest_remaining, rnd);
        }
        EXPECT_LE(highest_proposed, lowest_remaining);

        const Record fs = total(f, d0);
        EXPECT_EQ(as_int(fs.at("bsmfkt")), c.f_after[0]);
        EXPECT_EQ(as_int(fs.at("bsmova")), c.f_after[1]);
        EXPECT_EQ(as_int(fs.at("bsmove")), c.f_after[2]);
        const Record ss = total(s, d0);
        EXPECT_EQ(as_int(ss.at("bsmfkt")), c.s_after[0]);
        EXPECT_EQ(as_int(ss.at("bsmova")), c.s_after[1]);
        EXPECT_EQ(as_int(ss.at("bsmove")), c.s_after[2]);
        // Plan data is never changed by a proposal.
        EXPECT_EQ(query_int("select count(*) from Qnd730Bdp where BdpSzv=360"), 0);
    }
}

// Without the optimisation word the same day is only planned: the factors
// are those of the plan alone.
TEST_P(OptimScenario, PlanningAloneLeavesTheFactorsOfThePlan) {
    tools::PlanBuilder b = builder();
    base_setup(b, 1);
    tools::add_place(b, "E1", "PG1", "Station");
    assignment_row(b, "PG1", "E1", "A1");
    requirement_band(b, "PG1", early_band("E1", "A1"), 2, 1, 3);
    requirement_band(b, "PG1", late_band("E1", "A1"), 0, 0, 3);
    for (const char* p : {"P1", "P2", "P3", "P4"}) staff_member(b, p, "E1", "A1", "MS");

    const RunResult r = run_plan("", d0, d0);
    expect_clean(r);
    EXPECT_FALSE(r.has(info_start("PG1")));
    EXPECT_EQ(query_int("select count(*) from Qnd735Bdk"), 0);
    EXPECT_EQ(as_int(total(early_band("E1", "A1"), d0).at("bsmfkt")), -150);
    EXPECT_EQ(as_int(total(late_band("E1", "A1"), d0).at("bsmfkt")), 190);
}

// Two over-staffed bands of the kind: the one above its maximum (190) is
// offered first; only when none of its persons can be proposed is the one
// within its maximum (90) offered.
TEST_P(OptimScenario, MostOverStaffedBandIsOfferedFirst) {
    tools::PlanBuilder b = builder();
    base_setup(b, 3);
    tools::add_model(b, core_model("MN", 1320, 1440));
    tools::add_place(b, "E1", "PG1", "Station");
    assignment_row(b, "PG1", "E1", "A1");
    requirement_band(b, "PG1", early_band("E1", "A1"), 1, 0, 1);
    requirement_band(b, "PG1", late_band("E1", "A1"), 0, 0, 2);
    const Band night{"E1", "A1", "N", 1320, 1440};
    requirement_band(b, "PG1", night, 0, 0, 0);
    staff_member(b, "P1", "E1", "A1", "MS");
    staff_member(b, "P2", "E1", "A1", "MS");
    staff_member(b, "P3", "E1", "A1", "MN");

    struct Case {
        const char* name;
        bool p3_blocked;
        std::string source;
    };
    const Case all_cases[] = {
        {"the band above its maximum", false, "E1/A1/1320"},
        {"the other band when the first has no candidate", true, "E1/A1/840"},
    };
    for (const Case& c : all_cases) {
        SCOPED_TRACE(c.name);
        if (c.p3_blocked) foreign_proposal_row("P3", 1320, 9);
        expect_clean(run_optimisation());
        const std::vector<Record> v = records(std::string("select ") + PROPOSAL_COLUMNS +
                                              " from Qnd735Bdk where BdkErf='OPTIMIERUNG'");
        ASSERT_EQ(v.size(), 1u);
        EXPECT_EQ(source(v.front()), c.source);
        EXPECT_EQ(target_band(v.front()), "E1/A1/360");
    }
}

// --- the levels: how far a person may be moved --------------------------------

// PG1 with an under-staffed early shift in E1/A1 and another in E2/A1, and
// over-staffed late shifts of the same staffing type in E1/A1 (one person,
// factor 90), E1/A2 (two persons, 90) and E2/A1 (two persons, 190), and one of
// staffing type 2 in E1/A1 (one person, 190) that must never be offered.
class OptimLevels : public OptimScenario {
  protected:
    void build() {
        tools::PlanBuilder b = builder();
        base_setup(b, 1);
        tools::add_place(b, "E1", "PG1", "Nord");
        tools::add_place(b, "E2", "PG1", "Sued");
        assignment_row(b, "PG1", "E1", "A1");
        assignment_row(b, "PG1", "E1", "A2");
        assignment_row(b, "PG1", "E2", "A1");
        requirement_band(b, "PG1", early_band("E1", "A1"), 6, 0, 6);
        requirement_band(b, "PG1", late_band("E1", "A1"), 0, 0, 1);
        requirement_band(b, "PG1", type2_band, 0, 0, 0);
        requirement_band(b, "PG1", late_band("E1", "A2"), 0, 0, 2);
        requirement_band(b, "PG1", early_band("E2", "A1"), 1, 0, 1);
        requirement_band(b, "PG1", late_band("E2", "A1"), 0, 0, 0);
        staff_member(b, "P11", "E1", "A1", "MS");
        staff_member(b, "P41", "E1", "A1", "MS", 2);
        staff_member(b, "P21", "E1", "A2", "MS");
        staff_member(b, "P22", "E1", "A2", "MS");
        staff_member(b, "P31", "E2", "A1", "MS");
        staff_member(b, "P32", "E2", "A1", "MS");
    }

    // How many proposals lead from which band into which.
    std::map<std::string, int> moves() {
        std::map<std::string, int> out;
        for (const Record& v : stored_proposals()) ++out[source(v) + ">" + target_band(v)];
        return out;
    }

    const Band type2_band{"E1", "A1", "T", 840, 1320, 2};
};

TEST_P(OptimLevels, EachLevelSearchesItsScopeInPhaseOrder) {
    build();
    const std::string e11f = "E1/A1/360", e21f = "E2/A1/360";
    const std::string e11s = "E1/A1/840", e12s = "E1/A2/840", e21s = "E2/A1/840";
    struct Case {
        const char* name;
        int opl;
        int f_required;  // required persons of the early shift of E1/A1
        std::map<std::string, int> moves;
    };
    const Case all_cases[] = {
        {"ESA: same place and kind only", 3, 6, {{e11s + ">" + e11f, 1}, {e21s + ">" + e21f, 1}}},
        {"ESO: then the other kinds of the place",
         2,
         6,
         {{e11s + ">" + e11f, 1}, {e12s + ">" + e11f, 2}, {e21s + ">" + e21f, 1}}},
        {"PLG: then every place of the plan group",
         1,
         6,
         {{e11s + ">" + e11f, 1},
          {e12s + ">" + e11f, 2},
          {e21s + ">" + e11f, 1},
          {e21s + ">" + e21f, 1}}},
        // Two persons are wanted: the same place gives them before the plan
        // group is searched, although E2/A1 is the most over-staffed band.
        {"PLG: narrow phases first",
         1,
         2,
         {{e11s + ">" + e11f, 1}, {e12s + ">" + e11f, 1}, {e21s + ">" + e21f, 1}}},
        {"no level", 0, 6, {}},
        {"unknown level", 4, 6, {}},
    };
    for (const Case& c : all_cases) {
        SCOPED_TRACE(c.name);
        exec("update Qnd701Plg set PlgOpl=" + std::to_string(c.opl));
        exec("update Qnd720Bss set BssSol=" + std::to_string(c.f_required) + ", BssMax=" +
             std::to_string(c.f_required) + " where BssEso='E1' and BssEsa='A1' and BssVon=360");
        const RunResult r = run_optimisation();
        expect_clean(r);
        EXPECT_TRUE(r.has(info_start("PG1")));
        EXPECT_TRUE(r.has(info_end("PG1")));
        EXPECT_EQ(moves(), c.moves);
        // Without a level nothing of the optimisation is written.
        EXPECT_EQ(query_int("select count(*) from Qnd746Err where ErrKng='PLANO'") > 0,
                  c.opl >= 1 && c.opl <= 3);
        EXPECT_EQ(query_int("select count(*) from Qnd735Bdk where BdkPnr='P41' or BdkAsw<>1"), 0);
        // Nobody is proposed twice out of the same staffing.
        EXPECT_EQ(query_int("select count(*) from (select BdkPnr from Qnd735Bdk group by BdkPnr,"
                            "BdkEso,BdkEsa,BdkBdt,BdkSzv having count(*)>1) x"),
                  0);
        for (const Record& v : stored_proposals()) {
            SCOPED_TRACE(v.at("bdkpnr"));
            const Band start_at = late_band(v.at("bdkeso"), v.at("bdkesa"));
            const Band to_band = early_band(v.at("bdkoso"), v.at("bdkosa"));
            expect_proposal(v, d0, "PG1", start_at, to_band, 1412);
        }
    }
}

// A run for one place and kind takes only its under-staffed bands, but with
// level PLG they may receive persons from anywhere in the plan group.
TEST_P(OptimLevels, RunForOnePlaceAndKindTakesOnlyItsUnderStaffedBands) {
    build();
    expect_clean(run_plan("", d0, d0));  // the whole plan group planned once
    const RunResult r = run_plan("PLAN_OPTIM", d0, d0, "E1", "A1");
    expect_clean(r);
    EXPECT_EQ(moves(), (std::map<std::string, int>{{"E1/A1/840>E1/A1/360", 1},
                                                   {"E1/A2/840>E1/A1/360", 2},
                                                   {"E2/A1/840>E1/A1/360", 2}}));
    // The staffing-sum errors of the run are those of its place and kind.
    EXPECT_GT(query_int("select count(*) from Qnd746Err where ErrKng='PLANO'"), 0);
    EXPECT_EQ(query_int("select count(*) from Qnd746Err where ErrKng='PLANO' and "
                        "(ErrEso<>'E1' or ErrEsa<>'A1')"),
              0);
}

// --- rule checks of the optimisation phase ------------------------------------

// A candidate who fails a check still gets the proposal; it carries the error
// number of the last failed check (or 1412: the early shift lies outside the
// person's working time). The checks judge the day as it would be after the
// move: the late shift the person leaves counts for no rest time.
TEST_P(OptimScenario, FailedChecksAreCarriedInTheProposal) {
    tools::PlanBuilder b = builder();
    base_setup(b, 3);
    tools::add_place(b, "E1", "PG1", "Station");
    assignment_row(b, "PG1", "E1", "A1");
    requirement_band(b, "PG1", early_band("E1", "A1"), 1, 0, 1);
    requirement_band(b, "PG1", late_band("E1", "A1"), 0, 0, 0);
    staff_member(b, "P1", "E1", "A1", "MS");
    staff_member(b, "P2", "E1", "A1", "MS");
    tools::require_qualification(b, "A1", "Q1");

    struct Case {
        const char* name;
        std::array<int, 6> checks2;  // Qu, Ar, Ru, Me, Am, Re
        const char* qualification;   // held by both persons
        int fnr;
    };
    const Case all_cases[] = {
        {"no check", {0, 0, 0, 0, 0, 0}, "", 1412},
        {"qualification missing", {1, 0, 0, 0, 0, 0}, "", 1511},
        {"qualification held", {1, 0, 0, 0, 0, 0}, "Q1", 1412},
        {"rest time: the late shift left does not count", {0, 0, 1, 0, 0, 0}, "", 1412},
        {"qualification and rest time: the qualification fails", {1, 0, 1, 0, 0, 0}, "", 1511},
        {"overlap: none between the shifts", {0, 0, 0, 1, 0, 0}, "", 1412},
    };
    for (const Case& c : all_cases) {
        SCOPED_TRACE(c.name);
        exec("delete from Qnd716Qzp");
        tools::PlanBuilder q = builder();
        tools::add_qualification(q, "P1", "Q9");
        if (*c.qualification) {
            tools::add_qualification(q, "P1", c.qualification);
            tools::add_qualification(q, "P2", c.qualification);
        }
        static const char* switch_names[] = {"PlgQu2", "PlgAr2", "PlgRu2",
                                             "PlgMe2", "PlgAm2", "PlgRe2"};
        for (int i = 0; i < 6; ++i)
            exec(std::string("update Qnd701Plg set ") + switch_names[i] + "=" +
                 std::to_string(c.checks2[i]));
        const RunResult r = run_optimisation();
        expect_clean(r);
        const std::vector<Record> v = stored_proposals();
        ASSERT_EQ(v.size(), 1u);
        expect_proposal(v.front(), d0, "PG1", late_band("E1", "A1"), early_band("E1", "A1"), c.fnr);
        // The plan itself was checked with the switches of plan creation (all off).
        EXPECT_EQ(query_int("select count(*) from Qnd730Bdp where BdpFnr<>0"), 0);
    }
}

// --- staffing-sum errors -----------------------------------------------------

// One donor and two bands that want it: a kind of the donor's own place
// only below its required number, and a band of another place below its
// minimum. As designed the place's own phase gives the donor away first;
// with checked proposals the band below its minimum is served first,
// across the plan group's reach.
TEST_P(OptimScenario, CheckedProposalsServeTheBandBelowItsMinimumFirst) {
    tools::PlanBuilder b = builder();
    base_setup(b, 1);
    tools::add_place(b, "E1", "PG1", "Station 1");
    tools::add_place(b, "E2", "PG1", "Station 2");
    assignment_row(b, "PG1", "E1", "A1");
    assignment_row(b, "PG1", "E1", "A2");
    assignment_row(b, "PG1", "E2", "A1");
    requirement_band(b, "PG1", late_band("E1", "A1"), 1, 1, 3);
    requirement_band(b, "PG1", late_band("E1", "A2"), 1, 0, 3);
    requirement_band(b, "PG1", late_band("E2", "A1"), 1, 1, 3);
    staff_member(b, "P1", "E1", "A1", "MS");
    staff_member(b, "P2", "E1", "A1", "MS");
    const struct {
        const char* name;
        int checked;
        const char* receiver;
    } cases[] = {
        {"as designed", 0, "E1/A2/840"},
        {"checked proposals", 1, "E2/A1/840"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec("update Qnd701Plg set PlgOpk=" + std::to_string(c.checked));
        const RunResult r = run_optimisation();
        expect_clean(r);
        const std::vector<Record> v = stored_proposals();
        ASSERT_EQ(v.size(), 1u);
        EXPECT_EQ(source(v.front()), "E1/A1/840");
        EXPECT_EQ(target_band(v.front()), c.receiver);
        EXPECT_EQ(as_int(v.front().at("bdkfnr")), 0);
    }
}

// One band per error number; the rows describe the staffing sums after the
// optimisation, whose proposals do not count in them.
TEST_P(OptimScenario, StaffingSumErrorsOfTheOptimisation) {
    tools::PlanBuilder b = builder();
    base_setup(b, 3);
    tools::add_place(b, "E1", "PG1", "Station");
    for (const char* esa : {"A1", "A2", "A3", "A4", "A5"}) assignment_row(b, "PG1", "E1", esa);
    requirement_band(b, "PG1", early_band("E1", "A1"), 1, 0, 1);  // nobody: 1601
    requirement_band(b, "PG1", late_band("E1", "A1"), 0, 0, 0);   // one, above the maximum: 1605
    requirement_band(b, "PG1", early_band("E1", "A2"), 3, 2, 3);  // one, below the minimum: 1602
    requirement_band(b, "PG1", early_band("E1", "A3"), 3, 1, 3);  // two, not below it: 1603
    requirement_band(b, "PG1", early_band("E1", "A4"), 1, 0, 3);  // two, within the maximum: 1604
    requirement_band(b, "PG1", early_band("E1", "A5"), 1, 0, 1);  // one as required: no error
    staff_member(b, "P11", "E1", "A1", "MS");
    staff_member(b, "P21", "E1", "A2", "MF");
    staff_member(b, "P31", "E1", "A3", "MF");
    staff_member(b, "P32", "E1", "A3", "MF");
    staff_member(b, "P41", "E1", "A4", "MF");
    staff_member(b, "P42", "E1", "A4", "MF");
    staff_member(b, "P51", "E1", "A5", "MF");
    // Rows of earlier optimisations within the period go; later ones stay.
    exec(
        "insert into Qnd746Err (ErrPlg,ErrKng,ErrDat,ErrLfn,ErrEso,ErrBdt,ErrFnr) values "
        "('PG1','PLANO','" +
        iso(d0) + " 06:00:00',1,'E1','" + iso(d0) + "',1601)");
    exec(
        "insert into Qnd746Err (ErrPlg,ErrKng,ErrDat,ErrLfn,ErrEso,ErrBdt,ErrFnr) values "
        "('PG1','PLANO','" +
        iso(d0) + " 06:00:00',2,'E1','" + iso(tools::add_days(d0, 3)) + "',1699)");

    const RunResult r = run_optimisation();
    expect_clean(r);
    ASSERT_EQ(query_int("select count(*) from Qnd735Bdk"), 1);  // P11 into the early shift

    const std::vector<Record> e = records(
        "select ErrPlg, ErrLfn, ErrPnr, ErrEso, ErrEsa, ErrKnz, ErrBdt, ErrZtv, ErrZtb, ErrFnr, "
        "ErrErf, ErrJbd, ErrJbk from Qnd746Err where ErrKng='PLANO' and ErrFnr<>1699 "
        "order by ErrLfn");
    struct Expected {
        const char* esa;
        const char* knz;
        int ztv, ztb, fnr;
    };
    const Expected wanted[] = {{"A1", "F", 360, 840, 1601},
                               {"A1", "S", 840, 1320, 1605},
                               {"A2", "F", 360, 840, 1602},
                               {"A3", "F", 360, 840, 1603},
                               {"A4", "F", 360, 840, 1604}};
    ASSERT_EQ(e.size(), std::size(wanted));
    for (std::size_t i = 0; i < e.size(); ++i) {
        SCOPED_TRACE(i);
        const Record& row = e[i];
        EXPECT_EQ(row.at("errplg"), "PG1");
        EXPECT_EQ(as_int(row.at("errlfn")), static_cast<long long>(i + 1));
        EXPECT_EQ(row.at("errpnr"), "");
        EXPECT_EQ(row.at("erreso"), "E1");
        EXPECT_EQ(row.at("erresa"), wanted[i].esa);
        EXPECT_EQ(row.at("errknz"), wanted[i].knz);
        EXPECT_EQ(row.at("errbdt"), iso(d0));
        EXPECT_EQ(as_int(row.at("errztv")), wanted[i].ztv);
        EXPECT_EQ(as_int(row.at("errztb")), wanted[i].ztb);
        EXPECT_EQ(as_int(row.at("errfnr")), wanted[i].fnr);
        EXPECT_EQ(row.at("errerf"), "planer");
        EXPECT_EQ(row.at("errjbd"), "JOB-4711");
        EXPECT_EQ(row.at("errjbk"), "KENNUNG-42");
    }
    EXPECT_EQ(query_int("select count(*) from Qnd746Err where ErrFnr=1699"), 1);
    EXPECT_EQ(query_int("select count(*) from Qnd746Err where ErrKng='PLANG' and ErrFnr>1600"), 0);
}

// --- which plan groups are optimised ---------------------------------------------

// PG1 is marked for the automatic optimisation, PG2 is not; both have a level.
TEST_P(OptimScenario, OptimisationWordDecidesWhichPlanGroupsAreOptimised) {
    tools::PlanBuilder b = builder();
    base_setup(b, 3, 1);
    group(b, "PG2", 3, 0);
    for (const char* plg : {"PG1", "PG2"}) {
        const std::string eso = std::string("E") + plg[2];
        tools::add_place(b, eso, plg, "Station");
        assignment_row(b, plg, eso, "A1");
        requirement_band(b, plg, early_band(eso, "A1"), 1, 0, 1);
        requirement_band(b, plg, late_band(eso, "A1"), 0, 0, 0);
        staff_member(b, eso + "P1", eso, "A1", "MS");
    }
    struct Case {
        const char* name;
        const char* word;
        std::set<std::string> optimised;
    };
    const Case all_cases[] = {
        {"PLAN_OPTIM: every plan group", "PLAN_OPTIM", {"PG1", "PG2"}},
        {"AUTO_OPTIM: the marked plan groups", "AUTO_OPTIM", {"PG1"}},
        {"no word", "", {}},
        {"a word in lower case", "plan_optim", {}},
    };
    for (const Case& c : all_cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = run_plan(c.word, d0, d0);
        expect_clean(r);
        std::set<std::string> with_proposal;
        for (const Record& v : stored_proposals()) with_proposal.insert(v.at("bdkplg"));
        EXPECT_EQ(with_proposal, c.optimised);
        for (const char* plg : {"PG1", "PG2"}) {
            const bool was_optimised = c.optimised.count(plg) > 0;
            EXPECT_EQ(r.has(info_start(plg)), was_optimised) << plg;
            EXPECT_EQ(r.has(info_end(plg)), was_optimised) << plg;
            EXPECT_EQ(query_int(std::string("select count(*) from Qnd746Err where ErrKng='PLANO' "
                                            "and ErrPlg='") +
                                plg + "'") > 0,
                      was_optimised)
                << plg;
        }
    }
}

// --- repeatable runs and the calendar's end ----------------------------------

TEST_P(OptimScenario, SameSeedGivesTheSameProposals) {
    tools::PlanBuilder b = builder();
    base_setup(b, 3);
    tools::add_place(b, "E1", "PG1", "Station");
    assignment_row(b, "PG1", "E1", "A1");
    requirement_band(b, "PG1", early_band("E1", "A1"), 3, 0, 3);
    requirement_band(b, "PG1", late_band("E1", "A1"), 0, 0, 0);
    for (int i = 1; i <= 8; ++i) staff_member(b, "P" + std::to_string(i), "E1", "A1", "MS");

    const std::string d2 = tools::add_days(d0, 2);
    expect_clean(run_plan("PLAN_OPTIM", d0, d2));
    const std::vector<Record> first_found = stored_proposals();
    ASSERT_EQ(first_found.size(), 9u);  // three a day
    expect_clean(run_plan("PLAN_OPTIM", d0, d2));
    EXPECT_EQ(stored_proposals(), first_found);
}

// The calendar ends two days after d0; the period reaches a week further.
TEST_P(OptimScenario, WalkStopsAtTheLastCalendarDay) {
    tools::PlanBuilder b = builder();
    const std::string stop = tools::add_days(d0, 2);
    b.shared_calendar(tools::add_days(d0, -40), stop);
    b.calendar_days("K1", tools::add_days(d0, -40), stop);
    tools::add_model(b, core_model("MS", 840, 1320));
    group(b, "PG1", 3);
    tools::add_place(b, "E1", "PG1", "Station");
    assignment_row(b, "PG1", "E1", "A1");
    requirement_band(b, "PG1", early_band("E1", "A1"), 1, 0, 1);
    requirement_band(b, "PG1", late_band("E1", "A1"), 0, 0, 0);
    staff_member(b, "P1", "E1", "A1", "MS");
    staff_member(b, "P2", "E1", "A1", "MS");

    const RunResult r = run_plan("PLAN_OPTIM", d0, tools::add_days(d0, 6));
    EXPECT_EQ(r.status, 0) << r.describe();
    EXPECT_TRUE(r.has(PROGRAM_END)) << r.describe();
    EXPECT_TRUE(r.has(info_end("PG1"))) << r.describe();
    std::vector<std::string> days;
    for (const Record& v : stored_proposals()) days.push_back(v.at("bdkbdt"));
    EXPECT_EQ(days, (std::vector<std::string>{iso(d0), iso(tools::add_days(d0, 1)), iso(stop)}));
}

// --- the walk ends ---------------------------------------------------------------

// Twelve under-staffed bands and a late shift with two movable persons, on
// three days: two proposals a day, and the run ends.
TEST_P(OptimScenario, ManyUnderStaffedBandsAndFewPersons) {
    tools::PlanBuilder b = builder();
    base_setup(b, 1);
    tools::add_place(b, "E1", "PG1", "Station");
    tools::add_place(b, "E2", "PG1", "Sued");
    assignment_row(b, "PG1", "E1", "A1");
    assignment_row(b, "PG1", "E2", "A1");
    for (int i = 0; i < 12; ++i) {
        const Band band{i % 2 ? "E2" : "E1", "A1", "B" + std::to_string(i), i * 60, i * 60 + 60};
        requirement_band(b, "PG1", band, 3, 2, 4);
    }
    requirement_band(b, "PG1", late_band("E1", "A1"), 0, 0, 0);
    staff_member(b, "P1", "E1", "A1", "MS");
    staff_member(b, "P2", "E1", "A1", "MS");

    const RunResult r = run_plan("PLAN_OPTIM", d0, tools::add_days(d0, 2));
    expect_clean(r);
    const std::vector<Record> v = stored_proposals();
    EXPECT_EQ(v.size(), 6u);
    for (const Record& row : v) EXPECT_EQ(source(row), "E1/A1/840");
}

// Many persons in several over-staffed bands and many under-staffed bands of
// both staffing types at two places: the run ends, and no staffing is
// proposed twice.
TEST_P(OptimScenario, CrowdedDaysEndWithEveryStaffingProposedAtMostOnce) {
    tools::PlanBuilder b = builder();
    base_setup(b, 1);
    b.begin();
    for (const char* eso : {"E1", "E2"}) {
        tools::add_place(b, eso, "PG1", eso);
        for (const char* esa : {"A1", "A2"}) {
            assignment_row(b, "PG1", eso, esa);
            for (int asw = 1; asw <= 2; ++asw) {
                for (int i = 0; i < 6; ++i)
                    requirement_band(b, "PG1",
                                     {eso, esa, "U" + std::to_string(i), i * 60, i * 60 + 60, asw},
                                     2 + i % 3, 1, 5);
                requirement_band(b, "PG1", {eso, esa, "S", 840, 1320, asw}, 0, 0, 1);
            }
            for (int n = 0; n < 5; ++n)
                staff_member(b, std::string(eso) + esa + std::to_string(n), eso, esa, "MS",
                             1 + n % 2);
        }
    }
    b.commit();

    const RunResult r = run_plan("PLAN_OPTIM", d0, tools::add_days(d0, 4));
    expect_clean(r);
    const long long candidates =
        query_int("select count(*) from Qnd730Bdp where BdpSzv=840 and BdpAkt<>9999");
    const long long how_many = query_int("select count(*) from Qnd735Bdk");
    // Far more persons are wanted than there are: every late-shift staffing moves once.
    EXPECT_EQ(how_many, candidates);
    EXPECT_EQ(candidates, 100);
    EXPECT_EQ(query_int("select count(*) from (select BdkPnr from Qnd735Bdk group by BdkPnr,"
                        "BdkEso,BdkEsa,BdkBdt,BdkSzv having count(*)>1) x"),
              0);
    // Every proposal stays within its staffing type.
    EXPECT_EQ(query_int("select count(*) from Qnd735Bdk where BdkAsw<>BdkOsw"), 0);
}

// --- the optimisation called on a planned plan group --------------------------

// The plan comes from a run of the planner; the optimisation is then called
// here, after the person assignments were changed behind the plan's back.
class OptimDirect : public OptimScenario {
  protected:
    void SetUp() override {
        OptimScenario::SetUp();
        if (HasFatalFailure()) return;
        saved_parameter_ = g_run_parameters;
        saved_err_ = g_error_header;
        saved_log_ = g_log_path;
        saved_backup_ = g_backup_path;
        g_log_path = (dir() / "log" / "direkt.log").string();
        g_backup_path = (dir() / "log" / "direkt.bak").string();
    }
    void TearDown() override {
        g_run_parameters = saved_parameter_;
        g_error_header = saved_err_;
        g_log_path = saved_log_;
        g_backup_path = saved_backup_;
        OptimScenario::TearDown();
    }

    // The run parameters of a run for d0 as the planner would have read them.
    RunParameters parameter() const {
        RunParameters p{};
        p.Usr = "direkt";
        p.plan_begin = d0;
        p.plan_end = d0;
        p.plan_kind = "NEU";
        p.timestamp = d0 + "071500";
        p.Jbd = "JOB-D";
        p.Jbk = "KENNUNG-D";
        p.opt_mode = 1;
        return p;
    }

    std::string log_text() const { return read_file(g_log_path); }

    RunParameters saved_parameter_;
    ErrorRow saved_err_;
    std::string saved_log_, saved_backup_;
};

TEST_P(OptimDirect, ModeThreePersonsAndTheMarkOfThePlanGroup) {
    {  // the builder's statements belong to the session renewed below
        tools::PlanBuilder b = builder();
        base_setup(b, 3);
        tools::add_place(b, "E1", "PG1", "Station");
        assignment_row(b, "PG1", "E1", "A1");
        requirement_band(b, "PG1", early_band("E1", "A1"), 3, 0, 3);
        requirement_band(b, "PG1", late_band("E1", "A1"), 0, 0, 0);
        for (const char* p : {"P1", "P2", "P3"}) staff_member(b, p, "E1", "A1", "MS");
    }

    struct Case {
        const char* name;
        int opl;
        std::vector<std::string> mode3;  // persons whose assignment now has working mode 3
        std::set<std::string> wanted;
    };
    const Case all_cases[] = {
        {"mode 3 persons are passed over", 3, {"P1", "P3"}, {"P2"}},
        {"a band of mode 3 persons only gives nothing", 3, {"P1", "P2", "P3"}, {}},
        {"every person movable", 3, {}, {"P1", "P2", "P3"}},
        {"no level: nothing marked, deleted or written", 0, {}, {}},
    };
    for (const Case& c : all_cases) {
        SCOPED_TRACE(c.name);
        exec("update Qnd710Pbv set PbvAwp=1");
        exec("update Qnd701Plg set PlgOpl=" + std::to_string(c.opl));
        expect_clean(run_plan("", d0, d0));
        for (const std::string& p : c.mode3)
            exec("update Qnd710Pbv set PbvAwp=3 where PbvPnr='" + p + "'");
        // Left by someone else: a mark, and an error row of an earlier optimisation.
        exec("update Qnd701Plg set PlgUsr='fremd', PlgPgm='PGMX', PlgBeg=null");
        exec(
            "insert into Qnd746Err (ErrPlg,ErrKng,ErrDat,ErrLfn,ErrBdt,ErrFnr) values "
            "('PG1','PLANO','" +
            iso(d0) + " 06:00:00',1,'" + iso(d0) + "',1699)");
        const std::size_t log_before = log_text().size();

        g_run_parameters = parameter();
        seed_random(4711);
        PlanGroup g{};
        g.PlgPlg = "PG1";
        optimise_group(g_run_parameters, g);
        // A fresh session sees what the next run of the planner commits.
        db_disconnect();
        ASSERT_EQ(db_connect("", "", db_.connect, db_.schema), 0);

        std::set<std::string> persons;
        for (const Record& v : stored_proposals()) {
            expect_proposal(v, d0, "PG1", late_band("E1", "A1"), early_band("E1", "A1"), 1412);
            persons.insert(v.at("bdkpnr"));
        }
        EXPECT_EQ(persons, c.wanted);
        EXPECT_EQ(g_run_parameters.plan_kind.view(), "NEU") << "the run's parameters changed";

        const std::string log = log_text().substr(log_before);
        EXPECT_NE(log.find("  " + info_start("PG1") + "\n"), std::string::npos) << log;
        EXPECT_NE(log.find("  " + info_end("PG1") + "\n"), std::string::npos) << log;
        EXPECT_EQ(log.find("-Fehler"), std::string::npos) << log;

        const Record plg = records("select PlgUsr, PlgPgm, PlgBeg, PlgFts from Qnd701Plg").front();
        const long long old_errors = query_int("select count(*) from Qnd746Err where ErrFnr=1699");
        if (c.opl == 0) {
            EXPECT_EQ(plg.at("plgusr"), "fremd");
            EXPECT_EQ(plg.at("plgpgm"), "PGMX");
            EXPECT_EQ(plg.at("plgbeg"), "");
            EXPECT_EQ(old_errors, 1);
            EXPECT_EQ(query_int("select count(*) from Qnd746Err where ErrKng='PLANO'"), 1);
        } else {
            // Marked while it ran, the mark removed at the end; the stamp stays.
            EXPECT_EQ(plg.at("plgusr"), "");
            EXPECT_EQ(plg.at("plgpgm"), "");
            EXPECT_EQ(plg.at("plgbeg"), iso(d0) + " 07:15:00");
            EXPECT_EQ(as_int(plg.at("plgfts")), 0);
            EXPECT_EQ(old_errors, 0);
            // The early shift is still short of persons, the late one over-staffed.
            EXPECT_EQ(query_int("select count(*) from Qnd746Err where ErrKng='PLANO' and "
                                "ErrErf='direkt' and ErrJbd='JOB-D' and ErrJbk='KENNUNG-D'"),
                      2);
        }
    }
}

// A database from before the optimisation level: planned, never optimised.
class OptimLegacy : public OptimScenario {
  protected:
    bool legacy() const override { return true; }
};

TEST_P(OptimLegacy, PlannedButNotOptimised) {
    tools::PlanBuilder b = builder();
    base_setup(b, 0);
    tools::add_place(b, "E1", "PG1", "Station");
    assignment_row(b, "PG1", "E1", "A1");
    requirement_band(b, "PG1", early_band("E1", "A1"), 1, 0, 1);
    requirement_band(b, "PG1", late_band("E1", "A1"), 0, 0, 0);
    staff_member(b, "P1", "E1", "A1", "MS");
    staff_member(b, "P2", "E1", "A1", "MS");
    for (const char* word : {"PLAN_OPTIM", "AUTO_OPTIM"}) {
        SCOPED_TRACE(word);
        const RunResult r = run_plan(word, d0, d0);
        expect_clean(r);
        const bool always = std::string(word) == "PLAN_OPTIM";
        EXPECT_EQ(r.has(info_start("PG1")), always) << r.describe();
        EXPECT_EQ(r.has(info_end("PG1")), always) << r.describe();
        EXPECT_EQ(query_int("select count(*) from Qnd730Bdp"), 2);
        EXPECT_EQ(query_int("select count(*) from Qnd725Bsm"), 2);
        EXPECT_EQ(query_int("select count(*) from Qnd735Bdk"), 0);
        EXPECT_EQ(query_int("select count(*) from Qnd746Err where ErrKng='PLANO'"), 0);
        EXPECT_EQ(query_int("select count(*) from Qnd701Plg where PlgUsr is not null"), 0);
    }
}

STAFFOMAT_BOTH_BACKENDS(OptimDirect);
STAFFOMAT_BOTH_BACKENDS(OptimLegacy);
STAFFOMAT_BOTH_BACKENDS(OptimScenario);
STAFFOMAT_BOTH_BACKENDS(OptimLevels);

}  // namespace
}  // namespace staffomat::test
