// The one connect helper of the admin commands: a database that cannot be
// opened is named (never with its password) with the reason, by every
// command alike; and plan-group, which switches a plan group's checked
// proposals.

#include "admin_session.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db_fixture.hpp"
#include "scenario.hpp"

namespace staffomat::test {
namespace {

// Each case compares the whole name, so a password that leaks in changed form, such as the quoted
// one with a blank, fails as well. Where the connect string cannot be taken apart, the expected
// name leaves the database out instead of quoting the raw text: dbname='host=x password=geheim'
// gives just "PostgreSQL database, schema planung".
TEST(DatabaseName, NamesTheDatabaseNeverThePassword) {
    const struct {
        const char* name;
        const char* connect;
        const char* expected;
    } cases[] = {
        {"sqlite", "sqlite3://db=/var/lib/staffomat/plan.db",
         "SQLite database /var/lib/staffomat/plan.db"},
        {"sqlite, quoted path", "sqlite3://db=\"/a b/plan.db\"", "SQLite database /a b/plan.db"},
        {"postgresql", "postgresql://host=db1 port=5432 dbname=plan user=planer password=geheim",
         "PostgreSQL database plan on db1:5432 as planer, schema planung"},
        {"postgresql, quoted password", "postgresql://dbname=plan password='ge heim'",
         "PostgreSQL database plan, schema planung"},
        {"postgresql, a connect string as database name",
         "postgresql://dbname='host=x password=geheim'", "PostgreSQL database, schema planung"},
        {"postgresql, not a connect string", "postgresql://password=geheim 'broken",
         "PostgreSQL database, schema planung"},
        {"unknown backend", "oracle://scott/geheim@orcl",
         "a database of the unknown backend 'oracle'"},
        {"no backend", "scott/geheim@orcl", "a database (the connect string has no backend://)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = tools::database_name(c.connect, "planung");
        EXPECT_EQ(name, c.expected);
        EXPECT_EQ(name.find("geheim"), std::string::npos);
    }
}

// Runs the admin program in the folder of the test database, with the environment unchanged.
// PlanGroupCommand builds on it for its own calls.
class AdminConnectFailure : public DbTest {
  protected:
    RunResult admin(const std::vector<std::string>& args) {
        return run_program(STAFFOMAT_ADMIN_BINARY, args, db_.dir, {},
                           std::string(db_.dir) + "/admin.out");
    }
};

// A database that cannot be opened: report (and every other command that
// connects) says which one and why, in one line, and exits with 1.
TEST_P(AdminConnectFailure, ReportNamesTheDatabaseAndTheReason) {
    const bool sqlite = backend() == db::Backend::sqlite;
    // For SQLite the path names a file that was not created in the test's folder. For PostgreSQL
    // the settings are appended to the working connect string, where a later dbname replaces an
    // earlier one, so server and login stay good and only the database is missing.
    const std::string connect =
        sqlite ? "sqlite3://db=" + db_.dir + "/missing.db"
               : db_.connect + " dbname=staffomat_missing_db password=geheim42";
    const std::string named = sqlite ? "SQLite database " + db_.dir + "/missing.db"
                                     : "PostgreSQL database staffomat_missing_db";
    const std::string reason = sqlite ? "the file does not exist" : "it cannot be opened";
    // Each command gets the arguments it requires, so that the run gets as far as connecting and
    // does not stop at a usage error.
    const std::vector<std::vector<std::string>> commands = {
        {"report", connect, "--plan-group", "PG1"},
        {"summary", connect},
        {"marks", connect},
        {"plan-group", connect, "PG1"},
        {"calendar", connect, "--from", "20270104", "--to", "20270105"},
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0]);
        const RunResult r = admin(args);
        EXPECT_EQ(r.status, 1) << r.output;
        // args[0] is the command name, so the expected line starts with, for example,
        // "staffomat-admin marks: cannot connect to".
        EXPECT_NE(r.output.find("staffomat-admin " + args[0] + ": cannot connect to " + named),
                  std::string::npos)
            << r.output;
        EXPECT_NE(r.output.find(reason), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("(status -12154)"), std::string::npos) << r.output;
        // Only the PostgreSQL connect string holds this password; on SQLite the check passes by
        // itself.
        EXPECT_EQ(r.output.find("geheim42"), std::string::npos) << r.output;
    }
}

STAFFOMAT_BOTH_BACKENDS(AdminConnectFailure);

// Adds two plan groups to the database: PG1 with values in the neighbouring columns, and PG2 with
// nothing but its key, as a witness that a change to PG1 stays there.
class PlanGroupCommand : public AdminConnectFailure {
  protected:
    void SetUp() override {
        AdminConnectFailure::SetUp();
        exec("insert into Qnd701Plg (PlgPlg, PlgTxt, PlgOpt, PlgOpl) values ('PG1', 'Nord', 1, 3)");
        exec("insert into Qnd701Plg (PlgPlg) values ('PG2')");
    }
    RunResult plan_group(const std::vector<std::string>& args) {
        // Every call names the connect string and schema first; args supplies the plan group and
        // options, or nothing at all for the case without a plan group.
        std::vector<std::string> all{"plan-group", db_.connect, "--schema", db_.schema};
        all.insert(all.end(), args.begin(), args.end());
        return admin(all);
    }
    // NULL comes back as the text 'NULL', so a column never set can be told from a stored 0.
    std::string checked(const std::string& plg) {
        return query_text(
            "select coalesce(cast(PlgOpk as varchar(5)), 'NULL') from Qnd701Plg "
            "where PlgPlg = '" +
            plg + "'");
    }
};

TEST_P(PlanGroupCommand, SwitchesCheckedProposalsOfOnePlanGroup) {
    // Without an option the command only shows the settings. PlgOpk is still NULL at this point
    // and is reported as off; the 3 is the PlgOpl inserted in SetUp.
    const RunResult shown = plan_group({"PG1"});
    EXPECT_EQ(shown.status, 0) << shown.output;
    EXPECT_NE(shown.output.find("checked proposals (PlgOpk)             off (as designed)"),
              std::string::npos)
        << shown.output;
    EXPECT_NE(shown.output.find("3 (place and kind)"), std::string::npos) << shown.output;

    // The steps build on each other. The second "on" meets a row that already holds 1 and must
    // succeed with the same message, and "off" stores 0 and does not go back to NULL.
    const struct {
        const char* value;
        const char* stored;
        const char* said;
    } steps[] = {{"on", "1", "plan group PG1: checked proposals on (PlgOpk 1)"},
                 {"on", "1", "plan group PG1: checked proposals on (PlgOpk 1)"},
                 {"off", "0", "plan group PG1: checked proposals off (PlgOpk 0)"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.value);
        const RunResult r = plan_group({"PG1", "--checked-proposals", s.value});
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find(s.said), std::string::npos) << r.output;
        EXPECT_EQ(checked("PG1"), s.stored);
        EXPECT_EQ(checked("PG2"), "NULL") << "another plan group stays";
    }
    // Packs two columns into one number: PlgOpt 1 and PlgOpl 3 give 1 * 10 + 3 = 13, so a switch
    // that overwrote either of them would show.
    EXPECT_EQ(query_int("select PlgOpt * 10 + PlgOpl from Qnd701Plg where PlgPlg = 'PG1'"), 13);
}

