#pragma once
// The PostgreSQL server's durability during a measurement: whether a commit
// waits for the disk. bench/run's throwaway server flushes nothing (fsync,
// synchronous_commit and full_page_writes off, as the tests run); sites run
// the server's defaults, every commit flushed. The backend
// "postgresql-durable" measures the same server switched to those defaults.

#include <string>

namespace staffomat::bench {

// fsync, synchronous_commit and full_page_writes as a new session sees them:
// "fsync=on synchronous_commit=on full_page_writes=on" on a durable server.
std::string durability_settings();

// While one lives the server runs fsync, synchronous_commit and
// full_page_writes on. On a server of the benchmark's own
// (STAFFOMAT_BENCH_OWN_SERVER=1, which bench/run sets for its throwaway
// server) it switches them with ALTER SYSTEM and a reload (all three take
// effect on a reload, no restart) and at the end resets them, so that the
// server's own configuration holds again. Any other server it leaves alone
// and throws std::runtime_error unless that server already runs so.
class DurableServer {
  public:
    DurableServer();
    ~DurableServer();
    DurableServer(const DurableServer&) = delete;
    DurableServer& operator=(const DurableServer&) = delete;

  private:
    // Back to the server's own configuration, if this switched it.
    void reset() noexcept;

    std::string before_;  // the settings to come back to, when switched
};

}  // namespace staffomat::bench
