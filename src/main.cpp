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
#include "frame/konfig.hpp"
#include "frame/log.hpp"
#include "frame/planparameter.hpp"
#include "frame/random.hpp"
#include "frame/reference_mode.hpp"
#include "optim/optimierung.hpp"
#include "plan/einsatzplan.hpp"

namespace staffomat {

namespace {

constexpr int MINDEST_ARGUMENTE = 11;  // program, configuration file, nine parameters

struct Verbindung {
    std::string net8;
    std::string schema;
    std::string login;
    std::string pass;

    ~Verbindung() { vergessen(); }

    // The password (and a connect string that may carry one) leave no copy
    // in our memory once the connection stands or has failed.
    void vergessen() {
        clear_secret(pass);
        clear_secret(net8);
    }
};

void Einstellungen_Lesen(const char* path, Verbindung& v) {
    v.net8 = konfig_setting("NET8", KonfigWert_Lesen("", "NET8", 0, path));
    v.schema = konfig_setting("SCHEMA", KonfigWert_Lesen("", "SCHEMA", 0, path));
    v.login = konfig_setting("LOGIN", KonfigWert_Lesen("", "LOGIN", 0, path));
    v.pass = konfig_setting("PASS", KonfigWert_Lesen("", "PASS", 0, path));
}

bool optimieren(const Planparameter& parameter, const PlgSatz& plg) {
    if (parameter.OptModus == 1) return true;
    return parameter.OptModus == 2 && plg.PlgOpt == 1;
}

// For measurements: STAFFOMAT_STATS_FILE names a file that receives the
// number of statements the run sent.
void Statistik_Schreiben() {
    const char* path = std::getenv("STAFFOMAT_STATS_FILE");
    if (path == nullptr || *path == '\0') return;
    if (std::FILE* f = std::fopen(path, "w")) {
        std::fprintf(f, "statements %llu\n",
                     static_cast<unsigned long long>(db::statement_count()));
        std::fclose(f);
    }
}

// Another live run works on the plan group: say whose work mark it carries.
void Plangruppe_Belegt(const PlgSatz& plg) {
    PlgSatz mark{};
    mark.PlgPlg = plg.PlgPlg;
    const int32_t rc = Plg_PKey_Read(mark, 0);
    if (rc != 0) mark = PlgSatz{};
    Log_Writef(
        "-Fehler: Plangruppen_Bearbeiten() PLG: %s wird von einem anderen Lauf bearbeitet "
        "(USER: %s BEGINN: %s), nicht bearbeitet!",
        plg.PlgPlg.c_str(), mark.PlgUsr.c_str(), mark.PlgBeg.c_str());
}

// Takes the plan group's guard for this run; a plan group that another live
// run holds past the wait, or whose guard cannot be asked, is left alone.
bool Plangruppe_Sperren(db::PlanGroupGuard& guard, const PlgSatz& plg) {
    int32_t rc = 0;
    switch (guard.take_within(plg.PlgPlg, db::guard_wait(), rc)) {
        case db::GuardState::taken:
            return true;
        case db::GuardState::held_elsewhere:
            Plangruppe_Belegt(plg);
            return false;
        case db::GuardState::failed:
            break;
    }
    Log_Writef("-Fehler: Plangruppen_Bearbeiten()->Plangruppe_Sperren() RC: %ld! PLG: %s%s",
               static_cast<long>(rc), plg.PlgPlg.c_str(), guard.failure().c_str());
    return false;
}

void Plangruppen_Bearbeiten() {
    Plangruppen_Ermitteln(g_Planparameter);
    for (PlgSatz& plg : g_Plangruppen) {
        // No two runs plan or optimise one plan group at the same time.
        db::PlanGroupGuard guard;
        if (!Plangruppe_Sperren(guard, plg)) continue;
        // Calendars, settings and master data, read once while the plan group is worked on.
        db::PlanGroupData master_data(plg.PlgPlg.str());
        // A plan group whose old plan stays is neither planned nor optimised.
        if (!Einsatzplan_Erstellen(plg, g_Planparameter.Eso, g_Planparameter.Esa)) continue;
        if (optimieren(g_Planparameter, plg)) Plangruppe_Optimieren(g_Planparameter, plg);
    }
    g_Plangruppen.clear();
    g_Plangruppen.shrink_to_fit();
}

}  // namespace

int Main(int argc, char** argv) {
    Zufall_Initialisieren();
    reference_mode_from_environment();
    Verbindung v;
    const char* config = argc > 1 ? argv[1] : nullptr;
    // Anything but a regular file (a FIFO, a directory, a device) is never
    // read: it could hold up the run for ever.
    const bool config_file = KonfigDatei_Pruefen(config) != KonfigDatei::not_regular;
    if (config_file) Einstellungen_Lesen(config, v);
    Log_SetPaths(v.schema);
    Log_Write("*** Programmstart Staffomat ***");
    if (!config_file) {
        Log_Writef("-Fehler: Main() Konfigurationsdatei ist keine regulaere Datei! DATEI: %s",
                   config);
        return 0;
    }

    const int32_t rc = dbConnect(v.login, v.pass, v.net8, v.schema);
    v.vergessen();
    if (rc != 0) {
        Log_Writef("-Fehler: Main()->dbConnect() Fehlerhafter Connect mit der DB! RC: %ld",
                   static_cast<long>(rc));
        return 0;
    }
    if (argc < MINDEST_ARGUMENTE) {
        Log_Writef("-Fehler: Main() Mindestanzahl Parameter(10) unterschritten! Anzahl: %ld ",
                   static_cast<long>(argc));
        return 0;
    }
    Planparameter_Lesen(argc, argv, g_Planparameter);
    g_Plangruppen.clear();
    if (!Planzeitraum_OK(g_Planparameter))
        Log_Write("-Fehler: Main()->Planzeitraum_OK(): Planbeginn/-Ende unzulaessig!");
    else
        Plangruppen_Bearbeiten();
    Log_Write("*** Programmende Staffomat ***");
    Statistik_Schreiben();
    return 0;
}

}  // namespace staffomat

int main(int argc, char** argv) {
    try {
        staffomat::Main(argc, argv);
    } catch (const std::exception& e) {
        // Nothing may end the run with another status; leave a trace.
        staffomat::Log_Writef("-Fehler: Main() Unerwarteter Abbruch: %s", e.what());
    } catch (...) {
        staffomat::Log_Write("-Fehler: Main() Unerwarteter Abbruch!");
    }
    return 0;
}
