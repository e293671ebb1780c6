#pragma once
// The working-time rows of one day of the optimisation: for every person
// staffed in the plan group on the day, the day's working-time model (as
// read_working_time reads it) and its replacement models (as the cursor
// Ers_AzeCur gives them), read with three statements for the whole day
// instead of two for every candidate. Working times and replacement models
// are master data, which no run writes; the persons follow from the plan
// rows of the day, which the optimisation does not write. A question for
// another plan group, day or person goes to the database.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "db/questions.hpp"
#include "frame/scoped_instance.hpp"

namespace staffomat::db {

// A working-time row of a person-day as the day read gives it (ZtgVon aside).
struct WorkingTimeRow {
    std::string azt, kst, ttp, ptp;
    int32_t kev = 0, keb = 0, glv = 0, glb = 0;
};

class WorkingDayMemo : public ScopedInstance<WorkingDayMemo> {
  public:
    WorkingDayMemo(std::string plg, std::string day);

    struct Person {
        std::vector<WorkingTimeRow> working_times;
        std::vector<ReplacementRow> replacements;
    };
    // The person's rows when the memo holds that plan group, day and person;
    // nullptr otherwise. `plg` empty: any plan group (the replacement
    // models do not depend on it). Reads at the first question.
    const Person* of(std::string_view plg, std::string_view pnr, std::string_view day);

  private:
    bool ensure_read();

    std::string plg_, day_;
    enum class State { unread, kept, unusable } state_ = State::unread;
    std::map<std::string, Person, std::less<>> persons_;
};

}  // namespace staffomat::db
