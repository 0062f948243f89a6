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
// This thread's generator, for an object that draws many numbers on its own thread: rand(state)
// is rand() without looking the thread's generator up again at each draw, which costs a call
// where thread-local storage is emulated (the Windows toolchain).
std::uint32_t* ThreadState();
inline int rand(std::uint32_t* state) {
  // Unsigned arithmetic wraps modulo 2^32, which is the generator's modulus.
  *state = *state * 214013u + 2531011u;
  return static_cast<int>((*state >> 16) & 0x7FFFu);
}
// The generator's state: srand(randState()) later continues the sequence from here, so a
// harness can interleave two games on one thread.
std::uint32_t randState();

}  // namespace sim
