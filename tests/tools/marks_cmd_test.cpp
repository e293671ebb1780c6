// staffomat-admin marks: the work marks of plan groups, whether a live run
// holds each, and clearing the mark of a run that died.

#include <gtest/gtest.h>

#include <string>

#include "db_fixture.hpp"
#include "other_run.hpp"
#include "scenario.hpp"

namespace staffomat::test {
namespace {

// Three plan groups in three states. PG1 and PG2 carry a mark in PlgUsr, PG3 has none. The rows do
// not tell a live run from a dead one; a test makes PG1 live by holding it with OtherRun.
class MarksCommand : public DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        exec(
            "insert into Qnd701Plg (PlgPlg, PlgTxt, PlgUsr, PlgBeg) values "
            "('PG1', 'live', 'läufer', '2027-01-04 08:30:00')");
        exec(
            "insert into Qnd701Plg (PlgPlg, PlgTxt, PlgUsr, PlgBeg) values "
            "('PG2', 'dead', 'tot', '2027-01-03 22:00:00')");
        exec("insert into Qnd701Plg (PlgPlg, PlgTxt) values ('PG3', 'done')");
    }

    // Puts the subcommand, the connection and the schema before the arguments of the test, so a
    // test passes just its own options.
    RunResult admin(const std::vector<std::string>& args) {
        std::vector<std::string> all{"marks", db_.connect, "--schema", db_.schema};
        all.insert(all.end(), args.begin(), args.end());
        return run_program(STAFFOMAT_ADMIN_BINARY, all, db_.dir, {},
                           std::string(db_.dir) + "/admin.out");
    }

    // Both sides get line breaks, so the text must fill a whole line and the first line of the
    // output can match too. The output has to end its last line with a line break.
    static bool has_line(const RunResult& r, const std::string& line) {
        return ("\n" + r.output).find("\n" + line + "\n") != std::string::npos;
    }
};

TEST_P(MarksCommand, ListsMarksWithTheirLiveRuns) {
    // Stands in for a live run on PG1 and must stay in scope while the command runs. PG2 has no
    // such run and is listed as left over.
    OtherRun other(db_, "PG1");
    ASSERT_TRUE(other.holds());
    const RunResult r = admin({});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(has_line(r, "PG1         läufer                  2027-01-04 08:30:00  yes"))
        << r.output;
    EXPECT_TRUE(has_line(r,
                         "PG2         tot                     2027-01-03 22:00:00  no (left "
                         "by a run that ended)"))
        << r.output;
    EXPECT_EQ(r.output.find("PG3"), std::string::npos) << r.output;
}

TEST_P(MarksCommand, ClearsOnlyTheMarksOfDeadRuns) {
    OtherRun other(db_, "PG1");
    ASSERT_TRUE(other.holds());
    const RunResult refused = admin({"--clear", "PG1"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find("a live run holds plan group PG1; mark not cleared"),
              std::string::npos)
        << refused.output;
    // The refusal must leave the row as it was, not just report an error.
    EXPECT_EQ(query_text("select PlgUsr from Qnd701Plg where PlgPlg='PG1'"), "läufer");

    const RunResult cleared = admin({"--clear", "PG2"});
    EXPECT_EQ(cleared.status, 0) << cleared.output;
    EXPECT_TRUE(has_line(cleared, "work mark of plan group PG2 cleared")) << cleared.output;
    // Clearing a mark sets PlgUsr to null and keeps the row. PlgBeg stays filled.
    EXPECT_EQ(query_int("select count(*) from Qnd701Plg where PlgPlg='PG2' and PlgUsr is null"), 1);
    EXPECT_EQ(query_int("select count(*) from Qnd701Plg where PlgPlg='PG2' and PlgBeg is null"), 0)
        << "the start of the last run stays";

    const RunResult none = admin({"--clear", "PG3"});
    EXPECT_EQ(none.status, 0) << none.output;
    EXPECT_TRUE(has_line(none, "plan group PG3 carries no work mark")) << none.output;
}

TEST_P(MarksCommand, NoMarksAndUsageErrors) {
    // Removes the marks of PG1 and PG2 by SQL, so the list is empty although three plan groups
    // exist.
    exec("update Qnd701Plg set PlgUsr = NULL");
    const RunResult r = admin({});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(has_line(r, "no plan group carries a work mark")) << r.output;
    EXPECT_EQ(admin({"--clear"}).status, 2);
    EXPECT_EQ(admin({"--bogus"}).status, 2);
}

STAFFOMAT_BOTH_BACKENDS(MarksCommand);

}  // namespace
}  // namespace staffomat::test
