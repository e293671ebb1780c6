// The planner's read-once memories against the reference mode
// (STAFFOMAT_REFERENCE_MODE=1), in which it reads everything afresh. The
// demo plan of 300 persons with its deliberate data faults, four places and
// two kinds, and more that the memories' keys must tell apart (persons at
// two places, bands that start together, a plan-group calendar, a day's own
// requirement, a cost rate that changes, replacement models of which two fit
// one band, rows stored out of key order and statistics refreshed) is
// planned and optimised four times
// while other programs change its data between the runs: a new plan of the
// plan group, then changes at plan-group, place and kind level, at each of
// the three optimisation levels. Once in each mode, on a database of its
// own; every row of every table the planner writes must come out the same
// after every run, time stamps aside, proposal keys included (both modes draw
// from one seed), and so must the failure lines of the log. The rows that
// differ point to the memory at fault: the failure lists them.
//
// Eight whole runs per backend, too slow under the sanitizers:
// tests/CMakeLists.txt leaves it out of the sanitizer tree.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "demo_data.hpp"
#include "plan_data.hpp"
#include "scenario.hpp"

namespace staffomat::test {
namespace {

constexpr const char* END_LINE = "*** Programmende Staffomat ***";
constexpr const char* PLG = "DEMO";

// Four places ST1..ST4, two kinds PFL and ASS, about 37 persons each.
constexpr int PERSONS = 300;
const char* const PLACES[] = {"ST1", "ST2", "ST3", "ST4"};
const char* const KINDS[] = {"PFL", "ASS"};

// Columns that carry the time of a run, not what it planned (beside the
// insert stamps that output_rows leaves out).
const std::set<std::string> run_stamps = {"plgdat", "plgpdt", "plgbeg", "esodat",
                                          "esopdt", "pgzdat", "pgzpdt"};

// The demo's person key of person i (0-based).
std::string pnr(int i) {
    const std::string n = std::to_string(i + 1);
    return "P" + std::string(5 - n.size(), '0') + n;
}

// What one run left.
struct Outcome {
    std::vector<std::string> rows;      // every output row, sorted
    std::vector<std::string> failures;  // the "-Fehler" lines of the log, sorted
    long statements = -1;               // sent by the planner
};

// The rows only one side holds, a few of each, for the failure message.
std::string differences(const std::vector<std::string>& memo,
                        const std::vector<std::string>& fresh) {
    std::vector<std::string> only_memo, only_fresh;
    std::set_difference(memo.begin(), memo.end(), fresh.begin(), fresh.end(),
                        std::back_inserter(only_memo));
    std::set_difference(fresh.begin(), fresh.end(), memo.begin(), memo.end(),
                        std::back_inserter(only_fresh));
    std::string text;
    const auto list = [&](const char* title, const std::vector<std::string>& rows) {
        text += std::string(title) + " (" + std::to_string(rows.size()) + "):\n";
        for (std::size_t i = 0; i < rows.size() && i < 12; ++i) text += "  " + rows[i] + "\n";
    };
    list("only with the memories", only_memo);
    list("only in the reference mode", only_fresh);
    return text;
}

class ReferenceMode : public ScenarioTest {
  protected:
    // One run: what other programs changed before it, the plan group's
    // optimisation level and checked proposals, and the run's kind, scope
    // and optimisation word.
    struct Run {
        const char* name;
        void (ReferenceMode::*change)(tools::PlanBuilder&);
        int opl;
        int opk;
        const char* plan_kind;
        const char* eso;
        const char* esa;
        const char* opt;
    };

