// The reads that a memo answers from rows it read once - a person's
// qualifications, assignments and places, the requirement rows of a kind and
// day type, the working times and replacement models of an optimised day, the
// open proposals of a day - give what their own statements give.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/calendar.hpp"
#include "db/client.hpp"
#include "db/person_assignments.hpp"
#include "db/plan_group_data.hpp"
#include "db/plandata.hpp"
#include "db/proposals.hpp"
#include "db/requirements.hpp"
#include "db/working_day_memo.hpp"
#include "db_fixture.hpp"
#include "plan_rows.hpp"

namespace staffomat {
namespace {

const char* const kDays[] = {"20240101", "20240102", "20240103", "2024013", ""};
const char* const kPersons[] = {"P1", "P2", "P3", "P4", "P5", ""};

std::string qualifications() {
    std::string out;
    for (const char* day : kDays)
        for (const char* pnr : kPersons)
            for (const char* qfk : {"Q1", "Q2", "Q3", "Q4", ""})
                out += fmt::format("{}/{}/{}: {}\n", day, pnr, qfk,
                                   read_held_qualification(pnr, qfk, day));
    return out;
}

std::string assignments() {
    std::string out;
    for (const char* day : kDays)
        for (const char* pnr : kPersons) {
            PersonDay p;
            p.Pnr = pnr;
            p.Dat = day;
            p.Plg = "PG1";
            const int32_t rc = complete_person_day(p);
            out += fmt::format("{}/{}: {} {} {} {} {} {} {} {}\n", day, pnr, rc, p.Eso.str(),
                               p.Esa.str(), p.Sst.str(), p.Zrm, p.Awp, p.Azk, p.Rzk);
        }
    return out;
}

std::string requirements() {
    std::string out;
    for (const char* day : kDays)
        for (const char* pnr : kPersons)
            for (const char* place : {"E1", "E4", ""}) {
                int32_t rc = day_type_requirements_open("PG1", place, "A1", "WT", pnr, day);
                out += fmt::format("{}/{}/{}: {}", day, pnr, place, rc);
                Requirement bss;
                while (rc == 0 && (rc = day_type_requirements_read(bss)) == 0)
                    out += fmt::format(" {}-{}-{}-{}", bss.BssEso.str(), bss.BssVon, bss.BssAsw,
                                       bss.BssSol);
                day_type_requirements_close();
                out += fmt::format(" end {}\n", rc);
            }
    return out;
}

std::string working_times() {
    std::string out;
    for (const char* pnr : kPersons) {
        PersonDay p;
        p.Pnr = pnr;
        p.Dat = "20240102";
        p.Plg = "PG1";
        int32_t rc = read_working_time(p);
        out += fmt::format("{}: {} {} {} {} {} {}", pnr, rc, p.Azt.str(), p.Kst.str(), p.Ptp.str(),
                           p.Kev, p.Glb);
        rc = replacement_models_open(pnr, "20240102");
        while (rc == 0 && (rc = replacement_models_read(p)) == 0)
            out += fmt::format(" {}:{}", p.Azt.str(), p.Kev);
        replacement_models_close();
        out += fmt::format(" end {}\n", rc);
    }
    return out;
}

// A person's working times and days with a message in a period, as the
// walk over the person's days reads them (the working times always with the
// person's own statement, beside the messages).
std::string period_reads() {
    // A period that is no period first; the run's period twice; days within
    // it, before it, reversed.
    const char* const periods[][2] = {{"2024013", "20240103"},  {"20240101", "20240103"},
                                      {"20240101", "20240103"}, {"20240102", "20240103"},
                                      {"20240102", "20240102"}, {"20231231", "20240102"},
                                      {"20240103", "20240101"}, {"", "20240103"}};
    std::string out;
    for (const char* pnr : kPersons)
        for (const auto& period : periods) {
            PersonDay p;
            p.Plg = "PG1";
            int32_t rc = working_days_open("PG1", pnr, period[0], period[1]);
            out += fmt::format("{} {}-{}: {}", pnr, period[0], period[1], rc);
            while (rc == 0 && (rc = working_days_read(p)) == 0)
                out += fmt::format(" {}:{}:{}:{}:{}", p.Dat.str(), p.Azt.str(), p.Kst.str(),
                                   p.Ptp.str(), p.Kev);
            working_days_close();
            int32_t count = -1;
            rc = count_message_days(pnr, period[0], period[1], count);
            out += fmt::format(" end {} / count {} {}", rc, rc, count);
            rc = daily_messages_open(pnr, period[0], period[1]);
            DailyMessage t;
            while (rc == 0 && (rc = daily_messages_read(t)) == 0)
                out += fmt::format(" {}:{}:{}:{}", t.Tag, t.TagTgb.str(), t.TagHtv.str(),
                                   t.TagHtn.str());
            daily_messages_close();
            out += fmt::format(" end {}\n", rc);
        }
    return out;
}

class KeptPersonReadsTest : public test::DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        exec(
            "insert into Qnd716Qzp (QzpPnr, QzpQfk, QzpVon, QzpBis) values "
            "('P1', 'Q1', '2024-01-01', NULL), ('P1', 'Q2', '2024-01-01', '2024-01-01'), "
            "('P1', 'Q3', '2024-01-01', NULL), ('P1', 'Q3', '2024-01-02', '2024-01-02'), "
            "('P1', 'Q4', '2024-01-03', NULL), ('P2', 'Q1', '2024-01-02', '2024-01-03')");
        exec(
            "insert into Qnd710Pbv (PbvPnr, PbvGvo, PbvGbi, PbvEso, PbvEsa, PbvZrm, PbvAwp, "
            "PbvSst) values "
            "('P1', '2024-01-01', NULL, 'E1', 'A1', 5, 1, 'S1'), "
            "('P2', '2024-01-01', NULL, 'E1', 'A1', NULL, 2, NULL), "
            "('P2', '2024-01-02', '2024-01-02', 'E2', 'A1', 1, 1, 'S2'), "
            "('P3', '2024-01-01', NULL, 'E1', 'A1', 1, NULL, NULL), "
            "('P5', '2024-01-02', NULL, 'E9', 'A9', 1, 1, NULL)");
        exec(
            "insert into Qnd712Pgz (PgzPlg, PgzEso, PgzEsa, PgzAzk, PgzRzk) values "
            "('PG1', 'E1', 'A1', 10, 11)");
        exec(
            "insert into Qnd711Peo (PeoPnr, PeoEso, PeoVon, PeoBis) values "
            "('P1', 'E2', '2024-01-01', '2024-01-01'), ('P1', 'E3', '2024-01-02', NULL), "
            "('P1', 'E1', '2024-01-01', NULL), ('P2', 'E4', '2024-01-03', NULL)");
        // Inserted out of key order, so that no order falls out of the insertion.
        exec(
            "insert into Qnd720Bss (BssPlg, BssEso, BssEsa, BssTtp, BssVon, BssBis, BssSol, "
            "BssAsw) values "
            "('PG1', 'E3', 'A1', 'WT', 480, 720, 1, 1), ('PG1', 'E1', 'A1', 'WT', 840, 960, 2, 1), "
            "('PG1', 'E1', 'A1', 'WT', 480, 720, 3, 2), ('PG1', 'E1', 'A1', 'WT', 480, 720, 4, 1), "
            "('PG1', 'E2', 'A1', 'WT', 360, 480, 5, 1), ('PG1', 'E4', 'A1', 'WT', 600, 700, 6, 1), "
            "('PG1', 'E1', 'A1', 'SA', 480, 720, 7, 1), ('PG1', 'E1', 'A2', 'WT', 480, 720, 8, 1)");
        // Working times: P1 one model with two replacements, P2 two models on
        // one day, P3 none; every one staffed in PG1 on 2 January but P4.
        exec("insert into Qnd701Plg (PlgPlg, PlgKal) values ('PG1', 'K1')");
        exec(
            "insert into Qnd133Ka2 (Ka2Num, Ka2Dtm, Ka2Ttp, Ka2Ptp, Ka2Gwt) "
            "values ('K1', '2024-01-02', 'WT', 'WT', 100)");
        exec(
            "insert into Qnd140Azv (AzvNum, AzvSol, AzvGvo, AzvGbi, AzvKev, AzvKeb, AzvGlv, "
            "AzvGlb) values ('AZ1', 1, '2024-01-01', NULL, 480, 960, 0, 0), "
            "('AZ2', 1, '2024-01-01', NULL, 360, 840, 0, 0), "
            "('AZ3', 1, '2023-01-01', '2023-12-31', 100, 200, 0, 0), "
            "('AZ3', 1, '2024-01-01', NULL, 600, 1200, 0, 0), "
            "('AZ4', 0, '2024-01-01', NULL, 1, 2, 0, 0)");
        exec(
            "insert into Qnd329Ztg (ZtgPnr, ZtgVon, ZtgAzt, ZtgAgr, ZtgKst) values "
            "('P1', '2024-01-02', 'AZ1', 'G1', 'K100'), ('P2', '2024-01-02', 'AZ1', 'G1', NULL), "
            "('P2', '2024-01-02', 'AZ2', 'G1', NULL), ('P4', '2024-01-02', 'AZ1', 'G1', NULL)");
        exec(
            "insert into Qnd162Ers (ErsAgr, ErsAzt, ErsAze) values ('G1', 'AZ1', 'AZ4'), "
            "('G1', 'AZ1', 'AZ3'), ('G1', 'AZ1', 'AZ2'), ('G1', 'AZ2', 'AZ1')");
        for (const char* pnr : {"P1", "P2", "P3"}) {
            ASSERT_EQ(store_plan_row(test::plan_row_key(pnr, "20240102", "PG1", "E1", 480)), 0);
        }
        // With statistics PostgreSQL reads small tables whole, in the order
        // the rows lie: a statement without a total order shows it then.
        exec("analyze");
    }

