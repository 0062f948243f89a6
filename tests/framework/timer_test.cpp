// Window timers on the virtual clock: one WM_TIMER per period, never piling up when the
// clock runs past several periods (unless the backend lets a timer a little late catch up),
// gone once killed, lowest priority behind input.
#include "framework/backend/clock_backend.h"
#include "test_dialogs.h"

namespace fwtest {
namespace {

class Timers : public FrameworkTest {};

// What reaches dlg from now on, in order: t for a tick, p for a paint.
void RecordTicksAndPaints(const TestDialog& dlg, std::string* order) {
  fw::SetMessageObserver([&dlg, order](CWnd* wnd, UINT message, WPARAM, LPARAM, bool handled) {
    if (wnd != &dlg || handled) return;
    if (message == WM_TIMER) *order += 't';
    if (message == WM_PAINT) *order += 'p';
  });
}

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

// The game's tick (100 ms) on a clock running in front of a real one, whose wake-ups may come
// up to 8 real ms late and still run every tick they missed.
TEST_F(Timers, ATimerALittleLateCatchesUpOnEachPeriodAndOneFarLateIsSentOnce) {
  TestDialog dlg;
  Open(dlg);
  backend.setTimerCatchUp(8);
  struct Row {
    double speed;
    std::uint64_t lateMs;  // real time the clock ran on while nothing ran
    std::size_t ticks;     // sent before anything else happens
  } rows[] = {
      {100, 1, 1}, {100, 5, 5},  {100, 9, 9},    // late by up to 8 ms past a tick's due time
      {100, 10, 1}, {100, 60000, 1},             // a stopped process: one tick, no burst
      {1, 250, 1},  {1, 450, 1},  {0.5, 900, 1}, // the game's own speed and below: as ever
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "x" << r.speed << ", " << r.lateMs << " ms late");
    fw::ClockBackend clock(backend, r.speed, std::nullopt);
    fw::SetBackend(&clock);
    std::vector<std::uint64_t> at;
    dlg.onTimer = [&](UINT) { at.push_back(clock.now()); };
    const std::uint64_t start = clock.now();
    dlg.SetTimer(1, 100, nullptr);
    backend.advanceClock(r.lateMs);
    while (fw::PumpOne()) {
    }
    EXPECT_EQ(at, std::vector<std::uint64_t>(r.ticks, start + static_cast<std::uint64_t>(r.lateMs * r.speed)));
    // The beat goes on from the time the timer was set: the next tick at the next period.
    const std::uint64_t next = start + (clock.now() - start) / 100 * 100 + 100;
    EXPECT_EQ(fw::NextTimerDue(), next);
    dlg.KillTimer(1);
    fw::SetBackend(&backend);
  }
}

// Waiting costs more than a tick: where the timer falls due several times within half the
// catch-up, the loop wakes for the last of those times and runs them together; where it falls
// due at least twice a display frame, once a frame. At the game's own speed each tick still has
// a wake-up of its own, at its time, and so has every tick on a clock that is not real.
TEST_F(Timers, TimersDueSeveralTimesWithinTheCatchUpRunTogetherAfterOneWait) {
  TestDialog dlg;
  Open(dlg);
  struct Row {
    double speed;
    std::uint64_t frameMs;             // a display frame (0: the backend has none)
    std::uint64_t catchUpMs;           // 0: a virtual clock, whose input comes at given times
    std::vector<std::uint64_t> wakes;  // the clock at each wait's end, from the timer's setting
    std::vector<int> ticks;            // ticks run after each
  } rows[] = {
      {100, 0, 8, {500, 1000, 1500}, {5, 5, 5}},     // a tick every real millisecond, woken every fifth
      {30, 0, 8, {210, 420}, {2, 2}},                // half the catch-up 120 of its ms: woken every second
      {1, 0, 8, {100, 200, 300}, {1, 1, 1}},         // (the headless clock waits whole milliseconds)
      {100, 17, 8, {1700, 3400, 5100}, {17, 17, 17}},  // once a frame, for the frame's 17 ticks
      {30, 17, 8, {510, 1020}, {5, 5}},              // 510 of its ms a frame: five ticks
      {1, 17, 8, {100, 200, 300}, {1, 1, 1}},        // 100 ms: longer than a frame
      {100, 17, 0, {100, 200, 300}, {1, 1, 1}},      // a virtual clock: every tick at its time
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "x" << r.speed << ", frame " << r.frameMs << ", catch-up " << r.catchUpMs);
    backend.setPresentInterval(r.frameMs);
    backend.setTimerCatchUp(r.catchUpMs);
    fw::ClockBackend clock(backend, r.speed, std::nullopt);
    fw::SetBackend(&clock);
    int ticks = 0;
    dlg.onTimer = [&](UINT) { ++ticks; };
    while (fw::PumpOne()) {
    }
    const std::uint64_t start = clock.now();
    dlg.SetTimer(1, 100, nullptr);
    std::vector<std::uint64_t> wakes;
    std::vector<int> counts;
    for (std::size_t i = 0; i < r.wakes.size(); ++i) {
      fw::Idle();
      wakes.push_back(clock.now() - start);
      ticks = 0;
      while (fw::PumpOne()) {
      }
      counts.push_back(ticks);
    }
    EXPECT_EQ(wakes, r.wakes);
    EXPECT_EQ(counts, r.ticks);
    dlg.KillTimer(1);
    fw::SetBackend(&backend);
  }
  backend.setPresentInterval(0);
}

