// The soak on the real game, short enough for every test run, and the world check it relies
// on: a sound world passes, and each kind of fault is named with its creature or slot.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "app/game_dlg.h"
#include "lab/bench.h"
#include "lab/soak.h"
#include "support/temp_dir.h"

namespace {

TEST(Soak, KeepsEveryInvariantUnderRandomClicks) {
  TempDir dir;  // the score dialogs look for the score file here
  lab::SoakOptions options;
  options.ticks = 30000;
  options.seed = 7;
  const lab::SoakResult r = lab::RunSoak(options);
  EXPECT_TRUE(r.ok) << r.violation << r.error;
  EXPECT_EQ(r.ticks, 30000);
  EXPECT_GE(r.games, 1);
  // The run did something worth checking: both buttons, food eaten, dialogs opened and closed.
  EXPECT_GT(r.leftClicks, 1000);
  EXPECT_GT(r.rightClicks, 1000);
  EXPECT_GT(r.meals, 100);
  EXPECT_GT(r.scoreDialogs, 0);
}

TEST(Soak, SameSeedSameRun) {
  TempDir dir;
  lab::SoakOptions options;
  options.ticks = 3000;
  options.seed = 11;
  const lab::SoakResult a = lab::RunSoak(options);
  const lab::SoakResult b = lab::RunSoak(options);
  EXPECT_EQ(a.meals, b.meals);
  EXPECT_EQ(a.leftClicks, b.leftClicks);
  EXPECT_EQ(a.scoreDialogs, b.scoreDialogs);
}

// A world as a tick leaves it, with two foods that clicks put down.
struct SoundWorld {
  SoundWorld() : game(120000) {
    ledger.Add(121, 131, 1);  // plain food at field (101, 111)
    ledger.Add(500, 10, 3);   // scramble food at field (480, -10), off the field
    dlg().m_foodX[0] = 101;
    dlg().m_foodY[0] = 111;
    dlg().m_foodKind[0] = 0;
    dlg().m_foodX[1] = 480;
    dlg().m_foodY[1] = -10;
    dlg().m_foodKind[1] = 1;
    game.Steps();  // targets, bearings and mates as a tick leaves them
  }
  CGameDlg& dlg() { return game.dlg(); }

  lab::HeadlessGame game;
  lab::FoodLedger ledger;
};

TEST(WorldCheck, NamesEachBrokenInvariant) {
  {
    SoundWorld sound;
    ASSERT_EQ(lab::CheckWorld(sound.dlg(), sound.ledger), "");
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    std::function<void(CGameDlg&)> breakIt;
    std::string expected;
  };
  const Row rows[] = {
      {[](CGameDlg& d) { d.m_x[3] = 284.0001; }, "creature 3: x"},
      {[](CGameDlg& d) { d.m_y[0] = -0.01; }, "creature 0: y"},
      {[=](CGameDlg& d) { d.m_x[9] = nan; }, "creature 9: x"},
      {[](CGameDlg& d) { d.m_frailty[2] = 0.0; }, "creature 2: frailty"},
      {[=](CGameDlg& d) { d.m_frailty[2] = inf; }, "creature 2: frailty"},
      {[](CGameDlg& d) { d.m_cooldown[5] = 81; }, "creature 5: cooldown"},
      {[](CGameDlg& d) { d.m_cooldown[5] = -1; }, "creature 5: cooldown"},
      {[](CGameDlg& d) { d.m_dir[1] = 8; }, "creature 1: dir"},
      {[](CGameDlg& d) { d.m_bearing[1] = -1; }, "creature 1: bearing"},
      {[](CGameDlg& d) { d.m_target[4] = 20; }, "creature 4: target"},
      {[](CGameDlg& d) { d.m_fed[6] = 0; }, "creature 6: fed"},
      {[](CGameDlg& d) { d.m_meals[7] = -1; }, "creature 7: meals"},
      {[](CGameDlg& d) { d.m_genes[8][23] = 0.0; }, "creature 8: gene 23"},
      {[=](CGameDlg& d) { d.m_genes[8][0] = nan; }, "creature 8: gene 0"},
      {[](CGameDlg& d) { d.m_mateA = 3; d.m_mateB = 3; }, "mates 3 and 3"},
      {[](CGameDlg& d) { d.m_mateA = -1; d.m_mateB = 2; }, "mates -1 and 2"},
      {[](CGameDlg& d) { d.m_mateA = 10; d.m_mateB = 2; }, "mates 10 and 2"},
      {[](CGameDlg& d) { d.m_count = 9999; }, "count 9999"},
      {[](CGameDlg& d) { d.m_count = -1; }, "count -1"},
      {[](CGameDlg& d) { d.m_foodY[5] = 999.0; d.m_foodX[5] = 1000.0; }, "food slot 5: free"},
      {[](CGameDlg& d) { d.m_foodX[2] = 50; d.m_foodY[2] = 50; d.m_foodKind[2] = 0; }, "food slot 2: kind 0 at 50,50"},
      // A click of the other button was there: the kind must match the button.
      {[](CGameDlg& d) { d.m_foodKind[0] = 1; }, "food slot 0: kind 1"},
      {[](CGameDlg& d) { d.m_foodKind[1] = 0; }, "food slot 1: kind 0"},
      {[](CGameDlg& d) { d.m_foodX[0] = 101.5; }, "food slot 0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expected);
    SoundWorld fresh;  // one game at a time: each owns this thread's backend
    row.breakIt(fresh.dlg());
    const std::string found = lab::CheckWorld(fresh.dlg(), fresh.ledger);
    EXPECT_EQ(found.rfind(row.expected, 0), 0u) << found;
  }
}

TEST(FoodLedger, PlainFoodOnlyWithinTheFieldBounds) {
  lab::FoodLedger ledger;
  ledger.Add(20, 100, 1);   // on the field's left edge: the game places nothing there
  ledger.Add(21, 21, 1);    // field (1, 1)
  ledger.Add(319, 314, 1);  // field (299, 294)
  ledger.Add(5, 400, 3);    // field (-15, 380)
  EXPECT_FALSE(ledger.Explains(0, 80, 0));
  EXPECT_TRUE(ledger.Explains(1, 1, 0));
  EXPECT_TRUE(ledger.Explains(299, 294, 0));
  EXPECT_TRUE(ledger.Explains(-15, 380, 1));
  EXPECT_FALSE(ledger.Explains(-15, 380, 0));
  EXPECT_FALSE(ledger.Explains(1, 1, 1));
  EXPECT_FALSE(ledger.Explains(2, 1, 0));
}

}  // namespace
