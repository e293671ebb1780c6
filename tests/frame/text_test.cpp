/*
 * Checks that texts are measured and cut in characters, first in the two UTF-8 functions and then
 * in the fixed-width Text fields. Both parts share one rule: a byte that belongs to no valid
 * sequence counts as one character and is kept as it is. Many cases put a character of several
 * bytes right at the cut, where counting bytes would split it.
 */
#include "frame/text.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "frame/utf8.hpp"

namespace staffomat {
namespace {

using namespace std::string_literals;

// A text of n times the character c (of any number of bytes).
std::string times(std::size_t n, std::string_view c) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += c;
    return out;
}

TEST(Utf8Prefix, CutsAfterTheLastWholeCharacter) {
    // An invalid sequence is not taken as a unit. E2 82 lacks its third byte and counts as two
    // characters, so a width of 3 keeps "ab" and E2 and drops 82.
    struct Case {
        const char* name;
        std::string text;
        std::size_t chars;
        std::string expected;
    } cases[] = {
        {"ASCII shorter than the width", "abc", 5, "abc"},
        {"ASCII cut", "abcdefg", 5, "abcde"},
        {"no character wanted", "abc", 0, ""},
        {"empty text", "", 5, ""},
        {"two-byte character as the last one kept", "abcdäx", 5, "abcdä"},
        {"two-byte character after the last one dropped", "abcdeä", 5, "abcde"},
        {"three-byte character as the last one kept", "abc€x", 4, "abc€"},
        {"three-byte character dropped whole", "abcd€", 4, "abcd"},
        {"four-byte character as the last one kept", "ab😀c", 3, "ab😀"},
        {"four-byte character dropped whole", "abc😀", 3, "abc"},
        {"exactly the width in umlauts, more bytes", "KÜCHE", 5, "KÜCHE"},
        {"one umlaut character too many", "KÜCHEN", 5, "KÜCHE"},
        {"fifty umlauts of fifty-one", times(51, "ä"), 50, times(50, "ä")},
        {"four-byte characters only", times(9, "😀"), 8, times(8, "😀")},
        {"long ASCII run before an umlaut", times(17, "a") + "äbbbbbbbbbb", 18,
         times(17, "a") + "ä"},
        {"long ASCII run cut inside", times(30, "a"), 21, times(21, "a")},
        // Bytes that are not UTF-8 are characters of their own, kept as they are.
        {"lone continuation byte", "\x80xyz", 2, "\x80x"},
        {"continuation byte after a character", "ä\x80z", 2, "ä\x80"},
        {"truncated lead byte at the end kept", "abc\xC3", 4, "abc\xC3"},
        {"truncated lead byte at the end dropped", "abc\xC3", 3, "abc"},
        {"truncated three-byte sequence: two characters", "ab\xE2\x82", 3, "ab\xE2"},
        {"byte FF", "a\xFFz", 2, "a\xFF"},
        {"overlong form: two characters", "\xC0\xAFx", 1, "\xC0"},
        {"surrogate: three characters", "\xED\xA0\x80x", 2, "\xED\xA0"},
        {"above U+10FFFF: four characters", "\xF4\x90\x80\x80", 1, "\xF4"},
        {"embedded NUL counts as a character", "a\0b"s, 2, "a\0"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::string(utf8_prefix(c.text, c.chars)), c.expected);
    }
}

TEST(Utf8Length, CountsCharactersAndEveryStrayByteAsOne) {
    // A whole sequence counts once whatever its size: "aä€😀" has 1 + 2 + 3 + 4 = 10 bytes but 4
    // characters.
    struct Case {
        const char* name;
        std::string text;
        std::size_t expected;
    } cases[] = {
        {"empty", "", 0},
        {"ASCII", "abc", 3},
        {"umlauts", "KÜCHE", 5},
        {"one of each size", "aä€😀", 4},
        {"long ASCII run and an umlaut", times(40, "x") + "ö", 41},
        {"stray bytes", "\xFF\xFE\x80", 3},
        {"truncated sequence at the end", "a\xE2\x82", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8_length(c.text), c.expected);
    }
}

TEST(Text, WidthCountsCharactersWithRoomForFourBytesEach) {
    static_assert(Text<5>::width == 5);
    // Four bytes is the longest UTF-8 sequence, so 5 characters need up to 20 bytes; the array has
    // one more for the terminator.
    static_assert(Text<5>::capacity == 20);
    static_assert(sizeof(Text<5>::v) == 21);
    struct Case {
        const char* name;
        std::string value;
        std::string expected;
    } cases[] = {
        {"umlaut key whole", "KÜCHE", "KÜCHE"},
        {"umlaut key cut to five characters", "KÜCHEN", "KÜCHE"},
        {"five four-byte characters fill the field", times(6, "😀"), times(5, "😀")},
        {"stray byte kept as it is", "ab\xFFxyz", "ab\xFFxy"},
        {"embedded NUL ends the text", "ab\0cd"s, "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Text<5> t(c.value);
        EXPECT_EQ(t.view(), c.expected);
        // The terminator must stand right behind the text, even when all 20 bytes are in use. A
        // NUL inside the value ends it early, though utf8_prefix counts one as a character.
        EXPECT_EQ(t.v[t.size()], '\0');
    }
}

// A shorter value leaves no byte of a longer one behind the terminator.
TEST(Text, ShorterValueClearsTheWholeField) {
    Text<50> t(times(50, "😀"));
    // Makes sure the field was full, 50 times 4 bytes; otherwise the loop below would prove
    // little.
    ASSERT_EQ(t.size(), 200u);
    t = "x";
    EXPECT_EQ(t, "x");
    // Starts behind the x and runs to the end of the array, not just to the first terminator.
    for (std::size_t i = 1; i < sizeof t.v; ++i) ASSERT_EQ(t.v[i], '\0') << i;
}

TEST(Text, NarrowerFieldTakesTheFirstCharactersOfAWiderOne) {
    // Nine characters for a width of eight, so the 3 is lost.
    const Text<8> person("Zoë Ñú123");
    EXPECT_EQ(person, "Zoë Ñú12");
    Text<3> narrow;
    // The narrower field cuts again by its own width: three characters, which are four bytes
    // because of the ë.
    narrow = person;
    EXPECT_EQ(narrow, "Zoë");
    Text<8> cut = person;
    // Works on the object itself, hence the copy of the constant person.
    cut.cut_at_blank();
    EXPECT_EQ(cut, "Zoë");
}

}  // namespace
}  // namespace staffomat
