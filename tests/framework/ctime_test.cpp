// CTime::GetCurrentTime reads the time of day from the backend of this thread.
#include <gtest/gtest.h>

#include "framework/backend/backend.h"
#include "framework/ctime.h"

namespace {

// A backend that only tells the time; nothing here opens a window.
class ClockOnlyBackend : public fw::Backend {
 public:
  // Set directly by the test; localTime hands it out unchanged, so a new value counts from the
  // next reading on.
  fw::LocalTime time;
  fw::WindowId createWindow(int, int, int, int, const std::string&) override { return 0; }
  void destroyWindow(fw::WindowId) override {}
  void setOwner(fw::WindowId, fw::WindowId, fw::OwnedRole) override {}
  void raiseWindow(fw::WindowId) override {}
  void setWaitCursor(bool) override {}
  void showWindow(fw::WindowId, bool) override {}
  void moveWindow(fw::WindowId, int, int) override {}
  void setTitle(fw::WindowId, const std::string&) override {}
  void setIcon(fw::WindowId, const fw::PixelImage&) override {}
  void setDragArea(fw::WindowId, int, int, int, int) override {}
  void present(fw::WindowId, const std::uint32_t*, int, int) override {}
  // The out parameters are filled in even by this stub, so a caller never reads uninitialised
  // coordinates.
  void windowPosition(fw::WindowId, int* x, int* y) override { *x = *y = 0; }
  void cursorPosition(int* x, int* y) override { *x = *y = 0; }
  void textInput(fw::WindowId, bool, int, int) override {}
  bool pollEvent(fw::Event*) override { return false; }
  std::uint64_t now() override { return 0; }
  void waitUntil(std::uint64_t) override {}
  fw::LocalTime localTime() override { return time; }
  void screenSize(int* w, int* h) override { *w = 640, *h = 480; }
};

// Both readings are taken before any is checked. A CTime that looked at the clock only when asked
// would report 7 seconds for the first one instead of 58.
TEST(CTime, GetCurrentTimeIsTheBackendsTimeOfDay) {
  ClockOnlyBackend clock;
  // The backend in place is kept and put back below: the clock is a local, and the current backend
  // would otherwise point at a dead object once the test returns.
  fw::Backend* old = fw::CurrentBackend();
  fw::SetBackend(&clock);
  clock.time = {23, 59, 58};
  const CTime late = CTime::GetCurrentTime();
  // Just past midnight, the hour and minute are zero, so values left over from 23:59 would show.
  clock.time = {0, 0, 7};
  const CTime early = CTime::GetCurrentTime();
  fw::SetBackend(old);
  EXPECT_EQ(late.GetHour(), 23);
  EXPECT_EQ(late.GetMinute(), 59);
  EXPECT_EQ(late.GetSecond(), 58);
  EXPECT_EQ(early.GetHour(), 0);
  EXPECT_EQ(early.GetMinute(), 0);
  EXPECT_EQ(early.GetSecond(), 7);
}

}  // namespace
