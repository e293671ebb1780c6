#pragma once
// Staffing requirements (Qnd720Bss) and day-specific required values
// (Qnd724Bsa).
//
// Every operation returns 0, 1403 or a negative status and writes its outputs
// only on 0. Dates are 'yyyymmdd' texts; all ranges include both ends.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "db/records.hpp"

namespace staffomat {

// --- requirements ---------------------------------------------------------

// All requirement rows of a plan group, by place, kind, day type and band start.
[[nodiscard]] int32_t group_requirements_open(std::string_view plan_group);
[[nodiscard]] int32_t group_requirements_read(Requirement& out);
int32_t group_requirements_close();

// The requirement rows of a plan group, kind and day type whose place is the
// given place or one the person is assigned to on the date (Qnd711Peo). With
// an empty person number and date only the given place qualifies.
[[nodiscard]] int32_t day_type_requirements_open(std::string_view plan_group,
                                                 std::string_view place, std::string_view kind,
                                                 std::string_view day_type, std::string_view person,
                                                 std::string_view date);
[[nodiscard]] int32_t day_type_requirements_read(Requirement& out);
int32_t day_type_requirements_close();

// Reads the row with the record's BssPlg, BssEso, BssEsa, BssTtp, BssVon and
// BssAsw into the record.
[[nodiscard]] int32_t read_requirement(Requirement& bss);

// Writes the record's BssMwt into its row; nothing else changes.
[[nodiscard]] int32_t write_requirement_mean(const Requirement& bss);

// The day-specific required value of the band: -1 when BsaSol is NULL.
// required is written only on 0.
[[nodiscard]] int32_t read_day_required_value(const StaffingSum& bsm, int32_t& required);

// The day-specific required values the plan group keeps (PlanGroupData):
// read_day_required_value answers for the bands of a place and kind on the days of the
// period from one read of all their values, made at the first question for
// the place and kind. The run never writes these rows, and no other program
// may while the plan group carries its work mark. A band text that is empty
// (it binds as NULL and matches nothing), a day outside the period and
// everything of a place and kind after a failed read go to the database.
class RequiredValues {
  public:
    // read_day_required_value's status, with required set on 0, when the kept values
    // answer for the band of plan group `plg` in the period from..to.
    std::optional<int32_t> answer(std::string_view plg, std::string_view from, std::string_view to,
                                  const StaffingSum& bsm, int32_t& required);

  private:
    struct Value {
        int32_t sol = 0;
        bool null = false;
    };
    // The values of one place and kind: read, or failed to read.
    struct PlaceKind {
        bool read = false;
        // By day type, day, band start and staffing type.
        std::map<std::tuple<std::string, std::string, int32_t, int32_t>, Value> values;
    };
    // By plan group, place, kind, first and last day.
    using Key = std::tuple<std::string, std::string, std::string, std::string, std::string>;
    std::map<Key, PlaceKind> kept_;
};

}  // namespace staffomat
