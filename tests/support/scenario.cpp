/*
 * Runs the planner as a child process against the test's database and collects what it leaves
 * behind. prepare_runs writes the config file and the log folder, start_planner adds the config
 * path and environment and forks through start_program, and finish_program waits for the exit
 * status and reads the output file. Runs append to one log per schema, so run_planner and
 * plan_together note its size beforehand and hand out only what was added. The rest fills specs
 * for the plan builder and reads tables back as text, so that rows can be compared across runs and
 * backends.
 */
#include "scenario.hpp"

#include <fcntl.h>
#include <soci/soci.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <stdexcept>
#include <system_error>

#include "db/client.hpp"
#include "db/session.hpp"
#include "frame/config_file.hpp"
#include "temp_dir.hpp"

extern char** environ;

namespace staffomat::test {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t stamp_width = 21;  // "yyyy-mm-dd hh:mm:ss" and two blanks

// An entry is two lines, a section line and then "number;name;value"; only the value is encrypted.
void append_entry(std::string& text, int number, const char* name, const std::string& value) {
    text += "STAFFOMAT;DB;\n";
    text += std::to_string(number) + ";" + name + ";" + encrypt_config_value(value, config_key()) +
            "\n";
}

// The environment of the child: ours, changed as asked.
std::vector<std::string> child_environment(const EnvChanges& changes) {
    // A variable named in changes is dropped from the inherited ones and comes back only if it has
    // a value, so a change without a value unsets it.
    std::vector<std::string> env;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        bool changed = false;
        for (const auto& c : changes) changed = changed || c.first == name;
        if (!changed) env.push_back(entry);
    }
    for (const auto& [name, value] : changes)
        if (value) env.push_back(name + "=" + *value);
    return env;
}

