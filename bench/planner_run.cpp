/*
 * Starts a program in its working folder with fork and exec, waits for it and gathers what it
 * cost. Wall time comes from a steady clock around the child's life, CPU time and peak memory from
 * wait4(), and the statement count from a file whose path the child gets in its environment.
 * Failures before the exec come back as exit codes, since the child cannot throw into the parent.
 */
#include "planner_run.hpp"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace staffomat::bench {

namespace {

double seconds(const timeval& tv) {
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
}

// In the child: never returns.
[[noreturn]] void exec_child(const PlannerCall& call, const std::string& stats) {
    // The folder is changed first, because staffomat.cfg and the command's .out file are given as
    // relative names.
    if (::chdir(call.dir.c_str()) != 0) _exit(126);
    ::setenv("STAFFOMAT_STATS_FILE", stats.c_str(), 1);
    ::setenv("STAFFOMAT_LOG_DIR", (call.dir + "/log").c_str(), 1);
    // Set after the two variables above, so an entry of call.env with the same name replaces them.
    for (const auto& [name, value] : call.env) ::setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    std::string cfg = "staffomat.cfg";
    std::vector<std::string> args = call.args;
    std::string command = call.command;
    // What an admin command prints stays out of the benchmark's own table.
    if (!command.empty() && std::freopen((command + ".out").c_str(), "w", stdout) == nullptr)
        _exit(126);
    // argv holds bare pointers into call and the local strings; these must not change or go out of
    // scope before execv().
    argv.push_back(const_cast<char*>(call.planner.c_str()));
    if (!command.empty()) argv.push_back(command.data());
    argv.push_back(cfg.data());
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(call.planner.c_str(), argv.data());
    std::fprintf(stderr, "staffomat-bench: cannot start %s: %s\n", call.planner.c_str(),
                 std::strerror(errno));
    // _exit() skips the parent's exit handlers, which the child inherited by the fork.
    _exit(127);
}

// Expects the word "statements" and then a number; a missing file or any other beginning gives -1.
long read_statements(const std::string& stats) {
    std::ifstream in(stats);
    std::string word;
    long n = -1;
    if (in >> word >> n && word == "statements") return n;
    return -1;
}

}  // namespace

PlannerCall optimising_call(const std::string& planner, const std::string& dir,
                            const std::string& first_day, const std::string& last_day,
                            unsigned seed) {
    PlannerCall call;
    call.planner = planner;
    call.dir = dir;
    call.args = {"bench", first_day, last_day, "NEU",   "BENCH",
                 "RUN1",  "00000",   "00000",  "00000", "PLAN_OPTIM"};
    call.env = {{"STAFFOMAT_SEED", std::to_string(seed)}};
    return call;
}

PlannerRun run_planner(const PlannerCall& call) {
    const std::string stats = call.dir + "/stats.txt";
    // A file left by an earlier run would otherwise be read as this run's count if the child
    // writes none.
    std::remove(stats.c_str());
    // Output still buffered at the fork would exist in both processes and could be written twice,
    // for instance when the child reopens stdout.
    std::fflush(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error(std::string("fork failed: ") + std::strerror(errno));
    if (pid == 0) exec_child(call, stats);
    int status = 0;
    rusage ru{};
    while (::wait4(pid, &status, 0, &ru) < 0) {
        // A signal can interrupt the wait while the child is still running, so EINTR just waits
        // again.
        if (errno != EINTR) throw std::runtime_error(std::string("wait4: ") + std::strerror(errno));
    }
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    PlannerRun r;
    r.wall_s = wall.count();
    r.cpu_s = seconds(ru.ru_utime) + seconds(ru.ru_stime);
    r.max_rss_kb = ru.ru_maxrss;
    // A child that could not enter its folder or redirect its output shows as 126, one that could
    // not be executed as 127; neither throws. Death by a signal gives -1.
    r.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.statements = read_statements(stats);
    return r;
}

}  // namespace staffomat::bench
