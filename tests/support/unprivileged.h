// Runs part of a test where file permissions hold. Root writes into any folder and over any
// read-only file, and CI runs the tests as root: there the part runs in a child process that
// has first become the unprivileged user "nobody", and its failures are the test's. Run as an
// ordinary user, the part simply runs here.
#pragma once

#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <functional>

#include "support/bounded_wait.h"

namespace unprivileged {

// The child's exit statuses.
constexpr int kPassed = 0;
constexpr int kFailed = 1;
constexpr int kNoUser = 2;

inline int FailedParts() {
  const testing::TestResult* result = testing::UnitTest::GetInstance()->current_test_info()->result();
  int failed = 0;
  for (int i = 0; i < result->total_part_count(); ++i) failed += result->GetTestPartResult(i).failed() ? 1 : 0;
  return failed;
}

// Runs part as an unprivileged user; its working folder is "/" (the test's own may be closed to
// that user), so part makes the folder it works in itself.
inline void Run(const std::function<void()>& part) {
  if (geteuid() != 0) {
    part();
    return;
  }
  uid_t uid = 65534;
  gid_t gid = 65534;
  if (const passwd* pw = getpwnam("nobody")) {
    uid = pw->pw_uid;
    gid = pw->pw_gid;
  }
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0) << "fork failed";
  if (child == 0) {
    // Groups first, then the group, then the user: after setuid no way back is left.
    if (chdir("/") != 0 || setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0 || geteuid() == 0 ||
        setuid(0) == 0) {
      std::fprintf(stderr, "cannot become the unprivileged user %d:%d\n", static_cast<int>(uid), static_cast<int>(gid));
      std::fflush(nullptr);
      _exit(kNoUser);
    }
    const int before = FailedParts();
    try {
      part();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "threw " << e.what();
    } catch (...) {
      ADD_FAILURE() << "threw";
    }
    std::fflush(nullptr);
    _exit(FailedParts() > before ? kFailed : kPassed);
  }
  int status = 0;
  ASSERT_TRUE(bounded::WaitChild(child, &status))
      << "the part run as an unprivileged user did not end within " << bounded::Seconds(bounded::kLimit);
  ASSERT_TRUE(WIFEXITED(status)) << "the part run as an unprivileged user died by signal " << WTERMSIG(status);
  const int code = WEXITSTATUS(status);
  EXPECT_EQ(code, kPassed) << (code == kNoUser ? "root could not become an unprivileged user"
                                               : "run as an unprivileged user, the checks above failed");
}

}  // namespace unprivileged
