#include "move_rules.hpp"

#include <algorithm>
#include <utility>

namespace staffomat::bench {

namespace {

bool reaches_outside(int kind) {
    return kind == 2 || kind == 3 || kind == 4 || kind == 8 || kind == 9;
}

// The position of band a..b against working time c..d for the kinds 2 to 9.
int position_kind(int a, int b, int c, int d) {
    const bool ends_after =
        (b > d && d > c && b > a) || (b > d && d < c && b < a) || (b < d && d > c && b < a);
    if (a < c) return ends_after ? 2 : (b == d ? 4 : 9);
    if (a == c) return ends_after ? 3 : 6;
    return ends_after ? 8 : (b == d ? 7 : 5);
}

// A span on a day as minutes since day 0; the end lies on the next day
// when the span runs over midnight.
struct Span {
    long start = 0, end = 0;
};

Span span_on(int day, int from, int to) {
    const long base = static_cast<long>(day) * minutes_per_day;
    return {base + from, base + to + (from > to ? minutes_per_day : 0)};
}

Span row_span(const PlanRow& r) {
    return r.awp == 3 && r.asw == 3 ? span_on(r.day, r.osv, r.osb) : span_on(r.day, r.szv, r.szb);
}

bool counts_for_neighbours(const PlanRow& r) {
    return r.akt != inactive_mark && !r.coded && r.sts != "D" && r.sts != "O";
}

// Neighbours of the staffing under check: overlap, the last end before it
// and the last start after it (later rows overwrite, as the design has it).
struct Neighbours {
    bool overlap = false;
    bool has_before = false, has_after = false;
    long before_end = 0, after_start = 0;
};

Neighbours neighbours(const std::vector<const PlanRow*>& rows, const Span& s) {
    std::vector<const PlanRow*> ordered;
    for (const PlanRow* r : rows)
        if (counts_for_neighbours(*r)) ordered.push_back(r);
    std::stable_sort(ordered.begin(), ordered.end(), [](const PlanRow* x, const PlanRow* y) {
        return std::pair(x->day, x->akt) < std::pair(y->day, y->akt);
    });
    Neighbours n;
    for (const PlanRow* r : ordered) {
        const Span rs = row_span(*r);
        if (s.end > rs.start && rs.end > s.start) n.overlap = true;
        if (s.start >= rs.end) {
            n.has_before = true;
            n.before_end = rs.end;
        }
        if (rs.start >= s.end) {
            n.has_after = true;
            n.after_start = rs.start;
        }
    }
    return n;
}

bool rest_kept(const PersonFacts& p, const MoveTarget& t, const Neighbours& n, const Span& s) {
    const long rest = static_cast<long>(p.rzk) * 60;
    const bool strict = p.awp == 1 || (p.awp == 3 && t.asw == 1);
    const auto violates = [&](long gap) {
        return strict ? gap < rest : gap < rest && gap > rest / 2;
    };
    bool kept = true;
    if (n.has_before && violates(s.start - n.before_end)) kept = false;
    if (n.has_after && violates(n.after_start - s.end)) kept = false;
    return kept;
}

// Working minutes of the day as the union of its staffings and the
// person's working time (the design's second count puts the working time,
// not the band, beside the staffings).
long union_minutes(const PersonFacts& p, const std::vector<const PlanRow*>& rows,
                   const MoveTarget& t) {
    std::vector<Span> spans{span_on(t.day, p.work_begin, p.work_end)};
    for (const PlanRow* r : rows)
        if (r->day == t.day && r->akt != inactive_mark && r->sts != "O" && r->sts != "D")
            spans.push_back(r->asw == 3 ? span_on(r->day, r->osv, r->osb)
                                        : span_on(r->day, r->szv, r->szb));
    std::sort(spans.begin(), spans.end(),
              [](const Span& x, const Span& y) { return x.start < y.start; });
    long total = 0;
    Span current = spans.front();
    for (const Span& sp : spans) {
        if (sp.start >= current.end) {
            total += current.end - current.start;
            current = sp;
        } else {
            current.end = std::max(current.end, sp.end);
        }
    }
    return total + current.end - current.start;
}

bool within_daily_limit(const PersonFacts& p, const std::vector<const PlanRow*>& rows,
                        const MoveTarget& t) {
    long day_minutes = minutes_inside(t.start_at, t.end_at, p.work_begin, p.work_end);
    for (const PlanRow* r : rows)
        if (r->day == t.day && r->akt != inactive_mark) day_minutes += r->azt;
    const long limit = static_cast<long>(p.azk) * 60;
    if (day_minutes <= limit) return true;
    return union_minutes(p, rows, t) <= limit;
}

}  // namespace

int band_in_working_time(int a, int b, int c, int d, int& kind) {
    kind = 0;
    if (b > a && b <= c) return 0;
    if (a >= d && d > c) return 0;
    if (a == c && b == d) {
        kind = 1;
        return 1;
    }
    const int e = c > d ? d + minutes_per_day : d;
    const int f = a > b ? b + minutes_per_day : b;
    int h = f - a;
    if (f <= a) h += minutes_per_day;
    kind = position_kind(a, b, c, d);
    if (kind == 9) {
        const int after_start = f - c + (f <= c ? minutes_per_day : 0);
        return h / 2 > after_start ? 0 : 1;
    }
    if (kind == 8) {
        const int before_end = e - a + (e <= a ? minutes_per_day : 0);
        return h / 2 > before_end ? 0 : 1;
    }
    return 1;
}

int frame_error(int a, int b, int c, int d) {
    int kind = 0;
    if (band_in_working_time(a, b, c, d, kind) == 0) return error_outside_frame;
    return reaches_outside(kind) ? error_partly_outside : 0;
}

int minutes_inside(int a, int b, int c, int d) {
    if (c == d) return 0;
    const int start = std::max(a, c);
    // Both spans on one day, or both over midnight: the earlier end; only
    // span a over midnight: d; only c..d over midnight (or a..b empty): b.
    int end = b;
    const bool a_over = b < a, c_over = d < c;
    if (b != d && (b > a || a_over) && a_over == c_over)
        end = std::min(b, d);
    else if (b != d && a_over && !c_over)
        end = d;
    if (end < start) end += minutes_per_day;
    return end - start;
}

int move_error(const PersonFacts& person, const std::vector<const PlanRow*>& rows,
               const MoveTarget& target, const RuleSwitches& rules) {
    // Replacement working-time models are not tried: see bench/README.md.
    int fnr = frame_error(target.start_at, target.end_at, person.work_begin, person.work_end);
    const Span s = span_on(target.day, target.start_at, target.end_at);
    const Neighbours n = neighbours(rows, s);
    if (rules.qualification && !person.qualified) fnr = error_qualification;
    if (rules.working_time && !within_daily_limit(person, rows, target)) fnr = error_working_time;
    if (rules.rest_time && !rest_kept(person, target, n, s)) fnr = error_rest_time;
    if (rules.overlap && n.overlap) fnr = error_overlap;
    return fnr;
}

}  // namespace staffomat::bench
