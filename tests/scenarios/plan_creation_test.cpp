// A whole plan of two places: the plan rows, the error rows with their
// running numbers, the staffing sums and the stamps that one run leaves, and a
// second run over the same period that gives the same plan again.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "plan_data.hpp"
#include "scenario.hpp"

namespace staffomat::test {
namespace {

// Plans a small world in which most persons stand for one special case, and compares whole tables
// with lists worked out by hand. SetUp inserts the structure and then the persons, all dated from
// d0_. expected_rows, expected_errors and expected_sums describe the same cases from three sides,
// so a changed person, band or model usually touches all three. The check methods look up each
// stored row's expectation and report what is left over on either side. The second test does
// without the lists: it takes a snapshot after one run and demands the same tables after further
// runs.
constexpr const char* PROGRAM_END = "*** Programmende Staffomat ***";
// A code field without a code holds three blanks, not an empty text, and the expected rows compare
// it exactly.
constexpr const char* BLANKS = "   ";
// The job texts go into every error row as they stand.
constexpr const char* JBK = "K'42; drop table Qnd746Err";

// Times of day in minutes.
constexpr int H06 = 360, H08 = 480, H10 = 600, H12 = 720, H14 = 840, H16 = 960, H17 = 1020,
              H20 = 1200, H22 = 1320, H02 = 120;

// The plan group PG1 (all four rule checks on):
//   E1/A1  type-1 bands F 06-14, S 14-22, N 22-06 (over midnight); kind needs Q1
//   E1/A2  type-2 bands V1 08-12, V2 12-16, NT 20-02 (over midnight)
//   E2/A3  a band, nobody assigned                        -> 1111
//   E2/A4  a type-2 band, its person works in mode 1      -> 1415
//   E2/A5  X 10-14 (type 2), overlaps P10's E1/A2 staffing -> 1541
//   E2/A6  W 06-14 (type 1), daily limit of 3 hours       -> 1521
// and PG2 without any assignment (-> 1101). Persons of E1/A1:
//   P01 core 06-14, cost rate, a morning code on d1, also works on Saturday
//   P02 flexitime 08-17 without Q1: band F reaches outside its working
//       time -> 1501 (not 1511)
//   P03 core 22-06 without qualification Q1                      -> 1511
//   P04 06-14 on d1 after 14-22 on d0 for another plan group: 8 hours rest
//       -> 1531 (that staffing is a row of plan group PX, which no run touches)
//   P05 core, no cost rate (-> 1591 in F), an employment gap on d1, sick on d2
//   P06 two overlapping employments                              -> 1402
//   P07 assigned from d1 on, no working day                      -> 1411
//   P08 a model with an empty working time                       -> 1412
void build_structure(tools::PlanBuilder& b) {
    using namespace tools;
    fill_calendar(b, "K1");
    // The four leading ones switch on the rule checks whose results end up in BdpId1 to BdpId4.
    add_plan_group(b, plan_group("PG1", "K1", {1, 1, 1, 1, 0, 0}));
    add_plan_group(b, plan_group("PG2", "K1"));
    add_place(b, "E1", "PG1", "Station 1");
    add_place(b, "E2", "PG1", "Station 2");
    for (const char* esa : {"A1", "A2"}) add_assignment(b, assignment("PG1", "E1", esa));
    for (const char* esa : {"A3", "A4", "A5"}) add_assignment(b, assignment("PG1", "E2", esa));
    // The limit is 3 hours, 180 minutes, while band W lasts 480, so the first staffing of P12
    // already breaks it.
    add_assignment(b, assignment("PG1", "E2", "A6", 3));
    // Applies to the assignment kind A1 alone; the persons of A2 to A6 need no qualification.
    require_qualification(b, "A1", "Q1");
    // The rate is per hour: 480 minutes cost 8 * 12.34 = 98.72.
    add_cost_rate(b, "S1", 12.34);

    add_model(b, core_model("MK", H06, H14, "P1"));
    add_model(b, flexi_model("MG", H08, H17));
    add_model(b, core_model("MN", H22, H06, "PN"));
    // Begin and end are equal, which makes the working time empty and leads to 1412.
    add_model(b, core_model("MLEER", H08, H08));
    add_model(b, flexi_model("MGT", H08, H16, "P1"));
    add_model(b, core_model("MNT", H20, H02, "PN"));
    // 12:00 to 12:30 lies inside F, V2 and X but not in V1, which ends at 12:00. The expected
    // break is therefore 30 minutes in the first three and 0 in V1. Model MG names no break, so
    // P02 has 0 even in F.
    add_break(b, "P1", H12, H12 + 30);
    // An end before the start means the next day: 10 minutes to midnight and 20 after it make the
    // 30 expected in N and NT.
    add_break(b, "PN", 1430, 20);  // 23:50 to 00:20

    // The numbers behind the times are required, minimum and maximum staffing, and a 2 at the end
    // makes it a type-2 band. F wants 2 persons within 1 to 3.
    add_requirement(b, requirement("PG1", "E1", "A1", "WT", "F", H06, H14, 2, 1, 3));
    // No person planned for E1/A1 works from 14:00 to 22:00, so S stays empty on all days.
    add_requirement(b, requirement("PG1", "E1", "A1", "WT", "S", H14, H22, 1, 1, 2));
    add_requirement(b, requirement("PG1", "E1", "A1", "WT", "N", H22, H06, 1, 0, 1));
    // V1 ends where V2 begins. P10 can staff both on one day without the two overlapping.
    add_requirement(b, requirement("PG1", "E1", "A2", "WT", "V1", H08, H12, 1, 1, 1, 2));
    add_requirement(b, requirement("PG1", "E1", "A2", "WT", "V2", H12, H16, 1, 1, 1, 2));
    add_requirement(b, requirement("PG1", "E1", "A2", "WT", "NT", H20, H02, 1, 0, 1, 2));
    add_requirement(b, requirement("PG1", "E2", "A3", "WT", "Z", H08, H16, 1, 1, 2));
    add_requirement(b, requirement("PG1", "E2", "A4", "WT", "Y", H06, H14, 1, 0, 1, 2));
    // Shares 10:00 to 12:00 with V1 and 12:00 to 14:00 with V2, so P10 overlaps whichever of them
    // is looked at.
    add_requirement(b, requirement("PG1", "E2", "A5", "WT", "X", H10, H14, 1, 0, 2, 2));
    add_requirement(b, requirement("PG1", "E2", "A6", "WT", "W", H06, H14, 1, 0, 1));
}

// The person works model azt on the given days of the period.
void add_working_days(tools::PlanBuilder& b, const std::string& d0, const std::string& pnr,
                      const std::string& azt, std::vector<int> days, const std::string& kst = "") {
    // The days are offsets from d0, not weekdays; kst is handed on for each of them and comes back
    // in BdpKst.
    for (int i : days) tools::add_working_day(b, pnr, tools::add_days(d0, i), azt, kst);
}

void build_persons_of_a1(tools::PlanBuilder& b, const std::string& d0) {
    using namespace tools;
    auto d = [&](int i) { return add_days(d0, i); };
    // Thirty days back, so the assignments cover the whole period and only the dates set on
    // purpose limit anyone.
    const std::string long_ago = d(-30);
    auto works = [&](const std::string& pnr, const std::string& azt, std::vector<int> days,
                     const std::string& kst = "") { add_working_days(b, d0, pnr, azt, days, kst); };
    add_person(b, person("P01", "E1", "A1", long_ago, 1, 1, "S1"));
    // Day 5 is the Saturday. The bands are defined for the day type WT only, so no plan row is
    // expected there although P01 works.
    works("P01", "MK", {0, 1, 2, 5}, "K100");
    // The code stands in the second of the three fields, which is where the expected row of day 1
    // has UV. The person stays staffed and is counted in BsmHtv.
    add_daily_message(b, "P01", d(1), "", "UV", BLANKS);
    // The 2 before the working mode is given to exactly the two persons on flexitime models, P02
    // and P10.
    add_person(b, person("P02", "E1", "A1", long_ago, 2, 1, "S1"));
    works("P02", "MG", {0, 1, 2});
    add_person(b, person("P03", "E1", "A1", long_ago));
    works("P03", "MN", {0, 1, 2});
    add_person(b, person("P04", "E1", "A1", long_ago, 1, 1, "S1"));
    works("P04", "MK", {1});
    // Ends at 22:00 on d0, and band F starts at 06:00 on d1: 1440 - 1320 + 360 = 480 minutes of
    // rest. The row belongs to PX so that planning PG1 anew does not remove it, and check_rows,
    // which reads PG1 only, does not meet it.
    b.insert("Qnd730Bdp", {{"BdpPnr", "P04"},
                           {"BdpBdt", iso(d(0))},
                           {"BdpEso", "E1"},
                           {"BdpEsa", "A1"},
                           {"BdpBsz", "S"},
                           {"BdpSzv", H14},
                           {"BdpSzb", H22},
                           {"BdpZtv", H14},
                           {"BdpZtb", H22},
                           {"BdpFc1", BLANKS},
                           {"BdpFc2", BLANKS},
                           {"BdpFc3", BLANKS},
                           {"BdpPlg", "PX"},
                           {"BdpAsw", 1},
                           {"BdpSts", " "},
                           {"BdpAkt", H14},
                           {"BdpBnr", 1}});
    add_person(b, person("P05", "E1", "A1", long_ago));
    works("P05", "MK", {0, 1, 2});
    // The first employment ends on d0 and the next starts on d2, so d1 is covered by neither. The
    // expected rows still hold a staffing of P05 on d1, and no error is expected for the gap.
    add_employment(b, "P05", long_ago, d(0));
    add_employment(b, "P05", d(2));
    // Being sick does not take the staffing away: the row of d2 stays, with KR in its first code
    // field, and BsmHtg counts it.
    add_daily_message(b, "P05", d(2), "KR");
    add_person(b, person("P06", "E1", "A1", long_ago));
    works("P06", "MK", {0, 1});
    add_employment(b, "P06", long_ago);
    // Both employments are open-ended, so each working day falls into two of them. The lookup that
    // expects a single row then fails, and P06 gets 1402 and no plan row.
    add_employment(b, "P06", d(-10));
    // No working day is entered at all. The one 1411 carries d1, the first day of the assignment,
    // not d0.
    add_person(b, person("P07", "E1", "A1", d(1)));
    add_person(b, person("P08", "E1", "A1", long_ago));
    // The qualification list below leaves out P03 as well as P02. P03's band fits the working
    // time, so there the missing Q1 itself is reported.
    works("P08", "MLEER", {0});
    // P02 lacks Q1 as well: its band outside the working time outranks that.
    for (const char* pnr : {"P01", "P04", "P05", "P06", "P07", "P08"})
        add_qualification(b, pnr, "Q1");
}

void build_other_persons(tools::PlanBuilder& b, const std::string& d0) {
    using namespace tools;
    const std::string long_ago = add_days(d0, -30);
    auto works = [&](const std::string& pnr, const std::string& azt, std::vector<int> days) {
        add_working_days(b, d0, pnr, azt, days);
    };
    // Working mode 1 meets an assignment that only has a type-2 band, so P09 is never staffed and
    // Y stays empty.
    add_person(b, person("P09", "E2", "A4", long_ago));
    works("P09", "MK", {0});
    // Two assignments at two places for the same person are what makes the overlap possible. Mode
    // 2 allows the type-2 bands of both.
    add_person(b, person("P10", "E1", "A2", long_ago, 2, 2, "S1"));
    add_person(b, person("P10", "E2", "A5", long_ago, 2, 2, "S1"));
    // 08:00 to 16:00 covers V1, V2 and X completely, so all three are staffed on each of the three
    // days.
    works("P10", "MGT", {0, 1, 2});
    add_person(b, person("P11", "E1", "A2", long_ago, 1, 2));
    works("P11", "MNT", {0, 1, 2});
    add_person(b, person("P12", "E2", "A6", long_ago));
    works("P12", "MK", {0});
}

// Local time in the form of the database's time stamps. The width is fixed and the year comes
// first, so comparing the texts compares the times.
std::string now_text() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return buf;
}

// One expected plan row; the fields not set hold what a clean staffing holds.
struct BdpExp {
    std::string pnr;
    int day;
    std::string eso, esa, bsz;
    // szv and szb are the band's times, ztv and ztb those of the person's model. azt is the part
    // of the band inside the working time, bzt the band's length. For P02, F from 06:00 to 14:00
    // against 08:00 to 17:00 gives azt 360 and bzt 480.
    int szv, szb, ztv, ztb, azt, bzt, pau;
    double kos;
    // fnr on a plan row is not always the number of the error row. The cases 1511, 1521, 1531 and
    // 1541 all show 1505 here, and only 1501 appears under its own number.
    int awp = 1, fnr = 0, bnr = 1;
    // One indicator per rule check, in this order: working time or qualification, daily limit,
    // rest time, overlap.
    std::array<int, 4> ids{};
    std::string fc1 = BLANKS, fc2 = BLANKS, fc3 = BLANKS, kst = "";
};

std::vector<BdpExp> expected_rows() {
    // Costs follow the band's length, not the time worked: P02 has only 360 minutes inside F but
    // costs the full 98.72. Breaks are not taken off either.
    const double f480 = 98.72;  // 480 minutes at 12.34
    const double f240 = 49.36;
    std::vector<BdpExp> rows;
    // Eight rows for each of the three days, with the single rows of P04 and P12 added below: 26
    // in all.
    for (int day : {0, 1, 2}) {
        BdpExp p01{"P01", day, "E1", "A1", "F", H06, H14, H06, H14, 480, 480, 30, f480};
        p01.kst = "K100";
        if (day == 1) p01.fc2 = "UV";
        rows.push_back(p01);
        BdpExp p02{"P02", day, "E1", "A1", "F", H06, H14, H08, H17, 360, 480, 0, f480};
        p02.fnr = 1501;
        p02.ids = {1, 0, 0, 0};
        rows.push_back(p02);
        BdpExp p03{"P03", day, "E1", "A1", "N", H22, H06, H22, H06, 480, 480, 30, 0.0};
        // P03 works exactly the hours of N, so only the missing qualification shows, in the first
        // indicator.
        p03.fnr = 1505;
        p03.ids = {1, 0, 0, 0};
        rows.push_back(p03);
        BdpExp p05{"P05", day, "E1", "A1", "F", H06, H14, H06, H14, 480, 480, 30, 0.0};
        if (day == 2) p05.fc1 = "KR";
        rows.push_back(p05);
        // P10 staffs both type-2 day bands and X of E2/A5: numbered by start.
        rows.push_back({"P10", day, "E1", "A2", "V1", H08, H12, H08, H16, 240, 240, 0, f240, 2});
        BdpExp v2{"P10", day, "E1", "A2", "V2", H12, H16, H08, H16, 240, 240, 30, f240, 2};
        // The numbers follow the start times within the day: V1 at 08:00 is 1, X at 10:00 is 2 and
        // V2 at 12:00 is 3, although X belongs to another place.
        v2.bnr = 3;
        rows.push_back(v2);
        BdpExp x{"P10", day, "E2", "A5", "X", H10, H14, H08, H16, 240, 240, 30, f240, 2};
        x.fnr = 1505;
        x.bnr = 2;
        x.ids = {0, 0, 0, 1};
        rows.push_back(x);
        // Band and working time both run from 20:00 to 02:00, 360 minutes over midnight, with the
        // break of PN inside.
        rows.push_back({"P11", day, "E1", "A2", "NT", H20, H02, H20, H02, 360, 360, 30, 0.0, 2});
    }
    BdpExp p04{"P04", 1, "E1", "A1", "F", H06, H14, H06, H14, 480, 480, 30, f480};
    // Only d1 is expected for P04; the staffing on d0 that shortens the rest belongs to PX.
    p04.fnr = 1505;
    p04.ids = {0, 0, 1, 0};
    rows.push_back(p04);
    BdpExp p12{"P12", 0, "E2", "A6", "W", H06, H14, H06, H14, 480, 480, 30, 0.0};
    p12.fnr = 1505;
    p12.ids = {0, 1, 0, 0};
    rows.push_back(p12);
    return rows;
}

// One expected error row and where it stands in the run: assignments in
// cursor order, persons before the staffing-sum checks, persons in order.
struct ErrExp {
    int fnr;
    // knz names the band for errors of a staffing and the working time model where a person's day
    // could not be used, as in 1402, 1412 and 1415. It is empty where neither is known.
    std::string pnr, eso, esa, knz;
    int day;  // -1: no day
    // The times belong to whatever knz names. 1501 therefore carries the band's 06:00 to 14:00 and
    // not P02's working time.
    int ztv, ztb;
    // Starts with the position of the assignment, 1 for E1/A1 to 6 for E2/A6. Rows of one person
    // share a label, so their days may come in any order. No label starts with 2 because E1/A2 has
    // no errors.
    std::string order;  // the part of the run that writes it
};

std::vector<ErrExp> expected_errors() {
    // The entries add up to 20 rows, which check_errors also takes as the highest running number
    // of PG1.
    std::vector<ErrExp> e;
    for (int day : {0, 1, 2}) e.push_back({1501, "P02", "E1", "A1", "F", day, H06, H14, "1 P02"});
    for (int day : {0, 1, 2}) e.push_back({1511, "P03", "E1", "A1", "N", day, H22, H06, "1 P03"});
    e.push_back({1531, "P04", "E1", "A1", "F", 1, H06, H14, "1 P04"});
    // P06 has two working days and gets one row for each, with the times of model MK.
    for (int day : {0, 1}) e.push_back({1402, "P06", "E1", "A1", "MK", day, H06, H14, "1 P06"});
    e.push_back({1411, "P07", "E1", "A1", "", 1, 0, 0, "1 P07"});
    e.push_back({1412, "P08", "E1", "A1", "MLEER", 0, H08, H08, "1 P08"});
    for (int day : {0, 1, 2})
        e.push_back({1591, "P05", "E1", "A1", "F", day, H06, H14, "1 sums " + std::to_string(day)});
    // Concerns the assignment as a whole and is written once, without person, band or day.
    e.push_back({1111, "", "E2", "A3", "", -1, 0, 0, "3"});
    e.push_back({1415, "P09", "E2", "A4", "MK", 0, H06, H14, "4 P09"});
    // P10 breaks the rule only at E2/A5. The staffings at E1/A2 come earlier in the run and get no
    // error, though they take part in the same overlap.
    for (int day : {0, 1, 2}) e.push_back({1541, "P10", "E2", "A5", "X", day, H10, H14, "5 P10"});
    e.push_back({1521, "P12", "E2", "A6", "W", 0, H06, H14, "6 P12"});
    return e;
}

// One expected staffing sum: band, day, required values, counts, factor, costs.
struct BsmExp {
    std::string eso, esa, bsz;
    // ist counts all persons staffed, including those with a code. htg counts the ones who are
    // sick and htv those with a morning code.
    int day, sol, min, max, ist, htg, htv, fkt;
    double kos, ko2;
    int asw = 1;
};

std::vector<BsmExp> expected_sums() {
    std::vector<BsmExp> s;
    // F: 3 persons (90), 4 with one morning code (190), 3 with one sick (0), none.
    s.push_back({"E1", "A1", "F", 0, 2, 1, 3, 3, 0, 0, 90, 197.44, 197.44});
    // P01, P02 and P04 cost 98.72 each and P05 nothing, so ko2 is 296.16. kos is lower by one such
    // amount, on the day when P01 carries the morning code.
    s.push_back({"E1", "A1", "F", 1, 2, 1, 3, 4, 0, 1, 190, 197.44, 296.16});
    // Three are staffed but one is sick, which leaves the required 2 and a factor of 0. On d0 the
    // same three without a code give 90.
    s.push_back({"E1", "A1", "F", 2, 2, 1, 3, 3, 1, 0, 0, 197.44, 197.44});
    // Each of these bands has exactly its required one person on all three days, so the factor is
    // 0.
    for (int day : {0, 1, 2}) {
        s.push_back({"E1", "A1", "N", day, 1, 0, 1, 1, 0, 0, 0, 0, 0});
        s.push_back({"E1", "A2", "V1", day, 1, 1, 1, 1, 0, 0, 0, 49.36, 49.36, 2});
        s.push_back({"E1", "A2", "V2", day, 1, 1, 1, 1, 0, 0, 0, 49.36, 49.36, 2});
        s.push_back({"E1", "A2", "NT", day, 1, 0, 1, 1, 0, 0, 0, 0, 0, 2});
        s.push_back({"E2", "A5", "X", day, 1, 0, 2, 1, 0, 0, 0, 49.36, 49.36, 2});
    }
    // P12 works on d0 only, so W is staffed once and empty for the rest of the week.
    s.push_back({"E2", "A6", "W", 0, 1, 0, 1, 1, 0, 0, 0, 0, 0});
    // Nobody staffed: below the minimum of 1 (-150) or within it (-50).
    for (int day : {1, 2, 3, 4}) s.push_back({"E2", "A6", "W", day, 1, 0, 1, 0, 0, 0, -50, 0, 0});
    // Nobody has a working day on days 3 and 4, yet each band still gets a sum.
    for (int day : {3, 4}) {
        s.push_back({"E1", "A1", "F", day, 2, 1, 3, 0, 0, 0, -150, 0, 0});
        s.push_back({"E1", "A1", "N", day, 1, 0, 1, 0, 0, 0, -50, 0, 0});
        s.push_back({"E1", "A2", "V1", day, 1, 1, 1, 0, 0, 0, -150, 0, 0, 2});
        s.push_back({"E1", "A2", "V2", day, 1, 1, 1, 0, 0, 0, -150, 0, 0, 2});
        s.push_back({"E1", "A2", "NT", day, 1, 0, 1, 0, 0, 0, -50, 0, 0, 2});
        s.push_back({"E2", "A5", "X", day, 1, 0, 2, 0, 0, 0, -50, 0, 0, 2});
    }
    // Bands that stay empty all week: S has no person with such hours, Z no person assigned and Y
    // only P09 in the wrong mode. Ten bands on five days make 50 sums; the Saturday has none.
    for (int day : {0, 1, 2, 3, 4}) {
        s.push_back({"E1", "A1", "S", day, 1, 1, 2, 0, 0, 0, -150, 0, 0});
        s.push_back({"E2", "A3", "Z", day, 1, 1, 2, 0, 0, 0, -150, 0, 0});
        s.push_back({"E2", "A4", "Y", day, 1, 0, 1, 0, 0, 0, -50, 0, 0, 2});
    }
    return s;
}

// The year an ISO week belongs to can differ from the calendar year. A 30 December in week 1
// counts for the following year, and a 1 January in week 52 or 53 for the year before.
int week_year(const tools::CalendarDay& c) {
    if (c.month == 12 && c.iso_week == 1) return c.year + 1;
    if (c.month == 1 && c.iso_week > 51) return c.year - 1;
    return c.year;
}

class PlanCreationScenario : public ScenarioTest {
  protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        // A failed ASSERT in the base class only leaves that function, so without this line the
        // inserts would go on with no usable database.
        if (HasFatalFailure()) return;
        d0_ = next_monday();
        tools::PlanBuilder b = builder();
        // Persons refer to places, assignments, models and qualifications, so the structure goes
        // in first.
        build_structure(b);
        build_persons_of_a1(b, d0_);
        build_other_persons(b, d0_);
    }

