// The platform layer's file calls on this system: a rename replaces, unique files are new
// and distinct, and an exclusive lock excludes another holder and dies with its process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "framework/platform/platform.h"
#include "support/bounded_wait.h"
#include "support/temp_dir.h"

namespace {

namespace platform = fw::platform;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(Platform, RenameReplacesAFileAlreadyThere) {
  TempDir dir;
  WriteAll("board", "old");
  WriteAll("board.new", "new");
  ASSERT_EQ(platform::Rename("board.new", "board"), 0);
  EXPECT_EQ(ReadAll("board"), "new");
  EXPECT_FALSE(std::ifstream("board.new").good());
  EXPECT_EQ(platform::Rename("missing", "board"), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(ReadAll("board"), "new");
}

TEST(Platform, CreateUniqueMakesNewDistinctFilesBesideTheTarget) {
  TempDir dir;
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    std::string path;
    const int fd = platform::CreateUnique("board", &path);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(path.rfind("board.", 0), 0u) << path;
    EXPECT_EQ(platform::Write(fd, "x", 1), 1);
    EXPECT_EQ(platform::Close(fd), 0);
    EXPECT_TRUE(names.insert(path).second) << path;
  }
  std::string path;
  EXPECT_EQ(platform::CreateUnique("no-such-folder/board", &path), -1);
  EXPECT_EQ(errno, ENOENT);
}

// A child takes the lock; the parent's thread asks for it and is still waiting a good while
// later; only after the child has written its mark and died without unlocking does the
// thread get it.
TEST(Platform, AnExclusiveLockWaitsForItsHolderAndDiesWithIt) {
  TempDir dir;
  WriteAll("lock", "");
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = platform::Open("lock", O_RDWR, 0);
    if (fd < 0 || platform::LockExclusive(fd) != 0) _exit(1);
    char c = 'r';
    if (write(ready[1], &c, 1) != 1 || read(go[0], &c, 1) != 1) _exit(1);
    std::ofstream("mark") << "child";
    _exit(0);  // the lock goes with the process
  }
  char c;
  ASSERT_TRUE(bounded::ReadWithin(ready[0], &c, 1)) << "the child did not take the lock";
  std::atomic<bool> asking{false};
  std::string seen;
  bounded::Thread waiter([&] {
    const int fd = platform::Open("lock", O_RDWR, 0);
    asking = true;
    if (fd >= 0 && platform::LockExclusive(fd) == 0) seen = ReadAll("mark");
    platform::Unlock(fd);
    platform::Close(fd);
  });
  ASSERT_TRUE(bounded::Within(bounded::kLimit, [&] { return asking.load(); }));
  EXPECT_FALSE(waiter.endsWithin(std::chrono::milliseconds(300))) << "the thread got the lock the child held";
  ASSERT_EQ(write(go[1], "g", 1), 1);
  waiter.join("the thread's wait for the lock of a child that has died");
  int status = 0;
  ASSERT_TRUE(bounded::WaitChild(child, &status)) << "the child did not end";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(seen, "child");
  for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
}

}  // namespace
