// Staffing requirements, day-specific required values and staffing sums on
// both backends.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "db/client.hpp"
#include "db/plan_group_data.hpp"
#include "db/proposal_columns.hpp"
#include "db/proposals.hpp"
#include "db/requirements.hpp"
#include "db/staffing_sums.hpp"
#include "db_fixture.hpp"
#include "frame/clock.hpp"
#include "proposal_rows.hpp"

namespace staffomat {
namespace {

// --- staffing sums -------------------------------------------------------

// Every field but BsmDat, which the database stamps.
std::string describe(const StaffingSum& b) {
    return fmt::format(
        "Bdt={} Eso={} Esa={} Szv={} Szb={} Bsz={} Jhr={} Mon={} Woc={} Jwc={} Tag={} Ttp={} "
        "Sol={} Min={} Max={} Ist={} Plg={} Htg={} Htv={} Htn={} Kng={} Fkt={} Asw={} Sta={} "
        "Erf={} Id={},{},{},{},{},{},{},{} Kor={} Kos={} Ko2={} Ova={} Ove={}",
        b.BsmBdt.view(), b.BsmEso.view(), b.BsmEsa.view(), b.BsmSzv, b.BsmSzb, b.BsmBsz.view(),
        b.BsmJhr, b.BsmMon, b.BsmWoc, b.BsmJwc, b.BsmTag, b.BsmTtp.view(), b.BsmSol, b.BsmMin,
        b.BsmMax, b.BsmIst, b.BsmPlg.view(), b.BsmHtg, b.BsmHtv, b.BsmHtn, b.BsmKng, b.BsmFkt,
        b.BsmAsw, b.BsmSta, b.BsmErf.view(), b.BsmId1, b.BsmId2, b.BsmId3, b.BsmId4, b.BsmId5,
        b.BsmId6, b.BsmId7, b.BsmId8, b.BsmKor, b.BsmKos, b.BsmKo2, b.BsmOva, b.BsmOve);
}

// A band whose fields all differ, so that a value landing in the wrong column
// shows; the texts carry quotes, semicolons and SQL words.
StaffingSum distinct_band() {
    StaffingSum b{};
    b.BsmBdt = "20240229";
    b.BsmEso = "E'1;";
    b.BsmEsa = "or 1";
    b.BsmSzv = 480;
    b.BsmSzb = 960;
    b.BsmBsz = "';-";
    b.BsmJhr = 2024;
    b.BsmMon = 2;
    b.BsmWoc = 9;
    b.BsmJwc = 2023;
    b.BsmTag = 4;
    b.BsmTtp = "AND";
    b.BsmSol = 5;
    b.BsmMin = 3;
    b.BsmMax = 7;
    b.BsmIst = 6;
    b.BsmPlg = "G'1";
    b.BsmHtg = 11;
    b.BsmHtv = 12;
    b.BsmHtn = 13;
    b.BsmKng = 14;
    b.BsmFkt = -15;
    b.BsmAsw = 2;
    b.BsmSta = 1;
    b.BsmErf = "x'); drop table Qnd725Bsm; --";
    b.BsmId1 = 101;
    b.BsmId2 = 102;
    b.BsmId3 = 103;
    b.BsmId4 = 104;
    b.BsmId5 = 105;
    b.BsmId6 = 106;
    b.BsmId7 = 107;
    b.BsmId8 = 108;
    b.BsmKor = 21;
    b.BsmKos = 12.75;
    b.BsmKo2 = -3.5;
    b.BsmOva = 31;
    b.BsmOve = 32;
    return b;
}

StaffingSum band(std::string_view plg, std::string_view eso, std::string_view esa,
                 std::string_view day, int32_t szv, int32_t asw = 1, int32_t fkt = 0) {
    StaffingSum b = distinct_band();
    b.BsmPlg = plg;
    b.BsmEso = eso;
    b.BsmEsa = esa;
    b.BsmBdt = day;
    b.BsmSzv = szv;
    b.BsmAsw = asw;
    b.BsmFkt = fkt;
    return b;
}

std::string key_of(const StaffingSum& b) {
    return fmt::format("{} {} {} {} {}", b.BsmPlg.view(), b.BsmBdt.view(), b.BsmEso.view(),
                       b.BsmEsa.view(), b.BsmSzv);
}

using StaffingSumReader = int32_t (*)(StaffingSum&);
using CursorClose = int32_t (*)();

// Reads an open cursor to its end and closes it. The read that finds no
// further row must leave the record alone, also when asked again.
std::vector<std::string> drain(StaffingSumReader read, CursorClose close) {
    std::vector<std::string> keys;
    StaffingSum r{};
    int32_t rc = 0;
    while ((rc = read(r)) == 0) keys.push_back(key_of(r));
    EXPECT_EQ(db::RC_NO_DATA, rc);
    const std::string last = describe(r);
    EXPECT_EQ(db::RC_NO_DATA, read(r));
    EXPECT_EQ(last, describe(r));
    EXPECT_EQ(0, close());
    return keys;
}

bool bsm_switch_on() {
    return db::connection()->sum_columns.on;
}

class StaffingSumTest : public test::DbTest {
  protected:
    const db::Dialect& dialect() const { return db::dialect_for(backend()); }

    // Today on the clock of this process, which stamps the rows.
    static std::string today() {
        return std::string(local_timestamp(std::time(nullptr)).view().substr(0, 8));
    }

    void insert_all(const std::vector<StaffingSum>& rows) {
        for (const StaffingSum& b : rows) ASSERT_EQ(0, insert_staffing_sum(b)) << key_of(b);
    }

    // The rows of both plan groups of the fixtures, in cursor order.
    std::vector<std::string> all_rows() {
        std::vector<std::string> keys;
        for (const char* plg : {"G1", "G2"}) {
            EXPECT_EQ(0, group_sums_open(plg, "19000101", "99991231"));
            for (auto& k : drain(group_sums_read, group_sums_close)) keys.push_back(k);
        }
        return keys;
    }