    std::string day(int i) const { return tools::add_days(d0_, i); }

    RunArgs run_args(const std::string& plan_kind = "NEU") const {
        RunArgs a;
        // No plan group is set, so one run covers PG1 and PG2, and both are checked.
        a.jbk = JBK;
        a.begin = d0_;
        a.end = day(5);  // Monday to Saturday
        a.plan_kind = plan_kind;
        return a;
    }

    void check_rows();
    void check_errors();
    void check_group_without_assignments();
    void check_sums();
    void check_marks(const std::string& before, const std::string& after);

    // First Monday of the period; expected lists hold day offsets that day() turns into dates from
    // here.
    std::string d0_;
};

// The fields that come from the band, the person and the rule checks.
void check_staffing_fields(const BdpExp& e, const Record& r) {
    EXPECT_EQ(r.at("bdpplg"), "PG1");
    EXPECT_EQ(r.at("bdpbsz"), e.bsz);
    EXPECT_EQ(as_int(r.at("bdpszb")), e.szb);
    EXPECT_EQ(as_int(r.at("bdpztv")), e.ztv);
    EXPECT_EQ(as_int(r.at("bdpztb")), e.ztb);
    EXPECT_EQ(as_int(r.at("bdpazt")), e.azt);
    EXPECT_EQ(as_int(r.at("bdpbzt")), e.bzt);
    EXPECT_EQ(as_int(r.at("bdppau")), e.pau);
    // Costs are read back as text and turned into a double, so a small tolerance replaces an exact
    // comparison.
    EXPECT_NEAR(as_double(r.at("bdpkos")), e.kos, 0.001);
    EXPECT_EQ(as_int(r.at("bdpfnr")), e.fnr);
    EXPECT_EQ(as_int(r.at("bdpbnr")), e.bnr);
    EXPECT_EQ(as_int(r.at("bdpawp")), e.awp);
    EXPECT_EQ(as_int(r.at("bdpasw")), e.awp);
    // A staffing that nobody has moved carries the begin of its band here.
    EXPECT_EQ(as_int(r.at("bdpakt")), e.szv);
    // The columns count from 1 and the array from 0: ids[3] belongs to BdpId4.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(as_int(r.at("bdpid" + std::to_string(i + 1))), e.ids[i]) << "BdpId" << i + 1;
    for (const char* id : {"bdpid5", "bdpid6", "bdpid7", "bdpid8"}) EXPECT_EQ(as_int(r.at(id)), 0);
    EXPECT_EQ(r.at("bdpfc1"), e.fc1);
    EXPECT_EQ(r.at("bdpfc2"), e.fc2);
    EXPECT_EQ(r.at("bdpfc3"), e.fc3);
    EXPECT_EQ(r.at("bdpkst"), e.kst);
}

