// Errors on both backends: the error table (inserting rows, deleting the old
// rows of a plan group before it is planned again), and the database's own
// errors: the status each one maps to, a failed write that must not leave
// its values behind for the next one, and the diagnosis line of the log.

#include "db/errors.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../frame/scoped_env.hpp"
#include "db/client.hpp"
#include "db/plandata.hpp"
#include "db/plandata_cursors.hpp"
#include "db/proposals.hpp"
#include "db/session.hpp"
#include "db/staffing_sums.hpp"
#include "db_fixture.hpp"
#include "frame/clock.hpp"
#include "frame/log.hpp"
#include "frame/run_parameters.hpp"
#include "plan_rows.hpp"
#include "schema_init.hpp"
#include "temp_dir.hpp"

namespace staffomat {
namespace {

// Every field differs from the others; the texts carry quotes, semicolons
// and SQL words.
ErrorRow distinct_error() {
    ErrorRow e{};
    e.ErrPlg = "G'1";
    e.ErrKng = "PLANG";
    e.ErrLfn = 9998;
    e.ErrPnr = "P;1'x";
    e.ErrEso = "E1";
    e.ErrEsa = "or 1";
    e.ErrKnz = "K'--";
    e.ErrBdt = "20240229";
    e.ErrZtv = 480;
    e.ErrZtb = 960;
    e.ErrFnr = 1501;
    e.ErrErf = "x'); delete from Qnd746Err; --";
    e.ErrJbd = "20240229120000";
    e.ErrJbk = "job 'k'; select *";
    return e;
}

class ErrorRowTest : public test::DbTest {
  protected:
    const db::Dialect& dialect() const { return db::dialect_for(backend()); }

    // Today on the clock of this process, which stamps the rows.
    static std::string today() {
        return std::string(local_timestamp(std::time(nullptr)).view().substr(0, 8));
    }
};

TEST_P(ErrorRowTest, InsertedRowReadsBackColumnByColumn) {
    const std::string before = today();
    ASSERT_EQ(0, insert_error(distinct_error()));
    const std::string after = today();

    struct TextColumn {
        const char* column;
        std::string expected;
    } texts[] = {
        {"ErrPlg", "G'1"},
        {"ErrKng", "PLANG"},
        {"ErrPnr", "P;1'x"},
        {"ErrEso", "E1"},
        {"ErrEsa", "or 1"},
        {"ErrKnz", "K'--"},
        {"ErrErf", "x'); delete from Qnd746Err; --"},
        {"ErrJbd", "20240229120000"},
        {"ErrJbk", "job 'k'; select *"},
        {"ErrBdt", "20240229"},
    };
    for (const TextColumn& t : texts) {
        SCOPED_TRACE(t.column);
        const std::string column =
            t.column == std::string("ErrBdt") ? dialect().date_out(t.column) : t.column;
        EXPECT_EQ(t.expected, query_text("select " + column + " from Qnd746Err"));
    }
    struct NumberColumn {
        const char* column;
        long long expected;
    } numbers[] = {{"ErrLfn", 9998}, {"ErrZtv", 480}, {"ErrZtb", 960}, {"ErrFnr", 1501}};
    for (const NumberColumn& n : numbers) {
        SCOPED_TRACE(n.column);
        EXPECT_EQ(n.expected, query_int(std::string("select ") + n.column + " from Qnd746Err"));
    }
    const std::string stamp =
        query_text("select " + dialect().stamp_out("ErrDat") + " from Qnd746Err");
    ASSERT_EQ(14u, stamp.size()) << stamp;
    EXPECT_GE(stamp.substr(0, 8), before);
    EXPECT_LE(stamp.substr(0, 8), after);
}

TEST_P(ErrorRowTest, EmptyDetailFieldsAreStoredAsNull) {
    ErrorRow e = distinct_error();
    e.ErrPnr = "";
    e.ErrKnz = "";
    e.ErrBdt = "";
    e.ErrZtv = 0;
    ASSERT_EQ(0, insert_error(e));
    EXPECT_EQ(1, query_int("select count(*) from Qnd746Err where ErrPnr is null"
                           " and ErrKnz is null and ErrBdt is null and ErrZtv = 0"));
}

TEST_P(ErrorRowTest, FailedInsertLeavesNothingAndTheNextOneWorks) {
    ErrorRow bad = distinct_error();
    bad.ErrBdt = "20250230";
    EXPECT_LT(insert_error(bad), 0);
    EXPECT_EQ(0, query_int("select count(*) from Qnd746Err"));
    EXPECT_EQ(0, insert_error(distinct_error()));
    EXPECT_EQ(1, query_int("select count(*) from Qnd746Err"));
}

// Old rows of plan group G1 around the period 2099-01-01..2099-06-30, each
// marked by a power of two in ErrLfn so that the sum of what is left names
// the rows left.
class ErrorDeleteTest : public ErrorRowTest {
  protected:
    struct Row {
        int lfn;
        const char* plg;
        const char* kng;
        const char* eso;
        const char* esa;
        std::string day;  // SQL expression
        const char* what;
    };

