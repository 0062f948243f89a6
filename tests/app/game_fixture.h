// A main dialog on the headless backend, created modelessly so that a test can drive it
// message by message and look at its members, controls and pixels.
#pragma once

#include "app/game_dlg.h"
#include "support/headless_fixture.h"
#include "res/resource_ids.h"
#include "support/temp_dir.h"

class GameFixture : public HeadlessFixture {
 protected:
  void SetUp() override {
    HeadlessFixture::SetUp();
    dlg = std::make_unique<CGameDlg>();
    ASSERT_TRUE(dlg->Create(IDD_GAME_DIALOG));
    fw::headless::Pump();
  }
  void TearDown() override {
    dlg.reset();
    HeadlessFixture::TearDown();
  }

  CWnd* Item(int id) { return dlg->GetDlgItem(id); }
  bool Enabled(int id) { return Item(id)->IsWindowEnabled() != FALSE; }
  bool Visible(int id) { return Item(id)->IsWindowVisible() != FALSE; }
  CString Text(int id) {
    CString s;
    Item(id)->GetWindowText(s);
    return s;
  }
  // Runs n timer periods of 100 ms.
  void Ticks(int n) { fw::headless::Advance(100ull * static_cast<unsigned>(n)); }

  TempDir dir;  // the score file, if any, lives here
  std::unique_ptr<CGameDlg> dlg;
};
