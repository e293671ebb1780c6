/*
 * Times a report in up to two child processes run one after the other: the admin binary writes the
 * page, then a headless browser renders that page to a screenshot. Both go through the same fork,
 * exec and wait helper, which yields exit status, wall time and CPU time. A failed write ends the
 * measurement before the browser starts. Failures come back as text in the result, next to the
 * figures gathered up to then.
 */
#include "report_run.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

namespace staffomat::bench {

namespace {

namespace fs = std::filesystem;

// The defaults are the failure value: an empty result carries status -1, which no exit code (0 to
// 255) can equal.
struct ChildRun {
    int status = -1;
    double wall_s = 0.0, cpu_s = 0.0;
};

double seconds(const timeval& tv) {
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
}

// Runs a program in dir with its output into a file of dir; -1 when it
// could not be started or did not exit normally.
ChildRun run_child(std::vector<std::string> args, const std::string& dir, const std::string& log) {
    // The pointers lead into the strings of args, which is a copy of its own and lives until the
    // exec. The array is built before the fork, so the child has only system calls left to make.
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string log_file = dir + "/" + log;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) return {};
    if (pid == 0) {
        // The log is opened before the chdir: a relative dir would otherwise be applied twice.
        const int fd = ::open(log_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::chdir(dir.c_str()) != 0) _exit(126);
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    // A signal can interrupt the wait, which is then repeated. wait4 also gives the CPU time of
    // this child alone, not the sum over earlier children.
    while (::wait4(pid, &status, 0, &ru) < 0)
        if (errno != EINTR) return {};
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, wall.count(),
            seconds(ru.ru_utime) + seconds(ru.ru_stime)};
}

// The same switches as the tests: headless, no sandbox (root), nothing
// that reaches for a network.
std::vector<std::string> chromium_args(const std::string& chromium, const std::string& dir,
                                       const std::string& page) {
    return {chromium,
            "--headless",
            "--no-sandbox",
            "--disable-gpu",
            "--disable-quic",
            "--no-first-run",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--disable-dev-shm-usage",
            "--hide-scrollbars",
            "--user-data-dir=" + dir + "/chromium-profile",
            "--window-size=1400,1000",
            "--screenshot=" + dir + "/report.png",
            "file://" + page};
}

}  // namespace

std::string find_chromium() {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const fs::path candidate = fs::path(dir) / "chromium";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

ReportRun measure_report(const ReportCall& call, const BenchDatabase& db, const DemoFacts& demo,
                         const std::string& plan_group) {
    ReportRun r;
    const std::string page = db.dir + "/report.html";
    const ChildRun w =
        run_child({call.admin, "report", db.connect, "--schema", db.schema, "--plan-group",
                   plan_group, "--from", demo.first_day, "--to", demo.last_day, "--out", page},
                  db.dir, "report.out");
    if (w.status != 0) {
        r.error = "staffomat-admin report ended with status " + std::to_string(w.status) +
                  " (see " + db.dir + "/report.out)";
        return r;
    }
    // Set before the rendering, so a browser failure leaves the write figures valid.
    r.measured = true;
    r.write_s = w.wall_s;
    r.write_cpu_s = w.cpu_s;
    std::error_code ec;
    // With an error code file_size does not throw; a page that cannot be read gives -1 here.
    r.bytes = static_cast<long>(fs::file_size(page, ec));
    if (!call.render || call.chromium.empty()) return r;
    const ChildRun c =
        run_child(chromium_args(call.chromium, db.dir, page), db.dir, "chromium.out");
    // A browser that exits with 0 but leaves no screenshot counts as failed too.
    if (c.status != 0 || !fs::exists(db.dir + "/report.png")) {
        r.error = "chromium ended with status " + std::to_string(c.status) + " (see " + db.dir +
                  "/chromium.out)";
        return r;
    }
    r.rendered = true;
    r.render_s = c.wall_s;
    r.render_cpu_s = c.cpu_s;
    return r;
}

}  // namespace staffomat::bench
