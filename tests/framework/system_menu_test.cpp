// The system menu: "移動" and "閉じる" and what the program appends, opened by Alt+Space, by
// the caption icon and by a right click on the caption, driven by keys and mouse; a chosen
// item reaches the window as WM_SYSCOMMAND.
#include "test_dialogs.h"

namespace fwtest {
namespace {

using fw::headless::ActiveWindow;
using fw::headless::Pump;
using fw::headless::SetDriver;

class SystemMenu : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    Open(dlg);
    CMenu* menu = dlg.GetSystemMenu(FALSE);
    ASSERT_NE(menu, nullptr);
    menu->AppendMenu(MF_SEPARATOR);
    menu->AppendMenu(MF_STRING, 16, "ﾊﾞｰｼﾞｮﾝ情報(plimet) (&A)...");
    dlg.SetIcon(AfxGetApp()->LoadIcon(128), FALSE);
  }
  void Queue(UINT vk, bool alt = false) {
    fw::Event e;
    e.type = fw::Event::Type::KeyDown;
    e.key = vk;
    e.alt = alt;
    backend.pushEvent(e);
    e.type = fw::Event::Type::KeyUp;
    backend.pushEvent(e);
  }
  bool MenuIsUp() {
    CWnd* a = ActiveWindow();
    return a && a->m_hWnd && a->m_hWnd->kind == fw::WindowKind::Menu;
  }
  // Client y of the middle of item i of the popup (separators are 9 pixels high).
  int ItemY(int i) {
    const int h = fw::Font::Get("ＭＳ Ｐゴシック", 9)->height() + 6;
    const int heights[] = {h, h, 9, h};
    int y = 3;
    for (int k = 0; k < i; ++k) y += heights[k];
    return y + heights[i] / 2;
  }
  TestDialog dlg;
};

TEST_F(SystemMenu, HoldsMoveAndCloseThenWhatWasAppended) {
  CMenu* menu = dlg.GetSystemMenu(FALSE);
  ASSERT_EQ(menu->GetMenuItemCount(), 4);
  EXPECT_EQ(menu->GetMenuItemID(0), SC_MOVE);
  EXPECT_EQ(menu->GetMenuItemID(1), SC_CLOSE);
  EXPECT_EQ(menu->GetMenuItemID(2), 0u);
  EXPECT_EQ(menu->GetMenuItemID(3), 16u);
  EXPECT_EQ(menu->items()[1].text, "閉じる(&C)\tAlt+F4");
  EXPECT_EQ(dlg.GetSystemMenu(TRUE), nullptr);
  EXPECT_EQ(dlg.GetSystemMenu(FALSE)->GetMenuItemCount(), 2);
}

