#include "plan/plan_creation.hpp"

#include <cstdlib>
#include <ctime>
#include <new>

#include "db/status.hpp"
#include "frame/log.hpp"
#include "plan/error_numbers.hpp"
#include "plan/error_rows.hpp"
#include "plan/persons.hpp"
#include "plan/plan_group_reads.hpp"
#include "plan/plan_group_writes.hpp"
#include "plan/sums.hpp"

namespace staffomat {

std::vector<PlanGroup> g_plan_groups;
ErrorRow g_error_header;

namespace {

using db::RC_NO_DATA;
constexpr std::string_view NO_DATE = "00000000";

// The list grows one plan group at a time; running out of memory ends the
// run at once, as every other path ends it: with status 0.
void append_plan_group(const PlanGroup& plg) {
    try {
        g_plan_groups.push_back(plg);
    } catch (const std::bad_alloc&) {
        const long counter = static_cast<long>(g_plan_groups.size()) + 1;
        if (g_plan_groups.empty())
            log_writef(
                "-Fehler bei der Speicherallokierung in Plangruppen_Ermitteln()! "
                "Zaehler: %ld.",
                counter);
        else
            log_writef(
                "-Fehler bei der Speicherreallokierung in Plangruppen_Ermitteln()! "
                "Zaehler: %ld.",
                counter);
        std::exit(0);
    }
}

std::string_view today_of(const RunParameters& parameter) {
    return parameter.timestamp.view().substr(0, 8);
}

}  // namespace

void load_plan_groups(const RunParameters& parameter) {
    if (parameter.Plg.empty()) {
        read_all_plan_groups(append_plan_group);
        return;
    }
    PlanGroup plg;
    if (read_plan_group(parameter.Plg, plg)) append_plan_group(plg);
}

bool create_plan(PlanGroup& plg, std::string_view eso, std::string_view esa) {
    const PlanGroup before = plg;
    mark_plan_group(plg);
    set_plan_period(plg, g_run_parameters);
    // The persons' rows are read for the period all at once.
    keep_period(g_run_parameters);
    init_error_header(plg.PlgPlg, g_error_header, g_run_parameters, 1);
    if (!remove_old_plan(plg, eso, esa)) {
        unmark_plan_group(plg, before);
        return false;
    }
    if (eso.empty())
        plan_whole_group(plg);
    else if (esa.empty())
        plan_whole_place(plg, eso);
    else
        plan_single_assignment(plg, eso, esa);
    // Logs its own failure; the averages are no part of this run's plan.
    (void)update_averages(plg.PlgPlg, today_of(g_run_parameters));
    finish_plan_group(plg);
    return true;
}

void set_plan_period(const PlanGroup& plg, RunParameters& parameter) {
    if (parameter.plan_begin == NO_DATE)
        parameter.period_begin = today_of(parameter);
    else
        parameter.period_begin = parameter.plan_begin;
    if (parameter.plan_end != NO_DATE)
        parameter.period_end = parameter.plan_end;
    else
        read_plan_end(plg, parameter);
}

// A place is stamped once the walk moves on to the next place and, for the
// last place, after the walk; the plan group last of all.
void plan_whole_group(const PlanGroup& plg) {
    const Assignments read = read_assignments_of_group(plg);
    if (read.rc == RC_NO_DATA) {
        GroupAssignment pgz{};
        pgz.PgzPlg = plg.PlgPlg;
        write_error_row(pgz, ERR_NO_ASSIGNMENT, g_error_header);
    }
    for (std::size_t i = 0; i < read.rows.size(); ++i) {
        plan_assignment(read.rows[i]);
        const Text<5>& place = read.rows[i].PgzEso;
        if (i + 1 < read.rows.size() && read.rows[i + 1].PgzEso != place)
            stamp_planning("", place, "", g_run_parameters);
    }
    if (db::failed(read.rc)) return;
    if (!read.rows.empty()) stamp_planning("", read.rows.back().PgzEso, "", g_run_parameters);
    stamp_planning(plg.PlgPlg, "", "", g_run_parameters);
}

// A run for one place stamps that place once its walk ended normally; the
// plan group is stamped only by a run over the whole plan group.
void plan_whole_place(const PlanGroup& plg, std::string_view eso) {
    const Assignments read = read_assignments_of_place(plg, eso);
    if (read.rc == RC_NO_DATA) {
        GroupAssignment pgz{};
        pgz.PgzPlg = plg.PlgPlg;
        pgz.PgzEso = eso;
        write_error_row(pgz, ERR_NO_ASSIGNMENT, g_error_header);
    }
    for (const GroupAssignment& pgz : read.rows) plan_assignment(pgz);
    if (db::failed(read.rc)) return;
    stamp_planning("", eso, "", g_run_parameters);
}

void plan_single_assignment(const PlanGroup& plg, std::string_view eso, std::string_view esa) {
    GroupAssignment pgz{};
    pgz.PgzPlg = plg.PlgPlg;
    pgz.PgzEso = eso;
    pgz.PgzEsa = esa;
    const int32_t rc = read_assignment(pgz);
    if (rc == 0)
        plan_assignment(pgz);
    else if (rc == RC_NO_DATA)
        write_error_row(pgz, ERR_NO_ASSIGNMENT, g_error_header);
}

// The assignment row itself is stamped at the end of plan_assigned_persons.
void plan_assignment(const GroupAssignment& pgz) {
    plan_assigned_persons(pgz);
    sum_staffing(pgz);
}

void stamp_planning(std::string_view plg, std::string_view eso, std::string_view esa,
                    const RunParameters& parameter) {
    if (!plg.empty() && eso.empty() && esa.empty())
        stamp_plan_group(plg, parameter);
    else if (plg.empty() && !eso.empty() && esa.empty())
        stamp_place(eso, parameter);
    else if (!plg.empty() && !eso.empty() && !esa.empty())
        stamp_assignment(plg, eso, esa, parameter);
}

void init_error_header(std::string_view plg, ErrorRow& err, const RunParameters& parameter,
                       int kind) {
    err = ErrorRow{};
    err.ErrLfn = 0;
    err.ErrFnr = 0;
    err.ErrPlg = plg;
    err.ErrErf = parameter.Usr;
    err.ErrJbd = parameter.Jbd;
    err.ErrJbk = parameter.Jbk;
    switch (kind) {
        case 1:
            err.ErrKng = "PLANG";
            break;
        case 2:
            err.ErrKng = "PLANO";
            break;
        case 3:
            err.ErrKng = "PLANK";
            break;
        case 4:
            err.ErrKng = "PLANU";
            break;
        default:
            break;
    }
}

}  // namespace staffomat
