// The platform layer's files on the Windows API: replacing a board that is there (a plain
// rename would refuse), a failed save that leaves the old board and no temporary file, paths
// with Japanese names, a board another program holds open, and the exclusive lock.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

#include "framework/file.h"
#include "framework/platform/platform.h"
#include "support/bounded_wait.h"
#include "win_calls.h"

namespace {

namespace platform = fw::platform;

std::string ReadAll(const std::string& path) {
  std::string bytes;
  if (std::FILE* f = platform::OpenStream(path.c_str(), "rb")) {
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, got);
    std::fclose(f);
  }
  return bytes;
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::FILE* f = platform::OpenStream(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// ReplaceFile, failing the test with the file message instead of throwing.
void Replace(const std::string& path, const std::string& bytes) {
  try {
    fw::ReplaceFile(path.c_str(), bytes.data(), static_cast<UINT>(bytes.size()));
  } catch (const CFileException& e) {
    ADD_FAILURE() << "the save failed: " << static_cast<LPCTSTR>(e.GetErrorMessage()) << " (errno " << e.m_lOsError << ")";
  }
}

// A folder of its own, named in Japanese, so that every call goes through the wide API.
class WindowsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = platform::CreateTempFolder("poterin-ぽてりん-");
    ASSERT_FALSE(root_.empty());
    board_ = root_ + "\\成績 seiseki.sco";
  }
  void TearDown() override {
    for (const char* name : {"\\成績 seiseki.sco", "\\成績 seiseki.sco.lock", "\\lock"}) {
      const std::string path = root_ + name;
      wincalls::SetReadOnly(path, false);
      platform::Remove(path.c_str());
    }
    wincalls::RemoveFolder(root_);
  }
  // The names of the temporary files a save left in the folder.
  std::string TempFiles() const {
    std::string names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(std::filesystem::u8path(root_), error), end; !error && it != end;
         it.increment(error)) {
      const std::string name = it->path().filename().u8string();
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) names += name + " ";
    }
    return names;
  }
  std::string root_, board_;
};

TEST_F(WindowsFiles, ReplaceFileReplacesABoardThatIsThere) {
  Replace(board_, "first");
  EXPECT_EQ(ReadAll(board_), "first");
  Replace(board_, "second board");
  EXPECT_EQ(ReadAll(board_), "second board");
  EXPECT_EQ(TempFiles(), "");
}

// Another program holding the board open, sharing reads only, as most programs open files:
// the system refuses the save's writing, and the board stays as it was.
TEST_F(WindowsFiles, ABoardHeldOpenByAnotherProgramStaysAsItWas) {
  WriteAll(board_, "old board");
  void* other = wincalls::OpenSharingReadsOnly(board_);
  ASSERT_NE(other, nullptr);
  try {
    fw::ReplaceFile(board_.c_str(), "new board", 9);
    ADD_FAILURE() << "a board held open without delete sharing was replaced";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.m_strFileName, CString(board_.c_str()));
  }
  wincalls::CloseHandle(other);
  EXPECT_EQ(ReadAll(board_), "old board");
  EXPECT_EQ(TempFiles(), "");
}

// The real file layer, failing the chosen call.
class FailingFileSystem : public fw::FileSystem {
 public:
  bool failWrite = false, failRename = false, failFsync = false;
  long write(int fd, const void* buf, unsigned long n) override {
    if (failWrite) {
      errno = ENOSPC;
      return -1;
    }
    return FileSystem::write(fd, buf, n);
  }
  int rename(const char* from, const char* to) override {
    if (failRename) {
      errno = EACCES;
      return -1;
    }
    return FileSystem::rename(from, to);
  }
  int fsync(int fd) override {
    if (failFsync) {
      errno = EIO;
      return -1;
    }
    return FileSystem::fsync(fd);
  }
};

