/*
 * Checks that reads repeated while a db::PlanGroupData object lives are answered without a
 * statement, and that the run's own writes drop the answers they enter. The small functions at the
 * top turn one read each into text, status first, so tests can compare answers as strings and
 * count the statements behind them. The object is never passed to a read; its lifetime alone
 * decides whether answers are kept, so the scope of each local object matters. Changes sent as raw
 * SQL go unnoticed by the kept answers, and the tests use this to tell a kept answer from a fresh
 * one.
 */
#include "db/plan_group_data.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "db/calendar.hpp"
#include "db/client.hpp"
#include "db/person_assignments.hpp"
#include "db/records.hpp"
#include "db/requirements.hpp"
#include "db/structure.hpp"
#include "db_fixture.hpp"

namespace staffomat {
namespace {

// The status and the output of one read, as text.
using Read = std::function<std::string()>;

// The value is dropped unless the status is 0, so fields left over from a read without a row
// cannot leak into the comparison: a missing row gives exactly "1403: ".
std::string with_status(int32_t rc, const std::string& value) {
    return fmt::format("{}: {}", rc, rc == 0 ? value : "");
}

std::string date_plus() {
    Text<8> out;
    const int32_t rc = calendar_day_after("20240101", 1, out);
    return with_status(rc, out.c_str());
}

// The answer combines three tables. With the rows of SetUp, WT comes from the calendar K1, FT and
// 50 from the plan group's own row, which takes the place of the calendar's WT and 100, and 2 is
// the weekday of 2 January.
std::string calendar_day() {
    CalendarDay k;
    k.Dtm = "20240102";
    const int32_t rc = read_group_calendar_day("PG1", k);
    return with_status(rc, fmt::format("{} {} {} {}", k.Ttp.c_str(), k.Ptp.c_str(), k.Gwt, k.Wtg));
}

std::string own_day_type() {
    Text<3> ptp;
    int32_t gwt = 0;
    const int32_t rc = read_own_day_type("PG1", "20240102", ptp, gwt);
    return with_status(rc, fmt::format("{} {}", ptp.c_str(), gwt));
}

std::string cost_rate() {
    PersonDay p;
    p.Sst = "S1";
    p.Dat = "20240102";
    const int32_t rc = fill_cost_rate(p);
    return with_status(rc, fmt::format("{}", p.Wrt));
}

std::string plan_group() {
    PlanGroup g;
    g.PlgPlg = "PG1";
    const int32_t rc = fetch_plan_group(g, 1);
    return with_status(rc, fmt::format("{} {} {}", g.PlgTxt.c_str(), g.PlgKal.c_str(), g.PlgQu));
}

std::string breaks() {
    int32_t rc = model_breaks_open("AZ1");
    std::string rows;
    int32_t start_at = 0, end_at = 0;
    // The loop runs until the read reports something other than 0, so a complete list ends with
    // 1403 and not with 0. If the open fails, the loop is skipped and the open's own status is
    // shown.
    while (rc == 0 && (rc = model_breaks_read(start_at, end_at)) == 0)
        rows += fmt::format("{}-{} ", start_at, end_at);
    model_breaks_close();
    // Bypasses with_status, which would drop the rows: the final status of a good read is 1403, as
    // in "1403: 720-750 900-915 ".
    return fmt::format("{}: {}", rc, rows);
}

std::string required_qualifications() {
    int32_t rc = required_qualifications_open("A1");
    std::string rows;
    Text<5> qfk;
    while (rc == 0 && (rc = required_qualifications_read(qfk)) == 0)
        rows += std::string(qfk.c_str()) + " ";
    required_qualifications_close();
    return fmt::format("{}: {}", rc, rows);
}

// Fills the six key fields that pick out the one row of SetUp. End, required number and mean stay
// unset here, so whatever a test sees in them was read or set afterwards.
Requirement requirement_key() {
    Requirement bss;
    bss.BssPlg = "PG1";
    bss.BssEso = "E1";
    bss.BssEsa = "A1";
    bss.BssTtp = "WT";
    bss.BssVon = 480;
    bss.BssAsw = 1;
    return bss;
}

std::string requirement() {
    Requirement bss = requirement_key();
    const int32_t rc = read_requirement(bss);
    return with_status(rc, fmt::format("{} {} {}", bss.BssBis, bss.BssSol, bss.BssMwt));
}

class PlanGroupDataTest : public test::DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        // The calendar holds just two days. One day after 1 January is therefore found, and
        // deleting 2 January is enough to turn the calendar arithmetic into 1403.
        exec(
            "insert into QNSYSTEM.Qnd133Bak (BakDtm, BakJhr, BakMon, BakTag, BakWch, BakWtg, "
            "BakJtg) values ('2024-01-01', 2024, 1, 1, 1, 1, 1), "
            "('2024-01-02', 2024, 1, 2, 1, 2, 2)");
        exec(
            "insert into Qnd701Plg (PlgPlg, PlgTxt, PlgKal, PlgQu1) values ('PG1', 'alt', 'K1', "
            "1)");
        exec(
            "insert into Qnd133Ka2 (Ka2Num, Ka2Dtm, Ka2Ttp, Ka2Ptp, Ka2Gwt) "
            "values ('K1', '2024-01-02', 'WT', 'WT', 100)");
        // Differs from the calendar row for the same day in both day type and weight, so an answer
        // shows which of the two tables it came from.
        exec(
            "insert into Qnd755Pka (PkaPlg, PkaNum, PkaDtm, PkaTtp, PkaGwt) "
            "values ('PG1', 'K1', '2024-01-02', 'FT', 50)");
        exec(
            "insert into Qnd708Pss (PssKss, PssGvo, PssGbi, PssWrt) "
            "values ('S1', '2024-01-01', NULL, 31.5)");
        // The model AZ1 names the break set PS1, and the breaks are stored under PS1. Asking for
        // the breaks of AZ1 has to go through this row.
        exec(
            "insert into Qnd140Azv (AzvNum, AzvSol, AzvGvo, AzvPsm) values ('AZ1', 1, "
            "'2024-01-01', 'PS1')");
        exec(
            "insert into Qnd143Pse (PseNum, PseVon, PseBis) values ('PS1', 720, 750), ('PS1', 900, "
            "915)");
        exec("insert into Qnd717Qea (QeaEsa, QeaQfk) values ('A1', 'Q1'), ('A1', 'Q2')");
        exec(
            "insert into Qnd720Bss (BssPlg, BssEso, BssEsa, BssTtp, BssVon, BssBis, BssSol, "
            "BssMwt, "
            "BssAsw) values ('PG1', 'E1', 'A1', 'WT', 480, 720, 3, 2.5, 1)");
    }

