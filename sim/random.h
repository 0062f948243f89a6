// The game's own random source: the classic linear congruential generator with results
// 0..32767, which the game's constants are built for. It is not the C library's rand: every
// build must draw the same sequence, and each thread has its own generator so that the lab
// can run games side by side.
#pragma once

#include <cstdint>

namespace sim {

constexpr int kRandMax = 32767;

void srand(std::uint32_t seed);
int rand();
// The generator's state: srand(randState()) later continues the sequence from here, so a
// harness can interleave two games on one thread.
std::uint32_t randState();

}  // namespace sim
