// "seiseki.sco" on a failing disk and through a crash at every step of a save, with the real
// CScoreDlg on the headless backend: whatever goes wrong, the file holds the old board or the
// new one byte for byte, never a mix and never less; a failed save is reported to the player
// in the file-error message box; nothing crashes, and the next save works.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "framework/file.h"
#include "score_bytes.h"
#include "score_dialog.h"
#include "scores/score_dlg.h"
#include "scores/score_file.h"
#include "support/bounded_wait.h"
#include "support/headless_fixture.h"
#include "support/queued_input.h"
#include "support/temp_dir.h"

namespace {

using scoretest::Board;
using scoretest::OpenScoreDialog;
using scoretest::ReadScoreFile;
using scoretest::WriteScoreFile;

// ---- the faulty disk --------------------------------------------------------------------------

enum class Call { Open, Read, Write, Fsync, Close, Rename, Unlink, Lock };
// Which file a call is about: the board, a temporary file beside it, the lock file beside
// it, or their folder.
enum class On { Board, Temp, Lock, Folder };

On Classify(const std::string& path) {
  auto endsWith = [&](const std::string& end) {
    return path.size() >= end.size() && path.compare(path.size() - end.size(), end.size(), end) == 0;
  };
  if (endsWith(".tmp")) return On::Temp;
  if (endsWith(".sco")) return On::Board;
  if (endsWith(".sco.lock")) return On::Lock;
  return On::Folder;
}

struct Fault {
  enum Action {
    Fail,     // the call fails with err
    Short,    // a write takes half of what it is given
    Nothing,  // a write takes nothing and reports no error
  };
  Call call;
  On on;
  int nth;  // the nth such call on such a file, counting from 1
  Action action = Fail;
  int err = 0;
};

// A folder that takes no new file: the board is overwritten in place.
const Fault kLockedFolder{Call::Open, On::Temp, 1, Fault::Fail, EACCES};

constexpr int kCrashed = 42;  // exit status of a child that stopped at its crash point

// The real file layer with faults at chosen calls, writes of at most maxWrite bytes each,
// and a crash: the process ends at its crashAt-th call of any kind, before the call takes
// effect or, with crashAfter, right after it, running nothing more.
class FaultyDisk : public fw::FileSystem {
 public:
  std::vector<Fault> faults;
  unsigned long maxWrite = 0;  // 0: a write takes all it is given
  int crashAt = 0;             // 0: never
  bool crashAfter = false;
  int calls = 0;
  // The number of the call that first changed the board (the rename over it, or a write into
  // it in place), 0 when none did.
  int boardChangedAt = 0;

  int open(const char* path, int flags, int mode) override {
    const On on = Classify(path);
    const Fault* f = Begin(Call::Open, on);
    int fd;
    if (f) {
      fd = Failed(f->err);
    } else {
      fd = FileSystem::open(path, flags, mode);
      if (fd >= 0) m_files[fd] = on;
    }
    End();
    return fd;
  }
  long read(int fd, void* buf, unsigned long n) override {
    const Fault* f = Begin(Call::Read, FileOf(fd));
    const long r = f ? Failed(f->err) : FileSystem::read(fd, buf, n);
    End();
    return r;
  }
  long write(int fd, const void* buf, unsigned long n) override {
    const Fault* f = Begin(Call::Write, FileOf(fd));
    unsigned long take = maxWrite && n > maxWrite ? maxWrite : n;
    long r;
    if (f && f->action == Fault::Fail) {
      r = Failed(f->err);
    } else if (f && f->action == Fault::Nothing) {
      r = 0;
    } else {
      if (f) take = take > 1 ? take / 2 : take;
      r = FileSystem::write(fd, buf, take);
      if (r > 0 && FileOf(fd) == On::Board && boardChangedAt == 0) boardChangedAt = calls;
    }
    End();
    return r;
  }
  int fsync(int fd) override {
    const Fault* f = Begin(Call::Fsync, FileOf(fd));
    const int r = f ? Failed(f->err) : FileSystem::fsync(fd);
    End();
    return r;
  }
  int close(int fd) override {
    const Fault* f = Begin(Call::Close, FileOf(fd));
    m_files.erase(fd);
    // The descriptor is gone whatever close reports.
    int r = FileSystem::close(fd);
    if (f) r = Failed(f->err);
    End();
    return r;
  }
  int rename(const char* from, const char* to) override {
    const Fault* f = Begin(Call::Rename, Classify(from));
    int r = f ? Failed(f->err) : FileSystem::rename(from, to);
    if (r == 0 && Classify(to) == On::Board && boardChangedAt == 0) boardChangedAt = calls;
    End();
    return r;
  }
  int lock(int fd, int waitMs) override {
    const Fault* f = Begin(Call::Lock, FileOf(fd));
    const int r = f ? Failed(f->err) : FileSystem::lock(fd, waitMs);
    End();
    return r;
  }
  int unlink(const char* path) override {
    const Fault* f = Begin(Call::Unlink, Classify(path));
    const int r = f ? Failed(f->err) : FileSystem::unlink(path);
    End();
    return r;
  }

