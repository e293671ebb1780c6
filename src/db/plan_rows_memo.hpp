#pragma once
// The plan rows (Qnd730Bdp) that the checks of a person-day ask for again and
// again - the rows of the day and its neighbours, the day's planned minutes,
// a row by its key - read with one statement and kept in step with the
// run's own writes of plan rows.
//
// Planning keeps the rows of the person it walks, over the walk's days and
// one day either side; the optimisation keeps, for the day it walks, the
// rows of every person staffed in the plan group that day, over that day and
// its neighbours. A read outside what is kept goes to the database.
//
// The database decides the conditions that depend on how it compares texts
// and NULLs (day codes, status letters) for every row it delivered; for the
// rows the run writes itself, whose texts are its own and whose empty texts
// are NULL, the memo decides them the same way. Orders are total (the row
// key breaks every tie), so the memo and the database deliver the same
// sequence. A write that fails, and every bulk delete, makes the memo read
// again. Other programs must not change the plan rows of the plan group's
// persons while the plan group carries its work mark.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/records.hpp"
#include "frame/scoped_instance.hpp"

namespace staffomat::db {

// One plan row as kept, with the conditions the database decided for it.
struct KeptPlanRow {
    PlanRow rec;
    bool no_day_codes = false;  // BdpFc1, BdpFc2 and BdpFc3 each three blanks
    bool not_o_or_d = false;    // BdpSts neither "O" nor "D" (and not NULL)
    bool not_d = false;         // BdpSts not "D" (and not NULL)
    bool osv_null = false;      // BdpOsv is NULL
};

// Whether two plan rows of the same person and day have the same key:
// plan group, place, kind, band start, staffing type and activity.
inline bool same_row_key(const PlanRow& a, const PlanRow& b) {
    return a.BdpPlg == b.BdpPlg && a.BdpEso == b.BdpEso && a.BdpEsa == b.BdpEsa &&
           a.BdpSzv == b.BdpSzv && a.BdpAsw == b.BdpAsw && a.BdpAkt == b.BdpAkt;
}

class PlanRowsMemo : public ScopedInstance<PlanRowsMemo> {
  public:
    // Planning: the rows of one person from one day before `from` to one day after `to`.
    struct Person {
        std::string pnr, from, to;
    };
    // The optimisation: the rows of the persons staffed in the plan group on the day,
    // from the day before to the day after.
    struct GroupDay {
        std::string plg, day;
    };
    explicit PlanRowsMemo(Person person);
    explicit PlanRowsMemo(GroupDay group_day);

    // The kept rows of the person on the days from..to (inclusive), in the
    // order they were read or written; nullptr when the memo does not hold
    // all of them (then the database answers). Reads at the first question.
    const std::vector<const KeptPlanRow*>* rows(std::string_view pnr, std::string_view from,
                                                std::string_view to);

    // The run's own writes, after they succeeded (status 0).
    void inserted(const PlanRow& rec);
    void updated(const PlanRow& rec);
    void deleted(const PlanRow& key);
    // A write failed or deleted many rows: read again at the next question.
    void forget() { state_ = State::unread; }

    // The same for the living memo, if any: `what` after a write with status
    // 0, nothing after 1403 (no row touched), forget() after a failure.
    static void after_write(int32_t status, const PlanRow& rec,
                            void (PlanRowsMemo::*what)(const PlanRow&));
    static void forget_current();

    // A row written by the run, with the conditions decided as the database would.
    static KeptPlanRow own_row(const PlanRow& rec);

  private:
    enum class State { unread, kept, unusable };
    using DayKey = std::pair<std::string, std::string>;  // person, day

    // The days from the day before `from` to the day after `to`.
    void keep_days(std::string_view from, std::string_view to);
    bool ensure_read();
    bool covers(std::string_view pnr, std::string_view day) const;
    KeptPlanRow* find(const PlanRow& key);

    bool group_ = false;
    std::string person_or_plg_;
    std::string day_;           // the optimisation's day
    std::string first_, last_;  // the kept days
    State state_ = State::unread;
    std::map<DayKey, std::vector<KeptPlanRow>> days_;
    std::set<std::string, std::less<>> persons_;  // the optimisation's persons
    std::vector<const KeptPlanRow*> answer_;
};

// The order of the person cursors over kept rows; all compare texts byte by
// byte and break ties by the row key.
bool neighbour_rows_before(const KeptPlanRow& a, const KeptPlanRow& b);
bool day_staffings_before(const KeptPlanRow& a, const KeptPlanRow& b, bool nulls_first);
bool day_rows_before(const KeptPlanRow& a, const KeptPlanRow& b);

}  // namespace staffomat::db