// The pointers lead into texts, which must stay alive and unchanged until execve has run. The
// closing null pointer is how execve finds the end of the array.
std::vector<char*> c_strings(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (std::string& t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void exec_child(const char* workdir, int out_fd, char** argv, char** envp) {
    // The copies made by dup2 survive execve, while out_fd itself is close-on-exec. Failures leave
    // through _exit, so that the child does not flush stdio buffers or run exit handlers copied
    // from the test process.
    if (::dup2(out_fd, STDOUT_FILENO) < 0 || ::dup2(out_fd, STDERR_FILENO) < 0) ::_exit(126);
    // Happens before execve, so a relative program path is looked up from workdir; execve does not
    // search PATH.
    if (::chdir(workdir) != 0) ::_exit(126);
    ::execve(argv[0], argv, envp);
    ::_exit(127);
}

// Returns the exit status, or -1 when a signal ended the child. The signal argument is written
// only in that second case, so the caller must have set it to a neutral value.
int wait_for(pid_t pid, int& signal) {
    int wstatus = 0;
    while (::waitpid(pid, &wstatus, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    if (WIFEXITED(wstatus)) return WEXITSTATUS(wstatus);
    if (WIFSIGNALED(wstatus)) signal = WTERMSIG(wstatus);
    return -1;
}

std::uintmax_t file_size_or_zero(const fs::path& file) {
    // A missing file counts as size 0, as before the first run has created the log; the error code
    // form avoids an exception.
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    return ec ? 0 : size;
}

std::string text_after(const fs::path& file, std::uintmax_t offset) {
    const std::string all = read_file(file);
    return offset < all.size() ? all.substr(offset) : std::string();
}

// A time of exactly midnight is left out, so a plain date and a timestamp at 00:00:00 both read
// "2024-02-29".
std::string tm_text(const std::tm& t) {
    char buf[80];
    if (t.tm_hour == 0 && t.tm_min == 0 && t.tm_sec == 0)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900,
                      t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}

std::string double_text(double v) {
    char buf[64];
    // Ten significant digits hide binary rounding noise, and trailing zeros vanish: 480.0 gives
    // "480", 7.50 gives "7.5".
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

// NULL and an empty text both come back empty. The switch is needed because soci throws when a
// value is fetched as another type than the column was described with.
std::string column_text(const soci::row& row, std::size_t i) {
    if (row.get_indicator(i) == soci::i_null) return {};
    switch (row.get_properties(i).get_data_type()) {
        case soci::dt_string:
            return row.get<std::string>(i);
        case soci::dt_integer:
            return std::to_string(row.get<int>(i));
        case soci::dt_long_long:
            return std::to_string(row.get<long long>(i));
        case soci::dt_unsigned_long_long:
            return std::to_string(row.get<unsigned long long>(i));
        case soci::dt_double:
            return double_text(row.get<double>(i));
        case soci::dt_date:
            return tm_text(row.get<std::tm>(i));
        default:
            return row.get<std::string>(i);
    }
}

std::string lower(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

}  // namespace

void write_config(const fs::path& file, const ConfigValues& v) {
    std::string text;
    append_entry(text, 1, "NET8", v.net8);
    // The schema is written with a trailing dot, but an empty one stays empty instead of becoming
    // a lone dot.
    append_entry(text, 2, "SCHEMA", v.schema.empty() ? std::string() : v.schema + ".");
    append_entry(text, 3, "LOGIN", v.login);
    append_entry(text, 4, "PASS", v.pass);
    write_file(file, text);
}

ConfigValues config_for(const TestDatabase& db) {
    return {db.connect, db.schema, "", ""};
}

// Cuts the stamp off each line: "2024-02-29 08:15:00  Start" loses 19 + 2 characters and gives
// "Start". A line shorter than the stamp is kept whole, and a last line without a newline still
// counts.
std::vector<std::string> RunResult::messages() const {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < log.size()) {
        std::size_t end = log.find('\n', pos);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(pos, end - pos);
        out.push_back(line.size() >= stamp_width ? line.substr(stamp_width) : line);
        pos = end + 1;
    }
    return out;
}

bool RunResult::has(std::string_view message) const {
    return count(message) > 0;
}

// The whole message must match, not a part of it; count_prefix is for messages with varying ends.
std::size_t RunResult::count(std::string_view message) const {
    std::size_t n = 0;
    for (const std::string& m : messages()) n += m == message ? 1 : 0;
    return n;
}

std::size_t RunResult::count_prefix(std::string_view prefix) const {
    std::size_t n = 0;
    // rfind with position 0 can match only at the start, so it tests for the prefix without
    // searching the rest.
    for (const std::string& m : messages()) n += m.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

std::string RunResult::describe() const {
    return "exit status " + std::to_string(status) +
           (signal != 0 ? " (signal " + std::to_string(signal) + ")" : std::string()) +
           "\n--- log ---\n" + log + "--- output ---\n" + output;
}

// Everything that allocates happens before the fork. If another thread held the allocator's lock
// at that moment, an allocation in the child could hang.
StartedProgram start_program(const std::string& program, const std::vector<std::string>& args,
                             const fs::path& workdir, const EnvChanges& env,
                             const fs::path& output_file) {
    std::vector<std::string> argv_text{program};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<std::string> env_text = child_environment(env);
    std::vector<char*> argv = c_strings(argv_text);
    std::vector<char*> envp = c_strings(env_text);
    const std::string wd = workdir.string();

    // O_TRUNC discards earlier output, so programs that run side by side need different output
    // files.
    const int out_fd = ::open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out_fd < 0) throw std::runtime_error("cannot open " + output_file.string());
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(out_fd);
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) exec_child(wd.c_str(), out_fd, argv.data(), envp.data());
    ::close(out_fd);
    // The caller must pass this to finish_program once; until then an ended child stays behind as
    // a zombie.
    return {pid, output_file};
}

RunResult finish_program(const StartedProgram& started) {
    RunResult r;
    // Wait first: the output file is complete only when the child has ended.
    r.status = wait_for(started.pid, r.signal);
    r.output = read_file(started.output_file);
    return r;
}

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const fs::path& workdir, const EnvChanges& env, const fs::path& output_file) {
    return finish_program(start_program(program, args, workdir, env, output_file));
}

// The order is the planner's positional argument order. opt comes last, so it can be left out when
// empty without shifting the others.
std::vector<std::string> RunArgs::list() const {
    std::vector<std::string> out{usr, begin, end, plan_kind, jbd, jbk, plg, eso, esa};
    if (!opt.empty()) out.push_back(opt);
    return out;
}

// Empty text, which is what column_text makes of NULL, counts as 0.
long long as_int(const std::string& text) {
    return text.empty() ? 0 : std::stoll(text);
}
double as_double(const std::string& text) {
    return text.empty() ? 0.0 : std::stod(text);
}

std::string iso(std::string_view yyyymmdd) {
    return tools::iso_day(yyyymmdd);
}

std::string next_monday() {
    const std::string today = tools::today();
    tools::CalendarDay c;
    tools::calendar_day(today, c);
    // With weekdays counted from Monday as 1 to Sunday as 7, the result is always after today: a
    // Monday moves on 7 days, a Wednesday 8 - 3 = 5, a Sunday 1.
    return tools::add_days(today, 8 - c.weekday);
}

// Like the helpers below, this sets only the fields shown; the others keep the defaults of the
// spec type, and a test can change them on the returned value.
tools::PlanGroupSpec plan_group(const std::string& plg, const std::string& calendar,
                                std::array<int, 6> checks1) {
    tools::PlanGroupSpec s;
    s.plg = plg;
    s.text = "Plangruppe " + plg;
    s.calendar = calendar;
    s.checks1 = checks1;
    return s;
}

tools::AssignmentSpec assignment(const std::string& plg, const std::string& eso,
                                 const std::string& esa, int azk, int rzk) {
    tools::AssignmentSpec s;
    s.plg = plg;
    s.eso = eso;
    s.esa = esa;
    s.text = eso + "/" + esa;
    s.azk = azk;
    s.rzk = rzk;
    return s;
}

tools::PersonSpec person(const std::string& pnr, const std::string& eso, const std::string& esa,
                         const std::string& from, int zrm, int awp, const std::string& sst) {
    tools::PersonSpec s;
    s.pnr = pnr;
    s.eso = eso;
    s.esa = esa;
    s.from = from;
    s.zrm = zrm;
    s.awp = awp;
    s.sst = sst;
    return s;
}

tools::ModelSpec core_model(const std::string& num, int kev, int keb, const std::string& psm) {
    tools::ModelSpec s;
    s.num = num;
    s.kev = kev;
    s.keb = keb;
    s.psm = psm;
    return s;
}

// Differs from core_model only in filling glv and glb in place of kev and keb.
tools::ModelSpec flexi_model(const std::string& num, int glv, int glb, const std::string& psm) {
    tools::ModelSpec s;
    s.num = num;
    s.glv = glv;
    s.glb = glb;
    s.psm = psm;
    return s;
}

tools::RequirementSpec requirement(const std::string& plg, const std::string& eso,
                                   const std::string& esa, const std::string& ttp,
                                   const std::string& bsz, int start_at, int end_at, int sol,
                                   int min, int max, int asw) {
    tools::RequirementSpec s;
    s.plg = plg;
    s.eso = eso;
    s.esa = esa;
    s.ttp = ttp;
    s.bsz = bsz;
    s.start_at = start_at;
    s.end_at = end_at;
    s.sol = sol;
    s.min = min;
    s.max = max;
    s.asw = asw;
    return s;
}

// Both calendars get the same span, from 40 days back to 120 days ahead. It moves with today, so
// plan dates should be derived from today as well, as next_monday does.
void fill_calendar(tools::PlanBuilder& b, const std::string& key) {
    const std::string today = tools::today();
    const std::string from = tools::add_days(today, -40);
    const std::string to = tools::add_days(today, 120);
    b.shared_calendar(from, to);
    b.calendar_days(key, from, to);
}

void ScenarioTest::SetUp() {
    DbTest::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function. Without this check the config
    // would be written for a database that may not exist.
    if (HasFatalFailure()) return;
    prepare_runs();
}

// The config names the connection and schema of db_, so this must run again whenever db_ is
// replaced.
void ScenarioTest::prepare_runs() {
    write_config(config_file(), config_for(db_));
    fs::create_directories(dir() / "log");
}

void ScenarioTest::start_over(Collation collation) {
    // The session must end before the drop, since PostgreSQL refuses to drop a database that is
    // still in use. The new database has its own folder, hence the renewed prepare_runs at the
    // end.
    db_disconnect();
    db_.drop();
    db_ = TestDatabase::create(backend(), legacy(), collation);
    ASSERT_EQ(db_connect("", "", db_.connect, db_.schema), 0) << db_.connect;
    prepare_runs();
}

// Works through the test's own session, so it throws when called before SetUp has connected or
// after a disconnect.
tools::PlanBuilder ScenarioTest::builder() {
    db::Connection* c = db::connection();
    if (c == nullptr) throw std::logic_error("no database session");
    return tools::PlanBuilder(c->sql());
}

fs::path ScenarioTest::log_file() const {
    return dir() / "log" / ("staffomat_" + db_.schema + ".log");
}

std::string planner_binary() {
    const char* other = std::getenv("STAFFOMAT_SCENARIO_BINARY");
    // A variable that is set but empty counts as not set.
    return other != nullptr && *other != '\0' ? std::string(other) : std::string(STAFFOMAT_BINARY);
}

StartedProgram ScenarioTest::start_planner(const std::vector<std::string>& args,
                                           const EnvChanges& env) {
    std::vector<std::string> all{config_file().string()};
    all.insert(all.end(), args.begin(), args.end());
    // The counter gives each start its own output file, so runs started together do not overwrite
    // each other's output.
    const fs::path out = dir() / ("planner-" + std::to_string(++runs_) + ".out");
    // Must name the same folder as log_file(), or the results would come back without log text.
    EnvChanges changes = {{"STAFFOMAT_LOG_DIR", (dir() / "log").string()},
                          {"STAFFOMAT_SEED", std::string("42")}};
    changes.insert(changes.end(), env.begin(), env.end());
    return start_program(planner_binary(), all, dir(), changes, out);
}

RunResult ScenarioTest::run_planner(const std::vector<std::string>& args, const EnvChanges& env) {
    // Measured before the start; taken later, it could skip lines the planner has already written.
    const auto offset = file_size_or_zero(log_file());
    RunResult r = finish_program(start_planner(args, env));
    r.log = text_after(log_file(), offset);
    return r;
}

RunResult ScenarioTest::plan(const RunArgs& args, const EnvChanges& env) {
    return run_planner(args.list(), env);
}

// Starts all runs before waiting for the first, so that they can overlap. Their log lines mix in
// one file and cannot be told apart here, so each result gets the same full stretch, read after
// the last run has ended.
std::vector<RunResult> ScenarioTest::plan_together(const std::vector<RunArgs>& runs) {
    const auto offset = file_size_or_zero(log_file());
    std::vector<StartedProgram> started;
    for (const RunArgs& a : runs) started.push_back(start_planner(a.list()));
    std::vector<RunResult> results;
    for (const StartedProgram& s : started) results.push_back(finish_program(s));
    const std::string log = text_after(log_file(), offset);
    for (RunResult& r : results) r.log = log;
    return results;
}

// Makes the results of two runs comparable: the columns in stamps are left out, and bdkkey too
// unless with_keys is set. A row reads like "Qnd730Bdp|bdpplg=PG1|...", with the table name in
// front so that equal values from different tables stay distinct.
std::vector<std::string> ScenarioTest::output_rows(const std::string& plg, bool with_keys) {
    static const std::set<std::string> stamps = {"bsmdat", "bdpdat", "bdkdat", "errdat"};
    static const char* const tables[][2] = {{"Qnd730Bdp", "BdpPlg"},
                                            {"Qnd725Bsm", "BsmPlg"},
                                            {"Qnd746Err", "ErrPlg"},
                                            {"Qnd735Bdk", "BdkPlg"}};
    std::vector<std::string> out;
    for (const auto& [table, column] : tables) {
        for (const Record& r : records(std::string("select * from ") + table + " where " + column +
                                       "='" + plg + "'")) {
            std::string row = table;
            for (const auto& [name, value] : r) {
                // Compares lower-case names because records() returns them that way.
                if (stamps.count(name) || (!with_keys && name == "bdkkey")) continue;
                row += "|" + name + "=" + value;
            }
            out.push_back(row);
        }
    }
    // Without an "order by", the database may return rows in any order.
    std::sort(out.begin(), out.end());
    return out;
}

// Column names are lowered because PostgreSQL folds unquoted names to lower case while SQLite
// keeps their spelling. If a query yields two columns of the same name, the later one wins.
std::vector<Record> ScenarioTest::records(const std::string& sql) {
    db::Connection* c = db::connection();
    if (c == nullptr) throw std::logic_error("no database session");
    std::vector<Record> out;
    try {
        soci::rowset<soci::row> rows = (c->sql().prepare << sql);
        for (const soci::row& row : rows) {
            Record rec;
            for (std::size_t i = 0; i < row.size(); ++i)
                rec[lower(row.get_properties(i).get_name())] = column_text(row, i);
            out.push_back(std::move(rec));
        }
    } catch (const std::exception& e) {
        // Adds the statement to the message, since the database's own error text need not contain
        // it. Errors while fetching rows land here too, because the loop is inside the try.
        throw std::runtime_error("SQL failed: " + sql + "\n" + e.what());
    }
    return out;
}

}  // namespace staffomat::test
