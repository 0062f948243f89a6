#include <utility>

#include "windowed_world.h"

using simtest::Lcg;

namespace {

class Division : public WindowedWorld {
 protected:
  // A parent genome of distinct genes whose fitness no swap can lower: every triple ties.
  void SetFlatButDistinct(int creature) {
    for (int b = 0; b < kBearings; ++b) {
      const double level = 0.01 * (b + 1);
      simtest::SetTriple(dlg, creature, b, level, level, level);
    }
  }
  // 24 distinct genes of fitness 0, each ideal gene the smallest of its triple: a child can
  // only gain fitness from a swap, so it is never repaired.
  void SetDistinctFitnessZero(int creature) {
    static const int kIdeal[kBearings] = {1, 3, 6, 9, 12, 17, 20, 23};
    for (int g = 0; g < kGenes; ++g) dlg.m_genes[creature][g] = 0.001 * (g + 1);
    for (int b = 0; b < kBearings; ++b) dlg.m_genes[creature][kIdeal[b]] = 0.0001 * (b + 1);
  }
};

// A gene position as the game draws it: three draws summed, all redrawn while 24 or more.
int ExpectedPosition(Lcg& lcg, int* redraws = nullptr) {
  for (;;) {
    const int a = lcg.Next10();
    const int b = lcg.Next10();
    const int c = lcg.Next10();
    if (a + b + c < 24) return a + b + c;
    if (redraws) ++*redraws;
  }
}

}  // namespace

TEST_F(Division, ChildIsTheParentWithTwoGenesSwappedInTheFrailestPlace) {
  // Seeds whose two positions differ and whose first position needed a redraw.
  const std::uint32_t seed = simtest::FindSeed([](Lcg lcg) {
    int redraws = 0;
    const int g1 = ExpectedPosition(lcg, &redraws);
    const int g2 = ExpectedPosition(lcg);
    return redraws > 0 && g1 != g2;
  });
  SetDistinctFitnessZero(2);
  dlg.m_meals[2] = 3;
  dlg.m_x[2] = 123.5, dlg.m_y[2] = 77.25;
  dlg.m_fed[2] = 4;
  dlg.m_frailty[6] = 9.0;  // the frailest
  dlg.m_meals[6] = 1;
  dlg.m_dir[6] = 5;
  dlg.m_fed[6] = 3;
  dlg.m_cooldown[6] = 12;

  Lcg model(seed);
  const int g1 = ExpectedPosition(model);
  const int g2 = ExpectedPosition(model);
  double expected[kGenes];
  for (int g = 0; g < kGenes; ++g) expected[g] = dlg.m_genes[2][g];
  std::swap(expected[g1], expected[g2]);
  sim::srand(seed);
  dlg.Divide();

  EXPECT_EQ(dlg.m_meals[2], 0);
  EXPECT_EQ(dlg.m_x[6], 123.5);
  EXPECT_EQ(dlg.m_y[6], 77.25);
  EXPECT_EQ(dlg.m_frailty[6], 1.0);
  EXPECT_EQ(dlg.m_fed[6], 1);
  EXPECT_EQ(dlg.m_cooldown[6], 80);
  EXPECT_EQ(dlg.m_meals[6], 1);  // kept from the replaced creature, as is the heading
  EXPECT_EQ(dlg.m_dir[6], 5);
  for (int g = 0; g < kGenes; ++g) EXPECT_EQ(dlg.m_genes[6][g], expected[g]) << g;
  EXPECT_EQ(dlg.m_fed[2], 4);  // the parent is otherwise untouched
  EXPECT_EQ(sim::rand(), model.Next());
}

TEST_F(Division, EqualPositionsMakeAnExactCopy) {
  const std::uint32_t seed = simtest::FindSeed([](Lcg lcg) {
    return ExpectedPosition(lcg) == ExpectedPosition(lcg);
  });
  for (int g = 0; g < kGenes; ++g) dlg.m_genes[0][g] = 0.001 * (g * 7 % 24 + 1);
  dlg.m_meals[0] = 3;
  dlg.m_frailty[9] = 4.0;
  sim::srand(seed);
  dlg.Divide();
  for (int g = 0; g < kGenes; ++g) EXPECT_EQ(dlg.m_genes[9][g], dlg.m_genes[0][g]) << g;
}