 private:
  static int Failed(int err) {
    errno = err;
    return -1;
  }
  On FileOf(int fd) const {
    auto it = m_files.find(fd);
    return it == m_files.end() ? On::Folder : it->second;
  }
  // Counts the call, crashes before it when that is the plan, and returns the fault that
  // hits it, if any.
  const Fault* Begin(Call call, On on) {
    ++calls;
    if (calls == crashAt && !crashAfter) _exit(kCrashed);
    const int seen = ++m_seen[{call, on}];
    for (const Fault& f : faults) {
      if (f.call == call && f.on == on && f.nth == seen) return &f;
    }
    return nullptr;
  }
  void End() const {
    if (calls == crashAt && crashAfter) _exit(kCrashed);
  }

  std::map<int, On> m_files;
  std::map<std::pair<Call, On>, int> m_seen;
};

// ---- the boards before and after ------------------------------------------------------------

// A name as the player types it and as the file holds it.
struct Name {
  std::string utf8;
  std::string cp932;
};
const Name kNames[] = {{"山田", "\x8e\x52\x93\x63"}, {"ｱｲｳ", "\xb1\xb2\xb3"}, {"kim", "kim"}};

struct BoardEntry {
  int count;
  Name name;
  // The 31-byte entry, in the file's bytes or as the list shows it.
  std::string Text(bool inFile) const {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", count);
    return std::string(digits) + "...." + (inFile ? name.cp932 : name.utf8) +
           std::string(scores::kNameBytes - name.cp932.size(), ' ');
  }
};

// What the file holds after the board; a save must keep it too.
const std::string kTail = "\r\nbytes after the board";

std::vector<BoardEntry> OldEntries() {
  std::vector<BoardEntry> entries;
  for (int i = 0; i < 20; ++i) entries.push_back({100 + i, kNames[i % 3]});
  return entries;
}

std::string Image(const std::vector<BoardEntry>& entries) {
  std::vector<std::string> texts;
  for (const BoardEntry& e : entries) texts.push_back(e.Text(true));
  return Board(texts) + kTail;
}

std::vector<std::string> Listed(const std::vector<BoardEntry>& entries) {
  std::vector<std::string> texts;
  for (const BoardEntry& e : entries) texts.push_back(e.Text(false));
  return texts;
}

// What the player does in the dialog, and the board that should come of it.
enum class Act { EnterScore, Clear };
const BoardEntry kNewEntry = {50, {"新人", "\x90\x56\x90\x6c"}};

std::vector<BoardEntry> EntriesAfter(Act act) {
  if (act == Act::Clear) return {};
  std::vector<BoardEntry> entries = OldEntries();
  entries.pop_back();
  entries.insert(entries.begin(), kNewEntry);
  return entries;
}

const char* Describe(Act act) { return act == Act::Clear ? "clear" : "enter"; }

// What lies beside the board besides its lock file: what a save left behind.
std::vector<std::string> Leftovers() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) {
    const std::string name = e.path().filename().string();
    if (name != "seiseki.sco" && name != "seiseki.sco.lock") names.push_back(name);
  }
  return names;
}

// ---- the dialog -----------------------------------------------------------------------------

class FaultInjection : public HeadlessFixture {
 protected:
  void SetUp() override {
    HeadlessFixture::SetUp();
    // A message box is read and dismissed with Enter, as a player would.
    fw::headless::SetDriver([this](std::uint64_t) { queued::DismissMessageBox(backend, &messages); });
  }
  void TearDown() override {
    fw::SetFileSystem(realDisk);
    fw::headless::SetDriver(nullptr);
    HeadlessFixture::TearDown();
  }

  // A score dialog open with entry allowed, as at the end of a game, on the real disk.
  void Open(CScoreDlg& dlg) {
    fw::SetFileSystem(realDisk);
    ASSERT_TRUE(OpenScoreDialog(dlg, kNewEntry.count, TRUE));
  }

