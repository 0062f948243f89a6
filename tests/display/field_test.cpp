// The field pass: food first, then each creature erased at its old square, moved, and drawn
// at its new one in its fitness colour, facing its heading.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "display/display_fixture.h"
#include "sim/random.h"

namespace {

CRect Square(double x, double y, int size) {
  const int left = static_cast<int>(x), top = static_cast<int>(y);
  return CRect(left, top, left + size, top + size);
}

}  // namespace

TEST_F(DisplayTest, FieldPassRedrawsEveryCreatureFacingItsHeadingInItsColour) {
  struct Case {
    int dir;
    int fitness;
    int slot;
    const char* label;
  };
  const Case cases[kCreatures] = {
      {0, 0, 1, "up-left, yellow"},      {1, 3, 2, "up, yellow"},
      {2, 4, 43, "up-right, maroon"},    {3, 5, 36, "right, red"},
      {4, 6, 13, "down-right, green"},   {5, 7, 22, "down, cyan"},
      {6, 8, 31, "down-left, blue"},     {7, 8, 24, "left, blue"},
      {7, 2, 0, "left, yellow"},         {3, 6, 12, "right, green"},
  };
  double oldX[kCreatures], oldY[kCreatures];
  for (int i = 0; i < kCreatures; ++i) {
    oldX[i] = 30.0 + 50.0 * (i % 5) + 0.5;
    oldY[i] = 60.0 + 120.0 * (i / 5) + 0.25;
    PlaceCreature(i, oldX[i], oldY[i], cases[i].dir, cases[i].fitness);
  }
  Paint(IDC_FIELD, kBlack);
  sim::srand(7);
  dlg.DrawField();
  const Picture field = Read(IDC_FIELD);

  for (int i = 0; i < kCreatures; ++i) {
    SCOPED_TRACE("creature " + std::to_string(i) + ", " + cases[i].label);
    EXPECT_EQ(dlg.m_dir[i], cases[i].dir);  // moving never turns the creature
    EXPECT_LE(std::fabs(dlg.m_x[i] - oldX[i]), 1.0);
    EXPECT_LE(std::fabs(dlg.m_y[i] - oldY[i]), 1.0);
    const CRect now = Square(dlg.m_x[i], dlg.m_y[i], 16);
    EXPECT_TRUE(ShowsSprite(field, cases[i].slot, now.left, now.top));
    // What is left of the old square is white.
    const CRect before = Square(oldX[i], oldY[i], 16);
    for (int y = before.top; y < before.bottom; ++y) {
      for (int x = before.left; x < before.right; ++x) {
        if (!now.PtInRect(CPoint(x, y))) {
          EXPECT_EQ(field.at(x, y), kWhite) << x << "," << y;
        }
      }
    }
  }
  // Twenty free food slots were drawn too, and left no mark anywhere.
  std::vector<CRect> reach;
  for (int i = 0; i < kCreatures; ++i) {
    reach.push_back(Square(oldX[i] - 1.0, oldY[i] - 1.0, 18));  // a step is at most one pixel
  }
  EXPECT_EQ(MarksOutside(field, reach, kBlack), 0);
}

TEST_F(DisplayTest, FieldPassDrawsAtTheTruncatedPosition) {
  PlaceCreature(0, 283.7, 100.25, 5, 8);  // heading down: x stays 283.7
  Paint(IDC_FIELD, kBlack);
  sim::srand(7);
  dlg.DrawField();
  ASSERT_DOUBLE_EQ(dlg.m_x[0], 283.7) << "the seed must give no wander for this case";
  ASSERT_DOUBLE_EQ(dlg.m_y[0], 101.25);
  const Picture field = Read(IDC_FIELD);
  EXPECT_TRUE(ShowsSprite(field, 24 + 6, 283, 101));
  EXPECT_EQ(field.at(282, 101 + 8), kBlack);  // left of the old and the new square
  EXPECT_EQ(field.at(283, 101 + 8), kBlack);  // the rim; drawn at 284 it would be erased white
  EXPECT_EQ(field.at(298, 101 + 8), kBlack);
  EXPECT_EQ(field.at(299, 101 + 8), kBlack);  // right of the square: never touched
  EXPECT_EQ(field.at(283, 100), kWhite);      // the old square's top row, erased
  EXPECT_EQ(field.at(298, 100), kWhite);
}

TEST_F(DisplayTest, FoodIsDrawnFirstSoACreatureHidesTheFoodBeneathIt) {
  PlaceCreature(0, 100.0, 100.0, 1, 0);
  PlaceFood(0, 50.0, 50.0, 0);
  PlaceFood(3, 200.9, 200.9, 1);   // drawn at (200, 200)
  PlaceFood(5, 104.0, 110.0, 0);   // under creature 0
  PlaceFood(7, 298.0, -2.0, 1);    // clipped at the top-right corner
  dlg.ClearDisplays();
  sim::srand(7);
  dlg.DrawField();
  const Picture field = Read(IDC_FIELD);
  EXPECT_TRUE(ShowsSprite(field, kPlainFoodSlot, 50, 50));
  EXPECT_EQ(field.at(51, 50), RGB(128, 0, 0));
  EXPECT_TRUE(ShowsSprite(field, kScrambleFoodSlot, 200, 200));
  EXPECT_EQ(field.at(201, 201), RGB(255, 0, 0));
  EXPECT_TRUE(ShowsSprite(field, kScrambleFoodSlot, 298, -2));
  EXPECT_EQ(field.at(298, 0), RGB(255, 0, 0));
  EXPECT_EQ(field.at(299, 0), RGB(255, 0, 0));
  EXPECT_EQ(field.at(299, 1), RGB(255, 0, 0));
  EXPECT_EQ(field.at(298, 1), kWhite);  // the dot's bottom-left corner
  // The food under the creature was erased, then covered by the creature's own pixels.
  const CRect now = Square(dlg.m_x[0], dlg.m_y[0], 16);
  ASSERT_TRUE(now.PtInRect(CPoint(104, 110)));
  EXPECT_TRUE(ShowsSprite(field, 2, now.left, now.top));
}

TEST_F(DisplayTest, ALaterCreaturesEraserWhitensAnEarlierCreature) {
  PlaceCreature(0, 100.0, 100.0, 5, 0);  // down to (100, 101): rows 101..116
  PlaceCreature(1, 108.0, 100.0, 1, 0);  // up to (108, 99): its eraser covers rows 100..115
  dlg.ClearDisplays();
  sim::srand(7);
  dlg.DrawField();
  ASSERT_DOUBLE_EQ(dlg.m_y[0], 101.0) << "the seed must give no wander for this case";
  ASSERT_DOUBLE_EQ(dlg.m_y[1], 99.0);
  const Picture field = Read(IDC_FIELD);
  EXPECT_TRUE(ShowsSprite(field, 2, 108, 99));
  // Row 115 of the field is creature 0's row 14; its right half under creature 1's old square
  // went white, its left half is as drawn.
  EXPECT_EQ(field.at(109, 115), kWhite);
  EXPECT_EQ(field.at(107, 115), SpritePixel(6, 7, 14));
  EXPECT_EQ(SpritePixel(6, 9, 14), RGB(255, 255, 0));  // where creature 0 was yellow
}
