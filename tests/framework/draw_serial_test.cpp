// fw::DrawSerial: the number that tells a program whether anything may have drawn into a
// window since it last looked. It must move on every way pixels can change and stay put
// when only other, separate windows are drawn.
#include "test_dialogs.h"

namespace fwtest {
namespace {

using fw::headless::Pump;

class DrawSerial : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    Open(dlg);
  }
  void Fill(CWnd* wnd) {
    CDC* dc = wnd->GetDC();
    dc->FillSolidRect(0, 0, 4, 4, RGB(255, 0, 0));
    wnd->ReleaseDC(dc);
  }
  TestDialog dlg;
};

TEST_F(DrawSerial, MovesOnEveryDrawingThatCanReachTheWindow) {
  CWnd* white = dlg.GetDlgItem(IDC_WHITE);
  struct Case {
    const char* label;
    std::function<void()> draw;
  } cases[] = {
      {"its own device context", [&] { Fill(white); }},
      {"the dialog's device context", [&] { Fill(&dlg); }},
      {"its own repaint", [&] { white->Invalidate(); Pump(); }},
      {"a repaint of the dialog", [&] { dlg.Invalidate(); Pump(); }},
      {"a context taken and given back without drawing", [&] { white->ReleaseDC(white->GetDC()); }},
      {"reading its pixels", [&] { fw::headless::PixelAt(white, 1, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::uint64_t before = fw::DrawSerial(white);
    EXPECT_EQ(fw::DrawSerial(white), before) << "nothing drew in between";
    c.draw();
    EXPECT_NE(fw::DrawSerial(white), before);
  }
}

TEST_F(DrawSerial, StaysWhenOnlySeparateWindowsAreDrawn) {
  CWnd* white = dlg.GetDlgItem(IDC_WHITE);
  const std::uint64_t before = fw::DrawSerial(white);
  Fill(dlg.GetDlgItem(IDC_FRAME));  // beside it, not touching
  Fill(dlg.GetDlgItem(IDC_EDIT));
  dlg.GetDlgItem(IDC_EDIT)->SetWindowText("書き換え");
  Pump();
  EXPECT_EQ(fw::DrawSerial(white), before);
  EXPECT_EQ(fw::DrawSerial(nullptr), 0u);
}

TEST_F(DrawSerial, IsNewOnEveryCallWhileAContextIsOut) {
  // A context still held may draw anywhere it reaches at any moment, even after a look.
  CWnd* white = dlg.GetDlgItem(IDC_WHITE);
  CDC* dc = dlg.GetDC();
  const std::uint64_t a = fw::DrawSerial(white);
  const std::uint64_t b = fw::DrawSerial(white);
  EXPECT_NE(a, b);
  dc->FillSolidRect(0, 0, 400, 300, RGB(0, 0, 255));
  dlg.ReleaseDC(dc);
  const std::uint64_t c = fw::DrawSerial(white);
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);
  EXPECT_EQ(fw::DrawSerial(white), c);
  {
    CPaintDC paint(white);
    EXPECT_NE(fw::DrawSerial(white), fw::DrawSerial(white));
  }
  const std::uint64_t d = fw::DrawSerial(white);
  EXPECT_EQ(fw::DrawSerial(white), d);
}

}  // namespace
}  // namespace fwtest
