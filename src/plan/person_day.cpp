/*
 * Resets a person record either completely or for the day alone, and turns day texts into numbers
 * that compare in calendar order. The day reset names its fields one by one, so a field missing
 * from clear_day carries its value over into the next day.
 */
#include "plan/person_day.hpp"

namespace staffomat {

namespace {

constexpr const char* NO_CODE = "   ";

void clear_day(PersonDay& p) {
    p.Azt.clear();
    p.Dat.clear();
    p.Ttp.clear();
    p.Kst.clear();
    p.Ptp.clear();
    p.Txt.clear();
    p.BdkKey.clear();
    p.Fc1 = NO_CODE;
    p.Fc2 = NO_CODE;
    p.Fc3 = NO_CODE;
    p.Kev = p.Keb = p.Glv = p.Glb = 0;
    p.working_start = p.working_end = p.own_time_start = p.own_time_end = 0;
    p.Fnr = 0;
    p.Wrt = 0.0;
    p.day_work_minutes = 0;
    p.Id1 = p.Id2 = p.Id3 = p.Id4 = p.Id5 = p.Id6 = p.Id7 = p.Id8 = 0;
    p.double_booked = 0;
    p.Akt = BDP_INACTIVE;
}

}  // namespace

int32_t day_as_number(std::string_view text) {
    int32_t n = 0;
    for (char ch : text) {
        // Stops at the first other character: "2024031x" gives 2024031, an empty text 0.
        if (ch < '0' || ch > '9') break;
        n = n * 10 + (ch - '0');
    }
    return n;
}

void init_person_day(PersonDay& p, int32_t mode) {
    if (mode == 1) {
        // Assigning a fresh record releases both lists with the old ones.
        p = PersonDay{};
        p.Fc1 = NO_CODE;
        p.Fc2 = NO_CODE;
        p.Fc3 = NO_CODE;
        p.Akt = BDP_INACTIVE;
    } else if (mode == 2) {
        clear_day(p);
    }
}

}  // namespace staffomat
