#include <gtest/gtest.h>

#include "sim/random.h"
#include "sim_support.h"
#include "support/bounded_wait.h"

using simtest::SeedForFirstDraw;

TEST(Random, SeedOneGivesTheClassicSequence) {
  // The well-known first draws of this generator after a seed of 1.
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
  sim::srand(1);
  for (int want : expected) EXPECT_EQ(sim::rand(), want);
}

TEST(Random, StepsTheStateModulo2To32) {
  // Worked by hand: 0xFFFFFFFF * 214013 + 2531011 = 2531011 - 214013 = 2316998 (mod 2^32),
  // whose bits 16..30 are 35.
  sim::srand(0xFFFFFFFFu);
  EXPECT_EQ(sim::rand(), 35);
}

TEST(Random, SrandRestartsTheSequence) {
  sim::srand(12345);
  int first[50];
  for (int& v : first) v = sim::rand();
  sim::srand(12345);
  for (int v : first) EXPECT_EQ(sim::rand(), v);
}

TEST(Random, StaysInRangeAndReachesBothEnds) {
  sim::srand(SeedForFirstDraw(0));
  EXPECT_EQ(sim::rand(), 0);
  sim::srand(SeedForFirstDraw(32767));
  EXPECT_EQ(sim::rand(), 32767);
  sim::srand(7);
  for (int n = 0; n < 100000; ++n) {
    const int v = sim::rand();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, sim::kRandMax);
  }
}

TEST(Random, EachThreadDrawsItsOwnSequence) {
  // Two games on two threads must not take draws from each other.
  int inThread[20];
  sim::srand(99);
  bounded::Thread other([&] {
    sim::srand(5);
    for (int& v : inThread) v = sim::rand();
  });
  int here[20];
  for (int& v : here) v = sim::rand();
  other.join("the other thread's draws");

  simtest::Lcg five(5);
  simtest::Lcg ninetyNine(99);
  for (int n = 0; n < 20; ++n) {
    EXPECT_EQ(inThread[n], five.Next());
    EXPECT_EQ(here[n], ninetyNine.Next());
  }
}
