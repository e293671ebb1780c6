// How a run removes the old plan data of its period: at plan-group level
// everything ("NEU") or the changed staffings resolved ("AEN"); at place and
// kind level the 'O', 'U' and 'M' rows written outside the planner resolved
// against the rows of their other side, with the staffing sums of the other
// side recomputed. The rows are written directly, as another program would.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "plan_data.hpp"
#include "scenario.hpp"

namespace staffomat::test {
namespace {

constexpr const char* PROGRAM_END = "*** Programmende Staffomat ***";
// Written to BdpAkt of every 'O' row, while other rows carry their own BdpSzv there. A resolved
// 'O' row is still expected to hold this value afterwards.
constexpr int INACTIVE = 9999;

// One plan-data row as another program leaves it; BdpTxt names it.
struct RowSpec {
    // Must be unique in the table, since the kept rows are compared by this text alone.
    const char* name;
    const char* sts;
    const char* eso;
    const char* esa;
    // Start of the row's own band; insert_row sets the end to szv + 60.
    int szv;
    // The other side: place, kind, band start (empty place: none).
    const char* oso = "";
    const char* osa = "";
    int osv = 0;
    const char* plg = "DL";
    int tag = 0;  // day of the period
};

// Pairs of a move: the 'O' row (inactive) names the row the person was moved
// to, that row ('U' or 'M', active) names the 'O' row.
const std::vector<RowSpec>& table_rows() {
    // All rows share one person, and most one day, so the bands keep the moves apart. Each pair
    // must mirror itself: aO at E1/A1 480 names E2/A1 600, and aU at 600 names 480 back. orphanO
    // names band 1410, for which no row is written, so the search for its other side fails. The e
    // pair is the m pair turned round, with the 'M' row at E1. otherPlg and later repeat the
    // place, kind and band of plain and differ only in plan group or day.
    static const std::vector<RowSpec> z = {
        {"plain", " ", "E1", "A1", 60},
        {"dummy", "D", "E1", "A1", 0},
        {"plainE2", " ", "E2", "A1", 60},
        {"aO", "O", "E1", "A1", 480, "E2", "A1", 600},  // moved to another place
        {"aU", "U", "E2", "A1", 600, "E1", "A1", 480},
        {"bO", "O", "E1", "A1", 300, "E1", "A2", 360},  // moved to another kind
        {"bU", "U", "E1", "A2", 360, "E1", "A1", 300},
        {"cU", "U", "E1", "A1", 900, "E2", "A1", 1000},  // moved here from another place
        {"cO", "O", "E2", "A1", 1000, "E1", "A1", 900},
        {"mO", "O", "E1", "A1", 1200, "E2", "A1", 1300},  // a move of the second kind
        {"mM", "M", "E2", "A1", 1300, "E1", "A1", 1200},
        {"orphanO", "O", "E1", "A1", 1400, "E2", "A1", 1410},
        {"eM", "M", "E1", "A1", 1420, "E2", "A1", 1430},
        {"eO", "O", "E2", "A1", 1430, "E1", "A1", 1420},
        {"otherPlg", " ", "E1", "A1", 60, "", "", 0, "XX"},
        {"later", " ", "E1", "A1", 60, "", "", 0, "DL", 10},
    };
    return z;
}

void insert_row(tools::PlanBuilder& b, const RowSpec& z, const std::string& day) {
    const bool inactive = std::string(z.sts) == "O";
    // An empty oso decides for all other-side columns at once: the texts get a default Value
    // instead of an empty string, the numbers 0.
    const bool moved = *z.oso != '\0';
    b.insert("Qnd730Bdp", {{"BdpPnr", "P1"},
                           {"BdpBdt", iso(day)},
                           {"BdpEso", z.eso},
                           {"BdpEsa", z.esa},
                           {"BdpBsz", "Z"},
                           {"BdpSzv", z.szv},
                           {"BdpSzb", z.szv + 60},
                           {"BdpTtp", "WT"},
                           {"BdpZtv", z.szv},
                           {"BdpZtb", z.szv + 60},
                           {"BdpFc1", "   "},
                           {"BdpFc2", "   "},
                           {"BdpFc3", "   "},
                           {"BdpOso", moved ? tools::Value(z.oso) : tools::Value()},
                           {"BdpOsa", moved ? tools::Value(z.osa) : tools::Value()},
                           {"BdpOsv", z.osv},
                           {"BdpOsb", moved ? z.osv + 60 : 0},
                           {"BdpOsw", moved ? 1 : 0},
                           {"BdpPlg", z.plg},
                           {"BdpAsw", 1},
                           {"BdpSts", z.sts},
                           {"BdpFnr", 0},
                           {"BdpSta", 0},
                           {"BdpTxt", z.name},
                           {"BdpErf", "fremd"},
                           {"BdpAzt", 60},
                           {"BdpAkt", inactive ? INACTIVE : z.szv},
                           {"BdpBnr", 1},
                           {"BdpAwp", 1},
                           {"BdpKos", 0.0}});
}

// Stored staffing sums of bands on the other sides; BsmIst and BsmFkt are
// stale, BsmJhr marks the row as the one written here.
void insert_sum(tools::PlanBuilder& b, const std::string& eso, const std::string& esa, int szv,
                const std::string& day) {
    // The band end follows the same szv + 60 rule as insert_row, so a sum matches the rows of its
    // band. A row left with 5 and 77 was not recounted.
    b.insert("Qnd725Bsm", {{"BsmBdt", iso(day)},
                           {"BsmEso", eso},
                           {"BsmEsa", esa},
                           {"BsmBsz", "Z"},
                           {"BsmSzv", szv},
                           {"BsmSzb", szv + 60},
                           {"BsmJhr", 2000},
                           {"BsmTtp", "WT"},
                           {"BsmSol", 2},
                           {"BsmMin", 1},
                           {"BsmMax", 3},
                           {"BsmIst", 5},
                           {"BsmPlg", "DL"},
                           {"BsmAsw", 1},
                           {"BsmFkt", 77},
                           {"BsmSta", 1},
                           {"BsmErf", "alt"}});
}

// A proposal to move P1 from eso/esa to oso/A1.
void insert_proposal(tools::PlanBuilder& b, const std::string& key, const std::string& eso,
                     const std::string& esa, const std::string& oso, const std::string& day) {
    // Only the key and the places and kind vary; band, plan group and target kind are fixed. The
    // proposals therefore differ just in which side touches the deleted place or kind.
    b.insert("Qnd735Bdk", {{"BdkKey", key},
                           {"BdkLfd", 1},
                           {"BdkPnr", "P1"},
                           {"BdkBdt", iso(day)},
                           {"BdkEso", eso},
                           {"BdkEsa", esa},
                           {"BdkSzv", 60},
                           {"BdkOso", oso},
                           {"BdkOsa", "A1"},
                           {"BdkOsv", 60},
                           {"BdkPlg", "DL"},
                           {"BdkAsw", 1},
                           {"BdkSta", 9}});
}

// Place, kind and band start identify the sum row; ist and fkt are the values expected in BsmIst
// and BsmFkt after the run.
struct ExpectedSum {
    std::string eso, esa;
    int szv, ist, fkt;
};

// One run and the complete state it must leave. The lists are compared whole and in order, so
// kept_rows and stored_proposals have to be sorted by byte value ("eM" before "eO" before "later")
// and sums by place, kind and band start.
struct Case {
    const char* name;
    const char* plan_kind;
    const char* eso;  // "00000": the whole plan group
    // "00000" beside a real place means every kind of that place.
    const char* esa;
    std::vector<std::string> kept_rows;  // rows left, by name
    std::vector<ExpectedSum> sums;       // staffing sums left on the day, recomputed where moved
    std::vector<std::string> stored_proposals;
    std::vector<std::string> error_count;  // log lines, {d} for the day
};

// Expected once at group level, where orphanO is the only 'O' row without a partner. The row
// itself stays.
const std::string ORPHAN_PLG =
    "-Fehler: Plandaten_Loeschen->Bdp_PKeyRead() RC: 1403! PNR: P1 "
    "BDT: {d} ESA: A1 ESO: E2";
// The place and kind levels log the same failed search for orphanO in another wording, which also
// gives the band start 1410.
const std::string ORPHAN_EXT =
    "-Fehler: KorrekturO_ExtBsz->Bdp_PKeyRead() RC: 1403! PLG: DL "
    "ESO: E2 ESA A1 PNR: P1 DAT: {d} UHRVON: 1410";

std::vector<Case> all_cases() {
    // Untouched in all cases: later lies on day 10 while the run ends on day 2, and otherPlg
    // belongs to plan group XX.
    const std::vector<std::string> beyond_group = {"later", "otherPlg"};
    // A recount of the other side's band: nobody left (-150), or the
    // restored source row alone (-33); required 2, minimum 1, maximum 3.
    const ExpectedSum e2_600{"E2", "A1", 600, 0, -150};
    // Band 1000 counts one person because cU at E1 is deleted and cO at E2 becomes a plain
    // staffing. Band 600 drops to nobody because aU goes together with aO.
    const ExpectedSum e2_1000{"E2", "A1", 1000, 1, -33};
    // No move points to this band, so the stale 5 and 77 must survive; a recount of every band of
    // E2 would show up here.
    const ExpectedSum e2_60{"E2", "A1", 60, 5, 77};
    // At place level a proposal goes when either side is E1, which leaves only K3 (E2 to E2). At
    // kind level E1/A2 counts as another side: K4 stays, and the 360 sum stays but is recounted to
    // 0 because bU was removed with bO. The e pair survives at both levels whatever the kind of
    // run, while the m pair survives only under NEU.
    return {
        {"group NEU: every row of the period goes",
         "NEU",
         "00000",
         "00000",
         beyond_group,
         {},
         {},
         {}},
        {"group, other kind of run: as NEU", "XYZ", "00000", "00000", beyond_group, {}, {}, {}},
        {"group AEN: moves resolved unless the other side is 'M'",
         "AEN",
         "00000",
         "00000",
         {"eM", "eO", "later", "mM", "mO", "orphanO", "otherPlg"},
         {},
         {},
         {ORPHAN_PLG}},
        {"place AEN",
         "AEN",
         "E1",
         "00000",
         {"cO", "eM", "eO", "later", "orphanO", "otherPlg", "plainE2"},
         {e2_60, e2_600, e2_1000},
         {"K3"},
         {ORPHAN_EXT}},
        {"place, other kind of run: as AEN",
         "XYZ",
         "E1",
         "00000",
         {"cO", "eM", "eO", "later", "orphanO", "otherPlg", "plainE2"},
         {e2_60, e2_600, e2_1000},
         {"K3"},
         {ORPHAN_EXT}},
        {"place NEU: 'M' rows and their sources stay",
         "NEU",
         "E1",
         "00000",
         {"cO", "eM", "eO", "later", "mM", "mO", "orphanO", "otherPlg", "plainE2"},
         {e2_60, e2_600, e2_1000},
         {"K3"},
         {ORPHAN_EXT}},
        {"kind AEN: another kind is another side",
         "AEN",
         "E1",
         "A1",
         {"cO", "eM", "eO", "later", "orphanO", "otherPlg", "plainE2"},
         {{"E1", "A2", 360, 0, -150}, e2_60, e2_600, e2_1000},
         {"K3", "K4"},
         {ORPHAN_EXT}},
    };
}

class PlanDeletionScenario : public ScenarioTest {
  protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the inserts would go on with a half-prepared scenario.
        if (HasFatalFailure()) return;
        d0_ = next_monday();
        tools::PlanBuilder b = builder();
        fill_calendar(b, "K1");
        tools::add_plan_group(b, plan_group("DL", "K1"));
        // Needed for otherPlg, which shows that a run for DL leaves other plan groups alone.
        tools::add_plan_group(b, plan_group("XX", "K1"));
        tools::add_place(b, "E1", "DL", "Station 1");
        tools::add_place(b, "E2", "DL", "Station 2");
        // These three assignments cover each place and kind that the rows, sums and proposals use.
        tools::add_assignment(b, assignment("DL", "E1", "A1"));
        tools::add_assignment(b, assignment("DL", "E1", "A2"));
        tools::add_assignment(b, assignment("DL", "E2", "A1"));
    }

