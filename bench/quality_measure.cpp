/*
 * Judges a plan's proposals and works out how much the moves of each day could have achieved.
 * measure_quality indexes bands and rows once, judge_proposals checks each proposal and counts who
 * enters and leaves each band, and count_staffing turns those counts into the staffing after. For
 * each day it then builds a graph of surplus bands, movable staffings and short bands, and runs
 * maximum flows over it for the clean-move bound and the bands below their minimum. The index
 * points into the QualityData, whose rows must not change while it is in use.
 */
#include "quality_measure.hpp"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "max_flow.hpp"

namespace staffomat::bench {

namespace {

// Bands of staffing types 3 and 4 have no factor: the walk neither fills
// nor empties them, so they are left out of every count.
bool optimised_type(int asw) {
    return asw == 1 || asw == 2;
}

// The walk's candidates: planned by the system, active, untouched, no day
// code, and not of working mode 3.
bool movable(const PlanRow& r) {
    return r.sts == " " && r.sta == 0 && r.akt != inactive_mark && !r.coded && r.awp != 3;
}

using BandKey =
    std::tuple<int, std::string, std::string, int, int>;  // day, place, kind, start, type
using PersonDay = std::pair<std::string, int>;

// A row and a band belong together only when day, place, kind, start and type all agree; the end
// time is not part of the key. The row lists keep the order of QualityData::rows.
struct Index {
    std::map<BandKey, std::size_t> band;
    std::map<PersonDay, std::vector<const PlanRow*>> person_day;
    std::map<BandKey, std::vector<const PlanRow*>> movable;  // candidates by band
};

Index build_index(const QualityData& d) {
    Index ix;
    for (std::size_t i = 0; i < d.bands.size(); ++i) {
        const BandRow& b = d.bands[i];
        // The key is taken to be unique: of two bands sharing it, only the later position is kept.
        ix.band[{b.day, b.eso, b.esa, b.szv, b.asw}] = i;
    }
    for (const PlanRow& r : d.rows) {
        ix.person_day[{r.pnr, r.day}].push_back(&r);
        // Every row goes into person_day, because a row that cannot move itself still counts when
        // another row of the person is judged.
        if (movable(r)) ix.movable[{r.day, r.eso, r.esa, r.szv, r.asw}].push_back(&r);
    }
    return ix;
}

// One of the required qualifications is enough, held on that day with both ends included: with A
// and B required, a person holding only B from day 10 to 20 passes on day 20 and fails on day 21.
// A kind that requires nothing accepts anyone.
bool holds_qualification(const QualityData& d, const std::string& pnr, const std::string& esa,
                         int day) {
    const auto required = d.kind_qualifications.find(esa);
    if (required == d.kind_qualifications.end() || required->second.empty()) return true;
    const auto held = d.held.find(pnr);
    if (held == d.held.end()) return false;
    return std::any_of(held->second.begin(), held->second.end(), [&](const HeldQualification& h) {
        return h.from <= day && day <= h.to &&
               std::find(required->second.begin(), required->second.end(), h.qfk) !=
                   required->second.end();
    });
}

// The qualification is checked for the target's kind, while the limits come from the person's own
// assignment on that day.
PersonFacts person_facts(const QualityData& d, const PlanRow& r, const std::string& target_esa) {
    PersonFacts p;
    p.awp = r.awp;
    p.work_begin = r.ztv;
    p.work_end = r.ztb;
    if (const auto a = d.assignments.find(r.pnr); a != d.assignments.end())
        for (const PersonAssignment& pa : a->second)
            if (pa.from <= r.day && r.day <= pa.to) {
                // The first assignment covering the day decides, even when no limits are stored
                // for its place and kind; azk and rzk then keep their defaults.
                if (const auto l = d.limits.find({pa.eso, pa.esa}); l != d.limits.end())
                    std::tie(p.azk, p.rzk) = l->second;
                break;
            }
    p.qualified = holds_qualification(d, r.pnr, target_esa, r.day);
    return p;
}

// The error number of moving row r to band b, the day judged after the
// move; or, with the staffing left counted, as the design's checks judge it.
int judge_move(const QualityData& d, const Index& ix, const PlanRow& r, const BandRow& b,
               bool left_counts = false) {
    // The days before and after are gathered too, so that the rules can see the neighbouring work.
    // The moved row is left out by its address, so a second row with equal values still counts.
    std::vector<const PlanRow*> rows;
    for (int day = r.day - 1; day <= r.day + 1; ++day)
        if (const auto it = ix.person_day.find({r.pnr, day}); it != ix.person_day.end())
            for (const PlanRow* other : it->second)
                if (left_counts || other != &r) rows.push_back(other);
    return move_error(person_facts(d, r, b.esa), rows, {b.day, b.szv, b.szb, b.asw}, d.rules);
}

// clean is judged for this move alone, against the rows as read; other moves of the same person
// are not applied first.
struct Move {
    std::size_t receiver;  // position in DayGraph::receivers
    bool clean;
};

struct Candidate {
    const PlanRow* row;
    std::size_t donor;  // position in DayGraph::donors
    std::vector<Move> moves;
};

struct DayGraph {
    std::vector<std::size_t> donors, receivers;  // band indexes
    std::vector<Candidate> candidates;
};

// A band staffed exactly as required is neither donor nor receiver. Moves stay within one day and
// one staffing type, which is why each day can be solved separately.
DayGraph day_graph(const QualityData& d, const Index& ix, int day) {
    DayGraph g;
    for (std::size_t i = 0; i < d.bands.size(); ++i) {
        const BandRow& b = d.bands[i];
        if (b.day != day || !optimised_type(b.asw)) continue;
        if (b.staffed > b.sol) g.donors.push_back(i);
        if (b.staffed < b.sol) g.receivers.push_back(i);
    }
    for (std::size_t k = 0; k < g.donors.size(); ++k) {
        const BandRow& donor = d.bands[g.donors[k]];
        const auto rows = ix.movable.find({day, donor.eso, donor.esa, donor.szv, donor.asw});
        if (rows == ix.movable.end()) continue;
        for (const PlanRow* r : rows->second) {
            Candidate c{r, k, {}};
            for (std::size_t j = 0; j < g.receivers.size(); ++j) {
                const BandRow& target = d.bands[g.receivers[j]];
                if (target.asw == donor.asw)
                    c.moves.push_back({j, judge_move(d, ix, *r, target) == 0});
            }
            // Unclean moves are kept as well, since below_minimum counts any move and only
            // clean_bound filters them.
            g.candidates.push_back(std::move(c));
        }
    }
    return g;
}

// The most moves of a day into the receivers with capacity caps (0: left
// out), each donor giving at most its surplus, each staffing moving once
// and no person going twice into one band.
long day_flow(const QualityData& d, const DayGraph& g, const std::vector<long>& caps,
              bool clean_only) {
    // Each unit of flow is one move: source, donor, staffing, gate of person and band, receiver,
    // sink. A donor with 5 staffed and 3 required gets an arc of 2, so at most two of its
    // staffings leave. caps needs one entry per receiver, in the same order.
    MaxFlow f(2);
    const int source = 0, sink = 1;
    std::vector<int> donor_node, receiver_node;
    for (const std::size_t b : g.donors) {
        donor_node.push_back(f.add_node());
        (void)f.add_arc(source, donor_node.back(), d.bands[b].staffed - d.bands[b].sol);
    }
    for (std::size_t j = 0; j < g.receivers.size(); ++j) {
        receiver_node.push_back(f.add_node());
        if (caps[j] > 0) (void)f.add_arc(receiver_node.back(), sink, caps[j]);
    }
    std::map<std::pair<std::string, std::size_t>, int> person_into;  // one person, one band
    for (const Candidate& c : g.candidates) {
        const int node = f.add_node();
        (void)f.add_arc(donor_node[c.donor], node, 1);
        for (const Move& m : c.moves) {
            if (caps[m.receiver] <= 0 || (clean_only && !m.clean)) continue;
            // Two staffings of one person that could enter the same band meet in a shared gate,
            // whose single outgoing unit lets only one through. The 0 is a placeholder until the
            // fresh gate gets its node.
            auto [gate, fresh] = person_into.try_emplace({c.row->pnr, m.receiver}, 0);
            if (fresh) {
                gate->second = f.add_node();
                (void)f.add_arc(gate->second, receiver_node[m.receiver], 1);
            }
            (void)f.add_arc(node, gate->second, 1);
        }
    }
    return f.run(source, sink);
}

struct BelowMinimum {
    long before = 0, best = 0, floor = 0;
};

// Bands below their minimum after the best order of moves: bands are
// served whole, the smallest gap first, as long as a flow still reaches
// every served band's minimum; and the floor no order can go under.
BelowMinimum below_minimum(const QualityData& d, const DayGraph& g) {
    std::vector<std::size_t> below;
    for (std::size_t j = 0; j < g.receivers.size(); ++j) {
        const BandRow& b = d.bands[g.receivers[j]];
        if (b.staffed < b.min) below.push_back(j);
    }
    const auto gap = [&](std::size_t j) {
        const BandRow& b = d.bands[g.receivers[j]];
        return static_cast<long>(b.min - b.staffed);
    };
    // The stable sort keeps bands with equal gaps in their order, so the result does not vary
    // between runs.
    std::stable_sort(below.begin(), below.end(),
                     [&](std::size_t x, std::size_t y) { return gap(x) < gap(y); });
    std::vector<long> caps(g.receivers.size(), 0);
    for (const std::size_t j : below) caps[j] = gap(j);
    // With all gaps open at once, the flow gives the most persons that can reach these bands
    // together. Taking the smallest gaps from it bounds how many bands can be filled: gaps 1, 2
    // and 4 with 4 reachable allow two, so the floor is 1.
    long reachable = day_flow(d, g, caps, false);
    long servable = 0;
    for (const std::size_t j : below) {
        if (gap(j) > reachable) break;
        reachable -= gap(j);
        ++servable;
    }
    std::fill(caps.begin(), caps.end(), 0);
    long served = 0, needed = 0;
    for (const std::size_t j : below) {
        caps[j] = gap(j);
        // The flow must fill the new gap and all those accepted before it, or the band is closed
        // again. A later band is still tried, because it may draw on other donors.
        if (day_flow(d, g, caps, false) == needed + gap(j)) {
            needed += gap(j);
            ++served;
        } else {
            caps[j] = 0;
        }
    }
    const long n = static_cast<long>(below.size());
    return {n, n - served, n - servable};
}

// Each receiver takes at most what it lacks to its required number, which is above zero for every
// receiver.
long clean_bound(const QualityData& d, const DayGraph& g) {
    std::vector<long> caps;
    for (const std::size_t b : g.receivers) caps.push_back(d.bands[b].sol - d.bands[b].staffed);
    return day_flow(d, g, caps, true);
}

// The person's first movable row in the band the proposal names, or null if there is none.
const PlanRow* proposed_staffing(const Index& ix, const ProposalRow& p) {
    const auto rows = ix.movable.find({p.day, p.eso, p.esa, p.szv, p.asw});
    if (rows == ix.movable.end()) return nullptr;
    for (const PlanRow* r : rows->second)
        if (r->pnr == p.pnr) return r;
    return nullptr;
}

// Applies every proposal to the staffing (after) and checks each one
// against the move rules.
void judge_proposals(const QualityData& d, const Index& ix, std::vector<long>& entering,
                     std::vector<long>& leaving, PlanQuality& q) {
    std::map<std::tuple<std::string, int, std::string, std::string, int, int>, int> staffing,
        into_band;
    for (const ProposalRow& p : d.proposals) {
        ++q.proposals;
        if (p.fnr == 0) ++q.without_error;
        ++q.by_error_number[p.fnr];
        // Only repeats count: the same staffing proposed three times adds two.
        if (++staffing[{p.pnr, p.day, p.eso, p.esa, p.szv, p.asw}] > 1)
            ++q.violations.same_staffing;
        if (++into_band[{p.pnr, p.day, p.oso, p.osa, p.osv, p.osw}] > 1)
            ++q.violations.twice_into_band;
        if (p.osw != p.asw) ++q.violations.other_type;
        const auto target = ix.band.find({p.day, p.oso, p.osa, p.osv, p.osw});
        const PlanRow* row = proposed_staffing(ix, p);
        if (target == ix.band.end()) ++q.violations.no_such_band;
        if (row == nullptr) ++q.violations.no_such_staffing;
        // The counts follow what the proposal says, even if its staffing was not found; only an
        // unknown band leaves them unchanged.
        if (target != ix.band.end()) ++entering[target->second];
        if (const auto source = ix.band.find({p.day, p.eso, p.esa, p.szv, p.asw});
            source != ix.band.end())
            ++leaving[source->second];
        // The rules need both a real row and a real band, so other proposals never count as clean.
        if (target == ix.band.end() || row == nullptr) continue;
        const BandRow& band = d.bands[target->second];
        const int fnr = judge_move(d, ix, *row, band);
        if (fnr == 0) ++q.clean_by_rules;
        if (frame_error(band.szv, band.szb, row->ztv, row->ztb) != 0) ++q.outside_working_time;
        // Judged again with the left staffing still counted, to compare with the number the
        // proposal carries.
        if (judge_move(d, ix, *row, band, true) == p.fnr) ++q.same_error_as_design;
    }
}

void count_staffing(const QualityData& d, const std::vector<long>& entering,
                    const std::vector<long>& leaving, PlanQuality& q) {
    for (std::size_t i = 0; i < d.bands.size(); ++i) {
        const BandRow& b = d.bands[i];
        if (!optimised_type(b.asw)) continue;
        const long after = b.staffed + entering[i] - leaving[i];
        q.below_min_before += b.staffed < b.min ? 1 : 0;
        q.below_min_after += after < b.min ? 1 : 0;
        q.shortfall_before += std::max(0L, static_cast<long>(b.sol - b.staffed));
        q.shortfall_after += std::max(0L, b.sol - after);
        // Only the moves that cause the lack count, not one that was there before: 5 staffed, 4
        // required and 3 leaving gives 2 after, so two moves; 3 staffed, 4 required and 1 leaving
        // gives one move, though two are lacking.
        if (leaving[i] > 0 && after < b.sol)
            q.violations.donor_below += std::min(leaving[i], b.sol - after);
        if (entering[i] > 0 && after > b.sol)
            q.violations.receiver_above += std::min(entering[i], after - b.sol);
    }
}

}  // namespace

PlanQuality measure_quality(const QualityData& d) {
    const Index ix = build_index(d);
    PlanQuality q;
    // One counter per band position; judge_proposals must fill them before count_staffing reads
    // them.
    std::vector<long> entering(d.bands.size(), 0), leaving(d.bands.size(), 0);
    judge_proposals(d, ix, entering, leaving, q);
    count_staffing(d, entering, leaving, q);
    // before covers only the short bands that day_graph found as receivers. Subtracting it from
    // below_min_before leaves those outside the graphs, which are added unchanged to both results.
    long best_left = 0, floor_left = 0, before = 0;
    for (int day = d.first_day; day <= d.last_day; ++day) {
        const DayGraph g = day_graph(d, ix, day);
        q.clean_bound += clean_bound(d, g);
        const BelowMinimum m = below_minimum(d, g);
        before += m.before;
        best_left += m.best;
        floor_left += m.floor;
    }
    // Bands below their minimum that no move can reach (no donor of their
    // type that day) stay below in every order.
    q.below_min_best = q.below_min_before - before + best_left;
    q.below_min_floor = q.below_min_before - before + floor_left;
    return q;
}

}  // namespace staffomat::bench
