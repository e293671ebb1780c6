// A statement profiler for the planner, loaded with LD_PRELOAD: it stands in
// for the few SQLite and libpq calls that run statements, times each call and
// adds the time to the statement's SQL text. At exit it writes one line per
// statement text to $STAFFOMAT_PROFILE_FILE, most expensive first: calls
// (SQLite: steps, one per row and one at the end), milliseconds, microseconds
// per call, prepares, "unfinished" (SQLite: COMMITs during which the
// statement held a result that was neither read to its end nor reset, which
// keeps a read transaction open), and the text.
//
// It answers what a sampling profiler cannot: which of the planner's
// statements the database time belongs to, how often each runs, and whether
// one text is prepared more than once. The planner stays as it is.
//
// For what-if measurements, $STAFFOMAT_PROFILE_SQLITE_PRAGMAS (for example
// "PRAGMA cache_size=-16384; PRAGMA wal_autocheckpoint=10000") is run on each
// SQLite database right after it opens, before the planner's own settings.
//
// The planner is single-threaded; so is this.

#include <dlfcn.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

extern "C" {
struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;
struct pg_result;
typedef int (*sqlite3_callback)(void*, int, char**, char**);
}

namespace {

constexpr int sqlite_row = 100;  // SQLITE_ROW

struct Entry {
    uint64_t calls = 0;
    uint64_t nanos = 0;
    uint64_t prepares = 0;
    uint64_t open_at_commit = 0;  // SQLite: times it held an unfinished result at a COMMIT
};

// Kept alive past the static destructors of the program (the report is
// written from an atexit handler that may run after them).
struct Profile {
    std::unordered_map<std::string, Entry> by_text;
    std::unordered_map<const void*, Entry*> by_sqlite_stmt;
    // SQLite statements that delivered a row and were neither stepped to
    // their end nor reset since: each keeps a read transaction open, and
    // with it the write-ahead log from being checkpointed and restarted.
    std::unordered_map<const void*, Entry*> unfinished;
    std::unordered_map<std::string, Entry*> by_pg_name;
    int depth = 0;  // > 0 while a wrapped call runs: its inner calls are its own
};

Profile& profile();

uint64_t now_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ULL + static_cast<uint64_t>(ts.tv_nsec);
}

// Blanks and line breaks folded, so that one text is one line of the report.
std::string one_line(const char* text, int length) {
    std::string out;
    if (text == nullptr) return "(null)";
    bool blank = false;
    for (int i = 0; (length < 0 || i < length) && text[i] != '\0'; ++i) {
        const char ch = text[i];
        if (ch == ' ' || ch == '\n' || ch == '\t' || ch == '\r') {
            blank = true;
            continue;
        }
        if (blank && !out.empty()) out += ' ';
        blank = false;
        out += ch;
    }
    return out;
}

Entry& entry_for(const std::string& text) {
    return profile().by_text[text];
}

template <class F>
F real(const char* name) {
    void* f = dlsym(RTLD_NEXT, name);
    if (f == nullptr) {
        std::fprintf(stderr, "statement profile: %s not found\n", name);
        std::abort();
    }
    return reinterpret_cast<F>(f);
}

// Times one call of a wrapped function and books it on e (when given and
// when the call is not nested inside another wrapped call).
template <class Call>
auto timed(Entry* e, Call&& call) {
    Profile& p = profile();
    ++p.depth;
    const uint64_t start = now_ns();
    auto result = call();
    const uint64_t spent = now_ns() - start;
    --p.depth;
    if (e != nullptr && p.depth == 0) {
        ++e->calls;
        e->nanos += spent;
    }
    return result;
}

void write_report() {
    const char* path = std::getenv("STAFFOMAT_PROFILE_FILE");
    if (path == nullptr || *path == '\0') return;
    std::FILE* f = std::fopen(path, "w");
    if (f == nullptr) return;
    std::vector<std::pair<const std::string*, const Entry*>> rows;
    for (const auto& [text, e] : profile().by_text) rows.emplace_back(&text, &e);
    std::sort(rows.begin(), rows.end(),
              [](const auto& a, const auto& b) { return a.second->nanos > b.second->nanos; });
    std::fprintf(f, "%10s %10s %10s %8s %10s  %s\n", "calls", "ms", "us/call", "prepares",
                 "unfinished", "statement");
    for (const auto& [text, e] : rows) {
        const double ms = static_cast<double>(e->nanos) / 1e6;
        const double us =
            e->calls ? static_cast<double>(e->nanos) / 1e3 / static_cast<double>(e->calls) : 0.0;
        std::fprintf(f, "%10llu %10.1f %10.1f %8llu %10llu  %s\n",
                     static_cast<unsigned long long>(e->calls), ms, us,
                     static_cast<unsigned long long>(e->prepares),
                     static_cast<unsigned long long>(e->open_at_commit), text->c_str());
    }
    std::fclose(f);
}

Profile& profile() {
    static Profile* p = [] {
        auto* made = new Profile();  // never freed: see the struct
        std::atexit(write_report);
        return made;
    }();
    return *p;
}

}  // namespace

