#pragma once
// What the quality measure reads after a planner run: the staffing sums,
// plan rows and proposals of one plan group and period, with the facts the
// move rules need (rule switches, qualifications, limits of the person's
// assignment). Read straight from the tables, not through the planner's
// database layer, so that the measure stays an independent check.

#include <climits>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "move_rules.hpp"

namespace soci {
class session;
}

namespace staffomat::bench {

// Day number of a day 'YYYY-MM-DD' or 'yyyymmdd' (days since 1970-01-01).
[[nodiscard]] int day_number(std::string_view day);

// One staffing sum: a band of one day, with its staffing before the proposals.
struct BandRow {
    int day = 0;
    std::string eso, esa;
    int szv = 0, szb = 0, asw = 0;
    int sol = 0, min = 0;
    int staffed = 0;  // persons who count: without whole-day codes and half-day pairs
};

struct ProposalRow {
    std::string pnr;
    int day = 0;
    std::string eso, esa;  // the staffing the person leaves
    int szv = 0, asw = 0;
    std::string oso, osa;  // the band the person should go to
    int osv = 0, osw = 0;
    int fnr = 0;
};

struct HeldQualification {
    std::string qfk;
    int from = 0, to = INT_MAX;
};

struct PersonAssignment {
    int from = 0, to = INT_MAX;
    std::string eso, esa;
};

struct QualityData {
    std::string plg;
    int first_day = 0, last_day = 0;
    std::vector<BandRow> bands;
    std::vector<PlanRow> rows;  // the plan rows from the day before to the day after the period
    std::vector<ProposalRow> proposals;
    RuleSwitches rules;  // the plan group's switches of the optimisation phase
    std::map<std::string, std::vector<std::string>> kind_qualifications;  // kind -> required
    std::map<std::string, std::vector<HeldQualification>> held;           // person -> held
    std::map<std::string, std::vector<PersonAssignment>> assignments;     // person -> assignments
    std::map<std::pair<std::string, std::string>, std::pair<int, int>>
        limits;  // place, kind -> Azk, Rzk
};

// Reads everything on the open session; days 'yyyymmdd'. Throws soci_error.
[[nodiscard]] QualityData read_quality_data(soci::session& sql, const std::string& plg,
                                            const std::string& first_day,
                                            const std::string& last_day);

// Whether the plan-group table has the column of checked proposals.
[[nodiscard]] bool has_checked_column(soci::session& sql);

}  // namespace staffomat::bench
