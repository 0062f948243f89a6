// Modal dialogs: DoModal disables the owner, runs a nested loop in which the owner's timers
// keep firing, and gives the owner back enabled; the same object may run again; a loop with
// nothing left to wait for is ended by the headless backend as with Esc.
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
