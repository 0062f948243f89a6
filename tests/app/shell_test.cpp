// The main dialog before the first Start, its system menu and the ways out of the program.
#include <gtest/gtest.h>

#include "app/about_dlg.h"
#include "app/game_fixture.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <utility>

using GameShell = GameFixture;

TEST_F(GameShell, BeforeTheFirstStartOnlyStartAndExitAreUsable) {
  EXPECT_TRUE(Enabled(IDC_START));
  EXPECT_FALSE(Enabled(IDC_SCORE));
  EXPECT_TRUE(Enabled(IDOK));
  // Pause and the two click edits exist but nothing shows them.
  EXPECT_TRUE(Enabled(IDC_PAUSE));
  EXPECT_FALSE(Visible(IDC_PAUSE));
  EXPECT_FALSE(Visible(IDC_CLICK_X));
  EXPECT_FALSE(Visible(IDC_CLICK_Y));
  EXPECT_TRUE(Visible(IDC_COUNT));
  EXPECT_EQ(Text(IDC_COUNT), "0");
  CString caption;
  dlg->GetWindowText(caption);
  EXPECT_EQ(caption, "ぽてりん Ver.1.0");
}

TEST_F(GameShell, SystemMenuEndsWithSeparatorAndTheAboutItem) {
  const auto& items = dlg->GetSystemMenu(FALSE)->items();
  ASSERT_GE(items.size(), 2u);
  EXPECT_EQ(items[items.size() - 2].flags & MF_SEPARATOR, MF_SEPARATOR);
  EXPECT_EQ(items.back().id, IDM_ABOUTBOX);
  EXPECT_EQ(items.back().text, "ﾊﾞｰｼﾞｮﾝ情報(plimet) (&A)...");
}

TEST_F(GameShell, FieldDrawingAreaStartsTwentyPixelsIntoTheClientArea) {
  // The mouse rule subtracts 20 in each axis; the field's client corner must be there.
  CPoint dialog = fw::headless::ClientOrigin(dlg.get());
  CPoint field = fw::headless::ClientOrigin(Item(IDC_FIELD));
  EXPECT_EQ(field.x - dialog.x, 20);
  EXPECT_EQ(field.y - dialog.y, 20);
  CRect r;
  Item(IDC_FIELD)->GetClientRect(&r);
  EXPECT_GE(r.Width(), 300);
  EXPECT_GE(r.Height(), 300);
}

TEST_F(GameShell, SystemCommandsSixteenToThirtyOneOpenTheAboutBoxWhileTheGameGoesOn) {
  dlg->OnStart();
  for (UINT id : {16u, 17u, 31u}) {
    SCOPED_TRACE(id);
    int countBefore = dlg->m_count;
    bool sawAbout = false;
    fw::headless::SetDriver([&](std::uint64_t) {
      if (auto* about = fw::headless::FindWindow<CAboutDlg>()) {
        sawAbout = true;
        // The tick runs behind the About box.
        if (dlg->m_count < countBefore + 5) {
          fw::headless::Current()->setTimeLimit(fw::headless::Now() + 100);
          return;
        }
        fw::headless::PressButton(about, IDOK);
      }
    });
    dlg->SendMessage(WM_SYSCOMMAND, id, 0);
    fw::headless::SetDriver(nullptr);
    fw::headless::Current()->setTimeLimit(UINT64_MAX);
    EXPECT_TRUE(sawAbout);
    EXPECT_EQ(fw::headless::FindWindow<CAboutDlg>(), nullptr);
    EXPECT_GE(dlg->m_count, countBefore + 5);
  }
}

