// Waits on other threads and processes, each with a limit: a test whose thread, child or
// blocking call never finishes fails at once with a message that says what it waited for,
// instead of hanging until CTest ends the whole program without a word.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#ifndef _WIN32
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace bounded {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Ample for any wait of a passing test on a loaded machine, and inside the shortest limit
// CTest gives a test, so that the message comes before CTest ends the program.
constexpr milliseconds kLimit{10000};

inline std::string Seconds(milliseconds limit) {
  const long long ms = limit.count();
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// What is stuck cannot be stopped from outside (a thread, a call that blocks): the failure is
// said and the program ends with it.
[[noreturn]] inline void GiveUp(const std::string& what) {
  ADD_FAILURE() << what;
  std::fflush(nullptr);
  std::_Exit(1);
}

// Polls done() until it is true or limit has passed; the last answer.
template <class Done>
bool Within(milliseconds limit, Done done) {
  const Clock::time_point deadline = Clock::now() + limit;
  // Quick answers are seen at once, slow ones without spinning.
  std::chrono::microseconds pause(50);
  for (;;) {
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(5000));
  }
}

// A thread the test joins within a limit. What its body throws comes out of join.
class Thread {
 public:
  template <class Body>
  explicit Thread(Body body) {
    std::packaged_task<void()> task(std::move(body));
    m_done = task.get_future();
    m_thread = std::thread(std::move(task));
  }
  ~Thread() {
    if (m_thread.joinable()) join("a thread of the test");
  }
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // True when the body has ended within limit (the thread is then joined).
  bool endsWithin(milliseconds limit) {
    if (!m_thread.joinable()) return true;
    if (m_done.wait_for(limit) != std::future_status::ready) return false;
    m_thread.join();
    m_done.get();
    return true;
  }
  // Joins, or fails the test saying that what did not end within limit.
  void join(const std::string& what, milliseconds limit = kLimit) {
    if (!endsWithin(limit)) GiveUp(what + " did not end within " + Seconds(limit));
  }

 private:
  std::future<void> m_done;
  std::thread m_thread;
};

// For a call on the test's own thread that may block: unless the watchdog is gone within
// limit, the test fails saying that what did not end.
class Watchdog {
 public:
  explicit Watchdog(std::string what, milliseconds limit = kLimit)
      : m_thread([this, what = std::move(what), limit] {
          std::unique_lock<std::mutex> lock(m_mutex);
          if (!m_done.wait_for(lock, limit, [this] { return m_over; })) {
            GiveUp(what + " did not end within " + Seconds(limit));
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_over = true;
    }
    m_done.notify_all();
    m_thread.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex m_mutex;
  std::condition_variable m_done;
  bool m_over = false;
  std::thread m_thread;
};

#ifndef _WIN32
// Reaps child into *status within limit; when it has not ended by then it is killed and
// reaped, and the answer is false.
inline bool WaitChild(pid_t child, int* status, milliseconds limit = kLimit) {
  pid_t got = 0;
  const bool ended = Within(limit, [&] {
    got = waitpid(child, status, WNOHANG);
    return got != 0 && !(got < 0 && errno == EINTR);
  });
  if (ended) return got == child;
  kill(child, SIGKILL);
  waitpid(child, status, 0);
  return false;
}

// Reads exactly n bytes from fd within limit; false when they did not all come.
inline bool ReadWithin(int fd, void* buffer, size_t n, milliseconds limit = kLimit) {
  const Clock::time_point deadline = Clock::now() + limit;
  char* p = static_cast<char*>(buffer);
  while (n > 0) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd pfd{fd, POLLIN, 0};
    const int ready = poll(&pfd, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t got = read(fd, p, n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}
#endif

}  // namespace bounded
