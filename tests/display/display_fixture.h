// A main dialog on the headless backend, with helpers that read and paint a control's client
// pixels through its own device context, and that put creatures and food exactly where a
// case needs them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/sprite_slots.h"
#include "framework/headless/headless.h"
#include "support/game_dialog_fixture.h"

class DisplayTest : public GameDialogFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GameDialogFixture::SetUp());
    fw::headless::Pump();  // the controls paint themselves first, as on screen
    // A quiet world that each case rearranges: the creatures in a row near the bottom, apart,
    // facing up; every food slot free.
    for (int i = 0; i < kCreatures; ++i) PlaceCreature(i, 20.0 * i, 250.0, 1, 0);
    for (int j = 0; j < kFoodSlots; ++j) {
      dlg.m_foodX[j] = dlg.m_foodY[j] = 1000.0;
      dlg.m_foodKind[j] = 0;
    }
  }

  CSize ClientSize(int id) {
    CRect r;
    dlg.GetDlgItem(id)->GetClientRect(&r);
    return CSize(r.Width(), r.Height());
  }

  COLORREF Pixel(int id, int x, int y) {
    CWnd* wnd = dlg.GetDlgItem(id);
    CDC* dc = wnd->GetDC();
    const COLORREF c = dc->GetPixel(x, y);
    wnd->ReleaseDC(dc);
    return c;
  }

  void Paint(int id, COLORREF colour) {
    const CSize size = ClientSize(id);
    CWnd* wnd = dlg.GetDlgItem(id);
    CDC* dc = wnd->GetDC();
    dc->FillSolidRect(0, 0, size.cx, size.cy, colour);
    wnd->ReleaseDC(dc);
  }

  // The colour a sprite gives pixel (x, y) of its own image.
  COLORREF SpritePixel(int slot, int x, int y) {
    const fw::PixelImage* image = dlg.m_sprites[slot].image();
    const std::uint32_t p = image->pixels[static_cast<size_t>(y * image->width + x)];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }

  // Every client pixel of a control, as COLORREF.
  struct Picture {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;
    COLORREF at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  };

  // As the headless framebuffer holds them now.
  Picture Read(int id) {
    const fw::PixelImage image = fw::headless::ClientSnapshot(dlg.GetDlgItem(id));
    Picture picture;
    picture.width = image.width;
    picture.height = image.height;
    for (std::uint32_t p : image.pixels) picture.pixels.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    return picture;
  }

  // Whether the picture shows sprite slot with its corner at (x, y), as far as it is visible.
  ::testing::AssertionResult ShowsSprite(const Picture& picture, int slot, int x, int y) {
    const CSize size = dlg.m_spriteSize[slot];
    for (int sy = 0; sy < size.cy; ++sy) {
      for (int sx = 0; sx < size.cx; ++sx) {
        const int px = x + sx, py = y + sy;
        if (!picture.inside(px, py)) continue;
        if (picture.at(px, py) != SpritePixel(slot, sx, sy)) {
          return ::testing::AssertionFailure()
                 << "slot " << slot << " at (" << x << "," << y << "): pixel (" << px << "," << py
                 << ") is 0x" << std::hex << picture.at(px, py) << ", the sprite has 0x"
                 << SpritePixel(slot, sx, sy);
        }
      }
    }
    return ::testing::AssertionSuccess();
  }

  // Pixels outside all the given rectangles that are not the background colour.
  static int MarksOutside(const Picture& picture, const std::vector<CRect>& drawn, COLORREF background) {
    int marks = 0;
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        bool covered = false;
        for (const CRect& r : drawn) covered = covered || r.PtInRect(CPoint(x, y));
        if (!covered && picture.at(x, y) != background) ++marks;
      }
    }
    return marks;
  }

  void Blit(int id, int slot, int x, int y) {
    CWnd* wnd = dlg.GetDlgItem(id);
    CDC* dc = wnd->GetDC();
    dlg.BlitSprite(dc, slot, x, y);
    wnd->ReleaseDC(dc);
  }

  // A genome whose first `fitness` bearings favour their ideal choice and the rest tie.
  void SetFitness(int i, int fitness) {
    static const int kIdeal[kBearings] = {1, 3, 6, 9, 12, 17, 20, 23};
    for (int g = 0; g < kGenes; ++g) dlg.m_genes[i][g] = 0.04;
    for (int b = 0; b < fitness; ++b) dlg.m_genes[i][kIdeal[b]] = 0.05;
  }

  void PlaceCreature(int i, double x, double y, int dir, int fitness) {
    dlg.m_x[i] = x;
    dlg.m_y[i] = y;
    dlg.m_dir[i] = dir;
    SetFitness(i, fitness);
  }
};
