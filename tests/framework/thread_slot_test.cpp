// Thread slots, natively and in the Windows build: each thread reads only what it set itself,
// null before that, and two slots never share a value. The lab's games on several threads
// each find their own framework state through one.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "framework/platform/platform.h"
#include "support/bounded_wait.h"

namespace {

namespace platform = fw::platform;

const platform::ThreadSlot& SlotA() {
  static const platform::ThreadSlot slot;
  return slot;
}

const platform::ThreadSlot& SlotB() {
  static const platform::ThreadSlot slot;
  return slot;
}

TEST(ThreadSlot, EachThreadReadsWhatItSetItselfAndNullBefore) {
  constexpr int kThreads = 6;
  int values[kThreads][2];
  std::atomic<int> set{0};
  std::atomic<int> failures{0};
  auto body = [&](int k) {
    if (SlotA().get() != nullptr || SlotB().get() != nullptr) ++failures;
    SlotA().set(&values[k][0]);
    SlotB().set(&values[k][1]);
    // Every thread has set both before any reads back, so a shared value would show.
    ++set;
    const auto until = bounded::Clock::now() + bounded::kLimit;
    while (set.load() < kThreads && bounded::Clock::now() < until) std::this_thread::yield();
    if (SlotA().get() != &values[k][0] || SlotB().get() != &values[k][1]) ++failures;
    SlotA().set(nullptr);
    if (SlotA().get() != nullptr || SlotB().get() != &values[k][1]) ++failures;
  };
  std::vector<std::thread> threads;
  for (int k = 0; k < kThreads; ++k) threads.emplace_back(body, k);
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(set.load(), kThreads);
  EXPECT_EQ(failures.load(), 0);
  // This thread's slots are its own too: none of the others' values.
  EXPECT_EQ(SlotA().get(), nullptr);
  EXPECT_EQ(SlotB().get(), nullptr);
}

}  // namespace
