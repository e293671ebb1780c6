#pragma once
// The run parameters: what one run plans, taken from its command line.

#include <array>
#include <cstdint>
#include <ctime>
#include <string_view>

#include "frame/text.hpp"

namespace staffomat {

struct RunParameters {
    Text<5> Plg;           // plan group; empty = all
    Text<5> Eso;           // place of deployment; empty = all of the plan group
    Text<5> Esa;           // kind of deployment; empty = all of the place
    Text<8> plan_begin;    // 'yyyymmdd' as passed; "00000000" = today
    Text<8> plan_end;      // 'yyyymmdd' as passed; "00000000" = from the plan group
    Text<3> plan_kind;     // "NEU" / "AEN"; the optimisation's copy holds its level
    Text<50> Usr;          // requesting user
    Text<8> period_begin;  // effective period of the plan group being processed
    Text<8> period_end;
    Text<14> timestamp;  // start of the run, local 'yyyymmddHHMMSS'
    Text<14> Jbd;        // identifiers of the calling job, stored on error rows
    Text<32> Jbk;
    int32_t opt_mode = 0;  // 0 none, 1 every plan group, 2 plan groups marked for it
};

// The optional word after the nine run parameters and the optimisation mode
// it selects; any other word, or none, selects 0.
struct OptimisationWord {
    std::string_view word;
    int32_t mode;
};
inline constexpr std::array<OptimisationWord, 2> optimisation_words = {{
    {"PLAN_OPTIM", 1},
    {"AUTO_OPTIM", 2},
}};

// The run's parameters; the optimisation works on a copy.
extern RunParameters g_run_parameters;

// Fills the record from the command line (position 0 is the program, 1 the
// configuration file) and stamps it with the current time. A parameter that
// is not UTF-8 is read as Windows-1252 (utf8_from_text).
void read_run_parameters(int argc, char** argv, RunParameters& parameter);
// As above, stamped with the given moment instead of the clock.
void read_run_parameters(int argc, char** argv, RunParameters& parameter, std::time_t now);

// 1 when the requested period may be planned, 0 when a date is neither
// "00000000" nor a day of the calendar, or the period lies in the past or
// ends before it begins.
int plan_period_ok(const RunParameters& parameter);

}  // namespace staffomat
