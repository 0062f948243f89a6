// Statics and window device contexts: what the program draws into a static stays until the
// static is invalidated; a window DC has its origin at the client corner and is clipped to
// the client area; text statics wrap and underline their mnemonic.
#include "framework/draw/classic_look.h"
#include "test_dialogs.h"

namespace fwtest {
namespace {

using fw::headless::Advance;
using fw::headless::PixelAt;
using fw::headless::Pump;

class Statics : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    Open(dlg);
  }
  TestDialog dlg;
};

TEST_F(Statics, DrawingStaysUntilTheStaticIsInvalidated) {
  CWnd* white = dlg.GetDlgItem(IDC_WHITE);
  CDC* dc = white->GetDC();
  dc->FillSolidRect(0, 0, 10, 10, RGB(255, 0, 0));
  white->ReleaseDC(dc);
  dlg.SetTimer(1, 100, nullptr);
  Advance(1000);
  dlg.GetDlgItem(IDC_PRESS)->SetWindowText("再描画");
  dlg.Invalidate();  // the dialog's own background does not cover its controls
  Pump();
  EXPECT_EQ(PixelAt(white, 5, 5), RGB(255, 0, 0));
  white->Invalidate();
  Pump();
  EXPECT_EQ(PixelAt(white, 5, 5), RGB(255, 255, 255));
}

TEST_F(Statics, WindowDcStartsAtTheClientCornerAndIsClippedToIt) {
  CWnd* white = dlg.GetDlgItem(IDC_WHITE);
  CRect client;
  white->GetClientRect(&client);
  const fw::PixelImage before = fw::headless::Snapshot(&dlg);
  CDC* dc = white->GetDC();
  dc->FillSolidRect(-50, -50, client.Width() + 100, client.Height() + 100, RGB(0, 0, 255));
  EXPECT_EQ(dc->GetPixel(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(dc->GetPixel(-1, 0), fw::kInvalidColor);
  EXPECT_EQ(dc->GetPixel(client.Width(), 0), fw::kInvalidColor);
  white->ReleaseDC(dc);
  const fw::PixelImage after = fw::headless::Snapshot(&dlg);
  // Exactly the client area changed: not the sunken edge, nothing beside it.
  EXPECT_EQ(fw::headless::CountDifferences(before, after), client.Width() * client.Height());
  const CPoint o = fw::headless::ClientOrigin(white);
  EXPECT_EQ(after.pixels[static_cast<size_t>(o.y * after.width + o.x)], 0x0000FFu);
  EXPECT_NE(after.pixels[static_cast<size_t>((o.y - 1) * after.width + o.x)], 0x0000FFu);
}

TEST_F(Statics, DeviceContextsArePooledAndComeBackFresh) {
  CWnd* white = dlg.GetDlgItem(IDC_WHITE);
  CDC* first = white->GetDC();
  CPen pen(PS_SOLID, 3, RGB(1, 2, 3));
  CPen* old = first->SelectObject(&pen);
  first->MoveTo(5, 5);
  first->SelectObject(old);
  EXPECT_EQ(white->ReleaseDC(first), 1);
  EXPECT_EQ(white->ReleaseDC(first), 0);
  CDC* second = dlg.GetDlgItem(IDC_FRAME)->GetDC();
  EXPECT_EQ(second, first);
  // A fresh context: its own one-pixel black pen, drawing from its origin.
  second->LineTo(3, 0);
  EXPECT_EQ(second->GetPixel(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(second->GetPixel(2, 0), RGB(0, 0, 0));
  CDC* third = white->GetDC();
  EXPECT_NE(third, second);
  white->ReleaseDC(third);
  dlg.ReleaseDC(second);
}

TEST_F(Statics, BlackFrameAndWhiteRectanglePaintTheirKind) {
  CWnd* frame = dlg.GetDlgItem(IDC_FRAME);
  CRect r;
  frame->GetClientRect(&r);
  EXPECT_EQ(PixelAt(frame, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(PixelAt(frame, r.Width() - 1, r.Height() - 1), RGB(0, 0, 0));
  EXPECT_EQ(PixelAt(frame, 1, 1), RGB(192, 192, 192));
  EXPECT_EQ(PixelAt(dlg.GetDlgItem(IDC_WHITE), 0, 0), RGB(255, 255, 255));
}

TEST_F(Statics, TextUnderlinesItsMnemonicAndWraps) {
  CWnd* label = dlg.GetDlgItem(IDC_LABEL);
  const fw::Font* font = fw::Font::Get("ＭＳ Ｐゴシック", 10);
  // "&Label": "L" underlined one pixel below the baseline.
  const int y = font->ascent() + 1;
  EXPECT_EQ(PixelAt(label, 1, y), RGB(0, 0, 0));
  EXPECT_EQ(PixelAt(label, font->measure("L") + 2, y), RGB(192, 192, 192));
  struct Row {
    const char* text;
    int width;
    std::vector<std::string> lines;
  };
  const Row rows[] = {
      {"one two three", font->measure("one two") + 1, {"one two", "three"}},
      {"遊び方", font->measure("遊び") + 1, {"遊び", "方"}},
      {"ab cd", 1, {"ab", "cd"}},
      {"a\nb", 100, {"a", "b"}},
      {"", 100, {""}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(fw::WrapText(font, r.text, r.width), r.lines);
  }
}

TEST_F(Statics, DisabledTextIsEmbossed) {
  CWnd* label = dlg.GetDlgItem(IDC_LABEL);
  const fw::PixelImage enabled = fw::headless::ClientSnapshot(label);
  label->EnableWindow(FALSE);
  Pump();
  const fw::PixelImage disabled = fw::headless::ClientSnapshot(label);
  bool white = false, grey = false, black = false;
  for (std::uint32_t p : disabled.pixels) {
    white |= p == 0xFFFFFF;
    grey |= p == 0x808080;
    black |= p == 0x000000;
  }
  EXPECT_TRUE(white && grey);
  EXPECT_FALSE(black);
  EXPECT_GT(fw::headless::CountDifferences(enabled, disabled), 0);
}

}  // namespace
}  // namespace fwtest
