// The person checks that end in a re-staffing proposal: the proposal row
// field by field, the staffings that may not be proposed twice, a failed
// insert, and the preparation of a candidate for the under-staffed band.

#include "optim/restaffing.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "db/client.hpp"
#include "db/records.hpp"
#include "db_fixture.hpp"
#include "frame/log.hpp"
#include "frame/random.hpp"
#include "optim/optimisation_day.hpp"
#include "plan/error_numbers.hpp"
#include "plan/person_day.hpp"
#include "plan_builder.hpp"
#include "plan_data.hpp"
#include "temp_dir.hpp"

namespace staffomat {
namespace {

class RestaffingTest : public test::DbTest {
  protected:
    void SetUp() override {
        test::DbTest::SetUp();
        if (HasFatalFailure()) return;
        saved_log_ = g_log_path;
        saved_backup_ = g_backup_path;
        g_log_path = db_.dir + "/umbesetzung.log";
        g_backup_path = db_.dir + "/umbesetzung.bak";
        day_ = tools::add_days(tools::today(), 7);
        tools::PlanBuilder b(db::connection()->sql());
        b.shared_calendar(tools::add_days(day_, -3), tools::add_days(day_, 3));
        b.calendar_days("K1", tools::add_days(day_, -3), tools::add_days(day_, 3));
        tools::PlanGroupSpec g;
        g.plg = "PG1";
        g.calendar = "K1";
        g.opl = 1;
        tools::add_plan_group(b, g);
    }
    void TearDown() override {
        g_log_path = saved_log_;
        g_backup_path = saved_backup_;
        test::DbTest::TearDown();
    }

    // The log lines without their time stamps.
    std::vector<std::string> log_lines() const {
        std::vector<std::string> out;
        const std::string text = test::read_file(g_log_path);
        std::size_t pos = 0;
        while (pos < text.size()) {
            // A line starts with its time stamp; continuation lines of one entry do not.
            const std::size_t next = text.find("\n20", pos);
            const std::size_t end = next == std::string::npos ? text.size() - 1 : next;
            out.push_back(text.substr(pos + 21, end - pos - 21));
            pos = end + 1;
        }
        return out;
    }

    // A person of the early shift of E1/A1 on the day, already completed.
    PersonDay person(int work_begin, int work_end) const {
        PersonDay p;
        init_person_day(p, 1);
        p.Pnr = "P1";
        p.Dat = day_;
        p.Plg = "PG1";
        p.Eso = "E2";
        p.Esa = "A2";
        p.Ttp = "WT";
        p.Awp = 2;  // no replacement models are looked for
        p.Zrm = 1;
        p.Kev = work_begin;
        p.Keb = work_end;
        p.working_start = work_begin;
        p.working_end = work_end;
        p.Azk = 10;
        p.Rzk = 11;
        return p;
    }
    static Requirement target_band() {
        Requirement s;
        s.BssPlg = "PG1";
        s.BssEso = "E1";
        s.BssEsa = "A1";
        s.BssTtp = "WT";
        s.BssVon = 360;
        s.BssBis = 840;
        s.BssBsz = "F";
        s.BssSol = 2;
        s.BssMax = 3;
        s.BssAsw = 1;
        return s;
    }
    PlanRow moved_staffing() const {
        PlanRow r;
        r.BdpPnr = "P1";
        r.BdpBdt = day_;
        r.BdpEso = "E2";
        r.BdpEsa = "A2";
        r.BdpSzv = 840;
        r.BdpSzb = 1320;
        r.BdpBsz = "S";
        r.BdpAsw = 1;
        r.BdpAkt = 840;
        r.BdpPlg = "PG1";
        r.BdpSts = " ";
        r.BdpFc1 = "   ";
        r.BdpFc2 = "   ";
        r.BdpFc3 = "   ";
        return r;
    }

    // The key that the generator seeded with `seed` gives next.
    static std::string proposal_keys(uint32_t seed) {
        seed_random(seed);
        long z[4];
        for (long& v : z) v = random_draw();
        char buf[64];
        std::snprintf(buf, sizeof buf, "OPTVS%ld%ld%ld%ld", z[3], z[2], z[1], z[0]);
        seed_random(seed);
        return buf;
    }

