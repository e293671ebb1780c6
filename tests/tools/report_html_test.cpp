// The pieces of the plan report that need no database: escaping, tokens for
// ids and file names, the classes of staffing factors, times and days, the
// factor as planned and the hash of the content security policy.

#include "report_html.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "html_text.hpp"
#include "plan/error_numbers.hpp"
#include "report_cmd.hpp"

namespace staffomat::test {
namespace {

using tools::html_escape;
using tools::safe_token;

// The in and out fields are std::string because the control-character case holds a zero byte,
// which would end a C string; its length 6 is given by hand. The Latin-1 literals are split before
// the e, since \xDF would otherwise take it as a further hex digit. Broken input gives one U+FFFD
// per byte, not per sequence: the cut E2 82 gives two, the surrogate ED A0 80 three.
TEST(HtmlText, EscapesMarkupAndRepairsBrokenText) {
    const struct {
        const char* name;
        std::string in;
        std::string out;
    } cases[] = {
        {"plain text stays", "Station 1", "Station 1"},
        {"markup becomes entities", "<script>alert(1)</script>",
         "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"quotes cannot end an attribute", "\"'><b x='", "&quot;&#39;&gt;&lt;b x=&#39;"},
        {"an entity is escaped, not kept", "&amp; &", "&amp;amp; &amp;"},
        {"non-ASCII letters stay", "Größe Ä 日本", "Größe Ä 日本"},
        {"a Latin-1 byte becomes U+FFFD",
         "Gr\xF6\xDF"
         "e",
         "Gr\xEF\xBF\xBD\xEF\xBF\xBD"
         "e"},
        {"a cut sequence becomes U+FFFD", "ab\xE2\x82", "ab\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"an overlong form is refused", "\xC0\xBC", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a surrogate is refused", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"control characters go, tab and newline stay", std::string("a\0b\x1b\t\n", 6),
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD\t\n"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(html_escape(c.in), c.out);
    }
}

// A byte that is neither letter nor digit becomes an underscore and two upper-case hex digits, so
// Ä, two bytes in UTF-8, gives _C3_84. The underscore is escaped as well, which keeps the mapping
// free of collisions: "a-b" gives a_2Db, while the key "a_2Db" gives a_5F2Db.
TEST(HtmlText, SafeTokensKeepOnlyLettersAndDigits) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"PG1", "PG1"},
        {"a_b", "a_5Fb"},
        {"a-b", "a_2Db"},
        {"../x", "_2E_2E_2Fx"},
        {"Ä<\"/&", "_C3_84_3C_22_2F_26"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(safe_token(c.in), c.out);
    }
    // Distinct keys stay distinct where a plain replacement would merge them.
    EXPECT_NE(safe_token("a_2Db"), safe_token("a-b"));
    EXPECT_NE(safe_token("a b"), safe_token("a_b"));
}

TEST(ReportFileName, IsSafeWhateverThePlanGroupKey) {
    EXPECT_EQ(tools::report_file_name("PG1", "20270104", "20270131"),
              "report_PG1_20270104_20270131.html");
    // The double underscore after "report" is the separator followed by the first escaped byte.
    // The slash and the dots are escaped too, so a key cannot lead into another folder.
    const std::string name = tools::report_file_name("Ä/..", "20270104", "20270110");
    EXPECT_EQ(name, "report__C3_84_2F_2E_2E_20270104_20270110.html");
    EXPECT_EQ(name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                     "0123456789_."),
              std::string::npos);
}