    static const std::vector<Run>& runs() {
        static const std::vector<Run> all = {
            {"NEU, plan group, optimisation level 1", &ReferenceMode::nothing, 1, 0, "NEU", "00000",
             "00000", "PLAN_OPTIM"},
            {"AEN, plan group, level 2, after changes", &ReferenceMode::before_change_of_plan_group,
             2, 0, "AEN", "00000", "00000", "PLAN_OPTIM"},
            {"AEN, place ST1, level 3, after corrections there",
             &ReferenceMode::before_change_at_st1, 3, 0, "AEN", "ST1", "00000", "PLAN_OPTIM"},
            {"NEU, place ST2 kind ASS, level 1, AUTO_OPTIM",
             &ReferenceMode::before_new_plan_of_st2_ass, 1, 0, "NEU", "ST2", "ASS", "AUTO_OPTIM"},
            {"NEU, plan group, level 1, checked proposals", &ReferenceMode::nothing, 1, 1, "NEU",
             "00000", "00000", "PLAN_OPTIM"},
        };
        return all;
    }

    // Builds the plan on the test database, then runs the planner run by run
    // in one mode.
    std::vector<Outcome> pass(bool reference) {
        build();
        std::vector<Outcome> out;
        for (const Run& run : runs()) {
            SCOPED_TRACE(run.name);
            tools::PlanBuilder b = builder();
            (this->*run.change)(b);
            exec("update Qnd701Plg set PlgOpl = " + std::to_string(run.opl) +
                 ", PlgOpk = " + std::to_string(run.opk) + " where PlgPlg = '" + PLG + "'");
            out.push_back(plan_run(run, reference));
        }
        return out;
    }

    Outcome plan_run(const Run& run, bool reference) {
        RunArgs a;
        a.begin = first_;
        a.end = last_;
        a.plan_kind = run.plan_kind;
        a.plg = PLG;
        a.eso = run.eso;
        a.esa = run.esa;
        a.opt = run.opt;
        const std::filesystem::path stats = dir() / "stats.txt";
        std::filesystem::remove(stats);
        const RunResult r = plan(a, {{"STAFFOMAT_REFERENCE_MODE", reference ? "1" : "0"},
                                     {"STAFFOMAT_STATS_FILE", stats.string()}});
        EXPECT_EQ(r.status, 0) << r.describe();
        EXPECT_TRUE(r.has(END_LINE)) << r.describe();
        Outcome outcome;
        outcome.rows = output();
        for (const std::string& m : r.messages())
            if (m.rfind("-Fehler", 0) == 0) outcome.failures.push_back(m);
        std::sort(outcome.failures.begin(), outcome.failures.end());
        std::string word;
        std::ifstream(stats) >> word >> outcome.statements;
        return outcome;
    }

    // Every row the planner writes: plan rows, staffing sums, error rows and
    // proposals with their keys, and the plan group, its places and
    // assignments (marks and stamps) and its requirements (averages).
    std::vector<std::string> output() {
        std::vector<std::string> out = output_rows(PLG, true);
        const char* const tables[][2] = {{"Qnd701Plg", "PlgPlg"},
                                         {"Qnd705Eso", "EsoPlg"},
                                         {"Qnd712Pgz", "PgzPlg"},
                                         {"Qnd720Bss", "BssPlg"}};
        for (const auto& [table, column] : tables)
            for (const Record& r : records(std::string("select * from ") + table + " where " +
                                           column + " = '" + PLG + "'")) {
                std::string row = table;
                for (const auto& [name, value] : r)
                    if (!run_stamps.count(name)) row += "|" + name + "=" + value;
                out.push_back(row);
            }
        std::sort(out.begin(), out.end());
        return out;
    }

