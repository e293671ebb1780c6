/*
 * Places spans given in minutes onto one time line of date stamps, so that shifts over midnight
 * and rows of neighbouring days can be compared. span_of or day_span_of picks a row's times and
 * stamps_of turns them into stamps, with NextDays supplying the end day. judge_neighbours leaves
 * its findings in the PersonDay for rest_kept, and within_daily_limit needs day_work_minutes
 * filled in beforehand. Stamps are compared as text, so they must keep their fixed width with the
 * year first.
 */
#include "plan/rules.hpp"

#include <string>

#include "frame/clock.hpp"
#include "plan/staffing.hpp"

namespace staffomat {

namespace {

constexpr std::size_t MAX_SPANS = 20;
constexpr const char* NO_CODE = "   ";

Text<14> stamp_at(std::string_view date, int32_t mins) {
    std::string s(date);
    s += time_from_minutes(mins).view();
    return Text<14>(s);
}

// Minutes between the times of day of two stamps (the digits after the day).
int32_t stamp_length(const Stamps& s) {
    // Only the clock times count: an end below the start is taken as the next day, so 1320 to 360
    // gives 480. Equal times give 0, as do the empty stamps union_minutes starts from.
    const int32_t start_at =
        minutes_from_time(s.start.view().size() > 8 ? s.start.c_str() + 8 : "");
    const int32_t end_at = minutes_from_time(s.end.view().size() > 8 ? s.end.c_str() + 8 : "");
    return minutes_within(start_at, end_at, start_at, end_at);
}

// A span of the day's union with its stamps.
struct DaySpan {
    Span span;
    Stamps stamps;
};

// Holds one merged span open and adds its length once a span starts at or after its end. The list
// must be in start order, because an overlap only moves the end: 480-720 and 600-840 become
// 480-840 and count 360, not 480.
int32_t union_minutes(const std::vector<DaySpan>& list) {
    int32_t total = 0;
    Stamps current;
    for (const auto& s : list) {
        if (s.stamps.start >= current.end) {
            total += stamp_length(current);
            current = s.stamps;
        } else if (s.stamps.end > current.end) {
            current.end = s.stamps.end;
        }
    }
    return total + stamp_length(current);
}

// Minutes from b to a.
int32_t minutes_between(const Text<14>& a, const Text<14>& b) {
    return seconds_between(a.c_str(), b.c_str()) / 60;
}

}  // namespace

bool NextDays::knows(std::string_view day) const {
    for (const auto& [d, next] : known_)
        if (d.view() == day) return true;
    return false;
}

Text<8> NextDays::after(std::string_view day) const {
    for (const auto& [d, next] : known_)
        if (d.view() == day) return next;
    return Text<8>(day);
}

Span band_of(const PersonDay& p, const Requirement& bss) {
    if (bss.BssAsw == ASW_OWN_TIME) return {p.own_time_start, p.own_time_end};
    return {bss.BssVon, bss.BssBis};
}

Span working_time_of(const PersonDay& p) {
    if (p.Awp == AWP_OWN_TIME) return {p.own_time_start, p.own_time_end};
    return {p.working_start, p.working_end};
}

// Needs own time in both BdpAwp and BdpAsw, whereas day_span_of looks at BdpAsw alone.
Span span_of(const PlanRow& row) {
    const bool aw3 = row.BdpAwp == AWP_OWN_TIME && row.BdpAsw == ASW_OWN_TIME;
    return aw3 ? Span{row.BdpOsv, row.BdpOsb} : Span{row.BdpSzv, row.BdpSzb};
}

Span day_span_of(const PlanRow& row) {
    return row.BdpAsw == ASW_OWN_TIME ? Span{row.BdpOsv, row.BdpOsb} : Span{row.BdpSzv, row.BdpSzb};
}

// Equal start and end stay on one day, so such a span adds 0 to the union.
bool ends_next_day(Span s) {
    return s.start_at > s.end_at;
}

Stamps stamps_of(std::string_view day, Span s, const NextDays& next_days) {
    Stamps st;
    st.start = stamp_at(day, s.start_at);
    const Text<8> end_day = ends_next_day(s) ? next_days.after(day) : Text<8>(day);
    st.end = stamp_at(end_day, s.end_at);
    return st;
}

// Touching is no overlap: a row ending exactly when the candidate starts sets previous_row_end, a
// gap of 0. Fields are set but not cleared, so the caller's values stay where no row matches.
void judge_neighbours(PersonDay& p, const std::vector<PlanRow>& rows, const Stamps& candidate,
                      const NextDays& next_days) {
    for (const PlanRow& row : rows) {
        const Stamps r = stamps_of(row.BdpBdt, span_of(row), next_days);
        if (candidate.end > r.start && r.end > candidate.start) p.double_booked = 1;
        if (candidate.start >= r.end) p.previous_row_end = r.end;
        if (r.start >= candidate.end) p.next_row_start = r.start;
    }
}

int32_t day_union_minutes(std::string_view day, const std::vector<PlanRow>& day_rows, Span n,
                          const NextDays& next_days) {
    const DaySpan working{n, stamps_of(day, n, next_days)};
    std::vector<DaySpan> list;
    list.reserve(MAX_SPANS);
    bool working_added = false;
    int32_t previous_start = 0;
    for (const PlanRow& row : day_rows) {
        const Span s = day_span_of(row);
        // Keeps the start order union_minutes relies on. With rows 360-600 and 900-1080 and n
        // 540-960, n goes in before 900 and the merged 360-1080 counts 720. The working time takes
        // up one of the MAX_SPANS places.
        if (!working_added && list.size() < MAX_SPANS && s.start_at > n.start_at &&
            n.start_at >= previous_start) {
            list.push_back(working);
            working_added = true;
        }
        if (list.size() < MAX_SPANS) list.push_back({s, stamps_of(day, s, next_days)});
        previous_start = s.start_at;
    }
    if (!working_added && list.size() < MAX_SPANS) list.push_back(working);
    return union_minutes(list);
}

bool within_daily_limit(const PersonDay& p) {
    int32_t factor = 1;
    int32_t divisor = 1;
    if (p.Fc1 != NO_CODE) {
        factor = 0;
    } else if (p.Fc2 != NO_CODE) {
        divisor = 2;
        if (p.Fc3 != NO_CODE) factor = 0;
    }
    // A day exactly at the limit passes. With only Fc2 set, 540 minutes count as 270, too many for
    // an Azk of 4 (240) but not for 5 (300).
    return p.day_work_minutes * factor / divisor <= p.Azk * 60;
}

bool rest_kept(const PersonDay& p, const Requirement& bss, std::string_view band_end_day) {
    const int32_t r = p.Rzk * 60;
    // With an Rzk of 11, r is 660: a gap of 400 fails under both rules, while 300 fails only the
    // strict one, as it is not above r / 2 = 330.
    const bool strict =
        p.Awp == AWP_STRICT || (p.Awp == AWP_OWN_TIME && bss.BssAsw == ASW_BEST_SHARE);
    // Under the lenient rule a short gap counts as a split shift, not as rest.
    auto violated = [&](int32_t gap) { return strict ? gap < r : (gap < r && gap > r / 2); };
    const Span band = band_of(p, bss);
    if (!p.previous_row_end.empty() &&
        violated(minutes_between(stamp_at(p.Dat.view(), band.start_at), p.previous_row_end)))
        return false;
    return p.next_row_start.empty() ||
           !violated(minutes_between(p.next_row_start, stamp_at(band_end_day, band.end_at)));
}

// BdpPnr is not compared, so the rows must belong to one person.
bool is_staffing(const PlanRow& row, const PlanRow& staffing) {
    return row.BdpBdt == staffing.BdpBdt && row.BdpPlg == staffing.BdpPlg &&
           row.BdpEso == staffing.BdpEso && row.BdpEsa == staffing.BdpEsa &&
           row.BdpSzv == staffing.BdpSzv && row.BdpAsw == staffing.BdpAsw &&
           row.BdpAkt == staffing.BdpAkt;
}

std::vector<PlanRow> without_staffing(std::vector<PlanRow> rows, const PlanRow* leaving) {
    if (leaving == nullptr) return rows;
    std::erase_if(rows, [&](const PlanRow& r) { return is_staffing(r, *leaving); });
    return rows;
}

int32_t working_minutes_of(const std::vector<PlanRow>& rows, const PlanRow& staffing) {
    int32_t minutes = 0;
    for (const PlanRow& r : rows)
        if (is_staffing(r, staffing)) minutes += r.BdpAzt;
    return minutes;
}

// An empty list passes, so a failed read has to be told apart by the readable flag of
// read_held_qualifications.
bool qualified(const std::vector<bool>& held) {
    if (held.empty()) return true;
    for (const bool h : held)
        if (h) return true;
    return false;
}

}  // namespace staffomat
