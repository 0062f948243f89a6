#include "windowed_world.h"

using simtest::Lcg;

namespace {

class Mating : public WindowedWorld {
 protected:
  // Creatures 3 and 6 ready and touching; 3 is mateB, 6 mateA.
  void PairUp() {
    dlg.m_cooldown[3] = 0;
    dlg.m_cooldown[6] = 0;
    dlg.m_x[3] = 100.0, dlg.m_y[3] = 101.0;
    dlg.m_x[6] = 111.0, dlg.m_y[6] = 114.0;
    for (int g = 0; g < kGenes; ++g) {
      dlg.m_genes[6][g] = 0.02;  // A
      dlg.m_genes[3][g] = 0.06;  // B
    }
  }
};

}  // namespace

TEST_F(Mating, ChildTakesEachGeneFromEitherParentAndSumsToOne) {
  PairUp();
  dlg.m_frailty[8] = 5.0;
  dlg.m_dir[8] = 6;
  dlg.m_meals[8] = 2;
  dlg.FindMates();
  ASSERT_EQ(dlg.m_mateA, 6);
  ASSERT_EQ(dlg.m_mateB, 3);
  sim::srand(4321);
  dlg.Mate();

  Lcg model(4321);
  double copied[kGenes];
  double sum = 0.0;
  for (int g = 0; g < kGenes; ++g) {
    copied[g] = model.Next10() < 5 ? 0.02 : 0.06;
    sum += copied[g];
  }
  for (int g = 0; g < kGenes; ++g) EXPECT_EQ(dlg.m_genes[8][g], copied[g] / sum) << g;
  EXPECT_NEAR(simtest::GeneSum(dlg, 8), 1.0, 1e-12);
  EXPECT_EQ(dlg.m_x[8], (111.0 + 100.0) / 2);
  EXPECT_EQ(dlg.m_y[8], (114.0 + 101.0) / 2);
  EXPECT_EQ(dlg.m_frailty[8], 1.0);
  EXPECT_EQ(dlg.m_fed[8], 1);
  EXPECT_EQ(dlg.m_dir[8], 6);  // kept from the replaced creature
  EXPECT_EQ(dlg.m_meals[8], 2);
  EXPECT_EQ(sim::rand(), model.Next()) << "24 draws taken";
}

TEST_F(Mating, MatesAndChildCoolDownFor80TicksCountedFromThisTick) {
  PairUp();
  dlg.m_frailty[0] = 4.0;
  dlg.m_cooldown[0] = 7;  // the replaced creature's count does not carry over
  dlg.FindMates();
  sim::srand(1);
  dlg.Mate();
  EXPECT_EQ(dlg.m_cooldown[3], 80);
  EXPECT_EQ(dlg.m_cooldown[6], 80);
  EXPECT_EQ(dlg.m_cooldown[0], 80);
  dlg.m_x[0] = dlg.m_y[0] = 250.0;  // the child out of the way of its parents
  dlg.AgeCreatures();
  EXPECT_EQ(dlg.m_cooldown[3], 79);
  EXPECT_EQ(dlg.m_cooldown[6], 79);
  EXPECT_EQ(dlg.m_cooldown[0], 79);
  // The pair stays apart from mating until cooldown is over, though still touching.
  for (int tick = 0; tick < 79; ++tick) {
    dlg.FindMates();
    ASSERT_EQ(dlg.m_mateA, -1) << tick;
    dlg.AgeCreatures();
  }
  dlg.FindMates();
  EXPECT_EQ(dlg.m_mateA, 6);
  EXPECT_EQ(dlg.m_mateB, 3);
}

TEST_F(Mating, ChildIsRepairedUpToTheFitterParent) {
  PairUp();
  simtest::SetIdeal(dlg, 3);  // B: fitness 8; A stays at 0
  dlg.m_frailty[9] = 3.0;
  dlg.FindMates();
  sim::srand(99);
  dlg.Mate();
  EXPECT_EQ(dlg.Fitness(9), 8);
}

TEST_F(Mating, BothMatesAreProtectedFromReplacement) {
  PairUp();
  dlg.m_frailty[3] = 9.0;
  dlg.m_frailty[6] = 8.0;
  dlg.m_frailty[4] = 2.0;
  dlg.FindMates();
  sim::srand(3);
  dlg.Mate();
  EXPECT_EQ(dlg.m_frailty[4], 1.0);  // the child
  EXPECT_EQ(dlg.m_x[4], 105.5);
  // 9 and 8 halved in turn until the unprotected 2.0 at index 4 leads: 3 ends at 1.125, and
  // 6 at 2.0 loses the tie to the lower index.
  EXPECT_EQ(dlg.m_frailty[3], 1.125);
  EXPECT_EQ(dlg.m_frailty[6], 2.0);
}

TEST_F(Mating, ReplacedCreatureIsErasedAtItsOldTruncatedPosition) {
  PairUp();
  dlg.m_frailty[1] = 6.0;
  dlg.m_x[1] = 3.9, dlg.m_y[1] = 284.0;
  dlg.FindMates();
  PaintFieldBlack();
  sim::srand(2);
  dlg.Mate();
  const White w = WhiteOnField();
  EXPECT_EQ(w.count, 256);
  EXPECT_EQ(w.left, 3);
  EXPECT_EQ(w.top, 284);
  EXPECT_EQ(w.right, 18);
  EXPECT_EQ(w.bottom, 299);
}

TEST_F(Mating, WithoutAPairNothingHappens) {
  dlg.FindMates();
  ASSERT_EQ(dlg.m_mateA, -1);
  PaintFieldBlack();
  CGameDlg before;
  simtest::LayOut(before);
  sim::srand(10);
  dlg.Mate();
  EXPECT_EQ(sim::rand(), Lcg(10).Next());
  EXPECT_EQ(WhiteOnField().count, 0);
  for (int i = 0; i < kCreatures; ++i) {
    EXPECT_EQ(dlg.m_frailty[i], before.m_frailty[i]);
    EXPECT_EQ(dlg.m_cooldown[i], before.m_cooldown[i]);
    EXPECT_EQ(dlg.m_x[i], before.m_x[i]);
  }
}
