#include "optim/optimisation.hpp"

#include <functional>

#include "frame/log.hpp"
#include "optim/optimisation_day.hpp"
#include "optim/optimisation_io.hpp"
#include "optim/over_staffing.hpp"
#include "optim/restaffing.hpp"
#include "optim/under_bands.hpp"
#include "optim/vain_searches.hpp"
#include "plan/error_rows.hpp"
#include "plan/plan_creation.hpp"
#include "plan/sums.hpp"

namespace staffomat {

namespace {

using Search = SearchOutcome (*)(const RunParameters&, StaffingSum, ErrorRow&, OptimisationDay*,
                                 bool);

// Which proposals a pass over the day makes: as designed (every candidate,
// its failed checks in the proposal), or only candidates whose checks all
// pass, for every under-staffed band or for those below their minimum only.
struct Step {
    bool clean_only = false;
    bool below_minimum_only = false;
};

// One phase: its over-staffing search and the bands that search alike.
struct PhaseSearch {
    Search search;
    VainSearches::Scope scope;
};

// The bands of the day worst first; after every proposal the factors have
// changed, and the walk starts again with the band that is now worst. The
// phase ends after a full pass without a proposal, or when the cursor fails.
// Searches that already came back empty in this phase are not repeated (see
// VainSearches), and the lists of under- and over-staffed bands are kept in
// step rather than read again (see UnderBands, OverBands).
void optimise_phase(const UnderCursor& cursor, std::string_view date, PhaseSearch phase, Step step,
                    const RunParameters& copy, ErrorRow& err, OptimisationDay* day) {
    const bool keep = day != nullptr;
    if (day) day->start_phase();
    VainSearches vain(phase.scope, keep);
    UnderBands under_bands(cursor, date, keep);
    bool proposed = true;
    while (proposed) {
        proposed = false;
        for (std::size_t i = 0; i < under_bands.rows().size(); ++i) {
            const StaffingSum& under = under_bands.rows()[i];
            if (step.below_minimum_only && !below_minimum(under)) continue;
            if (vain.known(under)) continue;
            const SearchOutcome outcome = phase.search(copy, under, err, day, step.clean_only);
            if (outcome.proposal) {
                if (day) day->over_bands.after_search(outcome);
                under_bands.after_proposal(i, outcome);
                proposed = true;
                break;
            }
            vain.record(under, outcome);
        }
    }
}

// The phases of one pass over the day, as far as the run's reach allows.
void optimise_step(const UnderCursor& cursor, std::string_view date, Step step,
                   const RunParameters& copy, ErrorRow& err, OptimisationDay* day) {
    optimise_phase(cursor, date, {search_over_bands_of_kind, VainSearches::Scope::place_and_kind},
                   step, copy, err, day);
    if (copy.plan_kind == "PLG" || copy.plan_kind == "ESO")
        optimise_phase(cursor, date, {search_over_bands_of_place, VainSearches::Scope::place}, step,
                       copy, err, day);
    if (copy.plan_kind == "PLG")
        optimise_phase(cursor, date, {search_over_bands_of_group, VainSearches::Scope::plan_group},
                       step, copy, err, day);
}

// With checked proposals the day is first served with moves whose checks
// all pass, the bands below their minimum before the rest; then what is
// still under-staffed gets proposals as designed, so that no move is lost,
// again the bands below their minimum first.
void optimise_days(const UnderCursor& cursor, std::string_view plg, const RunParameters& copy,
                   bool checked, ErrorRow& err) {
    Text<8> date = copy.period_begin;
    while (!(date > copy.period_end)) {
        OptimisationDay kept(std::string(plg), date.str());
        // Nothing is kept in the reference mode.
        OptimisationDay* day = OptimisationDay::current();
        if (checked) {
            optimise_step(cursor, date, {true, true}, copy, err, day);
            optimise_step(cursor, date, {true, false}, copy, err, day);
            optimise_step(cursor, date, {false, true}, copy, err, day);
        }
        optimise_step(cursor, date, {}, copy, err, day);
        commit_day();
        Text<8> next_day;
        if (!next_optimised_day(date, next_day)) break;
        date = next_day;
    }
}

const char* plan_kind_of_level(int32_t opl) {
    switch (opl) {
        case 1:
            return "PLG";
        case 2:
            return "ESO";
        case 3:
            return "ESA";
        default:
            return nullptr;
    }
}

void start_walk(const RunParameters& copy, std::string_view plg, std::string_view eso,
                std::string_view esa, bool checked, ErrorRow& err) {
    const std::string g(plg);
    optimise_days(under_cursor(g, std::string(eso), std::string(esa)), g, copy, checked, err);
}

}  // namespace

void optimise_group(const RunParameters& parameter, const PlanGroup& plg) {
    log_writef("-Info: Starte Optimierung Planungsgruppe %s!", plg.PlgPlg.c_str());
    RunParameters copy = parameter;
    copy.Plg = plg.PlgPlg;
    const RunParameters keys = copy;  // the keys stay put while the copy changes
    optimise_plan(copy, keys.Plg, keys.Eso, keys.Esa, g_error_header);
    log_writef("-Info: Ende Optimierung Planungsgruppe %s!", plg.PlgPlg.c_str());
}

void optimise_plan(RunParameters& copy, std::string_view plg, std::string_view eso,
                   std::string_view esa, ErrorRow& err) {
    PlanGroup g;
    g.PlgPlg = plg;
    read_optimised_group(g);
    const char* level = plan_kind_of_level(g.PlgOpl);
    if (!level) return;
    copy.plan_kind = level;

    g.PlgUsr = copy.Usr;
    g.PlgBeg = copy.timestamp;
    g.PlgFts = 0;
    write_optimisation_mark(g, 1);
    set_plan_period(g, copy);
    init_error_header(plg, err, copy, 2);
    // A failed delete is logged; the optimisation's rows replace what is left.
    (void)delete_error_rows(copy, plg, 2);
    refresh_statistics(g);
    start_walk(copy, plg, eso, esa, g.PlgOpk == 1, err);
    write_sum_errors(copy, plg, err);

    g.PlgPgm.clear();
    g.PlgUsr.clear();
    g.PlgFts = 0;
    write_optimisation_mark(g, 2);
}

}  // namespace staffomat
