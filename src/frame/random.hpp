#pragma once
// The run's pseudo-random generator: values 0 to 32767, seeded once per run.

#include <cstdint>
#include <optional>
#include <string_view>

namespace staffomat {

constexpr int32_t random_max = 32767;

// Seeds from STAFFOMAT_SEED when it holds a seed (see seed_from_text), else
// from the clock.
void seed_random();
void seed_random(uint32_t seed);

// The next value, 0 to random_max.
int32_t random_draw();

// A value 0 to random_max from a generator of its own, seeded from the
// system's entropy: for what must differ between runs (a fresh proposal key
// after a clash) without moving the run's own, repeatable sequence.
int32_t independent_draw();

// Whether the sequence of this seeding is known to be another run's as well
// (a key drawn from it was already stored). Every seeding forgets it.
bool sequence_shared();
void note_sequence_shared();

// A seed written as a decimal number from 0 to 4294967295; nullopt otherwise.
std::optional<uint32_t> seed_from_text(std::string_view text);

}  // namespace staffomat