  // The act, with the disk in use while it runs.
  static void Perform(CScoreDlg& dlg, Act act, fw::FileSystem* disk) {
    fw::FileSystem* old = fw::SetFileSystem(disk);
    if (act == Act::EnterScore) {
      fw::headless::Click(&dlg.m_nameEdit, 4, 4);
      fw::headless::Type(kNewEntry.name.utf8);
      fw::headless::PressButton(&dlg, IDC_ENTER);
    } else {
      fw::headless::PressButton(&dlg, IDC_CLEAR);
    }
    fw::SetFileSystem(old);
  }

  static std::vector<std::string> Items(CScoreDlg& dlg) {
    std::vector<std::string> items;
    for (int i = 0; i < dlg.m_scoreList.GetCount(); ++i) {
      CString text;
      dlg.m_scoreList.GetText(i, text);
      items.push_back(text.str());
    }
    return items;
  }

  // What a dialog opened now lists, read through the real disk.
  std::vector<std::string> ListedByANewDialog() {
    CScoreDlg fresh;
    Open(fresh);
    std::vector<std::string> items = Items(fresh);
    fresh.DestroyWindow();
    return items;
  }

  // After whatever left the old board, the next entry saves as it should.
  void ExpectTheNextSaveWorks() {
    CScoreDlg next;
    Open(next);
    const size_t before = messages.size();
    Perform(next, Act::EnterScore, realDisk);
    EXPECT_EQ(messages.size(), before);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    EXPECT_EQ(ReadScoreFile(), Image(EntriesAfter(Act::EnterScore)));
    next.DestroyWindow();
  }

  TempDir dir;
  std::vector<std::string> messages;
  fw::FileSystem* const realDisk = &fw::CurrentFileSystem();
};

// ---- faults that the save survives or reports ---------------------------------------------

struct FaultCase {
  std::string label;
  std::vector<Fault> faults;
  unsigned long maxWrite;
  std::string message;  // the message the player sees; empty when the save goes through
  std::string leftover = "";  // a temporary file that a crashed save left beside the board
};

const std::string kStaleTemp = "seiseki.sco.Ab3dE9.tmp";

const std::string kDiskFull = "ディスクがいっぱいのため、seiseki.sco に書き込めません。";
const std::string kWriteError = "seiseki.sco への書き込み中にエラーが発生しました。";
const std::string kReadError = "seiseki.sco の読み込み中にエラーが発生しました。";
const std::string kDeviceError = "seiseki.sco で入出力エラーが発生しました。";
const std::string kNoAccess = "seiseki.sco にアクセスできません。";