// The fields every generated row carries: calendar, status, creator, an
// empty other side of a move, a random number.
void check_generated_fields(const std::string& day, const Record& r) {
    tools::CalendarDay c;
    // Worked out from the date itself, so the expected values stay right in whichever year the
    // test runs.
    ASSERT_TRUE(tools::calendar_day(day, c));
    EXPECT_EQ(r.at("bdpsts"), " ");
    EXPECT_EQ(r.at("bdpttp"), "WT");
    EXPECT_EQ(as_int(r.at("bdpjhr")), c.year);
    EXPECT_EQ(as_int(r.at("bdpmon")), c.month);
    EXPECT_EQ(as_int(r.at("bdpwoc")), c.iso_week);
    EXPECT_EQ(as_int(r.at("bdptag")), c.weekday);
    EXPECT_EQ(as_int(r.at("bdpjwc")), week_year(c));
    EXPECT_EQ(r.at("bdperf"), "planer");
    EXPECT_EQ(as_int(r.at("bdpsta")), 0);
    for (const char* empty : {"bdposo", "bdposa", "bdposz", "bdptxt"}) EXPECT_EQ(r.at(empty), "");
    for (const char* zero : {"bdposv", "bdposb", "bdposw"}) EXPECT_EQ(as_int(r.at(zero)), 0);
    // The number is drawn anew for each row, so only its range from 0 to 99 can be checked.
    EXPECT_GE(as_int(r.at("bdprnd")), 0);
    EXPECT_LE(as_int(r.at("bdprnd")), 99);
    EXPECT_FALSE(r.at("bdpdat").empty());
}

