// A main dialog with its window on the headless backend, for the steps that draw on the field
// (eating erases food, division and mating erase the replaced creature), laid out by hand.
#pragma once

#include <gtest/gtest.h>

#include "sim_support.h"
#include "support/game_dialog_fixture.h"

class WindowedWorld : public GameDialogFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GameDialogFixture::SetUp());
    simtest::LayOut(dlg);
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
};
