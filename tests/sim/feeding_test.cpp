/*
 * Places creatures and food by hand, runs one eating pass, and checks meal counts, food slots,
 * genomes, pixels and random draws. A food that a creature touches adds a meal, is painted over in
 * white, and has its slot freed by a move to 1000, 1000. Where scramble food is eaten, a second
 * generator on the same seed predicts the genome, and comparing the next draw of both shows that
 * no draw was added or lost. The seed must be set before the pass for that.
 */
#include "windowed_world.h"

using simtest::Lcg;

namespace {

class Feeding : public WindowedWorld {};

// One scramble genome as the game draws it: 24 whole numbers over their sum, fitness below 4.
void ExpectedScramble(Lcg& lcg, double genes[kGenes]) {
  static const int kIdeal[kBearings] = {1, 3, 6, 9, 12, 17, 20, 23};
  // A rejected attempt still uses up its 24 draws. The generator is passed by reference, so the
  // caller's copy ends where the game's should.
  for (;;) {
    int v[kGenes];
    int sum = 0;
    for (int g = 0; g < kGenes; ++g) sum += (v[g] = lcg.Next10() + 1);
    int fitness = 0;
    for (int b = 0; b < kBearings; ++b) {
      const int i = kIdeal[b];
      bool best = true;
      for (int g = 3 * b; g < 3 * b + 3; ++g) best = best && (g == i || v[i] > v[g]);
      fitness += best ? 1 : 0;
    }
    if (fitness < 4) {
      for (int g = 0; g < kGenes; ++g) genes[g] = static_cast<double>(v[g]) / sum;
      return;
    }
  }
}

}  // namespace

