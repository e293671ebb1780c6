// Logging on to PostgreSQL: logins and passwords holding the characters that
// a connection string treats specially still log on, as exactly that login,
// and can set nothing else; a wrong password is refused as such; the
// settings of the connect string itself may be quoted. A SQLite session's
// own settings.

#include <gtest/gtest.h>
#include <soci/soci.h>

#include <memory>
#include <optional>
#include <string>

#include "../frame/scoped_env.hpp"
#include "db/client.hpp"
#include "db/session.hpp"
#include "db_fixture.hpp"
#include "test_roles.hpp"

namespace staffomat::test {
namespace {

using db::Backend;

class PgLogonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        try {
            db_ = TestDatabase::create(Backend::postgresql);
            roles_ = std::make_unique<TestRoles>(db_);
        } catch (const std::exception& e) {
            FAIL() << e.what();
        }
    }

    void TearDown() override {
        db_disconnect();
        roles_.reset();
        db_.drop();
    }

    // The login and database of the run's session.
    static std::string session_identity() {
        std::string user, database;
        db::connection()->sql() << "select current_user, current_database()", soci::into(user),
            soci::into(database);
        return user + "@" + database;
    }

    TestDatabase db_;
    std::unique_ptr<TestRoles> roles_;
};

TEST_F(PgLogonTest, LoginsAndPasswordsWithSpecialCharactersLogOnAsThemselves) {
    struct Case {
        const char* name;
        std::string login;  // after the role prefix
        std::string password;
    } cases[] = {
        {"blanks", "a b", "x y z"},
        {"tabs", "t\tb", "p\tw"},
        {"single quotes", "o'q", "it's"},
        {"backslashes", "b\\s", "c:\\pw\\"},
        {"equals signs", "k=v", "a=b"},
        {"double quotes", "d\"q", "say \"hi\""},
        {"URI characters", "u@h:1/d?x&y#%20", "p%41&q=1#?/@:+"},
        {"blanks at the ends", "end ", " both "},
        {"German letters", "J\xc3\xbcrgen", "\xc3\x84pfel \xc3\x9f"},
        {"quoted settings", "x' dbname='postgres", "y' host='nowhere.invalid"},
        {"plain settings", "x dbname=postgres", "y host=nowhere.invalid port=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string login = roles_->create(c.login, c.password);
        ASSERT_EQ(db_connect(login, c.password, db_.connect, db_.schema), 0);
        EXPECT_EQ(session_identity(), login + "@" + db_.pg_dbname);
        db_disconnect();
    }
}

TEST_F(PgLogonTest, AWrongPasswordOrLoginIsRefusedAsALogon) {
    const std::string login = roles_->create("a b", "right one");
    roles_->create("o\tq", "other's");
    struct Case {
        const char* name;
        std::string login, password;
    } cases[] = {
        {"wrong password", login, "wrong one"},
        {"password of another login", login, "other's"},
        {"password with a blank too many", login, "right  one"},
        {"unknown login", TestRoles::name("nobody"), "right one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(db_connect(c.login, c.password, db_.connect, db_.schema), db::RC_LOGON_DENIED);
        EXPECT_EQ(db::connection(), nullptr);
    }
}

TEST_F(PgLogonTest, QuotedSettingsOfTheConnectStringAreTakenAsLibpqReadsThem) {
    const std::string name = "Staffomat Lauf 'eins'";
    ASSERT_EQ(db_connect("", "", db_.connect + " application_name='Staffomat Lauf \\'eins\\''",
                         db_.schema),
              0);
    std::string seen;
    db::connection()->sql() << "select current_setting('application_name')", soci::into(seen);
    EXPECT_EQ(seen, name);
}

TEST_F(PgLogonTest, ConnectStringsLibpqCannotReadAreRefused) {
    const std::string cases[] = {
        db_.connect + " application_name='open quote",
        db_.connect + " nosuchsetting=1",
        db_.connect + " dbname",
    };
    for (const std::string& connect : cases) {
        SCOPED_TRACE(connect);
        EXPECT_EQ(db_connect("", "", connect, db_.schema), db::RC_BAD_CONNECT);
    }
}

// The run's commits wait for no flush unless the site asks for every one;
// a value the server does not know asks for the flush, not against it.
TEST_F(PgLogonTest, CommitsAsynchronouslyUnlessTheSettingAsksForEveryFlush) {
    const struct Case {
        const char* name;
        std::optional<std::string> setting;
        std::string expected;
    } cases[] = {
        {"default", std::nullopt, "off"}, {"empty", "", "off"},        {"on", "on", "on"},
        {"upper case", "ON", "on"},       {"local", "local", "local"}, {"off", "off", "off"},
        {"unknown", "yes please", "on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedEnv env("STAFFOMAT_PG_SYNCHRONOUS_COMMIT", c.setting);
        ASSERT_EQ(db_connect("", "", db_.connect, db_.schema), 0);
        std::string seen;
        db::connection()->sql() << "show synchronous_commit", soci::into(seen);
        EXPECT_EQ(seen, c.expected);
        db_disconnect();
    }
}

// The run's SQLite session: WAL mode, and a write-ahead log copied back
// every 10,000 pages rather than every 1,000, since each row is a commit.
using SqliteSessionTest = DbTest;

TEST_P(SqliteSessionTest, WritesAheadAndCopiesTheLogBackEveryTenThousandPages) {
    std::string mode;
    int pages = 0;
    db::connection()->sql() << "PRAGMA journal_mode", soci::into(mode);
    db::connection()->sql() << "PRAGMA wal_autocheckpoint", soci::into(pages);
    EXPECT_EQ(mode, "wal");
    EXPECT_EQ(pages, 10000);
}

INSTANTIATE_TEST_SUITE_P(Backends, SqliteSessionTest, ::testing::Values(Backend::sqlite),
                         backend_name);

}  // namespace
}  // namespace staffomat::test
