// Window timers on the virtual clock: one WM_TIMER per period, never piling up when the
// clock runs past several periods, gone once killed, lowest priority behind input.
#include "test_dialogs.h"

namespace fwtest {
namespace {

class Timers : public FrameworkTest {};

using fw::headless::Advance;
using fw::headless::Pump;

TEST_F(Timers, TimerFiresOncePerPeriodAtExactTimes) {
  TestDialog dlg;
  Open(dlg);
  std::vector<std::uint64_t> at;
  dlg.onTimer = [&](UINT) { at.push_back(backend.now()); };
  const std::uint64_t start = backend.now();
  dlg.SetTimer(1, 100, nullptr);
  Advance(350);
  EXPECT_EQ(at, (std::vector<std::uint64_t>{start + 100, start + 200, start + 300}));
  EXPECT_EQ(backend.now(), start + 350);
  Advance(50);
  EXPECT_EQ(at.size(), 4u);
}

TEST_F(Timers, ClockJumpingPastSeveralPeriodsGivesOneMessageAndKeepsTheBeat) {
  TestDialog dlg;
  Open(dlg);
  std::vector<std::uint64_t> at;
  dlg.onTimer = [&](UINT) { at.push_back(backend.now()); };
  dlg.SetTimer(1, 100, nullptr);
  backend.advanceClock(450);  // nothing runs while the clock moves
  Pump();
  ASSERT_EQ(at.size(), 1u);
  EXPECT_EQ(at[0], 450u);
  // The next one is due at the next multiple of the period after now.
  Advance(49);
  EXPECT_EQ(at.size(), 1u);
  Advance(1);
  EXPECT_EQ(at, (std::vector<std::uint64_t>{450, 500}));
}

TEST_F(Timers, KilledTimerStopsAndSettingAgainRestartsThePeriod) {
  TestDialog dlg;
  Open(dlg);
  dlg.SetTimer(1, 100, nullptr);
  Advance(100);
  EXPECT_TRUE(dlg.KillTimer(1));
  EXPECT_FALSE(dlg.KillTimer(1));
  Advance(1000);
  EXPECT_EQ(dlg.timers.size(), 1u);
  Advance(30);
  dlg.SetTimer(1, 100, nullptr);
  Advance(99);
  EXPECT_EQ(dlg.timers.size(), 1u);
  Advance(1);
  EXPECT_EQ(dlg.timers.size(), 2u);
}

TEST_F(Timers, TimersDueTogetherFireOldestFirstWithTheirIds) {
  TestDialog dlg;
  Open(dlg);
  dlg.SetTimer(5, 50, nullptr);
  dlg.SetTimer(3, 100, nullptr);
  Advance(100);
  EXPECT_EQ(dlg.timers, (std::vector<UINT>{5, 5, 3}));
}

TEST_F(Timers, InputWaitingIsHandledBeforeADueTimer) {
  TestDialog dlg;
  Open(dlg);
  dlg.SetTimer(1, 100, nullptr);
  backend.advanceClock(100);
  dlg.PostMessage(WM_COMMAND, MAKEWPARAM(IDC_PRESS, BN_CLICKED));
  dlg.onTimer = [&](UINT) { dlg.log.push_back("timer"); };
  Pump();
  EXPECT_EQ(dlg.log, (std::vector<std::string>{"init", "press", "timer"}));
}

TEST_F(Timers, TimersDieWithTheirWindow) {
  {
    TestDialog dlg;
    Open(dlg);
    dlg.SetTimer(1, 100, nullptr);
  }
  Advance(500);
  EXPECT_EQ(fw::NextTimerDue(), UINT64_MAX);
}

}  // namespace
}  // namespace fwtest
