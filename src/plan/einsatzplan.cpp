#include "plan/einsatzplan.hpp"

#include <cstdlib>
#include <ctime>
#include <new>

#include "db/status.hpp"
#include "frame/log.hpp"
#include "plan/besetzsum.hpp"
#include "plan/error_numbers.hpp"
#include "plan/fehler.hpp"
#include "plan/personen.hpp"
#include "plan/plan_group_reads.hpp"
#include "plan/plan_group_writes.hpp"

namespace staffomat {

std::vector<PlanGroup> g_Plangruppen;
ErrorRow g_ErrSatz;

namespace {

using db::RC_NO_DATA;
constexpr std::string_view NO_DATE = "00000000";

// The list grows one plan group at a time; running out of memory ends the
// run at once, as every other path ends it: with status 0.
void append_plan_group(const PlanGroup& plg) {
    try {
        g_Plangruppen.push_back(plg);
    } catch (const std::bad_alloc&) {
        const long zaehler = static_cast<long>(g_Plangruppen.size()) + 1;
        if (g_Plangruppen.empty())
            Log_Writef(
                "-Fehler bei der Speicherallokierung in Plangruppen_Ermitteln()! "
                "Zaehler: %ld.",
                zaehler);
        else
            Log_Writef(
                "-Fehler bei der Speicherreallokierung in Plangruppen_Ermitteln()! "
                "Zaehler: %ld.",
                zaehler);
        std::exit(0);
    }
}

std::string_view today_of(const RunParameters& parameter) {
    return parameter.timestamp.view().substr(0, 8);
}

}  // namespace

void Plangruppen_Ermitteln(const RunParameters& parameter) {
    if (parameter.Plg.empty()) {
        read_all_plan_groups(append_plan_group);
        return;
    }
    PlanGroup plg;
    if (read_plan_group(parameter.Plg, plg)) append_plan_group(plg);
}

bool Einsatzplan_Erstellen(PlanGroup& plg, std::string_view eso, std::string_view esa) {
    const PlanGroup before = plg;
    mark_plan_group(plg);
    Planzeitraum_Ermitteln(plg, g_run_parameters);
    // The persons' rows are read for the period all at once.
    keep_period(g_run_parameters);
    ErrSatz_Init(plg.PlgPlg, g_ErrSatz, g_run_parameters, 1);
    if (!remove_old_plan(plg, eso, esa)) {
        unmark_plan_group(plg, before);
        return false;
    }
    if (eso.empty())
        Plangruppe_Planen(plg);
    else if (esa.empty())
        Einsatzort_Planen(plg, eso);
    else
        PlgEsoEsa_Planen(plg, eso, esa);
    // Logs its own failure; the averages are no part of this run's plan.
    (void)BssMwt_Ermitteln(plg.PlgPlg, today_of(g_run_parameters));
    finish_plan_group(plg);
    return true;
}

void Planzeitraum_Ermitteln(const PlanGroup& plg, RunParameters& parameter) {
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
void Plangruppe_Planen(const PlanGroup& plg) {
    const Assignments read = read_assignments_of_group(plg);
    if (read.rc == RC_NO_DATA) {
        GroupAssignment pgz{};
        pgz.PgzPlg = plg.PlgPlg;
        Err_Write(pgz, ERR_NO_ASSIGNMENT, g_ErrSatz);
    }
    for (std::size_t i = 0; i < read.rows.size(); ++i) {
        Pgz_Planen(read.rows[i]);
        const Text<5>& ort = read.rows[i].PgzEso;
        if (i + 1 < read.rows.size() && read.rows[i + 1].PgzEso != ort)
            Protokollierung("", ort, "", g_run_parameters);
    }
    if (db::failed(read.rc)) return;
    if (!read.rows.empty()) Protokollierung("", read.rows.back().PgzEso, "", g_run_parameters);
    Protokollierung(plg.PlgPlg, "", "", g_run_parameters);
}

// A run for one place stamps that place once its walk ended normally; the
// plan group is stamped only by a run over the whole plan group.
void Einsatzort_Planen(const PlanGroup& plg, std::string_view eso) {
    const Assignments read = read_assignments_of_place(plg, eso);
    if (read.rc == RC_NO_DATA) {
        GroupAssignment pgz{};
        pgz.PgzPlg = plg.PlgPlg;
        pgz.PgzEso = eso;
        Err_Write(pgz, ERR_NO_ASSIGNMENT, g_ErrSatz);
    }
    for (const GroupAssignment& pgz : read.rows) Pgz_Planen(pgz);
    if (db::failed(read.rc)) return;
    Protokollierung("", eso, "", g_run_parameters);
}

void PlgEsoEsa_Planen(const PlanGroup& plg, std::string_view eso, std::string_view esa) {
    GroupAssignment pgz{};
    pgz.PgzPlg = plg.PlgPlg;
    pgz.PgzEso = eso;
    pgz.PgzEsa = esa;
    const int32_t rc = read_assignment(pgz);
    if (rc == 0)
        Pgz_Planen(pgz);
    else if (rc == RC_NO_DATA)
        Err_Write(pgz, ERR_NO_ASSIGNMENT, g_ErrSatz);
}

// The assignment row itself is stamped at the end of Personen_Ermitteln.
void Pgz_Planen(const GroupAssignment& pgz) {
    Personen_Ermitteln(pgz);
    BesetzSum_Ermitteln(pgz);
}

void Protokollierung(std::string_view plg, std::string_view eso, std::string_view esa,
                     const RunParameters& parameter) {
    if (!plg.empty() && eso.empty() && esa.empty())
        stamp_plan_group(plg, parameter);
    else if (plg.empty() && !eso.empty() && esa.empty())
        stamp_place(eso, parameter);
    else if (!plg.empty() && !eso.empty() && !esa.empty())
        stamp_assignment(plg, eso, esa, parameter);
}

void ErrSatz_Init(std::string_view plg, ErrorRow& err, const RunParameters& parameter, int kind) {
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
