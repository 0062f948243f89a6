// The game's linear congruential generator. Its state is per thread: the lab runs one game
// per thread and several threads at once, and each game must draw its own unbroken sequence.
#include "sim/random.h"

namespace sim {
namespace {

// 1 is the classic generator's state before any srand.
thread_local std::uint32_t state = 1;

}  // namespace

void srand(std::uint32_t seed) { state = seed; }

std::uint32_t randState() { return state; }

int rand() {
  // Unsigned arithmetic wraps modulo 2^32, which is the generator's modulus.
  state = state * 214013u + 2531011u;
  return static_cast<int>((state >> 16) & 0x7FFFu);
}

}  // namespace sim
