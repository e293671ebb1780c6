/*
 * Checks the database schema that init_schema creates, against expectations written down here and,
 * for most suites, on both SQLite and PostgreSQL. Expected column lists and kinds are compared
 * with what each backend's catalog reports, which is first brought into one common vocabulary.
 * Further suites insert rows to probe widths, keys and date forms, and read the indexes to see
 * whether the listed predicates can use one. The rest covers upgrades of older databases, refused
 * names and connect strings, the parsing of schema files and the exit codes of the command. Names
 * are compared in lower case throughout the catalog checks.
 */
#include "schema_init.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "db/client.hpp"
#include "db/records.hpp"
#include "db_cmd.hpp"
#include "db_fixture.hpp"
#include "temp_dir.hpp"

namespace staffomat::test {
namespace {

using db::Backend;
using tools::SchemaSection;

std::string lower(std::string s) {
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Splits at white space and lowers the words. PostgreSQL folds unquoted names to lower case while
// SQLite keeps the spelling of the CREATE statement, so both sides of a comparison go through
// here. An empty text gives an empty list.
std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(lower(w));
    return out;
}

// Keeps the order of the items, so comparing two such texts also finds a column that is present
// but in another place.
std::string lines(const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items) text += item + "\n";
    return text;
}

// ---------------------------------------------------------------------------
// The expected tables: every column that the planner's statements name, in
// the order of the tables' canonical column lists.

constexpr const char* plan_row_columns =
    "BdpPnr BdpBdt BdpEso BdpEsa BdpBsz BdpSzv BdpSzb BdpJhr BdpMon BdpWoc BdpJwc BdpTag "
    "BdpTtp BdpZtv BdpZtb BdpKst BdpFc1 BdpFc2 BdpFc3 BdpOso BdpOsa BdpOsv BdpOsb BdpOsz "
    "BdpPlg BdpAsw BdpSts BdpFnr BdpSta BdpDat BdpTxt BdpErf BdpAzt BdpId1 BdpId2 BdpId3 "
    "BdpId4 BdpId5 BdpId6 BdpId7 BdpId8 BdpRnd BdpAkt BdpBnr BdpAwp BdpPau BdpBzt BdpOsw "
    "BdpKos";

struct ExpectedTable {
    const char* name;
    // True for a table in QNSYSTEM, which is a schema of its own on PostgreSQL and an attached
    // database on SQLite; false for one in the planning schema.
    bool shared;
    std::string columns;  // empty: only that the table exists
};

// Built once, on the first call, and handed out by reference. Qnd730Bdt reuses the column list of
// Qnd730Bdp behind its own key, so a column added to plan_row_columns is expected in both tables.
const std::vector<ExpectedTable>& expected_tables() {
    static const std::vector<ExpectedTable> tables = {
        {"Qnd133Bak", true, "BakDtm BakJhr BakMon BakTag BakWch BakWtg BakJtg"},
        {"Qnd133Ka2", false, "Ka2Num Ka2Dtm Ka2Ttp Ka2Ptp Ka2Gwt"},
        {"Qnd701Plg", false,
         "PlgPlg PlgTxt PlgKal PlgHzt PlgSta PlgDat PlgErf PlgPdt PlgPlr PlgPgm PlgUsr PlgBeg "
         "PlgFts PlgQu1 PlgAr1 PlgRu1 PlgMe1 PlgAm1 PlgRe1 PlgQu2 PlgAr2 PlgRu2 PlgMe2 PlgAm2 "
         "PlgRe2 PlgQu3 PlgAr3 PlgRu3 PlgMe3 PlgAm3 PlgRe3 PlgOpt PlgOpl PlgOpk"},
        {"Qnd705Eso", false, "EsoEso EsoPlg EsoTxt EsoSta EsoDat EsoErf EsoPdt EsoPlr"},
        {"Qnd712Pgz", false,
         "PgzPlg PgzEso PgzEsa PgzTxt PgzKst PgzAzk PgzRzk PgzSta PgzDat PgzErf PgzPdt PgzPlr"},
        {"Qnd710Pbv", false, "PbvPnr PbvGvo PbvGbi PbvEso PbvEsa PbvZrm PbvAwp PbvSst"},
        {"Qnd711Peo", false, "PeoPnr PeoEso PeoVon PeoBis"},
        {"Qnd716Qzp", false, "QzpPnr QzpQfk QzpVon QzpBis"},
        {"Qnd717Qea", false, "QeaEsa QeaQfk"},
        {"Qnd755Pka", false, "PkaPlg PkaNum PkaDtm PkaTtp PkaGwt"},
        {"Qnd310Bsv", false, "BsvPnr BsvGvo BsvGbi"},
        {"Qnd329Ztg", false, "ZtgPnr ZtgVon ZtgAzt ZtgKst ZtgAgr"},
        {"Qnd140Azv", false, "AzvNum AzvSol AzvGvo AzvGbi AzvKev AzvKeb AzvGlv AzvGlb AzvPsm"},
        {"Qnd162Ers", false, "ErsAgr ErsAzt ErsAze"},
        {"Qnd143Pse", false, "PseNum PseVon PseBis"},
        {"Qnd327Tag", false, "TagPnr TagTag TagTgb TagHtv TagHtn"},
        {"Qnd708Pss", false, "PssKss PssGvo PssGbi PssWrt"},
        {"Qnd720Bss", false,
         "BssPlg BssEso BssEsa BssTtp BssBsz BssVon BssBis BssTxt BssSol BssMin BssMax BssMwt "
         "BssVtg BssAtg BssKgw BssKmw BssAsw"},
        {"Qnd724Bsa", false, "BsaPlg BsaEso BsaEsa BsaTtp BsaVon BsaAsw BsaDtm BsaSol"},
        {"Qnd725Bsm", false,
         "BsmBdt BsmEso BsmEsa BsmBsz BsmSzv BsmSzb BsmJhr BsmMon BsmWoc BsmJwc BsmTag BsmTtp "
         "BsmSol BsmMin BsmMax BsmIst BsmPlg BsmHtg BsmHtv BsmHtn BsmKng BsmFkt BsmAsw BsmSta "
         "BsmDat BsmErf BsmId1 BsmId2 BsmId3 BsmId4 BsmId5 BsmId6 BsmId7 BsmId8 BsmKor BsmKos "
         "BsmKo2 BsmOva BsmOve"},
        {"Qnd730Bdp", false, plan_row_columns},
        {"Qnd730Bdt", false, std::string("BdtKey ") + plan_row_columns},
        {"Qnd735Bdk", false,
         "BdkKey BdkLfd BdkPnr BdkBdt BdkEso BdkEsa BdkSzv BdkSzb BdkBsz BdkJhr BdkMon BdkWoc "
         "BdkJwc BdkTtp BdkTag BdkZtv BdkZtb BdkKst BdkFc1 BdkFc2 BdkFc3 BdkOso BdkOsa BdkOsv "
         "BdkOsb BdkOsz BdkPlg BdkAsw BdkSts BdkFnr BdkSta BdkDat BdkTxt BdkErf BdkAzt BdkId1 "
         "BdkId2 BdkId3 BdkId4 BdkId5 BdkId6 BdkId7 BdkId8 BdkAkt BdkRnd BdkOsw BdkZvo BdkZbi"},
        {"Qnd740Pud", false, ""},
        {"Qnd746Err", false,
         "ErrPlg ErrKng ErrDat ErrLfn ErrPnr ErrEso ErrEsa ErrKnz ErrBdt ErrZtv ErrZtb ErrFnr "
         "ErrErf ErrJbd ErrJbk"},
    };
    return tables;
}

// The columns older databases lack.
const std::set<std::string> newer_columns = {"plgopt", "plgopl", "plgopk", "bsmova", "bsmove"};

// Text columns get the width of the record field they travel in.
#define WIDTH(column, record, field) \
    { #column, "varchar(" + std::to_string(decltype(record::field)::width) + ")" }

// Maps a lower-case column name to its expected "varchar(n)". Taking n from the record type ties
// the schema to the code: widening a record field without its column makes the type test fail.
// Columns whose table has no record here borrow a field that carries the same value, as ErsAgr
// does with PersonDay::Azt.
std::map<std::string, std::string> text_kinds() {
    // WIDTH turns its first argument into the column's name and reads the static width of the
    // field's type, so no record object is needed. If ErrorRow::ErrPlg is 5 wide, the entry is
    // ErrPlg with varchar(5).
    const std::pair<std::string, std::string> widths[] = {
        WIDTH(Ka2Num, PlanGroup, PlgKal),       WIDTH(Ka2Ttp, CalendarDay, Ttp),
        WIDTH(Ka2Ptp, CalendarDay, Ptp),        WIDTH(PlgPlg, PlanGroup, PlgPlg),
        WIDTH(PlgTxt, PlanGroup, PlgTxt),       WIDTH(PlgKal, PlanGroup, PlgKal),
        WIDTH(PlgErf, PlanGroup, PlgErf),       WIDTH(PlgPlr, PlanGroup, PlgPlr),
        WIDTH(PlgPgm, PlanGroup, PlgPgm),       WIDTH(PlgUsr, PlanGroup, PlgUsr),
        WIDTH(EsoEso, Place, EsoEso),           WIDTH(EsoPlg, Place, EsoPlg),
        WIDTH(EsoTxt, Place, EsoTxt),           WIDTH(EsoErf, Place, EsoErf),
        WIDTH(EsoPlr, Place, EsoPlr),           WIDTH(PgzPlg, GroupAssignment, PgzPlg),
        WIDTH(PgzEso, GroupAssignment, PgzEso), WIDTH(PgzEsa, GroupAssignment, PgzEsa),
        WIDTH(PgzTxt, GroupAssignment, PgzTxt), WIDTH(PgzKst, GroupAssignment, PgzKst),
        WIDTH(PgzErf, GroupAssignment, PgzErf), WIDTH(PgzPlr, GroupAssignment, PgzPlr),
        WIDTH(PbvPnr, PersonDay, Pnr),          WIDTH(PbvEso, PersonDay, Eso),
        WIDTH(PbvEsa, PersonDay, Esa),          WIDTH(PbvSst, PersonDay, Sst),
        WIDTH(PeoPnr, PersonDay, Pnr),          WIDTH(PeoEso, PersonDay, Eso),
        WIDTH(QzpPnr, PersonDay, Pnr),          WIDTH(QzpQfk, GroupAssignment, PgzEsa),
        WIDTH(QeaEsa, GroupAssignment, PgzEsa), WIDTH(QeaQfk, GroupAssignment, PgzEsa),
        WIDTH(PkaPlg, PlanGroup, PlgPlg),       WIDTH(PkaNum, PlanGroup, PlgKal),
        WIDTH(PkaTtp, CalendarDay, Ptp),        WIDTH(BsvPnr, PersonDay, Pnr),
        WIDTH(ZtgPnr, PersonDay, Pnr),          WIDTH(ZtgAzt, PersonDay, Azt),
        WIDTH(ZtgKst, PersonDay, Kst),          WIDTH(ZtgAgr, PersonDay, Azt),
        WIDTH(AzvNum, PersonDay, Azt),          WIDTH(AzvPsm, PersonDay, Azt),
        WIDTH(ErsAgr, PersonDay, Azt),          WIDTH(ErsAzt, PersonDay, Azt),
        WIDTH(ErsAze, PersonDay, Azt),          WIDTH(PseNum, PersonDay, Azt),
        WIDTH(TagPnr, PersonDay, Pnr),          WIDTH(TagTgb, DailyMessage, TagTgb),
        WIDTH(TagHtv, DailyMessage, TagHtv),    WIDTH(TagHtn, DailyMessage, TagHtn),
        WIDTH(PssKss, PersonDay, Sst),          WIDTH(BssPlg, Requirement, BssPlg),
        WIDTH(BssEso, Requirement, BssEso),     WIDTH(BssEsa, Requirement, BssEsa),
        WIDTH(BssTtp, Requirement, BssTtp),     WIDTH(BssBsz, Requirement, BssBsz),
        WIDTH(BssTxt, Requirement, BssTxt),     WIDTH(BsaPlg, StaffingSum, BsmPlg),
        WIDTH(BsaEso, StaffingSum, BsmEso),     WIDTH(BsaEsa, StaffingSum, BsmEsa),
        WIDTH(BsaTtp, StaffingSum, BsmTtp),     WIDTH(BsmEso, StaffingSum, BsmEso),
        WIDTH(BsmEsa, StaffingSum, BsmEsa),     WIDTH(BsmBsz, StaffingSum, BsmBsz),
        WIDTH(BsmTtp, StaffingSum, BsmTtp),     WIDTH(BsmPlg, StaffingSum, BsmPlg),
        WIDTH(BsmErf, StaffingSum, BsmErf),     WIDTH(BdpPnr, PlanRow, BdpPnr),
        WIDTH(BdpEso, PlanRow, BdpEso),         WIDTH(BdpEsa, PlanRow, BdpEsa),
        WIDTH(BdpBsz, PlanRow, BdpBsz),         WIDTH(BdpTtp, PlanRow, BdpTtp),
        WIDTH(BdpKst, PlanRow, BdpKst),         WIDTH(BdpFc1, PlanRow, BdpFc1),
        WIDTH(BdpFc2, PlanRow, BdpFc2),         WIDTH(BdpFc3, PlanRow, BdpFc3),
        WIDTH(BdpOso, PlanRow, BdpOso),         WIDTH(BdpOsa, PlanRow, BdpOsa),
        WIDTH(BdpOsz, PlanRow, BdpOsz),         WIDTH(BdpPlg, PlanRow, BdpPlg),
        WIDTH(BdpSts, PlanRow, BdpSts),         WIDTH(BdpTxt, PlanRow, BdpTxt),
        WIDTH(BdpErf, PlanRow, BdpErf),         WIDTH(BdtKey, Proposal, BdkKey),
        WIDTH(BdkKey, Proposal, BdkKey),        WIDTH(BdkPnr, Proposal, BdkPnr),
        WIDTH(BdkEso, Proposal, BdkEso),        WIDTH(BdkEsa, Proposal, BdkEsa),
        WIDTH(BdkBsz, Proposal, BdkBsz),        WIDTH(BdkTtp, Proposal, BdkTtp),
        WIDTH(BdkKst, Proposal, BdkKst),        WIDTH(BdkFc1, Proposal, BdkFc1),
        WIDTH(BdkFc2, Proposal, BdkFc2),        WIDTH(BdkFc3, Proposal, BdkFc3),
        WIDTH(BdkOso, Proposal, BdkOso),        WIDTH(BdkOsa, Proposal, BdkOsa),
        WIDTH(BdkOsz, Proposal, BdkOsz),        WIDTH(BdkPlg, Proposal, BdkPlg),
        WIDTH(BdkSts, Proposal, BdkSts),        WIDTH(BdkTxt, Proposal, BdkTxt),
        WIDTH(BdkErf, Proposal, BdkErf),        WIDTH(BdkZvo, Proposal, BdkZvo),
        WIDTH(BdkZbi, Proposal, BdkZbi),        WIDTH(ErrPlg, ErrorRow, ErrPlg),
        WIDTH(ErrKng, ErrorRow, ErrKng),        WIDTH(ErrPnr, ErrorRow, ErrPnr),
        WIDTH(ErrEso, ErrorRow, ErrEso),        WIDTH(ErrEsa, ErrorRow, ErrEsa),
        WIDTH(ErrKnz, ErrorRow, ErrKnz),        WIDTH(ErrErf, ErrorRow, ErrErf),
        WIDTH(ErrJbd, ErrorRow, ErrJbd),        WIDTH(ErrJbk, ErrorRow, ErrJbk),
    };
    std::map<std::string, std::string> kinds;
    // Keys are lowered because expected_kind is asked with names that words() has already lowered.
    for (const auto& [column, kind] : widths) kinds[lower(column)] = kind;
    return kinds;
}

#undef WIDTH

// The kind every column must have: text widths from the records, dates,
// time stamps, amounts; every other column is a 32-bit integer.
std::string expected_kind(const std::string& column) {
    // Built once by the lambda and then read only. Column names carry a prefix of their table, so
    // the name alone is enough as a key.
    static const std::map<std::string, std::string> kinds = [] {
        auto k = text_kinds();
        for (const auto& c : words("BakDtm Ka2Dtm PbvGvo PbvGbi PeoVon PeoBis QzpVon QzpBis "
                                   "PkaDtm BsvGvo BsvGbi ZtgVon AzvGvo AzvGbi TagTag PssGvo "
                                   "PssGbi BsaDtm BsmBdt BdpBdt BdkBdt ErrBdt"))
            k[c] = "date";
        for (const auto& c : words("PlgDat PlgPdt PlgBeg EsoDat EsoPdt PgzDat PgzPdt BsmDat "
                                   "BdpDat BdkDat ErrDat"))
            k[c] = "stamp";
        for (const auto& c : words("PssWrt BssMwt BsmKos BsmKo2 BdpKos")) k[c] = "double";
        return k;
    }();
    const auto it = kinds.find(column);
    // An unlisted column counts as an integer. A new text, date, stamp or amount column therefore
    // has to be entered in the lists above, or the type test expects the wrong kind.
    return it == kinds.end() ? "integer" : it->second;
}

// ---------------------------------------------------------------------------
// The catalog of both backends, read through the run's session.

class SchemaCatalogTest : public DbTest {
  protected:
    bool sqlite() const { return backend() == Backend::sqlite; }

    // Both backends accept the same spelling, since the dot separates schema and table on
    // PostgreSQL and attached database and table on SQLite.
    std::string qualified(const ExpectedTable& t) const {
        return t.shared ? std::string("QNSYSTEM.") + t.name : t.name;
    }

    // PostgreSQL: the schema a table lives in; SQLite: the attached database.
    std::string pg_schema(const ExpectedTable& t) const {
        // The result is an SQL expression and not a bare name: the quotes belong to the literal,
        // and current_schema() is evaluated by the server. The literal is lower case because the
        // server folds unquoted names.
        return t.shared ? "'qnsystem'" : "current_schema()";
    }
    std::string sqlite_db(const ExpectedTable& t) const {
        return t.shared ? "'QNSYSTEM'" : "'main'";
    }

    // Reads the column names in table order. The query packs them into one text value, which
    // words() splits again. An aggregate over no rows is null, so coalesce turns an unknown table
    // into an empty list, and the comparison then shows all its columns as absent.
    std::vector<std::string> columns_of(const ExpectedTable& t) {
        const std::string sql =
            sqlite() ? "select coalesce(group_concat(name, ' '), '') from (select name from "
                       "pragma_table_info('" +
                           std::string(t.name) + "', " + sqlite_db(t) + ") order by cid)"
                     : "select coalesce(string_agg(column_name, ' ' order by ordinal_position), "
                       "'') from information_schema.columns where table_schema = " +
                           pg_schema(t) + " and table_name = lower('" + t.name + "')";
        return words(query_text(sql));
    }

    // Both branches answer in the words of expected_kind: varchar(n), date, stamp, integer or
    // double. Anything else they return matches no expectation and fails the test with a readable
    // value.
    std::string kind_of(const ExpectedTable& t, const std::string& column) {
        return sqlite() ? sqlite_kind(t, column) : pg_kind(t, column);
    }

    // Joins type, length and time precision with colons, with empty parts for nulls, so one text
    // comparison covers all three. The column must already be in lower case, since it is compared
    // with the catalog as it stands.
    std::string pg_kind(const ExpectedTable& t, const std::string& column) {
        const std::string type = query_text(
            "select data_type || ':' || coalesce(character_maximum_length::text, '') || ':' || "
            "coalesce(datetime_precision::text, '') from information_schema.columns where "
            "table_schema = " +
            pg_schema(t) + " and table_name = lower('" + t.name + "') and column_name = '" +
            column + "'");
        // The prefix has 18 characters, and the last colon is cut off too. "character varying:8:"
        // has 20, so one character from position 18 is taken and the result is varchar(8). A
        // column without a limit gives "varchar()", which no expectation matches.
        if (type.rfind("character varying:", 0) == 0)
            return "varchar(" + type.substr(18, type.size() - 19) + ")";
        if (type == "date::0") return "date";
        // Precision 0 means whole seconds. A plain timestamp column reports 6 and falls through to
        // the raw text, so it does not pass as a stamp.
        if (type == "timestamp without time zone::0") return "stamp";
        if (type == "integer::") return "integer";
        if (type == "double precision::") return "double";
        // The raw catalog text is returned so that the failure message shows what the server
        // really has.
        return type;
    }

    // SQLite keeps dates and time stamps as text; their CHECK says which.
    std::string sqlite_kind(const ExpectedTable& t, const std::string& column) {
        // The declared type is what counts here. SQLite does not enforce a length in it, so
        // varchar(5) is merely compared as text; TextLongerThanItsColumnIsRefused checks that the
        // width takes effect.
        const std::string type =
            lower(query_text("select type from pragma_table_info('" + std::string(t.name) + "', " +
                             sqlite_db(t) + ") where lower(name) = '" + column + "'"));
        if (type == "real") return "double";
        if (type != "text") return type;
        // sqlite_master keeps the CREATE statement as text, checks included. Its table name is
        // compared with case, so t.name has to be spelled as in the schema file. The statement is
        // lowered to match the lower-case column name and the word glob.
        const std::string ddl =
            lower(query_text("select sql from " + std::string(t.shared ? "QNSYSTEM." : "") +
                             "sqlite_master where name = '" + t.name + "'"));
        // The closing quote is part of the pattern. It comes right after the day here, where the
        // stamp pattern goes on with a blank, so a stamp column is not taken for a date whichever
        // is looked for first.
        const std::string date_glob = "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'";
        const std::string stamp_glob =
            "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'";
        if (ddl.find(column + " glob " + date_glob) != std::string::npos) return "date";
        if (ddl.find(column + " glob " + stamp_glob) != std::string::npos) return "stamp";
        // A text column without one of these checks would take dates in any form. This answer
        // matches no expected kind, so such a column fails.
        return "text without a date check";
    }

    // Compares each expected table with the catalog, columns and order included. With legacy set,
    // the newer columns are taken out of the expectation first, so a column that should not be
    // there yet fails as well.
    void expect_every_table(bool legacy) {
        for (const auto& t : expected_tables()) {
            SCOPED_TRACE(t.name);
            // Reachable under the name the statements use.
            EXPECT_NO_THROW(query_int("select count(*) from " + qualified(t)));
            if (t.columns.empty()) continue;
            std::vector<std::string> expected = words(t.columns);
            // count() gives 0 or 1, which serves as the condition. Both sides are lower case, and
            // erase_if keeps the order of the remaining columns.
            if (legacy) std::erase_if(expected, [](auto& c) { return newer_columns.count(c); });
            // One column a line, so that a failure shows the difference.
            EXPECT_EQ(lines(columns_of(t)), lines(expected));
        }
    }
};

TEST_P(SchemaCatalogTest, EveryTableHasTheColumnsTheStatementsName) {
    expect_every_table(false);
}

TEST_P(SchemaCatalogTest, EveryColumnHasTheTypeItsRecordFieldImplies) {
    for (const auto& t : expected_tables()) {
        // A table listed without columns gives no words, so it is passed over here without a
        // special case.
        for (const auto& column : words(t.columns)) {
            SCOPED_TRACE(std::string(t.name) + "." + column);
            EXPECT_EQ(kind_of(t, column), expected_kind(column));
        }
    }
}

// One row goes into the planning schema and one into the shared one, because init works on both
// and could lose rows in either.
TEST_P(SchemaCatalogTest, RunningInitAgainKeepsTablesAndRows) {
    exec("insert into Qnd701Plg (PlgPlg, PlgOpt) values ('PG1', 1)");
    exec("insert into QNSYSTEM.Qnd133Bak (BakDtm, BakJhr) values ('2024-02-29', 2024)");
    std::string error;
    ASSERT_EQ(tools::init_schema(db_.connect, db_.schema, false, error), 0) << error;
    EXPECT_EQ(query_int("select PlgOpt from Qnd701Plg where PlgPlg = 'PG1'"), 1);
    EXPECT_EQ(query_int("select count(*) from QNSYSTEM.Qnd133Bak"), 1);
    expect_every_table(false);
}

// The release before PlgOpk: only that column is missing, and only it is added.
TEST_P(SchemaCatalogTest, InitAddsOnlyTheMissingNewerColumn) {
    exec("alter table Qnd701Plg drop column PlgOpk");
    exec("insert into Qnd701Plg (PlgPlg, PlgOpt, PlgOpl) values ('PG1', 1, 3)");
    std::string error;
    std::vector<std::string> added;
    ASSERT_EQ(tools::init_schema(db_.connect, db_.schema, false, error, &added), 0) << error;
    EXPECT_EQ(added, std::vector<std::string>{"Qnd701Plg.PlgOpk"});
    // One number checks both values: 1 * 10 + 3 is 13. A column that had been dropped and added
    // again would hold null and not give that result.
    EXPECT_EQ(query_int("select PlgOpt * 10 + PlgOpl from Qnd701Plg"), 13);
    // The order is compared too. ALTER TABLE appends a column at the end, so this holds because
    // PlgOpk is the last column of its table; a newer column placed further up in the schema file
    // would break it.
    expect_every_table(false);
}

STAFFOMAT_BOTH_BACKENDS(SchemaCatalogTest);

// Takes over the catalog helpers, but not the tests of the base suite, as GoogleTest registers
// those under the base name only.
class LegacySchemaTest : public SchemaCatalogTest {
  protected:
    // Makes the fixture set up the database in its older form, without the newer columns.
    bool legacy() const override { return true; }
};

TEST_P(LegacySchemaTest, LacksExactlyTheNewerColumns) {
    expect_every_table(true);
}

// db init brings an older database up to date: the newer columns are added
// (and named), rows stay, and a second run adds nothing. With --legacy it
// stays as old as it is.
TEST_P(LegacySchemaTest, InitWithoutLegacyAddsTheNewerColumns) {
    exec("insert into Qnd701Plg (PlgPlg, PlgTxt) values ('PG1', 'kept')");
    std::string error;
    std::vector<std::string> added;
    // With the legacy flag, init leaves the older form alone, so nothing may be reported as added.
    ASSERT_EQ(tools::init_schema(db_.connect, db_.schema, true, error, &added), 0) << error;
    EXPECT_TRUE(added.empty());
    expect_every_table(true);

    ASSERT_EQ(tools::init_schema(db_.connect, db_.schema, false, error, &added), 0) << error;
    // The names come as table and column in the spelling and order of the schema file. Within a
    // table that order matters: the columns are appended one after another, and expect_every_table
    // compares their positions.
    EXPECT_EQ(added,
              (std::vector<std::string>{"Qnd701Plg.PlgOpt", "Qnd701Plg.PlgOpl", "Qnd701Plg.PlgOpk",
                                        "Qnd725Bsm.BsmOva", "Qnd725Bsm.BsmOve"}));
    expect_every_table(false);
    EXPECT_EQ(query_text("select PlgTxt from Qnd701Plg where PlgPlg = 'PG1'"), "kept");
    // A row from before the upgrade gets null in an added column and no default, so readers of
    // PlgOpk have to expect null.
    EXPECT_EQ(query_int("select count(*) from Qnd701Plg where PlgOpk is null"), 1);

    // Emptied so that the last check cannot see the five names reported by the run before.
    added.clear();
    ASSERT_EQ(tools::init_schema(db_.connect, db_.schema, false, error, &added), 0) << error;
    EXPECT_TRUE(added.empty());
}

STAFFOMAT_BOTH_BACKENDS(LegacySchemaTest);

// ---------------------------------------------------------------------------
// Constraints: what a server refuses, SQLite must refuse too.

class SchemaConstraintTest : public DbTest {};

// Fills each column exactly to its width and then adds one character. ErrPlg takes five x or five
// ä, which are ten bytes, and refuses the sixth; a limit that counted bytes would already refuse
// the third ä.
TEST_P(SchemaConstraintTest, TextLongerThanItsColumnIsRefused) {
    struct Case {
        const char* column;
        std::size_t width;
    } cases[] = {{"ErrPlg", 5},  {"ErrPnr", 8},  {"ErrKnz", 5},
                 {"ErrErf", 50}, {"ErrJbd", 14}, {"ErrJbk", 32}};
    // Widths count characters: as many umlauts fit, of twice as many bytes.
    for (const std::string character : {"x", "ä"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.column) + " of " + character);
            std::string fits;
            for (std::size_t i = 0; i < c.width; ++i) fits += character;
            const std::string insert =
                std::string("insert into Qnd746Err (") + c.column + ") values ('";
            EXPECT_NO_THROW(exec(insert + fits + "')"));
            EXPECT_ANY_THROW(exec(insert + fits + character + "')"));
        }
    }
    // Two characters times six columns give twelve accepted rows. More would mean that an overlong
    // text got in, perhaps cut to fit.
    EXPECT_EQ(query_int("select count(*) from Qnd746Err"), 12);
}