    void insert_open_proposal(const std::string& key, const std::string& day, int szv, int sta) {
        exec(
            "insert into Qnd735Bdk (BdkKey,BdkLfd,BdkPnr,BdkBdt,BdkEso,BdkEsa,BdkSzv,BdkAsw,BdkPlg,"
            "BdkSta,BdkErf) values ('" +
            key + "',1,'P1','" + tools::iso_day(day) + "','E2','A2'," + std::to_string(szv) +
            ",1,'PGX'," + std::to_string(sta) + ",'HAND')");
    }

    std::string day_;
    std::string saved_log_, saved_backup_;
};

// Every column of the written row, for a target band that fits the person's
// working time, reaches outside it, or lies outside it.
TEST_P(RestaffingTest, ProposalRowFieldByField) {
    struct Case {
        const char* name;
        int work_begin, work_end;
        int fnr;
    };
    const Case all_cases[] = {
        {"band within the working time", 360, 840, 0},
        {"band begins before the working time", 480, 840, 1501},
        {"band outside the working time", 840, 1320, 1412},
    };
    for (const Case& c : all_cases) {
        SCOPED_TRACE(c.name);
        exec("delete from Qnd735Bdk");
        const std::string key = proposal_keys(4711);
        PersonDay p = person(c.work_begin, c.work_end);
        p.Fnr = 1599;  // whatever an earlier check left
        ASSERT_EQ(create_proposal(p, target_band(), moved_staffing()), 1);
        EXPECT_EQ(p.Fnr, c.fnr);

        ASSERT_EQ(query_int("select count(*) from Qnd735Bdk"), 1);
        const std::string where = " from Qnd735Bdk where BdkKey='" + key + "'";
        EXPECT_EQ(key.size(), static_cast<std::size_t>(query_int("select length(BdkKey)" + where)));
        EXPECT_EQ(query_int("select BdkLfd" + where), 1);
        EXPECT_EQ(query_text("select BdkPnr" + where), "P1");
        EXPECT_EQ(
            query_int("select count(*)" + where + " and BdkBdt='" + tools::iso_day(day_) + "'"), 1);
        EXPECT_EQ(query_text("select BdkZvo" + where), day_);
        EXPECT_EQ(query_text("select BdkZbi" + where), day_);
        EXPECT_EQ(query_text("select BdkEso" + where), "E2");
        EXPECT_EQ(query_text("select BdkEsa" + where), "A2");
        EXPECT_EQ(query_int("select BdkSzv" + where), 840);
        EXPECT_EQ(query_int("select BdkSzb" + where), 1320);
        EXPECT_EQ(query_text("select BdkBsz" + where), "S");
        EXPECT_EQ(query_int("select BdkAsw" + where), 1);
        EXPECT_EQ(query_int("select BdkAkt" + where), 840);
        EXPECT_EQ(query_text("select BdkTtp" + where), "WT");
        EXPECT_EQ(query_text("select BdkOso" + where), "E1");
        EXPECT_EQ(query_text("select BdkOsa" + where), "A1");
        EXPECT_EQ(query_int("select BdkOsv" + where), 360);
        EXPECT_EQ(query_int("select BdkOsb" + where), 840);
        EXPECT_EQ(query_text("select BdkOsz" + where), "F");
        EXPECT_EQ(query_int("select BdkOsw" + where), 1);
        EXPECT_EQ(query_text("select BdkPlg" + where), "PG1");
        EXPECT_EQ(query_text("select BdkSts" + where), "U");
        EXPECT_EQ(query_int("select BdkSta" + where), 9);
        EXPECT_EQ(query_text("select BdkErf" + where), "OPTIMIERUNG");
        EXPECT_EQ(query_int("select BdkFnr" + where), c.fnr);
        EXPECT_EQ(query_int("select count(*)" + where + " and BdkDat is not null"), 1);
        for (const char* number : {"BdkJhr", "BdkMon", "BdkWoc", "BdkJwc", "BdkTag", "BdkZtv",
                                   "BdkZtb", "BdkAzt", "BdkId1", "BdkId2", "BdkId3", "BdkId4",
                                   "BdkId5", "BdkId6", "BdkId7", "BdkId8", "BdkRnd"})
            EXPECT_EQ(query_int(std::string("select coalesce(") + number + ",0)" + where), 0)
                << number;
        for (const char* text : {"BdkKst", "BdkFc1", "BdkFc2", "BdkFc3", "BdkTxt"})
            EXPECT_EQ(
                query_int(std::string("select count(*)") + where + " and " + text + " is null"), 1)
                << text;
    }
}

// An open proposal of any creator out of the same staffing blocks a second
// one; proposals of other staffings, days or states do not.
TEST_P(RestaffingTest, OpenProposalOfTheSameStaffingBlocks) {
    struct Case {
        const char* name;
        int day_offset, szv, sta;
        int wanted;
    };
    const Case all_cases[] = {
        {"open, same staffing", 0, 840, 9, 0},
        {"open, another band of the day", 0, 360, 9, 1},
        {"open, another day", 1, 840, 9, 1},
        {"not open", 0, 840, 1, 1},
    };
    for (const Case& c : all_cases) {
        SCOPED_TRACE(c.name);
        exec("delete from Qnd735Bdk");
        insert_open_proposal("HAND1", tools::add_days(day_, c.day_offset), c.szv, c.sta);
        PersonDay p = person(840, 1320);
        EXPECT_EQ(create_proposal(p, target_band(), moved_staffing()), c.wanted);
        EXPECT_EQ(query_int("select count(*) from Qnd735Bdk where BdkErf='OPTIMIERUNG'"), c.wanted);
    }
    EXPECT_TRUE(log_lines().empty());
}

// With the optimisation's day, a staffing once found proposed (or proposed
// here) is not asked for again, and only that staffing: other bands and days
// of the person are still asked. Without the day every call asks the database.
TEST_P(RestaffingTest, TheDaysOpenProposalsRememberTheStaffingOnly) {
    const auto propose = [&](int day_offset, int szv, OptimisationDay* day) {
        PersonDay p = person(840, 1320);
        PlanRow b = moved_staffing();
        b.BdpBdt = tools::add_days(day_, day_offset);
        b.BdpSzv = szv;
        p.Dat = b.BdpBdt;
        return create_proposal(p, target_band(), b, day);
    };
    {
        OptimisationDay day("PG1", day_);
        insert_open_proposal("HAND1", day_, 840, 9);
        EXPECT_EQ(propose(0, 840, &day), 0);
        exec("delete from Qnd735Bdk");
        EXPECT_EQ(propose(0, 840, &day), 0) << "found proposed once, remembered";
        EXPECT_EQ(propose(0, 360, &day), 1) << "another band of the day";
        EXPECT_EQ(propose(1, 840, &day), 1) << "another day";
        exec("delete from Qnd735Bdk");
        EXPECT_EQ(propose(1, 840, &day), 0) << "proposed on the day, remembered";
    }
    EXPECT_EQ(propose(0, 840, nullptr), 1) << "without the day";
    EXPECT_TRUE(log_lines().empty());
}

// A staffing found without an open proposal is remembered so until one is
// written for it.
TEST(OpenProposalsTest, AStaffingFoundFreeStaysFreeUntilProposed) {
    OpenProposals memo;
    const StaffingKey s1{"P1", "E1", "A1", "20260302", 480};
    EXPECT_FALSE(memo.known_free(s1));
    memo.add_free(s1);
    EXPECT_TRUE(memo.known_free(s1));
    EXPECT_FALSE(memo.has(s1));
    memo.add(s1);
    EXPECT_FALSE(memo.known_free(s1));
    EXPECT_TRUE(memo.has(s1));
    memo.withdraw(s1);
    EXPECT_FALSE(memo.has(s1)) << "a proposal whose write failed";
}

// The candidates of an over-staffed band are read once for the day; other
// bands are read on their own; a new day reads again.
TEST_P(RestaffingTest, TheDaysCandidatesAreReadOncePerBand) {
    const auto staffing = [&](const std::string& pnr, int szv, int rnd) {
        exec(
            "insert into Qnd730Bdp (BdpPnr,BdpBdt,BdpEso,BdpEsa,BdpBsz,BdpSzv,BdpSzb,BdpPlg,"
            "BdpAsw,BdpSts,BdpSta,BdpFc1,BdpFc2,BdpFc3,BdpAkt,BdpRnd) values ('" +
            pnr + "','" + tools::iso_day(day_) + "','E2','A2','S'," + std::to_string(szv) +
            ",1320,'PG1',1,' ',0,'   ','   ','   '," + std::to_string(szv) + "," +
            std::to_string(rnd) + ")");
    };
    staffing("P1", 840, 20);
    staffing("P2", 840, 10);
    StaffingSum late_band{};
    late_band.BsmPlg = "PG1";
    late_band.BsmEso = "E2";
    late_band.BsmEsa = "A2";
    late_band.BsmBdt = day_;
    late_band.BsmSzv = 840;
    late_band.BsmAsw = 1;
    StaffingSum early_band = late_band;
    early_band.BsmSzv = 360;
    const auto persons = [](const Candidates& k) {
        std::vector<std::string> out;
        for (const PlanRow& r : k.rows) out.push_back(r.BdpPnr.str());
        return out;
    };
    {
        BandCandidates memo;
        EXPECT_EQ(persons(memo.of(late_band)), (std::vector<std::string>{"P2", "P1"}));
        EXPECT_EQ(memo.of(late_band).rc, 1403);
        exec("delete from Qnd730Bdp where BdpPnr='P2'");
        staffing("P3", 360, 5);
        EXPECT_EQ(persons(memo.of(late_band)), (std::vector<std::string>{"P2", "P1"}));
        EXPECT_EQ(persons(memo.of(early_band)), std::vector<std::string>{"P3"});
    }
    BandCandidates fresh;
    EXPECT_EQ(persons(fresh.of(late_band)), std::vector<std::string>{"P1"});
}

// The checks of a proposal judge the person's day as it would be after the
// move: the staffing the person leaves counts neither for overlap, nor for
// rest, nor for the daily limit; a staffing the person keeps still does.
TEST_P(RestaffingTest, TheChecksJudgeTheDayAsItWouldBeAfterTheMove) {
    exec("update Qnd701Plg set PlgAr2=1, PlgRu2=1, PlgMe2=1");
    const auto staffed = [&](const char* eso, int szv, int szb) {
        exec(
            "insert into Qnd730Bdp (BdpPnr,BdpBdt,BdpEso,BdpEsa,BdpBsz,BdpSzv,BdpSzb,BdpPlg,"
            "BdpAsw,BdpSts,BdpSta,BdpFc1,BdpFc2,BdpFc3,BdpAkt,BdpAzt,BdpRnd) values ('P1','" +
            tools::iso_day(day_) + "','" + eso + "','A2','S'," + std::to_string(szv) + "," +
            std::to_string(szb) + ",'PG1',1,' ',0,'   ','   ','   '," + std::to_string(szv) + "," +
            std::to_string(szb - szv) + ",1)");
    };
    Requirement late_band = target_band();
    late_band.BssVon = 840;
    late_band.BssBis = 1320;
    const struct {
        const char* name;
        Requirement target;
        bool keeps_another;  // a second staffing 14:00-22:00 at E3 that stays
        int32_t limit_hours;
        int32_t fnr;
    } cases[] = {
        {"from the late band to the early band of the same day", target_band(), false, 16, 0},
        {"... with a daily limit of 8 hours", target_band(), false, 8, 0},
        {"to the same hours at another place", late_band, false, 16, 0},
        {"... while another staffing at the same hours stays", late_band, true, 16, ERR_OVERLAP},
        {"to the early band while another late staffing stays", target_band(), true, 16,
         ERR_REST_TIME},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec("delete from Qnd730Bdp");
        exec("delete from Qnd735Bdk");
        staffed("E2", 840, 1320);
        if (c.keeps_another) staffed("E3", 840, 1320);
        PersonDay p = person(360, 1320);
        p.Awp = AWP_STRICT;
        p.Azk = c.limit_hours;
        ASSERT_EQ(create_proposal(p, c.target, moved_staffing()), 1);
        EXPECT_EQ(query_int("select BdkFnr from Qnd735Bdk"), c.fnr);
    }
}

// A person with two staffings of a split day in over-staffed bands is never
// proposed twice into one under-staffed band, whether the day is kept or
// every question goes to the database; another band may still get them.
TEST_P(RestaffingTest, APersonIsNeverProposedTwiceIntoOneBand) {
    const auto staffing = [&](int szv, int szb) {
        exec(
            "insert into Qnd730Bdp (BdpPnr,BdpBdt,BdpEso,BdpEsa,BdpBsz,BdpSzv,BdpSzb,BdpPlg,"
            "BdpAsw,BdpSts,BdpSta,BdpFc1,BdpFc2,BdpFc3,BdpAkt,BdpRnd) values ('P1','" +
            tools::iso_day(day_) + "','E2','A2','S'," + std::to_string(szv) + "," +
            std::to_string(szb) + ",'PG1',1,' ',0,'   ','   ','   '," + std::to_string(szv) +
            ",1)");
    };
    const auto band = [&](const char* eso, const char* esa, int szv) {
        StaffingSum b{};
        b.BsmPlg = "PG1";
        b.BsmEso = eso;
        b.BsmEsa = esa;
        b.BsmBdt = day_;
        b.BsmTtp = "WT";
        b.BsmSzv = szv;
        b.BsmAsw = 1;
        return b;
    };
    const StaffingSum under = band("E1", "A1", 360);
    const StaffingSum other_under = band("E1", "A1", 480);
    const StaffingSum morning = band("E2", "A2", 360);
    const StaffingSum evening = band("E2", "A2", 1080);
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "the day kept" : "every question to the database");
        exec("delete from Qnd730Bdp");
        exec("delete from Qnd735Bdk");
        staffing(360, 600);
        staffing(1080, 1320);
        OptimisationDay day("PG1", day_);
        OptimisationDay* d = kept ? &day : nullptr;
        ErrorRow err;
        const RunParameters copy;
        EXPECT_TRUE(check_over_band_persons(copy, under, morning, err, d).proposal);
        const SearchOutcome second = check_over_band_persons(copy, under, evening, err, d);
        EXPECT_FALSE(second.proposal);
        EXPECT_TRUE(second.passed_over);
        EXPECT_EQ(query_int("select count(*) from Qnd735Bdk"), 1);
        EXPECT_TRUE(check_over_band_persons(copy, other_under, evening, err, d).proposal)
            << "another band";
        EXPECT_EQ(query_int("select count(*) from Qnd735Bdk where BdkPnr='P1' and BdkSzv=1080 "
                            "and BdkOsv=480"),
                  1);
    }
}

