// The clock in front of a backend: time runs N times as fast, waits end when the faster clock
// reaches their deadline, and a held time of day stays where it was put.
#include <gtest/gtest.h>

#include "framework/backend/clock_backend.h"
#include "framework/headless/headless_backend.h"

TEST(ClockBackend, RunsTheInnerClockFasterOrSlower) {
  for (double speed : {1.0, 20.0, 0.5}) {
    SCOPED_TRACE(speed);
    fw::headless::HeadlessBackend inner;
    inner.advanceClock(1000);
    fw::ClockBackend clock(inner, speed, std::nullopt);
    const std::uint64_t start = clock.now();
    EXPECT_EQ(start, 1000u);
    inner.advanceClock(400);
    EXPECT_EQ(clock.now(), start + static_cast<std::uint64_t>(400 * speed));
    // A wait for 100 ms of the fast clock lets the inner clock run 100 / speed ms, rounded up.
    const std::uint64_t before = clock.now();
    clock.waitUntil(before + 100);
    EXPECT_GE(clock.now(), before + 100);
    EXPECT_LT(clock.now(), before + 100 + static_cast<std::uint64_t>(speed) + 1);
    // A display frame lasts as long in real time: the more of the fast clock.
    inner.setPresentInterval(17);
    EXPECT_EQ(clock.presentInterval(), static_cast<std::uint64_t>(17 * speed + 0.5));
  }
}

TEST(ClockBackend, ASpeedChangedOnTheWayGoesOnFromWhereTheClockStands) {
  fw::headless::HeadlessBackend inner;
  inner.advanceClock(1000);
  fw::ClockBackend clock(inner, 1.0, std::nullopt);
  // Each row: set the speed, let the inner clock run, where this clock must then stand.
  struct Step {
    double speed;
    std::uint64_t innerMs;
    std::uint64_t now;
  } steps[] = {
      {1.0, 100, 1100}, {8.0, 100, 1900}, {16.0, 25, 2300}, {0.0, 5000, 2300},  // held
      {0.0, 10, 2300},  {2.0, 50, 2400},  {1.0, 1, 2401},   {16.0, 0, 2401},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.now);
    clock.setSpeed(s.speed);
    EXPECT_EQ(clock.speed(), s.speed);
    inner.advanceClock(s.innerMs);
    EXPECT_EQ(clock.now(), s.now);
  }
  // At x16 a tick's 100 ms take 7 of the inner clock's (6.25, rounded up).
  const std::uint64_t innerBefore = inner.now();
  clock.waitUntil(clock.now() + 100);
  EXPECT_EQ(inner.now() - innerBefore, 7u);
  EXPECT_EQ(clock.now(), 2401u + 112);
  // A hold at an earlier reading stands there; a later one than now stands at now.
  inner.advanceClock(10);
  const std::uint64_t now = clock.now();
  clock.holdAt(now - 30);
  inner.advanceClock(500);
  EXPECT_EQ(clock.now(), now - 30);
  clock.setSpeed(1.0);
  clock.holdAt(clock.now() + 1000);
  EXPECT_EQ(clock.now(), now - 30);
}

TEST(ClockBackend, HoldsTheTimeOfDayWhereItWasPut) {
  fw::headless::HeadlessBackend inner;
  inner.setLocalTime(8, 0, 0);
  fw::ClockBackend followed(inner, 10.0, std::nullopt);
  fw::ClockBackend held(inner, 10.0, fw::LocalTime{0, 41, 22});
  inner.advanceClock(5000);
  EXPECT_EQ(followed.localTime().second, 5);
  const fw::LocalTime t = held.localTime();
  EXPECT_EQ(t.hour * 10000 + t.minute * 100 + t.second, 4122);
  EXPECT_EQ(held.lastLocalTime().minute, 41);
}

TEST(ClockBackend, ReadsATimeOfDayOnlyInItsOneForm) {
  const auto t = fw::ParseTimeOfDay("23:59:07");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->hour, 23);
  EXPECT_EQ(t->minute, 59);
  EXPECT_EQ(t->second, 7);
  for (const char* bad : {"24:00:00", "12:60:00", "12:00:60", "1:02:03", "12:34", "12-34-56", "12:34:5x", "", "12:34:56 "})
    EXPECT_FALSE(fw::ParseTimeOfDay(bad)) << bad;
  EXPECT_FALSE(fw::ParseTimeOfDay(nullptr));
}
