// The sprite store as the dialog loads it, the colour sets by fitness, opaque clipped blits,
// and the white that Start paints over the field and the panels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "display/display_fixture.h"

// Three food-related slots hold 4 x 4 sprites and the remaining slots 16 x 16; a new small sprite
// has to be added to this condition.
TEST_F(DisplayTest, LoadedSpritesTakeTheirSizesFromTheBitmaps) {
  for (int slot = 0; slot < kSprites; ++slot) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    const bool small = slot == kPlainFoodSlot || slot == kFoodEraserSlot || slot == kScrambleFoodSlot;
    EXPECT_EQ(dlg.m_spriteSize[slot], small ? CSize(4, 4) : CSize(16, 16));
    // Fatal on purpose: the width check below would dereference a null image. It compares the
    // width with the recorded size, not the height.
    ASSERT_NE(dlg.m_sprites[slot].image(), nullptr);
    EXPECT_EQ(dlg.m_sprites[slot].image()->width, dlg.m_spriteSize[slot].cx);
  }
}

// The bases lie 8 apart, so a slot is a base plus a facing: fitness 6 gives base 8, and 8 + 3 is
// the bright green sprite of the clipping test. SpriteSetBase is called on the class, so no dialog
// is needed here.
TEST(SpriteSetBase, MapsEachFitnessToItsColourSet) {
  struct Case {
    int fitness;
    int base;
    const char* colour;
  };
  const Case cases[] = {
      {0, 0, "yellow"},  {1, 0, "yellow"}, {2, 0, "yellow"},        {3, 0, "yellow"},
      {4, 40, "maroon"}, {5, 32, "red"},   {6, 8, "bright green"}, {7, 16, "cyan"},
      {8, 24, "blue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fitness) + " " + c.colour);
    EXPECT_EQ(CGameDlg::SpriteSetBase(c.fitness), c.base);
  }
}

// With no rectangles to exempt, MarksOutside covers the whole field, so one pixel changed by the
// small or the large blit fails the test.
TEST_F(DisplayTest, BlitOfAFreeFoodSlotLeavesTheFieldUntouched) {
  Paint(IDC_FIELD, kBlack);
  Blit(IDC_FIELD, kPlainFoodSlot, 1000, 1000);
  Blit(IDC_FIELD, kCreatureEraserSlot, 1000, 1000);
  EXPECT_EQ(MarksOutside(Read(IDC_FIELD), {}, kBlack), 0);
}

TEST_F(DisplayTest, BlitIsClippedAtEveryEdgeOfTheControl) {
  const CSize client = ClientSize(IDC_FIELD);
  // At least 300 pixels each way keep a 16-pixel sprite at coordinate 100 clear of the other
  // edges, so each of the first four cases is cut at one edge.
  ASSERT_GE(client.cx, 300);
  ASSERT_GE(client.cy, 300);
  struct Case {
    int x, y;
    const char* label;
  };
  // At x = -8 columns 0 to 7 of the field receive the sprite's right half. At -15 the sprite spans
  // -15 to 0, which leaves the pixel (0, 0).
  const Case cases[] = {
      {-8, 100, "half off the left"},
      {100, -8, "half off the top"},
      {client.cx - 8, 100, "half off the right"},
      {100, client.cy - 8, "half off the bottom"},
      {-15, -15, "all but one pixel off the top-left"},
      {client.cx - 1, client.cy - 1, "all but one pixel off the bottom-right"},
  };
  const int slot = 8 + 3;  // bright green, facing up-right: no two halves alike
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Repainted for each case, or the previous case's sprite would count as a stray mark.
    Paint(IDC_FIELD, kBlack);
    Blit(IDC_FIELD, slot, c.x, c.y);
    const Picture field = Read(IDC_FIELD);
    EXPECT_TRUE(ShowsSprite(field, slot, c.x, c.y));
    // Nothing that was clipped turns up anywhere else.
    EXPECT_EQ(MarksOutside(field, {CRect(c.x, c.y, c.x + 16, c.y + 16)}, kBlack), 0);
  }
}