    // The output of read and the number of statements it sent.
    std::pair<std::string, uint64_t> counted(const Read& read) {
        // The counter runs on across reads, so the difference is what counts. The read is finished
        // before the counter is looked at again, and statements a test sends between two calls are
        // not included.
        const uint64_t before = db::statement_count();
        std::string out = read();
        return {out, db::statement_count() - before};
    }
};

// The texts hold status and value as the read functions print them. The order of the cases
// matters: setting the plan group's weight to 70, for example, also alters the calendar day's 50,
// which has been checked by then.
struct KeptCase {
    const char* name;
    Read read;
    const char* first;   // the answer before the change
    const char* change;  // SQL that changes the answer
    const char* after;   // the answer after the change
};

// Run in this order on one database: each change touches only its own answer
// and those of the cases before it.
const KeptCase kKeptCases[] = {
    {"calendar day of the plan group", calendar_day, "0: WT FT 50 2",
     "update Qnd133Ka2 set Ka2Ttp = 'SA'", "0: SA FT 50 2"},
    {"own day type of the plan group", own_day_type, "0: FT 50", "update Qnd755Pka set PkaGwt = 70",
     "0: FT 70"},
    {"cost rate", cost_rate, "0: 31.5", "update Qnd708Pss set PssWrt = 40", "0: 40"},
    {"plan group", plan_group, "0: alt K1 1", "update Qnd701Plg set PlgTxt = 'neu'", "0: neu K1 1"},
    {"breaks of a model", breaks, "1403: 720-750 900-915 ",
     "delete from Qnd143Pse where PseVon = 900", "1403: 720-750 "},
    {"required qualifications", required_qualifications, "1403: Q1 Q2 ",
     "delete from Qnd717Qea where QeaQfk = 'Q1'", "1403: Q2 "},
    {"requirement row", requirement, "0: 720 3 2.5", "update Qnd720Bss set BssSol = 4",
     "0: 720 4 2.5"},
    // Last: the other cases need the calendar day.
    {"calendar arithmetic", date_plus, "0: 20240102",
     "delete from QNSYSTEM.Qnd133Bak where BakDtm = '2024-01-02'", "1403: "},
};