    // The rows of another program, the stored sums and proposals, afresh.
    void reset() {
        // Each run deletes and changes rows, so the tables are emptied completely before
        // refilling; leftovers of the previous case would falsify the exact comparisons. The
        // master data from SetUp stays.
        exec("delete from Qnd730Bdp");
        exec("delete from Qnd725Bsm");
        exec("delete from Qnd735Bdk");
        tools::PlanBuilder b = builder();
        for (const RowSpec& z : table_rows()) insert_row(b, z, tools::add_days(d0_, z.tag));
        // One sum at each kind of spot: the deleted kind (60), the other kind of the same place
        // (360), and at E2 an untouched band (60), the target of a move away (600) and the source
        // of a move here (1000).
        insert_sum(b, "E1", "A1", 60, d0_);
        insert_sum(b, "E1", "A2", 360, d0_);
        insert_sum(b, "E2", "A1", 60, d0_);
        insert_sum(b, "E2", "A1", 600, d0_);
        insert_sum(b, "E2", "A1", 1000, d0_);
        insert_proposal(b, "K1", "E1", "A1", "E2", d0_);
        insert_proposal(b, "K2", "E2", "A1", "E1", d0_);
        insert_proposal(b, "K3", "E2", "A1", "E2", d0_);
        insert_proposal(b, "K4", "E1", "A2", "E2", d0_);
    }