TEST_F(SystemMenu, KeyboardChoosesItems) {
  struct Row {
    std::vector<UINT> keys;
    std::vector<UINT> commands;
    const char* label;
  };
  const Row rows[] = {
      {{VK_RETURN, VK_ESCAPE}, {SC_KEYMENU, SC_MOVE}, "Enter on the first item; Esc ends the move"},
      {{VK_DOWN, VK_DOWN, VK_RETURN}, {SC_KEYMENU, 16}, "the separator is stepped over"},
      {{VK_UP, VK_RETURN}, {SC_KEYMENU, 16}, "Up from the first wraps to the last"},
      {{'A'}, {SC_KEYMENU, 16}, "mnemonic"},
      {{'M', VK_ESCAPE}, {SC_KEYMENU, SC_MOVE}, "mnemonic of 移動(&M)"},
      {{VK_ESCAPE}, {SC_KEYMENU}, "Esc chooses nothing"},
      {{VK_DOWN, VK_RETURN}, {SC_KEYMENU, SC_CLOSE}, "閉じる"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    dlg.sysCommands.clear();
    Queue(VK_SPACE, true);
    for (UINT k : r.keys) Queue(k);
    Pump();
    EXPECT_EQ(dlg.sysCommands, r.commands);
    EXPECT_FALSE(MenuIsUp());
    EXPECT_EQ(backend.fallbackEnds(), 0);
  }
  EXPECT_EQ(dlg.cancelCalls, 1);  // 閉じる closed the dialog by cancel
}

// A window system may report the Alt of Alt+Space again when the popup takes the keyboard;
// that Alt is still the one held, and only a fresh press of Alt leaves the menu.
TEST_F(SystemMenu, AltStillHeldFromAltSpaceKeepsItOpenAFreshAltClosesIt) {
  using T = fw::Event::Type;
  struct Key {
    T type;
    UINT vk;
  };
  const std::vector<Key> opening = {{T::KeyDown, VK_MENU}, {T::KeyDown, VK_SPACE}, {T::KeyUp, VK_SPACE},
                                    {T::KeyDown, VK_MENU} /* the held Alt, reported again */};
  struct Row {
    std::vector<Key> then;
    std::vector<UINT> commands;
    const char* label;
  };
  const Row rows[] = {
      {{{T::KeyUp, VK_MENU}, {T::KeyDown, VK_UP}, {T::KeyDown, VK_RETURN}}, {SC_KEYMENU, 16},
       "the menu stayed up for Up and Enter"},
      {{{T::KeyDown, VK_UP}, {T::KeyDown, VK_RETURN}}, {SC_KEYMENU, 16}, "Alt still down"},
      {{{T::KeyUp, VK_MENU}, {T::KeyDown, VK_MENU}, {T::KeyUp, VK_MENU}, {T::KeyDown, VK_RETURN}},
       {SC_KEYMENU}, "a fresh Alt closes it; Enter then goes to the dialog"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    dlg.sysCommands.clear();
    std::vector<Key> keys = opening;
    keys.insert(keys.end(), r.then.begin(), r.then.end());
    for (const Key& k : keys) {
      fw::Event e;
      e.type = k.type;
      e.key = k.vk;
      e.alt = k.vk == VK_SPACE;
      backend.pushEvent(e);
    }
    Pump();
    EXPECT_EQ(dlg.sysCommands, r.commands);
    EXPECT_FALSE(MenuIsUp());
    EXPECT_EQ(backend.fallbackEnds(), 0);
    if (HasFailure()) break;
  }
}

TEST_F(SystemMenu, ClickOnTheCaptionIconOpensItAndAClickChooses) {
  std::vector<std::string> seen;
  SetDriver([&](std::uint64_t) {
    if (!MenuIsUp()) return;
    CWnd* menu = ActiveWindow();
    seen.push_back("menu");
    // It opens below the icon, at the left of the caption.
    CRect r;
    menu->GetWindowRect(&r);
    CRect d;
    dlg.GetWindowRect(&d);
    EXPECT_EQ(r.left, d.left + 5);
    EXPECT_EQ(r.top, d.top + 21);
    fw::headless::MoveCursor(menu, 20, ItemY(3));
    fw::headless::Click(menu, 20, ItemY(3));
  });
  // Window coordinates (10, 10) are on the caption's icon; the client starts at (3, 22).
  fw::headless::Click(&dlg, 10 - 3, 10 - 22);
  EXPECT_EQ(seen, std::vector<std::string>{"menu"});
  EXPECT_EQ(dlg.sysCommands, (std::vector<UINT>{fw::kScMouseMenu, 16}));
}

// The first press on the icon opens the menu; a second one soon after closes the window, a
// late one only takes the menu away.
TEST_F(SystemMenu, DoubleClickOnTheCaptionIconCloses) {
  struct Row {
    std::uint64_t gapMs;
    std::vector<UINT> commands;
    int cancels;
    const char* label;
  };
  const Row rows[] = {
      {0, {fw::kScMouseMenu, SC_CLOSE}, 1, "at once"},
      {500, {fw::kScMouseMenu, SC_CLOSE}, 1, "within the double-click time"},
      {501, {fw::kScMouseMenu}, 0, "too late: the menu goes, nothing closes"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    dlg.sysCommands.clear();
    dlg.cancelCalls = 0;
    bool second = false;
    SetDriver([&](std::uint64_t) {
      if (!MenuIsUp() || second) return;
      second = true;
      backend.setTimeLimit(UINT64_MAX);  // the click helper holds the clock still
      backend.advanceClock(r.gapMs);
      fw::headless::Click(&dlg, 10 - 3, 10 - 22);
    });
    // Window coordinates (10, 10) are on the caption's icon; the client starts at (3, 22).
    fw::headless::Click(&dlg, 10 - 3, 10 - 22);
    SetDriver(nullptr);
    EXPECT_TRUE(second);
    EXPECT_EQ(dlg.sysCommands, r.commands);
    EXPECT_EQ(dlg.cancelCalls, r.cancels);
    EXPECT_FALSE(MenuIsUp());
    if (r.cancels) {
      // Closed: a fresh dialog for the next row.
      dlg.DestroyWindow();
      Open(dlg);
      dlg.SetIcon(AfxGetApp()->LoadIcon(128), FALSE);
    }
  }
}

TEST_F(SystemMenu, RightClickOnTheCaptionOpensItAtTheCursorAndAPressOutsideDismisses) {
  CPoint at;
  SetDriver([&](std::uint64_t) {
    if (!MenuIsUp()) return;
    CRect r;
    ActiveWindow()->GetWindowRect(&r);
    at = CPoint(r.left, r.top);
    fw::headless::Click(&dlg, 100, 100);
  });
  fw::headless::RightClick(&dlg, 100, -10);
  CPoint cursor(100, -10);
  dlg.ClientToScreen(&cursor);
  EXPECT_EQ(at, cursor);
  EXPECT_EQ(dlg.sysCommands, (std::vector<UINT>{fw::kScMouseMenu}));
  // The press that dismissed the menu went no further.
  EXPECT_TRUE(dlg.leftClicks.empty());
  EXPECT_FALSE(MenuIsUp());
}

TEST_F(SystemMenu, HotItemIsHighlighted) {
  SetDriver([&](std::uint64_t) {
    if (!MenuIsUp()) return;
    CWnd* menu = ActiveWindow();
    EXPECT_EQ(fw::headless::PixelAt(menu, 10, ItemY(0)), RGB(0, 0, 128));
    EXPECT_EQ(fw::headless::PixelAt(menu, 10, ItemY(1)), RGB(192, 192, 192));
    fw::headless::Key(VK_ESCAPE);
  });
  fw::headless::Key(VK_SPACE, false, false, true);
  EXPECT_FALSE(MenuIsUp());
}

}  // namespace
}  // namespace fwtest