    // The demo plan of the benchmark and `staffomat-admin demo`, with persons
    // assigned to a second place and kind, persons who may work at a second
    // place, bands that start together and differ only in the staffing type,
    // a holiday of the plan group's own calendar, a day's own requirement and
    // a cost rate that changes within the period.
    void build() {
        tools::PlanBuilder b = builder();
        b.begin();
        tools::DemoOptions o;
        o.persons = PERSONS;
        o.places = 4;
        o.kinds = 2;
        o.weeks = 2;
        o.seed = 7;
        o.first_day = monday_;
        const tools::DemoSummary s = tools::build_demo(b, o);
        first_ = s.first_day;
        last_ = s.last_day;
        for (int i = 3; i < PERSONS; i += 41) {
            const int a = i % 8;  // the demo's assignment of person i
            tools::PersonSpec p = person(pnr(i), PLACES[(a / 2 + 1) % 4], KINDS[(a + 1) % 2],
                                         tools::add_days(first_, -300), 1, 1, "TARIF1");
            tools::add_person(b, p);
        }
        for (int i = 10; i < PERSONS; i += 53)
            tools::add_person_place(b, pnr(i), PLACES[(i % 8 / 2 + 2) % 4],
                                    tools::add_days(first_, -300));
        for (const char* place : {"ST1", "ST3"})
            tools::add_requirement(b,
                                   requirement(PLG, place, "PFL", "WT", "G", 360, 840, 8, 6, 9, 2));
        b.insert("Qnd755Pka", {{"PkaPlg", PLG},
                               {"PkaNum", "K1"},
                               {"PkaDtm", iso(day(3))},
                               {"PkaTtp", "FT"},
                               {"PkaGwt", 100}});
        tools::add_day_requirement(
            b, requirement(PLG, "ST1", "PFL", "WT", "F", 360, 840, 0, 0, 0, 1), day(1), 9);
        b.exec("update Qnd708Pss set PssGbi = '" + iso(day(4)) + "' where PssKss = 'TARIF2'");
        tools::add_cost_rate(b, "TARIF2", 41.25, day(5));
        add_replacement_models(b);
        b.commit();
        // Statistics as a server has them after a while: PostgreSQL then
        // reads small tables whole, in the order their rows lie.
        exec("analyze");
    }

    // The early shift may be replaced by the night model or by two late
    // models that both cover the late band with other hours, so that which
    // one fits first decides a proposal's times. Stored out of key order,
    // and the working days given their group by an update, which moves the
    // rows on PostgreSQL.
    void add_replacement_models(tools::PlanBuilder& b) {
        // 12:00-22:00 against the demo's late shift of 14:00-22:00.
        tools::add_model(b, {"SPAT2", 480, "20000101", "", 720, 1320, 0, 0, "P30"});
        for (const char* model : {"SPAT2", "NACHT", "SPAET"})
            tools::add_replacement(b, "G1", "FRUEH", model);
        b.exec("update Qnd329Ztg set ZtgAgr = 'G1' where ZtgAzt = 'FRUEH'");
    }

    std::string day(int i) const { return tools::add_days(first_, i); }

    void nothing(tools::PlanBuilder&) {}

    // Requirements raised, lowered and dropped, a day's own requirement
    // without its value, absences and half-day codes, a person moved to
    // another place, moves of staffings recorded by another program ('O'
    // with 'U' or 'M', one 'O' whose other side is gone).
    void before_change_of_plan_group(tools::PlanBuilder& b) {
        b.exec(
            "update Qnd720Bss set BssSol = BssSol + 2, BssMax = BssMax + 2"
            " where BssPlg = 'DEMO' and BssEso = 'ST2' and BssBsz = 'F'");
        b.exec(
            "update Qnd720Bss set BssSol = BssSol - 1 where BssPlg = 'DEMO' and BssEso = 'ST3'"
            " and BssBsz = 'S' and BssSol > 1");
        b.exec(
            "delete from Qnd720Bss where BssPlg = 'DEMO' and BssEso = 'ST4' and BssEsa = 'ASS'"
            " and BssTtp = 'WT' and BssBsz = 'N'");
        b.exec(
            "update Qnd724Bsa set BsaSol = NULL where BsaPlg = 'DEMO' and BsaEso = 'ST1'"
            " and BsaDtm = '" +
            iso(day(1)) + "'");
        const char* codes[][3] = {{"U", "", ""}, {"", "AM", ""}, {"", "", "PM"}};
        for (int i = 0; i < 9; ++i) daily_message(b, pnr(17 * i + 2), day(i % 7), codes[i % 3]);
        b.exec("update Qnd710Pbv set PbvEso = 'ST3' where PbvPnr = '" + pnr(12) + "'");
        move(b, planned("BdpEso = 'ST1'", 0), "ST2", "PFL", "U");
        move(b, planned("BdpEso = 'ST3'", 4), "ST3", "", "U");
        move(b, planned("BdpEso = 'ST2'", 7), "ST4", "ASS", "M");
        move(b, planned("BdpEso = 'ST4'", 2), "ST1", "ASS", "");
    }

