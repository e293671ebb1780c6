/*
 * Checks that the random numbers can be repeated from a seed, keep to their range and do not
 * change between builds, and that seed texts are read strictly. The generator is shared state, so
 * each test seeds it before it draws.
 */
#include "frame/random.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "scoped_env.hpp"

namespace staffomat {
namespace {

std::vector<int32_t> draws(std::size_t count) {
    std::vector<int32_t> values(count);
    for (auto& v : values) v = random_draw();
    return values;
}

TEST(RandomDraw, SameSeedRepeatsTheSequence) {
    seed_random(4711);
    const auto first = draws(100);
    seed_random(4711);
    EXPECT_EQ(draws(100), first);
    seed_random(4712);
    EXPECT_NE(draws(100), first);
}

TEST(RandomDraw, SequenceIsFixedAcrossBuilds) {
    // The first draw of std::mt19937 with its default seed 5489 is 3499211612.
    seed_random(5489);
    // The shift keeps the upper 15 of 32 bits, which gives 26696 here. It also explains the range,
    // as 15 bits reach from 0 to 32767.
    EXPECT_EQ(random_draw(), 3499211612u >> 17);
}

TEST(RandomDraw, ValuesSpanZeroTo32767) {
    seed_random(1);
    // The seed is fixed, so the outcome near both ends is the same in each run and not a matter of
    // luck.
    const auto values = draws(20000);
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    EXPECT_GE(*low, 0);
    EXPECT_LE(*high, random_max);
    // A generator confined to a smaller range would not come near both ends.
    EXPECT_LT(*low, 100);
    EXPECT_GT(*high, random_max - 100);
}

TEST(RandomDraw, SeedSettingMakesRunsRepeatable) {
    seed_random(987654);
    const auto expected = draws(10);
    test::ScopedEnv seed("STAFFOMAT_SEED", "987654");
    seed_random();
    EXPECT_EQ(draws(10), expected);
}

TEST(SeedFromText, TakesDecimalNumbersThatFit32Bits) {
    // 4294967295 is the largest 32-bit value, and one more already yields nothing. Signs, blanks
    // and trailing letters are refused, not skipped.
    struct Case {
        const char* text;
        std::optional<uint32_t> expected;
    } cases[] = {
        {"0", 0u},          {"42", 42u},         {"4294967295", 4294967295u},
        {"4294967296", {}}, {"99999999999", {}}, {"", {}},
        {"abc", {}},        {"12a", {}},         {" 1", {}},
        {"-1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(seed_from_text(c.text), c.expected);
    }
}

}  // namespace
}  // namespace staffomat