void PlanCreationScenario::check_rows() {
    std::map<std::string, Record> by_key;
    for (Record& r : records("select * from Qnd730Bdp where BdpPlg = 'PG1'")) {
        // Person, day, place with kind, and band start. The start is needed because P10 has up to
        // two rows a day at the same place. The band's name is left out, so a wrong band shows up
        // as a wrong field and not as a missing row.
        const std::string key = r["bdppnr"] + " " + r["bdpbdt"] + " " + r["bdpeso"] + "/" +
                                r["bdpesa"] + " " + r["bdpszv"];
        // emplace() keeps the first row when the key is already there and reports it, so a
        // duplicate row fails here and does not replace the other.
        EXPECT_TRUE(by_key.emplace(key, r).second) << "twice: " << key;
    }
    const std::vector<BdpExp> expected = expected_rows();
    EXPECT_EQ(by_key.size(), expected.size());
    for (const BdpExp& e : expected) {
        // Has to be built exactly like the key above, with the date in the stored form that iso()
        // gives.
        const std::string key =
            e.pnr + " " + iso(day(e.day)) + " " + e.eso + "/" + e.esa + " " + std::to_string(e.szv);
        SCOPED_TRACE(key);
        const auto it = by_key.find(key);
        if (it == by_key.end()) {
            ADD_FAILURE() << "no plan row";
            continue;
        }
        check_staffing_fields(e, it->second);
        check_generated_fields(day(e.day), it->second);
        // Whatever is still in the map after the loop has no expectation and is reported below.
        by_key.erase(it);
    }
    for (const auto& [key, r] : by_key) ADD_FAILURE() << "unexpected plan row " << key;
}

