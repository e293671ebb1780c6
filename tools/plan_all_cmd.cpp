#include "plan_all_cmd.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "config_file.hpp"
#include "connect_failure.hpp"
#include "db/client.hpp"
#include "db/session.hpp"
#include "frame/blowfish_format.hpp"
#include "frame/konfig.hpp"

extern char** environ;

namespace staffomat::tools {

namespace {

using Clock = std::chrono::steady_clock;

const char* const usage_text =
    "usage: staffomat-admin plan-all CONFIG USR BEGIN END ART JBD JBK [PLAN_OPTIM|AUTO_OPTIM]\n"
    "                                [--jobs N] [--plan-groups A,B,...] [--planner PATH]\n"
    "\n"
    "Plans every plan group of the database (or those named with --plan-groups)\n"
    "by starting one planner per plan group, at most N at a time (default: the\n"
    "number of processors). Each planner gets the arguments as given, the plan\n"
    "group as PLG and 00000 as place and kind. Shows progress on a terminal and\n"
    "prints per plan group its time and what it wrote. The database is the one\n"
    "of the configuration file CONFIG.\n"
    "\n"
    "  --jobs N            planners running at the same time (1 to 256)\n"
    "  --plan-groups LIST  only these plan groups, comma-separated\n"
    "  --planner PATH      the planner to run (default: staffomat beside this\n"
    "                      program, else from PATH)\n"
    "\n"
    "Exit status: 0 when every planner ended normally, 1 when one could not be\n"
    "started or did not end normally, or a named plan group does not exist,\n"
    "2 for wrong arguments.\n";

struct Options {
    std::string config;
    std::vector<std::string> run_args;  // USR BEGIN END ART JBD JBK
    std::string opt_word;
    int jobs = 0;
    std::vector<std::string> plan_groups;
    std::string planner;
};

struct Job {
    std::string plan_group;
    pid_t pid = -1;
    Clock::time_point started, ended;
    std::string outcome;  // empty: ended normally
};

std::vector<std::string> split_list(const std::string& text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t comma = text.find(',', from);
        const std::string item =
            text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        if (!item.empty()) out.push_back(item);
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return out;
}

bool parse_jobs(const std::string& text, int& jobs) {
    if (text.empty() || text.size() > 3 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    jobs = std::stoi(text);
    return jobs >= 1 && jobs <= 256;
}

// 0 fine, 2 usage error, -1 help printed.
int parse(int argc, char** argv, Options& o) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage_text, stdout);
            return -1;
        }
        const bool has_value = i + 1 < argc;
        if (arg == "--jobs" && has_value) {
            if (!parse_jobs(argv[++i], o.jobs)) {
                std::fprintf(stderr, "staffomat-admin plan-all: --jobs takes 1 to 256\n");
                return 2;
            }
        } else if (arg == "--plan-groups" && has_value) {
            o.plan_groups = split_list(argv[++i]);
        } else if (arg == "--planner" && has_value) {
            o.planner = argv[++i];
        } else if (arg.rfind("--", 0) == 0) {
            std::fputs(usage_text, stderr);
            return 2;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() < 7 || positional.size() > 8) {
        std::fputs(usage_text, stderr);
        return 2;
    }
    o.config = positional[0];
    o.run_args.assign(positional.begin() + 1, positional.begin() + 7);
    if (positional.size() == 8) o.opt_word = positional[7];
    if (o.jobs == 0) o.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return 0;
}

int32_t connect_with(const std::string& config) {
    const char* path = config.c_str();
    const auto setting = [&](const char* name) {
        return konfig_setting(name, KonfigWert_Lesen("", name, 0, path));
    };
    std::string pass = setting("PASS");
    const int32_t rc = dbConnect(setting("LOGIN"), pass, setting("NET8"), setting("SCHEMA"));
    clear_secret(pass);
    return rc;
}

std::vector<std::string> all_plan_groups(db::Connection& c) {
    std::vector<std::string> out;
    std::string plg;
    soci::statement st = (c.sql().prepare << "select PlgPlg from Qnd701Plg order by " +
                                                 c.dialect().binary_order("PlgPlg"),
                          soci::into(plg));
    st.execute();
    while (st.fetch()) out.push_back(plg);
    return out;
}

bool plan_group_exists(db::Connection& c, const std::string& plg) {
    int n = 0;
    c.sql() << "select count(*) from Qnd701Plg where PlgPlg = :p1", soci::use(plg), soci::into(n);
    return n > 0;
}

// The plan groups to run; named ones that do not exist are reported and left out.
bool choose_plan_groups(db::Connection& c, Options& o, std::vector<std::string>& chosen) {
    if (o.plan_groups.empty()) {
        chosen = all_plan_groups(c);
        return true;
    }
    bool all_known = true;
    for (const std::string& plg : o.plan_groups) {
        if (plan_group_exists(c, plg)) {
            chosen.push_back(plg);
        } else {
            std::fprintf(stderr, "staffomat-admin plan-all: plan group %s does not exist\n",
                         plg.c_str());
            all_known = false;
        }
    }
    return all_known;
}

// The planner beside this program, else the one on PATH.
std::string default_planner() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto beside = self.parent_path() / "staffomat";
        if (std::filesystem::is_regular_file(beside, ec)) return beside.string();
    }
    return "staffomat";
}