    // The answers with a memo living equal those without; asked a second
    // time, the memo answers from what it read the first time (what still
    // goes out are the questions it leaves to the database: days that are no
    // days, persons without a number, rows it cannot judge).
    template <class Memo>
    void expect_kept_equal_fresh(std::string (*reads)(), const std::function<Memo*()>& make) {
        const std::string fresh = reads();
        const std::unique_ptr<Memo> memo(make());
        uint64_t before = db::statement_count();
        EXPECT_EQ(reads(), fresh);
        const uint64_t first = db::statement_count() - before;
        before = db::statement_count();
        EXPECT_EQ(reads(), fresh);
        EXPECT_LT(db::statement_count() - before, first);
    }
};

TEST_P(KeptPersonReadsTest, QualificationsAssignmentsAndPlacesAsTheirStatementsGiveThem) {
    struct Case {
        const char* name;
        std::string (*reads)();
    };
    const Case cases[] = {
        {"qualifications", qualifications},
        {"assignments", assignments},
        {"requirements", requirements},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_kept_equal_fresh<db::PlanGroupData>(c.reads, [] { return new db::PlanGroupData; });
        // With the plan group the persons assigned to it (P1 to P3) come
        // from one read each; P4, P5 and the empty one from their own.
        expect_kept_equal_fresh<db::PlanGroupData>(
            c.reads, [] { return new db::PlanGroupData("PG1", "20240101", "20240103"); });
    }
}

