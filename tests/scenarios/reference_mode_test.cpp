// The planner's read-once memories against the reference mode
// (STAFFOMAT_REFERENCE_MODE=1), in which it reads everything afresh. A
// generated plan of 300 persons with the demo's data faults, four places and
// two kinds, persons at two places, a plan-group calendar and a day's own
// requirement is planned and optimised four times while other programs
// change its data between the runs: a new plan of the plan group, then
// changes at plan-group, place and kind level, at each of the three
// optimisation levels. Once in each mode, on a database of its own; every
// row of every table the planner writes must come out the same after every
// run, time stamps aside, proposal keys included (both modes draw from one
// seed). Rows that differ name the memory at fault: the failure lists them.
//
// A whole plan six-fold, slow under the sanitizers: tests/CMakeLists.txt
// leaves it out of the sanitizer tree.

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

constexpr const char* ENDE = "*** Programmende Staffomat ***";
constexpr const char* PLG = "DEMO";

// Four places ST1..ST4, two kinds PFL and ASS, about 37 persons each.
constexpr int PERSONEN = 300;
const char* const ORTE[] = {"ST1", "ST2", "ST3", "ST4"};
const char* const ARTEN[] = {"PFL", "ASS"};

// Columns that carry the time of a run, not what it planned (beside the
// insert stamps that output_rows leaves out).
const std::set<std::string> zeitstempel = {"plgdat", "plgpdt", "plgbeg", "esodat",
                                           "esopdt", "pgzdat", "pgzpdt"};

// The demo's person key of person i (0-based).
std::string pnr(int i) {
    const std::string n = std::to_string(i + 1);
    return "P" + std::string(5 - n.size(), '0') + n;
}

// What one run left.
struct Ergebnis {
    std::vector<std::string> rows;      // every output row, sorted
    std::vector<std::string> failures;  // the "-Fehler" lines of the log, sorted
    long statements = -1;               // sent by the planner
};

// The rows only one side holds, a few of each, for the failure message.
std::string unterschiede(const std::vector<std::string>& memo,
                         const std::vector<std::string>& frisch) {
    std::vector<std::string> nur_memo, nur_frisch;
    std::set_difference(memo.begin(), memo.end(), frisch.begin(), frisch.end(),
                        std::back_inserter(nur_memo));
    std::set_difference(frisch.begin(), frisch.end(), memo.begin(), memo.end(),
                        std::back_inserter(nur_frisch));
    std::string text;
    const auto liste = [&](const char* titel, const std::vector<std::string>& rows) {
        text += std::string(titel) + " (" + std::to_string(rows.size()) + "):\n";
        for (std::size_t i = 0; i < rows.size() && i < 12; ++i) text += "  " + rows[i] + "\n";
    };
    liste("only with the memories", nur_memo);
    liste("only in the reference mode", nur_frisch);
    return text;
}

class ReferenceMode : public ScenarioTest {
  protected:
    // One run: what other programs changed before it, the plan group's
    // optimisation level, and the run's kind, scope and optimisation word.
    struct Lauf {
        const char* name;
        void (ReferenceMode::*aendern)(tools::PlanBuilder&);
        int opl;
        const char* art;
        const char* eso;
        const char* esa;
        const char* opt;
    };

    static const std::vector<Lauf>& laeufe() {
        static const std::vector<Lauf> l = {
            {"NEU, plan group, optimisation level 1", &ReferenceMode::nichts, 1, "NEU", "00000",
             "00000", "PLAN_OPTIM"},
            {"AEN, plan group, level 2, after changes", &ReferenceMode::vor_aen_plangruppe, 2, "AEN",
             "00000", "00000", "PLAN_OPTIM"},
            {"AEN, place ST1, level 3, after corrections there", &ReferenceMode::vor_aen_ort, 3,
             "AEN", "ST1", "00000", "PLAN_OPTIM"},
            {"NEU, place ST2 kind ASS, level 1, AUTO_OPTIM", &ReferenceMode::vor_neu_art, 1, "NEU",
             "ST2", "ASS", "AUTO_OPTIM"},
        };
        return l;
    }

    // Builds the plan on the test database, then runs the planner run by run
    // in one mode.
    std::vector<Ergebnis> durchgang(bool referenz) {
        aufbauen();
        std::vector<Ergebnis> out;
        for (const Lauf& l : laeufe()) {
            SCOPED_TRACE(l.name);
            tools::PlanBuilder b = builder();
            (this->*l.aendern)(b);
            exec("update Qnd701Plg set PlgOpl = " + std::to_string(l.opl) + " where PlgPlg = '" +
                 PLG + "'");
            out.push_back(planen(l, referenz));
        }
        return out;
    }