    // Takes the first entry of each record, so the query should select a single column. Sorting
    // here makes the result independent of the order in which the database returns the rows.
    std::vector<std::string> names(const std::string& sql) {
        std::vector<std::string> out;
        for (const Record& r : records(sql)) out.push_back(r.begin()->second);
        std::sort(out.begin(), out.end());
        return out;
    }

    // cO must lose its 'O' status and all reference to E1, but keep its own band at 1000. BdpAkt
    // is not set back to the band start, so the restored row still differs there from one that was
    // never moved.
    void check_restored_source() {
        const std::vector<Record> rows = records("select * from Qnd730Bdp where BdpTxt = 'cO'");
        ASSERT_EQ(rows.size(), 1u);
        const Record& r = rows[0];
        EXPECT_EQ(r.at("bdpsts"), " ");
        EXPECT_EQ(r.at("bdposo"), "");
        EXPECT_EQ(r.at("bdposa"), "");
        EXPECT_EQ(as_int(r.at("bdposv")), 0);
        EXPECT_EQ(as_int(r.at("bdposb")), 0);
        EXPECT_EQ(as_int(r.at("bdposw")), 0);
        EXPECT_EQ(as_int(r.at("bdpakt")), INACTIVE);
        EXPECT_EQ(as_int(r.at("bdpszv")), 1000);
    }

