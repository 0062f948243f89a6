// Thread slots on Windows, where the first 64 of the system's slots are read from the thread's
// own block and any later one through TlsGetValue: past that boundary too each thread has its
// own values, and a read never changes the thread's last error, which a caller may be about
// to read.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <thread>
#include <vector>

#include "framework/platform/platform.h"

namespace {

namespace platform = fw::platform;

// More slots than the thread's block holds, made once for the program (a slot is never given back).
const std::vector<std::unique_ptr<platform::ThreadSlot>>& ManySlots() {
  static const auto slots = [] {
    std::vector<std::unique_ptr<platform::ThreadSlot>> made;
    for (int k = 0; k < TLS_MINIMUM_AVAILABLE + 8; ++k) made.push_back(std::make_unique<platform::ThreadSlot>());
    return made;
  }();
  return slots;
}

TEST(WindowsThreadSlot, SlotsPastTheThreadsBlockAreEachThreadsOwnAndKeepItsLastError) {
  const auto& slots = ManySlots();
  std::vector<int> mine(slots.size()), theirs(slots.size());
  for (std::size_t k = 0; k < slots.size(); ++k) slots[k]->set(&mine[k]);
  int wrong = 0;
  std::thread other([&] {
    for (std::size_t k = 0; k < slots.size(); ++k) {
      if (slots[k]->get() != nullptr) ++wrong;
      slots[k]->set(&theirs[k]);
    }
    for (std::size_t k = 0; k < slots.size(); ++k) {
      if (slots[k]->get() != &theirs[k]) ++wrong;
    }
  });
  other.join();
  EXPECT_EQ(wrong, 0);
  for (std::size_t k = 0; k < slots.size(); ++k) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(slots[k]->get(), &mine[k]) << "slot " << k;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) << "slot " << k;
  }
}

}  // namespace
