#include "db/proposals.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "db/client.hpp"
#include "db/dialect.hpp"
#include "db/session.hpp"
#include "db_fixture.hpp"
#include "frame/clock.hpp"
#include "proposal_rows.hpp"

namespace staffomat {
namespace {

// The plan-data row of the proposal's current staffing.
PlanRow staffing_of(const Proposal& k) {
    // Takes the current side of the proposal, not the proposed one held in BdkOso, BdkOsa, BdkOsv
    // and BdkOsw. The remaining plan fields stay at their initial values, as the lookups under
    // test do not need them.
    PlanRow b;
    b.BdpPnr = k.BdkPnr;
    b.BdpBdt = k.BdkBdt;
    b.BdpEso = k.BdkEso;
    b.BdpEsa = k.BdkEsa;
    b.BdpSzv = k.BdkSzv;
    b.BdpAsw = k.BdkAsw;
    b.BdpPlg = k.BdkPlg;
    b.BdpAkt = k.BdkAkt;
    return b;
}

// Every field the read fills (all but BdkKey, BdkLfd, BdkZvo, BdkZbi, BdkDat).
void expect_same_proposal(const Proposal& a, const Proposal& b) {
    // Both sides of the proposal are compared, so a read that swaps a current field with its
    // proposed counterpart shows up. A new column the read fills needs a line here.
    EXPECT_EQ(a.BdkPnr.str(), b.BdkPnr.str());
    EXPECT_EQ(a.BdkBdt.str(), b.BdkBdt.str());
    EXPECT_EQ(a.BdkEso.str(), b.BdkEso.str());
    EXPECT_EQ(a.BdkEsa.str(), b.BdkEsa.str());
    EXPECT_EQ(a.BdkSzv, b.BdkSzv);
    EXPECT_EQ(a.BdkSzb, b.BdkSzb);
    EXPECT_EQ(a.BdkBsz.str(), b.BdkBsz.str());
    EXPECT_EQ(a.BdkJhr, b.BdkJhr);
    EXPECT_EQ(a.BdkMon, b.BdkMon);
    EXPECT_EQ(a.BdkWoc, b.BdkWoc);
    EXPECT_EQ(a.BdkJwc, b.BdkJwc);
    EXPECT_EQ(a.BdkTtp.str(), b.BdkTtp.str());
    EXPECT_EQ(a.BdkTag, b.BdkTag);
    EXPECT_EQ(a.BdkZtv, b.BdkZtv);
    EXPECT_EQ(a.BdkZtb, b.BdkZtb);
    EXPECT_EQ(a.BdkKst.str(), b.BdkKst.str());
    EXPECT_EQ(a.BdkFc1.str(), b.BdkFc1.str());
    EXPECT_EQ(a.BdkFc2.str(), b.BdkFc2.str());
    EXPECT_EQ(a.BdkFc3.str(), b.BdkFc3.str());
    EXPECT_EQ(a.BdkOso.str(), b.BdkOso.str());
    EXPECT_EQ(a.BdkOsa.str(), b.BdkOsa.str());
    EXPECT_EQ(a.BdkOsv, b.BdkOsv);
    EXPECT_EQ(a.BdkOsb, b.BdkOsb);
    EXPECT_EQ(a.BdkOsz.str(), b.BdkOsz.str());
    EXPECT_EQ(a.BdkPlg.str(), b.BdkPlg.str());
    EXPECT_EQ(a.BdkAsw, b.BdkAsw);
    EXPECT_EQ(a.BdkSts.str(), b.BdkSts.str());
    EXPECT_EQ(a.BdkFnr, b.BdkFnr);
    EXPECT_EQ(a.BdkSta, b.BdkSta);
    EXPECT_EQ(a.BdkTxt.str(), b.BdkTxt.str());
    EXPECT_EQ(a.BdkErf.str(), b.BdkErf.str());
    EXPECT_EQ(a.BdkAzt, b.BdkAzt);
    EXPECT_EQ(a.BdkId1, b.BdkId1);
    EXPECT_EQ(a.BdkId2, b.BdkId2);
    EXPECT_EQ(a.BdkId3, b.BdkId3);
    EXPECT_EQ(a.BdkId4, b.BdkId4);
    EXPECT_EQ(a.BdkId5, b.BdkId5);
    EXPECT_EQ(a.BdkId6, b.BdkId6);
    EXPECT_EQ(a.BdkId7, b.BdkId7);
    EXPECT_EQ(a.BdkId8, b.BdkId8);
    EXPECT_EQ(a.BdkAkt, b.BdkAkt);
    EXPECT_EQ(a.BdkRnd, b.BdkRnd);
    EXPECT_EQ(a.BdkOsw, b.BdkOsw);
}

// Adds to the database fixture an insert that reports the failing key, a row count, and a prepared
// record for reads.
class ProposalTest : public test::DbTest {
  protected:
    // The ASSERT ends this helper and not the test that calls it, so a test continues after a
    // failed insert with the failure already recorded.
    void insert(const Proposal& k) { ASSERT_EQ(insert_proposal(k), 0) << k.BdkKey.str(); }
    // The condition goes into the statement unchanged, so it must be complete SQL with its own
    // quotes; "1 = 1" counts the whole table.
    long long rows_where(const std::string& cond) {
        return query_int("select count(*) from Qnd735Bdk where " + cond);
    }
    // A caller's record for the read: its key set, the kept fields marked.
    static Proposal reader(const char* key) {
        Proposal out;
        out.BdkKey = key;
        out.BdkLfd = 77;
        out.BdkZvo = "KEEPVO";
        out.BdkZbi = "KEEPBI";
        out.BdkTxt = "untouched";
        return out;
    }
};

TEST_P(ProposalTest, InsertedProposalReadsBackForItsPlanRow) {
    // Stamped on the clock of this process.
    const std::string before = local_timestamp(std::time(nullptr)).str();
    const Proposal k = test::distinct_proposal("OPTVS1234567890");
    insert(k);
    const std::string after = local_timestamp(std::time(nullptr)).str();

    Proposal got = reader("OPTVS1234567890");
    // The lookup has two inputs: the staffing from the plan row and the proposal key already set
    // in got, which is also the output record.
    ASSERT_EQ(read_proposal_of_row(staffing_of(k), got), 0);
    expect_same_proposal(got, k);
    EXPECT_EQ(got.BdkKey.str(), "OPTVS1234567890");
    EXPECT_EQ(got.BdkLfd, 77);
    EXPECT_EQ(got.BdkZvo.str(), "KEEPVO");
    EXPECT_EQ(got.BdkZbi.str(), "KEEPBI");
    // The fixed width of 14 digits is what lets the text comparisons below stand for time order.
    ASSERT_EQ(got.BdkDat.size(), 14u);
    EXPECT_LE(before, got.BdkDat.str());
    EXPECT_GE(after, got.BdkDat.str());

    // The day is a date, the period plain text, line and key as given.
    EXPECT_EQ(rows_where("BdkBdt = '2024-02-29' and BdkLfd = 1"), 1);
    // No condition is needed, because this test has stored a single proposal.
    EXPECT_EQ(query_text("select BdkZvo from Qnd735Bdk"), "20240229");
    EXPECT_EQ(query_text("select BdkZbi from Qnd735Bdk"), "20240301");
}

TEST_P(ProposalTest, ReadFindsNothingButTheKeysProposalLine) {
    Proposal control = test::distinct_proposal("OPTVS1");
    control.BdkLfd = 999;
    insert(control);
    const PlanRow bdp = staffing_of(control);

    struct Case {
        const char* name;
        const char* key;
        void (*change)(PlanRow&);
    };
    // In the first case key and plan row fit the stored row exactly, so nothing but its line
    // number keeps it from being found.
    const Case cases[] = {
        {"control row only", "OPTVS1", [](PlanRow&) {}},
        {"other key", "OPTVS2", [](PlanRow&) {}},
        {"other staffing type", "OPTVS1", [](PlanRow& b) { b.BdpAsw = 2; }},
        {"other band start", "OPTVS1", [](PlanRow& b) { b.BdpSzv = 481; }},
        {"next day", "OPTVS1", [](PlanRow& b) { b.BdpBdt = "20240301"; }},
        {"other person", "OPTVS1", [](PlanRow& b) { b.BdpPnr = "P2"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlanRow other = bdp;
        c.change(other);
        Proposal got = reader(c.key);
        EXPECT_EQ(read_proposal_of_row(other, got), db::RC_NO_DATA);
        EXPECT_EQ(got.BdkTxt.str(), "untouched");
        // reader leaves BdkPnr empty, so a value here would come from a row that should not have
        // been returned.
        EXPECT_EQ(got.BdkPnr.str(), "");
    }

    Proposal line = test::distinct_proposal("OPTVS1");
    line.BdkTxt = "the line";
    insert(line);
    Proposal got = reader("OPTVS1");
    ASSERT_EQ(read_proposal_of_row(bdp, got), 0);
    EXPECT_EQ(got.BdkTxt.str(), "the line");
}

TEST_P(ProposalTest, NullColumnsReadAsEmptyOrZero) {
    // Plain SQL leaves the other columns without a value, which does not depend on how
    // insert_proposal writes empty texts.
    exec(
        "insert into Qnd735Bdk (BdkKey, BdkLfd, BdkPnr, BdkBdt, BdkEso, BdkEsa, BdkSzv, BdkAsw)"
        " values ('K1', 1, 'P1', '2026-03-02', 'E1', 'A1', 480, 1)");
    // BdpPlg and BdpAkt stay unset, as do their columns in the inserted row, and the read is still
    // expected to find it.
    PlanRow bdp;
    bdp.BdpPnr = "P1";
    bdp.BdpBdt = "20260302";
    bdp.BdpEso = "E1";
    bdp.BdpEsa = "A1";
    bdp.BdpSzv = 480;
    bdp.BdpAsw = 1;
    // A filled record, so that values left over from before the read would show where the columns
    // are NULL.
    Proposal got = test::distinct_proposal("K1");
    ASSERT_EQ(read_proposal_of_row(bdp, got), 0);

    Proposal expected;
    expected.BdkPnr = "P1";
    expected.BdkBdt = "20260302";
    expected.BdkEso = "E1";
    expected.BdkEsa = "A1";
    expected.BdkSzv = 480;
    expected.BdkAsw = 1;
    expect_same_proposal(got, expected);
    EXPECT_EQ(got.BdkDat.str(), "");
}

TEST_P(ProposalTest, DuplicateKeyAndLineFailsAndLeavesNothing) {
    insert(test::distinct_proposal("OPTVS1"));
    // Key and line both repeat the first proposal; the changed text does not make it a different
    // row.
    Proposal again = test::distinct_proposal("OPTVS1");
    again.BdkTxt = "second";
    EXPECT_EQ(insert_proposal(again), db::RC_UNIQUE);
    EXPECT_EQ(rows_where("1 = 1"), 1);
    EXPECT_EQ(rows_where("BdkTxt = 'second'"), 0);

    // An empty text is stored as NULL, the next line of the key is another row.
    again.BdkLfd = 2;
    again.BdkKst = "";
    EXPECT_EQ(insert_proposal(again), 0);
    EXPECT_EQ(rows_where("BdkLfd = 2 and BdkKst is null"), 1);
}

TEST_P(ProposalTest, IsStaffingProposedCountsTheOptimisationsProposalsOfTheStaffing) {
    // Five proposals under separate keys, so that none is refused as a duplicate. K3, K4 and K5
    // differ from the first in one field each, K2 in creator and type.
    Proposal base = test::distinct_proposal("K1");
    insert(base);
    Proposal other_creator = test::distinct_proposal("K2");
    other_creator.BdkErf = "MANUELL";
    other_creator.BdkAsw = 3;  // not asked for
    insert(other_creator);
    Proposal processed = test::distinct_proposal("K3");
    processed.BdkSta = 1;
    insert(processed);
    Proposal control = test::distinct_proposal("K4");
    control.BdkLfd = 999;
    insert(control);
    Proposal other_band = test::distinct_proposal("K5");
    other_band.BdkSzv = 600;
    insert(other_band);

    // Starts at -1, which no count can return, so a result that was never written cannot pass for
    // a real one.
    int32_t count = -1;
    EXPECT_EQ(count_proposals_of_row(staffing_of(base), count), 0);
    EXPECT_EQ(count, 2);

    PlanRow nobody = staffing_of(base);
    nobody.BdpPnr = "P9";
    // Finding none is a success with count 0, not RC_NO_DATA, and the 2 from the call before must
    // be overwritten.
    EXPECT_EQ(count_proposals_of_row(nobody, count), 0);
    EXPECT_EQ(count, 0);
}

TEST_P(ProposalTest, CountOptimisationProposalsCountsLeavingAndEnteringProposals) {
    // Band E1/A1 480, type 1, on 2024-02-29.
    auto add = [&](const char* key, auto change) {
        // Each row starts from the same template, so the passed change is its only difference from
        // LEAVE1 besides the key.
        Proposal k = test::distinct_proposal(key);
        change(k);
        insert(k);
    };
    add("LEAVE1", [](Proposal&) {});
    add("LEAVE2", [](Proposal& k) {
        k.BdkPlg = "PG2";  // no plan group asked for
        k.BdkPnr = "P2";
    });
    // The reverse of the others: its current side is moved to E7 and its proposed side set to the
    // band that is asked about.
    add("ENTER", [](Proposal& k) {
        k.BdkEso = "E7";
        k.BdkOso = "E1";
        k.BdkOsa = "A1";
        k.BdkOsv = 480;
        k.BdkOsw = 1;
    });
    add("MANUAL", [](Proposal& k) { k.BdkErf = "MANUELL"; });
    add("STA1", [](Proposal& k) { k.BdkSta = 1; });
    add("DAY", [](Proposal& k) { k.BdkBdt = "20240301"; });
    add("TYPE", [](Proposal& k) { k.BdkAsw = 2; });
    add("CTRL", [](Proposal& k) { k.BdkLfd = 999; });

    // The band is given by day, place, kind, start and type. BsmPlg is filled too, but LEAVE2 with
    // its other plan group still counts.
    StaffingSum bsm;
    bsm.BsmBdt = "20240229";
    bsm.BsmEso = "E1";
    bsm.BsmEsa = "A1";
    bsm.BsmSzv = 480;
    bsm.BsmAsw = 1;
    bsm.BsmPlg = "PG1";
    int32_t leaving = -1;
    int32_t entering = -1;
    EXPECT_EQ(count_band_proposals(bsm, leaving, entering), 0);
    // LEAVE1 and LEAVE2 have the band as their current side. MANUAL, STA1, DAY, TYPE and CTRL each
    // miss one condition: creator, status, day, type or line.
    EXPECT_EQ(leaving, 2);
    EXPECT_EQ(entering, 1);

    // Now the band is the template's proposed side, so the same rows are seen from the other end
    // and no proposal leaves it.
    bsm.BsmEso = "E2";
    bsm.BsmEsa = "A2";
    bsm.BsmSzv = 840;
    bsm.BsmAsw = 2;
    EXPECT_EQ(count_band_proposals(bsm, leaving, entering), 0);
    EXPECT_EQ(leaving, 0);
    EXPECT_EQ(entering, 3);  // LEAVE1, LEAVE2, TYPE; the others are not counted
}

TEST_P(ProposalTest, DeletesRemoveProposalsWithEitherSideInScope) {
    struct Seed {
        const char* key;
        const char* plg;
        const char* eso;
        const char* esa;
        const char* oso;
        const char* osa;
        const char* bdt;
    };
    // K7 and K8 carry E1 and A1 on different sides, so they catch a condition that takes the place
    // from one side and the kind from the other. K5 lies one day past March, K6 in another plan
    // group, and K1 and K4 on the first and last day.
    const Seed seeds[] = {
        {"K1", "PG1", "E1", "A1", "E2", "A2", "20260301"},
        {"K2", "PG1", "E2", "A2", "E1", "A1", "20260315"},
        {"K3", "PG1", "E2", "A1", "E2", "A2", "20260310"},
        {"K4", "PG1", "E1", "A2", "E3", "A3", "20260331"},
        {"K5", "PG1", "E1", "A1", "E2", "A2", "20260401"},
        {"K6", "PG2", "E1", "A1", "E2", "A2", "20260310"},
        {"K7", "PG1", "E3", "A1", "E1", "A2", "20260305"},
        {"K8", "PG1", "E1", "A3", "E4", "A1", "20260310"},
    };
    // Clears the table before filling it, since every case below deletes from it and the next one
    // needs all eight rows again.
    auto seed = [&] {
        exec("delete from Qnd735Bdk");
        for (const Seed& s : seeds) {
            Proposal k = test::distinct_proposal(s.key);
            k.BdkPlg = s.plg;
            k.BdkEso = s.eso;
            k.BdkEsa = s.esa;
            k.BdkOso = s.oso;
            k.BdkOsa = s.osa;
            k.BdkBdt = s.bdt;
            insert(k);
        }
    };
    // Walks the seeds in their own order, so the expected lists must name the keys in that order,
    // separated by single spaces.
    auto remaining = [&] {
        std::string left;
        for (const Seed& s : seeds)
            if (rows_where(std::string("BdkKey = '") + s.key + "'") == 1)
                left += (left.empty() ? "" : " ") + std::string(s.key);
        return left;
    };

    struct Case {
        const char* name;
        int32_t (*run)();
        int32_t status;
        const char* left;
    };
    // For E1 with A1, K1 matches on its current side and K2 on its proposed side, and both go. For
    // E2 with A2 up to 9 March, K1 matches on its proposed side; K2 and K3 would too, but their
    // days, the 15th and the 10th, come after the end.
    const Case cases[] = {
        {"plan group", [] { return delete_group_proposals("PG1", "20260301", "20260331"); }, 0,
         "K5 K6"},
        {"place on either side",
         [] { return delete_place_proposals("PG1", "E1", "20260301", "20260331"); }, 0, "K3 K5 K6"},
        {"place and kind on either side",
         [] { return delete_kind_proposals("PG1", "E1", "A1", "20260301", "20260331"); }, 0,
         "K3 K4 K5 K6 K7 K8"},
        {"proposed side only",
         [] { return delete_kind_proposals("PG1", "E2", "A2", "20260301", "20260309"); }, 0,
         "K2 K3 K4 K5 K6 K7 K8"},
        {"nothing in scope",
         [] { return delete_place_proposals("PG3", "E1", "20260301", "20260331"); }, db::RC_NO_DATA,
         "K1 K2 K3 K4 K5 K6 K7 K8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seed();
        EXPECT_EQ(c.run(), c.status);
        // Checked after a refused or empty delete as well, where all eight keys must still be
        // there.
        EXPECT_EQ(remaining(), c.left);
    }
}

TEST_P(ProposalTest, CountsWithoutSession) {
    db_disconnect();
    int32_t count = 5;
    EXPECT_EQ(count_proposals_of_row(PlanRow{}, count), db::RC_NOT_CONNECTED);
    EXPECT_EQ(count, 0);  // set before the count is tried
    int32_t leaving = 5;
    int32_t entering = 6;
    EXPECT_EQ(count_band_proposals(StaffingSum{}, leaving, entering), db::RC_NOT_CONNECTED);
    // Unlike the single count above, which is set to 0 before the attempt, these two outputs keep
    // the caller's values on failure. A caller must look at the status before using them.
    EXPECT_EQ(leaving, 5);
    EXPECT_EQ(entering, 6);
}

// Runs each test of this suite on both backends, so conditions in the raw SQL above must be valid
// in either dialect.
STAFFOMAT_BOTH_BACKENDS(ProposalTest);

}  // namespace
}  // namespace staffomat