// An empty bdt stands for an error without a day, which the database also delivers as an empty
// text.
bool matches(const ErrExp& e, const Record& r, const std::string& bdt) {
    return as_int(r.at("errfnr")) == e.fnr && r.at("errpnr") == e.pnr && r.at("erreso") == e.eso &&
           r.at("erresa") == e.esa && r.at("errknz") == e.knz && r.at("errbdt") == bdt &&
           as_int(r.at("errztv")) == e.ztv && as_int(r.at("errztb")) == e.ztb;
}

std::string describe_error(const Record& r) {
    return "PNR " + r.at("errpnr") + " ESO " + r.at("erreso") + " ESA " + r.at("erresa") + " KNZ " +
           r.at("errknz") + " BDT " + r.at("errbdt") + " " + r.at("errztv") + "-" + r.at("errztb");
}

void check_header(const Record& r, long long lfn) {
    EXPECT_EQ(as_int(r.at("errlfn")), lfn);
    EXPECT_EQ(r.at("errkng"), "PLANG");
    EXPECT_EQ(r.at("errerf"), "planer");
    EXPECT_EQ(r.at("errjbd"), "JOB-4711");
    // The quote and the semicolon in the job text have to arrive unchanged, as data and not as
    // part of a statement.
    EXPECT_EQ(r.at("errjbk"), JBK);
    EXPECT_FALSE(r.at("errdat").empty());
}