// A proposal whose key is taken: nothing is written, the failure is logged
// with both sides of the move, and the answer is 0.
// A key drawn by another run seeded alike is already stored: the proposal is
// written all the same, under a key of the independent generator, and the
// run's own sequence goes on as if there had been no clash.
TEST_P(RestaffingTest, ClashingKeyIsReplacedWithoutMovingTheSequence) {
    const std::string key = proposal_keys(815);
    insert_open_proposal(key, tools::add_days(day_, 2), 840, 0);
    const std::string next_key = [] {
        proposal_keys(815);
        for (int i = 0; i < 4; ++i) random_draw();
        return std::to_string(random_draw());
    }();
    seed_random(815);
    PersonDay p = person(840, 1320);
    EXPECT_EQ(create_proposal(p, target_band(), moved_staffing()), 1);
    EXPECT_EQ(query_int("select count(*) from Qnd735Bdk"), 2);
    EXPECT_EQ(query_int("select count(*) from Qnd735Bdk where BdkKey<>'" + key +
                        "' and BdkKey like 'OPTVS%' and BdkSta=9 and BdkPnr='P1'"),
              1);
    EXPECT_EQ(std::to_string(random_draw()), next_key);
    EXPECT_TRUE(log_lines().empty());
}

// After a clash every later key of the sequence is the other run's too: the
// next proposal does not try its drawn key but takes an independent one at
// once, and the sequence still moves on by the drawn key. A new seeding
// forgets the clash.
TEST_P(RestaffingTest, AfterAClashLaterKeysAreIndependentFromTheStart) {
    const std::string first_key = proposal_keys(815);
    std::string second_key;
    std::string after_both;
    {
        long z[4];
        for (int i = 0; i < 4; ++i) random_draw();
        for (long& v : z) v = random_draw();
        char buf[64];
        std::snprintf(buf, sizeof buf, "OPTVS%ld%ld%ld%ld", z[3], z[2], z[1], z[0]);
        second_key = buf;
        after_both = std::to_string(random_draw());
    }
    insert_open_proposal(first_key, tools::add_days(day_, 2), 840, 0);
    seed_random(815);
    EXPECT_FALSE(sequence_shared());
    PersonDay p = person(840, 1320);
    ASSERT_EQ(create_proposal(p, target_band(), moved_staffing()), 1);
    EXPECT_TRUE(sequence_shared());
    exec("delete from Qnd735Bdk where BdkKey<>'" + first_key + "'");
    p = person(840, 1320);
    ASSERT_EQ(create_proposal(p, target_band(), moved_staffing()), 1);
    EXPECT_EQ(query_int("select count(*) from Qnd735Bdk where BdkKey='" + second_key + "'"), 0);
    EXPECT_EQ(query_int("select count(*) from Qnd735Bdk where BdkKey<>'" + first_key +
                        "' and BdkKey like 'OPTVS%' and BdkSta=9 and BdkPnr='P1'"),
              1);
    EXPECT_EQ(std::to_string(random_draw()), after_both);
    seed_random(815);
    EXPECT_FALSE(sequence_shared());
}

