// The error table on both backends: inserting rows and deleting the old rows
// of a plan group before it is planned again.

#include "db/errors.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "db/client.hpp"
#include "db_fixture.hpp"
#include "frame/planparameter.hpp"
#include "frame/zeit.hpp"

namespace staffomat {
namespace {

// Every field differs from the others; the texts carry quotes, semicolons
// and SQL words.
ErrSatz distinct_error() {
    ErrSatz e{};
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
    ASSERT_EQ(0, Err_Insert(distinct_error()));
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
    ErrSatz e = distinct_error();
    e.ErrPnr = "";
    e.ErrKnz = "";
    e.ErrBdt = "";
    e.ErrZtv = 0;
    ASSERT_EQ(0, Err_Insert(e));
    EXPECT_EQ(1, query_int("select count(*) from Qnd746Err where ErrPnr is null"
                           " and ErrKnz is null and ErrBdt is null and ErrZtv = 0"));
}

TEST_P(ErrorRowTest, FailedInsertLeavesNothingAndTheNextOneWorks) {
    ErrSatz bad = distinct_error();
    bad.ErrBdt = "20250230";
    EXPECT_LT(Err_Insert(bad), 0);
    EXPECT_EQ(0, query_int("select count(*) from Qnd746Err"));
    EXPECT_EQ(0, Err_Insert(distinct_error()));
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
        Planparameter p{};
        p.Eso = c.eso;
        p.Esa = c.esa;
        p.Von = "20990101";
        p.Bis = "20990630";
        EXPECT_EQ(c.status, Err_Delete(p, c.plg, c.kng));
        EXPECT_EQ(c.left, left());
    }
}

STAFFOMAT_BOTH_BACKENDS(ErrorRowTest);
STAFFOMAT_BOTH_BACKENDS(ErrorDeleteTest);

}  // namespace
}  // namespace staffomat
