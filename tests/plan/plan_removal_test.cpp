/*
 * Runs remove_plan_data against a test database and compares what is left with lists of labels.
 * The fixture fixes the period and the plan group PG1, sends the log to the test directory and
 * restores the process-wide settings afterwards. A typical test loads a fresh set of plan rows,
 * staffing sums and proposals, sets plan_kind in g_run_parameters, removes at the level of a plan
 * group, a place or a kind, then reads back the tables and the log. Labels stored in text columns
 * stand for whole rows, so an expectation is a short list of names. Further tests cover the row a
 * move came from, the recounted sum, a failing step and the key read of a sum, and a last suite
 * repeats the recount on the older table layout.
 */
#include "plan/plan_removal.hpp"

#include <gtest/gtest.h>
#include <soci/soci.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "db/client.hpp"
#include "db/records.hpp"
#include "db/staffing_key.hpp"
#include "db_fixture.hpp"
#include "frame/log.hpp"
#include "frame/run_parameters.hpp"
#include "temp_dir.hpp"

namespace staffomat {
namespace {

using Labels = std::vector<std::string>;

// One plan-data row; the label goes into BdpTxt so that a test can name it.
struct RowSpec {
    const char* label;
    const char* pnr;
    const char* iso_day;  // ISO day
    const char* eso;
    const char* esa;
    // Start in minutes of the day, so 480 is 08:00. No end is given here because row() stores the
    // start plus 60.
    int szv;
    // Equals the start for an active staffing and 9999 for an inactive 'O' row; the 'D' row
    // carries 0.
    int akt;
    const char* sts;
    const char* oso;  // "" for none
    const char* osa;
    // Start on the other side of a move. 0 means there is none, and row() then stores 0 for the
    // other end as well instead of 60.
    int osv;
    int osw;
    const char* plg;
};

// A move and its other side share person and day: the 'O' row of a move
// points at the active row it moved to, a 'U' or 'M' row at the inactive
// 'O' row it came from.
const RowSpec ROWS[] = {
    {"B", "P1", "2026-03-02", "E1", "A1", 480, 480, " ", "", "", 0, 0, "PG1"},
    {"D", "P1", "2026-03-02", "E1", "A1", 0, 0, "D", "", "", 0, 0, "PG1"},
    {"B2", "P1", "2026-03-03", "E1", "A2", 480, 480, " ", "", "", 0, 0, "PG1"},
    {"E2B", "P9", "2026-03-03", "E2", "A1", 600, 600, " ", "", "", 0, 0, "PG1"},
    // moved to another place; its source row is a 'U' row
    {"OX", "P2", "2026-03-03", "E1", "A1", 480, 9999, "O", "E2", "A1", 600, 1, "PG1"},
    {"OXS", "P2", "2026-03-03", "E2", "A1", 600, 600, "U", "E1", "A1", 480, 1, "PG1"},
    // moved to another kind of the same place
    {"OI", "P3", "2026-03-04", "E1", "A1", 480, 9999, "O", "E1", "A2", 600, 1, "PG1"},
    {"OIS", "P3", "2026-03-04", "E1", "A2", 600, 600, "U", "E1", "A1", 480, 1, "PG1"},
    // moved to another place; its source row is an 'M' row
    {"OM", "P4", "2026-03-05", "E1", "A1", 480, 9999, "O", "E2", "A1", 600, 1, "PG1"},
    {"OMS", "P4", "2026-03-05", "E2", "A1", 600, 600, "M", "E1", "A1", 480, 1, "PG1"},
    // came from another place
    {"UX", "P5", "2026-03-05", "E1", "A1", 480, 480, "U", "E2", "A1", 600, 1, "PG1"},
    {"UXS", "P5", "2026-03-05", "E2", "A1", 600, 9999, "O", "E1", "A1", 480, 1, "PG1"},
    // came from another kind of the same place
    {"UI", "P6", "2026-03-06", "E1", "A1", 480, 480, "U", "E1", "A2", 600, 1, "PG1"},
    {"UIS", "P6", "2026-03-06", "E1", "A2", 600, 9999, "O", "E1", "A1", 480, 1, "PG1"},
    // a move of the second kind from another place
    {"MY", "P7", "2026-03-06", "E1", "A1", 480, 480, "M", "E2", "A1", 600, 1, "PG1"},
    {"MYS", "P7", "2026-03-06", "E2", "A1", 600, 9999, "O", "E1", "A1", 480, 1, "PG1"},
    // rows whose other side is missing
    {"MX", "P8", "2026-03-07", "E1", "A1", 480, 480, "M", "E3", "A1", 700, 1, "PG1"},
    {"OO", "P8", "2026-03-07", "E1", "A1", 540, 9999, "O", "E3", "A1", 720, 1, "PG1"},
    {"UL", "P10", "2026-03-08", "E1", "A1", 480, 480, "U", "E3", "A1", 700, 1, "PG1"},
    // outside the period or the plan group
    {"OUT", "P1", "2026-03-09", "E1", "A1", 480, 480, " ", "", "", 0, 0, "PG1"},
    {"PG2", "P1", "2026-03-02", "E1", "A1", 480, 480, " ", "", "", 0, 0, "PG2"},
};

// Shared by the tests below, which run once per database backend. Tests change
// g_run_parameters.plan_kind freely, because TearDown puts the whole structure back.
class PlanRemovalDb : public test::DbTest {
  protected:
    void SetUp() override {
        test::DbTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so the failure has to be
        // checked here before db_ is used.
        if (HasFatalFailure()) return;
        saved_parameter_ = g_run_parameters;
        saved_log_ = g_log_path;
        saved_backup_ = g_backup_path;
        const char* dir = std::getenv("STAFFOMAT_LOG_DIR");
        // Kept apart from the value so that TearDown can tell a variable that was unset from one
        // that was set to an empty text.
        had_log_dir_ = dir != nullptr;
        if (had_log_dir_) saved_log_dir_ = dir;
        ::setenv("STAFFOMAT_LOG_DIR", db_.dir.c_str(), 1);
        // The old paths have to be saved before this call, as TearDown needs them to give the next
        // test its previous log.
        log_set_paths("loeschen");

        // Starts from empty parameters so that nothing set by an earlier test counts. plan_kind
        // stays unset here; each test that removes rows chooses it.
        g_run_parameters = RunParameters{};
        // Both ends belong to the period: rows of 2 March and of 8 March are removed, while those
        // of 1 March and 9 March have to stay.
        g_run_parameters.period_begin = "20260302";
        g_run_parameters.period_end = "20260308";
        g_run_parameters.timestamp = "20260302070000";
        plg_.PlgPlg = "PG1";
    }
    // The parameters, the log paths and the environment belong to the process and outlive the
    // fixture, so they are put back here, before the base class takes down its part.
    void TearDown() override {
        g_run_parameters = saved_parameter_;
        g_log_path = saved_log_;
        g_backup_path = saved_backup_;
        if (had_log_dir_)
            ::setenv("STAFFOMAT_LOG_DIR", saved_log_dir_.c_str(), 1);
        else
            ::unsetenv("STAFFOMAT_LOG_DIR");
        test::DbTest::TearDown();
    }