TEST_P(RestaffingTest, FailedInsertIsLoggedAndGivesZero) {
    exec("alter table Qnd735Bdk rename column BdkFnr to BdkFnx");
    PersonDay p = person(840, 1320);
    EXPECT_EQ(create_proposal(p, target_band(), moved_staffing()), 0);
    EXPECT_EQ(query_int("select count(*) from Qnd735Bdk"), 0);
    // The database's reason first, then the report of the status.
    const std::vector<std::string> table_rows = log_lines();
    ASSERT_EQ(table_rows.size(), 2u);
    EXPECT_EQ(table_rows[0].rfind("-SQL: ", 0), 0u) << table_rows[0];
    EXPECT_EQ(table_rows[1],
              "-Fehler: Erstelle_Umbesetzungsvorschlag()->Bdk_Insert() RC: -904! PLG: PG1 "
              "PNR: P1 DAT: " +
                  day_ +
                  "\n    Von: ESO: E2 ESA: A2 VON: 840 KNZ: S Art: 1 \n   Nach: ESO: E1 ESA: A1 "
                  "VON: 360 KNZ: F Art: 1 ");
}

// --- fill_candidate ----------------------------------------------------------------

class FillPnrBssTest : public RestaffingTest {
  protected:
    // P1 assigned to E2/A2 with cost rate R1, working 14:00 to 22:00 on the day;
    // the early shift of E1/A1 as the requirement.
    void build(bool requirement_row, bool assignment_row, bool working_day_row, int awp) {
        tools::PlanBuilder b(db::connection()->sql());
        tools::add_assignment(b, {"PG1", "E2", "A2", "", "", 9, 12});
        if (assignment_row) {
            tools::PersonSpec s;
            s.pnr = "P1";
            s.eso = "E2";
            s.esa = "A2";
            s.from = tools::add_days(day_, -30);
            s.awp = awp;
            s.sst = "R1";
            tools::add_person(b, s);
        }
        tools::add_cost_rate(b, "R1", 12.5);
        tools::ModelSpec m;
        m.num = "MS";
        m.kev = 840;
        m.keb = 1320;
        tools::add_model(b, m);
        if (working_day_row) tools::add_working_day(b, "P1", day_, "MS", "KST9");
        if (requirement_row) {
            tools::RequirementSpec r;
            r.plg = "PG1";
            r.eso = "E1";
            r.esa = "A1";
            r.ttp = "WT";
            r.bsz = "F";
            r.start_at = 360;
            r.end_at = 840;
            r.sol = 2;
            r.min = 1;
            r.max = 3;
            r.text = "Frueh";
            tools::add_requirement(b, r);
        }
    }
    StaffingSum under_band() const {
        StaffingSum u;
        u.BsmPlg = "PG1";
        u.BsmEso = "E1";
        u.BsmEsa = "A1";
        u.BsmTtp = "WT";
        u.BsmSzv = 360;
        u.BsmSzb = 840;
        u.BsmAsw = 1;
        u.BsmBdt = day_;
        return u;
    }
};

