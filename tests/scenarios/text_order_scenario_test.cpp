// The same seed gives the same plan whatever order the database's collation
// gives texts: plan groups, places, kinds and persons whose keys sort one way
// byte by byte and another way in German are planned and optimised on a
// database that sorts bytes and on one that sorts German (ICU de-DE), and
// every row the two runs write is the same.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "plan_data.hpp"
#include "scenario.hpp"

namespace staffomat::test {
namespace {

// Byte order: B < Z < a < z < Ä; German: a < Ä < B < z < Z.
const char* const plan_groups[] = {"a1", "B1"};
const char* const places[] = {"Äp", "Bp", "ap", "Zp"};
const char* const kinds[] = {"a", "B"};
const char* const person_names[] = {"z", "B", "Ä", "a", "Z"};

// The columns of each table that do not depend on when the run happened.
struct Output {
    const char* table;
    const char* time_column;  // left out: the wall-clock time of the write
};
const Output outputs[] = {
    {"Qnd730Bdp", "bdpdat"},
    {"Qnd725Bsm", "bsmdat"},
    {"Qnd735Bdk", "bdkdat"},
    {"Qnd746Err", "errdat"},
};

// "column: byte order | German" for every column in which two rows differ.
std::string differences(const Record& bytes, const Record& german) {
    std::string out;
    for (const auto& [column, value] : bytes) {
        const auto other = german.find(column);
        const std::string seen = other == german.end() ? "(missing)" : other->second;
        if (seen != value) out += "\n  " + column + ": " + value + " | " + seen;
    }
    return out;
}

class TextOrderScenario : public ScenarioTest {
  protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        d0 = next_monday();
    }

    // Two plan groups of two places each; every place and kind has an
    // under-staffed early shift and five persons on its late shift.
    void build_plan() {
        tools::PlanBuilder b = builder();
        fill_calendar(b, "K1");
        tools::add_model(b, core_model("MS", 840, 1320));
        for (int g = 0; g < 2; ++g) {
            tools::PlanGroupSpec s = plan_group(plan_groups[g], "K1");
            s.opl = g + 1;
            tools::add_plan_group(b, s);
            for (int p = 2 * g; p < 2 * g + 2; ++p) add_place(b, plan_groups[g], places[p], p);
        }
    }

    void add_place(tools::PlanBuilder& b, const std::string& plg, const std::string& eso,
                   int place_number) {
        tools::add_place(b, eso, plg, "Ort " + eso);
        for (int k = 0; k < 2; ++k) {
            const std::string esa = kinds[k];
            tools::add_assignment(b, assignment(plg, eso, esa));
            tools::add_requirement(b, requirement(plg, eso, esa, "WT", "F", 360, 840, 3, 2, 5));
            tools::add_requirement(b, requirement(plg, eso, esa, "WT", "S", 840, 1320, 1, 0, 2));
            for (const char* name : person_names) {
                const std::string pnr = name + std::to_string(place_number * 2 + k);
                tools::add_person(b, person(pnr, eso, esa, tools::add_days(d0, -30)));
                for (int i = -1; i <= 2; ++i)
                    tools::add_working_day(b, pnr, tools::add_days(d0, i), "MS");
            }
        }
    }

    // Every row of the plan's tables, in byte order of its values.
    std::vector<Record> written_rows() {
        std::vector<Record> all;
        for (const Output& o : outputs) {
            for (Record r : records(std::string("select * from ") + o.table)) {
                r.erase(o.time_column);
                r["table"] = o.table;
                all.push_back(std::move(r));
            }
        }
        std::sort(all.begin(), all.end());
        return all;
    }

    std::vector<Record> plan_and_optimise() {
        build_plan();
        RunArgs a;
        a.begin = d0;
        a.end = tools::add_days(d0, 1);
        a.opt = "PLAN_OPTIM";
        const RunResult r = plan(a);
        EXPECT_EQ(r.status, 0) << r.describe();
        EXPECT_EQ(r.count_prefix("-Fehler"), 0u) << r.describe();
        return written_rows();
    }

    std::string d0;
};

TEST_P(TextOrderScenario, GermanCollationGivesTheSamePlanAsByteOrder) {
    start_over(Collation::bytes);
    const std::vector<Record> bytes = plan_and_optimise();
    start_over(Collation::german);
    const std::vector<Record> german = plan_and_optimise();

    EXPECT_GT(std::count_if(bytes.begin(), bytes.end(),
                            [](const Record& r) { return r.at("table") == "Qnd735Bdk"; }),
              0)
        << "the fixture must give proposals";
    ASSERT_EQ(bytes.size(), german.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        SCOPED_TRACE(bytes[i].at("table") + " row " + std::to_string(i));
        ASSERT_TRUE(bytes[i] == german[i]) << differences(bytes[i], german[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, TextOrderScenario, ::testing::Values(db::Backend::postgresql),
                         backend_name);

}  // namespace
}  // namespace staffomat::test
