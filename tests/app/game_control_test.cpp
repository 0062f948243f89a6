// Start, Pause, Score and the tick: the four states and their buttons, the count and its cap,
// the clear, and the order of the steps in a tick.
#include <gtest/gtest.h>

#include <cstring>

#include "app/game_fixture.h"
#include "scores/score_dlg.h"
#include "sim/random.h"

namespace {

// A genome whose ideal gene is the strict maximum of every triple: fitness 8.
void MakeIdeal(CGameDlg& d, int c) {
  static const int kIdeal[8] = {1, 3, 6, 9, 12, 17, 20, 23};
  for (int g = 0; g < kGenes; ++g) d.m_genes[c][g] = 0.01;
  for (int b = 0; b < 8; ++b) d.m_genes[c][kIdeal[b]] = 0.1;
}

struct ButtonStates {
  bool start, pause, score;
};

}  // namespace

using GameControl = GameFixture;

TEST_F(GameControl, ButtonsFollowTheFourStates) {
  auto expect = [&](const char* label, ButtonStates want) {
    SCOPED_TRACE(label);
    EXPECT_EQ(Enabled(IDC_START), want.start);
    EXPECT_EQ(Enabled(IDC_PAUSE), want.pause);
    EXPECT_EQ(Enabled(IDC_SCORE), want.score);
    EXPECT_TRUE(Enabled(IDOK));
    EXPECT_FALSE(Visible(IDC_PAUSE));
  };
  expect("idle", {true, true, false});
  fw::headless::PressButton(dlg.get(), IDC_START);
  expect("running", {false, true, true});
  EXPECT_EQ(dlg->m_count, 0);
  // Pause is hidden, so it is pressed the way the program could only reach it: by command.
  dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PAUSE, BN_CLICKED), 0);
  expect("paused", {true, false, true});
  EXPECT_TRUE(dlg->m_paused);

  // Resuming keeps the world and the count.
  Ticks(0);
  double x0 = dlg->m_x[0];
  fw::headless::PressButton(dlg.get(), IDC_START);
  expect("resumed", {false, true, true});
  EXPECT_FALSE(dlg->m_paused);
  EXPECT_EQ(dlg->m_x[0], x0);

  for (int c = 0; c < kCreatures; ++c) MakeIdeal(*dlg, c);
  fw::headless::SetDriver([&](std::uint64_t) {
    if (auto* s = fw::headless::FindWindow<CScoreDlg>()) fw::headless::PressButton(s, IDCANCEL);
  });
  Ticks(1);
  fw::headless::SetDriver(nullptr);
  EXPECT_TRUE(dlg->m_cleared);
  expect("cleared", {true, false, false});
}

TEST_F(GameControl, CountShowsOneAfterTheFirstTickAndStopsAt9998) {
  fw::headless::PressButton(dlg.get(), IDC_START);
  EXPECT_EQ(Text(IDC_COUNT), "0");
  Ticks(1);
  EXPECT_EQ(dlg->m_count, 1);
  EXPECT_EQ(Text(IDC_COUNT), "1");
  dlg->m_count = 9996;
  const int want[] = {9997, 9998, 9998, 9998};
  for (int w : want) {
    Ticks(1);
    EXPECT_EQ(dlg->m_count, w);
    EXPECT_EQ(Text(IDC_COUNT), CString(std::to_string(w)));
  }
}

TEST_F(GameControl, ClearOpensTheBoardWithEntryThenTheCountStandsStill) {
  fw::headless::Current()->setLocalTime(10, 20, 30);
  fw::headless::PressButton(dlg.get(), IDC_START);
  Ticks(7);
  for (int c = 0; c < kCreatures; ++c) MakeIdeal(*dlg, c);
  int dialogs = 0;
  fw::headless::SetDriver([&](std::uint64_t) {
    if (auto* s = fw::headless::FindWindow<CScoreDlg>()) {
      ++dialogs;
      EXPECT_TRUE(s->m_allowEntry);
      EXPECT_EQ(s->m_score, 7);  // the clearing tick's count, less one
      EXPECT_TRUE(s->GetDlgItem(IDC_ENTER)->IsWindowEnabled());
      EXPECT_FALSE(dlg->IsWindowEnabled());  // the main dialog waits behind the board
      fw::headless::PressButton(s, IDCANCEL);
    }
  });
  Ticks(1);
  EXPECT_EQ(dialogs, 1);
  EXPECT_TRUE(dlg->m_cleared);
  EXPECT_EQ(dlg->m_count, 8);

  // The world lives on; the count and the board stay put.
  double x[kCreatures];
  std::memcpy(x, dlg->m_x, sizeof x);
  Ticks(30);
  fw::headless::SetDriver(nullptr);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(dlg->m_count, 8);
  EXPECT_EQ(Text(IDC_COUNT), "8");
  EXPECT_NE(std::memcmp(x, dlg->m_x, sizeof x), 0);

  // A fitness that falls after the clear changes nothing until the next Start.
  dlg->m_genes[0][1] = 0.0;
  Ticks(1);
  EXPECT_TRUE(dlg->m_cleared);

  fw::headless::PressButton(dlg.get(), IDC_START);
  EXPECT_FALSE(dlg->m_cleared);
  EXPECT_EQ(dlg->m_count, 0);
  EXPECT_TRUE(Enabled(IDC_SCORE));
}