    std::string log_text() const { return test::read_file(g_log_path); }
    // Empties the log between the cases of one test, so that counted lines and searches for absent
    // text refer to the current case only.
    void clear_log() const { test::write_file(g_log_path, ""); }

    // Stores one RowSpec and derives the columns it leaves out. OX, for example, has start 480 and
    // other start 600, which gives the ends 540 and 660. The staffing type BdpAsw becomes 2 for
    // the 'D' row and 1 for the others.
    void row(const RowSpec& z) {
        // Turns an empty text into an SQL null and quotes the rest. Rows without a move therefore
        // have null in BdpOso and BdpOsa, the state RestoredSourceRow expects after a correction.
        const auto text = [](const char* s) {
            return *s ? "'" + std::string(s) + "'" : std::string("null");
        };
        exec(std::string("insert into Qnd730Bdp (BdpPnr,BdpBdt,BdpEso,BdpEsa,BdpBsz,BdpSzv,"
                         "BdpSzb,BdpZtv,BdpZtb,BdpFc1,BdpFc2,BdpFc3,BdpOso,BdpOsa,BdpOsv,"
                         "BdpOsb,BdpOsw,BdpPlg,BdpAsw,BdpSts,BdpSta,BdpTxt,BdpAkt,BdpKos)"
                         " values ('") +
             z.pnr + "','" + z.iso_day + "','" + z.eso + "','" + z.esa + "','B1'," +
             std::to_string(z.szv) + "," + std::to_string(z.szv + 60) + "," +
             std::to_string(z.szv) + "," + std::to_string(z.szv + 60) + ",'   ','   ','   '," +
             text(z.oso) + "," + text(z.osa) + "," + std::to_string(z.osv) + "," +
             std::to_string(z.osv ? z.osv + 60 : 0) + "," + std::to_string(z.osw) + ",'" + z.plg +
             "'," + (z.sts[0] == 'D' ? "2" : "1") + ",'" + z.sts + "',0,'" + z.label + "'," +
             std::to_string(z.akt) + ",0)");
    }

