/*
 * Checks how a creature picks its food, judges where it lies, turns and moves. ChooseTargets fills
 * m_target, ComputeBearings turns that into m_bearing relative to the heading m_dir, Steer changes
 * m_dir by the gene triple of that bearing, and MoveCreature steps or wraps the position. Most
 * tests set the input of one step by hand, so that an error in an earlier step cannot blur the
 * result. The move tests also seed the generator, because a move's first draw decides between the
 * heading and a random direction.
 */
#include <gtest/gtest.h>

#include "sim_support.h"

using simtest::Lcg;
using simtest::SeedForFirstDraw;

namespace {

class Steering : public ::testing::Test {
 protected:
  void SetUp() override { simtest::LayOut(dlg); }
  CGameDlg dlg;
};

// A first draw of 20000 is Rand10 6: no wander, and the step uses the heading.
constexpr int kNoWanderDraw = 20000;

}  // namespace

// Free slots are not skipped in the search: all of them sit at the same far point, so they tie and
// slot 0 wins.
TEST_F(Steering, WithNoFoodEveryCreatureTargetsSlotZeroTowardTheFarCorner) {
  for (int i = 0; i < kCreatures; ++i) {
    dlg.m_x[i] = 100.0;
    dlg.m_y[i] = 100.0;
    dlg.m_dir[i] = i % 8;
    // A wrong target is planted so that the test fails if ChooseTargets leaves it alone.
    dlg.m_target[i] = 7;
  }
  dlg.ChooseTargets();
  dlg.ComputeBearings();
  for (int i = 0; i < kCreatures; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(dlg.m_target[i], 0);
    // (1000, 1000) lies down-right: compass point 4.
    EXPECT_EQ(dlg.m_bearing[i], (4 + 8 - i % 8) % 8);
  }
}

