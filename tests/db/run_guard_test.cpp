// The plan-group guard: one live run per plan group, across processes, gone
// with the process that held it, and no hold on other plan groups.

#include "db/run_guard.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "db/client.hpp"
#include "db/session.hpp"
#include "db_fixture.hpp"
#include "other_run.hpp"

namespace staffomat {
namespace {

using db::GuardState;
using db::PlanGroupGuard;

class RunGuardTest : public test::DbTest {
  protected:
    GuardState take(PlanGroupGuard& guard, const std::string& plg) {
        int32_t rc = 0;
        const GuardState state = guard.take(plg, rc);
        EXPECT_EQ(rc, 0);
        return state;
    }
    // The server notices a killed client's connection a moment later.
    GuardState take_soon(PlanGroupGuard& guard, const std::string& plg) {
        GuardState state = take(guard, plg);
        for (int i = 0; i < 100 && state == GuardState::held_elsewhere; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            state = take(guard, plg);
        }
        return state;
    }
};

TEST_P(RunGuardTest, AnotherLiveRunHoldsThePlanGroupUntilItDies) {
    test::OtherRun other(db_, "KÜCHE");
    ASSERT_TRUE(other.holds());
    PlanGroupGuard guard;
    EXPECT_EQ(take(guard, "KÜCHE"), GuardState::held_elsewhere);
    EXPECT_FALSE(guard.held());
    EXPECT_EQ(take(guard, "KÜCH"), GuardState::taken) << "another plan group is free";
    other.kill();
    PlanGroupGuard after;
    EXPECT_EQ(take_soon(after, "KÜCHE"), GuardState::taken);
    EXPECT_TRUE(after.held());
}

TEST_P(RunGuardTest, ReleasedGuardCanBeTakenByAnotherRun) {
    {
        PlanGroupGuard guard;
        ASSERT_EQ(take(guard, "PG1"), GuardState::taken);
        guard.release();
        EXPECT_FALSE(guard.held());
        test::OtherRun other(db_, "PG1");
        EXPECT_TRUE(other.holds()) << "released on request";
    }
    {
        // The other run above was killed; the server lets go a moment later.
        PlanGroupGuard guard;
        ASSERT_EQ(take_soon(guard, "PG1"), GuardState::taken);
    }
    test::OtherRun other(db_, "PG1");
    EXPECT_TRUE(other.holds()) << "released with the guard object";
}

TEST_P(RunGuardTest, WithoutSessionTheGuardFails) {
    dbDisconnect();
    PlanGroupGuard guard;
    int32_t rc = 0;
    EXPECT_EQ(guard.take("PG1", rc), GuardState::failed);
    EXPECT_EQ(rc, db::RC_NOT_CONNECTED);
}

STAFFOMAT_BOTH_BACKENDS(RunGuardTest);

TEST(GuardNames, KeysNameNoOtherPathAndDifferPerSchemaAndGroup) {
    EXPECT_EQ(db::guard_file("/d/plan.db", "../x"), "/d/plan.db.guard-2E2E2F78");
    EXPECT_EQ(db::guard_file("/d/plan.db", "KÜ"), "/d/plan.db.guard-4BC39C");
    EXPECT_NE(db::guard_key("planung", "PG1"), db::guard_key("planung", "PG2"));
    EXPECT_NE(db::guard_key("planung", "PG1"), db::guard_key("planun", "gPG1"));
    EXPECT_EQ(db::guard_key("planung", "PG1"), db::guard_key("planung", "PG1"));
}

}  // namespace
}  // namespace staffomat