extern "C" {

// ---- SQLite ------------------------------------------------------------

int sqlite3_open_v2(const char* file, sqlite3** db, int flags, const char* vfs) {
    using F = int (*)(const char*, sqlite3**, int, const char*);
    using Exec = int (*)(sqlite3*, const char*, sqlite3_callback, void*, char**);
    static F f = real<F>("sqlite3_open_v2");
    static Exec exec = real<Exec>("sqlite3_exec");
    const int rc = f(file, db, flags, vfs);
    const char* pragmas = std::getenv("STAFFOMAT_PROFILE_SQLITE_PRAGMAS");
    if (rc == 0 && db != nullptr && *db != nullptr && pragmas != nullptr && *pragmas != '\0')
        exec(*db, pragmas, nullptr, nullptr, nullptr);
    return rc;
}

int sqlite3_prepare_v2(sqlite3* db, const char* sql, int n, sqlite3_stmt** out, const char** tail) {
    using F = int (*)(sqlite3*, const char*, int, sqlite3_stmt**, const char**);
    static F f = real<F>("sqlite3_prepare_v2");
    if (profile().depth > 0) return f(db, sql, n, out, tail);  // inside sqlite3_exec
    Entry& e = entry_for(one_line(sql, n));
    const int rc = timed(nullptr, [&] { return f(db, sql, n, out, tail); });
    ++e.prepares;
    if (out != nullptr && *out != nullptr) profile().by_sqlite_stmt[*out] = &e;
    return rc;
}

int sqlite3_step(sqlite3_stmt* st) {
    using F = int (*)(sqlite3_stmt*);
    static F f = real<F>("sqlite3_step");
    Profile& p = profile();
    Entry* e = nullptr;
    if (p.depth == 0) {
        const auto it = p.by_sqlite_stmt.find(st);
        e = it == p.by_sqlite_stmt.end() ? &entry_for("(statement prepared elsewhere)")
                                         : it->second;
    }
    const int rc = timed(e, [&] { return f(st); });
    if (p.depth == 0) {
        if (rc == sqlite_row)
            p.unfinished[st] = e;
        else
            p.unfinished.erase(st);
    }
    return rc;
}

int sqlite3_reset(sqlite3_stmt* st) {
    using F = int (*)(sqlite3_stmt*);
    static F f = real<F>("sqlite3_reset");
    if (profile().depth == 0) profile().unfinished.erase(st);
    return f(st);
}

int sqlite3_finalize(sqlite3_stmt* st) {
    using F = int (*)(sqlite3_stmt*);
    static F f = real<F>("sqlite3_finalize");
    profile().by_sqlite_stmt.erase(st);
    profile().unfinished.erase(st);
    return f(st);
}

int sqlite3_exec(sqlite3* db, const char* sql, sqlite3_callback cb, void* arg, char** err) {
    using F = int (*)(sqlite3*, const char*, sqlite3_callback, void*, char**);
    static F f = real<F>("sqlite3_exec");
    Profile& p = profile();
    if (p.depth > 0) return f(db, sql, cb, arg, err);
    const std::string text = one_line(sql, -1);
    if (text.find("COMMIT") != std::string::npos)
        for (const auto& [stmt, e] : p.unfinished) ++e->open_at_commit;
    return timed(&entry_for("exec: " + text), [&] { return f(db, sql, cb, arg, err); });
}

// ---- libpq -------------------------------------------------------------

pg_result* PQexec(pg_conn* conn, const char* query) {
    using F = pg_result* (*)(pg_conn*, const char*);
    static F f = real<F>("PQexec");
    Entry* e = profile().depth == 0 ? &entry_for("exec: " + one_line(query, -1)) : nullptr;
    return timed(e, [&] { return f(conn, query); });
}

pg_result* PQprepare(pg_conn* conn, const char* name, const char* query, int n,
                     const unsigned int* types) {
    using F = pg_result* (*)(pg_conn*, const char*, const char*, int, const unsigned int*);
    static F f = real<F>("PQprepare");
    Entry& e = entry_for(one_line(query, -1));
    pg_result* r = timed(nullptr, [&] { return f(conn, name, query, n, types); });
    ++e.prepares;
    profile().by_pg_name[name != nullptr ? name : ""] = &e;
    return r;
}

pg_result* PQexecPrepared(pg_conn* conn, const char* name, int n, const char* const* values,
                          const int* lengths, const int* formats, int result_format) {
    using F =
        pg_result* (*)(pg_conn*, const char*, int, const char* const*, const int*, const int*, int);
    static F f = real<F>("PQexecPrepared");
    Profile& p = profile();
    const auto it = p.by_pg_name.find(name != nullptr ? name : "");
    Entry* e = it == p.by_pg_name.end() ? &entry_for("(statement prepared elsewhere)") : it->second;
    return timed(e, [&] { return f(conn, name, n, values, lengths, formats, result_format); });
}

pg_result* PQexecParams(pg_conn* conn, const char* command, int n, const unsigned int* types,
                        const char* const* values, const int* lengths, const int* formats,
                        int result_format) {
    using F = pg_result* (*)(pg_conn*, const char*, int, const unsigned int*, const char* const*,
                             const int*, const int*, int);
    static F f = real<F>("PQexecParams");
    Entry* e = &entry_for("unprepared: " + one_line(command, -1));
    return timed(
        e, [&] { return f(conn, command, n, types, values, lengths, formats, result_format); });
}

}  // extern "C"