    // A stored staffing sum, labelled in BsmErf, with stale actual values.
    void total(const char* label, const char* plg, const char* iso_day, const char* eso,
               const char* esa, int szv, int sol, int min, int max) {
        // BsmIst 9, BsmFkt 77 and BsmKor 4 are values no recount in these tests arrives at, so a
        // changed sum is easy to tell from an untouched one. The calendar columns get the same
        // constants whatever the date is.
        exec(std::string("insert into Qnd725Bsm (BsmBdt,BsmEso,BsmEsa,BsmBsz,BsmSzv,BsmSzb,"
                         "BsmJhr,BsmMon,BsmWoc,BsmJwc,BsmTag,BsmTtp,BsmSol,BsmMin,BsmMax,BsmIst,"
                         "BsmPlg,BsmHtg,BsmHtv,BsmHtn,BsmKng,BsmFkt,BsmAsw,BsmSta,BsmErf,BsmId1,"
                         "BsmKor,BsmKos,BsmKo2) values ('") +
             iso_day + "','" + eso + "','" + esa + "','B1'," + std::to_string(szv) + "," +
             std::to_string(szv + 60) + ",2026,3,10,2026,3,'WT'," + std::to_string(sol) + "," +
             std::to_string(min) + "," + std::to_string(max) + ",9,'" + plg + "',0,0,0,0,77,1,1,'" +
             label + "',5,4,12.5,12.5)");
    }

    // A proposal, labelled in BdkTxt.
    void add_proposal(const char* label, int lfd, const char* plg, const char* iso_day,
                      const char* eso, const char* esa, const char* oso, const char* osa) {
        // BdkKey, person and times are the same for all proposals, so callers pass a different lfd
        // for each one they add to a set.
        exec(std::string("insert into Qnd735Bdk (BdkKey,BdkLfd,BdkPnr,BdkBdt,BdkEso,BdkEsa,BdkSzv,"
                         "BdkOso,BdkOsa,BdkOsv,BdkPlg,BdkAsw,BdkSta,BdkTxt) values ('K',") +
             std::to_string(lfd) + ",'P1','" + iso_day + "','" + eso + "','" + esa + "',480,'" +
             oso + "','" + osa + "',600,'" + plg + "',1,0,'" + label + "')");
    }