TEST_P(FillPnrBssTest, CandidateAndTargetFromTheDatabase) {
    build(true, true, true, 1);
    PersonDay p;
    init_person_day(p, 1);
    p.Pnr = "P1";
    Requirement target_band;
    target_band.BssTxt = "alt";
    EXPECT_EQ(fill_candidate(p, target_band, under_band()), 1);
    EXPECT_EQ(target_band.BssBis, 840);
    EXPECT_EQ(target_band.BssBsz.view(), "F");
    EXPECT_EQ(target_band.BssTxt.view(), "Frueh");
    EXPECT_EQ(target_band.BssSol, 2);
    EXPECT_EQ(target_band.BssMin, 1);
    EXPECT_EQ(target_band.BssMax, 3);
    EXPECT_EQ(p.Dat.view(), day_);
    EXPECT_EQ(p.Plg.view(), "PG1");
    EXPECT_EQ(p.Eso.view(), "E2");
    EXPECT_EQ(p.Esa.view(), "A2");
    EXPECT_EQ(p.Awp, 1);
    EXPECT_EQ(p.Azk, 9);
    EXPECT_EQ(p.Rzk, 12);
    EXPECT_DOUBLE_EQ(p.Wrt, 12.5);
    EXPECT_EQ(p.Azt.view(), "MS");
    EXPECT_EQ(p.Kst.view(), "KST9");
    EXPECT_EQ(p.Ttp.view(), "WT");
    EXPECT_EQ(p.working_start, 840);
    EXPECT_EQ(p.working_end, 1320);
    EXPECT_EQ(p.Fnr, 0);
    EXPECT_TRUE(log_lines().empty());
}

