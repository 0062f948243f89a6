// Choosing the replaced creature, finding a mating pair and ageing: the steps that draw nothing.
#include <gtest/gtest.h>

#include "sim_support.h"

namespace {

// Each test starts from LayOut's world, with creatures far apart, none ready to mate and every
// frailty 1, and changes only what it is about. No window is created.
class Replacement : public ::testing::Test {
 protected:
  void SetUp() override { simtest::LayOut(dlg); }
  // Values fill the creatures from index 0. A shorter list leaves the rest as they were, and a
  // list longer than kCreatures would write past the array.
  void SetFrailties(std::initializer_list<double> values) {
    int k = 0;
    for (double v : values) dlg.m_frailty[k++] = v;
  }
  CGameDlg dlg;
};

}  // namespace

// The top frailty of 7.0 stands at 2, 5 and 8, so index 2 wins. Passing -1 twice protects nobody,
// so nothing is halved.
TEST_F(Replacement, FrailestIsReplacedLowestIndexOnATie) {
  SetFrailties({1.0, 2.0, 7.0, 3.0, 1.0, 7.0, 0.5, 6.9, 7.0, 1.0});
  EXPECT_EQ(dlg.ChooseReplaced(-1, -1), 2);
  EXPECT_EQ(dlg.m_frailty[2], 7.0);
}

TEST_F(Replacement, ProtectedParentIsHalvedUntilAnotherIsFrailer) {
  // Parent 10.0, the others 3.0: halved to 5.0 and to 2.5, then creature 1 (the lowest at
  // 3.0) is replaced.
  SetFrailties({10.0, 3.0, 3.0, 3.0, 3.0, 3.0, 3.0, 3.0, 3.0, 3.0});
  EXPECT_EQ(dlg.ChooseReplaced(0, -1), 1);
  EXPECT_EQ(dlg.m_frailty[0], 2.5);
  for (int k = 1; k < kCreatures; ++k) EXPECT_EQ(dlg.m_frailty[k], 3.0) << k;
}

TEST_F(Replacement, ProtectedTieGoesToTheNextLowestAmongTheFrailest) {
  SetFrailties({1.0, 2.0, 7.0, 3.0, 1.0, 7.0, 0.5, 6.9, 7.0, 1.0});
  // Creature 2 leads but is protected, so it drops to 3.5. Then 5 and 8 still tie at 7.0 and the
  // lower index is taken.
  EXPECT_EQ(dlg.ChooseReplaced(2, -1), 5);
  EXPECT_EQ(dlg.m_frailty[2], 3.5);
}

TEST_F(Replacement, BothMatesAreProtected) {
  SetFrailties({1.0, 2.0, 7.0, 3.0, 1.0, 7.0, 0.5, 6.9, 7.0, 1.0});
  // First 2 and then 5 are halved to 3.5, which leaves 8 in the lead. The chosen creature keeps
  // its own frailty.
  EXPECT_EQ(dlg.ChooseReplaced(2, 5), 8);
  EXPECT_EQ(dlg.m_frailty[2], 3.5);
  EXPECT_EQ(dlg.m_frailty[5], 3.5);
  EXPECT_EQ(dlg.m_frailty[8], 7.0);
}

// 1e300 is a little over 2 to the 996th, so it takes 997 halvings to fall below the others' 1.0,
// ending near 0.75. It never reaches zero on the way, and creature 0 is then the lowest of those
// at 1.0.
TEST_F(Replacement, HalvingEndsEvenFromAHugeFrailty) {
  SetFrailties({1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1e300});
  EXPECT_EQ(dlg.ChooseReplaced(9, -1), 0);
  EXPECT_GT(dlg.m_frailty[9], 0.0);
  EXPECT_LT(dlg.m_frailty[9], 1.0);
}

