// staffomat(1) and the planner's command line stay in step: the synopsis
// names the positions in the order the planner reads them and offers exactly
// the optimisation words it knows, and the page describes each of them. The
// planner has no --help (every argument is a run parameter), so the page is
// checked against the parameters it fills.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "frame/run_parameters.hpp"
#include "man_page.hpp"

namespace staffomat::test {
namespace {

const ManPage& planner_page() {
    static const ManPage page(std::filesystem::path(STAFFOMAT_MAN_DIR) / "staffomat.1");
    return page;
}

// "staffomat CONFIG USR ... ESA [ PLAN_OPTIM | AUTO_OPTIM ]"
struct Synopsis {
    std::vector<std::string> arguments;
    std::vector<std::string> words;
};

Synopsis synopsis() {
    std::istringstream in(planner_page().section("SYNOPSIS").text());
    Synopsis s;
    std::string token;
    in >> token;
    EXPECT_EQ(token, "staffomat");
    bool optional = false;  // from the first "[" on
    while (in >> token) {
        optional = optional || token.front() == '[';
        std::replace_if(
            token.begin(), token.end(), [](char c) { return c == '[' || c == ']' || c == '|'; },
            ' ');
        std::istringstream parts(token);
        for (std::string part; parts >> part;) (optional ? s.words : s.arguments).push_back(part);
    }
    return s;
}

// The fields the run parameters fill, by the names the page gives their
// positions. CONFIG is the planner's own first argument.
struct Field {
    const char* name;
    std::string (*value)(const RunParameters&);
};
const Field fields[] = {
    {"USR", [](const RunParameters& p) { return p.Usr.str(); }},
    {"BEGIN", [](const RunParameters& p) { return p.plan_begin.str(); }},
    {"END", [](const RunParameters& p) { return p.plan_end.str(); }},
    {"ART", [](const RunParameters& p) { return p.plan_kind.str(); }},
    {"JBD", [](const RunParameters& p) { return p.Jbd.str(); }},
    {"JBK", [](const RunParameters& p) { return p.Jbk.str(); }},
    {"PLG", [](const RunParameters& p) { return p.Plg.str(); }},
    {"ESO", [](const RunParameters& p) { return p.Eso.str(); }},
    {"ESA", [](const RunParameters& p) { return p.Esa.str(); }},
};

RunParameters parse(std::vector<std::string> args) {
    args.insert(args.begin(), "staffomat");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    RunParameters p;
    read_run_parameters(static_cast<int>(args.size()), argv.data(), p, std::time(nullptr));
    return p;
}

// A distinct value for each position that every field keeps whole.
std::string value_at(std::size_t position) {
    return "V" + std::to_string(position);
}

TEST(PlannerManPage, SynopsisNamesThePositionsInTheOrderThePlannerReadsThem) {
    const Synopsis s = synopsis();
    ASSERT_FALSE(s.arguments.empty());
    EXPECT_EQ(s.arguments.front(), "CONFIG");
    std::set<std::string> expected{"CONFIG"};
    for (const Field& f : fields) expected.insert(f.name);
    EXPECT_EQ(std::set<std::string>(s.arguments.begin(), s.arguments.end()), expected);
    EXPECT_EQ(s.arguments.size(), expected.size()) << "a position named twice";

    std::vector<std::string> line;
    for (std::size_t i = 0; i < s.arguments.size(); ++i) line.push_back(value_at(i + 1));
    const RunParameters p = parse(line);
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        const auto at = std::find(s.arguments.begin(), s.arguments.end(), f.name);
        ASSERT_NE(at, s.arguments.end());
        EXPECT_EQ(f.value(p), value_at(static_cast<std::size_t>(at - s.arguments.begin()) + 1))
            << "the page puts " << f.name << " where the planner reads another parameter";
    }
}

TEST(PlannerManPage, SynopsisOffersExactlyTheOptimisationWordsThePlannerKnows) {
    const Synopsis s = synopsis();
    std::set<std::string> known;
    for (const OptimisationWord& w : optimisation_words) known.insert(std::string(w.word));
    EXPECT_EQ(std::set<std::string>(s.words.begin(), s.words.end()), known);

    // Each word selects its mode where the page puts it: after the arguments.
    for (const OptimisationWord& w : optimisation_words) {
        SCOPED_TRACE(std::string(w.word));
        std::vector<std::string> line(s.arguments.size(), "00000");
        line.emplace_back(w.word);
        EXPECT_NE(w.mode, 0);
        EXPECT_EQ(parse(line).opt_mode, w.mode);
    }
}

TEST(PlannerManPage, ArgumentsSectionDescribesEveryPositionAndWord) {
    const Synopsis s = synopsis();
    std::set<std::string> described;
    for (std::string tag : planner_page().tags("ARGUMENTS")) {
        std::replace(tag.begin(), tag.end(), ',', ' ');
        std::istringstream in(tag);
        for (std::string name; in >> name;) described.insert(name);
    }
    std::set<std::string> synopsis_names(s.arguments.begin(), s.arguments.end());
    synopsis_names.insert(s.words.begin(), s.words.end());
    EXPECT_EQ(described, synopsis_names);
}

}  // namespace
}  // namespace staffomat::test
