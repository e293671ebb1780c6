/*
 * Creates login roles through one session and drops them through the same session at the end. A
 * name is recorded only after the server took the CREATE ROLE, so the destructor touches no role
 * that this object failed to make.
 */
#include "test_roles.hpp"

#include <unistd.h>

#include <cstdio>
#include <exception>

#include "schema_init.hpp"

namespace staffomat::test {

namespace {

// The server quotes names and passwords itself (%I, %L).
void run_formatted(soci::session& sql, const char* format, const std::string& name,
                   const std::string& password = {}) {
    const std::string text = format;
    std::string statement;
    sql << "select format(cast(:f as text), cast(:n as text), cast(:p as text))", soci::use(text),
        soci::use(name), soci::use(password), soci::into(statement);
    sql << statement;
}

}  // namespace

TestRoles::TestRoles(const TestDatabase& db) : admin_(tools::open_session(db.connect)) {}

TestRoles::~TestRoles() {
    for (const std::string& role : roles_) {
        try {
            // DROP ROLE fails while the role still owns objects or holds grants here, so those go
            // first. The catch inside the loop lets the remaining roles be dropped after a
            // failure.
            run_formatted(*admin_, "DROP OWNED BY %I", role);
            run_formatted(*admin_, "DROP ROLE %I", role);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "warning: role \"%s\" not dropped: %s\n", role.c_str(), e.what());
        }
    }
}

std::string TestRoles::name(const std::string& suffix) {
    return "stf" + std::to_string(::getpid()) + " " + suffix;
}

std::string TestRoles::create(const std::string& suffix, const std::string& password) {
    const std::string role = name(suffix);
    run_formatted(*admin_, "CREATE ROLE %I LOGIN PASSWORD %L", role, password);
    roles_.push_back(role);
    return role;
}

}  // namespace staffomat::test