TEST_P(PlanGroupCommand, RefusesWhatItCannotDo) {
    // Status 2 stands for a call that is wrong in itself, status 1 for a proper call that the
    // database cannot serve, here a key without a row. PG1234 has 6 characters where 5 fit, the
    // stored form 1 is not taken in place of on, and --checked is not accepted as a short form of
    // the option.
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {"unknown plan group", {"NOPE", "--checked-proposals", "on"}, 1, "unknown plan group NOPE"},
        {"every plan group", {"00000", "--checked-proposals", "on"}, 2, "not one plan-group key"},
        {"too long", {"PG1234", "--checked-proposals", "on"}, 2, "longer than 5 characters"},
        {"bad value", {"PG1", "--checked-proposals", "1"}, 2, "takes on or off, not '1'"},
        {"no value", {"PG1", "--checked-proposals"}, 2, "needs a value"},
        {"unknown option", {"PG1", "--checked"}, 2, "unknown option '--checked'"},
        {"no plan group", {}, 2, "a plan group are needed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = plan_group(c.args);
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
    // One look after the loop covers all cases, since a refused call that had still stored
    // something for PG1 would have replaced the NULL.
    EXPECT_EQ(checked("PG1"), "NULL");
    // Calls admin directly, because plan_group would put the connect string and schema before
    // --help.
    const RunResult help = admin({"plan-group", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--checked-proposals on"), std::string::npos) << help.output;
}

TEST_P(PlanGroupCommand, AnOlderDatabaseIsToldHowToGetTheColumn) {
    // Dropping the column leaves the rows in place, so PG1 is still found and the refusal comes
    // from the missing column alone. The message has to name the command that adds it.
    exec("alter table Qnd701Plg drop column PlgOpk");
    const RunResult r = plan_group({"PG1", "--checked-proposals", "on"});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("has no column PlgOpk"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("db init"), std::string::npos) << r.output;
}

// Parameterized tests run only for the suite they are instantiated for, so the derived fixture
// needs its own line besides that of AdminConnectFailure.
STAFFOMAT_BOTH_BACKENDS(PlanGroupCommand);

}  // namespace
}  // namespace staffomat::test