// The cases sit on both sides of the borders: -100 is still u3 and -99 already u2, -34 is u2 and
// -33 is u1, 100 is o1 and 101 is o2. Zero alone is exact.
TEST(FactorClass, NamesLevelsAndSigns) {
    const struct {
        int factor;
        std::string name, level;
    } cases[] = {
        {-233, "under", "u3"}, {-100, "under", "u3"}, {-99, "under", "u2"}, {-34, "under", "u2"},
        {-33, "under", "u1"},  {-1, "under", "u1"},   {0, "exact", "e"},    {1, "over", "o1"},
        {90, "over", "o1"},    {100, "over", "o1"},   {101, "over", "o2"},  {190, "over", "o2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        const tools::FactorClass fc = tools::factor_class(c.factor);
        EXPECT_EQ(fc.name, c.name);
        EXPECT_EQ(fc.level, c.level);
        EXPECT_STRNE(fc.sign, "");
    }
    // Each level has a sign of its own: the grid reads without colour.
    std::set<std::string> signs;
    // One factor for each of the six levels, in the order u3, u2, u1, e, o1, o2. The set holds
    // strings, so it compares the text of the signs; two equal signs would leave fewer than six.
    for (const int f : {-200, -50, -10, 0, 50, 190}) signs.insert(tools::factor_class(f).sign);
    EXPECT_EQ(signs.size(), 6u);
}

// Minutes count from midnight, so 375 is 6 * 60 + 15. The end of the day stays 24:00 and does not
// wrap to 00:00. Input that does not fit the form, such as -5 or a stamp of four digits, comes
// back as it is.
TEST(ReportText, TimesDaysAndStamps) {
    EXPECT_EQ(tools::clock_text(0), "00:00");
    EXPECT_EQ(tools::clock_text(375), "06:15");
    EXPECT_EQ(tools::clock_text(1440), "24:00");
    EXPECT_EQ(tools::clock_text(-5), "-5");
    EXPECT_EQ(tools::day_text("20270104"), "2027-01-04");
    EXPECT_EQ(tools::day_text(""), "");
    EXPECT_EQ(tools::stamp_text("20270104083005"), "2027-01-04 08:30:05");
    EXPECT_EQ(tools::stamp_text("2027"), "2027");
}

// Whole-day codes are taken off the planned count: 3 with one such code rates -25, the same as 2
// without.
TEST(FactorAsPlanned, LeavesTheProposalsOut) {
    const struct {
        const char* name;
        int sol, min, max, ist, htg, asw, expected;
    } cases[] = {
        {"exact", 3, 2, 5, 3, 0, 1, 0},
        {"one missing", 3, 2, 5, 2, 0, 1, -25},
        {"below the minimum", 3, 2, 5, 1, 0, 1, -133},
        {"a whole-day code takes a person out", 3, 2, 5, 3, 1, 1, -25},
        {"above the maximum", 1, 0, 1, 3, 0, 1, 190},
        {"type 3 has no factor", 3, 2, 5, 0, 0, 3, 0},
        {"type 4 has no factor", 3, 2, 5, 9, 0, 4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tools::BandSum s;
        s.key.asw = c.asw;
        s.sol = c.sol;
        s.min = c.min;
        s.max = c.max;
        s.ist = c.ist;
        s.htg = c.htg;
        // If these two were taken off, the first case would drop from 3 people to 1, which the
        // third case rates at -133 instead of 0.
        s.leaving = 2;  // open proposals do not count as planned
        s.entering = 0;
        EXPECT_EQ(tools::factor_as_planned(s), c.expected);
    }
}

// The single quotes belong to the result, as the policy's source expression needs them. The hash
// covers the exact bytes, so even one changed blank in an inline block gives another value.
TEST(ContentSecurityPolicy, HashesTheTextAsBrowsersDo) {
    // SHA-256 of the empty text and of "abc", base64.
    EXPECT_EQ(tools::csp_hash(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
    EXPECT_EQ(tools::csp_hash("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
}

TEST(ErrorNumbers, EveryNumberOnceWithNameAndMeaning) {
    std::set<int32_t> seen;
    for (const ErrorNumber& e : error_numbers) {
        SCOPED_TRACE(e.number);
        // insert() reports false in second when the number is already in the set, which is how a
        // duplicate shows.
        EXPECT_TRUE(seen.insert(e.number).second) << "listed twice";
        EXPECT_STRNE(e.name, "");
        EXPECT_STRNE(e.meaning, "");
        EXPECT_TRUE(e.number / 100 == 11 || e.number / 100 == 14 || e.number / 100 == 15 ||
                    e.number / 100 == 16);
    }
    // Together with the size check this fixes the list exactly: these 17 numbers and no others. A
    // new number has to be added here and to the count.
    for (const int32_t n : {1101, 1111, 1402, 1411, 1412, 1415, 1501, 1511, 1521, 1531, 1541, 1591,
                            1601, 1602, 1603, 1604, 1605})
        EXPECT_TRUE(seen.count(n)) << n;
    EXPECT_EQ(seen.size(), 17u);
}

}  // namespace
}  // namespace staffomat::test
