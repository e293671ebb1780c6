#pragma once
// A complete demo plan: calendar, one plan group with places and kinds of
// deployment, early, late and night bands, persons with core-time and
// flexitime models, breaks, qualifications, employments, cost rates,
// absences, and a handful of deliberate faults so that error rows appear.
// The same seed gives the same plan (relative to the first day).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plan_builder.hpp"

namespace staffomat::tools {

struct DemoOptions {
    int persons = 60;
    int places = 3;
    int kinds = 2;
    int weeks = 4;
    int plan_groups = 1;  // each with its own places and persons
    uint32_t seed = 1;
    std::string first_day;  // 'yyyymmdd'; empty = today
};

struct DemoSummary {
    std::string plan_group = "DEMO";       // the first
    std::vector<std::string> plan_groups;  // all of them
    std::string first_day, last_day;       // the plan period the demo is made for
    long rows = 0;                         // rows written
};

// The German federal public holidays from..to ('yyyymmdd', both included):
// New Year, Good Friday, Easter Monday, 1 May, Ascension, Whit Monday,
// 3 October, 25 and 26 December.
std::vector<std::string> public_holidays(const std::string& from, const std::string& to);

// Writes the plan through the builder (the caller opens the session and
// the transaction). progress(done, total) is called now and then.
DemoSummary build_demo(PlanBuilder& b, const DemoOptions& o,
                       const std::function<void(long, long)>& progress = {});

}  // namespace staffomat::tools
