// Food by mouse: which clicks place food, where, in which slot, and of which kind.
#include <gtest/gtest.h>

#include "app/game_fixture.h"

using MouseFood = GameFixture;

namespace {

// Adds one for each slot whose x is at most 900, so a freed slot at 1000 adds nothing. Only x is
// read; y plays no part.
int FoodCount(const CGameDlg& d) {
  int n = 0;
  for (int s = 0; s < kFoodSlots; ++s) n += d.m_foodX[s] <= kFreeSlotTest;
  return n;
}

}  // namespace

// Accepted clicks run from 21 to 319 in x and from 21 to 314 in y; the cases sit on both sides of
// each limit.
TEST_F(MouseFood, LeftClickBoundsAreStrictAndPlaceFoodTwentyPixelsBack) {
  struct Case {
    int x, y;
    bool placed;
    double fx, fy;
    const char* label;
  } cases[] = {
      {20, 100, false, 0, 0, "x = 20"},
      {320, 100, false, 0, 0, "x = 320"},
      {100, 20, false, 0, 0, "y = 20"},
      {100, 315, false, 0, 0, "y = 315, not 320"},
      {100, 318, false, 0, 0, "y inside the field but past 315"},
      {21, 21, true, 1, 1, "first pixel"},
      {319, 314, true, 299, 294, "last pixel"},
      {150, 200, true, 130, 180, "middle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case needs empty slots, since the checks expect a count of one and look only at slot 0.
    dlg->InitWorld();
    fw::headless::Click(dlg.get(), c.x, c.y);
    // The position is recorded even for a click that places no food.
    EXPECT_EQ(dlg->m_clickX, c.x);
    EXPECT_EQ(dlg->m_clickY, c.y);
    EXPECT_EQ(FoodCount(*dlg), c.placed ? 1 : 0);
    if (c.placed) {
      EXPECT_EQ(dlg->m_foodX[0], c.fx);
      EXPECT_EQ(dlg->m_foodY[0], c.fy);
      EXPECT_EQ(dlg->m_foodKind[0], 0);
    }
  }
}

TEST_F(MouseFood, RightClickPlacesScrambleFoodWhereverTheDialogGetsIt) {
  struct Case {
    int x, y;
    const char* label;
  } cases[] = {
      {5, 5, "dialog background, top left"},
      {450, 100, "a genome panel"},
      {30, 480, "the instructions label"},
      {150, 150, "the field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    dlg->InitWorld();
    fw::headless::RightClick(dlg.get(), c.x, c.y);
    // A fatal check, because the slot 0 values below mean nothing unless exactly one food was
    // placed.
    ASSERT_EQ(FoodCount(*dlg), 1);
    // No bounds apply here: the click at (5, 5) puts food at (-15, -15), which still counts as a
    // taken slot.
    EXPECT_EQ(dlg->m_foodX[0], c.x - 20);
    EXPECT_EQ(dlg->m_foodY[0], c.y - 20);
    EXPECT_EQ(dlg->m_foodKind[0], 1);
  }
}

TEST_F(MouseFood, ClicksOnButtonsStayWithTheButtons) {
  CRect r;
  Item(IDC_START)->GetWindowRect(&r);
  CPoint p(r.left + 5, r.top + 5);
  // GetWindowRect gives screen coordinates, while the click helper is given the dialog's client
  // ones.
  dlg->ScreenToClient(&p);
  fw::headless::RightClick(dlg.get(), p.x, p.y);
  EXPECT_EQ(FoodCount(*dlg), 0);
  EXPECT_EQ(dlg->m_clickX, 0);
}

TEST_F(MouseFood, LowestFreeSlotIsFilledAndTheTwentyFirstFoodIsIgnored) {
  for (int i = 0; i < kFoodSlots; ++i) fw::headless::Click(dlg.get(), 30 + i, 40);
  EXPECT_EQ(FoodCount(*dlg), kFoodSlots);
  fw::headless::Click(dlg.get(), 200, 200);
  EXPECT_EQ(FoodCount(*dlg), kFoodSlots);
  EXPECT_EQ(dlg->m_clickX, 200);  // the position is still taken

  // Slot 2 is freed before slot 0, so filling in order of release would fail. The right click must
  // take slot 0 (100 - 20 = 80) and the left click slot 2 (101 - 20 = 81).
  dlg->m_foodX[2] = dlg->m_foodY[2] = kFreeSlotPos;
  dlg->m_foodX[0] = dlg->m_foodY[0] = kFreeSlotPos;
  fw::headless::RightClick(dlg.get(), 100, 100);
  fw::headless::Click(dlg.get(), 101, 101);
  EXPECT_EQ(dlg->m_foodX[0], 80);
  EXPECT_EQ(dlg->m_foodKind[0], 1);
  EXPECT_EQ(dlg->m_foodX[2], 81);
  EXPECT_EQ(dlg->m_foodKind[2], 0);
}

TEST_F(MouseFood, PositionIsTheCursorsWhenTheClickIsHandled) {
  // The press is queued at one place; by the time it is handled the cursor is elsewhere.
  CPoint at(100, 100);
  dlg->ClientToScreen(&at);
  fw::Event down;
  down.type = fw::Event::Type::MouseDown;
  down.button = 1;
  down.window = backend.windowAt(at.x, at.y);
  const auto* w = backend.window(down.window);
  down.x = at.x - w->x;
  down.y = at.y - w->y;
  backend.setCursor(at.x, at.y);
  backend.pushEvent(down);
  CPoint later(200, 150);
  dlg->ClientToScreen(&later);
  // The cursor must move after the press is queued and before Pump handles it. A position taken
  // from the press itself would give food at x 80 instead of 180.
  backend.setCursor(later.x, later.y);
  fw::headless::Pump();
  EXPECT_EQ(dlg->m_clickX, 200);
  EXPECT_EQ(dlg->m_foodX[0], 180);
  EXPECT_EQ(dlg->m_foodY[0], 130);
}

TEST_F(MouseFood, FoodPlacedBeforeTheFirstStartIsGoneAfterIt) {
  fw::headless::Click(dlg.get(), 100, 100);
  EXPECT_EQ(FoodCount(*dlg), 1);
  fw::headless::PressButton(dlg.get(), IDC_START);
  // NewWorld frees every slot.
  EXPECT_EQ(FoodCount(*dlg), 0);
}
