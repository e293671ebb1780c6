#include "frame/random.hpp"

#include <cstdlib>
#include <ctime>
#include <limits>
#include <random>

namespace staffomat {

namespace {

// The sequence of std::mt19937 is fixed by the standard, so a seed repeats a
// run on every platform.
std::mt19937& engine() {
    static std::mt19937 instance;
    return instance;
}

bool g_sequence_shared = false;

}  // namespace

std::optional<uint32_t> seed_from_text(std::string_view text) {
    if (text.empty() || text.size() > 10) return std::nullopt;
    uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    return static_cast<uint32_t>(value);
}

void seed_random(uint32_t seed) {
    engine().seed(seed);
    g_sequence_shared = false;
}

void seed_random() {
    const char* text = std::getenv("STAFFOMAT_SEED");
    const std::optional<uint32_t> seed = seed_from_text(text != nullptr ? text : "");
    seed_random(seed ? *seed : static_cast<uint32_t>(std::time(nullptr)));
}

int32_t random_draw() {
    // The top 15 bits of a 32-bit draw are exactly uniform over 0..32767; the
    // distributions of <random> would differ between standard libraries.
    return static_cast<int32_t>(engine()() >> 17);
}

int32_t independent_draw() {
    static std::mt19937 instance{std::random_device{}()};
    return static_cast<int32_t>(instance() >> 17);
}

bool sequence_shared() {
    return g_sequence_shared;
}
void note_sequence_shared() {
    g_sequence_shared = true;
}

}  // namespace staffomat