TEST_F(Division, ChildOfAnIdealParentIsRepairedToEight) {
  // Positions 12 and 13 swap bearing 4's ideal gene with a rival: the copy falls short.
  const std::uint32_t seed = simtest::FindSeed([](Lcg lcg) {
    const int g1 = ExpectedPosition(lcg);
    const int g2 = ExpectedPosition(lcg);
    return (g1 == 12 && g2 == 13) || (g1 == 13 && g2 == 12);
  });
  simtest::SetIdeal(dlg, 3);
  dlg.m_meals[3] = 3;
  dlg.m_frailty[8] = 5.0;
  sim::srand(seed);
  dlg.Divide();
  EXPECT_EQ(dlg.Fitness(8), 8);
  // The swap made 12 = 0.02 and 13 = 0.08; the repair gives 12 = 0.08 + 0.1, 13 the old 0.02.
  EXPECT_EQ(dlg.m_genes[8][12], 0.08 + 0.1);
  EXPECT_EQ(dlg.m_genes[8][14], 0.02);
  EXPECT_EQ(dlg.m_genes[8][13], 0.02);
}

TEST_F(Division, OnlyExactlyThreeMealsDivide) {
  dlg.m_meals[1] = 2;
  dlg.m_meals[4] = 4;
  sim::srand(6);
  dlg.Divide();
  EXPECT_EQ(dlg.m_meals[1], 2);
  EXPECT_EQ(dlg.m_meals[4], 4);
  EXPECT_EQ(sim::rand(), Lcg(6).Next());
}

TEST_F(Division, FrailestParentIsHalvedAndTheNextFrailestReplaced) {
  for (int k = 0; k < kCreatures; ++k) dlg.m_frailty[k] = 3.0;
  dlg.m_frailty[0] = 10.0;
  dlg.m_meals[0] = 3;
  SetFlatButDistinct(0);
  sim::srand(11);
  dlg.Divide();
  EXPECT_EQ(dlg.m_frailty[0], 2.5);
  EXPECT_EQ(dlg.m_frailty[1], 1.0);  // the child
  EXPECT_EQ(dlg.m_x[1], dlg.m_x[0]);
  EXPECT_EQ(dlg.m_y[1], dlg.m_y[0]);
}

TEST_F(Division, ReplacedCreatureIsErasedAtItsOldTruncatedPosition) {
  dlg.m_meals[0] = 3;
  dlg.m_frailty[7] = 6.0;
  dlg.m_x[7] = 150.7, dlg.m_y[7] = 200.2;
  PaintFieldBlack();
  sim::srand(12);
  dlg.Divide();
  const White w = WhiteOnField();
  EXPECT_EQ(w.count, 256);
  EXPECT_EQ(w.left, 150);
  EXPECT_EQ(w.top, 200);
  EXPECT_EQ(w.right, 165);
  EXPECT_EQ(w.bottom, 215);
}

TEST_F(Division, ALaterParentSeesEarlierDivisionsOfThePass) {
  // Creature 2 divides into 7's place; 7 had 3 meals, keeps them, and divides in turn later
  // in the same pass, into 5's place (the next frailest after the two newborns).
  SetFlatButDistinct(2);
  dlg.m_meals[2] = 3;
  dlg.m_x[2] = 40.0, dlg.m_y[2] = 240.0;
  dlg.m_meals[7] = 3;
  dlg.m_frailty[7] = 9.0;
  dlg.m_frailty[5] = 8.0;
  sim::srand(13);
  dlg.Divide();
  EXPECT_EQ(dlg.m_meals[2], 0);
  EXPECT_EQ(dlg.m_meals[7], 0);
  EXPECT_EQ(dlg.m_meals[5], 0);  // 5 had none: it does not divide
  EXPECT_EQ(dlg.m_x[7], 40.0);
  EXPECT_EQ(dlg.m_x[5], 40.0);
  EXPECT_EQ(dlg.m_y[5], 240.0);
  EXPECT_EQ(dlg.m_frailty[5], 1.0);
  // Two divisions: two pairs of positions drawn.
  Lcg model(13);
  for (int n = 0; n < 4; ++n) ExpectedPosition(model);
  EXPECT_EQ(sim::rand(), model.Next());
}

TEST_F(Division, AParentMayBeReplacedByALaterDivision) {
  // 1 divides into 8's place; then 3 divides and 1, now the frailest, is overwritten.
  SetFlatButDistinct(1);
  for (int g = 0; g < kGenes; ++g) dlg.m_genes[3][g] = 0.5;
  dlg.m_meals[1] = 3;
  dlg.m_meals[3] = 3;
  dlg.m_frailty[8] = 10.0;
  dlg.m_frailty[1] = 9.0;
  sim::srand(14);
  dlg.Divide();
  EXPECT_EQ(dlg.m_x[1], dlg.m_x[3]);
  EXPECT_EQ(dlg.m_y[1], dlg.m_y[3]);
  for (int g = 0; g < kGenes; ++g) EXPECT_EQ(dlg.m_genes[1][g], 0.5) << g;
  EXPECT_EQ(dlg.m_frailty[1], 1.0);
  // 8 holds 1's child, born where 1 stood.
  EXPECT_EQ(dlg.m_x[8], 70.0);
  EXPECT_EQ(dlg.m_y[8], 40.0);
  EXPECT_EQ(dlg.m_frailty[8], 1.0);
}
