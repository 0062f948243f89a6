// Golden pictures of the classic look, checked by eye when made: push buttons in each state,
// the caption active and inactive, a list box with its scroll bar, the system menu.
#include "support/golden.h"
#include "test_dialogs.h"

namespace fwtest {
namespace {

using fw::headless::ClientSnapshot;
using fw::headless::Pump;

class Golden : public FrameworkTest {
 protected:
  // The base fixture is set up first, then the dialog opens on it, so each test starts from a
  // freshly opened dialog with an empty edit field.
  void SetUp() override {
    FrameworkTest::SetUp();
    Open(dlg);
    dlg.GetDlgItem(IDC_EDIT)->SetWindowText("");
  }
  // The top rows of a window: frame and caption.
  fw::PixelImage Caption(CWnd& wnd) {
    fw::PixelImage whole = fw::headless::Snapshot(&wnd);
    fw::PixelImage top;
    top.width = whole.width;
    top.height = 22;
    // Pixels are stored row by row without padding, so the first width * 22 of them are the top 22
    // rows; the window must be at least that high.
    top.pixels.assign(whole.pixels.begin(), whole.pixels.begin() + top.width * top.height);
    return top;
  }
  TestDialog dlg;
};

TEST_F(Golden, PushButtons) {
  // Focus rests on the edit field first, so that IDC_PRESS is pictured as the default button
  // without focus before it is given focus below.
  dlg.GetDlgItem(IDC_EDIT)->SetFocus();
  Pump();
  EXPECT_TRUE(golden::MatchesIn("framework", "button_normal", ClientSnapshot(dlg.GetDlgItem(IDCANCEL))));
  EXPECT_TRUE(golden::MatchesIn("framework", "button_default", ClientSnapshot(dlg.GetDlgItem(IDC_PRESS))));
  EXPECT_TRUE(golden::MatchesIn("framework", "button_disabled", ClientSnapshot(dlg.GetDlgItem(IDC_DISABLED))));
  dlg.GetDlgItem(IDC_PRESS)->SetFocus();
  Pump();
  EXPECT_TRUE(golden::MatchesIn("framework", "button_focused", ClientSnapshot(dlg.GetDlgItem(IDC_PRESS))));
  // The press is held while the picture is taken and released only afterwards.
  fw::headless::Press(dlg.GetDlgItem(IDC_PRESS), 5, 5);
  EXPECT_TRUE(golden::MatchesIn("framework", "button_pressed", ClientSnapshot(dlg.GetDlgItem(IDC_PRESS))));
  fw::headless::Release(dlg.GetDlgItem(IDC_PRESS), 5, 5);
}

TEST_F(Golden, CaptionActiveAndInactive) {
  dlg.SetIcon(AfxGetApp()->LoadIcon(128), FALSE);
  Pump();
  EXPECT_TRUE(golden::MatchesIn("framework", "caption_active", Caption(dlg)));
  dlg.EnableWindow(FALSE);
  Pump();
  EXPECT_TRUE(golden::MatchesIn("framework", "caption_inactive", Caption(dlg)));
}

TEST_F(Golden, ListBoxWithScrollBar) {
  CListBox* list = List(dlg);
  // Twelve rows with four-digit numbers, from "0010" at i = 0 to "0087" at i = 11.
  for (int i = 0; i < 12; ++i) list->AddString(("00" + std::to_string(10 + 7 * i) + "....名前").c_str());
  list->SetCurSel(1);
  list->SetFocus();
  Pump();
  EXPECT_TRUE(golden::MatchesIn("framework", "listbox", ClientSnapshot(list)));
}

TEST_F(Golden, SystemMenuPopup) {
  CMenu* menu = dlg.GetSystemMenu(FALSE);
  menu->AppendMenu(MF_SEPARATOR);
  menu->AppendMenu(MF_STRING, 16, "ﾊﾞｰｼﾞｮﾝ情報(plimet) (&A)...");
  bool seen = false;
  // The driver must be in place before the key is sent, since the menu opens and closes within
  // that call.
  fw::headless::SetDriver([&](std::uint64_t) {
    CWnd* popup = fw::headless::ActiveWindow();
    if (!popup || popup == &dlg) return;
    seen = true;
    // A mismatch here does not return early, so Esc still closes the menu.
    EXPECT_TRUE(golden::MatchesIn("framework", "system_menu", fw::headless::Snapshot(popup)));
    fw::headless::Key(VK_ESCAPE);
  });
  fw::headless::Key(VK_SPACE, false, false, true);
  // Without this, a menu that never opened would pass, as the comparison runs only in the driver.
  EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace fwtest
