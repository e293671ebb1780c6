/*
 * Checks the error table Qnd746Err against a database: how rows are filled from different source
 * records, which old rows a new run removes, and which error number a staffing deviation gets. One
 * error record runs through the writing tests; it carries the header fields and the last running
 * number, and each write advances that number, inserts the row and clears the details. The tests
 * then find the row by its number, so the counter and the table have to be kept in step. Failures
 * are read from a log file in the database's directory.
 */
#include "plan/error_rows.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "db/records.hpp"
#include "db_fixture.hpp"
#include "frame/log.hpp"
#include "frame/run_parameters.hpp"
#include "temp_dir.hpp"

namespace staffomat {
namespace {

// Redirects the global log path to a file of its own for each test and prepares the header that
// the written rows share.
class ErrorRowsDb : public test::DbTest {
  protected:
    void SetUp() override {
        // The base set-up comes first, as the log path below is built from the database's
        // directory.
        test::DbTest::SetUp();
        saved_log_ = g_log_path;
        g_log_path = db_.dir + "/plan.log";
        err_.ErrPlg = "PG1";
        err_.ErrKng = "PLANO";
        // The quote and the semicolon would break a statement that pasted the text in unescaped;
        // the write test expects them back unchanged.
        err_.ErrErf = "planer; 'x' drop";
        err_.ErrJbd = "JOB1";
        err_.ErrJbk = "KENNUNG-1";
    }
    void TearDown() override {
        // The log path is global, so without this later tests would go on logging to this test's
        // file.
        g_log_path = saved_log_;
        test::DbTest::TearDown();
    }

    std::string log_text() const { return test::read_file(db_.dir + "/plan.log"); }

    long long table_rows() { return query_int("select count(*) from Qnd746Err"); }
    // The column text goes into the select as it stands, so an expression of several columns works
    // too.
    std::string field(const std::string& column, int lfn) {
        return query_text("select " + column +
                          " from Qnd746Err where ErrLfn=" + std::to_string(lfn));
    }
    long long number(const std::string& column, int lfn) {
        return query_int("select " + column +
                         " from Qnd746Err where ErrLfn=" + std::to_string(lfn));
    }

    // The running number starts at 0 and is advanced before the insert, so the first row gets
    // number 1.
    ErrorRow err_{};

