#pragma once
// The rows of a plan, described by what they mean: plan groups, places,
// assignments, persons, working-time models, requirements. Each function
// writes one row (or one row per day) through a PlanBuilder. Days are
// 'yyyymmdd'; times of day are minutes after midnight.

#include <array>
#include <string>

#include "plan_builder.hpp"

namespace staffomat::tools {

struct PlanGroupSpec {
    std::string plg;
    std::string text;
    std::string calendar;  // Qnd133Ka2 key
    int horizon_weeks = 4;
    std::array<int, 6> checks1{};  // Qu, Ar, Ru, Me, Am, Re of plan creation
    std::array<int, 6> checks2{};  // the same of the optimisation
    int opt = 0;                   // optimise in an AUTO_OPTIM run
    int opl = 0;                   // level: 1 plan group, 2 place, 3 kind
    bool legacy = false;           // the table lacks PlgOpt and PlgOpl
};
void add_plan_group(PlanBuilder& b, const PlanGroupSpec& s);

void add_place(PlanBuilder& b, const std::string& eso, const std::string& plg,
               const std::string& text);

struct AssignmentSpec {
    std::string plg, eso, esa, text, kst;
    int azk = 10;  // daily working-time limit, hours
    int rzk = 11;  // minimum rest time, hours
};
void add_assignment(PlanBuilder& b, const AssignmentSpec& s);

struct PersonSpec {
    std::string pnr, eso, esa;
    std::string from;  // PbvGvo
    std::string to;    // PbvGbi; empty = open
    int zrm = 1;       // 1 core time, 2 flexitime
    int awp = 1;       // working mode = staffing type it covers
    std::string sst;   // cost-rate key; empty = none
};
void add_person(PlanBuilder& b, const PersonSpec& s);

struct ModelSpec {
    std::string num;
    int sol = 480;  // target minutes; 0 = no planning
    std::string from = "20000101";
    std::string to;        // empty = open
    int kev = 0, keb = 0;  // core time
    int glv = 0, glb = 0;  // flexitime
    std::string psm;       // break model; empty = none
};
void add_model(PlanBuilder& b, const ModelSpec& s);
void add_break(PlanBuilder& b, const std::string& psm, int from, int to);
void add_replacement(PlanBuilder& b, const std::string& agr, const std::string& azt,
                     const std::string& aze);

// One Qnd329Ztg row: the person works model `azt` on the day.
void add_working_day(PlanBuilder& b, const std::string& pnr, const std::string& day,
                     const std::string& azt, const std::string& kst = "",
                     const std::string& agr = "");

struct RequirementSpec {
    std::string plg, eso, esa, ttp, bsz;
    int start_at = 0, end_at = 0;
    int sol = 1, min = 0, max = 2;
    int asw = 1;  // staffing type
    int atg = 7;  // averaging window
    int kgw = 0;  // 1 = weighted by the calendar
    std::string text;
};
void add_requirement(PlanBuilder& b, const RequirementSpec& s);
void add_day_requirement(PlanBuilder& b, const RequirementSpec& s, const std::string& day, int sol);

void add_employment(PlanBuilder& b, const std::string& pnr, const std::string& from,
                    const std::string& to = "");
void add_cost_rate(PlanBuilder& b, const std::string& key, double rate,
                   const std::string& from = "20000101", const std::string& to = "");
// A daily message; empty codes are stored as NULL.
void add_daily_message(PlanBuilder& b, const std::string& pnr, const std::string& day,
                       const std::string& whole, const std::string& morning = "",
                       const std::string& afternoon = "");
void add_qualification(PlanBuilder& b, const std::string& pnr, const std::string& qfk,
                       const std::string& from = "20000101", const std::string& to = "");
void require_qualification(PlanBuilder& b, const std::string& esa, const std::string& qfk);
void add_person_place(PlanBuilder& b, const std::string& pnr, const std::string& eso,
                      const std::string& from, const std::string& to = "");

}  // namespace staffomat::tools