// In the first row the food centres are at x 98 and 118, both 10 from 108. Moving the second to
// 115 puts its centre at 117, only 9 away. In the last row both centres are 44 off on each axis.
TEST_F(Steering, TargetIsTheNearestFoodAndTheLowestSlotOnATie) {
  struct Row {
    double foodA[2];
    int slotA;
    double foodB[2];
    int slotB;
    int expected;
    const char* label;
  } rows[] = {
      // Creature centre (108, 108); food centres are their corner + 2.
      {{96.0, 106.0}, 1, {116.0, 106.0}, 3, 1, "equal distance, lower slot first"},
      {{96.0, 106.0}, 5, {116.0, 106.0}, 2, 2, "equal distance, lower slot second"},
      {{96.0, 106.0}, 4, {115.0, 106.0}, 9, 9, "one pixel nearer wins"},
      {{150.0, 150.0}, 0, {62.0, 62.0}, 19, 0, "slot 0 keeps an exact tie"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Clears the food of the row before, which would otherwise stay in its slots and could be
    // nearer than this row's.
    simtest::LayOut(dlg);
    dlg.m_x[6] = 100.0;
    dlg.m_y[6] = 100.0;
    dlg.m_foodX[row.slotA] = row.foodA[0];
    dlg.m_foodY[row.slotA] = row.foodA[1];
    dlg.m_foodX[row.slotB] = row.foodB[0];
    dlg.m_foodY[row.slotB] = row.foodB[1];
    dlg.ChooseTargets();
    EXPECT_EQ(dlg.m_target[6], row.expected);
  }
}

// A search that measured across the edge would pick slot 0. The plain distance picks slot 1, so a
// creature beside an edge may turn away from food just over it.
TEST_F(Steering, TargetDistanceIgnoresTheWrappingEdges) {
  dlg.m_x[0] = 0.0;
  dlg.m_y[0] = 100.0;
  dlg.m_foodX[0] = 296.0;  // 10 pixels away across the edge, 290 the straight way
  dlg.m_foodY[0] = 106.0;
  dlg.m_foodX[1] = 200.0;
  dlg.m_foodY[1] = 106.0;  // 194 pixels away
  dlg.ChooseTargets();
  EXPECT_EQ(dlg.m_target[0], 1);
}

// Compass points run clockwise from 0 at up-left: up is 1, right 3, down 5 and left 7. The bearing
// counts on from the heading, so 0 is ahead and 4 behind. In the first row the food is at point 0
// and the heading is 7, giving (0 - 7 + 8) % 8 = 1.
TEST_F(Steering, BearingIsTheNearestCompassPointRelativeToTheHeading) {
  struct Row {
    double food[2];
    int dir;
    int expected;
    const char* label;
  } rows[] = {
      // Creature at (100, 100).
      {{50.0, 50.0}, 7, 1, "up-left food, heading left: 45 right"},
      {{0.0, 108.0}, 0, 7, "food left, heading up-left: 45 left"},
      {{200.0, 108.0}, 3, 0, "food right, heading right: ahead"},
      {{200.0, 108.0}, 7, 4, "food right, heading left: behind"},
      {{108.0, 0.0}, 5, 4, "food above, heading down: behind"},
      {{108.0, 300.0}, 2, 3, "food below, heading up-right"},
      {{108.0, 108.0}, 0, 1, "food at the centre: four points tie, the lowest is up"},
      {{108.0, 108.0}, 2, 7, "same tie seen heading up-right"},
      // Close to the line between two points: a compass point off by 0.01 would flip these.
      {{64.0, 90.0}, 0, 7, "just nearer left than up-left"},
      {{69.0, 92.0}, 0, 0, "just nearer up-left than left"},
      {{92.0, 69.0}, 0, 0, "just nearer up-left than up"},
      {{117.0, 86.0}, 0, 1, "just nearer up than up-right"},
      {{126.0, 64.0}, 0, 1, "up, by the x of up-right"},
      {{152.0, 126.0}, 0, 3, "just nearer right than down-right"},
      {{88.0, 157.0}, 0, 5, "just nearer down than down-left"},
      {{64.0, 126.0}, 0, 7, "left, by the y of down-left"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // No new layout is needed between rows: each one overwrites the same creature, the same target
    // and the same slot.
    dlg.m_x[4] = 100.0;
    dlg.m_y[4] = 100.0;
    dlg.m_dir[4] = row.dir;
    dlg.m_target[4] = 11;
    dlg.m_foodX[11] = row.food[0];
    dlg.m_foodY[11] = row.food[1];
    dlg.ComputeBearings();
    EXPECT_EQ(dlg.m_bearing[4], row.expected);
  }
}

// Each bearing owns three weights, in the order right, straight, left. Right adds one to the
// heading and left takes one away, modulo 8, so 7 turns right to 0 and 0 turns left to 7.
TEST_F(Steering, SteerTakesTheLargestWeightPreferringRightThenStraight) {
  struct Row {
    int bearing;
    int dir;
    double right, straight, left;
    int expected;
    const char* label;
  } rows[] = {
      {0, 3, 0.2, 0.2, 0.1, 4, "right ties straight: right"},
      {1, 3, 0.1, 0.2, 0.2, 3, "straight ties left: straight"},
      {2, 3, 0.3, 0.3, 0.3, 4, "three equal: right"},
      {3, 3, 0.1, 0.2, 0.3, 2, "left largest"},
      {4, 3, 0.2, 0.1, 0.2, 4, "right ties left: right"},
      {5, 3, 0.1, 0.3, 0.2, 3, "straight largest"},
      {6, 7, 0.3, 0.1, 0.2, 0, "right from left wraps to up-left"},
      {7, 0, 0.1, 0.2, 0.3, 7, "left from up-left wraps to left"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    simtest::LayOut(dlg);
    // Every other triple says "left", so a wrong triple shows.
    for (int b = 0; b < kBearings; ++b) simtest::SetTriple(dlg, 8, b, 0.0, 0.0, 1.0);
    simtest::SetTriple(dlg, 8, row.bearing, row.right, row.straight, row.left);
    dlg.m_bearing[8] = row.bearing;
    dlg.m_dir[8] = row.dir;
    dlg.Steer();
    EXPECT_EQ(dlg.m_dir[8], row.expected);
  }
}

TEST_F(Steering, MoveStepsOrWrapsOneCoordinate) {
  struct Row {
    int dir;
    double x, y;
    double toX, toY;
    const char* label;
  } rows[] = {
      {0, 100.0, 100.0, 100.0 - 0.71, 100.0 - 0.71, "up-left step"},
      {0, 0.5, 0.5, 284.0, 0.5, "up-left corner: x wraps first"},
      {0, 284.0, 0.5, 284.0, 284.0, "up-left: then y wraps"},
      {0, 0.71, 50.0, 284.0, 50.0, "up-left at exactly 0.71 wraps"},
      {1, 50.0, 1.0, 50.0, 284.0, "up at exactly 1.0 wraps"},
      {1, 50.0, 1.5, 50.0, 0.5, "up from 1.5 steps to 0.5"},
      {2, 283.29, 100.0, 0.0, 100.0, "up-right at 283.29 wraps x"},
      {2, 283.2, 0.71, 283.2, 284.0, "up-right at the top wraps y"},
      {2, 283.2, 100.0, 283.2 + 0.71, 100.0 - 0.71, "up-right step"},
      {3, 282.99, 7.0, 282.99 + 1.0, 7.0, "right from 282.99 steps"},
      {3, 283.0, 7.0, 0.0, 7.0, "right at 283.0 wraps"},
      {4, 283.29, 283.29, 0.0, 283.29, "down-right corner: x wraps first"},
      {4, 10.0, 283.29, 10.0, 0.0, "down-right at the bottom wraps y"},
      {4, 10.0, 20.0, 10.0 + 0.71, 20.0 + 0.71, "down-right step"},
      {5, 9.0, 283.0, 9.0, 0.0, "down at 283.0 wraps"},
      {5, 9.0, 282.5, 9.0, 283.5, "down step"},
      {6, 0.5, 283.5, 284.0, 283.5, "down-left corner: x wraps first"},
      {6, 30.0, 283.29, 30.0, 0.0, "down-left at the bottom wraps y"},
      {6, 30.0, 40.0, 30.0 - 0.71, 40.0 + 0.71, "down-left step"},
      {7, 1.0, 9.0, 284.0, 9.0, "left at exactly 1.0 wraps"},
      {7, 1.25, 9.0, 0.25, 9.0, "left step"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Seeded again for every row so that the first draw is 20000 each time. It lies from 19662 up
    // to but not including 22939, the range of 6, and so is not the wander value 0.
    sim::srand(SeedForFirstDraw(kNoWanderDraw));
    dlg.m_dir[2] = row.dir;
    dlg.m_x[2] = row.x;
    dlg.m_y[2] = row.y;
    dlg.MoveCreature(2);
    EXPECT_EQ(dlg.m_x[2], row.toX);
    EXPECT_EQ(dlg.m_y[2], row.toY);
    EXPECT_EQ(dlg.m_dir[2], row.dir);
    Lcg model(SeedForFirstDraw(kNoWanderDraw));
    // The model skips the one draw the move should take. The next draws then agree only if the
    // move took no more and no fewer, barring a chance match.
    model.Next();
    EXPECT_EQ(sim::rand(), model.Next()) << "one draw only";
  }
}

// On the first tick only x wraps and y waits at 0.5. On the second, x is at 284 and no longer near
// its limit, so y wraps. The third is an ordinary step.
TEST_F(Steering, CornerWrapTakesTwoTicksThenStepsNormally) {
  dlg.m_dir[0] = 0;
  dlg.m_x[0] = 0.5;
  dlg.m_y[0] = 0.5;
  const double expected[][2] = {{284.0, 0.5}, {284.0, 284.0}, {284.0 - 0.71, 284.0 - 0.71}};
  for (const auto& step : expected) {
    sim::srand(SeedForFirstDraw(kNoWanderDraw));
    dlg.MoveCreature(0);
    EXPECT_EQ(dlg.m_x[0], step[0]);
    EXPECT_EQ(dlg.m_y[0], step[1]);
  }
}

TEST_F(Steering, WanderRedrawsUntilSevenOrLessAndKeepsTheHeading) {
  // A sequence 0 (wander), then 8 and 9 (drawn again), then a direction of 0..7.
  const std::uint32_t seed = simtest::FindSeed([](Lcg lcg) {
    // && evaluates from left to right, so the calls read successive draws. The generator is passed
    // by value, which lets each candidate seed start afresh.
    return lcg.Next10() == 0 && lcg.Next10() == 8 && lcg.Next10() == 9 && lcg.Next10() == 3;
  });
  dlg.m_dir[5] = 1;  // heading up; the wander step goes right
  dlg.m_x[5] = 100.0;
  dlg.m_y[5] = 100.0;
  sim::srand(seed);
  dlg.MoveCreature(5);
  // The accepted draw is 3, right, so x grows by 1.0 while the heading stays up. The random
  // direction serves this one move only.
  EXPECT_EQ(dlg.m_x[5], 101.0);
  EXPECT_EQ(dlg.m_y[5], 100.0);
  EXPECT_EQ(dlg.m_dir[5], 1);
  Lcg model(seed);
  for (int n = 0; n < 4; ++n) model.Next();
  EXPECT_EQ(sim::rand(), model.Next()) << "four draws taken";
}

// Guards against 0 being taken for "no direction" and drawn again. Following the heading instead
// would have led to (50, 61).
TEST_F(Steering, WanderToAnyDirectionIncludingZero) {
  // Wander then 0: the step goes up-left although the heading is down.
  const std::uint32_t seed = simtest::FindSeed([](Lcg lcg) {
    return lcg.Next10() == 0 && lcg.Next10() == 0;
  });
  dlg.m_dir[3] = 5;
  dlg.m_x[3] = 50.0;
  dlg.m_y[3] = 60.0;
  sim::srand(seed);
  dlg.MoveCreature(3);
  EXPECT_EQ(dlg.m_x[3], 50.0 - 0.71);
  EXPECT_EQ(dlg.m_y[3], 60.0 - 0.71);
  EXPECT_EQ(dlg.m_dir[3], 5);
}