TEST_F(WindowsFiles, AFailedSaveLeavesTheOldBoardAndNoTemporaryFile) {
  struct Case {
    const char* what;
    bool write, rename, fsync;
  };
  const Case cases[] = {{"write", true, false, false}, {"rename", false, true, false}, {"sync", false, false, true}};
  for (const Case& c : cases) {
    WriteAll(board_, "old board");
    FailingFileSystem fs;
    fs.failWrite = c.write;
    fs.failRename = c.rename;
    fs.failFsync = c.fsync;
    fw::FileSystem* old = fw::SetFileSystem(&fs);
    EXPECT_THROW(fw::ReplaceFile(board_.c_str(), "new board", 9), CFileException) << c.what;
    fw::SetFileSystem(old);
    EXPECT_EQ(ReadAll(board_), "old board") << c.what;
    EXPECT_EQ(TempFiles(), "") << c.what;
  }
}

TEST_F(WindowsFiles, AReadOnlyBoardIsLeftAsItIs) {
  WriteAll(board_, "old board");
  ASSERT_TRUE(wincalls::SetReadOnly(board_, true));
  const int probe = platform::Open(board_.c_str(), O_WRONLY, 0);
  if (probe >= 0) {
    platform::Close(probe);
    GTEST_SKIP() << "read-only files take writing here (Wine run as root); run_wine_tests.sh runs this test "
                    "again without root's power over file permissions";
  }
  try {
    fw::ReplaceFile(board_.c_str(), "new board", 9);
    ADD_FAILURE() << "a read-only board was replaced";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.m_cause, CFileException::accessDenied);
    EXPECT_EQ(e.m_strFileName, CString(board_.c_str()));
  }
  EXPECT_EQ(ReadAll(board_), "old board");
}

TEST_F(WindowsFiles, UniqueFilesAreNewAndBesideTheTarget) {
  std::string a, b;
  const int fa = platform::CreateUnique(board_.c_str(), &a);
  const int fb = platform::CreateUnique(board_.c_str(), &b);
  ASSERT_GE(fa, 0);
  ASSERT_GE(fb, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.rfind(board_ + ".", 0), 0u) << a;
  EXPECT_EQ(platform::Write(fa, "x", 1), 1);
  platform::Close(fa);
  platform::Close(fb);
  EXPECT_EQ(ReadAll(a), "x");
  platform::Remove(a.c_str());
  platform::Remove(b.c_str());
}

// One holder at a time, and the file itself stays readable and writable under the lock: the
// waiter is still waiting a good while after it asked, and gets the lock once it is let go.
TEST_F(WindowsFiles, AnExclusiveLockWaitsForItsHolder) {
  const std::string lock = root_ + "\\lock";
  WriteAll(lock, "");
  const int holder = platform::Open(lock.c_str(), O_RDWR, 0);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(platform::LockExclusive(holder), 0);
  std::atomic<bool> asking{false};
  std::atomic<bool> held{false};
  std::string seen;
  bounded::Thread waiter([&] {
    const int fd = platform::Open(lock.c_str(), O_RDWR, 0);
    asking = true;
    if (fd >= 0 && platform::LockExclusive(fd) == 0) {
      held = true;
      seen = ReadAll(lock);
      platform::Unlock(fd);
    }
    platform::Close(fd);
  });
  EXPECT_EQ(platform::Write(holder, "mark", 4), 4);
  ASSERT_TRUE(bounded::Within(bounded::kLimit, [&] { return asking.load(); }));
  EXPECT_FALSE(waiter.endsWithin(std::chrono::milliseconds(300))) << "the waiter got the lock its holder had";
  EXPECT_FALSE(held.load());
  ASSERT_EQ(platform::Unlock(holder), 0);
  waiter.join("the waiter's wait for a lock let go of");
  platform::Close(holder);
  EXPECT_TRUE(held.load());
  EXPECT_EQ(seen, "mark");
}

TEST(WindowsProcess, NameFolderAndTime) {
  EXPECT_EQ(platform::ProgramName(), "windows_tests");
  EXPECT_FALSE(platform::ProgramFolder().empty());
  const std::tm t = platform::LocalTime();
  EXPECT_GE(t.tm_hour, 0);
  EXPECT_LE(t.tm_hour, 23);
  EXPECT_GE(platform::UsableCores(), 1);
}

}  // namespace