bool start(Job& job, const Options& o) {
    std::vector<std::string> args{o.planner, o.config};
    args.insert(args.end(), o.run_args.begin(), o.run_args.end());
    args.insert(args.end(), {job.plan_group, "00000", "00000"});
    if (!o.opt_word.empty()) args.push_back(o.opt_word);
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    job.started = Clock::now();
    const int rc =
        o.planner.find('/') == std::string::npos
            ? ::posix_spawnp(&job.pid, o.planner.c_str(), nullptr, nullptr, argv.data(), environ)
            : ::posix_spawn(&job.pid, o.planner.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc == 0) return true;
    job.ended = job.started;
    job.outcome = std::string("could not be started: ") + std::strerror(rc);
    return false;
}

std::string outcome_of(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status) == 0
                   ? std::string()
                   : "ended with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
    return "ended abnormally";
}

void show_progress(std::size_t done, std::size_t running, std::size_t left,
                   Clock::time_point since) {
    if (!::isatty(STDERR_FILENO)) return;
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - since).count();
    std::fprintf(stderr, "\rplan-all: %zu done, %zu running, %zu left, %lld s elapsed   ", done,
                 running, left, static_cast<long long>(seconds));
    std::fflush(stderr);
}

// Runs the jobs, at most o.jobs at a time, in list order.
void run_jobs(std::vector<Job>& jobs, const Options& o) {
    const Clock::time_point since = Clock::now();
    std::size_t next = 0, running = 0, done = 0;
    while (done < jobs.size()) {
        while (running < static_cast<std::size_t>(o.jobs) && next < jobs.size()) {
            if (start(jobs[next++], o))
                ++running;
            else
                ++done;
        }
        show_progress(done, running, jobs.size() - next, since);
        if (running == 0) continue;
        int status = 0;
        const pid_t pid = ::waitpid(-1, &status, 0);
        if (pid < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (Job& job : jobs) {
            if (job.pid != pid) continue;
            job.ended = Clock::now();
            job.outcome = outcome_of(status);
            --running;
            ++done;
        }
    }
    show_progress(done, running, 0, since);
    if (::isatty(STDERR_FILENO)) std::fputc('\n', stderr);
}

long count_for(db::Connection& c, const std::string& sql, const std::string& plg) {
    long n = 0;
    c.sql() << sql, soci::use(plg), soci::into(n);
    return n;
}

void print_results(const std::vector<Job>& jobs) {
    db::Connection* c = db::connection();
    std::printf("%-6s %9s %10s %7s %7s %7s %7s %9s  %s\n", "group", "time s", "plan rows", "under",
                "exact", "over", "errors", "proposals", "");
    for (const Job& job : jobs) {
        const double seconds = std::chrono::duration<double>(job.ended - job.started).count();
        const std::string& p = job.plan_group;
        std::printf("%-6s %9.2f", p.c_str(), seconds);
        if (c != nullptr) {
            std::printf(
                " %10ld %7ld %7ld %7ld %7ld %9ld",
                count_for(*c, "select count(*) from Qnd730Bdp where BdpPlg = :p1", p),
                count_for(*c, "select count(*) from Qnd725Bsm where BsmPlg = :p1 and BsmFkt < 0",
                          p),
                count_for(*c, "select count(*) from Qnd725Bsm where BsmPlg = :p1 and BsmFkt = 0",
                          p),
                count_for(*c, "select count(*) from Qnd725Bsm where BsmPlg = :p1 and BsmFkt > 0",
                          p),
                count_for(*c, "select count(*) from Qnd746Err where ErrPlg = :p1", p),
                count_for(*c, "select count(*) from Qnd735Bdk where BdkPlg = :p1", p));
        }
        std::printf("  %s\n", job.outcome.empty() ? "ok" : job.outcome.c_str());
    }
}

}  // namespace

int cmd_plan_all(int argc, char** argv) {
    Options o;
    if (const int rc = parse(argc, argv, o); rc != 0) return rc < 0 ? 0 : rc;
    if (o.planner.empty()) o.planner = default_planner();
    // Without this a missing file reads as empty settings, and the first
    // complaint would be about the empty schema name.
    if (const std::string problem = config_problem(o.config); !problem.empty()) {
        std::fprintf(stderr, "staffomat-admin plan-all: %s\n", problem.c_str());
        return 1;
    }
    if (const int32_t rc = connect_with(o.config); rc != 0) {
        std::fprintf(stderr, "staffomat-admin plan-all: cannot connect with %s: %s (status %d)\n",
                     o.config.c_str(), connect_failure(rc).c_str(), rc);
        return 1;
    }
    std::vector<std::string> chosen;
    bool all_known = true;
    try {
        all_known = choose_plan_groups(*db::connection(), o, chosen);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "staffomat-admin plan-all: %s\n", e.what());
        dbDisconnect();
        return 1;
    }
    dbDisconnect();
    std::vector<Job> jobs;
    jobs.reserve(chosen.size());
    for (const std::string& plg : chosen) jobs.push_back(Job{plg, -1, {}, {}, {}});
    run_jobs(jobs, o);
    bool all_ok = all_known;
    for (const Job& job : jobs) all_ok = all_ok && job.outcome.empty();
    try {
        if (connect_with(o.config) != 0)
            std::fprintf(stderr, "staffomat-admin plan-all: no counts\n");
        print_results(jobs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "staffomat-admin plan-all: %s\n", e.what());
    }
    dbDisconnect();
    return all_ok ? 0 : 1;
}

}  // namespace staffomat::tools
