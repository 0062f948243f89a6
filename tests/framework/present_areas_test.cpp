// What a present tells the backend may have changed: every pixel that differs from the last
// present lies in one of its few rectangles, whichever way it was drawn, and a present after
// a patch drawn through a window DC names that patch, not the whole window.
#include <functional>

#include "framework/ui/window.h"
#include "test_dialogs.h"

namespace fwtest {
namespace {

using fw::headless::Pump;

class PresentAreas : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    backend.setUsesChangedAreas(true);
    Open(dlg);
    id = dlg.m_hWnd->backendId;
    shown = backend.frame(id);
  }
  const std::vector<CRect>& Areas() { return backend.window(id)->changed; }
  // Pixels that differ from the frame presented before and lie in none of the areas the
  // present named; the frame presented now becomes the one before.
  int Missed() {
    const fw::PixelImage now = backend.frame(id);
    int missed = 0;
    for (int y = 0; y < now.height; ++y) {
      for (int x = 0; x < now.width; ++x) {
        const std::size_t at = static_cast<std::size_t>(y) * now.width + x;
        if (now.pixels[at] == shown.pixels[at]) continue;
        bool named = false;
        for (const CRect& r : Areas()) named = named || r.PtInRect(CPoint(x, y));
        if (!named) ++missed;
      }
    }
    shown = now;
    return missed;
  }
  void Fill(CWnd* wnd, int size, COLORREF colour) {
    CDC* dc = wnd->GetDC();
    dc->FillSolidRect(0, 0, size, size, colour);
    wnd->ReleaseDC(dc);
  }
  TestDialog dlg;
  fw::WindowId id = 0;
  fw::PixelImage shown;
};

