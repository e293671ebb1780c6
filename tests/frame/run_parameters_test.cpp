/*
 * Checks how the command line becomes a RunParameters record and whether a planning period is
 * acceptable. Most tests take the ordinary line, replace one position using with(), run it through
 * parse() and compare the field that this position fills. parse() passes a fixed moment, so the
 * time stamp is known in advance. Widths are tested in characters, not bytes, which is why many
 * cases carry umlauts or longer UTF-8 sequences. The period tests fill the record directly and
 * need no command line.
 */
#include "frame/run_parameters.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace staffomat {
namespace {

// 2024-03-15 10:20:30 local time.
std::time_t fixed_moment() {
    std::tm local{};
    // The year counts from 1900 and the month from 0, so 2 is March.
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 15;
    local.tm_hour = 10;
    local.tm_min = 20;
    local.tm_sec = 30;
    // A negative value lets mktime find out whether daylight saving time applies, so the hour
    // stays 10 in local time.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

// A text of n times the character c (of any number of bytes).
std::string times(std::size_t n, const std::string& c) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += c;
    return out;
}

// Positions 1 to 11 of an ordinary optimising run.
std::vector<std::string> ordinary_line() {
    return {"plan.cfg", "MEIER", "20240401", "20240430", "NEU",       "JOB-D",
            "JOB-K",    "PG1",   "ES1",      "EA1",      "PLAN_OPTIM"};
}

std::vector<std::string> with(int position, const std::string& value) {
    std::vector<std::string> line = ordinary_line();
    // Positions count from 1 as on the command line, where 0 is the program name; position 2 is
    // therefore index 1. at() throws for a position the line does not have.
    line.at(position - 1) = value;
    return line;
}

RunParameters parse(const std::vector<std::string>& positions) {
    std::vector<std::string> args = {"staffomat"};
    args.insert(args.end(), positions.begin(), positions.end());
    // The pointers are taken after args is complete, because a growing vector could move its
    // strings and leave them dangling. The closing null pointer follows the convention for argv
    // and is not counted in argc.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    RunParameters parameter;
    read_run_parameters(static_cast<int>(args.size()), argv.data(), parameter, fixed_moment());
    return parameter;
}

// The text field that command-line position 2 to 10 fills.
std::string field_at(const RunParameters& p, int position) {
    const std::string fields[] = {p.Usr.str(),       p.plan_begin.str(), p.plan_end.str(),
                                  p.plan_kind.str(), p.Jbd.str(),        p.Jbk.str(),
                                  p.Plg.str(),       p.Eso.str(),        p.Esa.str()};
    // Position 2 is the first entry. Callers must stay within 2 to 10, as the index is not
    // checked.
    return fields[position - 2];
}

TEST(ReadRunParameters, OrdinaryLineFillsEveryField) {
    const RunParameters p = parse(ordinary_line());
    EXPECT_EQ(p.Usr, "MEIER");
    EXPECT_EQ(p.plan_begin, "20240401");
    EXPECT_EQ(p.plan_end, "20240430");
    EXPECT_EQ(p.plan_kind, "NEU");
    EXPECT_EQ(p.Jbd, "JOB-D");
    EXPECT_EQ(p.Jbk, "JOB-K");
    EXPECT_EQ(p.Plg, "PG1");
    EXPECT_EQ(p.Eso, "ES1");
    EXPECT_EQ(p.Esa, "EA1");
    EXPECT_EQ(p.opt_mode, 1);
    EXPECT_EQ(p.timestamp, "20240315102030");
    // No position fills these two fields, so they stay empty after reading.
    EXPECT_TRUE(p.period_begin.empty());
    EXPECT_TRUE(p.period_end.empty());
}

TEST(ReadRunParameters, UserIsCutToWidthThenAtFirstBlank) {
    const std::string fifty(50, 'u');
    // Fifty umlauts take 100 bytes, so a width counted in bytes would cut them after 25
    // characters. A blank in front leaves an empty user, and one behind character 50 no longer
    // matters.
    struct Case {
        const char* name;
        std::string arg;
        std::string expected;
    } cases[] = {
        {"blank inside", "HANS MEIER", "HANS"},
        {"leading blank", " HANS", ""},
        {"longer than 50", fifty + "xyz", fifty},
        {"blank only after position 50", fifty + " rest", fifty},
        {"blank at position 50", std::string(49, 'u') + " x", std::string(49, 'u')},
        {"fifty umlauts then a blank", times(50, "ü") + " rest", times(50, "ü")},
        {"umlauts longer than 50", times(51, "ä") + "x", times(50, "ä")},
        {"umlaut name before a blank", "Zoë Ñú", "Zoë"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse(with(2, c.arg)).Usr, c.expected);
    }
}

TEST(ReadRunParameters, PositionsThreeToSevenAreCutToWidthWithBlanksKept) {
    // Unlike the user, these texts keep their blanks: "2024 0401" has nine characters and loses
    // just the last one. In the job id with umlauts the first 7 characters and 7 of the 10 digits
    // make up the 14. Thirty-two four-byte characters, 128 bytes, must fit whole.
    struct Case {
        const char* name;
        int position;
        std::string arg;
        std::string expected;
    } cases[] = {
        {"begin cut to 8", 3, "2024040199", "20240401"},
        {"begin keeps a blank", 3, "2024 0401", "2024 040"},
        {"end shorter than 8", 4, "2024", "2024"},
        {"kind cut to 3", 5, "NEUE", "NEU"},
        {"first job id cut to 14", 6, "123456789012345678", "12345678901234"},
        {"second job id cut to 32", 7, std::string(40, 'k'), std::string(32, 'k')},
        {"second job id keeps blanks", 7, "job with blanks", "job with blanks"},
        {"kind cut to 3 characters", 5, "NÄUE", "NÄU"},
        {"first job id of 17 characters cut to 14", 6, "JÖB-ÄÜ-1234567890", "JÖB-ÄÜ-1234567"},
        {"second job id of 33 characters cut to 32", 7, times(33, "ß"), times(32, "ß")},
        {"second job id of 32 four-byte characters", 7, times(32, "😀"), times(32, "😀")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(field_at(parse(with(c.position, c.arg)), c.position), c.expected);
    }
}

TEST(ReadRunParameters, KeyPositionsMeanAllForFiveZerosElseCutAtBlank) {
    // An empty key stands for all. Five characters are looked at: "000001" begins with five zeros
    // and becomes empty, while "0000" is one short and stays a key. Other values end at the first
    // blank within those five characters.
    struct Case {
        const char* name;
        std::string arg;
        std::string expected;
    } cases[] = {
        {"five zeros mean all", "00000", ""},
        {"only the first five count", "000001", ""},
        {"four zeros are a key", "0000", "0000"},
        {"cut at the blank", "AB CD", "AB"},
        {"cut to five", "ABCDEFG", "ABCDE"},
        {"blank after five characters", "ABCDE F", "ABCDE"},
        {"leading blank leaves it empty", " AB", ""},
        {"umlaut key whole", "KÜCHE", "KÜCHE"},
        {"umlaut key cut to five characters", "KÜCHEN", "KÜCHE"},
        {"umlaut key cut at the blank", "ÖL X", "ÖL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same rule holds for all three key positions, so each case runs through each of them.
        EXPECT_EQ(parse(with(8, c.arg)).Plg, c.expected);
        EXPECT_EQ(parse(with(9, c.arg)).Eso, c.expected);
        EXPECT_EQ(parse(with(10, c.arg)).Esa, c.expected);
    }
}

TEST(ReadRunParameters, OptimisationWordIsMatchedExactly) {
    struct Case {
        const char* name;
        std::string arg;
        int32_t expected;
    } cases[] = {
        {"PLAN_OPTIM", "PLAN_OPTIM", 1},
        {"AUTO_OPTIM", "AUTO_OPTIM", 2},
        {"lower case", "plan_optim", 0},
        {"longer word", "PLAN_OPTIMX", 0},
        {"empty", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse(with(11, c.arg)).opt_mode, c.expected);
    }
    // A line without position 11 must give the same 0 as an unknown word.
    std::vector<std::string> ten = ordinary_line();
    ten.pop_back();
    EXPECT_EQ(parse(ten).opt_mode, 0);
}

TEST(ReadRunParameters, MissingPositionsLeaveFieldsEmptyAndOldValuesAreCleared) {
    RunParameters p;
    // Values from an earlier use, to show that reading starts from a cleared record and does not
    // just overwrite the positions given.
    p.period_begin = "20240101";
    p.Plg = "OLD";
    p.opt_mode = 2;
    // Arrays and not literals, since argv holds pointers to writable characters.
    char program[] = "staffomat";
    char config[] = "plan.cfg";
    char user[] = "MEIER";
    char* argv[] = {program, config, user, nullptr};
    read_run_parameters(3, argv, p, fixed_moment());
    EXPECT_EQ(p.Usr, "MEIER");
    EXPECT_TRUE(p.plan_begin.empty());
    EXPECT_TRUE(p.Jbk.empty());
    EXPECT_TRUE(p.Plg.empty());
    EXPECT_TRUE(p.period_begin.empty());
    EXPECT_EQ(p.opt_mode, 0);
    EXPECT_EQ(p.timestamp, "20240315102030");
}

TEST(ReadRunParameters, ClockStampIsFourteenDigits) {
    char program[] = "staffomat";
    char* argv[] = {program, nullptr};
    RunParameters p;
    // Without a moment the current time is taken, so only the form of the stamp can be checked.
    read_run_parameters(1, argv, p);
    ASSERT_EQ(p.timestamp.size(), 14u);
    EXPECT_EQ(p.timestamp.view().find_first_not_of("0123456789"), std::string_view::npos);
}

// A parameter that is not UTF-8 comes from an older front end: its bytes
// are Windows-1252 and become UTF-8, so every value the run writes can be
// written (PostgreSQL refuses bytes that are not UTF-8).
TEST(ReadRunParameters, TextsThatAreNotUtf8AreReadAsWindows1252) {
    // One invalid sequence decides for the whole text: "Ma" and a lone C3 is not UTF-8, so C3 is
    // read as the character Ã. Byte 81 has no character in Windows-1252 and becomes U+0081. The
    // literals for KÜCHE and NÄCHT are split because a hex escape would take the following C as
    // another digit.
    struct Case {
        const char* name;
        int position;
        std::string arg;
        std::string expected;
    } cases[] = {
        {"user in Latin-1", 2, "M\xfcller", "Müller"},
        {"user already UTF-8", 2, "Müller", "Müller"},
        {"job id with the euro sign of 1252", 6, "JOB\x80", "JOB€"},
        {"job key with a byte 1252 leaves open", 7, "K\x81", "K\u0081"},
        {"plan group key", 8,
         "K\xdc"
         "CHE",
         "KÜCHE"},
        {"place key", 9, "\xd6STL", "ÖSTL"},
        {"kind key", 10,
         "N\xc4"
         "CHT",
         "NÄCHT"},
        {"a cut UTF-8 sequence is no UTF-8", 2, "Ma\xc3", "MaÃ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(field_at(parse(with(c.position, c.arg)), c.position), c.expected);
    }
}

TEST(CheckPlanPeriod, AcceptsPeriodsFromTodayOn) {
    // Eight zeros mean an open date and pass, but an empty text does not. A given begin must be a
    // real calendar day and not before today; a given end must be one too, and neither before the
    // begin nor, with an open begin, before today. So an end of 20240315 passes with an open begin
    // on that day but fails with a begin of 20240316.
    struct Case {
        const char* name;
        const char* today;
        const char* begin;
        const char* end;
        int expected;
    } cases[] = {
        {"today to today", "20240315", "20240315", "20240315", 1},
        {"begin yesterday, end open", "20240315", "20240314", "00000000", 0},
        {"begin yesterday, end ahead", "20240315", "20240314", "20240401", 0},
        {"both open", "20240315", "00000000", "00000000", 1},
        {"begin tomorrow, end today", "20240315", "20240316", "20240315", 0},
        {"begin a week ahead, end open", "20240315", "20240322", "00000000", 1},
        {"open begin, end today", "20240315", "00000000", "20240315", 1},
        {"open begin, end yesterday", "20240315", "00000000", "20240314", 0},
        {"end before begin, both ahead", "20240315", "20240410", "20240401", 0},
        {"empty begin", "20240315", "", "00000000", 0},
        {"shorter digits sort before today", "20240315", "2024", "00000000", 0},
        {"letters are no day", "20240315", "ABCDEFGH", "00000000", 0},
        {"the 30th of February", "20240315", "20250230", "00000000", 0},
        {"a 13th month", "20240315", "20240401", "20241301", 0},
        {"seven digits", "20240315", "2025011", "00000000", 0},
        {"a day 00", "20240315", "20240400", "00000000", 0},
        {"29 February of a leap year", "20240315", "20280229", "20280229", 1},
        {"29 February of another year", "20240315", "20270229", "00000000", 0},
        {"across the year end", "20241231", "20250101", "20250131", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunParameters p;
        // The last second of the day shows that the date part alone counts: a period beginning on
        // 20240315 is still accepted at 20240315235959.
        p.timestamp = std::string(c.today) + "235959";
        p.plan_begin = c.begin;
        p.plan_end = c.end;
        EXPECT_EQ(plan_period_ok(p), c.expected);
    }
}

}  // namespace
}  // namespace staffomat