TEST_F(Replacement, MatesAreTheFirstTouchingReadyPair) {
  struct Row {
    double dx, dy;
    bool mate;
    const char* label;
  } rows[] = {
      {16.0, 16.0, true, "exactly 16 apart on both axes"},
      {-16.0, 16.0, true, "16 apart, the other side"},
      {16.5, 0.0, false, "16.5 apart in x"},
      {0.0, -16.01, false, "16.01 apart in y"},
      {0.0, 0.0, true, "on top of each other"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    simtest::LayOut(dlg);
    dlg.m_cooldown[3] = 0;
    dlg.m_cooldown[7] = 0;
    dlg.m_x[3] = 100.0;
    dlg.m_y[3] = 100.0;
    dlg.m_x[7] = 100.0 + row.dx;
    dlg.m_y[7] = 100.0 + row.dy;
    // A stale pair is planted, so the -1 rows show that FindMates clears the old result and does
    // not merely leave it alone.
    dlg.m_mateA = 4;
    dlg.m_mateB = 4;
    dlg.FindMates();
    EXPECT_EQ(dlg.m_mateA, row.mate ? 7 : -1);
    EXPECT_EQ(dlg.m_mateB, row.mate ? 3 : -1);
  }
}

TEST_F(Replacement, MateBIsTheLowestReadyToucherAndMateAItsLowestPartner) {
  // 1 touches 9 but is not ready; 2 touches 6 and 4, both ready.
  dlg.m_x[1] = 10.0, dlg.m_y[1] = 250.0, dlg.m_cooldown[1] = 5;
  // Creature 9 is ready, but the only creature it touches is still cooling down, so it forms no
  // pair.
  dlg.m_x[9] = 20.0, dlg.m_y[9] = 255.0, dlg.m_cooldown[9] = 0;
  dlg.m_x[2] = 150.0, dlg.m_y[2] = 150.0, dlg.m_cooldown[2] = 0;
  dlg.m_x[6] = 160.0, dlg.m_y[6] = 140.0, dlg.m_cooldown[6] = 0;
  // Creatures 4 and 6 are equally far from 2, so only the index order decides between them.
  dlg.m_x[4] = 140.0, dlg.m_y[4] = 160.0, dlg.m_cooldown[4] = 0;
  dlg.FindMates();
  EXPECT_EQ(dlg.m_mateB, 2);
  EXPECT_EQ(dlg.m_mateA, 4);
}

// Creatures 0 and 1 are 284 apart measured straight across, and the wrapping edge does not bring
// them together. Creatures 2 and 3 coincide, but a cooldown of 1 is not yet ready.
TEST_F(Replacement, NoPairWhenTouchingOnlyAcrossTheEdgeOrNotReady) {
  dlg.m_x[0] = 0.0, dlg.m_y[0] = 100.0, dlg.m_cooldown[0] = 0;
  dlg.m_x[1] = 284.0, dlg.m_y[1] = 100.0, dlg.m_cooldown[1] = 0;
  dlg.m_x[2] = 200.0, dlg.m_y[2] = 200.0, dlg.m_cooldown[2] = 1;
  dlg.m_x[3] = 200.0, dlg.m_y[3] = 200.0, dlg.m_cooldown[3] = 0;
  dlg.FindMates();
  EXPECT_EQ(dlg.m_mateA, -1);
  EXPECT_EQ(dlg.m_mateB, -1);
}

// Frailty grows by 1.0 / fed, so a creature with fed 4 goes from 2.0 to 2.25 while one with fed 1
// goes to 3.0. A cooldown already at 0 stays there and does not turn negative.
TEST_F(Replacement, AgeingAddsOneOverFedAndCountsCooldownDown) {
  const int fed[kCreatures] = {1, 4, 3, 2, 1, 1, 9, 1, 1, 1};
  const int cooldown[kCreatures] = {80, 1, 0, 40, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < kCreatures; ++i) {
    dlg.m_fed[i] = fed[i];
    dlg.m_cooldown[i] = cooldown[i];
    dlg.m_frailty[i] = 2.0;
  }
  sim::srand(3);
  const int next = simtest::Lcg(3).Next();
  dlg.AgeCreatures();
  EXPECT_EQ(dlg.m_frailty[0], 3.0);
  EXPECT_EQ(dlg.m_frailty[1], 2.25);
  EXPECT_EQ(dlg.m_frailty[2], 2.0 + 1.0 / 3);
  EXPECT_EQ(dlg.m_frailty[6], 2.0 + 1.0 / 9);
  const int after[kCreatures] = {79, 0, 0, 39, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < kCreatures; ++i) EXPECT_EQ(dlg.m_cooldown[i], after[i]) << i;
  EXPECT_EQ(sim::rand(), next);  // ageing draws nothing
}
