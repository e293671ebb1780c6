// The days of a person as a whole run sees them: a day with a change written
// outside the planner ('M') stays as it is, a row already there under the key
// of a new staffing is kept, the places a person is lent to bring their
// bands, the assignment's end ends the planning, working mode 3 is never
// planned, the plan group's own calendar changes a day's type, and the
// numbering of a person's staffings counts every plan group.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plan_data.hpp"
#include "scenario.hpp"

namespace staffomat::test {
namespace {

constexpr const char* PROGRAM_END = "*** Programmende Staffomat ***";
constexpr int INACTIVE = 9999;

struct ForeignRow {
    const char* name;
    const char* pnr;
    const char* plg;
    const char* sts;
    int tag, szv, akt, bnr;
    const char* oso;
    int osv;
};

// Rows another program wrote: C1's move of the second kind on day 1 (from F
// to S), a 'U' row of C1 on day 0 under the key of the band F, and C2's rows
// of the plan group XX on day 1.
const std::vector<ForeignRow>& foreign_rows() {
    static const std::vector<ForeignRow> f = {
        {"c1-O", "C1", "CG", "O", 1, 360, INACTIVE, 7, "E1", 840},
        {"c1-M", "C1", "CG", "M", 1, 840, 840, 8, "E1", 360},
        {"c1-U", "C1", "CG", "U", 0, 360, 360, 5, "E1", 1000},
        {"c2-xx", "C2", "XX", " ", 1, 300, 300, 9, "", 0},
        {"c2-xx-D", "C2", "XX", "D", 1, 0, 0, 0, "", 0},
    };
    return f;
}

class PersonDayScenario : public ScenarioTest {
  protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        if (HasFatalFailure()) return;
        d0_ = next_monday();
        build();
    }

    std::string day(int i) const { return tools::add_days(d0_, i); }

    // Plan group CG: E1/A1 with F 06-14 and S 14-22 (type 1), V 08-12
    // (type 2), SF 06-14 on Sundays; E2/A1 with G 10-12 (type 2) and nobody
    // assigned. C1 works 06-14 in mode 1, assigned until day 2; C2 works
    // 08-14 in mode 2 and is lent to E2 on day 0; C3 works in mode 3. The
    // plan group's own calendar makes day 3 a Sunday.
    void build() {
        using namespace tools;
        PlanBuilder b = builder();
        fill_calendar(b, "K1");
        add_plan_group(b, plan_group("CG", "K1"));
        add_plan_group(b, plan_group("XX", "K1"));
        add_place(b, "E1", "CG", "Station 1");
        add_place(b, "E2", "CG", "Station 2");
        add_assignment(b, assignment("CG", "E1", "A1"));
        add_assignment(b, assignment("CG", "E2", "A1"));
        b.insert("Qnd755Pka", {{"PkaPlg", "CG"},
                               {"PkaNum", "K1"},
                               {"PkaDtm", iso(day(3))},
                               {"PkaTtp", "SO"},
                               {"PkaGwt", 100}});
        add_model(b, core_model("MK", 360, 840));
        add_model(b, core_model("MV", 480, 840));
        PersonSpec c1 = person("C1", "E1", "A1", day(-30));
        c1.to = day(2);
        add_person(b, c1);
        add_person(b, person("C2", "E1", "A1", day(-30), 1, 2));
        add_person(b, person("C3", "E1", "A1", day(-30), 1, 3));
        add_person_place(b, "C2", "E2", day(0), day(0));
        for (int i : {0, 1, 2, 3}) {
            add_working_day(b, "C1", day(i), "MK");
            add_working_day(b, "C2", day(i), "MV");
            add_working_day(b, "C3", day(i), "MK");
        }
        add_requirement(b, requirement("CG", "E1", "A1", "WT", "F", 360, 840, 1, 0, 2));
        add_requirement(b, requirement("CG", "E1", "A1", "WT", "S", 840, 1320, 1, 0, 2));
        add_requirement(b, requirement("CG", "E1", "A1", "WT", "V", 480, 720, 1, 0, 2, 2));
        add_requirement(b, requirement("CG", "E1", "A1", "SO", "SF", 360, 840, 1, 0, 2));
        add_requirement(b, requirement("CG", "E2", "A1", "WT", "G", 600, 720, 1, 0, 2, 2));
        for (const ForeignRow& f : foreign_rows()) insert_foreign_row(b, f);
    }

    void insert_foreign_row(tools::PlanBuilder& b, const ForeignRow& f) {
        const bool moved = *f.oso != '\0';
        b.insert("Qnd730Bdp", {{"BdpPnr", f.pnr},
                               {"BdpBdt", iso(day(f.tag))},
                               {"BdpEso", "E1"},
                               {"BdpEsa", "A1"},
                               {"BdpBsz", "Z"},
                               {"BdpSzv", f.szv},
                               {"BdpSzb", f.szv + 480},
                               {"BdpZtv", 360},
                               {"BdpZtb", 840},
                               {"BdpTtp", "WT"},
                               {"BdpFc1", "   "},
                               {"BdpFc2", "   "},
                               {"BdpFc3", "   "},
                               {"BdpOso", moved ? tools::Value(f.oso) : tools::Value()},
                               {"BdpOsa", moved ? tools::Value("A1") : tools::Value()},
                               {"BdpOsv", f.osv},
                               {"BdpOsw", moved ? 1 : 0},
                               {"BdpPlg", f.plg},
                               {"BdpAsw", 1},
                               {"BdpSts", f.sts},
                               {"BdpSta", 0},
                               {"BdpTxt", f.name},
                               {"BdpAkt", f.akt},
                               {"BdpBnr", f.bnr},
                               {"BdpAwp", 1},
                               {"BdpKos", 0.0}});
    }

