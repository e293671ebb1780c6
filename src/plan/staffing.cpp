#include "plan/staffing.hpp"

#include <algorithm>

#include "frame/clock.hpp"
#include "plan/error_numbers.hpp"
#include "plan/error_rows.hpp"
#include "plan/plan_creation.hpp"
#include "plan/rule_checks.hpp"
#include "plan/staffing_reads.hpp"
#include "plan/staffing_writes.hpp"

namespace staffomat {

namespace {

constexpr int32_t MINUTES_PER_DAY = 1440;

// Position kind of a band a..b that is neither equal to nor excluded by the
// working time c..d.
int32_t position_kind(int32_t a, int32_t b, int32_t c, int32_t d) {
    const bool ends_after =
        (b > d && d > c && b > a) || (b > d && d < c && b < a) || (b < d && d > c && b < a);
    if (a < c) return ends_after ? 2 : (b == d ? 4 : 9);
    if (a == c) return ends_after ? 3 : 6;
    return ends_after ? 8 : (b == d ? 7 : 5);
}

void staffing_write(PersonDay& p, const ChosenBand& band) {
    // Each requirement row is judged afresh.
    p.Fnr = 0;
    check_rules(p, band.bss, 1);
    // A band outside the working time outranks any rule number.
    if (band_reaches_outside(band.kind)) p.Fnr = ERR_OUTSIDE_WORKING_TIME;
    add_staffing(p, band.bss, g_error_header);
    set_previous_end(p, band.bss);
}

int32_t band_length(int32_t start_at, int32_t end_at) {
    return end_at > start_at ? end_at - start_at : end_at + MINUTES_PER_DAY - start_at;
}

// The share of one break v..w inside the band a..b (b already past midnight).
int32_t break_share(int32_t a, int32_t b, int32_t v, int32_t w) {
    if (w < v) w += MINUTES_PER_DAY;
    if (v <= a && w >= b) return b - a;
    if (v >= a && v <= b && w >= a && w <= b) return w - v;
    if (v < a && w > a && w < b) return w - a;
    if (v > a && v < b && w > b) return b - v;
    return 0;
}

// A band past midnight also holds the breaks of the small hours: a break of
// 02:00-02:45 counts in a band of 22:00-06:00 on the next day's clock. The two
// positions of the break never overlap, so their shares add up.
int32_t break_share_in_band(int32_t a, int32_t b, int32_t v, int32_t w) {
    int32_t share = break_share(a, b, v, w);
    if (b > MINUTES_PER_DAY) share += break_share(a, b, v + MINUTES_PER_DAY, w + MINUTES_PER_DAY);
    return share;
}

// The year the calendar week belongs to.
int32_t week_year(int32_t year, int32_t month, int32_t week) {
    if (month == 12 && week == 1) return year + 1;
    if (month == 1 && week > 51) return year - 1;
    return year;
}

void set_person_fields(PlanRow& bdp, const PersonDay& p) {
    bdp.BdpPnr = p.Pnr;
    bdp.BdpBdt = p.Dat;
    bdp.BdpZtv = p.working_start;
    bdp.BdpZtb = p.working_end;
    bdp.BdpAwp = p.Awp;
    bdp.BdpId1 = p.Id1;
    bdp.BdpId2 = p.Id2;
    bdp.BdpId3 = p.Id3;
    bdp.BdpId4 = p.Id4;
    bdp.BdpId5 = p.Id5;
    bdp.BdpId6 = p.Id6;
    bdp.BdpId7 = p.Id7;
    bdp.BdpId8 = p.Id8;
    bdp.BdpKst = p.Kst;
    bdp.BdpFc1 = p.Fc1;
    bdp.BdpFc2 = p.Fc2;
    bdp.BdpFc3 = p.Fc3;
    bdp.BdpPlg = p.Plg;
    bdp.BdpFnr = std::min(p.Fnr, ERR_ROW_RULE_FAILED);
    bdp.BdpTtp = p.Ptp;
}

void set_calendar_fields(PlanRow& bdp, const std::optional<CalendarDay>& k) {
    if (!k) return;
    bdp.BdpJhr = k->Jhr;
    bdp.BdpMon = k->Mon;
    bdp.BdpWoc = k->Wch;
    bdp.BdpTag = k->Wtg;
}

void set_band_fields(PlanRow& bdp, const Requirement& bss, const PersonDay& p,
                     const std::vector<Break>& breaks) {
    bdp.BdpEso = bss.BssEso;
    bdp.BdpEsa = bss.BssEsa;
    bdp.BdpBsz = bss.BssBsz;
    bdp.BdpSzv = bss.BssVon;
    bdp.BdpSzb = bss.BssBis;
    bdp.BdpAsw = bss.BssAsw;
    bdp.BdpAkt = bss.BssVon;
    bdp.BdpAzt = minutes_within(bss.BssVon, bss.BssBis, p.working_start, p.working_end);
    bdp.BdpBzt = band_length(bss.BssVon, bss.BssBis);
    bdp.BdpPau = break_minutes(bss.BssVon, bss.BssBis, breaks);
    bdp.BdpKos = cost_of_minutes(bdp.BdpBzt, p.Wrt);
}

}  // namespace

BandChoice choose_bands(const PersonDay& p, const std::vector<Requirement>& rows) {
    BandChoice choice;
    // No requirement for the day type at all is no fault of the person.
    choice.fits = rows.empty();
    int32_t best_share = 0;
    for (const Requirement& bss : rows) {
        if (bss.BssAsw == ASW_OWN_TIME || bss.BssAsw == ASW_NO_FACTOR || bss.BssAsw != p.Awp)
            continue;
        choice.fits = true;
        int32_t kind = 0;
        int32_t share = 0;
        if (check_band_position(bss.BssVon, bss.BssBis, p.working_start, p.working_end, kind,
                                share) != 1)
            continue;
        if (bss.BssAsw == ASW_EVERY_BAND) {
            choice.every_band.push_back({bss, kind});
        } else if (bss.BssAsw == ASW_BEST_SHARE && share > best_share) {
            // Strictly greater: of equal shares the first one read stays.
            choice.best = ChosenBand{bss, kind};
            best_share = share;
        }
    }
    return choice;
}

void staff_person_day(PersonDay& p) {
    const RequirementRows read = read_requirement_rows(p);
    const BandChoice choice = choose_bands(p, read.rows);
    for (const ChosenBand& band : choice.every_band) staffing_write(p, band);
    // A failed read leaves the day's best band and its fault undecided.
    if (!read.complete) return;
    if (choice.best) staffing_write(p, *choice.best);
    if (!choice.fits) write_error_row(p, ERR_NO_BAND_FOR_MODE, g_error_header);
}

bool band_reaches_outside(int32_t kind) {
    return kind == 2 || kind == 3 || kind == 4 || kind == 8 || kind == 9;
}

int check_band_position(int32_t a, int32_t b, int32_t c, int32_t d, int32_t& kind, int32_t& share) {
    kind = 0;
    share = 0;
    if (b > a && b <= c) return 0;
    if (a >= d && d > c) return 0;
    const int32_t e = c > d ? d + MINUTES_PER_DAY : d;
    const int32_t f = a > b ? b + MINUTES_PER_DAY : b;
    const int32_t start = std::max(a, c);
    const int32_t stop = std::min(f, e);
    const int32_t g = stop - start + (start >= stop ? MINUTES_PER_DAY : 0);
    const int32_t h = f - a + (f <= a ? MINUTES_PER_DAY : 0);
    // Whole percent, cut toward zero, without the rounding noise of a division in floating point.
    share = g * 100 / h;
    if (a == c && b == d) {
        kind = 1;
        return 1;
    }
    kind = position_kind(a, b, c, d);
    const int32_t half_length = h / 2;
    if (kind == 9) {
        const int32_t after_start = f - c + (f <= c ? MINUTES_PER_DAY : 0);
        if (half_length > after_start) return 0;
    } else if (kind == 8) {
        const int32_t before_end = e - a + (e <= a ? MINUTES_PER_DAY : 0);
        if (half_length > before_end) return 0;
    }
    return 1;
}

void add_staffing(PersonDay& p, const Requirement& bss, ErrorRow& err) {
    PlanRow bdp;
    fill_plan_row(bdp, bss, p, err.ErrErf);
    insert_plan_row(bdp);
    p.Akt = bdp.BdpAkt;
    // The row keeps at most ERR_ROW_RULE_FAILED; the error row names the exact rule.
    if (bdp.BdpFnr >= ERR_OUTSIDE_WORKING_TIME) write_error_row(bdp, p.Fnr, err);
}

void set_previous_end(PersonDay& p, const Requirement& bss) {
    p.previous_row_end = band_end_stamp(read_band_end_day(p, bss), bss);
}

Text<14> band_end_stamp(const Text<8>& end_day, const Requirement& bss) {
    std::string stamp = end_day.str();
    stamp += time_from_minutes(bss.BssBis).view();
    return Text<14>(stamp);
}

void make_plan_row(PlanRow& bdp, const Requirement& bss, const PersonDay& p,
                   const PlanRowInputs& in, std::string_view erf, int32_t random) {
    bdp = PlanRow{};
    set_person_fields(bdp, p);
    set_band_fields(bdp, bss, p, in.breaks);
    bdp.BdpSts = " ";
    bdp.BdpBnr = 1;
    bdp.BdpSta = 0;
    bdp.BdpErf = erf;
    set_calendar_fields(bdp, in.calendar);
    bdp.BdpJwc = week_year(bdp.BdpJhr, bdp.BdpMon, bdp.BdpWoc);
    bdp.BdpRnd = random;
}

int32_t minutes_within(int32_t a, int32_t b, int32_t c, int32_t d) {
    if (c == d) return 0;
    const int32_t start = std::max(a, c);
    // A span whose from equals its to is a whole day, like a band of that
    // form (its length is 1440): it is handled as running over midnight.
    const bool a_past_midnight = b <= a;
    int32_t stop = 0;
    if (b == d) {
        stop = b;
    } else if (!a_past_midnight) {
        stop = d > c ? std::min(b, d) : b;
    } else {
        stop = d > c ? d : std::min(b, d);
    }
    if (stop < start) stop += MINUTES_PER_DAY;
    return stop - start;
}

int32_t break_minutes(int32_t start_at, int32_t end_at, const std::vector<Break>& breaks) {
    if (end_at < start_at) end_at += MINUTES_PER_DAY;
    int32_t total = 0;
    for (const Break& b : breaks)
        total += break_share_in_band(start_at, end_at, b.start_at, b.end_at);
    return total;
}

}  // namespace staffomat
