// 移動 of the system menu: the arrow keys and the mouse move the window until Enter or a click
// leaves it there, Esc puts it back, and nothing of the move reaches the dialog's controls.
#include "test_dialogs.h"

namespace fwtest {
namespace {

using fw::Event;

class KeyboardMove : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    Open(dlg);
    start = Corner();
  }
  CPoint Corner() {
    CRect r;
    dlg.GetWindowRect(&r);
    return CPoint(r.left, r.top);
  }
  void Queue(Event::Type type, UINT vk = 0, bool alt = false) {
    Event e;
    e.type = type;
    e.key = vk;
    e.alt = alt;
    backend.pushEvent(e);
  }
  void QueueKey(UINT vk, bool alt = false) {
    Queue(Event::Type::KeyDown, vk, alt);
    Queue(Event::Type::KeyUp, vk, alt);
  }
  // Alt+Space and Enter on the system menu's first item, 移動.
  void QueueMoveCommand() {
    QueueKey(VK_SPACE, true);
    QueueKey(VK_RETURN);
  }
  // A mouse event at a window point of the dialog where it stands when the event is queued.
  void QueueMouse(Event::Type type, int x, int y, int button = 0) {
    Event e;
    e.type = type;
    e.window = dlg.m_hWnd->backendId;
    e.x = x;
    e.y = y;
    e.button = button;
    backend.pushEvent(e);
  }
  // A motion as a window system reports it: the cursor at screen point `cursor`, relative to
  // the window standing at `windowAt` when the motion arose.
  void QueueMotion(CPoint cursor, CPoint windowAt) {
    Event e;
    e.type = Event::Type::MouseMove;
    e.window = dlg.m_hWnd->backendId;
    e.x = cursor.x - windowAt.x;
    e.y = cursor.y - windowAt.y;
    e.onScreen = true;
    e.screen = cursor;
    backend.pushEvent(e);
  }
  bool Moving() { return fw::Ctx().keyboardMove.window != nullptr; }

  TestDialog dlg;
  CPoint start;
};

