#pragma once
// What the planning of an assignment's persons reads: the persons, and per
// person the correction days, the daily messages, the working days with
// their times, the employment span and the day's cost rate. Each read logs
// its own failure at once, in the words the planning always used, so that
// the database's reason stays beside it.

#include <cstdint>
#include <string_view>
#include <vector>

#include "db/plan_rows_memo.hpp"
#include "db/records.hpp"
#include "frame/run_parameters.hpp"

namespace staffomat {

// The persons of the assignment in the period, each record freshly set up;
// rc is 0, 1403 for none, or the failed read's status.
struct AssignedPersons {
    std::vector<PersonDay> persons;
    int32_t rc = 0;
};
[[nodiscard]] AssignedPersons read_assigned_persons(const GroupAssignment& pgz,
                                                    const RunParameters& pp);

// One working day of a person: what the day's row sets in the person's record.
struct WorkingDay {
    Text<5> Azt;
    Text<8> Dat;
    Text<10> Kst;
    Text<3> Ttp;
    Text<3> Ptp;
    int32_t Kev = 0;
    int32_t Keb = 0;
    int32_t Glv = 0;
    int32_t Glb = 0;
    int32_t working_start = 0;
    int32_t working_end = 0;
};
// The person's working days start_at..end_at in order; rc as for the persons.
struct WorkingDays {
    std::vector<WorkingDay> days;
    int32_t rc = 0;
};
[[nodiscard]] WorkingDays read_working_days(const PersonDay& p, std::string_view start_at,
                                            std::string_view end_at);

// The person's plan rows of the walk, read once and kept while the result lives.
[[nodiscard]] db::PlanRowsMemo keep_plan_rows(const PersonDay& p, std::string_view start_at,
                                              std::string_view end_at);

// The days of the person's rows with status `status` into p.correction_days.
void read_correction_days(PersonDay& p, std::string_view start_at, std::string_view end_at,
                          std::string_view status);
// The person's daily messages start_at..end_at into p.daily_messages.
void load_daily_messages(PersonDay& p, std::string_view start_at, std::string_view end_at);
// Whether p.Dat lies in the person's employment: the span known in p, or
// else the one read for the day (into p). False when it cannot be read.
[[nodiscard]] bool is_employed_on_day(PersonDay& p);
// The cost rate of the day into p.Wrt; a day without a valid rate keeps
// Wrt as it was, and the read is not reported.
void read_cost_rate(PersonDay& p);

}  // namespace staffomat
