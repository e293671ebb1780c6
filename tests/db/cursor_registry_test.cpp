#include "db/cursor_registry.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "db/calendar.hpp"
#include "db/client.hpp"
#include "db/plandata_cursors.hpp"
#include "db/requirements.hpp"
#include "db/session.hpp"
#include "db/staffing_sums.hpp"
#include "db/structure.hpp"
#include "db_fixture.hpp"

namespace staffomat {
namespace {

constexpr const char* kDay = "20260302";

// One cursor of each unit that keeps its cursors at file level (and one of
// the staffing-sum cursors, which are instances of a template).
struct CursorCase {
    const char* name;
    std::function<int32_t()> open;
    std::function<int32_t()> read;
};

std::vector<CursorCase> cursor_cases() {
    return {
        {"calendar: Pse_PsmCur", [] { return model_breaks_open("M1"); },
         [] {
             int32_t start_at = 0, end_at = 0;
             return model_breaks_read(start_at, end_at);
         }},
        {"plan data: Bdp_PnrDat", [] { return day_staffings_open("P1", kDay); },
         [] {
             PlanRow r;
             return day_staffings_read(r);
         }},
        {"requirements: Bss_PlgC", [] { return group_requirements_open("PG1"); },
         [] {
             Requirement r;
             return group_requirements_read(r);
         }},
        {"staffing sums: Bsm_PlgUntC", [] { return group_understaffed_open("PG1", kDay); },
         [] {
             StaffingSum r;
             return group_understaffed_read(r);
         }},
        {"plan structure: Plg_Cur", [] { return plan_groups_open(); },
         [] {
             PlanGroup r;
             return plan_groups_read(r);
         }},
    };
}

// What a read of a cursor that was never opened gives.
int32_t never_opened_status() {
    db::Cursor<int> cursor;
    int row = 0;
    return cursor.read(row);
}

class CursorResetTest : public test::DbTest {
  protected:
    // Opens every cursor on the tables as they are (empty): a read of an
    // open cursor then gives 1403, which no closed cursor gives.
    void open_all() {
        for (const auto& c : cursor_cases()) {
            SCOPED_TRACE(c.name);
            ASSERT_EQ(c.open(), 0);
        }
    }
    void expect_all_read_as_never_opened() {
        ASSERT_NE(never_opened_status(), db::RC_NO_DATA);
        for (const auto& c : cursor_cases()) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(c.read(), never_opened_status());
        }
    }
    int32_t connect() { return db_connect("", "", db_.connect, db_.schema); }
};

TEST_P(CursorResetTest, ADisconnectClosesEveryCursor) {
    open_all();
    db_disconnect();
    expect_all_read_as_never_opened();
    ASSERT_EQ(connect(), 0);
    expect_all_read_as_never_opened();
}

TEST_P(CursorResetTest, ASecondConnectClosesTheCursorsOfTheSessionBefore) {
    open_all();
    ASSERT_EQ(connect(), 0);
    expect_all_read_as_never_opened();
}

TEST_P(CursorResetTest, AFailedConnectLeavesTheSessionAndItsCursors) {
    open_all();
    ASSERT_NE(db_connect("", "", "sqlite3://db=/nonexistent/plan.db", db_.schema), 0);
    for (const auto& c : cursor_cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.read(), db::RC_NO_DATA);
    }
}

STAFFOMAT_BOTH_BACKENDS(CursorResetTest);

}  // namespace
}  // namespace staffomat
