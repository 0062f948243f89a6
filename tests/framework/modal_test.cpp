// Modal dialogs: DoModal disables the owner, runs a nested loop in which the owner's timers
// keep firing, and gives the owner back enabled; the same object may run again; a loop with
// nothing left to wait for is ended by the headless backend as with Esc.
#include <map>

#include "test_dialogs.h"

namespace fwtest {
namespace {

using fw::headless::ActiveWindow;
using fw::headless::Advance;
using fw::headless::Key;
using fw::headless::Pump;
using fw::headless::SetDriver;

class ModalDialogs : public FrameworkTest {};

TEST_F(ModalDialogs, OwnerIsDisabledWhileTheDialogRunsAndEnabledAfter) {
  TestDialog owner;
  Open(owner);
  TestDialog modal(IDD_TEST_SMALL);
  bool ownerEnabledInside = true;
  CWnd* activeInside = nullptr;
  SetDriver([&](std::uint64_t) {
    ownerEnabledInside = owner.IsWindowEnabled() != FALSE;
    activeInside = ActiveWindow();
    Key(VK_ESCAPE);
  });
  const int result = modal.DoModal();
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_FALSE(ownerEnabledInside);
  EXPECT_EQ(activeInside, &modal);
  EXPECT_TRUE(owner.IsWindowEnabled());
  EXPECT_EQ(ActiveWindow(), &owner);
  EXPECT_EQ(modal.m_hWnd, nullptr);
  EXPECT_EQ(backend.fallbackEnds(), 0);
}

TEST_F(ModalDialogs, OwnerTimersKeepFiringDuringTheModalLoop) {
  TestDialog owner;
  Open(owner);
  TestDialog modal(IDD_TEST_SMALL);
  int ticksInside = 0;
  bool inside = false;
  owner.onTimer = [&](UINT) { ticksInside += inside ? 1 : 0; };
  owner.onPress = [&] {
    inside = true;
    modal.DoModal();
    inside = false;
  };
  owner.SetTimer(1, 100, nullptr);
  owner.PostMessage(WM_COMMAND, MAKEWPARAM(IDC_PRESS, BN_CLICKED));
  // The loop runs until the clock reaches its limit, then nothing can happen any more and
  // the backend ends it as with Esc.
  Advance(1000);
  EXPECT_EQ(ticksInside, 10);
  EXPECT_EQ(owner.timers.size(), 10u);
  EXPECT_EQ(modal.cancelCalls, 1);
  EXPECT_EQ(backend.fallbackEnds(), 1);
}

TEST_F(ModalDialogs, SameObjectRunsAgainAndKeepsItsMembers) {
  TestDialog owner;
  Open(owner);
  TestDialog modal(IDD_TEST_NO_DEFAULT);
  modal.value = 41;
  int runs = 0;
  SetDriver([&](std::uint64_t) {
    CWnd* a = ActiveWindow();
    if (a != &modal) return;
    ++runs;
    // First run: Enter in the edit ends it with IDOK; second run: Esc.
    if (runs == 1) {
      a->GetDlgItem(IDC_EDIT)->SetFocus();
      a->GetDlgItem(IDC_EDIT)->SetWindowText("42");
      Key(VK_RETURN);
    } else {
      EXPECT_EQ(Text(*a, IDC_EDIT), "42");
      Key(VK_ESCAPE);
    }
  });
  EXPECT_EQ(modal.DoModal(), IDOK);
  EXPECT_EQ(modal.value, 42);
  EXPECT_EQ(modal.DoModal(), IDCANCEL);
  EXPECT_EQ(runs, 2);
}

TEST_F(ModalDialogs, EndDialogDuringInitReturnsWithoutShowingOrWaiting) {
  TestDialog modal(IDD_TEST_SMALL);
  bool shown = false;
  modal.onInit = [&] { modal.EndDialog(7); };
  SetDriver([&](std::uint64_t) { shown = true; });
  EXPECT_EQ(modal.DoModal(), 7);
  EXPECT_FALSE(shown);
}

TEST_F(ModalDialogs, MouseOnTheDisabledOwnerIsIgnored) {
  TestDialog owner;
  Open(owner);
  TestDialog modal(IDD_TEST_SMALL);
  SetDriver([&](std::uint64_t) {
    if (ActiveWindow() != &modal) return;
    // The owner's button lies outside the small dialog, which is centred.
    fw::headless::PressButton(&owner, IDC_PRESS);
    fw::headless::Click(&owner, 5, 5);
    Key(VK_ESCAPE);
  });
  owner.log.clear();
  modal.DoModal();
  EXPECT_EQ(owner.log, std::vector<std::string>{});
  EXPECT_TRUE(owner.leftClicks.empty());
}

// The caption's left end, where its gradient starts, as drawn now: 0x00RRGGBB.
std::uint32_t CaptionColour(CWnd& dlg) {
  const fw::PixelImage image = fw::headless::Snapshot(&dlg);
  return image.pixels[static_cast<std::size_t>(8 * image.width + 4)];
}

fw::WindowId BackendId(CWnd& wnd) { return wnd.m_hWnd->backendId; }

// A left click at window point (x, y) of top, queued as the window system would send it: the
// loop that runs next takes it, where time moves (a helper's own pump holds the clock).
void QueueClick(fw::headless::HeadlessBackend& backend, CWnd& top, CPoint at) {
  for (const auto type : {fw::Event::Type::MouseDown, fw::Event::Type::MouseUp}) {
    fw::Event e;
    e.type = type;
    e.window = BackendId(top);
    e.x = at.x;
    e.y = at.y;
    e.button = 1;
    backend.pushEvent(e);
  }
}

// A press on a window disabled for a modal dialog, directly or through another modal dialog,
// brings the innermost one to the front (headless: above every window it belongs to, even
// after its owner was raised) and flashes its caption off and on four times, ending lit.
TEST_F(ModalDialogs, APressOnADisabledOwnerBringsTheModalDialogForwardAndFlashesIt) {
  for (const bool nested : {false, true}) {
    SCOPED_TRACE(nested ? "through a second modal dialog" : "one modal dialog");
    TestDialog owner;
    Open(owner);
    TestDialog outer(IDD_TEST_NO_DEFAULT);
    TestDialog inner(IDD_TEST_SMALL);
    TestDialog& modal = nested ? inner : outer;
    outer.onPress = [&] { inner.DoModal(); };
    std::map<std::uint64_t, std::uint32_t> seen;  // caption colour by ms since the click
    std::uint32_t lit = 0;
    bool clicked = false;
    std::uint64_t clickedAt = 0;
    SetDriver([&](std::uint64_t deadline) {
      if (clicked && ActiveWindow() != &modal) {
        Key(VK_ESCAPE);
        return;
      }
      if (nested && ActiveWindow() == &outer) {
        const fw::Window* button = outer.GetDlgItem(IDC_PRESS)->m_hWnd;
        const CPoint corner = fw::WindowOriginInTop(button);
        QueueClick(backend, outer, CPoint(corner.x + button->rect.Width() / 2, corner.y + button->rect.Height() / 2));
        return;
      }
      ASSERT_EQ(ActiveWindow(), &modal);
      const bool first = !clicked;
      if (first) {
        clicked = true;
        lit = CaptionColour(modal);
        // The window system raised the owner (a click, a task switcher): what it owns stays over it.
        backend.raiseWindow(BackendId(owner));
        EXPECT_EQ(backend.frontWindow(), BackendId(modal));
        // A click on the part of the owner that nothing covers, wherever that is.
        QueueClick(backend, owner, CPoint(30, 30));
        clickedAt = fw::headless::Now();
        Pump();
        EXPECT_EQ(ActiveWindow(), &modal);
        EXPECT_EQ(backend.frontWindow(), BackendId(modal));
      }
      seen[fw::headless::Now() - clickedAt] = CaptionColour(modal);
      // The flash is over when nothing more is due.
      if (!first && deadline == UINT64_MAX) Key(VK_ESCAPE);
    });
    owner.log.clear();
    outer.DoModal();
    std::map<std::uint64_t, std::uint32_t> expected;
    const std::uint32_t off = seen.empty() ? 0 : seen.begin()->second;
    EXPECT_NE(off, lit);
    for (std::uint64_t step = 0; step < 8; ++step) expected[step * 60] = step % 2 == 0 ? off : lit;
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(owner.leftClicks.empty());
    EXPECT_EQ(backend.fallbackEnds(), 0);
    SetDriver(nullptr);
  }
}

// Windows stack as the window system stacks them: whatever is raised, no window covers one
// it owns, and a window shown later than its owner's owner still stays over its own owner.
TEST_F(ModalDialogs, HeadlessStackingKeepsOwnedWindowsAboveTheirOwners) {
  fw::headless::HeadlessBackend& b = backend;
  const fw::WindowId main = b.createWindow(100, 100, 0, 0, "main");
  const fw::WindowId board = b.createWindow(50, 50, 10, 10, "board");
  const fw::WindowId box = b.createWindow(20, 20, 20, 20, "box");
  const fw::WindowId other = b.createWindow(100, 100, 0, 0, "other");
  b.setOwner(board, main, fw::OwnedRole::ModalDialog);
  b.setOwner(box, board, fw::OwnedRole::ModalDialog);
  b.setOwner(main, box, fw::OwnedRole::Dialog);  // a loop: refused
  for (const fw::WindowId id : {main, board, box, other}) b.showWindow(id, true);
  using Order = std::vector<fw::WindowId>;
  EXPECT_EQ(b.windows(), (Order{main, board, box, other}));
  b.raiseWindow(main);
  EXPECT_EQ(b.windows(), (Order{other, main, board, box}));
  b.raiseWindow(other);
  b.raiseWindow(board);
  EXPECT_EQ(b.windows(), (Order{main, other, board, box}));
  EXPECT_EQ(b.windowAt(25, 25), box);
  b.destroyWindow(board);
  b.raiseWindow(main);
  EXPECT_EQ(b.windows(), (Order{other, box, main}));
}

TEST_F(ModalDialogs, NestedModalInsideAModalEndsInnermostFirst) {
  TestDialog owner;
  Open(owner);
  TestDialog outer(IDD_TEST_NO_DEFAULT);
  TestDialog inner(IDD_TEST_SMALL);
  std::vector<std::string> order;
  outer.onPress = [&] {
    inner.DoModal();
    order.push_back("inner returned");
  };
  SetDriver([&](std::uint64_t) {
    CWnd* a = ActiveWindow();
    if (a == &outer && order.empty()) {
      order.push_back("outer up");
      fw::headless::PressButton(&outer, IDC_PRESS);
    } else if (a == &inner) {
      EXPECT_FALSE(outer.IsWindowEnabled());
      order.push_back("inner up");
      Key(VK_RETURN);
    } else if (a == &outer) {
      EXPECT_TRUE(outer.IsWindowEnabled());
      Key(VK_ESCAPE);
    }
  });
  EXPECT_EQ(outer.DoModal(), IDCANCEL);
  EXPECT_EQ(order, (std::vector<std::string>{"outer up", "inner up", "inner returned"}));
  EXPECT_EQ(inner.okCalls, 1);
}

TEST_F(ModalDialogs, DestroyingTheDialogOrItsOwnerEndsTheLoop) {
  for (bool destroyOwner : {false, true}) {
    SCOPED_TRACE(destroyOwner ? "owner destroyed" : "dialog destroyed");
    TestDialog owner;
    Open(owner);
    TestDialog modal(IDD_TEST_SMALL);
    SetDriver([&](std::uint64_t) {
      if (destroyOwner) {
        owner.DestroyWindow();
      } else {
        modal.DestroyWindow();
      }
    });
    EXPECT_EQ(modal.DoModal(), IDCANCEL);
    EXPECT_EQ(modal.m_hWnd, nullptr);
    EXPECT_EQ(owner.m_hWnd != nullptr, !destroyOwner);
    if (!destroyOwner) {
      EXPECT_TRUE(owner.IsWindowEnabled());
    }
    fw::headless::Pump();  // frees what was destroyed
    SetDriver(nullptr);
  }
}

TEST_F(ModalDialogs, WithoutParentTheMainWindowIsTheOwner) {
  TestDialog main;
  Open(main);
  TestDialog modal(IDD_TEST_SMALL);
  CWnd* parentInside = nullptr;
  SetDriver([&](std::uint64_t) {
    parentInside = modal.GetParent();
    Key(VK_ESCAPE);
  });
  modal.DoModal();
  EXPECT_EQ(parentInside, &main);
}

}  // namespace
}  // namespace fwtest
