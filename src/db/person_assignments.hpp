#pragma once
// A person's place in the plan structure: person assignments (Qnd710Pbv)
// with the working-time limits of their plan-group assignment, and
// qualifications (Qnd716Qzp, Qnd717Qea).
//
// Every operation returns 0, 1403 or a negative status and writes its
// outputs only when it returns 0.

#include <cstdint>
#include <string_view>

#include "db/records.hpp"
#include "frame/text.hpp"

namespace staffomat {

// The persons assigned to a place and kind at some time in [start_at, end_at]
// (working mode 3 excluded), by person; a read fills Pnr, Gvo, Gbi, Eso,
// Esa, Zrm, Awp and Sst only.
[[nodiscard]] int32_t place_kind_persons_open(std::string_view eso, std::string_view esa,
                                              std::string_view start_at, std::string_view end_at);
[[nodiscard]] int32_t place_kind_persons_read(PersonDay& p);
int32_t place_kind_persons_close();

// The person's assignment valid on p.Dat with the limits of its plan-group
// assignment in p.Plg: Eso, Esa, Sst, Zrm, Awp, Azk, Rzk. The record is
// unchanged unless both reads succeed.
[[nodiscard]] int32_t complete_person_day(PersonDay& p);

// 0 when the person holds the qualification on the day.
[[nodiscard]] int32_t read_held_qualification(std::string_view pnr, std::string_view qfk,
                                              std::string_view day);

// The qualifications a kind of deployment requires.
[[nodiscard]] int32_t required_qualifications_open(std::string_view esa);
[[nodiscard]] int32_t required_qualifications_read(Text<5>& qfk);
int32_t required_qualifications_close();

}  // namespace staffomat