    StaffingSum read_back(const StaffingSum& key) {
        StaffingSum out{};
        EXPECT_EQ(0, kind_sums_open(key.BsmPlg, key.BsmEso, key.BsmEsa, key.BsmBdt, key.BsmBdt));
        int32_t rc = 0;
        StaffingSum r{};
        while ((rc = kind_sums_read(r)) == 0)
            if (r.BsmSzv == key.BsmSzv && r.BsmAsw == key.BsmAsw) out = r;
        kind_sums_close();
        return out;
    }

    void expect_stamped_today(const StaffingSum& b, const std::string& before,
                              const std::string& after) {
        const std::string stamp = b.BsmDat.str();
        ASSERT_EQ(14u, stamp.size()) << stamp;
        EXPECT_TRUE(std::all_of(stamp.begin(), stamp.end(), [](char ch) {
            return ch >= '0' && ch <= '9';
        })) << stamp;
        EXPECT_GE(stamp.substr(0, 8), before);
        EXPECT_LE(stamp.substr(0, 8), after);
    }
};

TEST_P(StaffingSumTest, InsertedRowReadsBackFieldByField) {
    const StaffingSum in = distinct_band();
    const std::string before = today();
    ASSERT_EQ(0, insert_staffing_sum(in));
    const std::string after = today();

    const StaffingSum out = read_back(in);
    EXPECT_EQ(describe(in), describe(out));
    expect_stamped_today(out, before, after);
    // Stored as a date, not as the record's text.
    EXPECT_EQ(1, query_int("select count(*) from Qnd725Bsm where BsmBdt = '2024-02-29'"));
    EXPECT_TRUE(bsm_switch_on());
}

TEST_P(StaffingSumTest, EmptyTextsAreStoredAsNullAndNullsReadAsEmptyOrZero) {
    StaffingSum in = band("G1", "E1", "A1", "20240301", 360);
    in.BsmBsz = "";
    in.BsmTtp = "";
    in.BsmErf = "";
    ASSERT_EQ(0, insert_staffing_sum(in));
    EXPECT_EQ(1, query_int("select count(*) from Qnd725Bsm where BsmBsz is null"
                           " and BsmTtp is null and BsmErf is null"));

    exec(
        "insert into Qnd725Bsm (BsmBdt, BsmEso, BsmEsa, BsmSzv, BsmPlg, BsmAsw)"
        " values ('2024-03-01', 'E1', 'A1', 420, 'G1', 1)");
    StaffingSum bare{};
    bare.BsmPlg = "G1";
    bare.BsmEso = "E1";
    bare.BsmEsa = "A1";
    bare.BsmBdt = "20240301";
    bare.BsmSzv = 420;
    bare.BsmAsw = 1;
    // Read over a record full of other values: every NULL must clear its field.
    ASSERT_EQ(0, kind_sums_open("G1", "E1", "A1", "20240301", "20240301"));
    StaffingSum out = distinct_band();
    ASSERT_EQ(0, kind_sums_read(out));
    ASSERT_EQ(0, kind_sums_read(out));
    kind_sums_close();
    EXPECT_EQ(describe(bare), describe(out));
    EXPECT_EQ("", out.BsmDat.view());
}

TEST_P(StaffingSumTest, UpdateRewritesEveryColumnButTheBandsPosition) {
    const StaffingSum first = band("G1", "E1", "A1", "20240301", 360);
    const StaffingSum neighbour = band("G1", "E1", "A1", "20240301", 360, 2);
    insert_all({first, neighbour});
    exec("update Qnd725Bsm set BsmDat = " + dialect().stamp_in("'20000101000000'"));

    StaffingSum changed = first;
    changed.BsmSzb = 999;
    changed.BsmBsz = "N";
    changed.BsmJhr = 1;
    changed.BsmMon = 2;
    changed.BsmWoc = 3;
    changed.BsmJwc = 4;
    changed.BsmTag = 5;
    changed.BsmTtp = "X";
    changed.BsmSol = 6;
    changed.BsmMin = 7;
    changed.BsmMax = 8;
    changed.BsmIst = 9;
    changed.BsmHtg = 10;
    changed.BsmHtv = 11;
    changed.BsmHtn = 12;
    changed.BsmKng = 13;
    changed.BsmFkt = 14;
    changed.BsmSta = 15;
    changed.BsmErf = "";
    changed.BsmId1 = changed.BsmId8 = -1;
    changed.BsmKor = 16;
    changed.BsmKos = 0.25;
    changed.BsmKo2 = 1e6;
    changed.BsmOva = 17;
    changed.BsmOve = 18;
    const std::string before = today();
    ASSERT_EQ(0, update_staffing_sum(changed));
    const std::string after = today();

    const StaffingSum out = read_back(first);
    EXPECT_EQ(describe(changed), describe(out));
    expect_stamped_today(out, before, after);
    EXPECT_EQ(describe(neighbour), describe(read_back(neighbour)));
}

// The two rows of a proposal's bands with one statement: each row gets its
// own values, as two single updates would give it, and nothing else changes.
TEST_P(StaffingSumTest, PairUpdateRewritesEachRowWithItsOwnValues) {
    const StaffingSum under = band("G1", "E1", "A1", "20240301", 360);
    const StaffingSum over = band("G1", "E2", "A1", "20240301", 480);
    const StaffingSum neighbour = band("G1", "E1", "A1", "20240301", 360, 2);
    insert_all({under, over, neighbour});
    exec("update Qnd725Bsm set BsmDat = " + dialect().stamp_in("'20000101000000'"));

    StaffingSum new_under = under;
    new_under.BsmIst = 1;
    new_under.BsmFkt = -150;
    new_under.BsmOve = 3;
    new_under.BsmKos = 0.1;
    new_under.BsmErf = "";
    StaffingSum new_over = over;
    new_over.BsmIst = 9;
    new_over.BsmFkt = 190;
    new_over.BsmOva = 4;
    new_over.BsmKo2 = 1e-7;
    new_over.BsmTtp = "X'Y";
    const std::string before = today();
    ASSERT_EQ(0, update_staffing_sum_pair(new_under, new_over));
    const std::string after = today();

    for (const StaffingSum* want : {&new_under, &new_over}) {
        const StaffingSum out = read_back(*want);
        EXPECT_EQ(describe(*want), describe(out));
        expect_stamped_today(out, before, after);
    }
    EXPECT_EQ(describe(neighbour), describe(read_back(neighbour)));
    EXPECT_EQ(1, query_int("select count(*) from Qnd725Bsm where BsmBdt = '2024-03-01'"
                           " and BsmErf is null"));
}

// The pair is all or nothing: where a key finds no row, or both records
// have one key, it changes nothing and says 1403; the caller then updates
// each row on its own.
TEST_P(StaffingSumTest, PairUpdateOfFewerThanTwoRowsChangesNothing) {
    const StaffingSum stored = band("G1", "E1", "A1", "20240301", 360);
    insert_all({stored});
    exec("update Qnd725Bsm set BsmDat = " + dialect().stamp_in("'20000101000000'"));
    const std::string before = describe(read_back(stored));
    StaffingSum changed = stored;
    changed.BsmIst = 42;
    const StaffingSum missing = band("G1", "E1", "A1", "20240302", 360);
    struct Case {
        const char* name;
        StaffingSum first, second;
    } cases[] = {
        {"second row missing", changed, missing},
        {"first row missing", missing, changed},
        {"both rows missing", missing, band("G2", "E1", "A1", "20240301", 360)},
        {"both records for the same row", stored, changed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(db::RC_NO_DATA, update_staffing_sum_pair(c.first, c.second));
        EXPECT_EQ(before, describe(read_back(stored)));
        EXPECT_EQ(1, query_int("select count(*) from Qnd725Bsm where BsmDat = " +
                               dialect().stamp_in("'20000101000000'")));
    }
    EXPECT_EQ(1, query_int("select count(*) from Qnd725Bsm"));
}

// Where the server takes it, the proposal and the pair go in one statement:
// the proposal is stored as insert_proposal stores it, and a failure of the
// insert changes no staffing sum.
TEST_P(StaffingSumTest, ProposalWithThePairWritesTheProposalAsItsOwnInsertWould) {
    const StaffingSum under = band("G1", "E1", "A1", "20240301", 360);
    const StaffingSum over = band("G1", "E2", "A1", "20240301", 480);
    EXPECT_FALSE(can_insert_proposal_and_pair(under, under));
    if (backend() == db::Backend::sqlite) {
        EXPECT_FALSE(can_insert_proposal_and_pair(under, over));
        return;
    }
    ASSERT_TRUE(can_insert_proposal_and_pair(under, over));
    insert_all({under, over});
    exec("update Qnd725Bsm set BsmDat = " + dialect().stamp_in("'20000101000000'"));
    StaffingSum new_under = under;
    new_under.BsmIst = 1;
    new_under.BsmOve = 3;
    StaffingSum new_over = over;
    new_over.BsmIst = 9;
    new_over.BsmOva = 4;

    ASSERT_EQ(0, insert_proposal(test::distinct_proposal("ALONE")));
    ASSERT_EQ(0,
              insert_proposal_and_pair(test::distinct_proposal("WITHPAIR"), new_under, new_over));
    for (const StaffingSum* want : {&new_under, &new_over})
        EXPECT_EQ(describe(*want), describe(read_back(*want)));
    // Both proposals alike in every column but the key and the time stamp.
    std::string columns;
    for (const auto& c : db::proposal_columns())
        if (std::string_view(c.name) != "BdkKey" && std::string_view(c.name) != "BdkDat")
            columns += (columns.empty() ? "" : ", ") + std::string(c.name);
    EXPECT_EQ(2, query_int("select count(*) from Qnd735Bdk"));
    EXPECT_EQ(1,
              query_int("select count(*) from (select distinct " + columns + " from Qnd735Bdk) d"));
    EXPECT_EQ(1, query_int("select count(*) from Qnd735Bdk where BdkKey = 'WITHPAIR' and BdkDat "
                           "is not null"));

    // A key that finds no row: the proposal is stored, the sums are not.
    StaffingSum missing = band("G1", "E3", "A1", "20240301", 480);
    StaffingSum again = new_under;
    again.BsmIst = 77;
    EXPECT_EQ(db::RC_NO_DATA,
              insert_proposal_and_pair(test::distinct_proposal("NOSUM"), again, missing));
    EXPECT_EQ(1, query_int("select count(*) from Qnd735Bdk where BdkKey = 'NOSUM'"));
    EXPECT_EQ(describe(new_under), describe(read_back(new_under)));

    // A proposal key taken already: nothing is written.
    EXPECT_EQ(db::RC_UNIQUE,
              insert_proposal_and_pair(test::distinct_proposal("ALONE"), again, new_over));
    EXPECT_EQ(3, query_int("select count(*) from Qnd735Bdk"));
    EXPECT_EQ(describe(new_under), describe(read_back(new_under)));
    // The failure leaves nothing open: the next combined write works.
    EXPECT_EQ(0, insert_proposal_and_pair(test::distinct_proposal("NEXT"), again, new_over));
    EXPECT_EQ(describe(again), describe(read_back(again)));
}

TEST_P(StaffingSumTest, UpdateOfAMissingRowReturnsNoData) {
    ASSERT_EQ(0, insert_staffing_sum(band("G1", "E1", "A1", "20240301", 360)));
    struct Case {
        const char* name;
        StaffingSum key;
    } cases[] = {
        {"other day", band("G1", "E1", "A1", "20240302", 360)},
        {"other start", band("G1", "E1", "A1", "20240301", 361)},
        {"other staffing type", band("G1", "E1", "A1", "20240301", 360, 2)},
        {"other kind", band("G1", "E1", "A2", "20240301", 360)},
        {"other place", band("G1", "E2", "A1", "20240301", 360)},
        {"other plan group", band("G2", "E1", "A1", "20240301", 360)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(db::RC_NO_DATA, update_staffing_sum(c.key));
    }
    EXPECT_EQ(1, query_int("select count(*) from Qnd725Bsm"));
}

TEST_P(StaffingSumTest, DuplicateInsertFailsAndLeavesTheFirstRow) {
    const StaffingSum first = band("G1", "E1", "A1", "20240301", 360);
    ASSERT_EQ(0, insert_staffing_sum(first));
    StaffingSum again = first;
    again.BsmIst = 99;
    again.BsmErf = "second";
    EXPECT_EQ(db::RC_UNIQUE, insert_staffing_sum(again));
    EXPECT_EQ(1, query_int("select count(*) from Qnd725Bsm"));
    EXPECT_EQ(describe(first), describe(read_back(first)));
    // The failed insert leaves no open transaction behind: the next write works.
    EXPECT_EQ(0, insert_staffing_sum(band("G1", "E1", "A1", "20240302", 360)));
}

TEST_P(StaffingSumTest, DeletesCoverTheirSelectionAndPeriod) {
    const std::vector<StaffingSum> rows = {
        band("G1", "E1", "A1", "20240228", 360), band("G1", "E1", "A1", "20240229", 360),
        band("G1", "E1", "A1", "20240301", 360), band("G1", "E1", "A2", "20240229", 360),
        band("G1", "E2", "A1", "20240229", 360), band("G2", "E1", "A1", "20240229", 360),
    };
    struct Case {
        const char* name;
        std::function<int32_t()> del;
        int32_t status;
        std::vector<std::string> remaining;
    } cases[] = {
        {"plan group over a leap day and month end",
         [] { return delete_group_staffing_sums("G1", "20240229", "20240301"); },
         0,
         {"G1 20240228 E1 A1 360", "G2 20240229 E1 A1 360"}},
        {"place on one day",
         [] { return delete_place_staffing_sums("G1", "E1", "20240229", "20240229"); },
         0,
         {"G1 20240228 E1 A1 360", "G1 20240229 E2 A1 360", "G1 20240301 E1 A1 360",
          "G2 20240229 E1 A1 360"}},
        {"kind",
         [] { return delete_kind_staffing_sums("G1", "E1", "A1", "20240228", "20240229"); },
         0,
         {"G1 20240229 E1 A2 360", "G1 20240229 E2 A1 360", "G1 20240301 E1 A1 360",
          "G2 20240229 E1 A1 360"}},
        {"period without rows",
         [] { return delete_group_staffing_sums("G1", "20240302", "20251231"); },
         db::RC_NO_DATA,
         {"G1 20240228 E1 A1 360", "G1 20240229 E1 A1 360", "G1 20240229 E1 A2 360",
          "G1 20240229 E2 A1 360", "G1 20240301 E1 A1 360", "G2 20240229 E1 A1 360"}},
        {"place without rows",
         [] { return delete_place_staffing_sums("G1", "E9", "20240101", "20241231"); },
         db::RC_NO_DATA,
         {"G1 20240228 E1 A1 360", "G1 20240229 E1 A1 360", "G1 20240229 E1 A2 360",
          "G1 20240229 E2 A1 360", "G1 20240301 E1 A1 360", "G2 20240229 E1 A1 360"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("delete from Qnd725Bsm");
        insert_all(rows);
        EXPECT_EQ(c.status, c.del());
        EXPECT_EQ(c.remaining, all_rows());
    }
}

// Rows of a few days around a leap day and a year end, inserted out of order.
class StaffingSumCursorTest : public StaffingSumTest {
  protected:
    void SetUp() override {
        StaffingSumTest::SetUp();
        insert_all({
            band("G1", "E2", "A1", "20241231", 600, 2, -3),
            band("G1", "E1", "A1", "20250101", 360, 1, 0),
            band("G1", "E1", "A1", "20240229", 480, 1, -2),
            band("G2", "E1", "A1", "20240229", 360, 1, -9),
            band("G1", "E1", "A2", "20240229", 360, 1, -5),
            band("G1", "E1", "A1", "20240229", 360, 1, 3),
            band("G1", "E2", "A1", "20240229", 300, 1, 1),
            band("G1", "E1", "A1", "20240228", 360, 1, -1),
            band("G1", "E1", "A1", "20240301", 360, 1, 0),
            band("G1", "E1", "A1", "20240229", 600, 2, 5),
            band("G1", "E2", "A2", "20240229", 720, 1, 2),
            band("G1", "E2", "A1", "20240229", 540, 1, -4),
            band("G1", "E1", "A2", "20240229", 420, 1, 4),
        });
    }
};

struct CursorCase {
    const char* name;
    std::function<int32_t()> open;
    StaffingSumReader read;
    CursorClose close;
    std::vector<std::string> expected;
};

void walk(const std::vector<CursorCase>& cases) {
    for (const CursorCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(0, c.open());
        EXPECT_EQ(c.expected, drain(c.read, c.close));
    }
}

TEST_P(StaffingSumCursorTest, PeriodCursorsGoByDayPlaceKindAndStart) {
    walk({
        {"plan group",
         [] { return group_sums_open("G1", "20240229", "20241231"); },
         group_sums_read,
         group_sums_close,
         {"G1 20240229 E1 A1 360", "G1 20240229 E1 A1 480", "G1 20240229 E1 A1 600",
          "G1 20240229 E1 A2 360", "G1 20240229 E1 A2 420", "G1 20240229 E2 A1 300",
          "G1 20240229 E2 A1 540", "G1 20240229 E2 A2 720", "G1 20240301 E1 A1 360",
          "G1 20241231 E2 A1 600"}},
        {"place",
         [] { return place_sums_open("G1", "E1", "20240229", "20241231"); },
         place_sums_read,
         place_sums_close,
         {"G1 20240229 E1 A1 360", "G1 20240229 E1 A1 480", "G1 20240229 E1 A1 600",
          "G1 20240229 E1 A2 360", "G1 20240229 E1 A2 420", "G1 20240301 E1 A1 360"}},
        {"kind across the year end",
         [] { return kind_sums_open("G1", "E1", "A1", "20240301", "20250101"); },
         kind_sums_read,
         kind_sums_close,
         {"G1 20240301 E1 A1 360", "G1 20250101 E1 A1 360"}},
        {"period without rows",
         [] { return group_sums_open("G1", "20240302", "20241230"); },
         group_sums_read,
         group_sums_close,
         {}},
    });
}

TEST_P(StaffingSumCursorTest, UnderStaffingCursorsGiveTheDaysWorstBandsFirst) {
    walk({
        {"plan group",
         [] { return group_understaffed_open("G1", "20240229"); },
         group_understaffed_read,
         group_understaffed_close,
         {"G1 20240229 E1 A2 360", "G1 20240229 E2 A1 540", "G1 20240229 E1 A1 480"}},
        {"place",
         [] { return place_understaffed_open("G1", "E1", "20240229"); },
         place_understaffed_read,
         place_understaffed_close,
         {"G1 20240229 E1 A2 360", "G1 20240229 E1 A1 480"}},
        {"kind",
         [] { return kind_understaffed_open("G1", "E1", "A1", "20240229"); },
         kind_understaffed_read,
         kind_understaffed_close,
         {"G1 20240229 E1 A1 480"}},
        {"day without under-staffing",
         [] { return group_understaffed_open("G1", "20240301"); },
         group_understaffed_read,
         group_understaffed_close,
         {}},
    });
}

TEST_P(StaffingSumCursorTest, OverStaffingCursorsGiveTheSameTypesMostOverStaffedFirst) {
    const StaffingSum under = band("G1", "E1", "A1", "20240229", 480, 1, -2);
    walk({
        {"plan group",
         [&] { return group_overstaffed_open(under); },
         group_overstaffed_read,
         group_overstaffed_close,
         {"G1 20240229 E1 A2 420", "G1 20240229 E1 A1 360", "G1 20240229 E2 A2 720",
          "G1 20240229 E2 A1 300"}},
        {"place",
         [&] { return place_overstaffed_open(under); },
         place_overstaffed_read,
         place_overstaffed_close,
         {"G1 20240229 E1 A2 420", "G1 20240229 E1 A1 360"}},
        {"kind",
         [&] { return kind_overstaffed_open(under); },
         kind_overstaffed_read,
         kind_overstaffed_close,
         {"G1 20240229 E1 A1 360"}},
        {"other staffing type",
         [&] {
             StaffingSum other = under;
             other.BsmAsw = 2;
             return kind_overstaffed_open(other);
         },
         kind_overstaffed_read,
         kind_overstaffed_close,
         {"G1 20240229 E1 A1 600"}},
    });
}

TEST_P(StaffingSumCursorTest, EquallyOverStaffedBandsComeInTheOrderOfTheirKey) {
    // Inserted against the key's order, so that neither the order of the
    // rows nor that of an index gives the answer.
    insert_all({
        band("G1", "E2", "A1", "20240301", 300, 1, 2),
        band("G1", "E1", "A2", "20240301", 360, 1, 2),
        band("G1", "E1", "A1", "20240301", 420, 1, 2),
        band("G1", "E1", "A1", "20240301", 300, 1, 2),
        band("G1", "E1", "A1", "20240301", 600, 1, 3),
    });
    const StaffingSum under = band("G1", "E1", "A1", "20240301", 360, 1, 0);
    walk({
        {"plan group",
         [&] { return group_overstaffed_open(under); },
         group_overstaffed_read,
         group_overstaffed_close,
         {"G1 20240301 E1 A1 600", "G1 20240301 E1 A1 300", "G1 20240301 E1 A1 420",
          "G1 20240301 E1 A2 360", "G1 20240301 E2 A1 300"}},
        {"place",
         [&] { return place_overstaffed_open(under); },
         place_overstaffed_read,
         place_overstaffed_close,
         {"G1 20240301 E1 A1 600", "G1 20240301 E1 A1 300", "G1 20240301 E1 A1 420",
          "G1 20240301 E1 A2 360"}},
        {"kind",
         [&] { return kind_overstaffed_open(under); },
         kind_overstaffed_read,
         kind_overstaffed_close,
         {"G1 20240301 E1 A1 600", "G1 20240301 E1 A1 300", "G1 20240301 E1 A1 420"}},
    });
}

// The optimisation reads an over-staffing cursor while its under-staffing
// cursor stays open, and writes staffing sums meanwhile.
TEST_P(StaffingSumCursorTest, CursorsKeepTheirRowsWhileOthersAreReadAndRowsDeleted) {
    ASSERT_EQ(0, group_understaffed_open("G1", "20240229"));
    StaffingSum under{};
    ASSERT_EQ(0, group_understaffed_read(under));
    ASSERT_EQ(0, group_overstaffed_open(under));
    StaffingSum over{};
    ASSERT_EQ(0, group_overstaffed_read(over));
    ASSERT_EQ(0, delete_group_staffing_sums("G1", "20240229", "20240229"));
    EXPECT_EQ((std::vector<std::string>{"G1 20240229 E1 A1 360", "G1 20240229 E2 A2 720",
                                        "G1 20240229 E2 A1 300"}),
              drain(group_overstaffed_read, group_overstaffed_close));
    EXPECT_EQ((std::vector<std::string>{"G1 20240229 E2 A1 540", "G1 20240229 E1 A1 480"}),
              drain(group_understaffed_read, group_understaffed_close));
}

TEST_P(StaffingSumTest, SumReadAddsTheBandsDaysUpToTheEndDate) {
    auto day = [](const char* bdt, int32_t sol, int32_t ist, int32_t htg) {
        StaffingSum b = band("G1", "E1", "A1", bdt, 360);
        b.BsmTtp = "WT";
        b.BsmSol = sol;
        b.BsmIst = ist;
        b.BsmHtg = htg;
        b.BsmHtv = 1;
        b.BsmHtn = 2;
        return b;
    };
    StaffingSum other_type = day("20240303", 100, 100, 100);
    other_type.BsmTtp = "SA";
    StaffingSum other_asw = day("20240303", 100, 100, 100);
    other_asw.BsmAsw = 2;
    insert_all({day("20240228", 100, 100, 100), day("20240229", 2, 3, 1), day("20240301", 4, 5, 0),
                other_type, other_asw, day("20240304", 100, 100, 100)});
    // A day whose required value is NULL counts for no day but adds its staffing.
    exec(
        "insert into Qnd725Bsm (BsmBdt, BsmEso, BsmEsa, BsmSzv, BsmPlg, BsmAsw, BsmTtp, BsmIst)"
        " values ('2024-03-02', 'E1', 'A1', 360, 'G1', 1, 'WT', 7)");

    StaffingSum bsm = day("20240229", 0, 0, 0);
    bsm.BsmMin = 42;
    int32_t count = -1;
    ASSERT_EQ(0, read_sum_totals(bsm, "20240303", count));
    EXPECT_EQ(2, count);
    EXPECT_EQ(6, bsm.BsmSol);
    EXPECT_EQ(15, bsm.BsmIst);
    EXPECT_EQ(1, bsm.BsmHtg);
    EXPECT_EQ(2, bsm.BsmHtv);
    EXPECT_EQ(4, bsm.BsmHtn);
    EXPECT_EQ(42, bsm.BsmMin);

    StaffingSum none = day("20240305", 9, 9, 9);
    count = -1;
    ASSERT_EQ(0, read_sum_totals(none, "20240331", count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(0, none.BsmSol);
    EXPECT_EQ(0, none.BsmIst);
}

// --- requirements --------------------------------------------------------

std::string describe(const Requirement& b) {
    return fmt::format(
        "Plg={} Eso={} Esa={} Ttp={} Von={} Bis={} Bsz={} Txt={} Sol={} Max={} Min={} Mwt={} "
        "Vtg={} Atg={} Kgw={} Kmw={} Asw={}",
        b.BssPlg.view(), b.BssEso.view(), b.BssEsa.view(), b.BssTtp.view(), b.BssVon, b.BssBis,
        b.BssBsz.view(), b.BssTxt.view(), b.BssSol, b.BssMax, b.BssMin, b.BssMwt, b.BssVtg,
        b.BssAtg, b.BssKgw, b.BssKmw, b.BssAsw);
}

Requirement requirement(std::string_view plg, std::string_view eso, std::string_view esa,
                        std::string_view ttp, int32_t start_at, int32_t asw = 1) {
    Requirement b{};
    b.BssPlg = plg;
    b.BssEso = eso;
    b.BssEsa = esa;
    b.BssTtp = ttp;
    b.BssVon = start_at;
    b.BssAsw = asw;
    return b;
}

class RequirementTest : public test::DbTest {
  protected:
    // A row whose every column differs from the others.
    void insert_full(const Requirement& key) {
        exec(fmt::format(
            "insert into Qnd720Bss (BssPlg, BssEso, BssEsa, BssTtp, BssBsz, BssVon, BssBis,"
            " BssTxt, BssSol, BssMin, BssMax, BssMwt, BssVtg, BssAtg, BssKgw, BssKmw, BssAsw)"
            " values ('{}', '{}', '{}', '{}', 'F''1', {}, 960, 'it''s; delete', 5, 3, 7, 2.5,"
            " 11, 12, 13, 14, {})",
            key.BssPlg.view(), key.BssEso.view(), key.BssEsa.view(), key.BssTtp.view(), key.BssVon,
            key.BssAsw));
    }
    void insert_bare(const Requirement& key) {
        exec(
            fmt::format("insert into Qnd720Bss (BssPlg, BssEso, BssEsa, BssTtp, BssVon, BssAsw)"
                        " values ('{}', '{}', '{}', '{}', {}, {})",
                        key.BssPlg.view(), key.BssEso.view(), key.BssEsa.view(), key.BssTtp.view(),
                        key.BssVon, key.BssAsw));
    }
    static Requirement full_of(const Requirement& key) {
        Requirement b = key;
        b.BssBis = 960;
        b.BssBsz = "F'1";
        b.BssTxt = "it's; delete";
        b.BssSol = 5;
        b.BssMin = 3;
        b.BssMax = 7;
        b.BssMwt = 2.5;
        b.BssVtg = 11;
        b.BssAtg = 12;
        b.BssKgw = 13;
        b.BssKmw = 14;
        return b;
    }
};

TEST_P(RequirementTest, KeyReadFillsTheWholeRecordAndNullsReadAsEmptyOrZero) {
    const Requirement full = requirement("G1", "E1", "A1", "WT", 480, 2);
    const Requirement bare = requirement("G1", "E1", "A1", "WT", 480, 3);
    insert_full(full);
    insert_bare(bare);

    Requirement in = full;
    ASSERT_EQ(0, read_requirement(in));
    EXPECT_EQ(describe(full_of(full)), describe(in));

    Requirement over_old_values = full_of(bare);
    ASSERT_EQ(0, read_requirement(over_old_values));
    EXPECT_EQ(describe(bare), describe(over_old_values));
}

TEST_P(RequirementTest, KeyReadWithoutRowLeavesTheRecord) {
    insert_full(requirement("G1", "E1", "A1", "WT", 480));
    for (const Requirement& key :
         {requirement("G1", "E1", "A1", "WT", 480, 2), requirement("G1", "E1", "A1", "SA", 480),
          requirement("G1", "E1", "A1", "WT", 481)}) {
        SCOPED_TRACE(describe(key));
        Requirement rec = key;
        rec.BssTxt = "kept";
        EXPECT_EQ(db::RC_NO_DATA, read_requirement(rec));
        EXPECT_EQ("kept", rec.BssTxt.view());
    }
}

TEST_P(RequirementTest, AverageWriteChangesOnlyTheRowsAverage) {
    const Requirement target = requirement("G1", "E1", "A1", "WT", 480);
    const Requirement other = requirement("G1", "E1", "A1", "WT", 480, 2);
    insert_full(target);
    insert_full(other);

    Requirement changed = full_of(target);
    changed.BssMwt = 1.75;
    changed.BssSol = 99;  // only the average is written
    ASSERT_EQ(0, write_requirement_mean(changed));

    Requirement rec = target;
    ASSERT_EQ(0, read_requirement(rec));
    Requirement expected = full_of(target);
    expected.BssMwt = 1.75;
    EXPECT_EQ(describe(expected), describe(rec));
    rec = other;
    ASSERT_EQ(0, read_requirement(rec));
    EXPECT_EQ(describe(full_of(other)), describe(rec));

    EXPECT_EQ(db::RC_NO_DATA, write_requirement_mean(requirement("G1", "E1", "A1", "SA", 480)));
}

TEST_P(RequirementTest, PlanGroupCursorGoesByPlaceKindDayTypeAndStart) {
    for (const Requirement& b :
         {requirement("G1", "E2", "A1", "WT", 300), requirement("G1", "E1", "A2", "WT", 300),
          requirement("G1", "E1", "A1", "WT", 480), requirement("G2", "E1", "A1", "WT", 300),
          requirement("G1", "E1", "A1", "SA", 300), requirement("G1", "E1", "A1", "WT", 360)})
        insert_full(b);

    ASSERT_EQ(0, group_requirements_open("G1"));
    std::vector<std::string> keys;
    Requirement r{};
    int32_t rc = 0;
    while ((rc = group_requirements_read(r)) == 0) {
        EXPECT_EQ(describe(full_of(r)), describe(r));
        keys.push_back(fmt::format("{} {} {} {}", r.BssEso.view(), r.BssEsa.view(), r.BssTtp.view(),
                                   r.BssVon));
    }
    EXPECT_EQ(db::RC_NO_DATA, rc);
    EXPECT_EQ(0, group_requirements_close());
    EXPECT_EQ((std::vector<std::string>{"E1 A1 SA 300", "E1 A1 WT 360", "E1 A1 WT 480",
                                        "E1 A2 WT 300", "E2 A1 WT 300"}),
              keys);
}

TEST_P(RequirementTest, DayTypeCursorTakesThePlaceAndThePersonsPlacesOfTheDay) {
    for (const Requirement& b :
         {requirement("G1", "E1", "A1", "WT", 480), requirement("G1", "E2", "A1", "WT", 360),
          requirement("G1", "E3", "A1", "WT", 300), requirement("G1", "E4", "A1", "WT", 300),
          requirement("G1", "E2", "A2", "WT", 360), requirement("G1", "E2", "A1", "SA", 360),
          requirement("G2", "E2", "A1", "WT", 360)})
        insert_full(b);
    exec(
        "insert into Qnd711Peo (PeoPnr, PeoEso, PeoVon, PeoBis) values"
        " ('P1', 'E2', '2024-02-01', '2024-02-29'), ('P1', 'E3', '2024-03-01', NULL),"
        " ('P2', 'E4', '2000-01-01', NULL), ('', 'E4', '2000-01-01', NULL)");

    struct Case {
        const char* person;
        const char* date;
        std::vector<std::string> places;
    } cases[] = {
        {"P1", "20240229", {"E1", "E2"}},  // last day of an assignment
        {"P1", "20240301", {"E1", "E3"}},  // first day of an open-ended one
        {"P1", "20240131", {"E1"}},       {"P2", "20240229", {"E1", "E4"}},
        {"P3", "20240229", {"E1"}},       {"", "", {"E1"}},
        {"", "20240229", {"E1"}},  // an empty person number never meets a Peo row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} {}", c.person, c.date));
        ASSERT_EQ(0, day_type_requirements_open("G1", "E1", "A1", "WT", c.person, c.date));
        std::vector<std::string> places;
        Requirement r{};
        int32_t rc = 0;
        while ((rc = day_type_requirements_read(r)) == 0) places.push_back(r.BssEso.str());
        EXPECT_EQ(db::RC_NO_DATA, rc);
        EXPECT_EQ(0, day_type_requirements_close());
        std::sort(places.begin(), places.end());
        EXPECT_EQ(c.places, places);
    }
}

TEST_P(RequirementTest, DaySpecificRequiredValue) {
    exec(
        "insert into Qnd724Bsa (BsaPlg, BsaEso, BsaEsa, BsaTtp, BsaVon, BsaAsw, BsaDtm, BsaSol)"
        " values ('G1', 'E1', 'A1', 'WT', 480, 1, '2024-02-29', 3),"
        " ('G1', 'E1', 'A1', 'WT', 480, 1, '2024-03-01', NULL),"
        " ('G1', 'E1', 'A1', 'WT', 480, 2, '2024-02-29', 8)");
    struct Case {
        const char* name;
        const char* day;
        int32_t asw;
        int32_t status;
        int32_t required;
    } cases[] = {
        {"value", "20240229", 1, 0, 3},
        {"NULL value", "20240301", 1, 0, -1},
        {"other staffing type", "20240229", 2, 0, 8},
        {"no row: the preset stays", "20240302", 1, db::RC_NO_DATA, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StaffingSum b = band("G1", "E1", "A1", c.day, 480, c.asw);
        b.BsmTtp = "WT";
        int32_t required = 42;
        EXPECT_EQ(c.status, read_day_required_value(b, required));
        EXPECT_EQ(c.required, required);
    }
}

// With the plan group's data alive, every question gets the answer of its
// own statement: from the one read of the place and kind inside the
// period, from the database outside it.
TEST_P(RequirementTest, DaySpecificRequiredValuesKeptAnswerAsTheStatement) {
    exec(
        "insert into Qnd724Bsa (BsaPlg, BsaEso, BsaEsa, BsaTtp, BsaVon, BsaAsw, BsaDtm, BsaSol)"
        " values ('G1', 'E1', 'A1', 'WT', 480, 1, '2024-02-29', 3),"
        " ('G1', 'E1', 'A1', 'WT', 480, 1, '2024-03-01', NULL),"
        " ('G1', 'E1', 'A1', 'WT', 480, 2, '2024-02-29', 8),"
        " ('G1', 'E1', 'A1', 'WT ', 480, 1, '2024-02-28', 4),"
        " ('G1', 'E1', 'A1', 'WT', 480, 1, '2024-03-02', 6),"
        " ('G1', 'E2', 'A1', 'WT', 480, 1, '2024-02-29', 5)");
    struct Case {
        const char* name;
        const char* eso;
        const char* ttp;
        const char* day;
        int32_t asw;
    } cases[] = {
        {"value", "E1", "WT", "20240229", 1},
        {"NULL value", "E1", "WT", "20240301", 1},
        {"other staffing type", "E1", "WT", "20240229", 2},
        {"other start", "E1", "WT", "20240229", 1},
        {"no row", "E1", "WT", "20240228", 1},
        {"day type with a trailing blank", "E1", "WT ", "20240228", 1},
        {"empty day type", "E1", "", "20240229", 1},
        {"day after the period", "E1", "WT", "20240302", 1},
        {"other place", "E2", "WT", "20240229", 1},
        {"no date", "E1", "WT", "20240230", 1},
        {"empty day", "E1", "WT", "", 1},
    };
    const auto ask = [](const Case& c) {
        StaffingSum b = band("G1", c.eso, "A1", c.day, 480, c.asw);
        b.BsmTtp = c.ttp;
        if (std::string_view(c.name) == "other start") b.BsmSzv = 360;
        int32_t required = 42;
        const int32_t rc = read_day_required_value(b, required);
        return fmt::format("{} {}", rc, required);
    };
    std::vector<std::string> fresh;
    for (const Case& c : cases) fresh.push_back(ask(c));
    EXPECT_EQ("0 3", fresh[0]);
    EXPECT_EQ("0 -1", fresh[1]);
    EXPECT_EQ("1403 42", fresh[4]);

    db::PlanGroupData kept("G1", "20240228", "20240301");
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].name);
            EXPECT_EQ(fresh[i], ask(cases[i]));
        }
    // Read once: a row written behind the kept values' back is not seen
    // inside their reach (no run does that while the plan group carries its work mark).
    exec("delete from Qnd724Bsa where BsaEso = 'E1' and BsaDtm = '2024-02-29'");
    EXPECT_EQ("0 3", ask(cases[0]));
}

// --- older databases without BsmOva and BsmOve ----------------------------

class LegacyStaffingSumTest : public StaffingSumTest {
  protected:
    bool legacy() const override { return true; }
};

TEST_P(LegacyStaffingSumTest, FirstInsertFallsBackAndTheRunStaysWithTheShortForm) {
    ASSERT_TRUE(bsm_switch_on());
    const StaffingSum first = band("G1", "E1", "A1", "20240229", 480, 1, -2);
    ASSERT_EQ(0, insert_staffing_sum(first));
    EXPECT_FALSE(bsm_switch_on());
    EXPECT_EQ(1, query_int("select count(*) from Qnd725Bsm"));

    StaffingSum second = band("G1", "E1", "A1", "20240229", 360, 1, 3);
    ASSERT_EQ(0, insert_staffing_sum(second));
    second.BsmIst = 77;
    ASSERT_EQ(0, update_staffing_sum(second));

    ASSERT_EQ(0, group_sums_open("G1", "20240229", "20240229"));
    const StaffingSum* in_cursor_order[] = {&second, &first};
    for (const StaffingSum* want : in_cursor_order) {
        StaffingSum expected = *want;
        expected.BsmOva = 0;
        expected.BsmOve = 0;
        StaffingSum out = distinct_band();  // holds 31 and 32 in BsmOva and BsmOve
        ASSERT_EQ(0, group_sums_read(out));
        EXPECT_EQ(describe(expected), describe(out));
    }
    group_sums_close();
}

TEST_P(LegacyStaffingSumTest, EveryWholeRowStatementSwitchesAndTheOthersNeverDo) {
    exec(
        "insert into Qnd725Bsm (BsmBdt, BsmEso, BsmEsa, BsmSzv, BsmPlg, BsmAsw, BsmFkt)"
        " values ('2024-02-29', 'E1', 'A1', 480, 'G1', 1, -1),"
        " ('2024-02-29', 'E1', 'A1', 360, 'G1', 1, 2)");
    const StaffingSum under = band("G1", "E1", "A1", "20240229", 480, 1, -1);
    const StaffingSum over = band("G1", "E1", "A1", "20240229", 360, 1, 2);
    struct Case {
        const char* name;
        std::function<int32_t()> run;
        int32_t status;
        bool switches;
    } cases[] = {
        {"update", [&] { return update_staffing_sum(under); }, 0, true},
        {"pair update", [&] { return update_staffing_sum_pair(under, over); }, 0, true},
        {"period cursor", [] { return place_sums_open("G1", "E1", "20240229", "20240229"); }, 0,
         true},
        {"under-staffing cursor",
         [] { return kind_understaffed_open("G1", "E1", "A1", "20240229"); }, 0, true},
        {"over-staffing cursor", [&] { return group_overstaffed_open(under); }, 0, true},
        {"sum",
         [&] {
             StaffingSum b = under;
             int32_t count = 0;
             return read_sum_totals(b, "20240229", count);
         },
         0, false},
        {"delete", [] { return delete_group_staffing_sums("G1", "20200101", "20200101"); },
         db::RC_NO_DATA, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::connection()->sum_columns.on = true;  // as at the start of a run
        EXPECT_EQ(c.status, c.run());
        EXPECT_EQ(!c.switches, bsm_switch_on());
    }
    place_sums_close();
    kind_understaffed_close();
    group_overstaffed_close();
    if (backend() == db::Backend::postgresql) {
        // The proposal with the pair takes the form the switch stands at and
        // never moves it (the missing column may be the proposal's); the
        // failed long form leaves no proposal behind.
        SCOPED_TRACE("proposal with the pair update");
        db::connection()->sum_columns.on = true;
        EXPECT_EQ(db::RC_UNKNOWN_COLUMN,
                  insert_proposal_and_pair(test::distinct_proposal("LEGACY"), under, over));
        EXPECT_TRUE(bsm_switch_on());
        EXPECT_EQ(0, query_int("select count(*) from Qnd735Bdk"));
        db::connection()->sum_columns.on = false;
        EXPECT_EQ(0, insert_proposal_and_pair(test::distinct_proposal("LEGACY"), under, over));
        EXPECT_FALSE(bsm_switch_on());
        EXPECT_EQ(1, query_int("select count(*) from Qnd735Bdk"));
    }

    ASSERT_EQ(0, kind_understaffed_open("G1", "E1", "A1", "20240229"));
    StaffingSum out = distinct_band();
    ASSERT_EQ(0, kind_understaffed_read(out));
    StaffingSum expected = under;  // as the update wrote it, without the newer columns
    expected.BsmOva = 0;
    expected.BsmOve = 0;
    EXPECT_EQ(describe(expected), describe(out));
    kind_understaffed_close();
}

STAFFOMAT_BOTH_BACKENDS(StaffingSumTest);
STAFFOMAT_BOTH_BACKENDS(StaffingSumCursorTest);
STAFFOMAT_BOTH_BACKENDS(RequirementTest);
STAFFOMAT_BOTH_BACKENDS(LegacyStaffingSumTest);

}  // namespace
}  // namespace staffomat