// The persons of the plan group are read with one statement per kind of
// rows, at the first question; a person outside it with a statement of
// its own.
TEST_P(KeptPersonReadsTest, ThePlanGroupsPersonsRowsComeWithOneRead) {
    db::PlanGroupData data("PG1", "20240101", "20240103");
    const auto statements = [](const std::function<void()>& ask) {
        const uint64_t before = db::statement_count();
        ask();
        return db::statement_count() - before;
    };
    EXPECT_EQ(statements([] { (void)read_held_qualification("P1", "Q1", "20240102"); }), 1u);
    EXPECT_EQ(statements([] { (void)read_held_qualification("P2", "Q1", "20240102"); }), 0u);
    EXPECT_EQ(statements([] { (void)read_held_qualification("P3", "Q1", "20240102"); }), 0u);
    EXPECT_EQ(statements([] { (void)read_held_qualification("P4", "Q1", "20240102"); }), 1u);
    EXPECT_EQ(statements([] { (void)read_held_qualification("P4", "Q1", "20240102"); }), 0u);
}

// The days with a message of the plan group's persons in the run's period
// come from one read; a period within it from the same rows; a person
// outside the plan group, a period outside the run's or that is no period
// from their own.
TEST_P(KeptPersonReadsTest, APeriodsWorkingTimesAndMessagesAsTheirStatementsGiveThem) {
    exec(
        "insert into Qnd329Ztg (ZtgPnr, ZtgVon, ZtgAzt, ZtgAgr, ZtgKst) values "
        "('P1', '2024-01-03', 'AZ2', 'G1', NULL), ('P3', '2024-01-03', 'AZ3', 'G1', 'K3')");
    exec(
        "insert into Qnd133Ka2 (Ka2Num, Ka2Dtm, Ka2Ttp, Ka2Ptp, Ka2Gwt) "
        "values ('K1', '2024-01-03', 'WT', 'SA', 100)");
    exec(
        "insert into Qnd327Tag (TagPnr, TagTag, TagTgb, TagHtv, TagHtn) values "
        "('P1', '2024-01-03', 'U', NULL, NULL), ('P1', '2024-01-01', NULL, 'AM', NULL), "
        "('P1', '2024-01-02', NULL, NULL, NULL), ('P2', '2024-01-02', NULL, NULL, 'PM'), "
        "('P4', '2024-01-02', 'K', NULL, NULL)");
    expect_kept_equal_fresh<db::PlanGroupData>(
        period_reads, [] { return new db::PlanGroupData("PG1", "20240101", "20240103"); });
    // Asked alone, P2's period comes from the read made for P1.
    db::PlanGroupData data("PG1", "20240101", "20240103");
    int32_t count = 0;
    ASSERT_EQ(count_message_days("P1", "20240101", "20240103", count), 0);
    const uint64_t before = db::statement_count();
    ASSERT_EQ(count_message_days("P2", "20240101", "20240103", count), 0);
    EXPECT_EQ(count, 1);
    // Of P1's days in the run's period 2 January has no code and 1 January
    // lies before this one.
    ASSERT_EQ(count_message_days("P1", "20240102", "20240103", count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(db::statement_count() - before, 0u);
}

// A new period of the run reads the days with a message again, for the new
// period; the persons' other rows stay.
TEST_P(KeptPersonReadsTest, ANewPeriodReadsTheDailyMessagesAgainAndKeepsTheRest) {
    exec(
        "insert into Qnd327Tag (TagPnr, TagTag, TagTgb, TagHtv, TagHtn) values "
        "('P1', '2024-01-03', 'U', NULL, NULL), ('P1', '2024-01-05', 'K', NULL, NULL)");
    db::PlanGroupData data("PG1", "20240101", "20240103");
    const auto counted = [](const char* to) {
        int32_t count = -1;
        const uint64_t before = db::statement_count();
        const int32_t rc = count_message_days("P1", "20240101", to, count);
        return fmt::format("{} {} / {} statements", rc, count, db::statement_count() - before);
    };
    EXPECT_EQ(read_held_qualification("P1", "Q1", "20240102"), 0);
    EXPECT_EQ(counted("20240103"), "0 1 / 1 statements");
    EXPECT_EQ(counted("20240103"), "0 1 / 0 statements");
    // Outside the period: the person's own statement.
    EXPECT_EQ(counted("20240105"), "0 2 / 1 statements");
    data.set_period("20240101", "20240105");
    EXPECT_EQ(counted("20240105"), "0 2 / 1 statements");
    EXPECT_EQ(counted("20240103"), "0 1 / 0 statements");
    const uint64_t before = db::statement_count();
    EXPECT_EQ(read_held_qualification("P1", "Q1", "20240102"), 0);
    EXPECT_EQ(db::statement_count() - before, 0u);
}

TEST_P(KeptPersonReadsTest, TheOptimisedDaysWorkingTimesAsTheirStatementsGiveThem) {
    expect_kept_equal_fresh<db::WorkingDayMemo>(
        working_times, [] { return new db::WorkingDayMemo("PG1", "20240102"); });
}

TEST_P(KeptPersonReadsTest, TheOpenProposalsOfADayAsTheCountGivesThem) {
    auto proposal = [](const char* key, const char* pnr, const char* eso, int32_t szv, int32_t sta,
                       int32_t lfd) {
        Proposal b;
        b.BdkKey = key;
        b.BdkLfd = lfd;
        b.BdkPnr = pnr;
        b.BdkBdt = "20240102";
        b.BdkEso = eso;
        b.BdkEsa = "A1";
        b.BdkSzv = szv;
        b.BdkSta = sta;
        return b;
    };
    for (const Proposal& b :
         {proposal("K1", "P1", "E1", 480, 9, 1), proposal("K2", "P1", "E1", 480, 9, 1),
          proposal("K3", "P2", "E1", 480, 1, 1), proposal("K4", "P3", "E1", 480, 9, 999),
          proposal("K5", "P3", "E2", 600, 9, 1)})
        ASSERT_EQ(insert_proposal(b), 0);
    exec("update Qnd735Bdk set BdkEsa = NULL where BdkKey = 'K5'");
    std::vector<ProposedStaffing> day;
    ASSERT_EQ(proposed_staffings_of_day("20240102", day), 0);
    std::string listed;
    for (const ProposedStaffing& s : day)
        listed +=
            fmt::format("{}/{}/{}/{}:{} ", s.pnr.str(), s.eso.str(), s.esa.str(), s.szv, s.count);
    std::string counted;
    for (const char* pnr : {"P1", "P2", "P3"})
        for (const char* eso : {"E1", "E2"}) {
            PlanRow r;
            r.BdpPnr = pnr;
            r.BdpEso = eso;
            r.BdpEsa = "A1";
            r.BdpBdt = "20240102";
            r.BdpSzv = 480;
            int32_t count = 0;
            ASSERT_EQ(count_proposals_of_row(r, count), 0);
            if (count > 0) counted += fmt::format("{}/{}/A1/480:{} ", pnr, eso, count);
        }
    EXPECT_EQ(listed, counted);
    EXPECT_EQ(listed, "P1/E1/A1/480:2 ");
}

STAFFOMAT_BOTH_BACKENDS(KeptPersonReadsTest);

}  // namespace
}  // namespace staffomat
