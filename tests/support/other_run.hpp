#pragma once
// Another run, in a process of its own, that holds the guard of a plan group
// until it is killed (as kill -9 or a power loss would end it):
//
//   OtherRun other(db_, "PG1");   // holds PG1 from here on
//   ...                           // this process finds PG1 held
//   other.kill();                 // gone, and with it the guard

#include <string>

#include "db_fixture.hpp"

namespace staffomat::test {

class OtherRun {
  public:
    // Needs the test's session (db_connect) for where the database lives.
    OtherRun(const TestDatabase& db, const std::string& plan_group);
    ~OtherRun();
    OtherRun(const OtherRun&) = delete;
    OtherRun& operator=(const OtherRun&) = delete;

    // Whether the other process took the guard.
    bool holds() const { return holds_; }
    // Ends the process with SIGKILL and waits for it.
    void kill();

  private:
    int pid_ = -1;
    bool holds_ = false;
};

}  // namespace staffomat::test
