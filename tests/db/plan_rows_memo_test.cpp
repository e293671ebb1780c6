#include "db/plan_rows_memo.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "db/client.hpp"
#include "db/plandata.hpp"
#include "db/plandata_cursors.hpp"
#include "db_fixture.hpp"
#include "plan_rows.hpp"

namespace staffomat {
namespace {

constexpr const char* kDay = "20260302";

PlanRow row(const char* pnr, const char* day, const char* eso, int32_t szv, int32_t szb) {
    PlanRow r = test::planned_staffing(pnr, day, "PG1", eso, szv, szb);
    r.BdpAzt = szb > szv ? szb - szv : szb + 1440 - szv;
    r.BdpBnr = 0;
    return r;
}

std::string describe(const PlanRow& r) {
    return r.BdpPnr.str() + "/" + r.BdpBdt.str() + "/" + r.BdpPlg.str() + "/" + r.BdpEso.str() +
           "/" + r.BdpEsa.str() + "/" + std::to_string(r.BdpSzv) + "/" + std::to_string(r.BdpAsw) +
           "/" + std::to_string(r.BdpAkt) + " sts[" + r.BdpSts.str() + "] fc[" + r.BdpFc1.str() +
           "] osv " + std::to_string(r.BdpOsv) + " bnr " + std::to_string(r.BdpBnr) + " azt " +
           std::to_string(r.BdpAzt) + " dat " + r.BdpDat.str();
}

template <class Open, class Read, class Close>
std::string cursor(Open open, Read read, Close close) {
    std::string out;
    int32_t rc = open();
    while (rc == 0) {
        PlanRow r;
        rc = read(r);
        if (rc == 0) out += "  " + describe(r) + "\n";
    }
    out += "  end " + std::to_string(rc) + "\n";
    close();
    return out;
}

// Everything the person cursors, the day's minutes and the key read answer
// for person P1 on kDay.
std::string answers(const std::vector<PlanRow>& keys) {
    PersonDay p;
    p.Pnr = "P1";
    p.Dat = kDay;
    std::string out = "neighbours\n" + cursor([&] { return neighbour_rows_open(p); },
                                              neighbour_rows_read, neighbour_rows_close);
    out += "day\n" + cursor([] { return day_staffings_open("P1", kDay); }, day_staffings_read,
                            day_staffings_close);
    out += "numbering\n" +
           cursor([] { return day_rows_open("P1", kDay); }, day_rows_read, day_rows_close);
    p.day_work_minutes = -1;
    out += "minutes " + std::to_string(fill_day_work_minutes(p)) + " " +
           std::to_string(p.day_work_minutes) + "\n";
    for (PlanRow k : keys) {
        const int32_t rc = read_plan_row(k);
        out += "key " + std::to_string(rc) + (rc == 0 ? " " + describe(k) : "") + "\n";
    }
    return out;
}

class PlanRowsMemoTest : public test::DbTest {
  protected:
    void SetUp() override {
        test::DbTest::SetUp();
        // The person's days around kDay, with what the conditions tell apart:
        // status letters and NULL, day codes and NULL, inactive rows, a NULL
        // other-side start, two rows of one start in two places (a tie of
        // every cursor's own order), a row in another plan group, and rows
        // of another person and outside the kept days.
        add(row("P1", "20260301", "E1", 1320, 360));
        add(row("P1", kDay, "E2", 480, 720));
        add(row("P1", kDay, "E1", 480, 600));
        add(row("P1", kDay, "E1", 840, 960), [](PlanRow& r) { r.BdpSts = "M"; });
        add(row("P1", kDay, "E1", 960, 1020), [](PlanRow& r) { r.BdpSts = "O"; });
        add(row("P1", kDay, "E1", 1020, 1080), [](PlanRow& r) { r.BdpSts = "D"; });
        add(row("P1", kDay, "E1", 1080, 1140), [](PlanRow& r) { r.BdpFc1 = "UR "; });
        add(row("P1", kDay, "E1", 1140, 1200), [](PlanRow& r) { r.BdpAkt = BDP_INACTIVE; });
        add(row("P1", kDay, "E3", 480, 720), [](PlanRow& r) { r.BdpPlg = "PG2"; });
        add(row("P1", "20260303", "E1", 360, 480));
        add(row("P1", "20260305", "E1", 360, 480));
        add(row("P2", kDay, "E1", 480, 720));
        exec("update Qnd730Bdp set BdpSts = NULL where BdpPnr = 'P1' and BdpSzv = 840");
        exec("update Qnd730Bdp set BdpFc2 = NULL where BdpPnr = 'P1' and BdpSzv = 1320");
        exec("update Qnd730Bdp set BdpOsv = NULL where BdpPnr = 'P1' and BdpEso = 'E2'");
    }