// What is missing is logged and the candidate is prepared as far as it goes.
TEST_P(FillPnrBssTest, MissingRowsAreLogged) {
    struct Case {
        const char* name;
        bool requirement_row, assignment_row, working_day_row;
        int awp;
        int result, fnr;
        std::vector<std::string> log;
    };
    const std::string dat = day_;
    const Case all_cases[] = {
        {"no requirement row",
         false,
         true,
         true,
         1,
         1,
         0,
         {"-Fehler: Fill_PnrBss()->Bss_PKeyRead() RC: 1403! PLG: PG1 ESO: E1 ESA: A1 UHRVON: 360 "
          "TTP: WT"}},
        {"no working day",
         true,
         true,
         false,
         1,
         0,
         1411,
         {"-Fehler: Fill_PnrBss()->Ztg_AbzTag_Read() RC: 1403! PNR: P1 DAT: " + dat}},
        {"no working day, working mode 3",
         true,
         true,
         false,
         3,
         1,
         0,
         {"-Fehler: Fill_PnrBss()->Ztg_AbzTag_Read() RC: 1403! PNR: P1 DAT: " + dat}},
        {"no assignment on the day",
         true,
         false,
         true,
         1,
         1,
         0,
         {"-Fehler: Fill_PnrBss()->Komplett_PnrSatz() RC: 1403! PNR: P1 DAT: " + dat}},
    };
    for (const Case& c : all_cases) {
        SCOPED_TRACE(c.name);
        for (const char* t :
             {"Qnd712Pgz", "Qnd710Pbv", "Qnd708Pss", "Qnd140Azv", "Qnd329Ztg", "Qnd720Bss"})
            exec(std::string("delete from ") + t);
        test::write_file(g_log_path, "");
        build(c.requirement_row, c.assignment_row, c.working_day_row, c.awp);
        PersonDay p;
        init_person_day(p, 1);
        p.Pnr = "P1";
        Requirement target_band;
        target_band.BssBis = 1;
        target_band.BssBsz = "alt";
        EXPECT_EQ(fill_candidate(p, target_band, under_band()), c.result);
        EXPECT_EQ(p.Fnr, c.fnr);
        EXPECT_EQ(log_lines(), c.log);
        // The target always carries the key of the under-staffed band.
        EXPECT_EQ(target_band.BssPlg.view(), "PG1");
        EXPECT_EQ(target_band.BssEso.view(), "E1");
        EXPECT_EQ(target_band.BssEsa.view(), "A1");
        EXPECT_EQ(target_band.BssTtp.view(), "WT");
        EXPECT_EQ(target_band.BssVon, 360);
        EXPECT_EQ(target_band.BssAsw, 1);
        if (!c.requirement_row) {
            EXPECT_EQ(target_band.BssBis, 0);
            EXPECT_TRUE(target_band.BssBsz.empty());
        }
        EXPECT_EQ(p.Dat.view(), day_);
    }
}

STAFFOMAT_BOTH_BACKENDS(RestaffingTest);
STAFFOMAT_BOTH_BACKENDS(FillPnrBssTest);

}  // namespace
}  // namespace staffomat