    // Empties the tables before filling them, so that a test can call this once per case and no
    // case sees what the one before left. With with_sums false the table of staffing sums is not
    // touched at all, which lets a test go on after dropping it.
    void insert_plan_data(bool with_sums = true) {
        exec("delete from Qnd730Bdp");
        exec("delete from Qnd735Bdk");
        for (const RowSpec& z : ROWS) row(z);
        // K1 lies at E1 itself and K2 only points to E1 as its other side, yet removing place E1
        // takes both. K3 has E1 on neither side and goes only with the whole plan group. K4 is
        // past the period and K5 belongs to PG2, so both stay at every level.
        add_proposal("K1", 1, "PG1", "2026-03-02", "E1", "A1", "E2", "A2");
        add_proposal("K2", 2, "PG1", "2026-03-03", "E2", "A1", "E1", "A1");
        add_proposal("K3", 3, "PG1", "2026-03-03", "E2", "A2", "E3", "A1");
        add_proposal("K4", 4, "PG1", "2026-03-09", "E1", "A1", "E2", "A1");
        add_proposal("K5", 5, "PG2", "2026-03-02", "E1", "A1", "E2", "A1");
        if (!with_sums) return;
        exec("delete from Qnd725Bsm");
        total("S1", "PG1", "2026-03-02", "E1", "A1", 480, 1, 1, 1);
        // the source band of OI (kind A2 of E1) and of OX (place E2)
        total("S2", "PG1", "2026-03-04", "E1", "A2", 600, 1, 1, 2);
        total("S3", "PG1", "2026-03-03", "E2", "A1", 600, 3, 2, 4);
        total("S4", "PG1", "2026-03-09", "E1", "A1", 480, 1, 1, 1);
        total("S5", "PG2", "2026-03-02", "E1", "A1", 480, 1, 1, 1);
    }

    // Sorts after reading because the queries name no order and the backends may return rows
    // differently. Duplicates are kept, so a row stored twice would fail the comparison.
    Labels labels(const std::string& sql) {
        Labels out;
        soci::rowset<std::string> rs = (db::connection()->sql().prepare << sql);
        for (const std::string& s : rs) out.push_back(s);
        std::sort(out.begin(), out.end());
        return out;
    }
    Labels table_rows() { return labels("select BdpTxt from Qnd730Bdp"); }
    Labels sums() { return labels("select BsmErf from Qnd725Bsm"); }
    Labels stored_proposals() { return labels("select BdkTxt from Qnd735Bdk"); }

    // Reads one numeric column of the sum with this label. The column name is pasted into the
    // statement, so an SQL expression would work too.
    long long sum_value(const char* label, const std::string& column) {
        return query_int("select " + column + " from Qnd725Bsm where BsmErf='" + label + "'");
    }

    // Works on its own copy, so the expected lists in the case tables keep the order they are
    // written in.
    static Labels sorted_labels(Labels l) {
        std::sort(l.begin(), l.end());
        return l;
    }

    // Only PlgPlg is filled, in SetUp; the other fields keep their zero or empty values.
    PlanGroup plg_{};