std::vector<FaultCase> FaultCases() {
  std::vector<FaultCase> cases = {
      {"disk full at the first write", {{Call::Write, On::Temp, 1, Fault::Fail, ENOSPC}}, 0, kDiskFull},
      {"device error at the first write", {{Call::Write, On::Temp, 1, Fault::Fail, EIO}}, 0, kWriteError},
      {"a write that takes nothing", {{Call::Write, On::Temp, 1, Fault::Nothing}}, 0, kDiskFull},
      {"a short write, then the rest", {{Call::Write, On::Temp, 1, Fault::Short}}, 0, ""},
      {"a short write, then a full disk",
       {{Call::Write, On::Temp, 1, Fault::Short}, {Call::Write, On::Temp, 2, Fault::Fail, ENOSPC}}, 0, kDiskFull},
      {"an interrupted write", {{Call::Write, On::Temp, 1, Fault::Fail, EINTR}}, 0, ""},
      {"writes of 100 bytes at a time", {}, 100, ""},
      {"syncing the new file fails", {{Call::Fsync, On::Temp, 1, Fault::Fail, EIO}}, 0, kWriteError},
      {"closing the new file fails", {{Call::Close, On::Temp, 1, Fault::Fail, EIO}}, 0, kDeviceError},
      {"the rename fails", {{Call::Rename, On::Temp, 1, Fault::Fail, EIO}}, 0, kDeviceError},
      {"the rename crosses devices", {{Call::Rename, On::Temp, 1, Fault::Fail, EXDEV}},
       0, "seiseki.sco のパスが正しくありません。"},
      {"the folder cannot be synced after the rename", {{Call::Fsync, On::Folder, 1, Fault::Fail, EIO}}, 0, ""},
      {"no room for a new file", {{Call::Open, On::Temp, 1, Fault::Fail, ENOSPC}}, 0, kDiskFull},
      {"too many open files", {{Call::Open, On::Temp, 1, Fault::Fail, EMFILE}},
       0, "開いているファイルが多すぎるため、seiseki.sco を開けません。"},
      {"a stale temporary file", {}, 0, "", kStaleTemp},
      {"a stale temporary file that cannot be removed", {{Call::Unlink, On::Temp, 1, Fault::Fail, EACCES}}, 0, "",
       kStaleTemp},
      // Without a lock file the board itself is locked; a lock that stays taken is a message.
      {"no lock file can be made", {{Call::Open, On::Lock, 1, Fault::Fail, EACCES}}, 0, ""},
      {"a locked folder without a lock file", {kLockedFolder, {Call::Open, On::Lock, 1, Fault::Fail, EACCES}}, 0, ""},
      {"the lock stays taken", {{Call::Lock, On::Lock, 1, Fault::Fail, EWOULDBLOCK}}, 0,
       "seiseki.sco はロックされています。"},
      {"the system has no locks", {{Call::Lock, On::Lock, 1, Fault::Fail, ENOLCK}}, 0, ""},
      {"the old board cannot be read", {{Call::Read, On::Board, 1, Fault::Fail, EIO}}, 0, kReadError},
      {"the board refuses writing", {{Call::Open, On::Board, 2, Fault::Fail, EACCES}}, 0, kNoAccess},
      {"a locked folder: in place", {kLockedFolder}, 0, ""},
      {"a locked folder and a full disk", {kLockedFolder, {Call::Write, On::Board, 1, Fault::Fail, ENOSPC}}, 0, kDiskFull},
      {"a locked folder, a short write, then a device error",
       {kLockedFolder, {Call::Write, On::Board, 1, Fault::Short}, {Call::Write, On::Board, 2, Fault::Fail, EIO}},
       0, kWriteError},
      {"a locked folder and a failed sync", {kLockedFolder, {Call::Fsync, On::Board, 1, Fault::Fail, EIO}}, 0, kWriteError},
  };
  // Every later write of a board written 100 bytes at a time, beside the new file or in place.
  const int writes = (scores::kFileBytes + static_cast<int>(kTail.size()) + 99) / 100;
  for (int k = 2; k <= writes; ++k) {
    const std::string at = " at write " + std::to_string(k) + " of " + std::to_string(writes);
    cases.push_back({"disk full" + at, {{Call::Write, On::Temp, k, Fault::Fail, ENOSPC}}, 100, kDiskFull});
    cases.push_back({"device error" + at, {{Call::Write, On::Temp, k, Fault::Fail, EIO}}, 100, kWriteError});
    cases.push_back({"in place, device error" + at,
                     {kLockedFolder, {Call::Write, On::Board, k, Fault::Fail, EIO}}, 100, kWriteError});
  }
  return cases;
}

TEST_F(FaultInjection, EveryFaultLeavesTheOldBoardOrTheNewAndTellsThePlayerWhenItFailed) {
  const std::string oldImage = Image(OldEntries());
  for (Act act : {Act::EnterScore, Act::Clear}) {
    const std::string newImage = Image(EntriesAfter(act));
    for (const FaultCase& c : FaultCases()) {
      SCOPED_TRACE(std::string(Describe(act)) + ": " + c.label);
      WriteScoreFile(oldImage);
      if (!c.leftover.empty()) std::ofstream(c.leftover) << "a crashed save's half board";
      messages.clear();
      CScoreDlg dlg;
      Open(dlg);
      FaultyDisk disk;
      disk.faults = c.faults;
      disk.maxWrite = c.maxWrite;
      Perform(dlg, act, &disk);

      const bool fails = !c.message.empty();
      EXPECT_EQ(messages, fails ? std::vector<std::string>{c.message} : std::vector<std::string>{});
      const std::string image = ReadScoreFile();
      EXPECT_TRUE(image == (fails ? oldImage : newImage))
          << (image == oldImage ? "the old board" : image == newImage ? "the new board" : "a mix");
      // A stale file goes with a save that holds the lock, unless it cannot be removed.
      const bool staleStays = !c.leftover.empty() && std::any_of(c.faults.begin(), c.faults.end(), [](const Fault& f) {
                                return f.call == Call::Unlink;
                              });
      EXPECT_EQ(Leftovers(), staleStays ? std::vector<std::string>{c.leftover} : std::vector<std::string>{});
      if (!c.leftover.empty()) std::remove(c.leftover.c_str());
      EXPECT_TRUE(dlg.IsWindowVisible());
      // The list shows what the player did, saved or not; the handler stops where the save
      // failed, so the button stays usable after a failed entry.
      EXPECT_EQ(Items(dlg), Listed(EntriesAfter(act)));
      if (act == Act::EnterScore) {
        EXPECT_EQ(dlg.GetDlgItem(IDC_ENTER)->IsWindowEnabled() != FALSE, fails);
      }
      dlg.DestroyWindow();
      EXPECT_EQ(ListedByANewDialog(), Listed(fails ? OldEntries() : EntriesAfter(act)));
    }
  }
}