// Each case inserts a first row and then a second that differs in one chosen point or not at all.
// The first rows use keys of their own, such as the persons P, Q, R and S, so that no case
// collides with the rows of an earlier one.
TEST_P(SchemaConstraintTest, RowKeysAreUnique) {
    const std::string bdp =
        "insert into Qnd730Bdp (BdpPlg, BdpEso, BdpEsa, BdpPnr, BdpBdt, BdpSzv, BdpAsw, BdpAkt) "
        "values ";
    const std::string bsm =
        "insert into Qnd725Bsm (BsmPlg, BsmEso, BsmEsa, BsmBdt, BsmSzv, BsmAsw, BsmTtp) values ";
    const std::string bdk = "insert into Qnd735Bdk (BdkKey, BdkLfd, BdkPnr) values ";
    const std::string err = "insert into Qnd746Err (ErrPlg, ErrKng, ErrLfn) values ";
    struct Case {
        const char* name;
        std::string first;
        std::string second;
        // True where the second row has another key or the table has none. BdpAkt belongs to the
        // key, so a copy with 9999 fits beside 480. BsmTtp does not, so the day type SA collides
        // with WT. The case with NULL matters because SQLite lets nulls into most primary keys
        // unless the column is also NOT NULL.
        bool second_accepted;
    } cases[] = {
        {"plan data: same key", bdp + "('G','E','A','P','2024-01-01',480,1,480)",
         bdp + "('G','E','A','P','2024-01-01',480,1,480)", false},
        {"plan data: inactive copy beside the active row",
         bdp + "('G','E','A','Q','2024-01-01',480,1,480)",
         bdp + "('G','E','A','Q','2024-01-01',480,1,9999)", true},
        {"plan data: another band", bdp + "('G','E','A','R','2024-01-01',480,1,480)",
         bdp + "('G','E','A','R','2024-01-01',540,1,540)", true},
        {"plan data: key column NULL", bdp + "('G','E','A','S','2024-01-01',480,1,480)",
         bdp + "('G','E','A','S','2024-01-01',480,1,NULL)", false},
        {"staffing sum: same band and day, other day type",
         bsm + "('G','E','A','2024-01-01',480,1,'WT')",
         bsm + "('G','E','A','2024-01-01',480,1,'SA')", false},
        {"staffing sum: other staffing type", bsm + "('G','E','A','2024-01-02',480,1,'WT')",
         bsm + "('G','E','A','2024-01-02',480,2,'WT')", true},
        {"proposal: same key and line", bdk + "('OPTVS1',1,'P')", bdk + "('OPTVS1',1,'Q')", false},
        {"proposal: next line", bdk + "('OPTVS2',1,'P')", bdk + "('OPTVS2',2,'P')", true},
        {"error rows have no key", err + "('G','PLANG',1)", err + "('G','PLANG',1)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stops the test if the first row fails. Without that row, the outcome of the second would
        // say nothing about the key.
        ASSERT_NO_THROW(exec(c.first));
        if (c.second_accepted) {
            EXPECT_NO_THROW(exec(c.second));
        } else {
            EXPECT_ANY_THROW(exec(c.second));
        }
    }
}

STAFFOMAT_BOTH_BACKENDS(SchemaConstraintTest);

// SQLite stores dates as text; a value in another form would compare wrongly,
// so the table refuses it (a server refuses what is no date at all).
class SqliteDateFormTest : public DbTest {};

// Text compares character by character, so "20240229" would sort after "2024-12-31", because 0
// comes after the hyphen at the fifth place. ErrBdt takes a day without a time and ErrDat needs
// both, so a value of the one form is refused by the other column.
TEST_P(SqliteDateFormTest, DatesAndTimeStampsOnlyInIsoForm) {
    struct Case {
        const char* column;
        const char* value;
        bool accepted;
    } cases[] = {
        {"ErrBdt", "2024-02-29", true},           {"ErrBdt", "20240229", false},
        {"ErrBdt", "2024-02-29 10:00:00", false}, {"ErrDat", "2024-02-29 10:00:00", true},
        {"ErrDat", "2024-02-29", false},          {"ErrDat", "20240229100000", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " = " + c.value);
        const std::string insert =
            std::string("insert into Qnd746Err (") + c.column + ") values ('" + c.value + "')";
        if (c.accepted) {
            EXPECT_NO_THROW(exec(insert));
        } else {
            EXPECT_ANY_THROW(exec(insert));
        }
    }
}

// Registered for SQLite alone, since PostgreSQL reads "20240229" as a valid date and the refusals
// would not hold there.
INSTANTIATE_TEST_SUITE_P(Backends, SqliteDateFormTest, ::testing::Values(Backend::sqlite),
                         backend_name);

// ---------------------------------------------------------------------------
// Indexes: every cursor, count and delete predicate on a table that grows
// can be answered by an index whose leading columns are its equality columns
// (in any order), followed by its range column if it has one.

class SchemaIndexTest : public DbTest {
  protected:
    using Index = std::vector<std::string>;

    // Returns the column list of each index, in lower case. The query gives one row per index
    // column, sorted by index name and position, so appending rebuilds the order inside each
    // index. The names serve only for grouping and are dropped, as the tests ask for columns and
    // not for names.
    std::vector<Index> indexes_of(const std::string& table, bool shared) {
        std::map<std::string, Index> by_name;
        soci::session& sql = db::connection()->sql();
        std::string index;
        std::string column;
        // The two variables are bound before the statement runs, and each fetch() writes the next
        // row into them. They therefore have to outlive the statement.
        soci::statement st =
            (sql.prepare << index_query(table, shared), soci::into(index), soci::into(column));
        // Without an argument, execute() fetches no row, so the loop that follows also gets the
        // first one.
        st.execute();
        while (st.fetch()) by_name[index].push_back(lower(column));
        std::vector<Index> out;
        for (auto& [name, columns] : by_name) out.push_back(columns);
        return out;
    }

    std::string index_query(const std::string& table, bool shared) const {
        if (backend() == Backend::sqlite) {
            const std::string db = shared ? "'QNSYSTEM'" : "'main'";
            return "select il.name, ii.name from pragma_index_list('" + table + "', " + db +
                   ") il, pragma_index_info(il.name, " + db + ") ii order by il.name, ii.seqno";
        }
        // indkey holds the column numbers in index order. Unnesting it with ordinality keeps that
        // position, which a plain join with pg_attribute would lose. Primary keys appear in
        // pg_index as well, so they count as indexes here.
        return "select i.relname, a.attname from pg_index x "
               "join pg_class t on t.oid = x.indrelid "
               "join pg_namespace n on n.oid = t.relnamespace "
               "join pg_class i on i.oid = x.indexrelid "
               "cross join lateral unnest(x.indkey) with ordinality k(attnum, ord) "
               "join pg_attribute a on a.attrelid = t.oid and a.attnum = k.attnum "
               "where n.nspname = " +
               std::string(shared ? "'qnsystem'" : "current_schema()") +
               " and t.relname = lower('" + table + "') order by i.relname, k.ord";
    }
};

// Tells whether an index can answer a predicate. With equality on bdpplg and a range on bdpbdt, an
// index that starts bdpplg, bdpbdt serves; one that starts bdpplg, bdpeso does not, because the
// range column has to follow the equality columns directly.
bool serves(const std::vector<std::string>& index, const std::vector<std::string>& equal,
            const std::string& range) {
    // Has to come first: the iterator sum and index[equal.size()] below would otherwise run past
    // the end of a short index.
    if (index.size() < equal.size() + (range.empty() ? 0 : 1)) return false;
    std::vector<std::string> lead(index.begin(), index.begin() + equal.size());
    std::vector<std::string> wanted = equal;
    // Both lists are sorted because the order among equality columns does not matter to a search.
    // These are copies, so index keeps its real order for the range check.
    std::sort(lead.begin(), lead.end());
    std::sort(wanted.begin(), wanted.end());
    return lead == wanted && (range.empty() || index[equal.size()] == range);
}

// One index may serve several cases. On the server the plan-row key starts with BdpPlg, BdpBdt,
// BdpEso, BdpEsa, BdpSzv, BdpAsw, so it answers the plan group with a day or a period and also the
// full band. A new statement with another predicate on these tables belongs in this list.
TEST_P(SchemaIndexTest, EveryPredicateHasAnIndex) {
    struct Case {
        const char* name;
        const char* table;
        const char* equal;
        // The column compared by a range, or empty if the predicate has equalities only.
        const char* range;
    } cases[] = {
        {"plan data of a person-day", "Qnd730Bdp", "BdpPnr BdpBdt", ""},
        {"plan data of a person around a day", "Qnd730Bdp", "BdpPnr", "BdpBdt"},
        {"plan data of a plan group in a period", "Qnd730Bdp", "BdpPlg", "BdpBdt"},
        {"plan data of a place in a period", "Qnd730Bdp", "BdpPlg", "BdpBdt"},
        {"plan data of a plan group and day", "Qnd730Bdp", "BdpPlg BdpBdt", ""},
        {"plan data of a band", "Qnd730Bdp", "BdpPlg BdpEso BdpEsa BdpBdt BdpSzv BdpAsw", ""},
        {"plan-data row key", "Qnd730Bdp",
         "BdpPlg BdpEso BdpEsa BdpPnr BdpBdt BdpSzv BdpAsw BdpAkt", ""},
        {"staffing sums of a plan group and day", "Qnd725Bsm", "BsmPlg BsmBdt", ""},
        {"staffing sums of a plan group in a period", "Qnd725Bsm", "BsmPlg", "BsmBdt"},
        {"staffing sums of a place and kind in a period", "Qnd725Bsm", "BsmPlg BsmEso BsmEsa",
         "BsmBdt"},
        {"staffing-sum row key", "Qnd725Bsm", "BsmPlg BsmEso BsmEsa BsmBdt BsmSzv BsmAsw", ""},
        {"proposals of a person and band", "Qnd735Bdk", "BdkPnr BdkEso BdkEsa BdkBdt BdkSzv", ""},
        {"proposals leaving a band", "Qnd735Bdk", "BdkEso BdkEsa BdkBdt BdkSzv BdkAsw", ""},
        {"proposals entering a band", "Qnd735Bdk", "BdkOso BdkOsa BdkBdt BdkOsv BdkOsw", ""},
        {"proposals of a plan group in a period", "Qnd735Bdk", "BdkPlg", "BdkBdt"},
        {"proposal lines of a key", "Qnd735Bdk", "BdkKey", ""},
        {"error rows of a plan group and kind of run", "Qnd746Err", "ErrPlg ErrKng", ""},
        {"working-time days of a person", "Qnd329Ztg", "ZtgPnr", "ZtgVon"},
        {"working-time days of a day", "Qnd329Ztg", "ZtgVon", ""},
        {"daily messages of a person", "Qnd327Tag", "TagPnr", "TagTag"},
        {"person assignments of a place and kind", "Qnd710Pbv", "PbvEso PbvEsa", ""},
        {"person assignments of a person", "Qnd710Pbv", "PbvPnr", ""},
        {"places of a person", "Qnd711Peo", "PeoPnr", ""},
        {"requirements of a day type", "Qnd720Bss", "BssPlg BssEso BssEsa BssTtp", ""},
        {"day-specific requirement", "Qnd724Bsa",
         "BsaPlg BsaEso BsaEsa BsaTtp BsaVon BsaAsw BsaDtm", ""},
        {"calendar day types", "Qnd133Ka2", "Ka2Num Ka2Dtm", ""},
        {"own calendar of a plan group", "Qnd755Pka", "PkaPlg PkaNum PkaDtm", ""},
        {"employments of a person", "Qnd310Bsv", "BsvPnr", ""},
        {"qualifications of a person", "Qnd716Qzp", "QzpPnr QzpQfk", ""},
        {"cost rates of a key", "Qnd708Pss", "PssKss", ""},
        {"breaks of a model", "Qnd143Pse", "PseNum", ""},
        {"replacement models", "Qnd162Ers", "ErsAgr ErsAzt", ""},
        {"working-time models", "Qnd140Azv", "AzvNum", ""},
        {"plan-group assignments of a plan group", "Qnd712Pgz", "PgzPlg", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto indexes = indexes_of(c.table, false);
        const auto equal = words(c.equal);
        const std::string range = lower(c.range);
        EXPECT_TRUE(std::any_of(indexes.begin(), indexes.end(),
                                [&](const auto& ix) { return serves(ix, equal, range); }));
    }
    // Checked apart from the list because this table is in the shared schema, while the loop looks
    // in the planning schema.
    const auto calendar = indexes_of("Qnd133Bak", true);
    EXPECT_TRUE(std::any_of(calendar.begin(), calendar.end(),
                            [](const auto& ix) { return serves(ix, {"bakdtm"}, ""); }));
}

// The server's key of the plan rows leads with the plan group and the day;
// a database made with the older order gets it from init, rows and all.
TEST_P(SchemaIndexTest, InitPutsAnOlderPlanRowKeyInTheNewOrder) {
    // SQLite cannot replace a primary key with ALTER TABLE, so the older state could not be set up
    // there.
    if (backend() == Backend::sqlite) GTEST_SKIP() << "SQLite keeps its key order";
    // The same eight columns in both lists. Uniqueness is unchanged; what differs is which
    // searches the leading columns can serve.
    const Index older = {"bdpplg", "bdpeso", "bdpesa", "bdppnr",
                         "bdpbdt", "bdpszv", "bdpasw", "bdpakt"};
    const Index newer = {"bdpplg", "bdpbdt", "bdpeso", "bdpesa",
                         "bdpszv", "bdpasw", "bdppnr", "bdpakt"};
    // Rebuilds the older state by hand. The constraint is dropped under the name PostgreSQL gives
    // a primary key by default, the table's name in lower case with _pkey.
    exec(
        "alter table Qnd730Bdp drop constraint qnd730bdp_pkey, add primary key "
        "(BdpPlg, BdpEso, BdpEsa, BdpPnr, BdpBdt, BdpSzv, BdpAsw, BdpAkt)");
    // Part of the older state as well. The count of two indexes after init shows that this one has
    // been removed.
    exec("create index ix_bdp_band on Qnd730Bdp (BdpPlg, BdpEso, BdpEsa, BdpBdt, BdpSzv)");
    exec(
        "insert into Qnd730Bdp (BdpPnr, BdpBdt, BdpEso, BdpEsa, BdpSzv, BdpPlg, BdpAsw, "
        "BdpAkt) values ('P1', '2026-12-20', 'E1', 'A1', 360, 'PG1', 1, 360)");
    const auto has = [](const std::vector<Index>& all, const Index& ix) {
        return std::find(all.begin(), all.end(), ix) != all.end();
    };
    // Makes sure the older key is really in place; otherwise the later checks could pass without
    // init having changed anything.
    ASSERT_TRUE(has(indexes_of("Qnd730Bdp", false), older));
    std::string error;
    ASSERT_EQ(tools::init_schema(db_.connect, db_.schema, false, error), 0) << error;
    const auto after = indexes_of("Qnd730Bdp", false);
    EXPECT_EQ(after.size(), 2U);  // the key and the person's index
    EXPECT_TRUE(has(after, newer));
    EXPECT_EQ(query_int("select count(*) from Qnd730Bdp where BdpPnr = 'P1'"), 1);
}

STAFFOMAT_BOTH_BACKENDS(SchemaIndexTest);

// ---------------------------------------------------------------------------
// Names and connect strings that must be refused before anything is opened.

const char* const bad_schema_names[] = {
    "",        "plan ung", "plan'x",     "plan;drop",
    "plan\"x", "plan-1",   "p\xc3\xa4n", "a23456789012345678901",
};

// Not derived from DbTest: these tests call init_schema themselves with names of their own and
// look at the state before and after, so they must not start with a prepared schema.
class SchemaNameTest : public ::testing::TestWithParam<Backend> {};

// Looks for traces after each refusal. On SQLite opening the database would create a file, so the
// folder has to stay empty; on PostgreSQL the number of schemas has to stay the same. The last bad
// name has 21 characters, one more than the longest accepted in NamesAtTheLimitsAreTaken.
TEST_P(SchemaNameTest, BadNameIsRefusedBeforeAnyStatement) {
    TempDir dir;
    const std::string sqlite_connect = "sqlite3://db=" + (dir / "plan.db").string();
    TestDatabase pg;
    if (GetParam() == Backend::postgresql) pg = TestDatabase::create(Backend::postgresql);
    const std::string connect = GetParam() == Backend::sqlite ? sqlite_connect : pg.connect;
    // Opens a session of its own for each count. SQLite has no such catalog, so it answers 0 both
    // times and the check of the folder decides.
    const auto schemas = [&] {
        if (GetParam() == Backend::sqlite) return 0LL;
        long long n = 0;
        *tools::open_session(connect) << "select count(*) from pg_namespace", soci::into(n);
        return n;
    };
    const long long before = schemas();
    for (const char* name : bad_schema_names) {
        SCOPED_TRACE(std::string("schema '") + name + "'");
        std::string error;
        EXPECT_EQ(tools::init_schema(connect, name, false, error), db::RC_BAD_SCHEMA);
        EXPECT_NE(error.find("refused"), std::string::npos) << error;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    // The loop and these checks use EXPECT, so a failure does not return early and the database is
    // still dropped below.
    EXPECT_EQ(schemas(), before);
    pg.drop();
}

TEST_P(SchemaNameTest, NamesAtTheLimitsAreTaken) {
    TempDir dir;
    TestDatabase pg;
    if (GetParam() == Backend::postgresql) pg = TestDatabase::create(Backend::postgresql);
    const std::string connect =
        GetParam() == Backend::sqlite ? "sqlite3://db=" + (dir / "plan.db").string() : pg.connect;
    // The shortest name, one with the special characters $, # and _, and one of 20 characters, the
    // upper limit. All three go into the same database one after another, so init also has to cope
    // with what the previous name left.
    for (const char* name : {"A", "Plan$#_9", "a2345678901234567890"}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_EQ(tools::init_schema(connect, name, false, error), 0) << error;
    }
    // The server holds one schema per name, in lower case: Plan$#_9 is found as plan$#_9.
    if (GetParam() == Backend::postgresql) {
        long long n = 0;
        *tools::open_session(connect)
            << "select count(*) from pg_namespace where nspname in ('a', 'plan$#_9', "
               "'a2345678901234567890')",
            soci::into(n);
        EXPECT_EQ(n, 3);
    }
    pg.drop();
}

STAFFOMAT_BOTH_BACKENDS(SchemaNameTest);

// Covers an empty text, a path without a backend, an unknown backend, SQLite without a usable
// file, and a folder that cannot be made. All give the same return code and some message.
TEST(SchemaInitConnect, UnusableConnectStringsAreRefused) {
    TempDir dir;
    const std::string cases[] = {
        "",
        (dir / "plan.db").string(),
        "mysql://db=" + (dir / "plan.db").string(),
        "sqlite3://",
        "sqlite3://db=:memory:",
        "sqlite3://timeout=5",
        "sqlite3://db=" + (dir / "a-file" / "plan.db").string(),
    };
    // A regular file takes the place of the folder that the last case needs, so creating a-file as
    // a folder must fail. It has to be written before the loop runs.
    write_file(dir / "a-file", "not a folder");
    for (const auto& connect : cases) {
        SCOPED_TRACE(connect);
        std::string error;
        EXPECT_EQ(tools::init_schema(connect, "planung", false, error), db::RC_BAD_CONNECT);
        EXPECT_FALSE(error.empty());
    }
}

TEST(SchemaInitConnect, SqliteFileAndFolderComeFromTheConnectString) {
    struct Case {
        const char* params;
        const char* file;
    } cases[] = {
        {"db=/data/plan.db", "/data/plan.db"},
        {"dbname=/data/plan.db timeout=5", "/data/plan.db"},
        {"timeout=5 db=/data/plan.db", "/data/plan.db"},
        {"db=\"/my data/plan.db\" timeout=5", "/my data/plan.db"},
        {"/data/plan.db", "/data/plan.db"},
        {"timeout=5", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        EXPECT_EQ(tools::sqlite_db_file(c.params), c.file);
    }
}

TEST(SchemaInitConnect, SqliteCreatesBothFilesInAFolderWithBlanks) {
    TempDir dir;
    // Neither level exists yet, so init has to create both. The blank in the first one makes the
    // quotes in the connect string necessary, as it would otherwise end the value after "my".
    const auto folder = dir / "my plans" / "2024";
    std::string error;
    ASSERT_EQ(tools::init_schema("sqlite3://db=\"" + (folder / "plan.db").string() + "\"",
                                 "PLANUNG", false, error),
              0)
        << error;
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "plan.db"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "qnsystem.db"));
    // Opens the shared file by itself. That shows the table really lies in qnsystem.db and was not
    // created in plan.db, which a query through the joint session could not tell as plainly.
    long long shared_tables = 0;
    *tools::open_session("sqlite3://db=\"" + (folder / "qnsystem.db").string() + "\"")
        << "select count(*) from sqlite_master where type = 'table' and name = 'Qnd133Bak'",
        soci::into(shared_tables);
    EXPECT_EQ(shared_tables, 1);
}

// ---------------------------------------------------------------------------
// The schema files themselves.

TEST(SchemaStatements, SectionsCommentsAndNewerColumns) {
    // The sample gathers the awkward spots: a semicolon inside a comment, which must not end a
    // statement, a table before the first section, which belongs to neither, and comments behind
    // columns. The line marked @newer ends with a comma and is followed by another, so leaving it
    // out still gives a valid statement.
    const std::string text =
        "-- header; with a semicolon in a comment\n"
        "CREATE TABLE Before (a INTEGER);\n"
        "-- @section shared\n"
        "CREATE TABLE S (\n"
        "    a INTEGER, -- the first\n"
        "    b INTEGER\n"
        ");\n"
        "-- @section planning\n"
        "CREATE TABLE P (\n"
        "    a INTEGER,\n"
        "    n INTEGER, -- @newer\n"
        "    PRIMARY KEY (a)\n"
        ");\n"
        "CREATE INDEX ix ON P (a);\n";
    struct Case {
        const char* name;
        SchemaSection section;
        bool legacy;
        // Statements come without comments, indentation and the closing semicolon, but with their
        // line breaks.
        std::vector<std::string> expected;
    } cases[] = {
        {"shared", SchemaSection::shared, false, {"CREATE TABLE S (\na INTEGER,\nb INTEGER\n)"}},
        {"planning",
         SchemaSection::planning,
         false,
         {"CREATE TABLE P (\na INTEGER,\nn INTEGER,\nPRIMARY KEY (a)\n)",
          "CREATE INDEX ix ON P (a)"}},
        {"planning, legacy",
         SchemaSection::planning,
         true,
         {"CREATE TABLE P (\na INTEGER,\nPRIMARY KEY (a)\n)", "CREATE INDEX ix ON P (a)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tools::schema_statements(text, c.section, c.legacy), c.expected);
    }
    // The newer column is found from the same marker that the legacy form uses to leave it out.
    // Its definition has lost the trailing comma, so it can be put into an ALTER TABLE, and name()
    // is its first word.
    const auto newer = tools::newer_columns(text, SchemaSection::planning);
    ASSERT_EQ(newer.size(), 1u);
    EXPECT_EQ(newer[0].table, "P");
    EXPECT_EQ(newer[0].definition, "n INTEGER");
    EXPECT_EQ(newer[0].name(), "n");
    // The comment "the first" in the shared section is an ordinary one and must not count as a
    // marker.
    EXPECT_TRUE(tools::newer_columns(text, SchemaSection::shared).empty());
}

// ---------------------------------------------------------------------------
// The command line of db init.

int run_db(std::vector<std::string> args) {
    // The pointers lead into the strings of args, which is taken by value so that they are
    // writable and live until the call returns. The closing null pointer follows the convention
    // for main and is not counted in the argument count.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return tools::cmd_db(static_cast<int>(args.size()), argv.data());
}

// The codes separate three outcomes: 2 for a wrong command line, 1 for a well-formed call that
// init refuses, 0 for success and for help. The order of the cases matters at the end, where the
// second init has to find the database of the first.
TEST(DbCommand, ExitCodes) {
    TempDir dir;
    const std::string connect = "sqlite3://db=" + (dir / "plan.db").string();
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int exit_code;
    } cases[] = {
        {"no subcommand", {"db"}, 2},
        {"unknown subcommand", {"db", "drop", connect}, 2},
        {"help", {"db", "--help"}, 0},
        {"init help", {"db", "init", "--help"}, 0},
        {"no connect string", {"db", "init"}, 2},
        {"two connect strings", {"db", "init", connect, connect}, 2},
        {"unknown option", {"db", "init", connect, "--force"}, 2},
        {"schema without value", {"db", "init", connect, "--schema"}, 2},
        {"bad schema", {"db", "init", connect, "--schema", "a;b"}, 1},
        {"bad connect string", {"db", "init", "plan.db"}, 1},
        {"init", {"db", "init", connect, "--schema", "Plan_1"}, 0},
        {"init again, legacy, schema with =",
         {"db", "init", "--legacy", "--schema=P2", connect},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run_db(c.args), c.exit_code);
    }
    // Both files come from the init cases that succeeded, so exit code 0 there stands for work
    // really done.
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "plan.db"));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "qnsystem.db"));
}

}  // namespace
}  // namespace staffomat::test