TEST_F(KeyboardMove, ArrowsMoveEnterOrAClickLeavesItThereEscPutsItBack) {
  // The centre of "押す", the default push button, in window coordinates.
  CRect press;
  dlg.GetDlgItem(IDC_PRESS)->GetWindowRect(&press);
  const int pressX = (press.left + press.right) / 2 - start.x;
  const int pressY = (press.top + press.bottom) / 2 - start.y;
  struct Row {
    std::vector<UINT> keys;
    bool clickToEnd;
    CPoint moved;
    const char* label;
  };
  const Row rows[] = {
      {{VK_RIGHT, VK_RIGHT, VK_DOWN, VK_RETURN}, false, CPoint(16, 8), "Enter ends the move there"},
      {{VK_LEFT, VK_UP, VK_UP, VK_ESCAPE}, false, CPoint(0, 0), "Esc puts the window back"},
      {{VK_DOWN, 'A', VK_TAB, VK_SPACE}, true, CPoint(0, 8), "other keys do nothing; a click ends it"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    const CPoint from = Corner();
    dlg.log.clear();
    QueueMoveCommand();
    for (UINT k : r.keys) QueueKey(k);
    if (r.clickToEnd) {
      QueueMouse(Event::Type::MouseDown, pressX, pressY, 1);
      QueueMouse(Event::Type::MouseUp, pressX, pressY, 1);
    }
    fw::headless::Pump();
    EXPECT_EQ(Corner(), CPoint(from.x + r.moved.x, from.y + r.moved.y));
    EXPECT_FALSE(Moving());
    // Neither the Enter nor the click that ended the move pressed a button.
    EXPECT_EQ(dlg.log, std::vector<std::string>{});
    EXPECT_EQ(backend.fallbackEnds(), 0);
    ASSERT_EQ(dlg.sysCommands.back(), SC_MOVE);
  }
  // After the move the keys are the dialog's again: Enter presses the focused button.
  fw::headless::Key(VK_RETURN);
  EXPECT_EQ(dlg.log, std::vector<std::string>{"ok"});
}

TEST_F(KeyboardMove, TheMouseMovesTheWindowFromWhereTheCursorFirstMoved) {
  QueueMoveCommand();
  QueueMouse(Event::Type::MouseMove, 100, 100);
  QueueMouse(Event::Type::MouseMove, 130, 120);
  QueueMouse(Event::Type::MouseDown, 130, 120, 1);
  QueueMouse(Event::Type::MouseUp, 130, 120, 1);
  fw::headless::Pump();
  EXPECT_EQ(Corner(), CPoint(start.x + 30, start.y + 20));
  EXPECT_FALSE(Moving());
  EXPECT_TRUE(dlg.leftClicks.empty());
}

// A motion that arose before the arrow keys moved the window comes in after them: its
// window-relative point is two steps off where the window now stands, its screen point is
// not. The cursor has not moved, so neither that motion nor the next one takes the window
// back; the mouse still moves it from there.
TEST_F(KeyboardMove, AMotionFromBeforeTheArrowKeysDoesNotTakeTheWindowBack) {
  const CPoint cursor(start.x + 200, start.y + 10);
  const CPoint keyed(start.x + 16, start.y);
  QueueMoveCommand();
  QueueKey(VK_RIGHT);
  QueueKey(VK_RIGHT);
  QueueMotion(cursor, start);
  QueueMotion(cursor, keyed);
  QueueMotion(CPoint(cursor.x + 30, cursor.y + 20), keyed);
  QueueKey(VK_RETURN);
  fw::headless::Pump();
  EXPECT_FALSE(Moving());
  EXPECT_EQ(Corner(), CPoint(keyed.x + 30, keyed.y + 20));
}

TEST_F(KeyboardMove, APressOnTheCaptionEndsTheMoveInsteadOfDraggingAndKeysThenLeaveItAlone) {
  QueueMoveCommand();
  QueueKey(VK_RIGHT);
  // The window system would take this press for a drag of the caption.
  fw::headless::DragCaption(&dlg, CPoint(200, 10), CPoint(260, 70));
  EXPECT_FALSE(Moving());
  EXPECT_EQ(Corner(), CPoint(start.x + 8, start.y));
  // The caption drags again once the move is over.
  fw::headless::DragCaption(&dlg, CPoint(200, 10), CPoint(260, 70));
  EXPECT_EQ(Corner(), CPoint(start.x + 68, start.y + 60));
}

TEST_F(KeyboardMove, TheWindowKeepsPartOfItselfInTheWorkArea) {
  const CRect area = backend.workArea();
  QueueMoveCommand();
  for (int i = 0; i < 300; ++i) QueueKey(VK_LEFT);
  for (int i = 0; i < 300; ++i) QueueKey(VK_UP);
  QueueKey(VK_RETURN);
  fw::headless::Pump();
  CRect r;
  dlg.GetWindowRect(&r);
  EXPECT_EQ(r.right, area.left + 32);
  EXPECT_EQ(r.top, area.top);
}

TEST_F(KeyboardMove, TimersGoOnAndAModalBoxThatOpensEndsTheMoveAndTakesTheKeys) {
  dlg.SetTimer(1, 100, nullptr);
  int timersWhileMoving = 0;
  int box = 0;
  dlg.onTimer = [&](UINT) {
    if (Moving()) ++timersWhileMoving;
    if (timersWhileMoving == 3 && box == 0) box = AfxMessageBox("ok?", MB_OKCANCEL);
  };
  fw::headless::SetDriver([&](std::uint64_t) {
    // Inside the box, the Esc that the move would take goes to the box.
    if (fw::headless::IsMessageBox(fw::headless::ActiveWindow())) QueueKey(VK_ESCAPE);
  });
  QueueMoveCommand();
  QueueKey(VK_RIGHT);
  fw::headless::Advance(1000);
  EXPECT_EQ(timersWhileMoving, 3);
  EXPECT_EQ(box, IDCANCEL);
  EXPECT_FALSE(Moving());
  // The move ended where it was: Esc, which went to the box, did not put it back.
  EXPECT_EQ(Corner(), CPoint(start.x + 8, start.y));
}

}  // namespace
}  // namespace fwtest
