#include "server_durability.hpp"

#include <soci/soci.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "bench_database.hpp"

namespace staffomat::bench {

namespace {

// Each changes on a reload: fsync and full_page_writes are read from the
// configuration on SIGHUP, synchronous_commit is a session default.
const char* const settings[] = {"fsync", "synchronous_commit", "full_page_writes"};

constexpr const char* durable = "fsync=on synchronous_commit=on full_page_writes=on";

bool own_server() {
    const char* v = std::getenv("STAFFOMAT_BENCH_OWN_SERVER");
    return v != nullptr && std::string(v) == "1";
}

// Each statement names one of our own settings; nothing from outside enters it.
void alter_system(const char* verb_and_tail) {
    const auto sql = open_maintenance_session();
    for (const char* name : settings) {
        std::string statement = std::string("ALTER SYSTEM ") + verb_and_tail;
        statement.replace(statement.find('@'), 1, name);
        *sql << statement;
    }
    int reloaded = 0;
    *sql << "select cast(pg_reload_conf() as integer)", soci::into(reloaded);
}

// The postmaster applies a reload in its own time: new sessions see it soon after.
bool wait_for(const std::string& expected) {
    for (int i = 0; i < 100; ++i) {
        if (durability_settings() == expected) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

}  // namespace

std::string durability_settings() {
    const auto sql = open_maintenance_session();
    std::string out;
    for (const char* name : settings) {
        const std::string setting = name;
        std::string value;
        *sql << "select current_setting(:p1)", soci::use(setting), soci::into(value);
        // Appended piece by piece: GCC 12 warns (-Wrestrict, a false report)
        // on the one-expression concatenation at -O3.
        if (!out.empty()) out += ' ';
        out += name;
        out += '=';
        out += value;
    }
    return out;
}

DurableServer::DurableServer() {
    const std::string now = durability_settings();
    if (now == durable) return;
    if (!own_server())
        throw std::runtime_error(
            std::string("postgresql-durable needs a server that flushes every commit (") + durable +
            "), this one runs " + now +
            "; bench/run switches its own throwaway server (STAFFOMAT_BENCH_OWN_SERVER=1)");
    before_ = now;
    try {
        alter_system("SET @ = on");
        if (!wait_for(durable))
            throw std::runtime_error("the server did not switch to " + std::string(durable) +
                                     ", it runs " + durability_settings());
    } catch (...) {
        reset();
        throw;
    }
}

DurableServer::~DurableServer() {
    reset();
}

void DurableServer::reset() noexcept {
    if (before_.empty()) return;
    try {
        alter_system("RESET @");
        if (!wait_for(before_))
            std::fprintf(stderr, "   the server did not come back to %s\n", before_.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "   the server's durability settings were not reset: %s\n", e.what());
    }
    before_.clear();
}

}  // namespace staffomat::bench