    // At ST1: moves out of it, into it and within it, one to an 'M' row, one
    // whose other side is gone; other places' rows of persons who also work
    // at ST1 deleted; a requirement of ST1 changed.
    void before_change_at_st1(tools::PlanBuilder& b) {
        move(b, planned("BdpEso = 'ST1'", 3), "ST2", "ASS", "U");
        move(b, planned("BdpEso = 'ST2'", 5), "ST1", "PFL", "U");
        move(b, planned("BdpEso = 'ST1'", 9), "ST1", "", "U");
        move(b, planned("BdpEso = 'ST1'", 14), "ST3", "PFL", "M");
        move(b, planned("BdpEso = 'ST1'", 20), "ST4", "PFL", "");
        b.exec(
            "delete from Qnd730Bdp where BdpPlg = 'DEMO' and BdpSts = ' ' and BdpEso <> 'ST1'"
            " and BdpBdt <= '" +
            iso(day(4)) + "' and BdpPnr in ('" + pnr(44) + "', '" + pnr(85) + "', '" + pnr(208) +
            "')");
        b.exec(
            "update Qnd720Bss set BssSol = BssSol + 1 where BssPlg = 'DEMO' and BssEso = 'ST1'"
            " and BssEsa = 'ASS' and BssBsz = 'S'");
        daily_message(b, pnr(8), day(2), whole_day);
    }

    // At ST2/ASS: an 'M' row (a new plan keeps it), moves out of it.
    void before_new_plan_of_st2_ass(tools::PlanBuilder& b) {
        move(b, planned("BdpEso = 'ST1' and BdpEsa = 'ASS'", 1), "ST2", "ASS", "M");
        move(b, planned("BdpEso = 'ST2' and BdpEsa = 'ASS'", 6), "ST3", "PFL", "U");
        move(b, planned("BdpEso = 'ST2' and BdpEsa = 'ASS'", 11), "ST2", "", "M");
        daily_message(b, pnr(25), day(5), whole_day);
    }

    static constexpr const char* whole_day[3] = {"U", "", ""};

    // A daily message of the person on the day, in place of one the demo may have.
    void daily_message(tools::PlanBuilder& b, const std::string& person, const std::string& date,
                       const char* const codes[3]) {
        b.exec("delete from Qnd327Tag where TagPnr = '" + person + "' and TagTag = '" + iso(date) +
               "'");
        tools::add_daily_message(b, person, date, codes[0], codes[1], codes[2]);
    }

    // The n-th planned staffing (status blank) of a shift (staffing type 1)
    // of the plan group that `where` selects, in a fixed order.
    Record planned(const std::string& where, std::size_t n) {
        const std::vector<Record> rows = records(
            "select * from Qnd730Bdp where BdpPlg = 'DEMO' and BdpSts = ' ' and BdpAsw = 1 and " +
            where + " order by BdpBdt, BdpPnr, BdpEso, BdpEsa, BdpSzv");
        if (rows.size() <= n) throw std::runtime_error("too few plan rows where " + where);
        return rows[n];
    }