TEST_F(GameControl, ScoreStopsTheTickWhileTheBoardIsOpen) {
  fw::headless::PressButton(dlg.get(), IDC_START);
  Ticks(3);
  int seenCount = -1;
  fw::headless::SetDriver([&](std::uint64_t) {
    if (auto* s = fw::headless::FindWindow<CScoreDlg>()) {
      EXPECT_FALSE(s->m_allowEntry);
      EXPECT_FALSE(s->GetDlgItem(IDC_ENTER)->IsWindowEnabled());
      seenCount = dlg->m_count;
      // Time passes while the board is open, but no tick runs.
      fw::headless::Current()->advanceClock(1000);
      if (dlg->m_count == seenCount) fw::headless::PressButton(s, IDCANCEL);
    }
  });
  fw::headless::PressButton(dlg.get(), IDC_SCORE);
  fw::headless::SetDriver(nullptr);
  EXPECT_EQ(seenCount, 3);
  EXPECT_EQ(dlg->m_count, 3);
  Ticks(2);
  EXPECT_EQ(dlg->m_count, 5);  // the timer was set again
}

TEST_F(GameControl, SameTimeOfDayStartsTheSameWorld) {
  auto startAt = [&](int h, int m, int s) {
    fw::headless::Current()->setLocalTime(h, m, s);
    dlg->OnStart();
    std::vector<double> world(&dlg->m_genes[0][0], &dlg->m_genes[0][0] + kCreatures * kGenes);
    world.insert(world.end(), dlg->m_x, dlg->m_x + kCreatures);
    world.insert(world.end(), dlg->m_y, dlg->m_y + kCreatures);
    world.insert(world.end(), dlg->m_frailty, dlg->m_frailty + kCreatures);
    return world;
  };
  auto a = startAt(9, 15, 30);
  Ticks(50);
  auto b = startAt(9, 15, 30);
  auto c = startAt(9, 15, 31);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

// Runs the steps by hand in the order a tick must run them, on a second dialog with the same
// seed and food; any other order in OnTimer makes the worlds part.
TEST_F(GameControl, TickRunsItsStepsInOrderAlsoWhenCleared) {
  CGameDlg model;
  ASSERT_TRUE(model.Create(IDD_GAME_DIALOG));
  fw::headless::Pump();
  fw::headless::Current()->setLocalTime(7, 0, 1);
  dlg->OnStart();
  const std::uint32_t gameRand = sim::randState();
  sim::srand(70001);
  model.NewWorld();
  std::uint32_t modelRand = sim::randState();
  sim::srand(gameRand);
  auto sameWorld = [&](int tick) {
    SCOPED_TRACE(tick);
    EXPECT_EQ(std::memcmp(dlg->m_genes, model.m_genes, sizeof model.m_genes), 0);
    EXPECT_EQ(std::memcmp(dlg->m_x, model.m_x, sizeof model.m_x), 0);
    EXPECT_EQ(std::memcmp(dlg->m_y, model.m_y, sizeof model.m_y), 0);
    EXPECT_EQ(std::memcmp(dlg->m_frailty, model.m_frailty, sizeof model.m_frailty), 0);
    EXPECT_EQ(std::memcmp(dlg->m_cooldown, model.m_cooldown, sizeof model.m_cooldown), 0);
    EXPECT_EQ(std::memcmp(dlg->m_meals, model.m_meals, sizeof model.m_meals), 0);
    EXPECT_EQ(std::memcmp(dlg->m_foodX, model.m_foodX, sizeof model.m_foodX), 0);
    EXPECT_EQ(dlg->m_count, model.m_count);
    // The drawing steps leave the same pictures, which they would not in another order: look
    // whenever a mating may have changed a colour, and now and then.
    if (tick % 10 == 0 || dlg->m_mateA != -1) {
      for (int id = IDC_PANEL0; id < IDC_LAMP0 + kCreatures; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(fw::headless::CountDifferences(fw::headless::ClientSnapshot(dlg->GetDlgItem(id)),
                                                 fw::headless::ClientSnapshot(model.GetDlgItem(id))),
                  0);
      }
      EXPECT_EQ(fw::headless::CountDifferences(fw::headless::ClientSnapshot(dlg->GetDlgItem(IDC_FIELD)),
                                               fw::headless::ClientSnapshot(model.GetDlgItem(IDC_FIELD))),
                0);
    }
  };
  sameWorld(0);
  for (int tick = 1; tick <= 400; ++tick) {
    if (tick == 300) {
      dlg->m_cleared = TRUE;
      model.m_cleared = TRUE;
    }
    if (tick % 7 == 0) {
      // Food ahead of a creature, in the same slot on both sides.
      int c = tick % kCreatures;
      for (CGameDlg* d : {dlg.get(), &model}) {
        for (int s = 0; s < kFoodSlots; ++s) {
          if (d->m_foodX[s] > kFreeSlotTest) {
            d->m_foodX[s] = static_cast<int>(d->m_x[c]) + 6;
            d->m_foodY[s] = static_cast<int>(d->m_y[c]) + 6;
            d->m_foodKind[s] = tick % 21 == 0 ? 1 : 0;
            break;
          }
        }
      }
    }
    Ticks(1);
    const std::uint32_t afterGame = sim::randState();
    sim::srand(modelRand);
    model.ChooseTargets();
    model.ComputeBearings();
    model.Steer();
    model.DrawField();
    model.Eat();
    model.Divide();
    model.FindMates();
    model.Mate();
    model.DrawPanels();
    model.CountTick();
    model.AgeCreatures();
    modelRand = sim::randState();
    sim::srand(afterGame);
    sameWorld(tick);
    if (HasFailure()) break;
  }
  EXPECT_EQ(dlg->m_count, 299);
}
