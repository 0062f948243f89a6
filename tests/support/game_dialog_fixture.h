// The game's main dialog with its window on the headless backend, made for each case and
// destroyed after it, and food put exactly where a case needs it.
#pragma once

#include <gtest/gtest.h>

#include "app/game_dlg.h"
#include "support/headless_fixture.h"

class GameDialogFixture : public HeadlessFixture {
 protected:
  static constexpr COLORREF kWhite = RGB(255, 255, 255);
  static constexpr COLORREF kBlack = RGB(0, 0, 0);

  void SetUp() override {
    HeadlessFixture::SetUp();
    ASSERT_TRUE(dlg.Create(IDD_GAME_DIALOG));
  }

  void TearDown() override {
    dlg.DestroyWindow();
    HeadlessFixture::TearDown();
  }

  void PlaceFood(int j, double x, double y, int kind = 0) {
    dlg.m_foodX[j] = x;
    dlg.m_foodY[j] = y;
    dlg.m_foodKind[j] = kind;
  }

  CGameDlg dlg;
};
