// Two games saving into one "seiseki.sco" at the same moment, as real processes with the real
// CScoreDlg: both entries are kept every time, no player sees a message, the board stays 640
// well-formed bytes and nothing is left beside it. The disk is slowed so that without a lock
// the two saves would overlap nearly every time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "framework/file.h"
#include "score_bytes.h"
#include "score_dialog.h"
#include "scores/score_dlg.h"
#include "support/bounded_wait.h"
#include "support/headless_fixture.h"
#include "support/queued_input.h"
#include "support/temp_dir.h"

namespace {

using scoretest::Board;
using scoretest::Entry;
using scoretest::OpenScoreDialog;
using scoretest::ReadScoreFile;
using scoretest::TwentyEntries;
using scoretest::TypeName;
using scoretest::WriteScoreFile;

// The real disk, a little slower at every call; with noNewFiles it also refuses to make a
// file that is not there yet, as a folder that takes no new names does.
class SlowDisk : public fw::FileSystem {
 public:
  bool noNewFiles = false;
  int open(const char* path, int flags, int mode) override {
    Pause();
    struct stat st;
    if (noNewFiles && (flags & O_CREAT) && ::stat(path, &st) != 0) {
      errno = EACCES;
      return -1;
    }
    return FileSystem::open(path, flags, mode);
  }
  long read(int fd, void* buf, unsigned long n) override {
    Pause();
    return FileSystem::read(fd, buf, n);
  }
  long write(int fd, const void* buf, unsigned long n) override {
    Pause();
    return FileSystem::write(fd, buf, n);
  }
  int rename(const char* from, const char* to) override {
    Pause();
    return FileSystem::rename(from, to);
  }

 private:
  static void Pause() { std::this_thread::sleep_for(std::chrono::microseconds(500)); }
};

std::vector<std::string> FolderNames() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ConcurrentSave : public HeadlessFixture {
 protected:
  void SetUp() override {
    HeadlessFixture::SetUp();
    fw::headless::SetDriver([this](std::uint64_t) { queued::DismissMessageBox(backend, &messages); });
  }
  void TearDown() override {
    fw::headless::SetDriver(nullptr);
    HeadlessFixture::TearDown();
  }

  // A game that has typed its name and presses 登録 when the gate opens. Its exit status is
  // the number of messages its player saw.
  pid_t StartGame(int count, const std::string& name, int gate, bool noNewFiles) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child != 0) return child;
    CScoreDlg dlg;
    if (!OpenScoreDialog(dlg, count, TRUE)) _exit(100);
    TypeName(dlg, name);
    SlowDisk disk;
    disk.noNewFiles = noNewFiles;
    fw::SetFileSystem(&disk);
    char go;
    if (read(gate, &go, 1) != 1) _exit(101);
    fw::headless::PressButton(&dlg, IDC_ENTER);
    _exit(static_cast<int>(messages.size()));
  }

  void SaveInPairs(bool noNewFiles) {
    const std::vector<std::string> expected = [] {
      std::vector<std::string> board = TwentyEntries();
      board.resize(18);
      board.insert(board.begin(), {Entry(50, "first"), Entry(60, "second")});
      return board;
    }();
    for (int round = 0; round < 20; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      WriteScoreFile(Board(TwentyEntries()));
      int gate[2];
      ASSERT_EQ(pipe(gate), 0);
      const pid_t a = StartGame(50, "first", gate[0], noNewFiles);
      const pid_t b = StartGame(60, "second", gate[0], noNewFiles);
      ASSERT_GT(a, 0);
      ASSERT_GT(b, 0);
      close(gate[0]);
      // Both games are set up and waiting on the gate; one write lets both go at once.
      ASSERT_EQ(write(gate[1], "gg", 2), 2);
      close(gate[1]);
      for (pid_t child : {a, b}) {
        int status = 0;
        ASSERT_TRUE(bounded::WaitChild(child, &status)) << "a game's save did not end";
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "a player saw a message";
      }
      EXPECT_EQ(ReadScoreFile(), Board(expected));
      for (const std::string& name : FolderNames()) {
        EXPECT_TRUE(name == "seiseki.sco" || name == "seiseki.sco.lock") << name << " is left beside the board";
      }
    }
  }

  TempDir dir;
  std::vector<std::string> messages;
};

TEST_F(ConcurrentSave, TwoGamesEnteringAtOnceBothKeepTheirEntries) { SaveInPairs(false); }

TEST_F(ConcurrentSave, TwoGamesEnteringAtOnceInAFolderThatTakesNoNewFileBothKeepTheirEntries) {
  SaveInPairs(true);
}

// The disk of a game whose save finds the board locked: the holder is ended while it waits.
class KillsTheHolder : public fw::FileSystem {
 public:
  pid_t holder = 0;
  int lock(int fd, int waitMs) override {
    kill(holder, SIGKILL);
    return FileSystem::lock(fd, waitMs);
  }
};

TEST_F(ConcurrentSave, AGameThatDiesHoldingTheLockNeverBlocksTheNextSave) {
  WriteScoreFile(Board(TwentyEntries()));
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  std::fflush(nullptr);
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    // A save stopped in the middle: the lock taken and never let go of while it lives.
    fw::FileSystem disk;
    const int fd = disk.open("seiseki.sco.lock", O_RDONLY | O_CREAT, 0666);
    if (fd < 0 || disk.lock(fd, 0) != 0) _exit(1);
    if (write(ready[1], "r", 1) != 1) _exit(1);
    for (;;) pause();
  }
  close(ready[1]);
  char r;
  const bool holds = bounded::ReadWithin(ready[0], &r, 1);
  close(ready[0]);
  if (!holds) {
    int ignored;
    bounded::WaitChild(holder, &ignored, std::chrono::milliseconds(0));
    FAIL() << "the holder did not take the lock";
  }

  CScoreDlg dlg;
  ASSERT_TRUE(OpenScoreDialog(dlg, 50, TRUE));
  TypeName(dlg, "after");
  KillsTheHolder disk;
  disk.holder = holder;
  fw::FileSystem* old = fw::SetFileSystem(&disk);
  {
    bounded::Watchdog watchdog("the save behind a dead holder's lock");
    fw::headless::PressButton(&dlg, IDC_ENTER);
  }
  fw::SetFileSystem(old);
  // The holder is ended only from inside the lock call: a save that never asked for the lock
  // leaves it alive, and it is killed here once the wait is over.
  int status = 0;
  ASSERT_TRUE(bounded::WaitChild(holder, &status, std::chrono::seconds(5)))
      << "the save never waited for the lock its holder kept";
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(messages.empty());
  std::vector<std::string> expected = TwentyEntries();
  expected.pop_back();
  expected.insert(expected.begin(), Entry(50, "after"));
  EXPECT_EQ(ReadScoreFile(), Board(expected));
  dlg.DestroyWindow();
}

}  // namespace