void PlanCreationScenario::check_errors() {
    const std::vector<Record> rows =
        records("select * from Qnd746Err where ErrPlg = 'PG1' order by ErrLfn");
    std::vector<ErrExp> expected = expected_errors();
    // Ends this check on a wrong count, since pairing and order would only repeat the same failure
    // many times. The checks called after it still run.
    ASSERT_EQ(rows.size(), expected.size());
    std::vector<std::string> order;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Record& r = rows[i];
        SCOPED_TRACE("ErrLfn " + r.at("errlfn") + " ErrFnr " + r.at("errfnr"));
        // Running numbers start at 1 and have no gaps, so the row at index i must carry i + 1.
        check_header(r, static_cast<long long>(i + 1));
        // Searches the whole list and does not compare by position, because one person's days may
        // come in any order.
        const auto it = std::find_if(expected.begin(), expected.end(), [&](const ErrExp& e) {
            return matches(e, r, e.day < 0 ? std::string() : iso(day(e.day)));
        });
        if (it == expected.end()) {
            ADD_FAILURE() << "unexpected error row: " << describe_error(r);
            continue;
        }
        order.push_back(it->order);
        // Each expectation is used up by its first match, so a second identical row counts as
        // unexpected.
        expected.erase(it);
    }
    // The days of one person come in the order the database delivers them;
    // everything else in the order of the run.
    std::vector<std::string> expected_order;
    // The list is built again because the matching above has emptied the first one.
    for (const ErrExp& e : expected_errors()) expected_order.push_back(e.order);
    // With an unmatched row the two orders differ in length anyway, so they are compared only when
    // all were found.
    if (expected.empty()) {
        EXPECT_EQ(order, expected_order);
    }
}