// The About box and the score board open over the main dialog wherever the player moved it.
TEST_F(GameShell, TheAboutBoxAndTheScoreBoardOpenCentredOverTheMovedMainDialog) {
  std::ofstream(dir.path() / "seiseki.sco", std::ios::binary) << std::string(640, '\0');
  fw::headless::DragCaption(dlg.get(), CPoint(300, 10), CPoint(100, 60));
  CRect main;
  dlg->GetWindowRect(&main);
  ASSERT_EQ(CPoint(main.left, main.top), CPoint(198 - 200, 113 + 50));
  struct Row {
    const char* label;
    std::function<void()> open;
  } rows[] = {
      {"About box", [&] { dlg->SendMessage(WM_SYSCOMMAND, 16, 0); }},
      {"score board", [&] { dlg->ShowScores(FALSE); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    CRect seen;
    fw::headless::SetDriver([&](std::uint64_t) {
      CWnd* front = fw::headless::ActiveWindow();
      front->GetWindowRect(&seen);
      fw::headless::Key(VK_ESCAPE);
    });
    r.open();
    fw::headless::SetDriver(nullptr);
    ASSERT_FALSE(seen.IsRectEmpty());
    EXPECT_LE(std::abs((seen.left + seen.right) - (main.left + main.right)), 1);
    EXPECT_LE(std::abs((seen.top + seen.bottom) - (main.top + main.bottom)), 1);
  }
}

// 移動 by keyboard, as a player finishes it: the Enter that leaves the window in its new place
// is the move's, not "終了"'s, and the game goes on.
TEST_F(GameShell, KeyboardMoveEndsByEnterWithoutEndingTheGame) {
  dlg->OnStart();
  Ticks(3);
  CRect before;
  dlg->GetWindowRect(&before);
  for (const auto& [vk, alt] : {std::pair{VK_SPACE, true}, {VK_RETURN, false}, {VK_DOWN, false},
                                {VK_RIGHT, false}, {VK_RETURN, false}}) {
    fw::Event e;
    e.type = fw::Event::Type::KeyDown;
    e.key = vk;
    e.alt = alt;
    fw::headless::Current()->pushEvent(e);
    e.type = fw::Event::Type::KeyUp;
    fw::headless::Current()->pushEvent(e);
  }
  const int countBefore = dlg->m_count;
  Ticks(5);
  // A modeless dialog that ended would be hidden.
  EXPECT_TRUE(dlg->IsWindowVisible());
  EXPECT_GE(dlg->m_count, countBefore + 5);
  CRect after;
  dlg->GetWindowRect(&after);
  EXPECT_EQ(CPoint(after.left, after.top), CPoint(before.left + 8, before.top + 8));
}

using ProgramExit = HeadlessFixture;

// Every way out ends the modal main dialog; only "終了" and Enter go through OnOK, which
// stops the tick itself.
TEST_F(ProgramExit, EveryRouteEndsTheMainDialog) {
  struct Route {
    const char* label;
    int result;
    std::function<void(CGameDlg&)> act;
  } routes[] = {
      {"終了", IDOK, [](CGameDlg& d) { fw::headless::PressButton(&d, IDOK); }},
      {"Enter", IDOK, [](CGameDlg&) { fw::headless::Key(VK_RETURN); }},
      {"Esc", IDCANCEL, [](CGameDlg&) { fw::headless::Key(VK_ESCAPE); }},
      {"close box", IDCANCEL, [](CGameDlg& d) { fw::headless::CloseRequest(&d); }},
      {"Alt+F4", IDCANCEL, [](CGameDlg&) { fw::headless::Key(VK_F4, false, false, true); }},
  };
  for (const Route& r : routes) {
    SCOPED_TRACE(r.label);
    CGameDlg d;
    bool started = false, acted = false;
    fw::headless::SetDriver([&](std::uint64_t) {
      if (!started) {
        started = true;
        d.OnStart();  // a running game: the tick must not outlive the dialog
      }
      if (d.m_count < 3) {
        fw::headless::Current()->setTimeLimit(fw::headless::Now() + 100);
      } else if (!acted) {
        acted = true;
        r.act(d);
      }
    });
    EXPECT_EQ(d.DoModal(), r.result);
    fw::headless::SetDriver(nullptr);
    EXPECT_EQ(fw::headless::Current()->fallbackEnds(), 0);
    EXPECT_GE(d.m_count, 3);
    fw::ResetThreadState();
    fw::headless::Current()->setTimeLimit(UINT64_MAX);
  }
}