  private:
    RunParameters saved_parameter_{};
    std::string saved_log_;
    std::string saved_backup_;
    std::string saved_log_dir_;
    bool had_log_dir_ = false;
};

// Expected when a whole plan group is removed with AEN: OO points to a row at E3 that the fixture
// never inserts. 1403 is the return code for a row that was not found.
const char* const LOG_OO_PLG =
    "-Fehler: Plandaten_Loeschen->Bdp_PKeyRead() RC: 1403! PNR: P8 BDT: 20260307 ESA: A1 "
    "ESO: E3";
// The same gap as seen by the correction at place or kind level. The 720 is the other-side start
// of OO.
const char* const LOG_OO =
    "-Fehler: KorrekturO_ExtBsz->Bdp_PKeyRead() RC: 1403! PLG: PG1 ESO: E3 ESA A1 PNR: P8 "
    "DAT: 20260307 UHRVON: 720";
const char* const LOG_UL =
    "-Fehler: KorrekturUM_ExtBsz->Bdp_PKeyRead() RC: 1403! PLG: PG1 ESO: E3 ESA A1 PNR: P10 "
    "DAT: 20260308 UHRVON: 700";
// Differs from the line for OO in the function name and the start, 700 against 720; person and day
// are the same, so both parts are needed to tell the two apart.
const char* const LOG_MX =
    "-Fehler: KorrekturUM_ExtBsz->Bdp_PKeyRead() RC: 1403! PLG: PG1 ESO: E3 ESA A1 PNR: P8 "
    "DAT: 20260307 UHRVON: 700";

// One call of remove_plan_data with the complete state expected after it.
struct Case {
    const char* name;
    const char* plan_kind;
    // eso and esa choose the level: both empty removes for the plan group, eso alone for a place,
    // both together for one kind of that place.
    const char* eso;
    const char* esa;
    Labels table_rows;        // plan-data rows left
    Labels sums;              // staffing sums left
    Labels stored_proposals;  // proposals left
    Labels log;               // lines expected, in any order
    // The exact number of lines in the log. It catches messages that are not listed in log, which
    // the search for single lines would miss.
    int log_lines;
};

// Has to be defined before CASES, which copies it: objects of one source file are initialised in
// the order they are written.
const Labels ONLY_FOREIGN = {"OUT", "PG2"};

// The lists show how far a removal follows a move. OXS lies at E2 but goes with OX when E1 is
// removed, whereas UXS, also at E2, stays and goes only with the plan group. OM and OMS stay
// together for NEU at place level and go together for AEN. At kind level B2, UIS and S2 stay as
// well, because they belong to A2.
const Case CASES[] = {
    {"plan group, NEU: everything of the period goes, moves included",
     "NEU",
     "",
     "",
     ONLY_FOREIGN,
     {"S4", "S5"},
     {"K4", "K5"},
     {},
     0},
    {"plan group, other kind of run: as NEU",
     "XYZ",
     "",
     "",
     ONLY_FOREIGN,
     {"S4", "S5"},
     {"K4", "K5"},
     {},
     0},
    {"plan group, AEN: resolved moves go with their source rows, 'M' sources stay",
     "AEN",
     "",
     "",
     {"MX", "MY", "MYS", "OM", "OMS", "OO", "OUT", "PG2", "UL"},
     {"S4", "S5"},
     {"K4", "K5"},
     {LOG_OO_PLG},
     1},
    {"place, NEU: 'M' rows are visited and kept",
     "NEU",
     "E1",
     "",
     {"E2B", "MX", "MY", "MYS", "OM", "OMS", "OO", "OUT", "PG2", "UL", "UXS"},
     {"S3", "S4", "S5"},
     {"K3", "K4", "K5"},
     {LOG_OO, LOG_UL, LOG_MX},
     3},
    {"place, AEN: 'M' rows are not visited, an 'M' source does not keep its 'O' row",
     "AEN",
     "E1",
     "",
     {"E2B", "MX", "MY", "MYS", "OO", "OUT", "PG2", "UL", "UXS"},
     {"S3", "S4", "S5"},
     {"K3", "K4", "K5"},
     {LOG_OO, LOG_UL},
     2},
    {"place, other kind of run: as AEN",
     "XYZ",
     "E1",
     "",
     {"E2B", "MX", "MY", "MYS", "OO", "OUT", "PG2", "UL", "UXS"},
     {"S3", "S4", "S5"},
     {"K3", "K4", "K5"},
     {LOG_OO, LOG_UL},
     2},
    {"kind, NEU: a move between kinds of one place is external",
     "NEU",
     "E1",
     "A1",
     {"B2", "E2B", "MX", "MY", "MYS", "OM", "OMS", "OO", "OUT", "PG2", "UIS", "UL", "UXS"},
     {"S2", "S3", "S4", "S5"},
     {"K3", "K4", "K5"},
     {LOG_OO, LOG_UL, LOG_MX},
     3},
    {"kind, AEN",
     "AEN",
     "E1",
     "A1",
     {"B2", "E2B", "MX", "MY", "MYS", "OO", "OUT", "PG2", "UIS", "UL", "UXS"},
     {"S2", "S3", "S4", "S5"},
     {"K3", "K4", "K5"},
     {LOG_OO, LOG_UL},
     2},
};

TEST_P(PlanRemovalDb, DeletionTable) {
    for (const Case& f : CASES) {
        SCOPED_TRACE(f.name);
        // Each case needs the full set again, since the case before has removed part of it.
        insert_plan_data();
        clear_log();
        g_run_parameters.plan_kind = f.plan_kind;

        // True is expected even in the cases that log a missing other side: such a row is reported
        // and kept, and the removal goes on.
        EXPECT_TRUE(remove_plan_data(plg_, f.eso, f.esa));

        EXPECT_EQ(table_rows(), sorted_labels(f.table_rows));
        EXPECT_EQ(sums(), sorted_labels(f.sums));
        EXPECT_EQ(stored_proposals(), sorted_labels(f.stored_proposals));
        const std::string log = log_text();
        for (const std::string& line : f.log) EXPECT_NE(log.find(line), std::string::npos) << line;
        // Counts line ends, so each message has to end with exactly one. The whole log is shown on
        // failure, as the number alone would not tell which line is extra.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), f.log_lines) << log;
    }
}

// A source row restored by an external U correction is a plain staffing
// again, still inactive.
TEST_P(PlanRemovalDb, RestoredSourceRow) {
    insert_plan_data();
    g_run_parameters.plan_kind = "AEN";
    // Removes UX at E1, the row UXS had moved to. UXS itself lies at E2, outside the place being
    // removed, so it has to be corrected and not deleted.
    EXPECT_TRUE(remove_plan_data(plg_, "E1", ""));
    const std::string wo = " from Qnd730Bdp where BdpTxt='UXS'";
    EXPECT_EQ(query_text("select BdpSts" + wo), " ");
    // The nulls are tested in the statement itself. A count of 1 also shows that the row is still
    // there exactly once.
    EXPECT_EQ(query_int("select count(*)" + wo + " and BdpOso is null and BdpOsa is null"), 1);
    EXPECT_EQ(query_int("select BdpOsv" + wo), 0);
    EXPECT_EQ(query_int("select BdpOsb" + wo), 0);
    EXPECT_EQ(query_int("select BdpOsw" + wo), 0);
    // 9999 is the value the row was inserted with, so the correction clears the move but does not
    // make the row active.
    EXPECT_EQ(query_int("select BdpAkt" + wo), 9999);
    EXPECT_EQ(query_text("select BdpEso" + wo), "E2");
    EXPECT_EQ(query_int("select BdpSzv" + wo), 600);
}

// The staffing sum of the source band is recounted from its stored row: the
// required values and the calendar fields stay, the actual values and the
// factor are new.
TEST_P(PlanRemovalDb, SourceBandIsRecountedFromItsStoredRow) {
    struct RecountCase {
        const char* name;
        const char* eso;
        const char* esa;
        const char* total;
        int sol;
        int max;
        int ist;
        // The expected values are written as calculations in whole numbers: 100 / 3 is cut to 33,
        // which gives -133 for S3, and 100 / 2 gives -150 for S2.
        int fkt;
    };
    const RecountCase all_cases[] = {
        // E2/A1 600 on 3 March keeps E2B after OXS went: I = 2, S = 4, N = 3.
        {"place level, moved to another place", "E1", "", "S3", 3, 4, 1, -100 - (3 - 2) * 100 / 3},
        // E1/A2 600 on 4 March is empty after OIS went: I = 1, S = 2, N = 2.
        {"kind level, moved to another kind", "E1", "A1", "S2", 1, 2, 0, -100 - (2 - 1) * 100 / 2},
    };
    for (const RecountCase& f : all_cases) {
        SCOPED_TRACE(f.name);
        insert_plan_data();
        g_run_parameters.plan_kind = "AEN";
        EXPECT_TRUE(remove_plan_data(plg_, f.eso, f.esa));
        // The stored value was 9 before. For S2 the new count is 0, and the sum still has to
        // exist, because a band without staffing keeps its row.
        EXPECT_EQ(sum_value(f.total, "BsmIst"), f.ist);
        EXPECT_EQ(sum_value(f.total, "BsmFkt"), f.fkt);
        EXPECT_EQ(sum_value(f.total, "BsmKor"), 0);
        EXPECT_EQ(sum_value(f.total, "BsmSol"), f.sol);
        EXPECT_EQ(sum_value(f.total, "BsmMax"), f.max);
        EXPECT_EQ(sum_value(f.total, "BsmJhr"), 2026);
        EXPECT_EQ(sum_value(f.total, "BsmTag"), 3);
        EXPECT_EQ(sum_value(f.total, "BsmSta"), 1);
        EXPECT_EQ(
            query_text(std::string("select BsmTtp from Qnd725Bsm where BsmErf='") + f.total + "'"),
            "WT");
    }
    // No stored row for a source band: nothing is written for it.
    EXPECT_EQ(query_int("select count(*) from Qnd725Bsm where BsmBdt='2026-03-05'"), 0);
}

// With no plan rows at all there is nothing to lead the removal to sums or proposals, so this
// shows that both are deleted by period and level on their own. S1 lies on the last day of the
// period and S4 one day after it; K0 lies one day before the first.
TEST_P(PlanRemovalDb, SumsAndProposalsGoWithoutPlanData) {
    const struct {
        const char* name;
        const char* plan_kind;
        const char* eso;
        const char* esa;
    } levels[] = {{"plan group, NEU", "NEU", "", ""},
                  {"plan group, AEN", "AEN", "", ""},
                  {"place", "AEN", "E1", ""},
                  {"kind", "NEU", "E1", "A1"}};
    for (const auto& e : levels) {
        SCOPED_TRACE(e.name);
        exec("delete from Qnd730Bdp");
        exec("delete from Qnd725Bsm");
        exec("delete from Qnd735Bdk");
        clear_log();
        total("S1", "PG1", "2026-03-08", "E1", "A1", 480, 1, 1, 1);
        total("S4", "PG1", "2026-03-09", "E1", "A1", 480, 1, 1, 1);
        add_proposal("K1", 1, "PG1", "2026-03-02", "E1", "A1", "E2", "A2");
        add_proposal("K0", 2, "PG1", "2026-03-01", "E1", "A1", "E2", "A2");
        g_run_parameters.plan_kind = e.plan_kind;

        EXPECT_TRUE(remove_plan_data(plg_, e.eso, e.esa));

        EXPECT_EQ(sums(), Labels{"S4"});
        EXPECT_EQ(stored_proposals(), Labels{"K0"});
        // Nothing to delete is no failure.
        EXPECT_EQ(log_text(), "");
    }
}

// A step that fails stops the removal: nothing after it is tried, and the
// write unit the planner runs it in takes back every step before it.
TEST_P(PlanRemovalDb, AFailingStepStopsTheRemovalAndItsUnitUndoesIt) {
    // Hides the Case of the deletion table inside this test.
    struct Case {
        const char* name;
        const char* eso;
        const char* esa;
        const char* logged;      // the failing step
        const char* not_logged;  // a step after it
    } all_cases[] = {
        {"plan group: the staffing sums", "", "",
         "-Fehler: Plandaten_Loeschen->Bsm_PlgDel() RC: -942! PLG: PG1  VON: 20260302 BIS: "
         "20260308",
         "Bdk_PlgDel"},
        {"kind: the correction's read of the other side's sum", "E1", "A1",
         "-Fehler: KorrekturO_ExtBsz->Bsm_PKeyRead() RC: -942! PLG: PG1 ESO: E2 ESA A1 PNR: P2 "
         "DAT: 20260303 UHRVON: 600",
         "Bsm_EsaDel"},
    };
    for (const Case& f : all_cases) {
        SCOPED_TRACE(f.name);
        // Leaves the sums alone, because the second pass finds their table already dropped and a
        // delete on it would fail.
        insert_plan_data(false);
        // Makes any access to the sums fail with -942, the code for a missing table. At plan-group
        // level this hits the deletion of the sums; at kind level it hits earlier, when the
        // correction for OX reads the sum of E2/A1.
        exec("drop table if exists Qnd725Bsm");
        clear_log();
        g_run_parameters.plan_kind = "NEU";
        // Taken before the unit begins, as the state the tables must return to.
        const Labels rows = table_rows();
        const Labels proposals = stored_proposals();
        {
            // The inner block ends the unit before the tables are read again, so the comparison
            // below sees the state after it was undone.
            db::WriteUnit unit;
            ASSERT_EQ(unit.begun(), 0);
            EXPECT_FALSE(remove_plan_data(plg_, f.eso, f.esa));
            // After a failed step the commit has to report an error too; a caller that ignores the
            // false above must not be able to keep half a removal.
            EXPECT_NE(unit.commit(), 0);
        }
        // The log is a file and not part of the write unit, so its messages are still there after
        // the rollback.
        const std::string log = log_text();
        EXPECT_NE(log.find(f.logged), std::string::npos) << log;
        EXPECT_EQ(log.find(f.not_logged), std::string::npos) << log;
        // The database's reason comes with the failure.
        EXPECT_NE(log.find("-SQL: "), std::string::npos) << log;
        EXPECT_EQ(table_rows(), rows);
        EXPECT_EQ(stored_proposals(), proposals);
    }
}

// --- the key read of a staffing sum ------------------------------------------

TEST_P(PlanRemovalDb, StaffingSumReadByKey) {
    total("S3", "PG1", "2026-03-03", "E2", "A1", 600, 3, 2, 4);
    // total() does not fill these two columns, and they need values other than zero to show that
    // the long form of the read was used.
    exec("update Qnd725Bsm set BsmOva = 2, BsmOve = 1");
    StaffingSum bsm{};
    // From here to BsmAsw the key is filled in; the remaining fields are left empty so that the
    // read has to supply them.
    bsm.BsmPlg = "PG1";
    bsm.BsmBdt = "20260303";
    bsm.BsmEso = "E2";
    bsm.BsmEsa = "A1";
    bsm.BsmSzv = 600;
    bsm.BsmAsw = 1;
    ASSERT_EQ(read_staffing_sum(bsm), 0);
    // The date goes in and comes out as eight digits, although the row was stored with an ISO
    // date.
    EXPECT_EQ(bsm.BsmBdt.view(), "20260303");
    EXPECT_EQ(bsm.BsmSzb, 660);
    EXPECT_EQ(bsm.BsmTtp.view(), "WT");
    EXPECT_EQ(bsm.BsmSol, 3);
    EXPECT_EQ(bsm.BsmMax, 4);
    EXPECT_EQ(bsm.BsmIst, 9);
    EXPECT_EQ(bsm.BsmFkt, 77);
    EXPECT_EQ(bsm.BsmErf.view(), "S3");
    EXPECT_EQ(bsm.BsmId1, 5);
    EXPECT_DOUBLE_EQ(bsm.BsmKo2, 12.5);
    EXPECT_EQ(bsm.BsmOva, 2);
    EXPECT_EQ(bsm.BsmOve, 1);
    EXPECT_TRUE(bsm.BsmDat.empty());  // NULL in the fixture row

    // Any other staffing type is another row; the record stays as it was.
    StaffingSum other_type = bsm;
    // Changes one key field in a copy that is already full, so that a failed read which cleared or
    // overwrote fields would show up.
    other_type.BsmAsw = 2;
    EXPECT_EQ(read_staffing_sum(other_type), 1403);
    EXPECT_EQ(other_type.BsmIst, 9);
    EXPECT_EQ(other_type.BsmAsw, 2);
}

// Tests written with TEST_P run only for suites instantiated like this. The derived suite below
// needs its own line, and it runs only its own test, not those registered for PlanRemovalDb.
STAFFOMAT_BOTH_BACKENDS(PlanRemovalDb);

// A database without BsmOva and BsmOve: the key read and the rewrite of the
// source band's sum fall back to the short form.
class PlanRemovalLegacyDb : public PlanRemovalDb {
  protected:
    bool legacy() const override { return true; }
};

// Same setting as the place case with AEN, reduced to what the short form has to deliver: S3
// counts one remaining staffing, E2B, and gets the factor -133 as in the full layout.
TEST_P(PlanRemovalLegacyDb, SourceBandIsRecountedWithoutTheProposalColumns) {
    insert_plan_data();
    g_run_parameters.plan_kind = "AEN";
    EXPECT_TRUE(remove_plan_data(plg_, "E1", ""));
    EXPECT_EQ(sum_value("S3", "BsmIst"), 1);
    EXPECT_EQ(sum_value("S3", "BsmFkt"), -133);
    EXPECT_EQ(sum_value("S3", "BsmSol"), 3);
    // Only the two missing source rows are reported.
    const std::string log = log_text();
    // An exact count shows that falling back to the short form leaves no message of its own.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
    EXPECT_NE(log.find(LOG_OO), std::string::npos) << log;
    EXPECT_NE(log.find(LOG_UL), std::string::npos) << log;
}

STAFFOMAT_BOTH_BACKENDS(PlanRemovalLegacyDb);

}  // namespace
}  // namespace staffomat