TEST_P(PlanGroupDataTest, WhileTheDataLivesEachReadGoesToTheDatabaseOnce) {
    for (const KeptCase& c : kKeptCases) {
        SCOPED_TRACE(c.name);
        {
            // A new object for each case, so the first read cannot be answered from an earlier
            // case. The inner block ends its life before the last read, which has to see the
            // database again.
            db::PlanGroupData data;
            const auto first = counted(c.read);
            EXPECT_EQ(first.first, c.first);
            // At least one and not exactly one, since a read may need several statements, as the
            // calendar day does when it also asks for the own day type.
            EXPECT_GE(first.second, 1u);
            // Raw SQL goes past the run's write functions, so nothing is forgotten. The next read
            // must still give the old answer with 0 statements.
            exec(c.change);
            EXPECT_EQ(counted(c.read), std::make_pair(std::string(c.first), uint64_t{0}));
        }
        // Without kept data every read asks the database.
        const auto after = counted(c.read);
        EXPECT_EQ(after.first, c.after);
        EXPECT_GE(after.second, 1u);
    }
}

TEST_P(PlanGroupDataTest, AnAnswerWithoutRowIsKeptAFailureIsNot) {
    db::PlanGroupData data;
    // With the row gone the first answer is 1403. Putting the row back by raw SQL does not change
    // it, which shows that "no row" is kept like a value.
    exec("delete from Qnd755Pka");
    EXPECT_EQ(own_day_type(), "1403: ");
    exec(
        "insert into Qnd755Pka (PkaPlg, PkaNum, PkaDtm, PkaTtp, PkaGwt) "
        "values ('PG1', 'K1', '2024-01-02', 'FT', 50)");
    EXPECT_EQ(counted(own_day_type), std::make_pair(std::string("1403: "), uint64_t{0}));

    // Renaming the table makes the statement itself fail with -942. Once the name is restored, the
    // next read must send one statement and find 31.5; had the failure been kept, it would send
    // none and repeat -942. Only the read after that is answered from memory.
    exec("alter table Qnd708Pss rename to Qnd708Pss_weg");
    EXPECT_EQ(cost_rate(), "-942: ");
    exec("alter table Qnd708Pss_weg rename to Qnd708Pss");
    EXPECT_EQ(counted(cost_rate), std::make_pair(std::string("0: 31.5"), uint64_t{1}));
    EXPECT_EQ(counted(cost_rate), std::make_pair(std::string("0: 31.5"), uint64_t{0}));
}

TEST_P(PlanGroupDataTest, ThePlanGroupWrittenByTheRunIsReadAgain) {
    db::PlanGroupData data;
    EXPECT_EQ(plan_group(), "0: alt K1 1");
    // Asked before the write so that an answer based on calendar K1 is already kept. Without this
    // the check at the end would prove nothing about forgetting.
    EXPECT_EQ(calendar_day(), "0: WT FT 50 2");
    PlanGroup g;
    g.PlgPlg = "PG1";
    // The stored row is fetched before two fields are changed, so the update starts from the other
    // fields as they stand; the 1 at the end of the answer survives the write.
    ASSERT_EQ(fetch_plan_group(g, 0), 0);
    g.PlgTxt = "neu";
    g.PlgKal = "K2";
    ASSERT_EQ(update_plan_group(g), 0);
    EXPECT_EQ(plan_group(), "0: neu K2 1");
    // The plan group's calendar changed with it.
    EXPECT_EQ(calendar_day(), "1403: ");
}

