#include "plan_all_cmd.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "admin_session.hpp"
#include "config_file.hpp"
#include "db/client.hpp"
#include "frame/blowfish_format.hpp"
#include "frame/clock.hpp"
#include "frame/config_file.hpp"
#include "frame/log.hpp"
#include "plan_group_key.hpp"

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
    "Each plan group is reported \"ok\" only when its planner planned it; a\n"
    "plan group that another run held (past the planner's wait), that the\n"
    "planner did not find, or that it left unplanned for a reason in the log\n"
    "is reported as such. The planners end when plan-all ends, however it ends.\n"
    "\n"
    "Exit status: 0 when every plan group was planned, 1 when a planner could\n"
    "not be started or did not end normally, a plan group was not planned, or\n"
    "a named plan group does not exist, 2 for wrong arguments (among them a\n"
    "--plan-groups entry that is not one plan-group key: empty, 00000, with a\n"
    "blank, longer than 5 characters, or named twice).\n";

struct Options {
    std::string config;
    std::vector<std::string> run_args;  // USR BEGIN END ART JBD JBK
    std::string opt_word;
    int jobs = 0;
    std::vector<std::string> plan_groups;
    std::string planner;
};

// The stamps a planning leaves on its plan group, 'yyyymmddHHMMSS' or empty:
// when its run started (PlgBeg) and when it ended (PlgPdt).
struct PlanStamps {
    std::string begun, ended;
};

struct Job {
    std::string plan_group;
    pid_t pid = -1;
    Clock::time_point started, ended;
    std::string outcome;      // empty: ended normally and, once checked, planned
    std::string start_stamp;  // 'yyyymmddHHMMSS', local time, when it was started
    PlanStamps before;        // the plan group's stamps before plan-all started
};

// Every entry, empty ones too: an empty entry is refused, not dropped.
std::vector<std::string> split_list(const std::string& text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = text.find(',', from);
        out.push_back(
            text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) return out;
        from = comma + 1;
    }
}