TEST_F(Feeding, ClosedBoxesTouchAtTheirEdges) {
  struct Row {
    double fx, fy;
    bool eaten;
    const char* label;
  } rows[] = {
      {116.0, 100.0, true, "right edge: 100 + 16 >= 116"},
      {117.0, 100.0, false, "one past the right edge"},
      {96.0, 100.0, true, "left edge: 96 + 4 >= 100"},
      {95.0, 100.0, false, "one past the left edge"},
      {100.0, 116.0, true, "bottom edge"},
      {100.0, 117.0, false, "one past the bottom edge"},
      {100.0, 96.0, true, "top edge"},
      {100.0, 95.0, false, "one past the top edge"},
      {116.0, 96.0, true, "corner to corner"},
      {95.9, 108.0, false, "a fraction short"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Without a new layout, meals and the freed slot would carry over into the next row.
    simtest::LayOut(dlg);
    dlg.m_x[0] = 100.0;
    dlg.m_y[0] = 100.0;
    dlg.m_meals[0] = 1;
    dlg.m_fed[0] = 2;
    PlaceFood(7, row.fx, row.fy, 0);
    dlg.Eat();
    EXPECT_EQ(dlg.m_meals[0], row.eaten ? 2 : 1);
    EXPECT_EQ(dlg.m_fed[0], row.eaten ? 3 : 2);
    EXPECT_EQ(dlg.m_foodX[7], row.eaten ? 1000.0 : row.fx);
    EXPECT_EQ(dlg.m_foodY[7], row.eaten ? 1000.0 : row.fy);
  }
}

// The corner 210.9, 40.6 becomes 210, 40, and a 4 by 4 square from there is 16 pixels ending at
// 213, 43. Rounding would shift it by one.
TEST_F(Feeding, EatenFoodIsErasedAtItsTruncatedCorner) {
  dlg.m_x[3] = 200.0;
  dlg.m_y[3] = 30.0;
  PlaceFood(12, 210.9, 40.6, 0);
  PaintFieldBlack();
  dlg.Eat();
  const White w = WhiteOnField();
  EXPECT_EQ(w.count, 16);
  EXPECT_EQ(w.left, 210);
  EXPECT_EQ(w.top, 40);
  EXPECT_EQ(w.right, 213);
  EXPECT_EQ(w.bottom, 43);
}

TEST_F(Feeding, NothingIsErasedWhenNothingIsEaten) {
  PlaceFood(0, 5.0, 5.0, 0);
  PaintFieldBlack();
  dlg.Eat();
  EXPECT_EQ(WhiteOnField().count, 0);
  EXPECT_EQ(dlg.m_foodX[0], 5.0);
}

// Two foods take the count from 2 to 4 within one pass, so the division step, which wants exactly
// 3, does not see it at 3.
TEST_F(Feeding, OneCreatureEatsTwoFoodsInATickAndSkipsDivision) {
  dlg.m_x[4] = 150.0;
  dlg.m_y[4] = 150.0;
  dlg.m_meals[4] = 2;
  dlg.m_fed[4] = 3;
  PlaceFood(2, 152.0, 152.0);
  PlaceFood(9, 160.0, 160.0);
  dlg.Eat();
  EXPECT_EQ(dlg.m_meals[4], 4);
  EXPECT_EQ(dlg.m_fed[4], 5);
  EXPECT_GT(dlg.m_foodX[2], kFreeSlotTest);
  EXPECT_GT(dlg.m_foodX[9], kFreeSlotTest);

  // Four meals is past the division count: nothing divides, now or later.
  sim::srand(8);
  const int next = Lcg(8).Next();
  dlg.Divide();
  EXPECT_EQ(dlg.m_meals[4], 4);
  EXPECT_EQ(sim::rand(), next);
}

// The food spans 112 to 116, inside both creature 6 (100 to 116) and creature 2 (110 to 126). Once
// 2 has eaten, the slot lies far out of reach of 6.
TEST_F(Feeding, TheLowerIndexGetsAFoodThatTwoTouch) {
  dlg.m_x[6] = 100.0, dlg.m_y[6] = 100.0;
  dlg.m_x[2] = 110.0, dlg.m_y[2] = 110.0;
  PlaceFood(0, 112.0, 112.0);
  dlg.Eat();
  EXPECT_EQ(dlg.m_meals[2], 1);
  EXPECT_EQ(dlg.m_meals[6], 0);
  EXPECT_EQ(dlg.m_fed[6], 1);
}

TEST_F(Feeding, FreeSlotKeepsTheKindOfItsLastFood) {
  dlg.m_x[0] = 50.0, dlg.m_y[0] = 50.0;
  PlaceFood(5, 55.0, 55.0, 1);
  sim::srand(1);
  dlg.Eat();
  EXPECT_EQ(dlg.m_foodX[5], 1000.0);
  EXPECT_EQ(dlg.m_foodY[5], 1000.0);
  EXPECT_EQ(dlg.m_foodKind[5], 1);
}

TEST_F(Feeding, ScrambleFoodGivesTheEaterAFreshPoorGenome) {
  // Starting from fitness 8 makes the drop below 4 proof that the genome was replaced.
  simtest::SetIdeal(dlg, 8);
  dlg.m_x[8] = 200.0, dlg.m_y[8] = 200.0;
  PlaceFood(3, 205.0, 205.0, 1);
  sim::srand(2024);
  dlg.Eat();

  Lcg model(2024);
  double expected[kGenes];
  ExpectedScramble(model, expected);
  for (int g = 0; g < kGenes; ++g) EXPECT_EQ(dlg.m_genes[8][g], expected[g]) << g;
  EXPECT_LT(dlg.Fitness(8), 4);
  EXPECT_EQ(dlg.m_meals[8], 1);
  EXPECT_EQ(sim::rand(), model.Next());
}

TEST_F(Feeding, TwoScrambleFoodsRandomizeTwiceInTheOrderEaten) {
  // Creature 1 eats slots 4 and 6, creature 5 then eats slot 0: three genomes in that order.
  dlg.m_x[1] = 20.0, dlg.m_y[1] = 20.0;
  dlg.m_x[5] = 200.0, dlg.m_y[5] = 200.0;
  PlaceFood(0, 205.0, 205.0, 1);
  PlaceFood(4, 22.0, 22.0, 1);
  PlaceFood(6, 30.0, 30.0, 1);
  sim::srand(77);
  dlg.Eat();

  Lcg model(77);
  double first[kGenes], second[kGenes], third[kGenes];
  ExpectedScramble(model, first);
  ExpectedScramble(model, second);
  ExpectedScramble(model, third);
  // The first genome of creature 1 is overwritten by its second. A pass that went slot by slot
  // would give creature 5 the first one instead, since it eats slot 0.
  for (int g = 0; g < kGenes; ++g) {
    EXPECT_EQ(dlg.m_genes[1][g], second[g]) << g;
    EXPECT_EQ(dlg.m_genes[5][g], third[g]) << g;
  }
  EXPECT_EQ(dlg.m_meals[1], 2);
  EXPECT_EQ(sim::rand(), model.Next());
}

TEST_F(Feeding, PlainFoodDrawsNothingAndKeepsTheGenome) {
  simtest::SetIdeal(dlg, 0);
  dlg.m_x[0] = 20.0, dlg.m_y[0] = 20.0;
  PlaceFood(1, 25.0, 25.0, 0);
  sim::srand(5);
  dlg.Eat();
  EXPECT_EQ(dlg.Fitness(0), 8);
  EXPECT_EQ(sim::rand(), Lcg(5).Next());
}