    // "day band status number text" of every row, in order.
    std::vector<std::string> rows_of(const std::string& pnr) {
        std::vector<std::string> out;
        for (const Record& r : records("select * from Qnd730Bdp where BdpPnr = '" + pnr +
                                       "' order by BdpBdt, BdpPlg, BdpSzv, BdpAkt")) {
            int tag = -1;
            for (int i = 0; i < 4; ++i)
                if (r.at("bdpbdt") == iso(day(i))) tag = i;
            out.push_back(std::to_string(tag) + " " + r.at("bdpplg") + "/" + r.at("bdpeso") + " " +
                          r.at("bdpszv") + " '" + r.at("bdpsts") + "' " + r.at("bdpbnr") + " " +
                          r.at("bdptxt"));
        }
        return out;
    }

    // "ist/kor" of a band's staffing sum on a day; "-" without a row.
    std::string sum(const std::string& eso, const std::string& bsz, int tag) {
        const std::vector<Record> r =
            records("select BsmIst, BsmKor from Qnd725Bsm where BsmEso = '" + eso +
                    "' and BsmBsz = '" + bsz + "' and BsmBdt = '" + iso(day(tag)) + "'");
        if (r.empty()) return "-";
        return r[0].at("bsmist") + "/" + r[0].at("bsmkor");
    }

    RunResult run(const std::string& plan_kind) {
        RunArgs a;
        a.begin = d0_;
        a.end = day(3);
        a.plan_kind = plan_kind;
        a.plg = "CG";
        RunResult r = plan(a);
        EXPECT_EQ(r.status, 0) << r.describe();
        EXPECT_TRUE(r.has(PROGRAM_END)) << r.describe();
        EXPECT_EQ(r.count_prefix("-Fehler"), 0u) << r.describe();
        return r;
    }

    std::string d0_;
};

TEST_P(PersonDayScenario, ChangedDaysLentPlacesAndNumbering) {
    {
        SCOPED_TRACE("AEN keeps the changed day and the row under the new key");
        run("AEN");
        EXPECT_EQ(rows_of("C1"), (std::vector<std::string>{
                                     "0 CG/E1 360 'U' 1 c1-U",
                                     "1 CG/E1 360 'O' 7 c1-O",
                                     "1 CG/E1 840 'M' 8 c1-M",
                                     "2 CG/E1 360 ' ' 1 ",
                                 }));
        EXPECT_EQ(rows_of("C2"), (std::vector<std::string>{
                                     "0 CG/E1 480 ' ' 1 ",
                                     "0 CG/E2 600 ' ' 2 ",
                                     "1 CG/E1 480 ' ' 2 ",
                                     "1 XX/E1 0 'D' 0 c2-xx-D",
                                     "1 XX/E1 300 ' ' 1 c2-xx",
                                     "2 CG/E1 480 ' ' 1 ",
                                 }));
        EXPECT_EQ(query_int("select count(*) from Qnd730Bdp where BdpPnr = 'C3'"), 0);
        // Sums: the 'U' and 'M' rows count and are counted as moved; the 'O'
        // row does not. Day 3 is a Sunday for CG: only the Sunday band.
        EXPECT_EQ(sum("E1", "F", 0), "1/1");
        EXPECT_EQ(sum("E1", "F", 1), "0/0");
        EXPECT_EQ(sum("E1", "S", 1), "1/1");
        EXPECT_EQ(sum("E1", "V", 0), "1/0");
        EXPECT_EQ(sum("E2", "G", 0), "1/0");
        EXPECT_EQ(sum("E2", "G", 1), "0/0");
        EXPECT_EQ(sum("E1", "F", 3), "-");
        EXPECT_EQ(sum("E1", "SF", 3), "0/0");
        EXPECT_EQ(query_int("select count(*) from Qnd725Bsm where BsmBdt = '" + iso(day(3)) + "'"),
                  1);
        // C2 works in mode 2, day 3 has only a band of mode 1; E2 has nobody.
        const std::vector<Record> e = records("select * from Qnd746Err order by ErrLfn");
        ASSERT_EQ(e.size(), 2u);
        EXPECT_EQ(as_int(e[0].at("errfnr")), 1415);
        EXPECT_EQ(e[0].at("errpnr"), "C2");
        EXPECT_EQ(e[0].at("errbdt"), iso(day(3)));
        EXPECT_EQ(as_int(e[1].at("errfnr")), 1111);
        EXPECT_EQ(e[1].at("erreso"), "E2");
    }
    {
        SCOPED_TRACE("NEU removes every row of the plan group and plans the day anew");
        run("NEU");
        EXPECT_EQ(rows_of("C1"), (std::vector<std::string>{
                                     "0 CG/E1 360 ' ' 1 ",
                                     "1 CG/E1 360 ' ' 1 ",
                                     "2 CG/E1 360 ' ' 1 ",
                                 }));
        EXPECT_EQ(query_int("select count(*) from Qnd730Bdp where BdpPlg = 'XX'"), 2);
        EXPECT_EQ(sum("E1", "F", 1), "1/0");
        EXPECT_EQ(sum("E1", "S", 1), "0/0");
    }
}

STAFFOMAT_BOTH_BACKENDS(PersonDayScenario);

}  // namespace
}  // namespace staffomat::test