// 0 when every entry is one plan-group key and none comes twice, else 2.
int check_plan_group_list(const std::vector<std::string>& keys) {
    std::set<std::string> seen;
    for (const std::string& key : keys) {
        std::string problem = key_problem(key);
        if (problem.empty() && !seen.insert(key).second) problem = "named twice";
        if (problem.empty()) continue;
        std::fprintf(stderr,
                     "staffomat-admin plan-all: --plan-groups: \"%s\" is not one plan-group key "
                     "(%s); nothing started\n",
                     key.c_str(), problem.c_str());
        return 2;
    }
    return 0;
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
            if (const int rc = check_plan_group_list(o.plan_groups); rc != 0) return rc;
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

// Logs on as the planner does; schema receives the planner's schema name,
// which names its log file.
AdminLogon logon_from_config(const std::string& config, std::string& schema) {
    const char* path = config.c_str();
    const auto setting = [&](const char* name) {
        return config_setting(name, read_config_value("", name, 0, path));
    };
    schema = setting("SCHEMA");
    return {setting("NET8"), schema, setting("LOGIN"), setting("PASS")};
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
        // A key the planner would read as another (00000, a blank) is not run.
        bool all_runnable = true;
        for (std::string& plg : all_plan_groups(c)) {
            if (const std::string problem = key_problem(plg); !problem.empty()) {
                std::fprintf(stderr,
                             "staffomat-admin plan-all: plan group \"%s\" left out: the "
                             "planner cannot be given it as one key (%s)\n",
                             plg.c_str(), problem.c_str());
                all_runnable = false;
                continue;
            }
            chosen.push_back(std::move(plg));
        }
        return all_runnable;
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

// In the child, between fork and exec. On Linux the planner gets SIGKILL
// when plan-all ends in any way, kill -9 included, so that no planner runs
// on unwatched and a rerun never meets one; elsewhere it stays in plan-all's
// process group, which a terminal's interrupt or a kill of the group ends.
[[noreturn]] void exec_planner(const Options& o, char** argv, pid_t parent, int report_fd) {
#ifdef __linux__
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(127);
#else
    (void)parent;
#endif
    if (o.planner.find('/') == std::string::npos)
        ::execvp(o.planner.c_str(), argv);
    else
        ::execv(o.planner.c_str(), argv);
    const int err = errno;
    (void)!::write(report_fd, &err, sizeof err);
    ::_exit(127);
}

// The errno of a failed exec that the child reported, or 0 once the exec
// closed the pipe.
int exec_failure(int report_fd) {
    int err = 0;
    ssize_t n = 0;
    do {
        n = ::read(report_fd, &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(sizeof err) ? err : 0;
}

bool could_not_start(Job& job, int err) {
    job.ended = job.started;
    job.outcome = std::string("could not be started: ") + std::strerror(err);
    return false;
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
    job.start_stamp = local_timestamp(std::time(nullptr)).str();
    int report[2];
    if (::pipe(report) != 0) return could_not_start(job, errno);
    (void)::fcntl(report[0], F_SETFD, FD_CLOEXEC);
    (void)::fcntl(report[1], F_SETFD, FD_CLOEXEC);
    const pid_t parent = ::getpid();
    job.pid = ::fork();
    if (job.pid == 0) exec_planner(o, argv.data(), parent, report[1]);
    const int fork_err = errno;
    ::close(report[1]);
    const int err = job.pid < 0 ? fork_err : exec_failure(report[0]);
    ::close(report[0]);
    if (err == 0) return true;
    if (job.pid > 0) {
        int status = 0;
        while (::waitpid(job.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    job.pid = -1;
    return could_not_start(job, err);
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

PlanStamps plan_stamps(db::Connection& c, const std::string& plg) {
    PlanStamps s;
    soci::indicator begun = soci::i_null, ended = soci::i_null;
    const db::Dialect& d = c.dialect();
    c.sql() << "select " + d.stamp_out("PlgBeg") + ", " + d.stamp_out("PlgPdt") +
                   " from Qnd701Plg where PlgPlg = :p1",
        soci::use(plg), soci::into(s.begun, begun), soci::into(s.ended, ended);
    if (begun != soci::i_ok) s.begun.clear();
    if (ended != soci::i_ok) s.ended.clear();
    return s;
}

// The planners' log file, and how long it was before they started.
struct LogPlace {
    std::string path, backup;
    std::uintmax_t size = 0;
};

LogPlace log_place(const std::string& schema) {
    log_set_paths(schema);
    LogPlace place{g_log_path, g_backup_path, 0};
    std::error_code ec;
    place.size = std::filesystem::file_size(place.path, ec);
    if (ec) place.size = 0;
    return place;
}

std::string read_from(const std::string& path, std::uintmax_t offset) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    in.seekg(static_cast<std::streamoff>(offset));
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What was logged since the planners started; a log that was moved to its
// backup meanwhile is read on from there.
std::string log_since(const LogPlace& place) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(place.path, ec);
    if (!ec && size >= place.size) return read_from(place.path, place.size);
    return read_from(place.backup, place.size) + read_from(place.path, 0);
}

template <typename Match>
bool any_line(const std::string& log, Match match) {
    std::size_t from = 0;
    while (from < log.size()) {
        std::size_t end = log.find('\n', from);
        if (end == std::string::npos) end = log.size();
        if (match(std::string_view(log).substr(from, end - from))) return true;
        from = end + 1;
    }
    return false;
}

// What became of a plan group whose planner ended normally (the planner
// always does): the lines it logs when it leaves a plan group alone, else
// whether the plan group's stamps tell of a planning by its planner.
std::string planning_outcome(const Job& job, const std::string& log, const PlanStamps& after) {
    const std::string key = "PLG: " + job.plan_group;
    const std::string held = key + " wird von einem anderen Lauf bearbeitet";
    if (any_line(log, [&](std::string_view line) { return line.find(held) != line.npos; }))
        return "skipped: another run holds it";
    // The key ends the line or is followed by a blank (a reason may follow).
    const auto not_found = [&](std::string_view line) {
        if (line.find("Plangruppen_Ermitteln->Plg_PKey_Read()") == line.npos) return false;
        const std::size_t at = line.find(key);
        const std::size_t after = at + key.size();
        return at != line.npos && (after == line.size() || line[after] == ' ');
    };
    if (any_line(log, not_found)) return "skipped: plan group not found";
    // A planning that ran to its end and began after the planner was
    // started. Stamps count seconds: a planning of the same group that began
    // and ended in the same seconds as the one before reads as not done,
    // never the other way round.
    const bool renewed = !after.ended.empty() && after.ended != job.before.ended &&
                         after.begun >= job.start_stamp && after.ended >= after.begun;
    return renewed ? std::string() : "not planned (see the log)";
}

long count_for(db::Connection& c, const std::string& sql, const std::string& plg) {
    long n = 0;
    c.sql() << sql, soci::use(plg), soci::into(n);
    return n;
}

void print_results(const std::vector<Job>& jobs, db::Connection* c) {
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
    std::string schema;
    std::vector<Job> jobs;
    bool all_known = true;
    const auto choose = [&](db::Connection& c) {
        std::vector<std::string> chosen;
        all_known = choose_plan_groups(c, o, chosen);
        jobs.reserve(chosen.size());
        for (const std::string& plg : chosen)
            jobs.push_back(Job{plg, -1, {}, {}, {}, {}, plan_stamps(c, plg)});
        return 0;
    };
    if (with_database("plan-all", logon_from_config(o.config, schema), choose) != 0) return 1;
    const LogPlace log = log_place(schema);
    run_jobs(jobs, o);
    bool all_ok = all_known;
    const auto check = [&](db::Connection* c) {
        const std::string logged = log_since(log);
        for (Job& job : jobs) {
            if (job.outcome.empty())
                job.outcome = c == nullptr
                                  ? "not checked: no connection"
                                  : planning_outcome(job, logged, plan_stamps(*c, job.plan_group));
            all_ok = all_ok && job.outcome.empty();
        }
        print_results(jobs, c);
        return 0;
    };
    bool connected = false;
    const int checked = with_database(
        "plan-all", logon_from_config(o.config, schema),
        [&](db::Connection& c) { return check(&c); }, &connected);
    if (!connected) {
        std::fprintf(stderr, "staffomat-admin plan-all: no counts\n");
        check(nullptr);
    }
    return all_ok && (checked == 0 || !connected) ? 0 : 1;
}

}  // namespace staffomat::tools
