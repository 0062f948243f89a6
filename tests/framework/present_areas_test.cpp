// What a present tells the backend may have changed: every pixel that differs from the last
// present lies in one of its few rectangles, whichever way it was drawn, and a present after
// drawing into one control names that control's area, not the whole window.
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
      {"twelve controls drawn at once",
       [&] {
         for (int id : {IDC_PRESS, IDC_EDIT, IDC_LIST, IDC_LABEL, IDC_WHITE, IDC_DISABLED, IDC_FRAME, IDC_RIGHT_EDIT,
                        IDC_THROW, IDC_PRESS, IDC_EDIT, IDC_LIST}) {
           Fill(dlg.GetDlgItem(id), 3, RGB(0, 128, 0));
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const int before = backend.window(id)->presents;
    c.draw();
    Pump();
    EXPECT_GT(backend.window(id)->presents, before);
    EXPECT_EQ(Missed(), 0);
    EXPECT_LE(Areas().size(), 8u);
  }
}

TEST_F(PresentAreas, AControlDrawnIsTheAreaNamedAndNothingDrawnNamesNothing) {
  CWnd* white = dlg.GetDlgItem(IDC_WHITE);
  Fill(white, 6, RGB(255, 0, 0));
  Pump();
  // Its client area, in the dialog's framebuffer.
  const CPoint o = fw::headless::ClientOrigin(white);
  CRect client;
  white->GetClientRect(&client);
  EXPECT_EQ(Areas(), std::vector<CRect>{CRect(o.x, o.y, o.x + client.Width(), o.y + client.Height())});
  // A window shown again with nothing drawn since: nowhere changed.
  const int before = backend.window(id)->presents;
  dlg.m_hWnd->dirty = true;
  Pump();
  EXPECT_EQ(backend.window(id)->presents, before + 1);
  EXPECT_TRUE(Areas().empty());
}

}  // namespace
}  // namespace fwtest