  private:
    std::string saved_log_;
};

// --- write_error_row ----------------------------------------------------------------------

struct WriteCase {
    const char* name;
    // Wraps the call because each source record type has its own overload of write_error_row.
    std::function<void(ErrorRow&)> write;
    const char* pnr;
    const char* eso;
    const char* esa;
    const char* knz;
    const char* bdt;  // ISO day, "" for none
    int ztv, ztb, fnr;
};

// The argument selects the time frame the error row takes over: 1 gives 480 to 960, 2 gives 420 to
// 1080, and 0 gives 0 and 0.
PersonDay person(int32_t zrm) {
    PersonDay p{};
    p.Pnr = "P0001";
    p.Eso = "E1";
    p.Esa = "A1";
    p.Azt = "AZ7";
    p.Dat = "20240229";
    p.Zrm = zrm;
    p.Kev = 480;
    p.Keb = 960;
    p.Glv = 420;
    p.Glb = 1080;
    // These two differ from the ends of both frames, so a row that took its times from here would
    // fail the comparison.
    p.working_start = 1;
    p.working_end = 2;
    return p;
}

TEST_P(ErrorRowsDb, DetailsComeFromTheSourceRecord) {
    GroupAssignment pgz{};
    pgz.PgzPlg = "PG1";
    pgz.PgzEso = "E1";
    pgz.PgzEsa = "A1";
    PlanRow bdp{};
    bdp.BdpPnr = "P0002";
    bdp.BdpEso = "E2";
    bdp.BdpEsa = "A2";
    bdp.BdpBsz = "FR";
    bdp.BdpBdt = "20251231";
    bdp.BdpSzv = 360;
    bdp.BdpSzb = 600;
    // The plan-data row must report 360 and 600 from BdpSzv and BdpSzb; 1 and 2 here would show up
    // if the wrong pair were read.
    bdp.BdpZtv = 1;
    bdp.BdpZtb = 2;
    StaffingSum bsm{};
    bsm.BsmEso = "E3";
    bsm.BsmEsa = "A3";
    bsm.BsmBsz = "SP";
    bsm.BsmBdt = "20260101";
    bsm.BsmSzv = 1200;
    bsm.BsmSzb = 1440;
    const WriteCase all_cases[] = {
        {"assignment", [&](ErrorRow& e) { write_error_row(pgz, 1101, e); }, "", "E1", "A1", "", "",
         0, 0, 1101},
        {"person, core time", [&](ErrorRow& e) { write_error_row(person(1), 1412, e); }, "P0001",
         "E1", "A1", "AZ7", "2024-02-29", 480, 960, 1412},
        {"person, flexitime", [&](ErrorRow& e) { write_error_row(person(2), 1411, e); }, "P0001",
         "E1", "A1", "AZ7", "2024-02-29", 420, 1080, 1411},
        {"person, no time frame", [&](ErrorRow& e) { write_error_row(person(0), 1402, e); },
         "P0001", "E1", "A1", "AZ7", "2024-02-29", 0, 0, 1402},
        {"plan-data row", [&](ErrorRow& e) { write_error_row(bdp, 1591, e); }, "P0002", "E2", "A2",
         "FR", "2025-12-31", 360, 600, 1591},
        {"staffing sum", [&](ErrorRow& e) { write_error_row(bsm, 1605, e); }, "", "E3", "A3", "SP",
         "2026-01-01", 1200, 1440, 1605},
    };
    // Counts along with the error record: the table is not emptied between cases, so case n writes
    // row n.
    int lfn = 0;
    for (const auto& f : all_cases) {
        SCOPED_TRACE(f.name);
        f.write(err_);
        ++lfn;
        // Stops the test here if no row was added, as the lookups below need a row with this
        // number.
        ASSERT_EQ(table_rows(), lfn);
        EXPECT_EQ(err_.ErrLfn, lfn);
        EXPECT_EQ(field("ErrPnr", lfn), f.pnr);
        EXPECT_EQ(field("ErrEso", lfn), f.eso);
        EXPECT_EQ(field("ErrEsa", lfn), f.esa);
        EXPECT_EQ(field("ErrKnz", lfn), f.knz);
        // A missing day must be stored as null, which an equality never matches; hence the
        // separate condition.
        const std::string bdt =
            std::string(f.bdt).empty() ? "ErrBdt is null" : "ErrBdt='" + std::string(f.bdt) + "'";
        EXPECT_EQ(query_int("select count(*) from Qnd746Err where ErrLfn=" + std::to_string(lfn) +
                            " and " + bdt),
                  1);
        EXPECT_EQ(number("ErrZtv", lfn), f.ztv);
        EXPECT_EQ(number("ErrZtb", lfn), f.ztb);
        EXPECT_EQ(number("ErrFnr", lfn), f.fnr);
        EXPECT_EQ(field("ErrPlg", lfn), "PG1");
        EXPECT_EQ(field("ErrKng", lfn), "PLANO");
        EXPECT_EQ(field("ErrErf", lfn), "planer; 'x' drop");
        EXPECT_EQ(field("ErrJbd", lfn), "JOB1");
        EXPECT_EQ(field("ErrJbk", lfn), "KENNUNG-1");
        // The test sets no ErrDat, so the write has to supply it.
        EXPECT_EQ(query_int("select count(*) from Qnd746Err where ErrDat is null"), 0);
        // The details are gone again, the header stays.
        EXPECT_TRUE(err_.ErrPnr.empty());
        EXPECT_TRUE(err_.ErrEso.empty());
        EXPECT_TRUE(err_.ErrEsa.empty());
        EXPECT_TRUE(err_.ErrKnz.empty());
        EXPECT_TRUE(err_.ErrBdt.empty());
        EXPECT_EQ(err_.ErrZtv, 0);
        EXPECT_EQ(err_.ErrZtb, 0);
        EXPECT_EQ(err_.ErrFnr, 0);
        EXPECT_EQ(err_.ErrPlg, "PG1");
        EXPECT_EQ(err_.ErrJbk, "KENNUNG-1");
    }
}

// From 9998 the next row is stored as 9999 and the counter goes back to 0, so the row after it
// gets 1 and no row is stored under 0.
TEST_P(ErrorRowsDb, RunningNumberStartsAgainAfter9999) {
    GroupAssignment pgz{};
    err_.ErrLfn = 9998;
    write_error_row(pgz, 1101, err_);
    EXPECT_EQ(err_.ErrLfn, 0);
    write_error_row(pgz, 1111, err_);
    EXPECT_EQ(err_.ErrLfn, 1);
    EXPECT_EQ(number("ErrFnr", 9999), 1101);
    EXPECT_EQ(number("ErrFnr", 1), 1111);
}

// A failed insert leaves the record as a successful one does: number advanced, details cleared.
// The next error then carries nothing over from this one.
TEST_P(ErrorRowsDb, FailedInsertIsLoggedAndUsesUpItsNumber) {
    exec("drop table Qnd746Err");
    GroupAssignment pgz{};
    pgz.PgzEso = "E1";
    write_error_row(pgz, 1101, err_);
    EXPECT_EQ(err_.ErrLfn, 1);
    EXPECT_TRUE(err_.ErrEso.empty());
    EXPECT_EQ(err_.ErrFnr, 0);
    // The text ends at the minus sign, so any negative return code matches.
    EXPECT_NE(log_text().find("-Fehler: Err_Write->Err_Insert() RC: -"), std::string::npos)
        << log_text();
}

// --- delete_error_rows --------------------------------------------------------------------

struct DeleteCase {
    const char* name;
    const char* eso;
    const char* esa;
    // 1 stands for plan creation and 2 for optimisation; 3 is a kind for which nothing is removed.
    int kind;
    std::vector<int> kept_rows;  // running numbers of the rows that stay
};

// Plan creation removes rows of both markers, PLANG and PLANO, if they lie in the period, in the
// past or have no day; optimisation removes just PLANO rows. For place E1, plan creation takes 1,
// 2, 8, 16 and 128, which leaves 1023 - 155 = 868. Row 64, without a place, goes only when the
// whole plan group is selected.
TEST_P(ErrorRowsDb, DeletesTheOldRowsOfTheSelection) {
    // Running numbers are powers of two, so that their sum names the rows left.
    const char* row_values[] = {
        "1,'PG1','PLANG','E1','A1','2099-01-15'",    // in the period
        "2,'PG1','PLANO','E1','A1','2099-01-15'",    // optimisation
        "4,'PG1','PLANG','E1','A1','2099-02-15'",    // after the period
        "8,'PG1','PLANG','E1','A1',NULL",            // without day
        "16,'PG1','PLANG','E1','A1','2000-01-01'",   // in the past
        "32,'PG1','PLANG','E2','A1','2099-01-15'",   // another place
        "64,'PG1','PLANG',NULL,NULL,NULL",           // without place and day
        "128,'PG1','PLANG','E1','A2','2099-01-15'",  // another kind
        "256,'PG2','PLANG','E1','A1','2099-01-15'",  // another plan group
        "512,'PG1','PLANO','E2','A1','2000-01-01'",  // optimisation, other place, past
    };
    const DeleteCase all_cases[] = {
        {"plan creation, whole plan group", "", "", 1, {4, 256}},
        {"optimisation, whole plan group", "", "", 2, {1, 4, 8, 16, 32, 64, 128, 256}},
        {"plan creation, one place", "E1", "", 1, {4, 32, 64, 256, 512}},
        {"plan creation, one assignment", "E1", "A1", 1, {4, 32, 64, 128, 256, 512}},
        {"optimisation, one place", "E1", "", 2, {1, 4, 8, 16, 32, 64, 128, 256, 512}},
        {"other kind of run", "", "", 3, {1, 2, 4, 8, 16, 32, 64, 128, 256, 512}},
    };
    for (const auto& f : all_cases) {
        SCOPED_TRACE(f.name);
        // Each case starts from the full set of rows, since the case before has removed some.
        exec("delete from Qnd746Err");
        for (const char* z : row_values)
            exec(std::string("insert into Qnd746Err (ErrLfn,ErrPlg,ErrKng,ErrEso,ErrEsa,ErrBdt) "
                             "values (") +
                 z + ")");
        RunParameters p{};
        // An empty place or kind means no restriction on it.
        p.Eso = f.eso;
        p.Esa = f.esa;
        p.period_begin = "20990110";
        p.period_end = "20990120";

        delete_error_rows(p, "PG1", f.kind);

        // Each set of rows has its own sum, so one comparison finds both a row too many and a row
        // too few.
        long long mask = 0;
        for (const int b : f.kept_rows) mask += b;
        EXPECT_EQ(query_int("select coalesce(sum(ErrLfn),0) from Qnd746Err"), mask);
    }
    EXPECT_EQ(log_text().find("ErrLog_Loeschen"), std::string::npos) << log_text();
}

// The first failed delete is logged with the database's reason and ends the
// removal: the caller keeps the old rows (its write unit undoes the rest).
TEST_P(ErrorRowsDb, FailedDeleteIsLoggedAndEndsTheRemoval) {
    // Without the table, the first delete already fails.
    exec("drop table Qnd746Err");
    RunParameters p{};
    p.period_begin = "20990110";
    p.period_end = "20990120";
    EXPECT_FALSE(delete_error_rows(p, "PG1", 1));
    const std::string log = log_text();
    // -942 is Oracle's code for a table that does not exist; the test expects it from both
    // backends.
    const std::string row = "-Fehler: ErrLog_Loeschen->Err_Delete() RC: -942!";
    const auto first_found = log.find(row);
    ASSERT_NE(first_found, std::string::npos) << log;
    EXPECT_EQ(log.find(row, first_found + 1), std::string::npos) << "one delete is tried\n" << log;
    // The database's reason must come before the error line. If it is absent, find returns npos,
    // the largest value, and the comparison fails as well.
    EXPECT_LT(log.find("-SQL: "), first_found) << log;
}

// --- the deviation rule -------------------------------------------------------------------

struct DeviationCase {
    // ist is the staffed number, htg the whole-day codes and htv and htn the two half-day counts;
    // sol, min and max are the requirement and its limits.
    const char* name;
    int32_t ist, htg, htv, htn;
    int32_t sol, min, max;
    int32_t fnr;  // 0: no error
};

// Codes are taken off the staffed number first: 4 staffed with half-day counts 2 and 1 leave 3,
// while a single half-day code takes nothing off. A result equal to the requirement is no error,
// and nobody left for a requirement is 1601 even where it is also below the minimum. Otherwise it
// is 1602 below the minimum, 1603 from the minimum up to the requirement, 1604 above that up to
// and including the maximum, and 1605 beyond.
TEST_P(ErrorRowsDb, DeviationRule) {
    const DeviationCase all_cases[] = {
        {"exactly staffed", 2, 0, 0, 0, 2, 1, 3, 0},
        {"codes bring it down to the requirement", 3, 1, 1, 0, 2, 1, 3, 0},
        {"half-day codes count in pairs", 4, 0, 2, 1, 3, 1, 5, 0},
        {"nobody left", 1, 1, 0, 0, 1, 1, 1, 1601},
        {"nobody staffed", 0, 0, 0, 0, 2, 1, 3, 1601},
        {"no requirement, nobody", 0, 0, 0, 0, 0, 0, 0, 0},
        {"no requirement, one above a maximum of 0", 1, 0, 0, 0, 0, 0, 0, 1605},
        {"no requirement, one within the maximum", 1, 0, 0, 0, 0, 0, 1, 1604},
        {"below the minimum", 1, 0, 0, 0, 3, 2, 5, 1602},
        {"at the minimum", 2, 0, 0, 0, 3, 2, 5, 1603},
        {"above the requirement within the maximum", 4, 0, 0, 0, 3, 2, 5, 1604},
        {"at the maximum", 5, 0, 0, 0, 3, 2, 5, 1604},
        {"above the maximum", 6, 0, 0, 0, 3, 2, 5, 1605},
        {"whole-day code takes one below the minimum", 2, 1, 0, 0, 3, 2, 5, 1602},
    };
    for (const auto& f : all_cases) {
        SCOPED_TRACE(f.name);
        StaffingSum bsm{};
        bsm.BsmBdt = "20260302";
        bsm.BsmEso = "E1";
        bsm.BsmEsa = "A1";
        bsm.BsmIst = f.ist;
        bsm.BsmHtg = f.htg;
        bsm.BsmHtv = f.htv;
        bsm.BsmHtn = f.htn;
        bsm.BsmSol = f.sol;
        bsm.BsmMin = f.min;
        bsm.BsmMax = f.max;
        // Rows of earlier cases stay in the table, so the growth is compared and not the total.
        const long long before = table_rows();

        EXPECT_EQ(check_sum_deviation(bsm, err_), f.fnr == 0 ? 0 : 1);

        if (f.fnr == 0) {
            EXPECT_EQ(table_rows(), before);
        } else {
            ASSERT_EQ(table_rows(), before + 1);
            // After the call the record holds the number of the row just written.
            EXPECT_EQ(number("ErrFnr", err_.ErrLfn), f.fnr);
        }
    }
}

// --- write_sum_errors ----------------------------------------------------------------------------

struct SelectionCase {
    const char* name;
    const char* eso;
    const char* esa;
    std::vector<std::string> table_rows;  // "day place kind band" in running-number order
};

// The sums are inserted out of order, so the expected sequence by day, place, kind and band start
// must come from the selection itself.
TEST_P(ErrorRowsDb, StaffingSumErrorsOfTheSelectionInOrder) {
    // Each row is under-staffed (nobody for one required) unless marked.
    const char* sums[] = {
        "'2026-03-03','E1','A1',480,0", "'2026-03-02','E2','A1',480,0",
        "'2026-03-02','E1','A2',480,0", "'2026-03-02','E1','A1',720,0",
        "'2026-03-02','E1','A1',480,0",
        "'2026-03-03','E1','A1',720,1",  // exactly staffed
        "'2026-03-01','E1','A1',480,0",  // before the period
        "'2026-03-04','E1','A1',480,0",  // after the period
    };
    for (const char* s : sums)
        exec(std::string("insert into Qnd725Bsm (BsmBdt,BsmEso,BsmEsa,BsmSzv,BsmIst,BsmPlg,BsmAsw,"
                         "BsmSol,BsmMin,BsmMax,BsmHtg,BsmHtv,BsmHtn) values (") +
             s + ",'PG1',1,1,1,1,0,0,0)");
    // Same day, place, kind and start as a row of PG1: if the plan group were not part of the
    // selection, this one would add an extra error.
    exec(
        "insert into Qnd725Bsm (BsmBdt,BsmEso,BsmEsa,BsmSzv,BsmIst,BsmPlg,BsmAsw,BsmSol) "
        "values ('2026-03-02','E1','A1',480,0,'PG2',1,1)");
    const SelectionCase all_cases[] = {
        {"whole plan group",
         "",
         "",
         {"2026-03-02 E1 A1 480", "2026-03-02 E1 A1 720", "2026-03-02 E1 A2 480",
          "2026-03-02 E2 A1 480", "2026-03-03 E1 A1 480"}},
        {"one place",
         "E1",
         "",
         {"2026-03-02 E1 A1 480", "2026-03-02 E1 A1 720", "2026-03-02 E1 A2 480",
          "2026-03-03 E1 A1 480"}},
        {"one assignment",
         "E1",
         "A1",
         {"2026-03-02 E1 A1 480", "2026-03-02 E1 A1 720", "2026-03-03 E1 A1 480"}},
    };
    for (const auto& f : all_cases) {
        SCOPED_TRACE(f.name);
        exec("delete from Qnd746Err");
        // The table has been emptied, so the numbers must begin at 1 again. Without this the
        // second case would start at 6, after the five rows of the first, and the lookups by
        // position would miss.
        err_.ErrLfn = 0;
        RunParameters p{};
        p.Eso = f.eso;
        p.Esa = f.esa;
        p.period_begin = "20260302";
        // Both ends belong to the period: sums of the 2nd and 3rd are reported, those of the 1st
        // and 4th are not.
        p.period_end = "20260303";

        write_sum_errors(p, "PG1", err_);

        ASSERT_EQ(table_rows(), static_cast<long long>(f.table_rows.size()));
        for (std::size_t i = 0; i < f.table_rows.size(); ++i) {
            const int lfn = static_cast<int>(i) + 1;
            // The running number gives the order of writing, so row i + 1 must be the i-th
            // expected entry; ErrZtv holds the band's start.
            EXPECT_EQ(field("ErrBdt || ' ' || ErrEso || ' ' || ErrEsa || ' ' || ErrZtv", lfn),
                      f.table_rows[i]);
            EXPECT_EQ(number("ErrFnr", lfn), 1601);
        }
    }
}

// The TEST_P bodies above run only through an instantiation, which this provides for both database
// backends.
STAFFOMAT_BOTH_BACKENDS(ErrorRowsDb);

}  // namespace
}  // namespace staffomat
