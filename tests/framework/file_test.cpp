// CFile over the real and an injected file layer: modes, short transfers, and the cause,
// errno and message of each failure; ReplaceFile's all-or-nothing swap.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "framework/file.h"
#include "framework/headless/headless_backend.h"
#include "support/bounded_wait.h"
#include "support/temp_dir.h"

namespace {

// Reads past the injected file layer, straight from disk, so a fault switched in for a test can't
// disturb the check. A file that can't be opened gives an empty string, the same as an empty file.
std::string ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates or empties the file. The stream is a temporary, so it is flushed and closed at the end
// of the statement and the bytes are there for the next line. It doesn't pass through the injected
// layer.
void WriteAll(const char* path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The real file layer with faults switched in per call: each hook, when set, runs instead of
// the real call and returns its result.
class FaultyFileSystem : public fw::FileSystem {
 public:
  // Hooks follow the system call convention: a count or 0 on success, -1 with errno set on
  // failure. Fail() gives the failing form.
  std::function<long(int fd, const void* buf, unsigned long n)> onWrite;
  std::function<long(int fd, void* buf, unsigned long n)> onRead;
  std::function<int(int fd)> onFsync;
  std::function<int(int fd)> onClose;
  std::function<int(const char* path, int flags, int mode)> onOpen;
  std::function<int(const char* from, const char* to)> onRename;
  // Counts calls, failed ones included. Together with closes it shows whether a descriptor is
  // closed twice or left open.
  int opens = 0;
  int closes = 0;

  int open(const char* path, int flags, int mode) override {
    ++opens;
    return onOpen ? onOpen(path, flags, mode) : FileSystem::open(path, flags, mode);
  }
  long read(int fd, void* buf, unsigned long n) override {
    return onRead ? onRead(fd, buf, n) : FileSystem::read(fd, buf, n);
  }
  long write(int fd, const void* buf, unsigned long n) override {
    return onWrite ? onWrite(fd, buf, n) : FileSystem::write(fd, buf, n);
  }
  int rename(const char* from, const char* to) override {
    return onRename ? onRename(from, to) : FileSystem::rename(from, to);
  }
  int fsync(int fd) override { return onFsync ? onFsync(fd) : FileSystem::fsync(fd); }
  int close(int fd) override {
    ++closes;
    // The real descriptor is released before the hook runs, so a simulated close error leaks
    // nothing. The hook comes last, which lets the errno it sets reach the caller.
    if (onClose) {
      FileSystem::close(fd);
      return onClose(fd);
    }
    return FileSystem::close(fd);
  }
};

// Puts a FaultyFileSystem without hooks under the code being tested, so calls reach the real layer
// until a test sets a hook. TearDown runs before the members are destroyed, so the layer is
// uninstalled while fs still exists.
class CFileTest : public ::testing::Test {
 protected:
  void SetUp() override { m_old = fw::SetFileSystem(&fs); }
  void TearDown() override { fw::SetFileSystem(m_old); }
  TempDir dir;
  FaultyFileSystem fs;

 private:
  fw::FileSystem* m_old = nullptr;
};

constexpr UINT kRead = CFile::modeRead | CFile::typeBinary;
// Makes a missing file but leaves the bytes of an existing one; without modeNoTruncate the create
// flag would empty it.
constexpr UINT kUpdate = CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate | CFile::typeBinary;

// Sets errno and returns -1 in one expression, for use as a hook's result. It returns long for the
// read and write hooks; the int hooks cast it.
long Fail(int err) {
  errno = err;
  return -1;
}

TEST_F(CFileTest, ReadsWhatWasWrittenAndStopsAtTheEnd) {
  {
    CFile out("seiseki.sco", CFile::modeCreate | CFile::modeWrite);
    out.Write("hello, file", 11);
    out.Flush();
    out.Close();
  }
  CFile in("seiseki.sco", kRead);
  char buf[64] = {};
  EXPECT_EQ(in.Read(buf, 5), 5u);
  EXPECT_EQ(std::string(buf, 5), "hello");
  // Asks for 64 bytes with 6 of the 11 left. The end of the file shows as a short count, and then
  // as 0 on the next read, not as an exception.
  EXPECT_EQ(in.Read(buf, sizeof buf), 6u);
  EXPECT_EQ(std::string(buf, 6), ", file");
  EXPECT_EQ(in.Read(buf, sizeof buf), 0u);
  EXPECT_EQ(in.GetFilePath(), "seiseki.sco");
}

TEST_F(CFileTest, CreateWithoutTruncateOverwritesOnlyItsOwnBytes) {
  WriteAll("kept", std::string(700, 'k'));
  {
    // The inner block destroys f, and so closes the file, before its content is read back. Of the
    // 700 bytes the first 3 change, which leaves 697 of 'k'.
    CFile f("kept", kUpdate);
    f.Write("abc", 3);
  }
  EXPECT_EQ(ReadAll("kept"), "abc" + std::string(697, 'k'));

  {
    CFile f("new", kUpdate);  // a missing file is made
    f.Write("xy", 2);
  }
  EXPECT_EQ(ReadAll("new"), "xy");

  {
    CFile f("kept", CFile::modeCreate | CFile::modeWrite);  // plain create truncates
    f.Write("z", 1);
  }
  EXPECT_EQ(ReadAll("kept"), "z");
}

TEST_F(CFileTest, OpenWithoutThrowingReportsFalse) {
  CFile f;
  // Cleared first, so that the ENOENT checked below can't be left over from an earlier call.
  errno = 0;
  EXPECT_FALSE(f.Open("missing", kRead));
  EXPECT_EQ(errno, ENOENT);
  // The same object can be opened after a failed Open. kUpdate contains modeCreate, so the name
  // that was missing a moment ago now succeeds.
  EXPECT_TRUE(f.Open("missing", kUpdate));
}

TEST_F(CFileTest, RetriesShortTransfersAndInterruptions) {
  int calls = 0;
  // Writes at most 7 bytes a call and interrupts every second call. The 44 bytes of text need
  // seven transfers, six of 7 and one of 2, with an EINTR between each two, so 13 calls in all. A
  // caller that took one short count as the whole would leave 7 bytes in the file.
  fs.onWrite = [&](int fd, const void* buf, unsigned long n) -> long {
    if (++calls % 2 == 0) return Fail(EINTR);
    return ::write(fd, buf, n < 7 ? n : 7);
  };
  // The counter runs on from the writes. Reading 44 bytes in pieces of 5 takes nine transfers,
  // with every third value of the counter an interruption; Read must join them into one result.
  fs.onRead = [&](int fd, void* buf, unsigned long n) -> long {
    if (++calls % 3 == 0) return Fail(EINTR);
    return ::read(fd, buf, n < 5 ? n : 5);
  };
  const std::string text = "a text longer than one short write at a time";
  {
    CFile f("t", kUpdate);
    f.Write(text.data(), static_cast<UINT>(text.size()));
  }
  EXPECT_EQ(ReadAll("t"), text);
  CFile f("t", kRead);
  char buf[128];
  EXPECT_EQ(f.Read(buf, sizeof buf), text.size());
  EXPECT_EQ(std::string(buf, text.size()), text);
}

// f is closed by two calls and then destroyed, g only destroyed, yet each descriptor is closed
// once: two opens, two closes. A second close of the same number could hit a file opened in the
// meantime.
TEST_F(CFileTest, ClosesOnDestructionOnce) {
  {
    CFile f("t", kUpdate);
    f.Close();
    f.Close();
  }
  {
    CFile g("t", kRead);
  }
  EXPECT_EQ(fs.opens, 2);
  EXPECT_EQ(fs.closes, 2);
}

// One way for a file operation to fail. setup prepares the folder or the faults, act must then
// throw a CFileException, and the last three fields are what that exception must carry.
struct FailureCase {
  const char* label;
  // Runs with the case's folder and file layer already in place. It returns void so that it can
  // use ASSERT macros, which leave the setup alone and not the whole test.
  std::function<void(FaultyFileSystem&)> setup;
  std::function<void()> act;
  int cause;
  int osError;
  const char* message;
};

TEST_F(CFileTest, FailuresThrowTheirCauseErrnoAndMessage) {
  // writeOne and readOne name no file layer: they use the one installed on this thread, which in
  // the loop below is the case's own.
  auto writeOne = [] {
    CFile f("seiseki.sco", kUpdate);
    f.Write("x", 1);
  };
  auto readOne = [] {
    CFile f("seiseki.sco", kRead);
    char c;
    f.Read(&c, 1);
  };
  // Some rows expect an error that the failing call didn't report. A write that returns 0 sets no
  // errno, but must come out as diskFull with ENOSPC, since retrying it could go on without end.
  // FIFOs and devices must be refused with ENXIO.
  const std::vector<FailureCase> cases = {
      {"missing file", [](FaultyFileSystem&) {}, readOne, CFileException::fileNotFound, ENOENT,
       "seiseki.sco が見つかりません。"},
      {"directory opened for writing", [](FaultyFileSystem&) { mkdir("seiseki.sco", 0755); }, writeOne,
       CFileException::accessDenied, EISDIR, "seiseki.sco にアクセスできません。"},
      {"directory read", [](FaultyFileSystem&) { mkdir("seiseki.sco", 0755); }, readOne,
       CFileException::accessDenied, EISDIR, "seiseki.sco にアクセスできません。"},
      {"write into a full disk",
       [](FaultyFileSystem& f) { f.onWrite = [](int, const void*, unsigned long) { return Fail(ENOSPC); }; },
       writeOne, CFileException::diskFull, ENOSPC, "ディスクがいっぱいのため、seiseki.sco に書き込めません。"},
      {"device takes nothing",
       [](FaultyFileSystem& f) { f.onWrite = [](int, const void*, unsigned long) { return 0L; }; },
       writeOne, CFileException::diskFull, ENOSPC, "ディスクがいっぱいのため、seiseki.sco に書き込めません。"},
      {"write I/O error",
       [](FaultyFileSystem& f) { f.onWrite = [](int, const void*, unsigned long) { return Fail(EIO); }; },
       writeOne, CFileException::hardIO, EIO, "seiseki.sco への書き込み中にエラーが発生しました。"},
      {"read I/O error",
       [](FaultyFileSystem& f) {
         // The file must exist, or readOne would fail at the open with fileNotFound and not reach
         // the failing read.
         WriteAll("seiseki.sco", "x");
         f.onRead = [](int, void*, unsigned long) { return Fail(EIO); };
       },
       readOne, CFileException::hardIO, EIO, "seiseki.sco の読み込み中にエラーが発生しました。"},
      {"sync I/O error",
       [](FaultyFileSystem& f) { f.onFsync = [](int) { return static_cast<int>(Fail(EIO)); }; },
       [] {
         // Nothing is written first: Flush must reach the sync, and report its error, even on an
         // empty file.
         CFile f("seiseki.sco", kUpdate);
         f.Flush();
       },
       CFileException::hardIO, EIO, "seiseki.sco への書き込み中にエラーが発生しました。"},
      {"close error",
       [](FaultyFileSystem& f) { f.onClose = [](int) { return static_cast<int>(Fail(ENOSPC)); }; },
       [] {
         CFile f("seiseki.sco", kUpdate);
         f.Close();
       },
       CFileException::diskFull, ENOSPC, "ディスクがいっぱいのため、seiseki.sco に書き込めません。"},
      // Neither waits for a writer or a reader at the other end, nor reads a device without end.
      {"FIFO read", [](FaultyFileSystem&) { ASSERT_EQ(mkfifo("seiseki.sco", 0644), 0); }, readOne,
       CFileException::accessDenied, ENXIO, "seiseki.sco にアクセスできません。"},
      {"FIFO written", [](FaultyFileSystem&) { ASSERT_EQ(mkfifo("seiseki.sco", 0644), 0); }, writeOne,
       CFileException::accessDenied, ENXIO, "seiseki.sco にアクセスできません。"},
      {"a device read", [](FaultyFileSystem&) { ASSERT_EQ(symlink("/dev/zero", "seiseki.sco"), 0); }, readOne,
       CFileException::accessDenied, ENXIO, "seiseki.sco にアクセスできません。"},
      {"path through a file", [](FaultyFileSystem&) { WriteAll("plain", "p"); },
       [] { CFile f("plain/seiseki.sco", kRead); }, CFileException::badPath, ENOTDIR,
       "plain/seiseki.sco のパスが正しくありません。"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.label);
    // A folder for each case, since several setups make a different kind of object under the same
    // name, seiseki.sco.
    TempDir caseDir;
    FaultyFileSystem faulty;
    // Takes the place of the fixture's layer for this case. It is put back after the try block,
    // before faulty goes out of scope.
    fw::FileSystem* old = fw::SetFileSystem(&faulty);
    c.setup(faulty);
    try {
      c.act();
      ADD_FAILURE() << "no exception";
    } catch (const CFileException& e) {
      EXPECT_EQ(e.m_cause, c.cause);
      EXPECT_EQ(e.m_lOsError, c.osError);
      EXPECT_EQ(e.GetErrorMessage(), c.message);
    }
    fw::SetFileSystem(old);
  }
}

TEST(CFileException, EveryCauseHasItsOwnMessage) {
  std::vector<CString> seen;
  // Walks the causes as plain integers, so the enumeration must run without gaps from none to
  // endOfFile. A cause added after endOfFile would not be visited.
  for (int cause = CFileException::none; cause <= CFileException::endOfFile; ++cause) {
    SCOPED_TRACE(cause);
    const CString message = CFileException(cause, 0, "seiseki.sco").GetErrorMessage();
    EXPECT_FALSE(message.IsEmpty());
    // These two messages are not required to name the file; the others must.
    if (cause != CFileException::none && cause != CFileException::removeCurrentDir) {
      EXPECT_NE(message.str().find("seiseki.sco"), std::string::npos) << message.str();
    }
    // Comparing with the earlier messages is enough to cover all pairs.
    for (const CString& other : seen) EXPECT_NE(message, other);
    seen.push_back(message);
  }
}

// Under the message: why in words, unless the message says it already, then the file's
// folder as an absolute path; a cause without a system error has no reason line.
TEST(CFileException, DetailsSayWhyInWordsAndWhereTheFolderIs) {
  // With a null buffer getcwd allocates the result itself, an extension of the platform's C
  // library, so it has to be freed here once it is copied.
  char* here = ::getcwd(nullptr, 0);
  ASSERT_NE(here, nullptr);
  const std::string cwd = here;
  std::free(here);
  struct Case {
    int cause;
    int osError;
    int operation;
    const char* name;
    std::string details;
  };
  // The reason depends on the operation as well as on errno: EACCES reads differently for an open
  // and for a read. ENOSPC adds no reason, because the diskFull message already gives it. A
  // relative name is resolved against the working directory, so games/seiseki.sco lies in cwd +
  // "/games", while an absolute one keeps its own folder. Without a name or an error nothing is
  // left to say. None of these files is created here.
  const std::vector<Case> cases = {
      {CFileException::accessDenied, EACCES, CFileException::opOpen, "seiseki.sco",
       "理由: フォルダーかファイルが書き込み禁止か、書き込む権限がありません。\n場所: " + cwd},
      {CFileException::accessDenied, EACCES, CFileException::opRead, "seiseki.sco",
       "理由: ファイルを読む権限がありません。\n場所: " + cwd},
      {CFileException::accessDenied, EROFS, CFileException::opWrite, "/media/cd/seiseki.sco",
       "理由: ディスクが書き込み禁止です。\n場所: /media/cd"},
      {CFileException::accessDenied, EISDIR, CFileException::opOpen, "games/seiseki.sco",
       "理由: 同じ名前のフォルダーがあります。\n場所: " + cwd + "/games"},
      {CFileException::diskFull, ENOSPC, CFileException::opWrite, "seiseki.sco", "場所: " + cwd},
      {CFileException::genericException, 9999, CFileException::opOther, "seiseki.sco",
       "理由: システムのエラー 9999 です。\n場所: " + cwd},
      {CFileException::endOfFile, 0, CFileException::opRead, "", ""},
  };
  for (const Case& c : cases) {
    CFileException e(c.cause, c.osError, c.name);
    // The operation is not a constructor argument, so it is set afterwards, before Details() reads
    // it.
    e.m_operation = c.operation;
    EXPECT_EQ(std::string(e.Details()), c.details) << c.name << " errno " << c.osError;
  }
}

TEST(CFileException, MapsErrnoToCause) {
  // Several errno values share a cause: a used-up quota counts as a full disk, and a read-only
  // file system as denied access. EPROTO stands for errors without a cause of their own, which
  // must end as genericException.
  const std::vector<std::pair<int, int>> rows = {
      {ENOENT, CFileException::fileNotFound}, {EACCES, CFileException::accessDenied},
      {EPERM, CFileException::accessDenied},  {EROFS, CFileException::accessDenied},
      {ENOSPC, CFileException::diskFull},     {EDQUOT, CFileException::diskFull},
      {EIO, CFileException::hardIO},          {EMFILE, CFileException::tooManyOpenFiles},
      {ENAMETOOLONG, CFileException::badPath}, {EBADF, CFileException::invalidFile},
      {EPROTO, CFileException::genericException},
  };
  for (const auto& [err, cause] : rows) {
    SCOPED_TRACE(err);
    EXPECT_EQ(CFileException::OsErrorToCause(err), cause);
  }
}

TEST(FileSystem, IsReplacedPerThreadAndRestored) {
  FaultyFileSystem mine;
  fw::FileSystem* original = &fw::CurrentFileSystem();
  fw::FileSystem* old = fw::SetFileSystem(&mine);
  EXPECT_EQ(old, original);
  EXPECT_EQ(&fw::CurrentFileSystem(), &mine);
  fw::FileSystem* seenElsewhere = nullptr;
  // The join comes before seenElsewhere is read, so a plain pointer is enough to carry the answer
  // between the threads. The new thread must see the original layer although this one has replaced
  // it.
  bounded::Thread([&] { seenElsewhere = &fw::CurrentFileSystem(); }).join("a thread asking for its file system");
  EXPECT_EQ(seenElsewhere, original);
  // Must happen before mine goes out of scope, or the thread would keep a pointer to a dead
  // object.
  EXPECT_EQ(fw::SetFileSystem(old), &mine);
  EXPECT_EQ(&fw::CurrentFileSystem(), original);
}

TEST_F(CFileTest, ALockWaitsForItsHolderAndThenGivesUp) {
  WriteAll("board.lock", "");
  // A layer of its own, used directly for the locks, apart from the one the fixture installed.
  fw::FileSystem real;
  // Two opens of the file hold their locks apart, as two processes do.
  const int holder = ::open("board.lock", O_RDONLY | O_CLOEXEC);
  const int waiter = ::open("board.lock", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_GE(waiter, 0);
  ASSERT_EQ(real.lock(holder, 0), 0);
  errno = 0;
  // The second argument is the longest wait in milliseconds; 0 for the holder above means one try
  // without waiting. errno was cleared so that EWOULDBLOCK can only come from this call.
  EXPECT_EQ(real.lock(waiter, 30), -1);
  EXPECT_EQ(errno, EWOULDBLOCK);
  // Closing the holder, as the end of its process does, lets the waiter have it, and only then.
  std::atomic<bool> released{false};
  bounded::Thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Set before the close. In the other order the waiter could get the lock and check the flag
    // before it was set, and the test would fail at random.
    released = true;
    ::close(holder);
  });
  // The limit is far above the 200 ms the holder sleeps, so a slow machine doesn't turn the wait
  // into a timeout.
  EXPECT_EQ(real.lock(waiter, 10000), 0);
  EXPECT_TRUE(released.load()) << "the waiter got the lock while its holder had it";
  // The waiter can have the lock while the other thread is still returning from its close. The
  // join ends that thread before the locals it refers to go away.
  release.join("closing the holder");
  ::close(waiter);
}

// A wait for a lock longer than half a second shows the wait cursor until it ends; a lock
// that is free at once never shows it, and neither does a short wait.
TEST_F(CFileTest, AWaitForALockShowsTheWaitCursorAfterHalfASecond) {
  WriteAll("board.lock", "");
  fw::FileSystem real;
  // Records the wait cursor without a real screen. The previous backend is put back on the last
  // line, before this one is destroyed.
  fw::headless::HeadlessBackend backend;
  fw::Backend* before = fw::CurrentBackend();
  fw::SetBackend(&backend);
  const int holder = ::open("board.lock", O_RDONLY | O_CLOEXEC);
  const int waiter = ::open("board.lock", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_GE(waiter, 0);
  ASSERT_EQ(real.lock(holder, 0), 0);
  EXPECT_FALSE(backend.waitCursor());
  // A tenth of a second, well under the half second after which the cursor may show.
  EXPECT_EQ(real.lock(waiter, 100), -1);
  EXPECT_FALSE(backend.waitCursor()) << "a wait of 0.1 s left the wait cursor";
  // The holder lets go once the waiter shows the cursor, not sooner.
  const auto start = std::chrono::steady_clock::now();
  std::atomic<bool> cursorSeen{false};
  std::atomic<long long> seenAfterMs{0};
  bounded::Thread release([&] {
    // Polls every 5 ms and gives up after 20 s, so that a cursor that never comes can't hang the
    // test. That is shorter than the 30 s the waiter allows: the lock is still released in time,
    // and the failure is reported as a missing cursor and not as a lock timeout.
    while (!backend.waitCursor() && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Asked again after the loop, since the loop also ends when its time is up.
    cursorSeen = backend.waitCursor();
    seenAfterMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    ::close(holder);
  });
  EXPECT_EQ(real.lock(waiter, 30000), 0);
  release.join("closing the holder");
  EXPECT_TRUE(cursorSeen.load()) << "no wait cursor during a wait of " << seenAfterMs.load() << " ms";
  // The clock was started before the wait began, so the measured time includes a little more than
  // the wait itself and can't make a punctual cursor look early.
  EXPECT_GE(seenAfterMs.load(), 500) << "the wait cursor came before half a second";
  EXPECT_FALSE(backend.waitCursor()) << "the wait cursor stayed after the lock was had";
  ::close(waiter);
  fw::SetBackend(before);
}

class ReplaceFileTest : public CFileTest {};

// The names in the folder, sorted, but for the file saved and its lock file.
std::vector<std::string> Beside(const std::string& saved) {
  // Lists the working directory, where these tests keep their files, to show temporary files a
  // save left behind. Directory order is unspecified, hence the sort before comparing.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) {
    const std::string name = e.path().filename().string();
    if (name != saved && name != saved + ".lock") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(ReplaceFileTest, SwapsTheWholeContentKeepingPermissions) {
  // Longer than the new content, so any old tail left behind would show in the comparison.
  WriteAll("board", "old content that is longer");
  ASSERT_EQ(chmod("board", 0640), 0);
  // What crashed saves left, of this version and of older ones, beside a user's own files.
  WriteAll("board.tmp", "left by a crash");
  // Six characters between the board's name and .tmp mark a leftover that the save must remove, as
  // it must board.tmp. Five characters, another ending or another file's name do not match, and
  // those files must stay.
  WriteAll("board.Ab3dE9.tmp", "left by a crash");
  WriteAll("board.backup", "the user's");
  WriteAll("board.Ab3dE.tmp", "the user's");
  WriteAll("other.Ab3dE9.tmp", "another file's");
  fw::ReplaceFile("board", "new", 3);
  EXPECT_EQ(ReadAll("board"), "new");
  struct stat st;
  ASSERT_EQ(stat("board", &st), 0);
  // The content arrives by way of a newly made file, so the old mode has to be carried over to it.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(Beside("board"), (std::vector<std::string>{"board.Ab3dE.tmp", "board.backup", "other.Ab3dE9.tmp"}));

  fw::ReplaceFile("fresh", "made", 4);
  EXPECT_EQ(ReadAll("fresh"), "made");
}

TEST_F(ReplaceFileTest, ReplacesTheFileBehindASymbolicLink) {
  WriteAll("real", "old");
  ASSERT_EQ(symlink("real", "link"), 0);
  fw::ReplaceFile("link", "new", 3);
  struct stat st;
  // lstat looks at the link itself, where stat would follow it. Renaming a new file onto the name
  // "link" would replace the link and leave "real" with its old content.
  ASSERT_EQ(lstat("link", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadAll("real"), "new");
}

// A lock file is made by name beside the board: a link put in its place is not followed,
// whether it points at nothing yet or at a file, and the save goes through on the board's own lock.
TEST_F(ReplaceFileTest, ALinkInPlaceOfTheLockFileIsNotFollowed) {
  WriteAll("victim", "keep me");
  // The first target doesn't exist, so following the link would create it; the second does, so
  // following it could open or change that file.
  for (const char* target : {"made-by-the-link", "victim"}) {
    SCOPED_TRACE(target);
    ASSERT_EQ(symlink(target, "board.lock"), 0);
    fw::ReplaceFile("board", "new", 3);
    EXPECT_EQ(ReadAll("board"), "new");
    EXPECT_EQ(ReadAll("victim"), "keep me");
    EXPECT_FALSE(std::filesystem::exists("made-by-the-link"));
    struct stat st;
    ASSERT_EQ(lstat("board.lock", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // Frees the name for the link of the next round; symlink fails if it is taken.
    ASSERT_EQ(unlink("board.lock"), 0);
  }
}

TEST_F(ReplaceFileTest, ALinkToNoFileYetGetsItsFileMade) {
  ASSERT_EQ(mkdir("sub", 0755), 0);
  ASSERT_EQ(symlink("sub/real", "link"), 0);
  ASSERT_EQ(symlink("link", "link2"), 0);
  // Two links have to be resolved, link2 to link to sub/real, and the file made in sub. Both links
  // must still be links afterwards.
  fw::ReplaceFile("link2", "new", 3);
  struct stat st;
  ASSERT_EQ(lstat("link", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(lstat("link2", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadAll("sub/real"), "new");

  // A loop of links leads nowhere.
  ASSERT_EQ(symlink("loop", "loop"), 0);
  // A link that names itself has no file at its end to make, so the save must fail with badPath
  // and leave the link as it is.
  try {
    fw::ReplaceFile("loop", "new", 3);
    ADD_FAILURE() << "no exception";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.m_cause, CFileException::badPath);
  }
  ASSERT_EQ(lstat("loop", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(ReplaceFileTest, UpdateChangesTheHeadAndCopiesTheRest) {
  const std::string rest(200000, 'r');
  WriteAll("board", "headREST" + rest);
  unsigned long largestRead = 0;
  // Passes the read on and notes the largest size asked for. Copying the 200004 bytes after the
  // head with at most 65536 a read takes four reads or more, so the file can't be loaded whole.
  fs.onRead = [&](int fd, void* buf, unsigned long n) {
    largestRead = std::max(largestRead, n);
    return ::read(fd, buf, n);
  };
  std::string seen;
  fw::UpdateFile("board", 4, [&](const std::vector<unsigned char>& head) {
    seen.assign(head.begin(), head.end());
    // Five bytes for a head of four: the new file is one byte longer and the rest has to move,
    // which overwriting the head in place could not do.
    return std::vector<unsigned char>{'N', 'E', 'W', '!', '!'};
  });
  EXPECT_EQ(seen, "head");
  // A plain comparison inside EXPECT_TRUE, so that a failure doesn't print two strings of 200000
  // characters.
  EXPECT_TRUE(ReadAll("board") == "NEW!!REST" + rest);
  EXPECT_LE(largestRead, 65536u);

  // No file yet: the head is empty and the file is made.
  fw::UpdateFile("fresh", 640, [&](const std::vector<unsigned char>& head) {
    EXPECT_TRUE(head.empty());
    return std::vector<unsigned char>{'a'};
  });
  EXPECT_EQ(ReadAll("fresh"), "a");
}

TEST_F(ReplaceFileTest, FailureAtAnyStepLeavesTheOldContentWhole) {
  struct Case {
    const char* label;
    std::function<void(FaultyFileSystem&)> fault;
    int cause;
  };
  const std::vector<Case> cases = {
      {"no room at all",
       [](FaultyFileSystem& f) { f.onWrite = [](int, const void*, unsigned long) { return Fail(ENOSPC); }; },
       CFileException::diskFull},
      {"torn write",
       [](FaultyFileSystem& f) {
         // The first call stores 100 of the 640 bytes and the next one fails, as when a disk
         // breaks midway. The counter lives in the lambda and starts at 0.
         f.onWrite = [calls = 0](int fd, const void* buf, unsigned long) mutable -> long {
           if (calls++ == 0) return ::write(fd, buf, 100);
           return Fail(EIO);
         };
       },
       CFileException::hardIO},
      {"sync fails", [](FaultyFileSystem& f) { f.onFsync = [](int) { return static_cast<int>(Fail(EIO)); }; },
       CFileException::hardIO},
      {"rename fails",
       [](FaultyFileSystem& f) { f.onRename = [](const char*, const char*) { return static_cast<int>(Fail(EIO)); }; },
       CFileException::hardIO},
  };
  // Old and new differ in both length and letter, so any mixture of the two is told from the old
  // content.
  const std::string old(700, 'o');
  const std::string fresh(640, 'n');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir caseDir;
    WriteAll("seiseki.sco", old);
    FaultyFileSystem faulty;
    fw::FileSystem* saved = fw::SetFileSystem(&faulty);
    c.fault(faulty);
    try {
      fw::ReplaceFile("seiseki.sco", fresh.data(), static_cast<UINT>(fresh.size()));
      ADD_FAILURE() << "no exception";
    } catch (const CFileException& e) {
      EXPECT_EQ(e.m_cause, c.cause);
      // The exception must name the file the caller asked to save, not the temporary one that the
      // failing call worked on.
      EXPECT_EQ(e.m_strFileName, "seiseki.sco");
    }
    fw::SetFileSystem(saved);
    EXPECT_EQ(ReadAll("seiseki.sco"), old);
    // A failed save must also clear away its temporary file.
    EXPECT_EQ(Beside("seiseki.sco"), std::vector<std::string>{});
  }
}

TEST_F(ReplaceFileTest, FolderThatTakesNoNewFileIsOverwrittenInPlace) {
  WriteAll("board", "0123456789");
  struct stat before;
  ASSERT_EQ(stat("board", &before), 0);
  // The folder refuses new names; the existing file stays writable.
  fs.onOpen = [](const char* path, int flags, int mode) -> int {
    const std::string name(path);
    // Refuses only names that end in .tmp, so making a temporary file fails while the board itself
    // can still be opened.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) return static_cast<int>(Fail(EACCES));
    return ::open(path, flags, mode);
  };
  fw::ReplaceFile("board", "abc", 3);
  // Only the first three bytes change, because the file is written over without being truncated.
  EXPECT_EQ(ReadAll("board"), "abc3456789");
  struct stat after;
  ASSERT_EQ(stat("board", &after), 0);
  // The same inode shows that the file was written in place; a swap by rename would have brought a
  // new one.
  EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(ReplaceFileTest, AFileThatRefusesWritingIsLeftAlone) {
  WriteAll("board", "old");
  // Root may write anything, so the refusal comes from the file layer.
  fs.onOpen = [](const char* path, int flags, int mode) -> int {
    // O_ACCMODE masks out the access mode, so opens for reading pass, and so do temporary files.
    // The folder would therefore allow a swap by rename; the save must still fail, because the
    // board itself refuses writing.
    if ((flags & O_ACCMODE) != O_RDONLY && std::string(path).find(".tmp") == std::string::npos) {
      return static_cast<int>(Fail(EACCES));
    }
    return ::open(path, flags, mode);
  };
  try {
    fw::ReplaceFile("board", "new", 3);
    ADD_FAILURE() << "no exception";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.m_cause, CFileException::accessDenied);
    EXPECT_EQ(e.GetErrorMessage(), "board にアクセスできません。");
  }
  EXPECT_EQ(ReadAll("board"), "old");
  EXPECT_EQ(Beside("board"), std::vector<std::string>{});
}

}  // namespace