    void add(PlanRow r, const std::function<void(PlanRow&)>& change = {}) {
        if (change) change(r);
        keys_.push_back(r);
        ASSERT_EQ(store_plan_row(r), 0) << describe(r);
    }

    // The answers read afresh, with no memo living.
    std::string fresh() { return answers(keys_); }

    std::vector<PlanRow> keys_;
};

TEST_P(PlanRowsMemoTest, PersonMemoAnswersAsTheDatabaseAndSendsNothingMore) {
    const std::string expected = fresh();
    db::PlanRowsMemo memo(db::PlanRowsMemo::Person{"P1", kDay, kDay});
    EXPECT_EQ(answers(keys_), expected);
    const uint64_t before = db::statement_count();
    EXPECT_EQ(answers(keys_), expected);
    // Only the keys of 5 March and of P2 lie outside what the memo holds.
    EXPECT_EQ(db::statement_count(), before + 2);
}

TEST_P(PlanRowsMemoTest, OwnWritesKeepThePersonMemoInStep) {
    // Each step writes through the living memo; the memo's answers must be
    // those of the database afterwards.
    const std::vector<std::function<void()>> steps = {
        [&] {
            PlanRow r = row("P1", kDay, "E1", 600, 840);
            r.BdpSts = "";
            r.BdpFc3 = "";
            keys_.push_back(r);
            ASSERT_EQ(store_plan_row(r), 0);
        },
        [&] {
            PlanRow r = keys_[2];
            r.BdpSts = "D";
            r.BdpBnr = 7;
            ASSERT_EQ(update_plan_row(r), 0);
        },
        [&] { ASSERT_EQ(delete_plan_row(keys_[1]), 0); },
        [&] {
            // A clash with an existing key fails and changes nothing.
            EXPECT_LT(store_plan_row(keys_[3]), 0);
            PlanRow missing = row("P1", kDay, "E9", 1, 2);
            EXPECT_EQ(update_plan_row(missing), db::RC_NO_DATA);
        },
        [&] { ASSERT_EQ(delete_group_generated_rows("PG1", kDay, kDay), 0); },
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        std::string kept;
        {
            db::PlanRowsMemo memo(db::PlanRowsMemo::Person{"P1", kDay, kDay});
            (void)answers(keys_);  // the memo has read its rows
            steps[i]();
            kept = answers(keys_);
        }
        EXPECT_EQ(kept, fresh()) << "after step " << i;
    }
}

TEST_P(PlanRowsMemoTest, GroupDayMemoHoldsThePersonsStaffedThatDay) {
    const std::string expected = fresh();
    db::PlanRowsMemo memo(db::PlanRowsMemo::GroupDay{"PG1", kDay});
    EXPECT_EQ(answers(keys_), expected);
    const uint64_t before = db::statement_count();
    EXPECT_EQ(answers(keys_), expected);
    // P1 and P2 are staffed in PG1 that day; only the key of 5 March lies outside.
    EXPECT_EQ(db::statement_count(), before + 1);
    // A person not staffed in the plan group that day is asked of the database.
    PersonDay p;
    p.Pnr = "P9";
    p.Dat = kDay;
    EXPECT_EQ(fill_day_work_minutes(p), 0);
    EXPECT_EQ(db::statement_count(), before + 2);
}

TEST_P(PlanRowsMemoTest, DaysOutsideTheMemoAndOtherPersonsGoToTheDatabase) {
    db::PlanRowsMemo memo(db::PlanRowsMemo::Person{"P1", kDay, kDay});
    (void)answers(keys_);
    const uint64_t before = db::statement_count();
    PersonDay p;
    p.Pnr = "P1";
    p.Dat = "20260305";  // its neighbours reach past the kept days
    ASSERT_EQ(neighbour_rows_open(p), 0);
    EXPECT_EQ(neighbour_rows_close(), 0);
    p.Pnr = "P2";
    p.Dat = kDay;
    EXPECT_EQ(fill_day_work_minutes(p), 0);
    EXPECT_EQ(p.day_work_minutes, 240);
    EXPECT_EQ(db::statement_count(), before + 2);
}

TEST_P(PlanRowsMemoTest, AFailedReadLeavesEveryQuestionToTheDatabase) {
    const std::string expected = fresh();
    exec("alter table Qnd730Bdp rename column BdpKos to BdpKosten");
    std::string with_memo;
    {
        db::PlanRowsMemo memo(db::PlanRowsMemo::Person{"P1", kDay, kDay});
        with_memo = answers(keys_);
    }
    EXPECT_EQ(with_memo, fresh());
    EXPECT_NE(with_memo, expected);  // the database's own failures
}

STAFFOMAT_BOTH_BACKENDS(PlanRowsMemoTest);

}  // namespace
}  // namespace staffomat
