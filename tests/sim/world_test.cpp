/*
 * Checks that NewWorld builds its world from the generator in a fixed order of draws and resets
 * the rest of the state. ExpectedWorld replays the draws through the test's own Lcg, including the
 * rejected ones, and the tests compare the results exactly. The order matters throughout: one draw
 * more or fewer shifts the values that follow.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "sim_support.h"

using simtest::Lcg;

namespace {

// The index of the gene that turns toward the food for each bearing b: straight (1) when it is
// ahead, right (3b) for 1 to 4, left (3b + 2) for 5 to 7. For bearing 5 that is 3 * 5 + 2 = 17.
constexpr int kWorldIdealGene[kBearings] = {1, 3, 6, 9, 12, 17, 20, 23};

// A new world worked out from the generator alone, in the game's draw order.
struct ExpectedWorld {
  double genes[kCreatures][kGenes];
  double frailty[kCreatures];
  double x[kCreatures];
  double y[kCreatures];
  int acceptedLow = 0;   // quotients 21 and 279 seen, and rejected ones next to them
  int acceptedHigh = 0;
  int rejectedLow = 0;
  int rejectedHigh = 0;

  explicit ExpectedWorld(std::uint32_t seed) {
    Lcg lcg(seed);
    for (int c = 0; c < kCreatures; ++c) {
      // A genome with fitness 4 or more is thrown away whole and all its genes are drawn again, so
      // every failed attempt still uses up its draws.
      for (;;) {
        int v[kGenes];
        int sum = 0;
        for (int g = 0; g < kGenes; ++g) {
          // Adding one gives 1..10, so no gene is zero and the sum used as divisor below is always
          // positive.
          v[g] = lcg.Next10() + 1;
          sum += v[g];
        }
        int fitness = 0;
        for (int b = 0; b < kBearings; ++b) {
          const int i = kWorldIdealGene[b];
          int wins = 0;
          // The ideal gene must be strictly larger than both others. With 7, 7, 3 and the first as
          // ideal, it counts itself and beats the 3 but not the other 7, so wins is 2 and the
          // bearing does not score.
          for (int g = 3 * b; g < 3 * b + 3; ++g) wins += (g == i || v[i] > v[g]) ? 1 : 0;
          if (wins == 3) ++fitness;
        }
        if (fitness < 4) {
          for (int g = 0; g < kGenes; ++g) genes[c][g] = static_cast<double>(v[g]) / sum;
          break;
        }
      }
    }
    for (int c = 0; c < kCreatures; ++c) frailty[c] = lcg.Next10() + 1;
    for (int c = 0; c < kCreatures; ++c) {
      // x and y are drawn in separate statements, x first, for one creature after another.
      x[c] = Coordinate(lcg);
      y[c] = Coordinate(lcg);
    }
  }

  // Dividing by 100 gives a whole number from 0 to 327. A draw of 2099 gives 20 and is drawn
  // again, 2100 gives 21 and is kept, 27999 gives 279 and is kept, and 28000 gives 280 and is
  // drawn again.
  double Coordinate(Lcg& lcg) {
    for (;;) {
      const int q = lcg.Next() / 100;
      if (q == 20) ++rejectedLow;
      if (q == 280) ++rejectedHigh;
      if (q >= 21 && q <= 279) {
        if (q == 21) ++acceptedLow;
        if (q == 279) ++acceptedHigh;
        return q;
      }
    }
  }
};

class World : public ::testing::Test {
 protected:
  CGameDlg dlg;
};

}  // namespace

TEST_F(World, NewWorldDrawsGenomesThenFrailtiesThenPositions) {
  int acceptedLow = 0, acceptedHigh = 0, rejectedLow = 0, rejectedHigh = 0;
  // A single world rarely lands on a given bound, since each quotient comes up about once in 328
  // draws. The counts are therefore summed over many seeds.
  for (std::uint32_t seed = 0; seed < 400; ++seed) {
    SCOPED_TRACE(seed);
    const ExpectedWorld expected(seed);
    acceptedLow += expected.acceptedLow;
    acceptedHigh += expected.acceptedHigh;
    rejectedLow += expected.rejectedLow;
    rejectedHigh += expected.rejectedHigh;

    sim::srand(seed);
    dlg.NewWorld();
    for (int c = 0; c < kCreatures; ++c) {
      for (int g = 0; g < kGenes; ++g) ASSERT_EQ(dlg.m_genes[c][g], expected.genes[c][g]);
      ASSERT_EQ(dlg.m_frailty[c], expected.frailty[c]) << c;
      ASSERT_EQ(dlg.m_x[c], expected.x[c]) << c;
      ASSERT_EQ(dlg.m_y[c], expected.y[c]) << c;
    }
  }
  // The bounds 21 and 279 are inclusive, 20 and 280 are drawn again: all four were met.
  EXPECT_GT(acceptedLow, 0);
  EXPECT_GT(acceptedHigh, 0);
  EXPECT_GT(rejectedLow, 0);
  EXPECT_GT(rejectedHigh, 0);
}

TEST_F(World, NewWorldResetsCountersFoodAndCreatures) {
  // Leave a played-looking world behind first.
  simtest::LayOut(dlg);
  // Every value differs from what a new world should hold, so a field that NewWorld forgets shows
  // up below.
  for (int c = 0; c < kCreatures; ++c) {
    dlg.m_dir[c] = 5;
    dlg.m_meals[c] = 2;
    dlg.m_fed[c] = 7;
    dlg.m_cooldown[c] = 3;
  }
  for (int j = 0; j < kFoodSlots; ++j) {
    dlg.m_foodX[j] = 10.0 * j;
    dlg.m_foodY[j] = 50.0;
    dlg.m_foodKind[j] = j % 2;
  }
  dlg.m_count = 1234;
  dlg.m_cleared = TRUE;

  sim::srand(31415);
  dlg.NewWorld();

  EXPECT_EQ(dlg.m_count, 0);
  EXPECT_EQ(dlg.m_cleared, FALSE);
  for (int j = 0; j < kFoodSlots; ++j) {
    EXPECT_EQ(dlg.m_foodX[j], 1000.0);
    EXPECT_EQ(dlg.m_foodY[j], 1000.0);
    EXPECT_GT(dlg.m_foodX[j], kFreeSlotTest);
    EXPECT_EQ(dlg.m_foodKind[j], j % 2);  // a free slot's kind is left as it was
  }
  for (int c = 0; c < kCreatures; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(dlg.m_dir[c], 0);
    EXPECT_EQ(dlg.m_meals[c], 0);
    EXPECT_EQ(dlg.m_fed[c], 1);
    EXPECT_EQ(dlg.m_cooldown[c], 80);
    EXPECT_LT(dlg.Fitness(c), 4);
  }
}

TEST_F(World, SameSeedGivesTheSameWorldBitForBit) {
  sim::srand(235959);
  dlg.NewWorld();
  // A second dialog is used so that equal worlds cannot come from state left behind in the first.
  CGameDlg second;
  sim::srand(235959);
  second.NewWorld();
  EXPECT_EQ(std::memcmp(dlg.m_genes, second.m_genes, sizeof dlg.m_genes), 0);
  EXPECT_EQ(std::memcmp(dlg.m_frailty, second.m_frailty, sizeof dlg.m_frailty), 0);
  EXPECT_EQ(std::memcmp(dlg.m_x, second.m_x, sizeof dlg.m_x), 0);
  EXPECT_EQ(std::memcmp(dlg.m_y, second.m_y, sizeof dlg.m_y), 0);
}
