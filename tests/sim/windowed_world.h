// A main dialog with its window on the headless backend, for the steps that draw on the field
// (eating erases food, division and mating erase the replaced creature), laid out by hand.
#pragma once

#include <gtest/gtest.h>

#include "sim_support.h"
#include "support/headless_fixture.h"

class WindowedWorld : public HeadlessFixture {
 protected:
  static constexpr COLORREF kWhite = RGB(255, 255, 255);
  static constexpr COLORREF kBlack = RGB(0, 0, 0);

  void SetUp() override {
    HeadlessFixture::SetUp();
    ASSERT_TRUE(dlg.Create(IDD_GAME_DIALOG));
    simtest::LayOut(dlg);
  }

  void TearDown() override {
    dlg.DestroyWindow();
    HeadlessFixture::TearDown();
  }

  // Blackens the whole field, so that any white blit shows.
  void PaintFieldBlack() {
    CWnd* field = dlg.GetDlgItem(IDC_FIELD);
    CDC* dc = field->GetDC();
    dc->FillSolidRect(0, 0, 300, 300, kBlack);
    field->ReleaseDC(dc);
  }

  // The pixels whitened on a black field: their bounding box and their number.
  struct White {
    int count = 0;
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  };
  White WhiteOnField() {
    White w;
    CWnd* field = dlg.GetDlgItem(IDC_FIELD);
    CDC* dc = field->GetDC();
    for (int y = 0; y < 300; ++y) {
      for (int x = 0; x < 300; ++x) {
        if (dc->GetPixel(x, y) != kWhite) continue;
        ++w.count;
        if (x < w.left) w.left = x;
        if (y < w.top) w.top = y;
        if (x > w.right) w.right = x;
        if (y > w.bottom) w.bottom = y;
      }
    }
    field->ReleaseDC(dc);
    return w;
  }

  void PlaceFood(int j, double x, double y, int kind = 0) {
    dlg.m_foodX[j] = x;
    dlg.m_foodY[j] = y;
    dlg.m_foodKind[j] = kind;
  }

  CGameDlg dlg;
};