    Ergebnis planen(const Lauf& l, bool referenz) {
        RunArgs a;
        a.begin = von_;
        a.end = bis_;
        a.art = l.art;
        a.plg = PLG;
        a.eso = l.eso;
        a.esa = l.esa;
        a.opt = l.opt;
        const std::filesystem::path stats = dir() / "stats.txt";
        std::filesystem::remove(stats);
        const RunResult r = plan(a, {{"STAFFOMAT_REFERENCE_MODE", referenz ? "1" : "0"},
                                     {"STAFFOMAT_STATS_FILE", stats.string()}});
        EXPECT_EQ(r.status, 0) << r.describe();
        EXPECT_TRUE(r.has(ENDE)) << r.describe();
        Ergebnis e;
        e.rows = ausgabe();
        for (const std::string& m : r.messages())
            if (m.rfind("-Fehler", 0) == 0) e.failures.push_back(m);
        std::sort(e.failures.begin(), e.failures.end());
        std::string word;
        std::ifstream(stats) >> word >> e.statements;
        return e;
    }

    // Every row the planner writes: plan rows, staffing sums, error rows and
    // proposals with their keys, and the plan group, its places and
    // assignments (marks and stamps) and its requirements (averages).
    std::vector<std::string> ausgabe() {
        std::vector<std::string> out = output_rows(PLG, true);
        const char* const tabellen[][2] = {{"Qnd701Plg", "PlgPlg"},
                                           {"Qnd705Eso", "EsoPlg"},
                                           {"Qnd712Pgz", "PgzPlg"},
                                           {"Qnd720Bss", "BssPlg"}};
        for (const auto& [tabelle, spalte] : tabellen)
            for (const Record& r : records(std::string("select * from ") + tabelle + " where " +
                                           spalte + " = '" + PLG + "'")) {
                std::string row = tabelle;
                for (const auto& [name, value] : r)
                    if (!zeitstempel.count(name)) row += "|" + name + "=" + value;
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
    void aufbauen() {
        tools::PlanBuilder b = builder();
        b.begin();
        tools::DemoOptions o;
        o.persons = PERSONEN;
        o.places = 4;
        o.kinds = 2;
        o.weeks = 2;
        o.seed = 7;
        o.first_day = d0_;
        const tools::DemoSummary s = tools::build_demo(b, o);
        von_ = s.first_day;
        bis_ = s.last_day;
        for (int i = 3; i < PERSONEN; i += 41) {
            const int a = i % 8;  // the demo's assignment of person i
            tools::PersonSpec p = person(pnr(i), ORTE[(a / 2 + 1) % 4], ARTEN[(a + 1) % 2],
                                         tools::add_days(von_, -300), 1, 1, "TARIF1");
            tools::add_person(b, p);
        }
        for (int i = 10; i < PERSONEN; i += 53)
            tools::add_person_place(b, pnr(i), ORTE[(i % 8 / 2 + 2) % 4],
                                    tools::add_days(von_, -300));
        for (const char* ort : {"ST1", "ST3"})
            tools::add_requirement(b, requirement(PLG, ort, "PFL", "WT", "G", 360, 840, 8, 6, 9, 2));
        b.insert("Qnd755Pka", {{"PkaPlg", PLG},
                               {"PkaNum", "K1"},
                               {"PkaDtm", iso(tag(3))},
                               {"PkaTtp", "FT"},
                               {"PkaGwt", 100}});
        tools::add_day_requirement(
            b, requirement(PLG, "ST1", "PFL", "WT", "F", 360, 840, 0, 0, 0, 1), tag(1), 9);
        b.exec("update Qnd708Pss set PssGbi = '" + iso(tag(4)) + "' where PssKss = 'TARIF2'");
        tools::add_cost_rate(b, "TARIF2", 41.25, tag(5));
        b.commit();
    }

    std::string tag(int i) const { return tools::add_days(von_, i); }

    void nichts(tools::PlanBuilder&) {}

    // Requirements raised, lowered and dropped, absences and half-day codes,
    // a person moved to another place, moves of staffings recorded by
    // another program ('O' with 'U' or 'M', one 'O' whose other side is gone).
    void vor_aen_plangruppe(tools::PlanBuilder& b) {
        b.exec("update Qnd720Bss set BssSol = BssSol + 2, BssMax = BssMax + 2"
               " where BssPlg = 'DEMO' and BssEso = 'ST2' and BssBsz = 'F'");
        b.exec("update Qnd720Bss set BssSol = BssSol - 1 where BssPlg = 'DEMO' and BssEso = 'ST3'"
               " and BssBsz = 'S' and BssSol > 1");
        b.exec("delete from Qnd720Bss where BssPlg = 'DEMO' and BssEso = 'ST4' and BssEsa = 'ASS'"
               " and BssTtp = 'WT' and BssBsz = 'N'");
        const char* codes[][3] = {{"U", "", ""}, {"", "AM", ""}, {"", "", "PM"}};
        for (int i = 0; i < 9; ++i) meldung(b, pnr(17 * i + 2), tag(i % 7), codes[i % 3]);
        b.exec("update Qnd710Pbv set PbvEso = 'ST3' where PbvPnr = '" + pnr(12) + "'");
        verlegen(b, geplant("BdpEso = 'ST1'", 0), "ST2", "PFL", "U");
        verlegen(b, geplant("BdpEso = 'ST3'", 4), "ST3", "", "U");
        verlegen(b, geplant("BdpEso = 'ST2'", 7), "ST4", "ASS", "M");
        verlegen(b, geplant("BdpEso = 'ST4'", 2), "ST1", "ASS", "");
    }

    // At ST1: moves out of it, into it and within it, one to an 'M' row, one
    // whose other side is gone; other places' rows of persons who also work
    // at ST1 deleted; a requirement of ST1 changed.
    void vor_aen_ort(tools::PlanBuilder& b) {
        verlegen(b, geplant("BdpEso = 'ST1'", 3), "ST2", "ASS", "U");
        verlegen(b, geplant("BdpEso = 'ST2'", 5), "ST1", "PFL", "U");
        verlegen(b, geplant("BdpEso = 'ST1'", 9), "ST1", "", "U");
        verlegen(b, geplant("BdpEso = 'ST1'", 14), "ST3", "PFL", "M");
        verlegen(b, geplant("BdpEso = 'ST1'", 20), "ST4", "PFL", "");
        b.exec("delete from Qnd730Bdp where BdpPlg = 'DEMO' and BdpSts = ' ' and BdpEso <> 'ST1'"
               " and BdpBdt <= '" + iso(tag(4)) + "' and BdpPnr in ('" + pnr(44) + "', '" +
               pnr(85) + "', '" + pnr(208) + "')");
        b.exec("update Qnd720Bss set BssSol = BssSol + 1 where BssPlg = 'DEMO' and BssEso = 'ST1'"
               " and BssEsa = 'ASS' and BssBsz = 'S'");
        meldung(b, pnr(8), tag(2), codes_ganz);
    }

    // At ST2/ASS: an 'M' row (a new plan keeps it), moves out of it.
    void vor_neu_art(tools::PlanBuilder& b) {
        verlegen(b, geplant("BdpEso = 'ST1' and BdpEsa = 'ASS'", 1), "ST2", "ASS", "M");
        verlegen(b, geplant("BdpEso = 'ST2' and BdpEsa = 'ASS'", 6), "ST3", "PFL", "U");
        verlegen(b, geplant("BdpEso = 'ST2' and BdpEsa = 'ASS'", 11), "ST2", "", "M");
        meldung(b, pnr(25), tag(5), codes_ganz);
    }

    static constexpr const char* codes_ganz[3] = {"U", "", ""};

    // A daily message of the person on the day, in place of one the demo may have.
    void meldung(tools::PlanBuilder& b, const std::string& person, const std::string& day,
                 const char* const codes[3]) {
        b.exec("delete from Qnd327Tag where TagPnr = '" + person + "' and TagTag = '" + iso(day) +
               "'");
        tools::add_daily_message(b, person, day, codes[0], codes[1], codes[2]);
    }

    // The n-th planned staffing (status blank) of a shift (staffing type 1)
    // of the plan group that `where` selects, in a fixed order.
    Record geplant(const std::string& where, std::size_t n) {
        const std::vector<Record> rows =
            records("select * from Qnd730Bdp where BdpPlg = 'DEMO' and BdpSts = ' ' and BdpAsw = 1 and " +
                    where +
                    " order by BdpBdt, BdpPnr, BdpEso, BdpEsa, BdpSzv");
        if (rows.size() <= n) throw std::runtime_error("too few plan rows where " + where);
        return rows[n];
    }

    // Another program moves the planned staffing `row` to a band of place
    // `eso` and kind `esa` (empty: the row's own kind, another band) on the
    // same day, where the person has no row yet: the row stays behind inactive as an 'O' row naming the
    // staffing it moved to, which is written with status `sts` ('U' or 'M')
    // naming the row. With `sts` empty the new staffing is left out: an
    // 'O' row whose other side is missing.
    void verlegen(tools::PlanBuilder& b, Record row, const std::string& eso,
                  const std::string& esa_or_own, const std::string& sts) {
        const std::string esa = esa_or_own.empty() ? row["bdpesa"] : esa_or_own;
        const std::vector<Record> baender = records(
            "select BssBsz, BssVon, BssBis from Qnd720Bss where BssPlg = 'DEMO' and BssEso = '" +
            eso + "' and BssEsa = '" + esa + "' and BssTtp = '" + row["bdpttp"] +
            "' and BssAsw = " + row["bdpasw"] + " and BssVon <> " + row["bdpszv"] +
            " and not exists (select 1 from Qnd730Bdp where BdpPlg = 'DEMO' and BdpEso = BssEso"
            " and BdpEsa = BssEsa and BdpPnr = '" + row["bdppnr"] + "' and BdpBdt = '" +
            row["bdpbdt"] + "' and BdpSzv = BssVon and BdpAsw = BssAsw) order by BssVon");
        if (baender.empty()) throw std::runtime_error("no band to move to at " + eso + "/" + esa);
        const Record& band = baender.front();
        b.exec("delete from Qnd730Bdp where BdpPlg = 'DEMO' and BdpEso = '" + row["bdpeso"] +
               "' and BdpEsa = '" + row["bdpesa"] + "' and BdpPnr = '" + row["bdppnr"] +
               "' and BdpBdt = '" + row["bdpbdt"] + "' and BdpSzv = " + row["bdpszv"] +
               " and BdpAsw = " + row["bdpasw"] + " and BdpAkt = " + row["bdpakt"]);
        Record neu = row;
        neu["bdpeso"] = eso;
        neu["bdpesa"] = esa;
        neu["bdpbsz"] = band.at("bssbsz");
        neu["bdpszv"] = neu["bdpakt"] = band.at("bssvon");
        neu["bdpszb"] = band.at("bssbis");
        neu["bdpsts"] = sts;
        andere_seite(neu, row);
        neu["bdperf"] = "fremd";
        Record alt = row;
        alt["bdpsts"] = "O";
        alt["bdpakt"] = "9999";
        andere_seite(alt, neu);
        alt["bdperf"] = "fremd";
        b.insert("Qnd730Bdp", spalten(alt));
        if (!sts.empty()) b.insert("Qnd730Bdp", spalten(neu));
    }

    // The row records `other` as its other side.
    static void andere_seite(Record& row, const Record& other) {
        row["bdposo"] = other.at("bdpeso");
        row["bdposa"] = other.at("bdpesa");
        row["bdposv"] = other.at("bdpszv");
        row["bdposb"] = other.at("bdpszb");
        row["bdposw"] = other.at("bdpasw");
        row["bdposz"] = other.at("bdpbsz");
    }

    // A row as the builder writes it; an empty value is NULL.
    static tools::Columns spalten(const Record& row) {
        tools::Columns c;
        for (const auto& [name, value] : row)
            c.emplace_back(name, value.empty() ? tools::Value() : tools::Value(value));
        return c;
    }

    std::string d0_ = next_monday();
    std::string von_, bis_;
};

TEST_P(ReferenceMode, MemoriesWriteWhatFreshReadsWrite) {
    const std::vector<Ergebnis> memo = durchgang(false);
    ASSERT_FALSE(HasFailure());
    start_over(Collation::server_default);
    const std::vector<Ergebnis> frisch = durchgang(true);
    ASSERT_EQ(frisch.size(), memo.size());
    for (std::size_t i = 0; i < memo.size(); ++i) {
        SCOPED_TRACE(laeufe()[i].name);
        const Ergebnis& m = memo[i];
        const Ergebnis& f = frisch[i];
        // The setting took effect, and the memories spared statements.
        EXPECT_GT(f.statements, m.statements);
        EXPECT_EQ(m.rows.size(), f.rows.size());
        EXPECT_TRUE(m.rows == f.rows) << unterschiede(m.rows, f.rows);
        EXPECT_EQ(m.failures, f.failures);
        // What the run is there for happened: plan rows, error rows, proposals.
        for (const char* tabelle : {"Qnd730Bdp|", "Qnd746Err|", "Qnd735Bdk|"})
            EXPECT_TRUE(std::any_of(m.rows.begin(), m.rows.end(),
                                    [&](const std::string& r) { return r.rfind(tabelle, 0) == 0; }))
                << tabelle;
    }
}

STAFFOMAT_BOTH_BACKENDS(ReferenceMode);

}  // namespace
}  // namespace staffomat::test