// Each drawing of a window's device context, at its edges and over them.
TEST_F(PresentAreas, EachDrawingOfAWindowDcIsInTheAreasItNotes) {
  CWnd* white = dlg.GetDlgItem(IDC_WHITE);
  CRect client;
  white->GetClientRect(&client);
  const int w = client.Width();
  const int h = client.Height();
  CBitmap sprite;
  ASSERT_TRUE(sprite.LoadBitmap(139));  // 4 x 4
  HICON icon = AfxGetApp()->LoadIcon(128);
  ASSERT_NE(icon, nullptr);
  struct Case {
    const char* label;
    std::function<void(CDC*)> draw;
  } cases[] = {
      {"pixels at the corners and past them",
       [&](CDC* dc) {
         for (CPoint p : {CPoint(0, 0), CPoint(w - 1, h - 1), CPoint(w, 3), CPoint(-1, 2), CPoint(5, 6)})
           dc->SetPixel(p, RGB(255, 0, 0));
       }},
      {"a wide line over the edge",
       [&](CDC* dc) {
         CPen pen(PS_SOLID, 5, RGB(0, 0, 255));
         CPen* old = dc->SelectObject(&pen);
         dc->MoveTo(3, h - 2);
         dc->LineTo(w + 8, 1);
         dc->SelectObject(old);
       }},
      {"a thin line", [&](CDC* dc) {
         dc->MoveTo(w - 1, 0);
         dc->LineTo(0, h - 1);
       }},
      {"sprites across two corners",
       [&](CDC* dc) {
         CDC memory;
         memory.CreateCompatibleDC(dc);
         CBitmap* old = memory.SelectObject(&sprite);
         dc->BitBlt(-2, -2, 4, 4, &memory, 0, 0, SRCCOPY);
         dc->BitBlt(w - 2, h - 3, 4, 4, &memory, 0, 0, SRCCOPY);
         memory.SelectObject(old);
       }},
      {"an icon", [&](CDC* dc) { dc->DrawIcon(w / 2, 2, icon); }},
      {"a rectangle over the top left", [&](CDC* dc) { dc->FillSolidRect(-5, -5, 12, 12, RGB(0, 255, 0)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    white->Invalidate();  // back to white, presented
    Pump();
    Missed();
    CDC* dc = white->GetDC();
    c.draw(dc);
    white->ReleaseDC(dc);
    Pump();
    EXPECT_EQ(Missed(), 0);
    EXPECT_FALSE(Areas().empty());
  }
}

TEST_F(PresentAreas, EveryChangedPixelLiesInTheAreasAPresentNames) {
  CListBox* list = List(dlg);
  struct Case {
    const char* label;
    std::function<void()> draw;
  } cases[] = {
      {"a control's device context", [&] { Fill(dlg.GetDlgItem(IDC_WHITE), 6, RGB(255, 0, 0)); }},
      {"the dialog's device context", [&] { Fill(&dlg, 200, RGB(0, 0, 255)); }},
      {"an edit's new text", [&] { dlg.GetDlgItem(IDC_EDIT)->SetWindowText("1234"); }},
      {"a list box's new line", [&] { list->AddString("行"); }},
      {"the focus moved", [&] { dlg.GetDlgItem(IDC_LIST)->SetFocus(); }},
      {"a button pressed", [&] { fw::headless::PressButton(&dlg, IDC_PRESS); }},
      {"the whole dialog repainted", [&] { dlg.Invalidate(); }},
      {"a control shown", [&] { dlg.GetDlgItem(IDC_HIDDEN)->ShowWindow(SW_SHOW); }},
      {"a control hidden", [&] { dlg.GetDlgItem(IDC_HIDDEN)->ShowWindow(SW_HIDE); }},
      {"a message box over the dialog and gone",
       [&] {
         fw::headless::SetDriver([](std::uint64_t) { fw::headless::Key(VK_ESCAPE); });
         AfxMessageBox("箱");
         fw::headless::SetDriver(nullptr);
       }},
      {"more patches than a present names, over the controls and the dialog",
       [&] {
         for (int id : {IDC_PRESS, IDC_EDIT, IDC_LIST, IDC_LABEL, IDC_WHITE, IDC_DISABLED, IDC_FRAME, IDC_RIGHT_EDIT,
                        IDC_THROW}) {
           Fill(dlg.GetDlgItem(id), 3, RGB(0, 128, 0));
         }
         CDC* dc = dlg.GetDC();
         for (int i = 0; i < 40; ++i) dc->SetPixel(7 * i % 300, 5 * i % 200, RGB(0, 128, 0));
         dlg.ReleaseDC(dc);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const int before = backend.window(id)->presents;
    c.draw();
    Pump();
    EXPECT_GT(backend.window(id)->presents, before);
    EXPECT_EQ(Missed(), 0);
    EXPECT_LE(Areas().size(), fw::kMaxDrawnAreas);
  }
}

TEST_F(PresentAreas, APatchDrawnIsTheAreaNamedAndNothingDrawnNamesNothing) {
  CWnd* white = dlg.GetDlgItem(IDC_WHITE);
  Fill(white, 6, RGB(255, 0, 0));
  Pump();
  // The patch alone, in the dialog's framebuffer; a repaint names the control, frame and all.
  const CPoint o = fw::headless::ClientOrigin(white);
  EXPECT_EQ(Areas(), std::vector<CRect>{CRect(o.x, o.y, o.x + 6, o.y + 6)});
  white->Invalidate();
  Pump();
  CRect client;
  white->GetClientRect(&client);
  ASSERT_EQ(Areas().size(), 1u);
  const CRect named = Areas()[0];
  EXPECT_TRUE(named.left <= o.x && named.top <= o.y && o.x + client.Width() <= named.right &&
              o.y + client.Height() <= named.bottom);
  EXPECT_LE(named.Width(), client.Width() + 4);
  // A sprite blitted again where it stands, a pixel set to the colour it has: nowhere changed.
  CBitmap sprite;
  ASSERT_TRUE(sprite.LoadBitmap(139));
  for (int pass = 0; pass < 2; ++pass) {
    CDC* dc = white->GetDC();
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap* old = memory.SelectObject(&sprite);
    dc->BitBlt(10, 3, 4, 4, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
    dc->SetPixel(1, 1, RGB(0, 0, 128));
    white->ReleaseDC(dc);
    Pump();
    EXPECT_EQ(Areas().size(), pass == 0 ? 2u : 0u) << pass;  // the sprite and the pixel
    EXPECT_EQ(Missed(), 0);
  }
  // A window shown again with nothing drawn since: nowhere changed.
  const int before = backend.window(id)->presents;
  dlg.m_hWnd->dirty = true;
  Pump();
  EXPECT_EQ(backend.window(id)->presents, before + 1);
  EXPECT_TRUE(Areas().empty());
}

// Drawings one over the other (a sprite erased and drawn a pixel on) may come to the list as
// one area; whatever a DC drew is named by the next present, even one made while the DC is
// still out.
TEST_F(PresentAreas, ADrawingIsNamedByTheNextPresentWhileItsDcIsStillOut) {
  CWnd* white = dlg.GetDlgItem(IDC_WHITE);
  const CPoint o = fw::headless::ClientOrigin(white);
  CDC* dc = white->GetDC();
  dc->FillSolidRect(2, 2, 6, 6, RGB(255, 0, 0));
  dc->FillSolidRect(3, 2, 6, 6, RGB(0, 0, 255));  // overlapping: one area
  Pump();
  EXPECT_EQ(Missed(), 0);
  EXPECT_EQ(Areas(), std::vector<CRect>{CRect(o.x + 2, o.y + 2, o.x + 9, o.y + 8)});
  dc->FillSolidRect(20, 10, 2, 2, RGB(0, 255, 0));
  Pump();
  EXPECT_EQ(Missed(), 0);
  EXPECT_EQ(Areas(), std::vector<CRect>{CRect(o.x + 20, o.y + 10, o.x + 22, o.y + 12)});
  white->ReleaseDC(dc);
}

}  // namespace
}  // namespace fwtest
