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

std::uint32_t* ThreadState() { return &state; }

int rand() { return rand(&state); }

}  // namespace sim
