// The clock in front of a backend: time runs N times as fast, waits end when the faster clock
// reaches their deadline, and a held time of day stays where it was put.
#include <gtest/gtest.h>

#include "framework/clock_backend.h"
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
  }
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
