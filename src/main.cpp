// The planner's entry point: settings, log, connect, run parameters, then
// every plan group of the run is planned and, where asked, optimised.
// The exit status is always 0; what happened is in the log and the error rows.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "db/client.hpp"
#include "db/plan_group_data.hpp"
#include "db/run_guard.hpp"
#include "db/session.hpp"
#include "db/structure.hpp"
#include "frame/blowfish_format.hpp"
#include "frame/config_file.hpp"
#include "frame/log.hpp"
#include "frame/random.hpp"
#include "frame/reference_mode.hpp"
#include "frame/run_parameters.hpp"
#include "optim/optimisation.hpp"
#include "plan/plan_creation.hpp"

namespace staffomat {

namespace {

constexpr int MIN_ARGUMENTS = 11;  // program, configuration file, nine parameters

struct ConnectionSettings {
    std::string net8;
    std::string schema;
    std::string login;
    std::string pass;

    ~ConnectionSettings() { forget_secrets(); }

    // The password (and a connect string that may carry one) leave no copy
    // in our memory once the connection stands or has failed.
    void forget_secrets() {
        clear_secret(pass);
        clear_secret(net8);
    }
};

void read_connection_settings(const char* path, ConnectionSettings& v) {
    v.net8 = config_setting("NET8", read_config_value("", "NET8", 0, path));
    v.schema = config_setting("SCHEMA", read_config_value("", "SCHEMA", 0, path));
    v.login = config_setting("LOGIN", read_config_value("", "LOGIN", 0, path));
    v.pass = config_setting("PASS", read_config_value("", "PASS", 0, path));
}

bool should_optimise(const RunParameters& parameter, const PlanGroup& plg) {
    if (parameter.opt_mode == 1) return true;
    return parameter.opt_mode == 2 && plg.PlgOpt == 1;
}

// For measurements: STAFFOMAT_STATS_FILE names a file that receives the
// number of statements the run sent.
void write_statement_count() {
    const char* path = std::getenv("STAFFOMAT_STATS_FILE");
    if (path == nullptr || *path == '\0') return;
    if (std::FILE* f = std::fopen(path, "w")) {
        std::fprintf(f, "statements %llu\n",
                     static_cast<unsigned long long>(db::statement_count()));
        std::fclose(f);
    }
}

// Another live run works on the plan group: say whose work mark it carries.
void log_plan_group_busy(const PlanGroup& plg) {
    PlanGroup mark{};
    mark.PlgPlg = plg.PlgPlg;
    const int32_t rc = fetch_plan_group(mark, 0);
    if (rc != 0) mark = PlanGroup{};
    log_writef(
        "-Fehler: Plangruppen_Bearbeiten() PLG: %s wird von einem anderen Lauf bearbeitet "
        "(USER: %s BEGINN: %s), nicht bearbeitet!",
        plg.PlgPlg.c_str(), mark.PlgUsr.c_str(), mark.PlgBeg.c_str());
}

// Takes the plan group's guard for this run; a plan group that another live
// run holds past the wait, or whose guard cannot be asked, is left alone.
bool lock_plan_group(db::PlanGroupGuard& guard, const PlanGroup& plg) {
    int32_t rc = 0;
    switch (guard.take_within(plg.PlgPlg, db::guard_wait(), rc)) {
        case db::GuardState::taken:
            return true;
        case db::GuardState::held_elsewhere:
            log_plan_group_busy(plg);
            return false;
        case db::GuardState::failed:
            break;
    }
    log_writef("-Fehler: Plangruppen_Bearbeiten()->Plangruppe_Sperren() RC: %ld! PLG: %s%s",
               static_cast<long>(rc), plg.PlgPlg.c_str(), guard.failure().c_str());
    return false;
}

void process_plan_groups() {
    load_plan_groups(g_run_parameters);
    for (PlanGroup& plg : g_plan_groups) {
        // No two runs plan or optimise one plan group at the same time.
        db::PlanGroupGuard guard;
        if (!lock_plan_group(guard, plg)) continue;
        // Calendars, settings and master data, read once while the plan group is worked on.
        db::PlanGroupData master_data(plg.PlgPlg.str());
        // A plan group whose old plan stays is neither planned nor optimised.
        if (!create_plan(plg, g_run_parameters.Eso, g_run_parameters.Esa)) continue;
        if (should_optimise(g_run_parameters, plg)) optimise_group(g_run_parameters, plg);
    }
    g_plan_groups.clear();
    g_plan_groups.shrink_to_fit();
}

}  // namespace

int run_planner(int argc, char** argv) {
    seed_random();
    reference_mode_from_environment();
    ConnectionSettings v;
    const char* config = argc > 1 ? argv[1] : nullptr;
    // Anything but a regular file (a FIFO, a directory, a device) is never
    // read: it could hold up the run for ever.
    const bool config_file = check_config_file(config) != ConfigFileKind::not_regular;
    if (config_file) read_connection_settings(config, v);
    log_set_paths(v.schema);
    log_write("*** Programmstart Staffomat ***");
    if (!config_file) {
        log_writef("-Fehler: Main() Konfigurationsdatei ist keine regulaere Datei! DATEI: %s",
                   config);
        return 0;
    }

    const int32_t rc = db_connect(v.login, v.pass, v.net8, v.schema);
    v.forget_secrets();
    if (rc != 0) {
        log_writef("-Fehler: Main()->dbConnect() Fehlerhafter Connect mit der DB! RC: %ld",
                   static_cast<long>(rc));
        return 0;
    }
    if (argc < MIN_ARGUMENTS) {
        log_writef("-Fehler: Main() Mindestanzahl Parameter(10) unterschritten! Anzahl: %ld ",
                   static_cast<long>(argc));
        return 0;
    }
    read_run_parameters(argc, argv, g_run_parameters);
    g_plan_groups.clear();
    if (!plan_period_ok(g_run_parameters))
        log_write("-Fehler: Main()->Planzeitraum_OK(): Planbeginn/-Ende unzulaessig!");
    else
        process_plan_groups();
    log_write("*** Programmende Staffomat ***");
    write_statement_count();
    return 0;
}

}  // namespace staffomat

int main(int argc, char** argv) {
    try {
        staffomat::run_planner(argc, argv);
    } catch (const std::exception& e) {
        // Nothing may end the run with another status; leave a trace.
        staffomat::log_writef("-Fehler: Main() Unerwarteter Abbruch: %s", e.what());
    } catch (...) {
        staffomat::log_write("-Fehler: Main() Unerwarteter Abbruch!");
    }
    return 0;
}
