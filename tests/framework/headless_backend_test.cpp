// The headless backend: a virtual clock that jumps to the next timer and never passes its
// limit, a local time of day that moves with it, a driver asked whenever the framework would
// wait, and a gentle end for modal loops that have nothing left to wait for.

#include <memory>

#include "framework/application.h"
#include "support/bounded_wait.h"
#include "test_dialogs.h"

namespace fwtest {
namespace {

using fw::headless::Advance;
using fw::headless::SetDriver;

class Headless : public FrameworkTest {};

TEST_F(Headless, LocalTimeMovesWithTheVirtualClock) {
  struct Row {
    std::uint64_t advance;
    int h, m, s;
  };
  backend.setLocalTime(23, 59, 58);
  const Row rows[] = {{0, 23, 59, 58}, {999, 23, 59, 58}, {1, 23, 59, 59}, {1000, 0, 0, 0}, {3600000, 1, 0, 0}};
  for (const Row& r : rows) {
    Advance(r.advance);
    const fw::LocalTime t = backend.localTime();
    EXPECT_EQ(t.hour * 10000 + t.minute * 100 + t.second, r.h * 10000 + r.m * 100 + r.s) << backend.now();
  }
}

TEST_F(Headless, DriverSeesEachDeadlineAndTheClockStopsAtTheLimit) {
  TestDialog dlg;
  Open(dlg);
  TestDialog modal(IDD_TEST_SMALL);
  dlg.SetTimer(1, 100, nullptr);
  std::vector<std::uint64_t> deadlines;
  SetDriver([&](std::uint64_t deadline) {
    deadlines.push_back(deadline);
    if (backend.now() >= 250) fw::headless::Key(VK_ESCAPE);
  });
  dlg.onPress = [&] { modal.DoModal(); };
  dlg.PostMessage(WM_COMMAND, MAKEWPARAM(IDC_PRESS, BN_CLICKED));
  Advance(250);
  // Inside the modal loop: waits for 100 and 200, then for 300, which the limit cuts to 250,
  // where the driver is asked once more and ends the dialog.
  EXPECT_EQ(deadlines, (std::vector<std::uint64_t>{100, 200, 300, 300}));
  EXPECT_EQ(backend.now(), 250u);
  EXPECT_EQ(dlg.timers.size(), 2u);
  EXPECT_EQ(backend.fallbackEnds(), 0);
}

// A dialog that ignores Esc: only the window system's close request or a quit ends it.
class Stubborn : public TestDialog {
 public:
  Stubborn() : TestDialog(IDD_TEST_SMALL) {}
  int cancels = 0;
  void OnCancel() override {
    if (++cancels > 3) CDialog::OnCancel();
  }
};

TEST_F(Headless, LoopWithNothingToWaitForIsEndedEscFirstThenClose) {
  TestDialog plain(IDD_TEST_SMALL);
  EXPECT_EQ(plain.DoModal(), IDCANCEL);
  EXPECT_EQ(backend.fallbackEnds(), 1);
  Stubborn stubborn;
  EXPECT_EQ(stubborn.DoModal(), IDCANCEL);
  // Three Esc ignored, then the close request's cancel.
  EXPECT_EQ(stubborn.cancels, 4);
  EXPECT_EQ(backend.fallbackEnds(), 1 + 4);
}

TEST_F(Headless, QuitEndsEveryModalLoop) {
  TestDialog outer(IDD_TEST_NO_DEFAULT);
  TestDialog inner(IDD_TEST_SMALL);
  int innerResult = 0;
  outer.onPress = [&] { innerResult = inner.DoModal(); };
  SetDriver([&](std::uint64_t) {
    if (fw::headless::ActiveWindow() == &outer) {
      fw::headless::PressButton(&outer, IDC_PRESS);
    } else {
      fw::Event quit;
      quit.type = fw::Event::Type::Quit;
      backend.pushEvent(quit);
    }
  });
  EXPECT_EQ(outer.DoModal(), IDCANCEL);
  EXPECT_EQ(innerResult, IDCANCEL);
  EXPECT_EQ(inner.cancelCalls + outer.cancelCalls, 0);
}

TEST_F(Headless, PresentedFramesMatchTheFramebuffer) {
  TestDialog dlg;
  Open(dlg);
  const auto* state = backend.window(dlg.m_hWnd->backendId);
  ASSERT_NE(state, nullptr);
  EXPECT_TRUE(state->visible);
  EXPECT_EQ(state->title, "テスト");
  EXPECT_EQ(fw::headless::CountDifferences(backend.frame(dlg.m_hWnd->backendId), fw::headless::Snapshot(&dlg)), 0);
  const int presents = state->presents;
  fw::headless::Pump();
  EXPECT_EQ(state->presents, presents) << "nothing changed, nothing presented";
}

// A dialog made after another was freed takes the freed framebuffer's storage, yet starts as
// a dialog in new memory would: nothing of what was drawn into the old one shows.
TEST_F(Headless, ADialogInAFreedDialogsFramebufferStartsAsAFreshOne) {
  auto first = std::make_unique<TestDialog>();
  Open(*first);
  const auto fresh = fw::headless::Snapshot(first.get());
  CDC* dc = first->GetDC();
  dc->FillSolidRect(0, 0, 400, 300, RGB(255, 0, 0));
  first->ReleaseDC(dc);
  ASSERT_GT(fw::headless::CountDifferences(fw::headless::Snapshot(first.get()), fresh), 0);
  const std::uint32_t* storage = first->m_hWnd->pixels.data();
  AfxGetApp()->m_pMainWnd = nullptr;
  first->DestroyWindow();
  first.reset();
  fw::headless::Pump();

  TestDialog second;
  Open(second);
  EXPECT_EQ(second.m_hWnd->pixels.data(), storage);
  EXPECT_EQ(fw::headless::CountDifferences(fw::headless::Snapshot(&second), fresh), 0);
}

// A window drawn into at every tick of a fast timer is presented at most once a display frame,
// and what was drawn last reaches the screen once the frame is over.
TEST_F(Headless, PresentsAtMostOnceADisplayFrame) {
  struct Case {
    std::uint64_t interval;
    int most;   // presents over the second of drawing
    int least;
  };
  for (const Case& c : {Case{0, 101, 100}, Case{50, 21, 20}, Case{17, 60, 58}}) {
    SCOPED_TRACE(c.interval);
    backend.setPresentInterval(c.interval);
    TestDialog dlg;
    Open(dlg);
    int drawn = 0;
    dlg.onTimer = [&](UINT) {
      CDC* dc = dlg.GetDC();
      dc->SetPixel(drawn % 50, 5, RGB(255, 0, 0));
      dlg.ReleaseDC(dc);
      ++drawn;
    };
    const auto* state = backend.window(dlg.m_hWnd->backendId);
    const int before = state->presents;
    dlg.SetTimer(1, 10, nullptr);
    fw::headless::Advance(1000);
    dlg.KillTimer(1);
    EXPECT_EQ(drawn, 100);
    EXPECT_LE(state->presents - before, c.most);
    EXPECT_GE(state->presents - before, c.least);
    fw::headless::Advance(100);
    EXPECT_EQ(fw::headless::CountDifferences(backend.frame(dlg.m_hWnd->backendId), fw::headless::Snapshot(&dlg)), 0)
        << "the last drawing was presented";
    dlg.DestroyWindow();
  }
  backend.setPresentInterval(0);
}

// A timer whose handler takes longer than its period leaves the loop no time to idle, where
// windows are presented; what it draws must still reach the screen, every few display frames,
// and a loop that keeps up presents as before.
TEST_F(Headless, ALoopThatNeverIdlesStillPresentsEveryFewFrames) {
  struct Case {
    std::uint64_t handlerTakes;  // ms of the clock each tick's handler uses
    int least;                   // presents over the second of drawing
    int most;
  };
  backend.setPresentInterval(17);
  for (const Case& c : {Case{15, 20, 30}, Case{40, 20, 26}, Case{0, 58, 60}}) {
    SCOPED_TRACE(c.handlerTakes);
    TestDialog dlg;
    Open(dlg);
    int drawn = 0;
    std::uint64_t longestUnshown = 0;
    const auto* state = backend.window(dlg.m_hWnd->backendId);
    int presentsSeen = state->presents;
    std::uint64_t presentSeenAt = fw::Now();
    dlg.onTimer = [&](UINT) {
      if (state->presents != presentsSeen) {
        presentsSeen = state->presents;
        presentSeenAt = fw::Now();
      }
      longestUnshown = std::max(longestUnshown, fw::Now() - presentSeenAt);
      CDC* dc = dlg.GetDC();
      dc->SetPixel(drawn % 50, 5, RGB(255, 0, 0));
      dlg.ReleaseDC(dc);
      ++drawn;
      backend.advanceClock(c.handlerTakes);
    };
    const int before = state->presents;
    dlg.SetTimer(1, 10, nullptr);
    fw::headless::Advance(1000);
    dlg.KillTimer(1);
    EXPECT_GT(drawn, 10);
    // Two frames and what one tick takes, at most, between presents.
    EXPECT_LE(longestUnshown, 2 * 17 + 10 + c.handlerTakes);
    EXPECT_GE(state->presents - before, c.least);
    EXPECT_LE(state->presents - before, c.most);
    dlg.DestroyWindow();
  }
  backend.setPresentInterval(0);
}

// Each thread has its own backend, windows, timers and application main window.
TEST(HeadlessThreads, RunIndependentDialogsAtOnce) {
  InstallTestResources();
  auto run = [](int period, int* fired, bool* clean) {
    fw::ThreadStateScope framework;
    fw::headless::HeadlessBackend backend;
    fw::SetBackend(&backend);
    {
      TestDialog dlg;
      dlg.Create(IDD_TEST);
      AfxGetApp()->m_pMainWnd = &dlg;
      dlg.SetTimer(1, static_cast<UINT>(period), nullptr);
      for (int i = 0; i < 50; ++i) fw::headless::Advance(100);
      *fired = static_cast<int>(dlg.timers.size());
    }
    *clean = fw::headless::TopLevelWindows().empty() && AfxGetApp()->m_pMainWnd == nullptr;
    fw::ResetThreadState();
    fw::SetBackend(nullptr);
  };
  int firedA = 0, firedB = 0;
  bool cleanA = false, cleanB = false;
  bounded::Thread a([&] { run(10, &firedA, &cleanA); });
  bounded::Thread b([&] { run(250, &firedB, &cleanB); });
  a.join("a dialog's thread");
  b.join("a dialog's thread");
  EXPECT_EQ(firedA, 500);
  EXPECT_EQ(firedB, 20);
  EXPECT_TRUE(cleanA);
  EXPECT_TRUE(cleanB);
}

// A worker's framework state is freed when the worker says so, with a window and a device
// context still out, and is made afresh on the next use; nothing is left for thread exit
// (the sanitizers see any leak or use after free).
TEST(HeadlessThreads, StateEndsWithItsScopeAndStartsAfresh) {
  InstallTestResources();
  bool fresh = false;
  bounded::Thread worker([&] {
    fw::headless::HeadlessBackend backend;
    fw::SetBackend(&backend);
    {
      fw::ThreadStateScope framework;
      auto* dlg = new TestDialog;  // left open: the scope frees the window, not the view
      dlg->Create(IDD_TEST);
      dlg->ShowWindow(SW_SHOW);
      AfxGetApp()->m_pMainWnd = dlg;
      ASSERT_NE(dlg->GetDC(), nullptr);
      fw::SetBackend(nullptr);
      fw::EndThreadState();
      fresh = fw::headless::TopLevelWindows().empty() && AfxGetApp()->m_pMainWnd == nullptr &&
              dlg->m_hWnd == nullptr;
      fw::SetBackend(&backend);
      dlg->Create(IDD_TEST);
      ASSERT_NE(dlg->GetDC(), nullptr);
      fw::SetBackend(nullptr);
      fw::EndThreadState();
      delete dlg;
    }
  });
  worker.join("the worker");
  EXPECT_TRUE(fresh);
}

}  // namespace
}  // namespace fwtest