TEST_F(DisplayTest, BlitIsOpaqueAndOnlyAsLargeAsTheSprite) {
  Paint(IDC_FIELD, kBlack);
  // The order matters: the dot must lie beneath the creature, otherwise a transparent blit would
  // go unnoticed.
  Blit(IDC_FIELD, kScrambleFoodSlot, 40, 40);  // a dot in the creature's top-left corner
  Blit(IDC_FIELD, 2, 40, 40);                  // yellow, facing up, over it
  Blit(IDC_FIELD, kPlainFoodSlot, 100, 100);
  const Picture field = Read(IDC_FIELD);
  // The creature's white corner covers the dot and the black beneath: (41, 40), (40, 41) and
  // (42, 41) were red, (40, 40) black.
  for (auto [x, y] : {std::pair{40, 40}, {41, 40}, {40, 41}, {42, 41}}) {
    EXPECT_EQ(field.at(x, y), kWhite) << x << "," << y;
  }
  EXPECT_TRUE(ShowsSprite(field, 2, 40, 40));
  EXPECT_TRUE(ShowsSprite(field, kPlainFoodSlot, 100, 100));
  // One pixel is also checked against a literal colour, so the test does not rest on ShowsSprite
  // alone.
  EXPECT_EQ(field.at(101, 100), RGB(128, 0, 0));
  // The food's rectangle is 4 pixels wide, so a food blit that filled a 16-pixel square would
  // leave marks outside it.
  EXPECT_EQ(MarksOutside(field, {CRect(40, 40, 56, 56), CRect(100, 100, 104, 104)}, kBlack), 0);
}

TEST_F(DisplayTest, CreatureEraserWhitensItsWholeSquareFoodIncluded) {
  Paint(IDC_FIELD, kBlack);
  // The food covers 70 to 73 both ways, inside the eraser's 60 to 75, so it must vanish
  // completely.
  Blit(IDC_FIELD, kPlainFoodSlot, 70, 70);
  Blit(IDC_FIELD, kCreatureEraserSlot, 60, 60);
  const Picture field = Read(IDC_FIELD);
  for (int y = 60; y < 76; ++y) {
    for (int x = 60; x < 76; ++x) ASSERT_EQ(field.at(x, y), kWhite) << x << "," << y;
  }
  EXPECT_EQ(MarksOutside(field, {CRect(60, 60, 76, 76)}, kBlack), 0);
}

TEST_F(DisplayTest, ClearDisplaysWhitensFieldAndPanelsButNotLamps) {
  Paint(IDC_FIELD, kBlack);
  for (int i = 0; i < kCreatures; ++i) {
    // Panels and lamps are reached by adding the creature's index, so their control IDs must stay
    // consecutive.
    Paint(IDC_PANEL0 + i, kBlack);
    Paint(IDC_LAMP0 + i, kBlack);
  }
  dlg.ClearDisplays();

  const Picture field = Read(IDC_FIELD);
  // The white square is 300 x 300 from the top-left corner; any part of the field beyond it must
  // still be black.
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 300; ++x) ASSERT_EQ(field.at(x, y), kWhite) << x << "," << y;
  }
  EXPECT_EQ(MarksOutside(field, {CRect(0, 0, 300, 300)}, kBlack), 0);

  for (int i = 0; i < kCreatures; ++i) {
    SCOPED_TRACE("creature " + std::to_string(i));
    const Picture panel = Read(IDC_PANEL0 + i);
    // A control may be smaller than the 157 x 32 that is cleared, so the corners are clamped to
    // the picture: a width of 150 gives lastX 149, one of 200 gives 156. The middle point (80, 16)
    // is not clamped and needs a panel of at least 81 x 17.
    const int lastX = std::min(panel.width, 157) - 1;
    const int lastY = std::min(panel.height, 32) - 1;
    for (auto [x, y] : {std::pair{0, 0}, {lastX, 0}, {0, lastY}, {lastX, lastY}, {80, 16}}) {
      EXPECT_EQ(panel.at(x, y), kWhite) << x << "," << y;
    }
    EXPECT_EQ(MarksOutside(panel, {CRect(0, 0, 157, 32)}, kBlack), 0);
    EXPECT_EQ(MarksOutside(Read(IDC_LAMP0 + i), {}, kBlack), 0);
  }
}