TEST_F(FaultInjection, AShortBoardInALockedFolderIsPutBackAsItWasWhenTheWriteFails) {
  // A board of three records in place: the failed write had made the file longer.
  const std::vector<BoardEntry> all = OldEntries();
  const std::vector<BoardEntry> three(all.begin(), all.begin() + 3);
  std::string oldImage;
  for (const BoardEntry& e : three) oldImage += scoretest::Record(e.Text(true));
  WriteScoreFile(oldImage);
  CScoreDlg dlg;
  Open(dlg);
  FaultyDisk disk;
  disk.faults = {{Call::Open, On::Temp, 1, Fault::Fail, EACCES}, {Call::Write, On::Board, 5, Fault::Fail, EIO}};
  disk.maxWrite = 100;
  Perform(dlg, Act::EnterScore, &disk);
  EXPECT_EQ(messages, std::vector<std::string>{kWriteError});
  EXPECT_EQ(ReadScoreFile(), oldImage);
  dlg.DestroyWindow();
  EXPECT_EQ(ListedByANewDialog(), Listed(three));
}

// ---- a crash at every step --------------------------------------------------------------------

struct CrashCase {
  std::string label;
  Act act;
  unsigned long maxWrite;
  std::vector<Fault> faults;
};

TEST_F(FaultInjection, ACrashAtAnyStepOfASaveLeavesTheOldBoardOrTheNew) {
  const std::string oldImage = Image(OldEntries());
  const std::vector<CrashCase> cases = {
      {"entry", Act::EnterScore, 0, {}},
      {"entry written 100 bytes at a time", Act::EnterScore, 100, {}},
      {"clear", Act::Clear, 0, {}},
      {"clear written 100 bytes at a time", Act::Clear, 100, {}},
      // In place the board changes with its one write; a crash part way through a write that
      // is cut short would leave a mix, which no overwrite in place can prevent.
      {"entry in a locked folder", Act::EnterScore, 0, {kLockedFolder}},
      {"clear in a locked folder", Act::Clear, 0, {kLockedFolder}},
  };
  for (const CrashCase& c : cases) {
    const std::string newImage = Image(EntriesAfter(c.act));
    // A run without a crash: how many calls the act makes, and which one swaps the boards.
    WriteScoreFile(oldImage);
    FaultyDisk counting;
    counting.maxWrite = c.maxWrite;
    counting.faults = c.faults;
    {
      CScoreDlg dlg;
      Open(dlg);
      Perform(dlg, c.act, &counting);
      dlg.DestroyWindow();
    }
    ASSERT_EQ(ReadScoreFile(), newImage) << c.label;
    ASSERT_GT(counting.boardChangedAt, 0) << c.label;

    for (int k = 1; k <= counting.calls; ++k) {
      for (bool after : {false, true}) {
        SCOPED_TRACE(c.label + ": crash " + (after ? "after" : "before") + " call " + std::to_string(k) +
                     " of " + std::to_string(counting.calls));
        WriteScoreFile(oldImage);
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
          // The player's session up to the crash; the child never returns to the test.
          CScoreDlg dlg;
          Open(dlg);
          FaultyDisk disk;
          disk.maxWrite = c.maxWrite;
          disk.faults = c.faults;
          disk.crashAt = k;
          disk.crashAfter = after;
          Perform(dlg, c.act, &disk);
          _exit(0);
        }
        int status = 0;
        ASSERT_TRUE(bounded::WaitChild(child, &status)) << "the session never reached its crash";
        ASSERT_TRUE(WIFEXITED(status)) << "the session died by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), kCrashed);

        const bool swapped = k > counting.boardChangedAt || (k == counting.boardChangedAt && after);
        const std::string image = ReadScoreFile();
        EXPECT_TRUE(image == (swapped ? newImage : oldImage))
            << (image == oldImage ? "the old board" : image == newImage ? "the new board" : "a mix");
        EXPECT_EQ(ListedByANewDialog(), Listed(swapped ? EntriesAfter(c.act) : OldEntries()));
        // What the crash left behind gets in the way of nothing.
        if (!swapped) ExpectTheNextSaveWorks();
        EXPECT_TRUE(messages.empty());
      }
    }
  }
}

}  // namespace
