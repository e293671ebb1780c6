#pragma once
// Login roles for tests on the server of a PostgreSQL test database. Roles
// belong to the whole server, where tests of other processes run beside
// ours: every name carries our process id, and every role goes again with
// the object.

#include <soci/soci.h>

#include <memory>
#include <string>
#include <vector>

#include "db_fixture.hpp"

namespace staffomat::test {

class TestRoles {
  public:
    // Opens a session of the server's superuser (PGUSER) on the database.
    explicit TestRoles(const TestDatabase& db);
    // Drops every role made, with what it owns in the database.
    ~TestRoles();
    TestRoles(const TestRoles&) = delete;
    TestRoles& operator=(const TestRoles&) = delete;

    // The name a role with this suffix gets: "stf<pid> <suffix>".
    static std::string name(const std::string& suffix);
    // Creates a role that may log on with the password; returns its name.
    std::string create(const std::string& suffix, const std::string& password);
    // The superuser's session on the database, for grants.
    soci::session& admin() { return *admin_; }

  private:
    std::unique_ptr<soci::session> admin_;
    std::vector<std::string> roles_;
};

}  // namespace staffomat::test