    // The query's order has to match the order of the expected list, because rows are compared by
    // position. The size is asserted first, as the loop indexes both lists; a mismatch ends only
    // this check, and the caller goes on with proposals and log.
    void check_sums(const std::vector<ExpectedSum>& expected) {
        const std::vector<Record> rows =
            records("select * from Qnd725Bsm order by BsmEso, BsmEsa, BsmSzv");
        ASSERT_EQ(rows.size(), expected.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Record& r = rows[i];
            const ExpectedSum& e = expected[i];
            SCOPED_TRACE(e.eso + "/" + e.esa + " " + std::to_string(e.szv));
            EXPECT_EQ(r.at("bsmeso"), e.eso);
            EXPECT_EQ(r.at("bsmesa"), e.esa);
            EXPECT_EQ(as_int(r.at("bsmszv")), e.szv);
            EXPECT_EQ(as_int(r.at("bsmist")), e.ist);
            EXPECT_EQ(as_int(r.at("bsmfkt")), e.fkt);
            // Only the counts and the factor change.
            EXPECT_EQ(as_int(r.at("bsmsol")), 2);
            EXPECT_EQ(as_int(r.at("bsmmin")), 1);
            EXPECT_EQ(as_int(r.at("bsmmax")), 3);
            // insert_sum wrote this year, so finding it again shows that the stored row was
            // updated and not replaced by a new one.
            EXPECT_EQ(as_int(r.at("bsmjhr")), 2000);
            EXPECT_EQ(as_int(r.at("bsmszb")), e.szv + 60);
            EXPECT_EQ(r.at("bsmttp"), "WT");
            EXPECT_EQ(r.at("bsmbsz"), "Z");
            EXPECT_EQ(r.at("bsmbdt"), iso(d0_));
        }
    }