// A frame's ticks, run together, come before the paints they cause, but for the last, which
// waits behind them as any tick does: the window is painted before it and after it, not after
// each. Where each tick has its wake-up, each tick's paint comes before the next tick, as ever.
// A wake-up far later than the frame still sends one tick, not a burst.
TEST_F(Timers, AFramesTicksRunBeforeThePaintsTheyCause) {
  TestDialog dlg;
  Open(dlg);
  struct Row {
    std::uint64_t catchUpMs;
    std::uint64_t lateMs;  // real time the clock ran past the frame's wake-up
    std::string order;     // t: a tick, p: the dialog painted
  } rows[] = {
      {8, 0, std::string(16, 't') + "ptp"},  // seventeen ticks, two paints
      {8, 8, std::string(24, 't') + "ptp"},  // a wake-up late by the catch-up: each tick it missed
      {8, 60000, "tp"},                 // a stopped process: one tick
      {0, 0, "tp"},                     // a virtual clock: woken for the first tick alone
  };
  backend.setPresentInterval(17);
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "catch-up " << r.catchUpMs << ", late " << r.lateMs);
    backend.setTimerCatchUp(r.catchUpMs);
    fw::ClockBackend clock(backend, 100, std::nullopt);
    fw::SetBackend(&clock);
    while (fw::PumpOne()) {
    }
    std::string order;
    RecordTicksAndPaints(dlg, &order);
    dlg.onTimer = [&](UINT) { dlg.Invalidate(); };
    dlg.SetTimer(1, 100, nullptr);
    fw::Idle();
    backend.advanceClock(r.lateMs);
    while (fw::PumpOne()) {
    }
    fw::SetMessageObserver(nullptr);
    EXPECT_EQ(order, r.order);
    dlg.KillTimer(1);
    fw::SetBackend(&backend);
  }
  backend.setPresentInterval(0);
}

// A loop that cannot keep up with a frame's ticks (each takes two of its periods) still
// paints: once a tick is further behind than it may catch up on, the timer's next time is one
// still to come, and the paints waiting behind the ticks run before it.
TEST_F(Timers, TicksThatCannotKeepUpStillLetThePaintsRun) {
  TestDialog dlg;
  Open(dlg);
  backend.setPresentInterval(17);
  backend.setTimerCatchUp(8);
  fw::ClockBackend clock(backend, 100, std::nullopt);
  fw::SetBackend(&clock);
  while (fw::PumpOne()) {
  }
  std::string order;
  RecordTicksAndPaints(dlg, &order);
  dlg.onTimer = [&](UINT) {
    dlg.Invalidate();
    backend.advanceClock(2);  // 200 ms of the game's clock, two periods
  };
  dlg.SetTimer(1, 100, nullptr);
  for (int turn = 0; turn < 400; ++turn) {
    if (!fw::PumpOne()) fw::Idle();
  }
  fw::SetMessageObserver(nullptr);
  std::size_t longest = 0;
  std::size_t run = 0;
  for (char c : order) {
    run = c == 't' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  EXPECT_GT(std::count(order.begin(), order.end(), 'p'), 5) << order;
  // Behind by 24 real ms at most (the frame's 16 and the catch-up's 8), a tick at a time.
  EXPECT_LE(longest, 26u) << order;
  dlg.KillTimer(1);
  fw::SetBackend(&backend);
  backend.setPresentInterval(0);
}

// A held clock sends nothing however long it is held; run again, it catches up as before.
TEST_F(Timers, AHeldClockSendsNoTimerAndRunAgainCatchesUp) {
  TestDialog dlg;
  Open(dlg);
  backend.setTimerCatchUp(8);
  fw::ClockBackend clock(backend, 100, std::nullopt);
  fw::SetBackend(&clock);
  int ticks = 0;
  dlg.onTimer = [&](UINT) { ++ticks; };
  dlg.SetTimer(1, 100, nullptr);
  backend.advanceClock(2);
  while (fw::PumpOne()) {
  }
  EXPECT_EQ(ticks, 2);
  clock.holdAt(clock.now());
  EXPECT_EQ(clock.timerCatchUp(), 0u);
  backend.advanceClock(5000);
  while (fw::PumpOne()) {
  }
  EXPECT_EQ(ticks, 2);
  clock.setSpeed(100);
  EXPECT_EQ(clock.timerCatchUp(), 800u);
  backend.advanceClock(3);
  while (fw::PumpOne()) {
  }
  EXPECT_EQ(ticks, 5);
  dlg.KillTimer(1);
  fw::SetBackend(&backend);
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
