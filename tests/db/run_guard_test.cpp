// The plan-group guard: one live run per plan group, across processes, gone
// with the process that held it, and no hold on other plan groups.

#include "db/run_guard.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "../frame/scoped_env.hpp"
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
    db_disconnect();
    PlanGroupGuard guard;
    int32_t rc = 0;
    EXPECT_EQ(guard.take("PG1", rc), GuardState::failed);
    EXPECT_EQ(rc, db::RC_NOT_CONNECTED);
}

// What a tool asks: whether a live run holds a plan group, seen from any
// process (this one's own guard too), without taking the guard.
TEST_P(RunGuardTest, LivenessIsSeenWithoutTakingTheGuard) {
    bool held = true;
    ASSERT_EQ(db::guard_held("PG1", held), 0);
    EXPECT_FALSE(held) << "never taken";
    {
        test::OtherRun other(db_, "PG1");
        ASSERT_TRUE(other.holds());
        ASSERT_EQ(db::guard_held("PG1", held), 0);
        EXPECT_TRUE(held);
        ASSERT_EQ(db::guard_held("PG2", held), 0);
        EXPECT_FALSE(held) << "another plan group";
        // Asking takes nothing: the live run keeps its guard to itself.
        PlanGroupGuard guard;
        EXPECT_EQ(take(guard, "PG1"), GuardState::held_elsewhere);
    }
    PlanGroupGuard guard;
    ASSERT_EQ(take_soon(guard, "PG1"), GuardState::taken);
    ASSERT_EQ(db::guard_held("PG1", held), 0);
    EXPECT_TRUE(held) << "this process's own run";
    {
        // The question left this process's guard in place. (The other run
        // is gone before the release: a forked process shares the guard.)
        test::OtherRun other(db_, "PG1");
        EXPECT_FALSE(other.holds());
    }
    guard.release();
    ASSERT_EQ(db::guard_held("PG1", held), 0);
    EXPECT_FALSE(held) << "released";
}

// A guard held for a moment is waited for; one held on is not taken.
TEST_P(RunGuardTest, TakeWithinWaitsForAGuardThatIsGivenBack) {
    test::OtherRun other(db_, "PG1");
    ASSERT_TRUE(other.holds());
    PlanGroupGuard guard;
    int32_t rc = 0;
    EXPECT_EQ(guard.take_within("PG1", std::chrono::milliseconds(300), rc),
              GuardState::held_elsewhere);
    std::thread ender([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.kill();
    });
    EXPECT_EQ(guard.take_within("PG1", std::chrono::seconds(20), rc), GuardState::taken);
    EXPECT_EQ(rc, 0);
    ender.join();
}

TEST_P(RunGuardTest, WithoutSessionLivenessCannotBeAsked) {
    db_disconnect();
    bool held = true;
    EXPECT_EQ(db::guard_held("PG1", held), db::RC_NOT_CONNECTED);
}

STAFFOMAT_BOTH_BACKENDS(RunGuardTest);

TEST(GuardWait, FiveSecondsUnlessTheSettingSaysOtherwise) {
    const struct Case {
        const char* name;
        std::optional<std::string> setting;
        std::chrono::milliseconds expected;
    } cases[] = {
        {"unset", std::nullopt, std::chrono::seconds(5)},
        {"empty", "", std::chrono::seconds(5)},
        {"zero", "0", std::chrono::seconds(0)},
        {"twelve", "12", std::chrono::seconds(12)},
        {"hour", "3600", std::chrono::seconds(3600)},
        {"too long", "3601", std::chrono::seconds(5)},
        {"negative", "-1", std::chrono::seconds(5)},
        {"not a number", "5s", std::chrono::seconds(5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::ScopedEnv env("STAFFOMAT_GUARD_WAIT", c.setting);
        EXPECT_EQ(db::guard_wait(), c.expected);
    }
}

TEST(GuardNames, KeysNameNoOtherPathAndDifferPerSchemaAndGroup) {
    EXPECT_EQ(db::guard_file("/d/plan.db", "../x"), "/d/plan.db.guard-2E2E2F78");
    EXPECT_EQ(db::guard_file("/d/plan.db", "KÜ"), "/d/plan.db.guard-4BC39C");
    EXPECT_NE(db::guard_key("planung", "PG1"), db::guard_key("planung", "PG2"));
    EXPECT_NE(db::guard_key("planung", "PG1"), db::guard_key("planun", "gPG1"));
    EXPECT_EQ(db::guard_key("planung", "PG1"), db::guard_key("planung", "PG1"));
}

}  // namespace
}  // namespace staffomat
