// Mouse routing: statics let presses through to their dialog, with the dialog's client
// coordinates; buttons, edits and lists keep their presses; a disabled or hidden control
// gives the press to the dialog; a button clicks only when released over itself.
#include "app/game_dlg.h"
#include "test_dialogs.h"

namespace fwtest {
namespace {

using fw::headless::Click;
using fw::headless::Press;
using fw::headless::Release;

class MouseRouting : public FrameworkTest {
 protected:
  // A point of control id in the dialog's client coordinates.
  CPoint InDialog(TestDialog& dlg, int id, int dx, int dy) {
    CPoint p(dx, dy);
    dlg.GetDlgItem(id)->ClientToScreen(&p);
    dlg.ScreenToClient(&p);
    return p;
  }
};

TEST_F(MouseRouting, PressesOnStaticsDisabledAndHiddenControlsReachTheDialog) {
  struct Row {
    int id;  // 0: the dialog's own background
    int button;
    const char* label;
  };
  const Row rows[] = {
      {IDC_LABEL, 1, "text static"},     {IDC_WHITE, 1, "white rectangle"},
      {IDC_FRAME, 3, "black frame"},     {IDC_DISABLED, 1, "disabled button"},
      {IDC_HIDDEN, 1, "hidden button"},  {0, 3, "background, right button"},
      {IDC_WHITE, 3, "white rectangle, right button"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    TestDialog dlg;
    Open(dlg);
    const CPoint p = r.id ? InDialog(dlg, r.id, 3, 2) : CPoint(2, 266);
    Click(&dlg, p.x, p.y, r.button);
    const auto& clicks = r.button == 1 ? dlg.leftClicks : dlg.rightClicks;
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], p);
    EXPECT_EQ(dlg.log, std::vector<std::string>{"init"});
  }
}

TEST_F(MouseRouting, PressesOnButtonsEditsAndListsStayThere) {
  for (int id : {IDC_PRESS, IDC_EDIT, IDC_LIST, IDC_RIGHT_EDIT}) {
    SCOPED_TRACE(id);
    TestDialog dlg;
    Open(dlg);
    Click(dlg.GetDlgItem(id), 4, 4);
    Click(dlg.GetDlgItem(id), 4, 4, 3);
    EXPECT_TRUE(dlg.leftClicks.empty());
    EXPECT_TRUE(dlg.rightClicks.empty());
    EXPECT_EQ(CWnd::GetFocus(), dlg.GetDlgItem(id));
  }
}

TEST_F(MouseRouting, ButtonClicksOnlyWhenReleasedOverItself) {
  TestDialog dlg;
  Open(dlg);
  CWnd* button = dlg.GetDlgItem(IDC_PRESS);
  struct Row {
    CPoint down, up;
    bool clicks;
    const char* label;
  };
  const Row rows[] = {
      {CPoint(5, 5), CPoint(6, 6), true, "down and up inside"},
      {CPoint(5, 5), CPoint(-20, 5), false, "released outside"},
      {CPoint(5, 5), CPoint(200, 200), false, "released far away"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    dlg.log.clear();
    Press(button, r.down.x, r.down.y);
    EXPECT_TRUE(dlg.log.empty()) << "nothing on the press";
    Release(button, r.up.x, r.up.y);
    EXPECT_EQ(dlg.log, r.clicks ? std::vector<std::string>{"press"} : std::vector<std::string>{});
  }
}

TEST_F(MouseRouting, HeldButtonLooksPressedUntilReleased) {
  TestDialog dlg;
  Open(dlg);
  CWnd* button = dlg.GetDlgItem(IDC_PRESS);
  // Raised while the focus is on another push button: white outer edge, face inside it.
  EXPECT_EQ(fw::headless::PixelAt(button, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(fw::headless::PixelAt(button, 1, 1), RGB(192, 192, 192));
  // Pushed: the black frame and a grey line inside it.
  Press(button, 5, 5);
  EXPECT_EQ(fw::headless::PixelAt(button, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(fw::headless::PixelAt(button, 1, 1), RGB(128, 128, 128));
  // Released with the focus: the default button's black frame around the raised edge.
  Release(button, 5, 5);
  EXPECT_EQ(fw::headless::PixelAt(button, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(fw::headless::PixelAt(button, 1, 1), RGB(255, 255, 255));
}

TEST_F(MouseRouting, CursorPositionConvertsToDialogClientCoordinates) {
  CGameDlg dlg;
  ASSERT_TRUE(dlg.Create(IDD_GAME_DIALOG));
  fw::headless::MoveCursor(&dlg, 21, 314);
  CPoint p;
  ASSERT_TRUE(GetCursorPos(&p));
  dlg.ScreenToClient(&p);
  EXPECT_EQ(p, CPoint(21, 314));
  // The field's client corner is the dialog's (20, 20).
  fw::headless::MoveCursor(dlg.GetDlgItem(IDC_FIELD), 0, 0);
  GetCursorPos(&p);
  dlg.ScreenToClient(&p);
  EXPECT_EQ(p, CPoint(20, 20));
}

}  // namespace
}  // namespace fwtest
