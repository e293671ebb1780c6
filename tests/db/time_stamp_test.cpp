// Time stamps between the planner and the database. A stamp is a reading of
// the local wall clock: it comes back exactly as written whatever time zone
// the server's session has, also in the hour a zone skips or repeats. The
// stamps and the "today" of the writes are this process's local time, as
// the run's own stamps are, not the server's.

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "../frame/scoped_env.hpp"
#include "db/client.hpp"
#include "db/errors.hpp"
#include "db/plandata.hpp"
#include "db/proposals.hpp"
#include "db/staffing_sums.hpp"
#include "db/structure.hpp"
#include "db_fixture.hpp"
#include "frame/clock.hpp"
#include "frame/run_parameters.hpp"
#include "plan_rows.hpp"

namespace staffomat {
namespace {

// The time zone of this process for the scope.
class ProcessTimeZone {
  public:
    explicit ProcessTimeZone(const char* zone) : tz_(std::in_place, "TZ", zone) { ::tzset(); }
    ~ProcessTimeZone() {
        tz_.reset();
        ::tzset();
    }

  private:
    std::optional<test::ScopedEnv> tz_;
};

class TimeStampTest : public test::DbTest {
  protected:
    const db::Dialect& dialect() const { return db::dialect_for(backend()); }

    // SQLite has no session time zone: there the clock of the process is the
    // only one anyway.
    void session_time_zone(const std::string& zone) {
        if (backend() == db::Backend::postgresql) exec("SET TIME ZONE '" + zone + "'");
    }

    std::string stamp_of(const char* column, const char* table) {
        return query_text("select " + dialect().stamp_out(column) + " from " + table);
    }
};

TEST_P(TimeStampTest, StampsComeBackAsWrittenInEverySessionTimeZone) {
    exec("insert into Qnd701Plg (PlgPlg) values ('G1')");
    exec("insert into Qnd705Eso (EsoEso) values ('E1')");
    struct Case {
        const char* name;
        const char* zone;
        const char* stamp;
    } cases[] = {
        {"the hour Berlin skips in spring", "Europe/Berlin", "20270328023000"},
        {"the hour Berlin repeats in autumn", "Europe/Berlin", "20271031023000"},
        {"the hour New York skips in spring", "America/New_York", "20270314023000"},
        {"the hour New York repeats in autumn", "America/New_York", "20271107013000"},
        {"the day Kiritimati skipped", "Pacific/Kiritimati", "19941231120000"},
        {"a leap day's last second", "UTC", "20240229235959"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session_time_zone(c.zone);
        PlanGroup g;
        g.PlgPlg = "G1";
        g.PlgDat = g.PlgPdt = g.PlgBeg = c.stamp;
        ASSERT_EQ(update_plan_group(g), 0);
        PlanGroup got;
        got.PlgPlg = "G1";
        ASSERT_EQ(fetch_plan_group(got, 1), 0);
        EXPECT_EQ(got.PlgDat.str(), c.stamp);
        EXPECT_EQ(got.PlgPdt.str(), c.stamp);
        EXPECT_EQ(got.PlgBeg.str(), c.stamp);

        Place e;
        e.EsoEso = "E1";
        e.EsoDat = e.EsoPdt = c.stamp;
        ASSERT_EQ(update_place(e), 0);
        Place read;
        read.EsoEso = "E1";
        ASSERT_EQ(read_place(read), 0);
        EXPECT_EQ(read.EsoDat.str(), c.stamp);
        EXPECT_EQ(read.EsoPdt.str(), c.stamp);
    }
}

PlanRow plan_row() {
    return test::plan_row_key("P1", "20260302", "G1", "E1", 360);
}

Proposal proposal() {
    Proposal k;
    k.BdkKey = "OPTVS1";
    k.BdkLfd = 1;
    return k;
}

StaffingSum staffing_sum() {
    StaffingSum b;
    b.BsmPlg = "G1";
    b.BsmEso = "E1";
    b.BsmEsa = "A1";
    b.BsmBdt = "20260302";
    b.BsmSzv = 360;
    b.BsmAsw = 1;
    return b;
}

ErrorRow error_row() {
    ErrorRow e;
    e.ErrPlg = "G1";
    e.ErrKng = "PLANG";
    e.ErrFnr = 1501;
    return e;
}

// Kiritimati (UTC+14) is always a day and an hour ahead of Pago Pago
// (UTC-11): a stamp or a day of the server's session clock never passes for
// one of ours.
TEST_P(TimeStampTest, WritesStampTheLocalTimeOfThisProcess) {
    ProcessTimeZone zone("Pacific/Kiritimati");
    session_time_zone("Pacific/Pago_Pago");
    struct Write {
        const char* name;
        std::function<int32_t()> write;
        const char* column;
        const char* table;
    } writes[] = {
        {"plan row inserted", [] { return store_plan_row(plan_row()); }, "BdpDat", "Qnd730Bdp"},
        {"plan row updated", [] { return update_plan_row(plan_row()); }, "BdpDat", "Qnd730Bdp"},
        {"proposal inserted", [] { return insert_proposal(proposal()); }, "BdkDat", "Qnd735Bdk"},
        {"staffing sum inserted", [] { return insert_staffing_sum(staffing_sum()); }, "BsmDat",
         "Qnd725Bsm"},
        {"staffing sum updated", [] { return update_staffing_sum(staffing_sum()); }, "BsmDat",
         "Qnd725Bsm"},
        {"error row inserted", [] { return insert_error(error_row()); }, "ErrDat", "Qnd746Err"},
    };
    for (const Write& w : writes) {
        SCOPED_TRACE(w.name);
        exec(std::string("update ") + w.table + " set " + w.column + " = " +
             dialect().stamp_in("'20000101000000'"));
        const std::string before = local_timestamp(std::time(nullptr)).str();
        ASSERT_EQ(w.write(), 0);
        const std::string after = local_timestamp(std::time(nullptr)).str();
        const std::string stamp = stamp_of(w.column, w.table);
        EXPECT_LE(before, stamp);
        EXPECT_GE(after, stamp);
    }
}

TEST_P(TimeStampTest, ErrorRowsBeforeTodayOfThisProcessAreDeleted) {
    ProcessTimeZone zone("Pacific/Kiritimati");
    session_time_zone("Pacific/Pago_Pago");
    const std::string today(local_timestamp(std::time(nullptr)).view().substr(0, 8));
    const std::string today_value = dialect().date_in("'" + today + "'");
    exec("insert into Qnd746Err (ErrPlg, ErrKng, ErrLfn, ErrBdt) values ('G1', 'PLANG', 1, " +
         today_value + ")");
    exec("insert into Qnd746Err (ErrPlg, ErrKng, ErrLfn, ErrBdt) values ('G1', 'PLANG', 2, " +
         dialect().date_plus(today_value, "-1") + ")");
    RunParameters p;
    p.period_begin = "20990101";
    p.period_end = "20990131";
    ASSERT_EQ(delete_run_errors(p, "G1", "PLANG"), 0);
    EXPECT_EQ(query_int("select count(*) from Qnd746Err where ErrLfn = 2"), 0) << "yesterday";
    EXPECT_EQ(query_int("select count(*) from Qnd746Err where ErrLfn = 1"), 1) << "today";
}

STAFFOMAT_BOTH_BACKENDS(TimeStampTest);

}  // namespace
}  // namespace staffomat