TEST_P(PlanGroupDataTest, TheRunsAverageOfARequirementIsReadAgain) {
    db::PlanGroupData data;
    EXPECT_EQ(requirement(), "0: 720 3 2.5");
    Requirement bss = requirement_key();
    // The record carries just the key and the new mean. The answer afterwards still shows 720 and
    // 3, so the write leaves the row's other values alone.
    bss.BssMwt = 4.25;
    ASSERT_EQ(write_requirement_mean(bss), 0);
    EXPECT_EQ(requirement(), "0: 720 3 4.25");
}

// The place and kind come from the person's own row, the two limits from the plan group's
// assignment row. That is why a write to the plan group's assignment has to make this answer be
// read again.
std::string assignment_limits() {
    PersonDay p;
    p.Pnr = "P1";
    p.Dat = "20240102";
    p.Plg = "PG1";
    const int32_t rc = complete_person_day(p);
    return with_status(rc, fmt::format("{} {} {} {}", p.Eso.c_str(), p.Esa.c_str(), p.Azk, p.Rzk));
}

std::string qualification() {
    return fmt::format("{}", read_held_qualification("P1", "Q1", "20240102"));
}

// The mean is part of the printed row because write_requirement_mean changes it: the list of a
// kind holds the same rows as the single read and must be forgotten with it.
std::string requirement_rows() {
    int32_t rc = day_type_requirements_open("PG1", "E1", "A1", "WT", "", "");
    std::string rows;
    Requirement bss;
    while (rc == 0 && (rc = day_type_requirements_read(bss)) == 0)
        rows += fmt::format("{}-{}-{} ", bss.BssEso.c_str(), bss.BssVon, bss.BssMwt);
    day_type_requirements_close();
    return fmt::format("{}: {}", rc, rows);
}