    // First day of the period. It goes through iso() into the rows but unchanged into the expected
    // log lines.
    std::string d0_;
};

// All cases run in one test body on the same master data, so reset() has to come before each
// plan(). The trace names the case in which an expectation failed.
TEST_P(PlanDeletionScenario, MovesAreResolvedAsTheLevelAndKindOfRunSay) {
    for (const Case& f : all_cases()) {
        SCOPED_TRACE(f.name);
        reset();
        RunArgs a;
        a.begin = d0_;
        // Wide enough to hold the rows of day 0 and short enough to leave out day 10.
        a.end = tools::add_days(d0_, 2);
        a.plan_kind = f.plan_kind;
        a.plg = "DL";
        // The level of the run follows from these two: both "00000" is the plan group, only esa
        // "00000" is the place, neither is the kind.
        a.eso = f.eso;
        a.esa = f.esa;
        const RunResult r = plan(a);
        // Holds for the cases with an orphan too: a missing other side is logged but does not make
        // the run fail.
        EXPECT_EQ(r.status, 0) << r.describe();
        EXPECT_TRUE(r.has(PROGRAM_END)) << r.describe();

        EXPECT_EQ(names("select BdpTxt from Qnd730Bdp"), f.kept_rows);
        // cO is left only by the place and kind runs on E1, where deleting cU restores it. The
        // group runs delete both rows, so there is nothing to check.
        if (std::find(f.kept_rows.begin(), f.kept_rows.end(), "cO") != f.kept_rows.end()) {
            SCOPED_TRACE("the source of the moved-here row becomes a plain staffing again");
            check_restored_source();
        }
        check_sums(f.sums);
        EXPECT_EQ(names("select BdkKey from Qnd735Bdk"), f.stored_proposals);

        // Collects every line that begins with the error prefix, so an unexpected extra error
        // fails the case as well, also where the expected list is empty.
        std::vector<std::string> error_count;
        for (const std::string& m : r.messages())
            if (m.rfind("-Fehler", 0) == 0) error_count.push_back(m);
        std::vector<std::string> wanted;
        // The copy by value is needed because replace() changes the string. Each expected line
        // must contain {d}: without it find() returns npos and replace() throws.
        for (std::string e : f.error_count) wanted.push_back(e.replace(e.find("{d}"), 3, d0_));
        EXPECT_EQ(error_count, wanted);
    }
}

STAFFOMAT_BOTH_BACKENDS(PlanDeletionScenario);

}  // namespace
}  // namespace staffomat::test