    std::vector<Row> rows() const {
        const std::string today = dialect().date_in("'" + ErrorRowTest::today() + "'");
        return {
            {1, "G1", "PLANG", "'E1'", "'A1'", "'2099-03-01'", "in the period"},
            {2, "G1", "PLANG", "'E1'", "'A1'", "NULL", "without day"},
            {4, "G1", "PLANG", "'E1'", "'A1'", dialect().date_plus(today, "-1"), "yesterday"},
            {8, "G1", "PLANG", "'E1'", "'A1'", today, "today"},
            {16, "G1", "PLANG", "'E1'", "'A1'", "'2099-07-01'", "after the period"},
            {32, "G1", "PLANO", "'E1'", "'A1'", "'2099-03-01'", "optimisation"},
            {64, "G2", "PLANG", "'E1'", "'A1'", "'2099-03-01'", "other plan group"},
            {128, "G1", "PLANG", "'E2'", "'A1'", "'2099-03-01'", "other place"},
            {256, "G1", "PLANG", "'E1'", "'A2'", "'2099-03-01'", "other kind"},
            {512, "G1", "PLANG", "NULL", "NULL", "'2099-03-01'", "without place"},
            {1024, "G1", "PLANG", "'E1'", "'A1'", "'2099-01-01'", "first day"},
            {2048, "G1", "PLANG", "'E1'", "'A1'", "'2099-06-30'", "last day"},
            {4096, "G1", "PLANG", "'E1'", "'A1'", "'2098-12-31'", "day before"},
        };
    }

    void insert_rows() {
        for (const Row& r : rows())
            exec(
                fmt::format("insert into Qnd746Err (ErrPlg, ErrKng, ErrLfn, ErrEso, ErrEsa,"
                            " ErrBdt) values ('{}', '{}', {}, {}, {}, {})",
                            r.plg, r.kng, r.lfn, r.eso, r.esa, r.day));
    }