// Each of the run's writes forgets the answers it enters, and only those: a
// person's own rows, the calendar arithmetic, cost rates, breaks and the
// qualifications a kind requires stay, whatever the run writes.
TEST_P(PlanGroupDataTest, EachWriteOfTheRunForgetsWhatItEntersAndKeepsTheRest) {
    exec("insert into Qnd716Qzp (QzpPnr, QzpQfk, QzpVon) values ('P1', 'Q1', '2024-01-01')");
    exec(
        "insert into Qnd710Pbv (PbvPnr, PbvGvo, PbvEso, PbvEsa, PbvZrm, PbvAwp) "
        "values ('P1', '2024-01-01', 'E1', 'A1', 1, 1)");
    exec(
        "insert into Qnd712Pgz (PgzPlg, PgzEso, PgzEsa, PgzAzk, PgzRzk) values ('PG1', 'E1', 'A1', "
        "8, 9)");
    struct Asked {
        const char* name;
        Read read;
    };
    // The order counts on the second round as well. If the calendar day came first, it would fetch
    // the forgotten own day type itself, and that one would then wrongly appear as kept, with 0
    // statements.
    const Asked asked[] = {
        {"plan group", plan_group},
        // Before the calendar day, whose read asks for it.
        {"own day type", own_day_type},
        {"calendar day", calendar_day},
        {"calendar arithmetic", date_plus},
        {"cost rate", cost_rate},
        {"breaks", breaks},
        {"required qualifications", required_qualifications},
        {"requirement row", requirement},
        {"requirement rows of a kind", requirement_rows},
        {"assignment with its limits", assignment_limits},
        {"qualification of a person", qualification},
    };
    // Each write puts back the values it has just read, so all answers stay equal and the number
    // of statements alone tells what was forgotten. A failed read returns -1, which stops the test
    // before the comparison. The strings in read_again must match the names in asked letter for
    // letter.
    struct Case {
        const char* name;
        std::function<int32_t()> write;
        std::vector<std::string> read_again;
    } cases[] = {
        {"plan group",
         [] {
             PlanGroup g;
             g.PlgPlg = "PG1";
             if (fetch_plan_group(g, 0) != 0) return -1;
             return update_plan_group(g);
         },
         {"plan group", "calendar day", "own day type"}},
        {"requirement average",
         [] {
             Requirement bss = requirement_key();
             if (read_requirement(bss) != 0) return -1;
             return write_requirement_mean(bss);
         },
         {"requirement row", "requirement rows of a kind"}},
        {"plan-group assignment",
         [] {
             GroupAssignment z;
             z.PgzPlg = "PG1";
             z.PgzEso = "E1";
             z.PgzEsa = "A1";
             if (read_group_assignment(z) != 0) return -1;
             return update_group_assignment(z);
         },
         {"assignment with its limits"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::PlanGroupData data;
        std::vector<std::string> before;
        for (const Asked& a : asked) before.push_back(a.read());
        ASSERT_EQ(c.write(), 0);
        for (std::size_t i = 0; i < std::size(asked); ++i) {
            SCOPED_TRACE(asked[i].name);
            const auto [answer, statements] = counted(asked[i].read);
            EXPECT_EQ(answer, before[i]);
            const bool again = std::find(c.read_again.begin(), c.read_again.end(), asked[i].name) !=
                               c.read_again.end();
            // Checks both directions: an answer that should have been forgotten but sends nothing
            // fails, and so does one that was forgotten without need.
            EXPECT_EQ(statements > 0, again) << statements << " statements";
        }
    }
}

// The view of a kept value: the value the data holds, never a copy, and the
// same answers as remembered_read.
TEST(RememberedView, PointsAtTheKeptValueOrAtTheScratch) {
    int reads = 0;
    int32_t status = db::RC_OK;
    // Fills the value whatever the status, so a view left null on failure is due to the status and
    // not to an empty result. The status is captured by reference, which lets the cases below
    // change it.
    const auto read = [&](std::vector<std::string>& v) {
        ++reads;
        v = {"Q1", "Q2"};
        return status;
    };
    const auto view_of = [&](const char* key, const std::vector<std::string>*& view,
                             std::vector<std::string>& scratch) {
        return db::remembered_view(&db::PlanGroupData::required_qualifications, std::string(key),
                                   view, scratch, read);
    };
    std::vector<std::string> scratch;
    const std::vector<std::string>* view = nullptr;
    EXPECT_EQ(view_of("k", view, scratch), db::RC_OK);
    // With no object alive there is nowhere to keep the value, so the caller's scratch holds it
    // and must outlive the view.
    EXPECT_EQ(view, &scratch) << "without kept data";

    db::PlanGroupData data;
    const std::vector<std::string>* kept = nullptr;
    EXPECT_EQ(view_of("k", kept, scratch), db::RC_OK);
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept, &scratch);
    EXPECT_EQ(*kept, (std::vector<std::string>{"Q1", "Q2"}));
    const std::vector<std::string>* again = nullptr;
    EXPECT_EQ(view_of("k", again, scratch), db::RC_OK);
    // The same address, not merely equal contents: the second ask hands out the kept vector
    // itself.
    EXPECT_EQ(again, kept);
    // Three asks but two reads: one without kept data, one for the first ask with it, none for the
    // repeat.
    EXPECT_EQ(reads, 2);

    // The keys differ from "k", whose kept value would otherwise answer without calling the read.
    // Asked twice, "missing" reads once and "failing" twice.
    struct Case {
        const char* key;
        int32_t status;
        int reads_after_second_ask;  // a failure is asked again, 1403 is kept
    } cases[] = {{"missing", db::RC_NO_DATA, 1}, {"failing", -942, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        reads = 0;
        status = c.status;
        for (int i = 0; i < 2; ++i) {
            const std::vector<std::string>* untouched = nullptr;
            EXPECT_EQ(view_of(c.key, untouched, scratch), c.status);
            EXPECT_EQ(untouched, nullptr);
        }
        EXPECT_EQ(reads, c.reads_after_second_ask);
    }
}

// Applies to the fixture's tests; RememberedView is a plain TEST that supplies its values from a
// lambda and runs once, without a database.
STAFFOMAT_BOTH_BACKENDS(PlanGroupDataTest);

}  // namespace
}  // namespace staffomat