    // Another program moves the planned staffing `row` to a band of place
    // `eso` and kind `esa` (empty: the row's own kind, another band) on the
    // same day, where the person has no row yet: the row stays behind inactive as an 'O' row naming
    // the staffing it moved to, which is written with status `sts` ('U' or 'M') naming the row.
    // With `sts` empty the new staffing is left out: an 'O' row whose other side is missing.
    void move(tools::PlanBuilder& b, Record row, const std::string& eso,
              const std::string& esa_or_own, const std::string& sts) {
        const std::string esa = esa_or_own.empty() ? row["bdpesa"] : esa_or_own;
        const std::vector<Record> bands = records(
            "select BssBsz, BssVon, BssBis from Qnd720Bss where BssPlg = 'DEMO' and BssEso = '" +
            eso + "' and BssEsa = '" + esa + "' and BssTtp = '" + row["bdpttp"] +
            "' and BssAsw = " + row["bdpasw"] + " and BssVon <> " + row["bdpszv"] +
            " and not exists (select 1 from Qnd730Bdp where BdpPlg = 'DEMO' and BdpEso = BssEso"
            " and BdpEsa = BssEsa and BdpPnr = '" +
            row["bdppnr"] + "' and BdpBdt = '" + row["bdpbdt"] +
            "' and BdpSzv = BssVon and BdpAsw = BssAsw) order by BssVon");
        if (bands.empty()) throw std::runtime_error("no band to move to at " + eso + "/" + esa);
        const Record& band = bands.front();
        b.exec("delete from Qnd730Bdp where BdpPlg = 'DEMO' and BdpEso = '" + row["bdpeso"] +
               "' and BdpEsa = '" + row["bdpesa"] + "' and BdpPnr = '" + row["bdppnr"] +
               "' and BdpBdt = '" + row["bdpbdt"] + "' and BdpSzv = " + row["bdpszv"] +
               " and BdpAsw = " + row["bdpasw"] + " and BdpAkt = " + row["bdpakt"]);
        Record moved = row;
        moved["bdpeso"] = eso;
        moved["bdpesa"] = esa;
        moved["bdpbsz"] = band.at("bssbsz");
        moved["bdpszv"] = moved["bdpakt"] = band.at("bssvon");
        moved["bdpszb"] = band.at("bssbis");
        moved["bdpsts"] = sts;
        other_side(moved, row);
        moved["bdperf"] = "fremd";
        Record left = row;
        left["bdpsts"] = "O";
        left["bdpakt"] = "9999";
        other_side(left, moved);
        left["bdperf"] = "fremd";
        b.insert("Qnd730Bdp", columns(left));
        if (!sts.empty()) b.insert("Qnd730Bdp", columns(moved));
    }

    // The row records `other` as its other side.
    static void other_side(Record& row, const Record& other) {
        row["bdposo"] = other.at("bdpeso");
        row["bdposa"] = other.at("bdpesa");
        row["bdposv"] = other.at("bdpszv");
        row["bdposb"] = other.at("bdpszb");
        row["bdposw"] = other.at("bdpasw");
        row["bdposz"] = other.at("bdpbsz");
    }

    // A row as the builder writes it; an empty value is NULL.
    static tools::Columns columns(const Record& row) {
        tools::Columns c;
        for (const auto& [name, value] : row)
            c.emplace_back(name, value.empty() ? tools::Value() : tools::Value(value));
        return c;
    }

    std::string monday_ = next_monday();
    std::string first_, last_;
};

TEST_P(ReferenceMode, MemoriesWriteWhatFreshReadsWrite) {
    const std::vector<Outcome> memo = pass(false);
    ASSERT_FALSE(HasFailure());
    start_over(Collation::server_default);
    const std::vector<Outcome> fresh = pass(true);
    ASSERT_EQ(fresh.size(), memo.size());
    for (std::size_t i = 0; i < memo.size(); ++i) {
        SCOPED_TRACE(runs()[i].name);
        const Outcome& m = memo[i];
        const Outcome& f = fresh[i];
        // The setting took effect, and the memories spared statements.
        EXPECT_GT(f.statements, m.statements);
        EXPECT_EQ(m.rows.size(), f.rows.size());
        EXPECT_TRUE(m.rows == f.rows) << differences(m.rows, f.rows);
        EXPECT_EQ(m.failures, f.failures);
        // What the run is there for happened: plan rows, error rows, proposals.
        for (const char* table : {"Qnd730Bdp|", "Qnd746Err|", "Qnd735Bdk|"})
            EXPECT_TRUE(std::any_of(m.rows.begin(), m.rows.end(), [&](const std::string& r) {
                return r.rfind(table, 0) == 0;
            })) << table;
    }
}

STAFFOMAT_BOTH_BACKENDS(ReferenceMode);

}  // namespace
}  // namespace staffomat::test