    std::vector<std::string> left() {
        const long long mask = query_int("select coalesce(sum(ErrLfn), 0) from Qnd746Err");
        std::vector<std::string> names;
        for (const Row& r : rows())
            if (mask & r.lfn) names.push_back(r.what);
        return names;
    }
};

TEST_P(ErrorDeleteTest, DeletesTheSelectionsRowsOfThePeriodWithoutDayOrInThePast) {
    struct Case {
        const char* name;
        const char* eso;
        const char* esa;
        const char* plg;
        const char* kng;
        int32_t status;
        std::vector<std::string> left;
    } cases[] = {
        {"whole plan group",
         "",
         "",
         "G1",
         "PLANG",
         0,
         {"today", "after the period", "optimisation", "other plan group", "day before"}},
        {"one place",
         "E1",
         "",
         "G1",
         "PLANG",
         0,
         {"today", "after the period", "optimisation", "other plan group", "other place",
          "without place", "day before"}},
        {"one place and kind",
         "E1",
         "A1",
         "G1",
         "PLANG",
         0,
         {"today", "after the period", "optimisation", "other plan group", "other place",
          "other kind", "without place", "day before"}},
        {"optimisation rows only",
         "",
         "",
         "G1",
         "PLANO",
         0,
         {"in the period", "without day", "yesterday", "today", "after the period",
          "other plan group", "other place", "other kind", "without place", "first day", "last day",
          "day before"}},
        {"nothing matches",
         "",
         "",
         "G9",
         "PLANG",
         db::RC_NO_DATA,
         {"in the period", "without day", "yesterday", "today", "after the period", "optimisation",
          "other plan group", "other place", "other kind", "without place", "first day", "last day",
          "day before"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("delete from Qnd746Err");
        insert_rows();
        RunParameters p{};
        p.Eso = c.eso;
        p.Esa = c.esa;
        p.period_begin = "20990101";
        p.period_end = "20990630";
        EXPECT_EQ(c.status, delete_run_errors(p, c.plg, c.kng));
        EXPECT_EQ(c.left, left());
    }
}

// --- the database's errors ------------------------------------------------

// A plan row of person pnr on day with text in BdpTxt.
PlanRow plan_row(const char* pnr, const char* day, const char* text) {
    PlanRow r = test::plan_row_key(pnr, day, "G1", "E1", 480);
    r.BdpTxt = text;
    return r;
}

// Runs one statement with one text input (an empty text binds NULL) as a
// read (a single-row select into a text without indicator) or a write.
int32_t run_statement(const std::string& sql, const char* input, bool write) {
    const auto statement = [&](db::Connection& c) {
        db::TextIn in;
        in.set(input);
        std::string out;
        soci::statement st(c.sql());
        if (!write) st.exchange(soci::into(out));
        db::use_text(st, in);
        db::prepare(st, sql);
        if (!write) return db::fetch_single(st);
        st.execute(true);
        return db::affected_status(st);
    };
    return write ? db::write("Mapping_Sp", statement) : db::read(statement);
}

class StatusMappingTest : public test::DbTest {};

TEST_P(StatusMappingTest, EachDatabaseErrorGivesItsDocumentedStatus) {
    exec("insert into Qnd705Eso (EsoEso, EsoTxt) values ('E1', NULL), ('E2', 'zwei')");
    const char* insert = "insert into Qnd705Eso (EsoEso) values (:p1)";
    struct Case {
        const char* name;
        std::string sql;
        const char* input;
        bool write;
        int32_t status;
    } cases[] = {
        {"unknown column", "select EsoNix from Qnd705Eso where EsoEso = :p1", "E1", false,
         db::RC_UNKNOWN_COLUMN},
        {"unknown column written", "insert into Qnd705Eso (EsoEso, EsoNix) values (:p1, 1)", "E3",
         true, db::RC_UNKNOWN_COLUMN},
        {"unknown table", "select EsoEso from Qnd799Nix where EsoEso = :p1", "E1", false,
         db::RC_UNKNOWN_TABLE},
        {"duplicate key", insert, "E1", true, db::RC_UNIQUE},
        {"NULL into a NOT NULL column", insert, "", true, db::RC_NOT_NULL},
        {"text longer than its column", insert, "E1234x", true, db::RC_VALUE_TOO_LARGE},
        {"NULL fetched without an indicator", "select EsoTxt from Qnd705Eso where EsoEso = :p1",
         "E1", false, db::RC_NULL_FETCHED},
        {"a second row on a single-row read", "select EsoEso from Qnd705Eso where EsoEso <> :p1",
         "E9", false, db::RC_TOO_MANY_ROWS},
        {"a value that reads like an error message", insert,
         "no such table: x; UNIQUE constraint failed; connection", true, db::RC_VALUE_TOO_LARGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.status, run_statement(c.sql, c.input, c.write));
    }
    // Nothing of the failed writes is left; the session goes on.
    EXPECT_EQ(2, query_int("select count(*) from Qnd705Eso"));
    EXPECT_EQ(0, run_statement(insert, "E3", true));
}

// The statuses come from the database's signals and its own message, never
// from a word anywhere in it, nor from SOCI's context, which repeats the
// statement and the bound values. (PostgreSQL's SQLSTATE and a lost
// connection are shown on the server itself, below.)
TEST(StatusOfTest, OnlyTheDatabasesSignalsDecide) {
    struct Case {
        const char* name;
        std::function<int32_t()> status;
        int32_t expected;
    } cases[] = {
        {"the word connection in any other message",
         [] { return db::status_of(soci::soci_error("no connection to the printer")); },
         db::RC_OTHER},
        {"a bound value in SOCI's context",
         [] {
             soci::soci_error e("NOT NULL constraint failed: Qnd705Eso.EsoEso");
             e.add_context("while executing \"insert\" with :p1=\"UNIQUE constraint failed\".");
             return db::status_of(e);
         },
         db::RC_NOT_NULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, c.status());
    }
}

// PostgreSQL only: SQLite has no connection to lose. A second session ends
// the run's own server process, as an administrator or a restart would.
class LostConnectionTest : public test::DbTest {};

TEST_P(LostConnectionTest, EveryKindOfStatementAfterwardsGivesNoConnection) {
    const long long pid = query_int("select pg_backend_pid()");
    {
        const auto other = tools::open_session(db_.connect);
        int ended = 0;
        *other << "select case when pg_terminate_backend(:p1, 10000) then 1 else 0 end",
            soci::use(pid), soci::into(ended);
        ASSERT_EQ(1, ended);
    }
    PlanRow row = plan_row("P1", "20240301", "");
    struct Case {
        const char* name;
        std::function<int32_t()> run;
    } cases[] = {
        {"read",
         [&] {
             return run_statement("select EsoEso from Qnd705Eso where EsoEso = :p1", "E1", false);
         }},
        {"write", [&] { return store_plan_row(row); }},
        {"single-row read", [&] { return read_plan_row(row); }},
        {"cursor open", [&] { return day_staffings_open("P1", "20240301"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(db::RC_NOT_CONNECTED, c.run());
    }
    day_staffings_close();
}

// SOCI 4.0's PostgreSQL backend keeps the inputs of a run that failed and
// sends them again where the next run of the same statement binds a NULL.
// Each write family: a write fails (a day that does not exist) with a text in
// a column, the next write of that statement leaves the column empty: it
// must arrive as NULL, not as the failed write's text.
class FailedWriteTest : public test::DbTest {
  protected:
    static Proposal proposal(const char* day, const char* text) {
        Proposal k{};
        k.BdkKey = day;  // one proposal a day
        k.BdkLfd = 1;
        k.BdkBdt = day;
        k.BdkTxt = text;
        return k;
    }
    static StaffingSum staffing_sum(const char* day, const char* text) {
        StaffingSum b{};
        b.BsmPlg = "G1";
        b.BsmEso = "E1";
        b.BsmEsa = "A1";
        b.BsmBdt = day;
        b.BsmSzv = 480;
        b.BsmAsw = 1;
        b.BsmErf = text;
        return b;
    }
    // The same band for the other staffing type: another row.
    static StaffingSum other_type(StaffingSum b) {
        b.BsmAsw = 2;
        return b;
    }
    static ErrorRow error_row(const char* day, const char* text) {
        ErrorRow e{};
        e.ErrPlg = "G1";
        e.ErrKng = "PLANG";
        e.ErrBdt = day;
        e.ErrErf = text;
        return e;
    }
};

TEST_P(FailedWriteTest, TheNextWriteOfTheStatementStoresNullAsNull) {
    constexpr const char* kNoDay = "20250230";
    constexpr const char* kDay = "20250301";
    // The two rows a pair update finds, and no other.
    const auto both_sums = [this] {
        exec("delete from Qnd725Bsm");
        ASSERT_EQ(0, insert_staffing_sum(staffing_sum(kDay, "written before")));
        ASSERT_EQ(0, insert_staffing_sum(other_type(staffing_sum(kDay, "written before"))));
    };
    struct Case {
        const char* name;
        const char* table;
        const char* text_column;
        std::function<void()> before;  // the row an update finds
        std::function<int32_t(const char* day, const char* text)> write;
        int rows = 1;  // the rows the write stores
        bool server_only = false;
    } cases[] = {
        {"plan rows (Bdp_Insert)", "Qnd730Bdp", "BdpTxt", [] {},
         [](const char* day, const char* text) {
             return store_plan_row(plan_row("P1", day, text));
         }},
        {"proposals (Bdk_Insert)", "Qnd735Bdk", "BdkTxt", [] {},
         [](const char* day, const char* text) { return insert_proposal(proposal(day, text)); }},
        {"staffing sums (Bsm_Insert)", "Qnd725Bsm", "BsmErf", [] {},
         [](const char* day, const char* text) {
             return insert_staffing_sum(staffing_sum(day, text));
         }},
        {"staffing sums (Bsm_PKeyUpd)", "Qnd725Bsm", "BsmErf",
         [] { ASSERT_EQ(0, insert_staffing_sum(staffing_sum(kDay, "written before"))); },
         [](const char* day, const char* text) {
             return update_staffing_sum(staffing_sum(day, text));
         }},
        {"staffing sums (Bsm_PKeyUpdPaar)", "Qnd725Bsm", "BsmErf", both_sums,
         [](const char* day, const char* text) {
             return update_staffing_sum_pair(staffing_sum(day, text),
                                             other_type(staffing_sum(day, text)));
         },
         2},
        {"proposals with the pair (Bdk_InsertBsmPaar)", "Qnd735Bdk", "BdkTxt", both_sums,
         [](const char* day, const char* text) {
             return insert_proposal_and_pair(proposal(day, text), staffing_sum(kDay, text),
                                             other_type(staffing_sum(kDay, text)));
         },
         1, true},
        {"error rows (Err_Insert)", "Qnd746Err", "ErrErf", [] {},
         [](const char* day, const char* text) { return insert_error(error_row(day, text)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.server_only && backend() != db::Backend::postgresql) continue;
        exec(std::string("delete from ") + c.table);
        c.before();
        EXPECT_LT(c.write(kNoDay, "from the failed write"), 0);
        EXPECT_EQ(0, c.write(kDay, ""));
        EXPECT_EQ(c.rows, query_int(fmt::format("select count(*) from {}", c.table)));
        EXPECT_EQ(c.rows, query_int(fmt::format("select count(*) from {} where {} is null", c.table,
                                                c.text_column)));
    }
}

// Statement sets of the test's own, prepared like the layer's: a count of
// plan groups, and an insert of a plan group with a fixed key.
struct CountPlanGroups {
    int n = 0;
    soci::statement st;
    CountPlanGroups(soci::session& sql, const db::Dialect&) : st(sql) {
        st.exchange(soci::into(n));
        db::prepare(st, "select count(*) from Qnd701Plg");
    }
};

struct InsertFixedPlanGroup {
    soci::statement st;
    InsertFixedPlanGroup(soci::session& sql, const db::Dialect&) : st(sql) {
        db::prepare(st, "insert into Qnd701Plg (PlgPlg) values ('G9')");
    }
};

int32_t count_plan_groups() {
    return db::read([](db::Connection& c) {
        auto& s = c.prepared<CountPlanGroups>();
        return db::fetch_single(s.st);
    });
}

int32_t insert_fixed_plan_group() {
    return db::write("Fixed_Sp", [](db::Connection& c) {
        auto& s = c.prepared<InsertFixedPlanGroup>();
        s.st.execute(true);
        return db::affected_status(s.st);
    });
}

using StatementSetTest = test::DbTest;

// A failed statement drops the prepared statements of its own operation, and
// only those: a run whose inserts clash would otherwise prepare every other
// statement again after each clash.
TEST_P(StatementSetTest, AFailureDropsOnlyTheSetsOfItsOwnOperation) {
    db::Connection& c = *db::connection();
    ASSERT_EQ(0, count_plan_groups());
    ASSERT_EQ(0, insert_fixed_plan_group());
    ASSERT_TRUE(c.is_prepared<CountPlanGroups>());
    EXPECT_EQ(db::RC_UNIQUE, insert_fixed_plan_group());
    EXPECT_FALSE(c.is_prepared<InsertFixedPlanGroup>());
    EXPECT_TRUE(c.is_prepared<CountPlanGroups>());
    // Both still work: the failed one built anew, the other as it was.
    EXPECT_EQ(0, count_plan_groups());
    EXPECT_EQ(query_int("select count(*) from Qnd701Plg"), c.prepared<CountPlanGroups>().n);
    exec("delete from Qnd701Plg");
    EXPECT_EQ(0, insert_fixed_plan_group());
}

// An operation that runs another one inside it: a failure after the inner
// one has ended still drops the outer operation's own statements.
TEST_P(StatementSetTest, AFailureAfterAnInnerOperationDropsTheOuterOnesSets) {
    ASSERT_EQ(0, insert_fixed_plan_group());
    const int32_t rc = db::write("Outer_Sp", [](db::Connection& c) {
        auto& s = c.prepared<InsertFixedPlanGroup>();
        if (count_plan_groups() != 0) return db::RC_OTHER;
        s.st.execute(true);
        return db::affected_status(s.st);
    });
    EXPECT_EQ(db::RC_UNIQUE, rc);
    EXPECT_FALSE(db::connection()->is_prepared<InsertFixedPlanGroup>());
    EXPECT_FALSE(db::connection()->is_prepared<CountPlanGroups>());
}

// A failed operation writes the database's reason and the statement into the
// log, never the values the statement was given.
class SqlTraceTest : public test::DbTest {
  protected:
    void SetUp() override {
        test::DbTest::SetUp();
        if (HasFatalFailure()) return;
        log_dir_.emplace("STAFFOMAT_LOG_DIR", db_.dir);
        log_set_paths("TRACE");
    }
    void TearDown() override {
        g_log_path = saved_log_;
        g_backup_path = saved_backup_;
        log_dir_.reset();
        test::DbTest::TearDown();
    }

    // The messages of the log, without their time stamps.
    static std::vector<std::string> log_messages() {
        std::vector<std::string> messages;
        std::istringstream in(test::read_file(g_log_path));
        for (std::string line; std::getline(in, line);)
            messages.push_back(line.size() > 21 ? line.substr(21) : std::string());
        return messages;
    }

    // A person, a day and a text that name someone: none may reach the
    // diagnosis line.
    static PlanRow personal_row() {
        return plan_row("P7734521", "20250301", "Frau Muster, Attest");
    }

    std::optional<test::ScopedEnv> log_dir_;
    std::string saved_log_ = g_log_path;
    std::string saved_backup_ = g_backup_path;
};

TEST_P(SqlTraceTest, AFailedInsertLogsTheDatabasesReasonAndStatementWithoutValues) {
    ASSERT_EQ(0, store_plan_row(personal_row()));
    const bool sqlite = backend() == db::Backend::sqlite;
    struct Case {
        const char* name;
        std::function<int32_t()> write;
        const char* statement;  // the statement's beginning
        std::string reason;     // the reason's beginning: SQLSTATE or SQLite's code name
        std::vector<std::string> values;
    } cases[] = {
        {"duplicate key (PostgreSQL's detail names the key's values)",
         [] { return store_plan_row(personal_row()); },
         "insert into Qnd730Bdp",
         sqlite ? "SQLITE_CONSTRAINT: UNIQUE" : "SQLSTATE 23505: duplicate key",
         {"P7734521", "Frau Muster", "2025-03-01"}},
        {"NOT NULL (PostgreSQL's detail shows the failing row)",
         [] {
             PlanRow r = personal_row();
             r.BdpEsa = "";
             return store_plan_row(r);
         },
         "insert into Qnd730Bdp",
         sqlite ? "SQLITE_CONSTRAINT: NOT NULL" : "SQLSTATE 23502: null value",
         {"P7734521", "Frau Muster", "2025-03-01"}},
        {"a day that does not exist (PostgreSQL's message quotes it)",
         [] {
             ErrorRow e{};
             e.ErrPlg = "G1";
             e.ErrPnr = "P7734521";
             e.ErrBdt = "20250230";
             e.ErrErf = "Frau Muster, Attest";
             return insert_error(e);
         },
         "insert into Qnd746Err",
         sqlite ? "SQLITE_ERROR: invalid date"
                : "SQLSTATE 22008: date/time field value out of range",
         {"P7734521", "Frau Muster", "20250230"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(g_log_path.c_str());
        const int32_t rc = c.write();
        ASSERT_LT(rc, 0);
        log_writef("-Fehler: Test()->Write() RC: %ld! PNR: P7734521", static_cast<long>(rc));
        const std::vector<std::string> messages = log_messages();
        ASSERT_EQ(2u, messages.size());
        // The reason comes first, the caller's line with the status after it.
        EXPECT_EQ(fmt::format("-Fehler: Test()->Write() RC: {}! PNR: P7734521", rc), messages[1]);
        const std::string& sql = messages[0];
        EXPECT_EQ(0u, sql.find("-SQL: " + c.reason)) << sql;
        EXPECT_NE(std::string::npos, sql.find(std::string(" STATEMENT: ") + c.statement)) << sql;
        for (const std::string& value : c.values)
            EXPECT_EQ(std::string::npos, sql.find(value)) << value << " in " << sql;
    }
}

// The reason goes before the next log line, once, unless turned off.
TEST_P(SqlTraceTest, TheReasonIsLoggedOnceUnlessTurnedOff) {
    ASSERT_EQ(0, store_plan_row(personal_row()));
    struct Case {
        const char* name;
        const char* trace;  // the setting; nullptr: not set
        std::size_t lines;  // after the failure and one line of the caller
    } cases[] = {
        {"not set", nullptr, 2},
        {"set to 1", "1", 2},
        {"set to another value", "yes", 2},
        {"set to 0", "0", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::ScopedEnv trace("STAFFOMAT_SQL_TRACE",
                                    c.trace ? std::optional<std::string>(c.trace) : std::nullopt);
        std::remove(g_log_path.c_str());
        ASSERT_EQ(db::RC_UNIQUE, store_plan_row(personal_row()));
        log_writef("-Fehler: Test()->Bdp_Insert() RC: %ld!", static_cast<long>(db::RC_UNIQUE));
        log_write("-Info: the next line");
        EXPECT_EQ(c.lines + 1, log_messages().size());
    }
    // A failure the caller handles without a log line (a key clash tried
    // again) is forgotten when the next statement starts.
    std::remove(g_log_path.c_str());
    ASSERT_EQ(db::RC_UNIQUE, store_plan_row(personal_row()));
    PlanRow found = personal_row();
    ASSERT_EQ(0, read_plan_row(found));
    log_write("-Info: the next line");
    EXPECT_EQ(1u, log_messages().size());
}

// A database another connection holds the write lock of: the write fails
// with the lock named as its reason, not with what the rollback after it
// met, and leaves no transaction open.
TEST_P(SqlTraceTest, ALockedSqliteDatabaseIsNamedAsSuch) {
    if (backend() != db::Backend::sqlite)
        GTEST_SKIP() << "PostgreSQL's locks are tested by lock_timeout in the scenarios";
    exec("PRAGMA busy_timeout=50");
    soci::session other(soci::sqlite3, db_.connect.substr(db_.connect.find("://") + 3));
    other << "BEGIN IMMEDIATE";
    std::remove(g_log_path.c_str());
    const int32_t rc = store_plan_row(personal_row());
    other << "ROLLBACK";
    EXPECT_EQ(db::RC_OTHER, rc);
    log_writef("-Fehler: Test()->Bdp_Insert() RC: %ld!", static_cast<long>(rc));
    const std::vector<std::string> messages = log_messages();
    ASSERT_EQ(2u, messages.size());
    EXPECT_EQ(0u, messages[0].find("-SQL: SQLITE_BUSY: database is locked")) << messages[0];
    EXPECT_FALSE(db::connection()->in_unit());
    EXPECT_EQ(0, store_plan_row(personal_row()));
}

// A write unit: its writes stand together or not at all.
TEST_P(SqlTraceTest, AWriteUnitCommitsAllOrUndoesAll) {
    {
        db::WriteUnit unit;
        ASSERT_EQ(0, unit.begun());
        ASSERT_EQ(0, store_plan_row(personal_row()));
        ASSERT_EQ(0, db_commit());  // leaves the unit open
        EXPECT_EQ(db::RC_UNIQUE, store_plan_row(personal_row()));
        EXPECT_NE(0, unit.commit());
    }
    EXPECT_EQ(0, query_int("select count(*) from Qnd730Bdp"));
    {
        db::WriteUnit unit;
        ASSERT_EQ(0, unit.begun());
        ASSERT_EQ(0, store_plan_row(personal_row()));
        ASSERT_EQ(0, store_plan_row(plan_row("P2", "20250301", "")));
        EXPECT_EQ(0, unit.commit());
    }
    EXPECT_EQ(2, query_int("select count(*) from Qnd730Bdp"));
    {
        db::WriteUnit unit;
        ASSERT_EQ(0, unit.begun());
        ASSERT_EQ(0, delete_group_plan_rows("G1", "20250101", "20251231"));
        // Left without a commit: undone.
    }
    EXPECT_EQ(2, query_int("select count(*) from Qnd730Bdp"));
}

STAFFOMAT_BOTH_BACKENDS(ErrorRowTest);
STAFFOMAT_BOTH_BACKENDS(ErrorDeleteTest);
STAFFOMAT_BOTH_BACKENDS(StatusMappingTest);
STAFFOMAT_BOTH_BACKENDS(FailedWriteTest);
STAFFOMAT_BOTH_BACKENDS(SqlTraceTest);
STAFFOMAT_BOTH_BACKENDS(StatementSetTest);
INSTANTIATE_TEST_SUITE_P(Backends, LostConnectionTest, ::testing::Values(db::Backend::postgresql),
                         test::backend_name);

}  // namespace
}  // namespace staffomat