// A plan group without assignments: 1101, numbered from 1 under its own header.
void PlanCreationScenario::check_group_without_assignments() {
    const std::vector<Record> pg2 = records("select * from Qnd746Err where ErrPlg = 'PG2'");
    // Has to stop here on a wrong count, because the next line takes the first row.
    ASSERT_EQ(pg2.size(), 1u);
    const Record& r = pg2[0];
    // PG1 has 20 error rows from the same run, yet the numbering for PG2 starts at 1 again.
    check_header(r, 1);
    EXPECT_EQ(as_int(r.at("errfnr")), 1101);
    for (const char* empty : {"errpnr", "erreso", "erresa", "errknz", "errbdt"})
        EXPECT_EQ(r.at(empty), "") << empty;
    EXPECT_EQ(as_int(r.at("errztv")), 0);
    EXPECT_EQ(as_int(r.at("errztb")), 0);
}

void check_sum(const BsmExp& e, const std::string& day, const Record& r) {
    EXPECT_EQ(as_int(r.at("bsmsol")), e.sol);
    EXPECT_EQ(as_int(r.at("bsmmin")), e.min);
    EXPECT_EQ(as_int(r.at("bsmmax")), e.max);
    EXPECT_EQ(as_int(r.at("bsmist")), e.ist);
    EXPECT_EQ(as_int(r.at("bsmhtg")), e.htg);
    EXPECT_EQ(as_int(r.at("bsmhtv")), e.htv);
    EXPECT_EQ(as_int(r.at("bsmhtn")), 0);
    EXPECT_EQ(as_int(r.at("bsmfkt")), e.fkt);
    EXPECT_NEAR(as_double(r.at("bsmkos")), e.kos, 0.001);
    EXPECT_NEAR(as_double(r.at("bsmko2")), e.ko2, 0.001);
    EXPECT_EQ(as_int(r.at("bsmasw")), e.asw);
    EXPECT_EQ(r.at("bsmplg"), "PG1");
    EXPECT_EQ(r.at("bsmttp"), "WT");
    // Sums carry a fixed name as their creator, unlike plan and error rows, which carry the user
    // of the run.
    EXPECT_EQ(r.at("bsmerf"), "Quendal");
    EXPECT_EQ(as_int(r.at("bsmsta")), 1);
    for (const char* zero : {"bsmkng", "bsmkor", "bsmova", "bsmove"})
        EXPECT_EQ(as_int(r.at(zero)), 0) << zero;
    tools::CalendarDay c;
    tools::calendar_day(day, c);
    EXPECT_EQ(as_int(r.at("bsmjhr")), c.year);
    EXPECT_EQ(as_int(r.at("bsmmon")), c.month);
    EXPECT_EQ(as_int(r.at("bsmwoc")), c.iso_week);
    EXPECT_EQ(as_int(r.at("bsmtag")), c.weekday);
    EXPECT_EQ(as_int(r.at("bsmjwc")), week_year(c));
}

void PlanCreationScenario::check_sums() {
    std::map<std::string, Record> by_key;
    // Reads the table without a filter, so a sum written for PG2, which has no assignments, would
    // be reported as unexpected.
    for (Record& r : records("select * from Qnd725Bsm")) {
        const std::string key =
            r["bsmeso"] + "/" + r["bsmesa"] + " " + r["bsmbsz"] + " " + r["bsmbdt"];
        EXPECT_TRUE(by_key.emplace(key, r).second) << "twice: " << key;
    }
    const std::vector<BsmExp> expected = expected_sums();
    EXPECT_EQ(by_key.size(), expected.size());
    for (const BsmExp& e : expected) {
        const std::string key = e.eso + "/" + e.esa + " " + e.bsz + " " + iso(day(e.day));
        SCOPED_TRACE(key);
        const auto it = by_key.find(key);
        if (it == by_key.end()) {
            ADD_FAILURE() << "no staffing sum";
            continue;
        }
        check_sum(e, day(e.day), it->second);
        by_key.erase(it);
    }
    for (const auto& [key, r] : by_key) ADD_FAILURE() << "unexpected staffing sum " << key;
    // The rule indicators add up per band.
    EXPECT_EQ(query_int("select sum(BsmId1) from Qnd725Bsm where BsmBsz = 'N'"), 3);
    EXPECT_EQ(query_int("select sum(BsmId1) from Qnd725Bsm where BsmBsz = 'F'"), 3);
    EXPECT_EQ(query_int("select sum(BsmId2) from Qnd725Bsm where BsmBsz = 'W'"), 1);
    EXPECT_EQ(query_int("select sum(BsmId3) from Qnd725Bsm where BsmBsz = 'F'"), 1);
    EXPECT_EQ(query_int("select sum(BsmId4) from Qnd725Bsm where BsmBsz = 'X'"), 3);
}

