// The admin tool's commands that log on to PostgreSQL with --login and
// PGPASSWORD: a login with blanks logs on, and a refused password is
// reported as such, not as a connect string that cannot be used.

#include <gtest/gtest.h>
#include <soci/soci.h>

#include <memory>
#include <string>
#include <vector>

#include "db_fixture.hpp"
#include "scenario.hpp"
#include "temp_dir.hpp"
#include "test_roles.hpp"

namespace staffomat::test {
namespace {

// Gives each test a fresh PostgreSQL database, a TestRoles on it and a folder for the output of
// the admin program.
class AdminLogonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        try {
            db_ = TestDatabase::create(db::Backend::postgresql);
            roles_ = std::make_unique<TestRoles>(db_);
        } catch (const std::exception& e) {
            // A fatal failure here skips the test body but not TearDown, which therefore has to
            // cope with roles_ still being null.
            FAIL() << e.what();
        }
    }

    void TearDown() override {
        // The roles go before the database: their destructor still runs DROP OWNED and DROP ROLE
        // over a session that is open on it.
        roles_.reset();
        db_.drop();
    }

    RunResult admin(const std::vector<std::string>& args, const std::string& password) {
        // The password travels in the environment of the started program and is not among its
        // arguments.
        return run_program(STAFFOMAT_ADMIN_BINARY, args, dir_.path(), {{"PGPASSWORD", password}},
                           dir_ / "admin.out");
    }

    TempDir dir_;
    TestDatabase db_;
    std::unique_ptr<TestRoles> roles_;
};

TEST_F(AdminLogonTest, ARefusedPasswordIsReportedAsSuch) {
    const std::string login = roles_->create("a b", "right pass");
    // The same refusal is provoked through three commands, so that each is held to the same exit
    // status and wording.
    const std::vector<std::string> commands[] = {
        {"summary", db_.connect, "--login", login},
        {"calendar", db_.connect, "--from", "20260105", "--to", "20260106", "--login", login},
        {"db", "init", db_.connect, "--login", login},
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0]);
        const RunResult r = admin(args, "wrong pass");
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find("the login or password was refused"), std::string::npos)
            << r.output;
        EXPECT_NE(r.output.find("-1017"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("connect string"), std::string::npos) << r.output;
        // The output is shown on a failure and may end up in logs, so the refused password must
        // not be repeated in it.
        EXPECT_EQ(r.output.find("wrong pass"), std::string::npos) << r.output;
    }
}

// The login creates a planning schema of its own beside the shared one.
TEST_F(AdminLogonTest, ALoginWithBlanksCreatesAndReadsItsSchema) {
    const std::string login = roles_->create("a b", "right pass");
    // Both texts are formatted with the same two arguments, database and role. The first takes
    // them in order; the second needs only the role and picks it by position with %2$I.
    for (const std::string grant :
         {"GRANT CREATE ON DATABASE %I TO %I", "GRANT USAGE, CREATE ON SCHEMA qnsystem TO %2$I"}) {
        std::string statement;
        roles_->admin() << "select format(cast(:g as text), cast(:d as text), cast(:r as text))",
            soci::use(grant), soci::use(db_.pg_dbname), soci::use(login), soci::into(statement);
        roles_->admin() << statement;
    }

    // init has to come first: it sets up the schema eigen that summary then reads with the same
    // login.
    const RunResult init =
        admin({"db", "init", db_.connect, "--schema", "eigen", "--login", login}, "right pass");
    EXPECT_EQ(init.status, 0) << init.output;
    const RunResult summary =
        admin({"summary", db_.connect, "--schema", "eigen", "--login", login}, "right pass");
    EXPECT_EQ(summary.status, 0) << summary.output;
    EXPECT_NE(summary.output.find("plan rows:"), std::string::npos) << summary.output;
}

}  // namespace
}  // namespace staffomat::test
