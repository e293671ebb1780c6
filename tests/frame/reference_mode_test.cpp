// The reference mode: which settings turn it on, and that it hides every
// living scoped memo while it is on and no longer.

#include "frame/reference_mode.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "frame/scoped_instance.hpp"
#include "scoped_env.hpp"

namespace staffomat {
namespace {

TEST(ReferenceMode, OnlyOneTurnsItOn) {
    const struct {
        const char* name;
        std::optional<std::string> value;
        bool on;
    } cases[] = {
        {"unset", std::nullopt, false},
        {"1", "1", true},
        {"0", "0", false},
        {"empty", "", false},
        {"blank after", "1 ", false},
        {"yes", "yes", false},
        {"11", "11", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with the mode off and, at the end of the round, undoes what
        // reference_mode_from_environment has set. Without it the case "1" would leave the mode on
        // for the cases after it.
        const ScopedReferenceMode keep(false);
        const test::ScopedEnv env("STAFFOMAT_REFERENCE_MODE", c.value);
        reference_mode_from_environment();
        EXPECT_EQ(reference_mode(), c.on);
    }
    EXPECT_FALSE(reference_mode()) << "the scoped setter gives the old mode back";
}

struct Memo : ScopedInstance<Memo> {};

TEST(ReferenceMode, HidesEveryLivingScopedInstance) {
    Memo outer;
    {
        const ScopedReferenceMode on(true);
        EXPECT_EQ(Memo::current(), nullptr);
        // The new object is registered although the mode hides it: as soon as the nested scope
        // turns the mode off, current() returns it.
        Memo inner;
        EXPECT_EQ(Memo::current(), nullptr) << "also one made while the mode is on";
        {
            const ScopedReferenceMode off(false);
            EXPECT_EQ(Memo::current(), &inner);
        }
        EXPECT_EQ(Memo::current(), nullptr);
    }
    // At the end of the block inner goes first, then the mode is put back, so outer is visible
    // again.
    EXPECT_EQ(Memo::current(), &outer);
}

}  // namespace
}  // namespace staffomat