void PlanCreationScenario::check_marks(const std::string& before, const std::string& after) {
    for (const Record& g : records("select * from Qnd701Plg order by PlgPlg")) {
        SCOPED_TRACE(g.at("plgplg"));
        EXPECT_EQ(g.at("plgusr"), "");
        EXPECT_EQ(g.at("plgplr"), "planer");
        EXPECT_EQ(g.at("plgpgm"), "");
        EXPECT_EQ(as_int(g.at("plgfts")), 0);
        // The stamps must nest: before, PlgBeg, PlgPdt, after. Equal values are allowed, as the
        // texts are exact to the second only.
        EXPECT_GE(g.at("plgbeg"), before);
        EXPECT_LE(g.at("plgbeg"), after);
        EXPECT_GE(g.at("plgpdt"), g.at("plgbeg"));
        EXPECT_LE(g.at("plgpdt"), after);
        // Text and calendar were set when the data was built; the update of the stamps must leave
        // them as they were.
        EXPECT_EQ(g.at("plgtxt"), "Plangruppe " + g.at("plgplg"));
        EXPECT_EQ(g.at("plgkal"), "K1");
    }
    // Places and assignments carry the user and the run's time stamp.
    const std::string stamp = query_text("select PlgBeg from Qnd701Plg where PlgPlg = 'PG1'");
    for (const Record& e : records("select * from Qnd705Eso order by EsoEso")) {
        SCOPED_TRACE(e.at("esoeso"));
        EXPECT_EQ(e.at("esoplr"), "planer");
        EXPECT_EQ(e.at("esopdt"), stamp);
        EXPECT_EQ(e.at("esotxt"), e.at("esoeso") == "E1" ? "Station 1" : "Station 2");
    }
    const std::vector<Record> pgz = records("select * from Qnd712Pgz order by PgzEso, PgzEsa");
    EXPECT_EQ(pgz.size(), 6u);
    for (const Record& z : pgz) {
        SCOPED_TRACE(z.at("pgzeso") + "/" + z.at("pgzesa"));
        EXPECT_EQ(z.at("pgzplr"), "planer");
        EXPECT_EQ(z.at("pgzpdt"), stamp);
        EXPECT_EQ(z.at("pgztxt"), z.at("pgzeso") + "/" + z.at("pgzesa"));
    }
}

TEST_P(PlanCreationScenario, OneRunWritesRowsErrorsSumsAndStamps) {
    // Taken just before and just after the run, so that its stamps can be enclosed between the
    // two.
    const std::string before = now_text();
    const RunResult r = plan(run_args());
    const std::string after = now_text();
    EXPECT_EQ(r.status, 0) << r.describe();
    EXPECT_TRUE(r.has(PROGRAM_END)) << r.describe();
    // The failed employment lookups of P06 are logged, each day.
    for (int i : {0, 1})
        EXPECT_TRUE(r.has("-Fehler isDateInBsv->getBsvGvoGbi() RC: -1422! PNR: P06 DAT: " + day(i)))
            << r.describe();
    // Exactly the two lines for P06. Broken rules and unusable days are rows in the error table
    // and do not appear in the log as errors.
    EXPECT_EQ(r.count_prefix("-Fehler"), 2u) << r.describe();
    {
        SCOPED_TRACE("plan rows");
        check_rows();
    }
    {
        SCOPED_TRACE("error rows");
        check_errors();
        check_group_without_assignments();
    }
    {
        SCOPED_TRACE("staffing sums");
        check_sums();
    }
    {
        SCOPED_TRACE("stamps");
        check_marks(before, after);
    }
}

// Everything the run generates, without the columns that record when a row
// was written and the drawn random numbers.
std::vector<Record> without(std::vector<Record> rows, std::initializer_list<const char*> cols) {
    // Works on its own copy of the rows. Erasing a column that a row does not have does nothing.
    for (Record& r : rows)
        for (const char* c : cols) r.erase(c);
    return rows;
}

TEST_P(PlanCreationScenario, SecondRunOverTheSamePeriodGivesTheSamePlan) {
    // Sorted queries make the rows comparable by position. The order of the four tables has to
    // match names[] below, which only serves the messages.
    auto snapshot = [&] {
        return std::vector<std::vector<Record>>{
            without(records("select * from Qnd730Bdp order by BdpPlg, BdpEso, BdpEsa, BdpPnr,"
                            " BdpBdt, BdpSzv, BdpAsw, BdpAkt"),
                    {"bdpdat", "bdprnd"}),
            without(records("select * from Qnd725Bsm order by BsmPlg, BsmEso, BsmEsa, BsmBdt,"
                            " BsmSzv, BsmAsw"),
                    {"bsmdat"}),
            without(records("select * from Qnd746Err order by ErrPlg, ErrKng, ErrLfn"), {"errdat"}),
            without(records("select * from Qnd720Bss order by BssEso, BssEsa, BssTtp, BssVon"),
                    {})};
    };
    const RunResult first = plan(run_args());
    EXPECT_EQ(first.status, 0) << first.describe();
    const auto after_first = snapshot();
    // Keeps the comparison from passing because no run planned anything.
    ASSERT_FALSE(after_first[0].empty());

    // Both kinds are measured against the first run and not against each other. AEN comes last,
    // working on a plan without changes made by hand, and so has nothing to preserve.
    for (const char* plan_kind : {"NEU", "AEN"}) {
        SCOPED_TRACE(plan_kind);
        const RunResult again = plan(run_args(plan_kind));
        EXPECT_EQ(again.status, 0) << again.describe();
        EXPECT_TRUE(again.has(PROGRAM_END));
        const auto now = snapshot();
        const char* names[] = {"plan rows", "staffing sums", "error rows", "requirements"};
        for (std::size_t i = 0; i < now.size(); ++i) {
            SCOPED_TRACE(names[i]);
            EXPECT_EQ(now[i].size(), after_first[i].size());
            // Stops at the shorter of the two lists; a difference in length has already been
            // reported above.
            for (std::size_t k = 0; k < std::min(now[i].size(), after_first[i].size()); ++k)
                EXPECT_EQ(now[i][k], after_first[i][k]) << "row " << k;
        }
    }
}

// TEST_P only describes the tests. They run once the fixture is instantiated with parameters, so a
// new scenario class needs such a line too.
STAFFOMAT_BOTH_BACKENDS(PlanCreationScenario);

}  // namespace
}  // namespace staffomat::test
