// The score dialog on the headless backend, driven as a player would: type a name, press
// "登録", "クリア", "閉じる", Enter and Esc; then the list box and the bytes of "seiseki.sco".
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/game_dlg.h"
#include "framework/file.h"
#include "score_bytes.h"
#include "score_dialog.h"
#include "scores/score_dlg.h"
#include "scores/score_file.h"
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
using scoretest::Record;
using scoretest::WriteScoreFile;

// A write that fails the way a full disk does; everything else is the real file layer.
class FullDisk : public fw::FileSystem {
 public:
  int writes = 0;
  long write(int, const void*, unsigned long) override {
    ++writes;
    errno = ENOSPC;
    return -1;
  }
};

// Takes the first 100 bytes of a write, then fails as a failing device does.
class TornWrite : public fw::FileSystem {
 public:
  long write(int fd, const void* buf, unsigned long n) override {
    if (m_written) {
      errno = EIO;
      return -1;
    }
    m_written = true;
    return FileSystem::write(fd, buf, n < 100 ? n : 100);
  }

 private:
  bool m_written = false;
};

// Looks at both files at the last moment before the new board takes the old one's place.
class WatchedSwap : public fw::FileSystem {
 public:
  std::string boardBefore;
  std::string newBoard;
  int rename(const char* from, const char* to) override {
    boardBefore = ReadScoreFile();
    std::ifstream in(from, std::ios::binary);
    newBoard.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return FileSystem::rename(from, to);
  }
};

// A file that opens but cannot be read.
class UnreadableDisk : public fw::FileSystem {
 public:
  long read(int, void*, unsigned long) override {
    errno = EIO;
    return -1;
  }
};

class ScoreDlgTest : public HeadlessFixture {
 protected:
  void SetUp() override {
    HeadlessFixture::SetUp();
    // Whenever the framework waits: a message box is read and dismissed with Enter; otherwise
    // the next scripted step runs (it pushes events; the loop handles them and waits again).
    fw::headless::SetDriver([this](std::uint64_t) {
      if (queued::DismissMessageBox(backend, &messages)) return;
      if (next < script.size()) script[next++]();
    });
  }

  void TearDown() override {
    fw::headless::SetDriver(nullptr);
    if (m_oldFs) fw::SetFileSystem(m_oldFs);
    HeadlessFixture::TearDown();
  }

  void UseFileSystem(fw::FileSystem* fs) {
    fw::FileSystem* old = fw::SetFileSystem(fs);
    if (!m_oldFs) m_oldFs = old;
  }

  // The dialog without a modal loop, as ShowScores sets it up.
  void Open(BOOL allowEntry, int score = 123) { ASSERT_TRUE(OpenScoreDialog(dlg, score, allowEntry)); }

  void Enter(const std::string& name) {
    TypeName(dlg, name);
    fw::headless::PressButton(&dlg, IDC_ENTER);
  }

  static std::vector<std::string> Items(CScoreDlg& d) {
    std::vector<std::string> items;
    for (int i = 0; i < d.m_scoreList.GetCount(); ++i) {
      CString text;
      d.m_scoreList.GetText(i, text);
      items.push_back(text.str());
    }
    return items;
  }
  std::vector<std::string> Items() { return Items(dlg); }

  static bool EntryEnabled(CScoreDlg& d) { return d.GetDlgItem(IDC_ENTER)->IsWindowEnabled() != FALSE; }
  bool EntryEnabled() { return EntryEnabled(dlg); }

  static std::string Text(CWnd* wnd) {
    CString text;
    wnd->GetWindowText(text);
    return text.str();
  }

  // ---- raw events, for script steps that run while a modal loop waits ----
  void PushKey(UINT vk) { backend.pushKey(vk); }
  void PushText(const std::string& utf8) { backend.pushText(utf8); }

  void PushClick(CWnd* control) {
    CRect r;
    control->GetClientRect(&r);
    CPoint p(r.Width() / 2, r.Height() / 2);
    control->ClientToScreen(&p);
    const fw::WindowId id = backend.windowAt(p.x, p.y);
    const fw::headless::HeadlessBackend::WindowState* w = backend.window(id);
    ASSERT_NE(w, nullptr);
    backend.setCursor(p.x, p.y);
    fw::Event e;
    e.window = id;
    e.x = p.x - w->x;
    e.y = p.y - w->y;
    e.button = 1;
    for (auto type : {fw::Event::Type::MouseMove, fw::Event::Type::MouseDown, fw::Event::Type::MouseUp}) {
      e.type = type;
      backend.pushEvent(e);
    }
  }

  static CScoreDlg* ModalScoreDlg() { return fw::headless::FindWindow<CScoreDlg>(); }

  TempDir dir;
  CScoreDlg dlg;
  std::vector<std::string> messages;
  std::vector<std::function<void()>> script;
  size_t next = 0;

 private:
  fw::FileSystem* m_oldFs = nullptr;
};

TEST_F(ScoreDlgTest, FirstEntryCreatesTheFile) {
  Open(TRUE, 123);
  EXPECT_TRUE(messages.empty());  // no file yet is an empty board, not an error
  EXPECT_TRUE(Items().empty());
  EXPECT_EQ(Text(dlg.GetDlgItem(IDC_SCORE_VIEW)), "123");
  ASSERT_TRUE(EntryEnabled());

  Enter("山田😀");
  EXPECT_TRUE(messages.empty());
  // CP932 in the file; the character it cannot hold is a "?", and the list shows the file.
  EXPECT_EQ(ReadScoreFile(), Board({std::string("0123....\x8e\x52\x93\x63?") + std::string(18, ' ')}));
  EXPECT_EQ(Items(), std::vector<std::string>{"0123....山田?" + std::string(18, ' ')});
  EXPECT_FALSE(EntryEnabled());
}

TEST_F(ScoreDlgTest, ViewingWithoutAFileShowsAnEmptyListAndWritesNothing) {
  Open(FALSE, -1);
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(Items().empty());
  EXPECT_FALSE(EntryEnabled());
  EXPECT_EQ(Text(dlg.GetDlgItem(IDC_SCORE_VIEW)), "-1");
  struct stat st;
  EXPECT_NE(stat("seiseki.sco", &st), 0);
}

TEST_F(ScoreDlgTest, ListsTheFileSortedAndSkipsBlankRecords) {
  std::string image = Board({Entry(300, "c"), " 0001....starts with a space", Entry(7, "a"), Entry(300, "b")});
  WriteScoreFile(image);
  Open(FALSE);
  EXPECT_EQ(Items(), (std::vector<std::string>{Entry(7, "a"), Entry(300, "b"), Entry(300, "c")}));
  EXPECT_EQ(ReadScoreFile(), image);  // reading leaves the file as it was
}

TEST_F(ScoreDlgTest, FullListDropsItsLastForAWorseCount) {
  WriteScoreFile(Board(TwentyEntries()));
  Open(TRUE, 500);
  Enter("late");
  std::vector<std::string> expected = TwentyEntries();
  expected.back() = Entry(500, "late");
  EXPECT_EQ(Items(), expected);
  EXPECT_EQ(ReadScoreFile(), Board(expected));
}

TEST_F(ScoreDlgTest, EqualCountsStandInOrderOfTheirNames) {
  WriteScoreFile(Board({Entry(200, "mike"), Entry(100, "zed")}));
  Open(TRUE, 200);
  Enter("alice");
  const std::vector<std::string> expected = {Entry(100, "zed"), Entry(200, "alice"), Entry(200, "mike")};
  EXPECT_EQ(Items(), expected);
  EXPECT_EQ(ReadScoreFile(), Board(expected));
}

TEST_F(ScoreDlgTest, NameOfDoubleByteCharactersIsCutOnACharacterBoundary) {
  Open(TRUE, 5);
  Enter("あいうえおかきくけこさし");  // 24 bytes in CP932
  const std::string record = ReadScoreFile().substr(0, 32);
  EXPECT_EQ(record,
            "0005....\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9\x82\xab\x82\xad\x82\xaf\x82\xb1\x82\xb3 " +
                std::string(1, '\0'));
  EXPECT_EQ(Items(), std::vector<std::string>{"0005....あいうえおかきくけこさ "});
}

TEST_F(ScoreDlgTest, ShortFileIsItsWholeRecordsAndTheTailOfALongOneIsKept) {
  WriteScoreFile(Record(Entry(10, "a")) + Record(Entry(11, "b")) + "0012..");
  Open(TRUE, 9);
  EXPECT_EQ(Items(), (std::vector<std::string>{Entry(10, "a"), Entry(11, "b")}));
  Enter("c");
  EXPECT_EQ(ReadScoreFile(), Board({Entry(9, "c"), Entry(10, "a"), Entry(11, "b")}));
  dlg.DestroyWindow();

  const std::string tail = "bytes after the board belong to someone else";
  WriteScoreFile(Board({Entry(50, "x")}) + tail);
  CScoreDlg again;
  ASSERT_TRUE(OpenScoreDialog(again, 40, TRUE));
  TypeName(again, "y");
  fw::headless::PressButton(&again, IDC_ENTER);
  EXPECT_EQ(ReadScoreFile(), Board({Entry(40, "y"), Entry(50, "x")}) + tail);
  again.DestroyWindow();
}

TEST_F(ScoreDlgTest, ClearThenCloseLeavesTwentyBlankRecords) {
  WriteScoreFile(Board(TwentyEntries()));
  CGameDlg game;
  ASSERT_TRUE(game.Create(IDD_GAME_DIALOG));
  fw::headless::Pump();
  game.m_count = 1;
  bool ownerDisabled = false;
  script.push_back([&] {
    CScoreDlg* d = ModalScoreDlg();
    ASSERT_NE(d, nullptr);
    ownerDisabled = !game.IsWindowEnabled();
    PushClick(d->GetDlgItem(IDC_CLEAR));
  });
  script.push_back([&] {
    CScoreDlg* d = ModalScoreDlg();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(Items(*d).empty());
    PushClick(d->GetDlgItem(IDCANCEL));
  });
  game.ShowScores(FALSE);
  EXPECT_EQ(next, script.size());
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(game.IsWindowEnabled());
  EXPECT_EQ(ModalScoreDlg(), nullptr);
  EXPECT_EQ(ReadScoreFile(), Board({}));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(backend.fallbackEnds(), 0);
}

TEST_F(ScoreDlgTest, EnterInTheNameEditReopensTheDialogWithTheSameCount) {
  CGameDlg game;
  ASSERT_TRUE(game.Create(IDD_GAME_DIALOG));
  fw::headless::Pump();
  game.m_count = 124;  // includes the tick in progress
  struct Seen {
    std::string count;
    bool enabled;
    std::string name;
    std::vector<std::string> items;
  };
  std::vector<Seen> seen;
  auto look = [&] {
    CScoreDlg* d = ModalScoreDlg();
    EXPECT_NE(d, nullptr);
    if (!d) return static_cast<CScoreDlg*>(nullptr);
    seen.push_back({Text(d->GetDlgItem(IDC_SCORE_VIEW)), EntryEnabled(*d), Text(&d->m_nameEdit), Items(*d)});
    return d;
  };
  script.push_back([&] {
    if (CScoreDlg* d = look()) {
      PushClick(&d->m_nameEdit);
      PushText("Taro");
      PushClick(d->GetDlgItem(IDC_ENTER));
    }
  });
  script.push_back([&] {
    if (CScoreDlg* d = look()) {
      PushClick(&d->m_nameEdit);
      PushText("again");
      PushKey(VK_RETURN);  // IDOK: the dialog ends and ShowScores runs it again
    }
  });
  script.push_back([&] {
    if (look()) PushKey(VK_ESCAPE);
  });
  game.ShowScores(TRUE);
  ASSERT_EQ(seen.size(), 3u);
  const std::vector<std::string> none;
  const std::vector<std::string> taro = {Entry(123, "Taro")};
  EXPECT_EQ(seen[0].count, "123");
  EXPECT_TRUE(seen[0].enabled);
  EXPECT_EQ(seen[0].items, none);
  EXPECT_FALSE(seen[1].enabled);  // after the entry
  EXPECT_EQ(seen[1].items, taro);
  // A new window: the button is back, the name edit empty, the list read from the file.
  EXPECT_EQ(seen[2].count, "123");
  EXPECT_TRUE(seen[2].enabled);
  EXPECT_EQ(seen[2].name, "");
  EXPECT_EQ(seen[2].items, taro);
  EXPECT_EQ(ReadScoreFile(), Board(taro));
  EXPECT_EQ(ModalScoreDlg(), nullptr);
  EXPECT_EQ(backend.fallbackEnds(), 0);
}

TEST_F(ScoreDlgTest, FailedWriteShowsTheMessageKeepsTheFileAndTheButton) {
  const std::string image = Board(TwentyEntries());
  WriteScoreFile(image);
  Open(TRUE, 500);
  FullDisk disk;
  UseFileSystem(&disk);
  Enter("late");
  EXPECT_GT(disk.writes, 0);
  EXPECT_EQ(messages, std::vector<std::string>{"ディスクがいっぱいのため、seiseki.sco に書き込めません。"});
  EXPECT_EQ(ReadScoreFile(), image);
  // The rest of the handler was abandoned: the list keeps the new entry and is not reloaded.
  std::vector<std::string> expected = TwentyEntries();
  expected.back() = Entry(500, "late");
  EXPECT_EQ(Items(), expected);
  EXPECT_TRUE(EntryEnabled());
  EXPECT_TRUE(dlg.IsWindowVisible());

  // "クリア" fails the same way: the list is empty, the file keeps its entries.
  fw::headless::PressButton(&dlg, IDC_CLEAR);
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_TRUE(Items().empty());
  EXPECT_EQ(ReadScoreFile(), image);
}

TEST_F(ScoreDlgTest, AWriteThatFailsPartWayLeavesTheOldBoardWhole) {
  const std::string image = Board(TwentyEntries());
  WriteScoreFile(image);
  Open(TRUE, 50);
  TornWrite device;
  UseFileSystem(&device);
  Enter("torn");
  EXPECT_EQ(messages, std::vector<std::string>{"seiseki.sco への書き込み中にエラーが発生しました。"});
  EXPECT_EQ(ReadScoreFile(), image);
  EXPECT_TRUE(EntryEnabled());
  // Only the board and its lock file.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"seiseki.sco", "seiseki.sco.lock"}));
}

TEST_F(ScoreDlgTest, UntilTheNewBoardIsCompleteTheOldOneStaysInPlace) {
  const std::string image = Board(TwentyEntries());
  WriteScoreFile(image + "tail");
  Open(TRUE, 50);
  WatchedSwap fs;
  UseFileSystem(&fs);
  Enter("swap");
  EXPECT_TRUE(messages.empty());
  // A crash before the swap finds the old file; one after it, the new. Nothing in between.
  EXPECT_EQ(fs.boardBefore, image + "tail");
  std::vector<std::string> expected = TwentyEntries();
  expected.insert(expected.begin(), Entry(50, "swap"));
  expected.pop_back();
  EXPECT_EQ(fs.newBoard, Board(expected) + "tail");
  EXPECT_EQ(ReadScoreFile(), Board(expected) + "tail");
}

TEST_F(ScoreDlgTest, ADirectoryInPlaceOfTheFileIsReportedAndLeftAlone) {
  ASSERT_EQ(mkdir("seiseki.sco", 0755), 0);
  Open(TRUE, 42);
  EXPECT_EQ(messages, std::vector<std::string>{"seiseki.sco にアクセスできません。"});
  EXPECT_TRUE(Items().empty());
  EXPECT_TRUE(EntryEnabled());
  EXPECT_TRUE(dlg.IsWindowVisible());

  Enter("x");
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages.back(), "seiseki.sco にアクセスできません。");
  EXPECT_EQ(Items(), std::vector<std::string>{Entry(42, "x")});
  EXPECT_TRUE(EntryEnabled());
  struct stat st;
  ASSERT_EQ(stat("seiseki.sco", &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(ScoreDlgTest, UnreadableFileShowsTheMessageAndAnEmptyList) {
  WriteScoreFile(Board(TwentyEntries()));
  UnreadableDisk disk;
  UseFileSystem(&disk);
  Open(FALSE);
  EXPECT_EQ(messages, std::vector<std::string>{"seiseki.sco の読み込み中にエラーが発生しました。"});
  EXPECT_TRUE(Items().empty());
  EXPECT_FALSE(EntryEnabled());
  EXPECT_TRUE(dlg.IsWindowVisible());
}


// ---- what the board keeps, and what it refuses ------------------------------------------------

// Names that no round trip through Unicode gives back: an NEC-selected IBM extension character
// (0xEEE0), NEC row-13 symbols (0x879A 0x8790), and bytes that do not decode at all.
std::vector<std::string> ForeignEntries() {
  const std::vector<std::string> names = {"\xee\xe0", "\x87\x9a\x87\x90", "\x85\x40\xfd\xfe", "\x80\xa0\xff",
                                          "x\x82"};
  std::vector<std::string> texts;
  for (int i = 0; i < 20; ++i) texts.push_back(Entry(100 + i, names[static_cast<size_t>(i) % names.size()]));
  return texts;
}

TEST_F(ScoreDlgTest, AnEntryWritesOtherPlayersNamesBackByteForByte) {
  const std::vector<std::string> old = ForeignEntries();
  WriteScoreFile(Board(old));
  Open(TRUE, 105);
  Enter("新人");
  EXPECT_TRUE(messages.empty());
  // The new record in its place, the 20th gone, every other record exactly as it was.
  std::vector<std::string> expected = old;
  expected.pop_back();
  // 新 sorts before 髙, the character 0xEEE0 stands for.
  expected.insert(expected.begin() + 5, Entry(105, "\x90\x56\x90\x6c"));
  EXPECT_EQ(ReadScoreFile(), Board(expected));
  // The list shows them as well as Unicode can.
  ASSERT_EQ(Items().size(), 20u);
  EXPECT_EQ(Items()[0], scores::FromCp932(old[0]));
  EXPECT_EQ(Items()[5], Entry(105, "新人").substr(0, 14) + std::string(19, ' '));
  EXPECT_EQ(Items()[6], Entry(105, "髙").substr(0, 11) + std::string(21, ' '));

  // Clearing and viewing change nothing else either.
  dlg.DestroyWindow();
  WriteScoreFile(Board(old));
  CScoreDlg view;
  view.m_allowEntry = FALSE;
  ASSERT_TRUE(view.Create(IDD_SCORE_DIALOG));
  fw::headless::Pump();
  EXPECT_EQ(ReadScoreFile(), Board(old));
  fw::headless::PressButton(&view, IDC_CLEAR);
  EXPECT_EQ(ReadScoreFile(), Board({}));
  view.DestroyWindow();
}

// Counts the largest single read, to show that nothing is read whole.
class ReadSizes : public fw::FileSystem {
 public:
  unsigned long largest = 0;
  long read(int fd, void* buf, unsigned long n) override {
    if (n > largest) largest = n;
    return FileSystem::read(fd, buf, n);
  }
};

TEST_F(ScoreDlgTest, ALongTailIsCopiedAPieceAtATime) {
  std::string tail;
  for (int i = 0; tail.size() < 3'000'000; ++i) tail += std::to_string(i) + ",";
  WriteScoreFile(Board(TwentyEntries()) + tail);
  Open(TRUE, 50);
  ReadSizes sizes;
  UseFileSystem(&sizes);
  Enter("tail");
  EXPECT_TRUE(messages.empty());
  std::vector<std::string> expected = TwentyEntries();
  expected.pop_back();
  expected.insert(expected.begin(), Entry(50, "tail"));
  EXPECT_TRUE(ReadScoreFile() == Board(expected) + tail);
  EXPECT_LE(sizes.largest, 64u * 1024);
}

TEST_F(ScoreDlgTest, AFifoOrADeviceAsTheBoardIsRefusedWithTheFileMessage) {
  const std::string refused = "seiseki.sco にアクセスできません。";
  struct Case {
    const char* label;
    std::function<void()> make;
  };
  const std::vector<Case> cases = {
      {"a FIFO", [] { ASSERT_EQ(mkfifo("seiseki.sco", 0644), 0); }},
      {"a link to /dev/zero", [] { ASSERT_EQ(symlink("/dev/zero", "seiseki.sco"), 0); }},
      {"a link to /dev/full", [] { ASSERT_EQ(symlink("/dev/full", "seiseki.sco"), 0); }},
      {"a link to /dev/null", [] { ASSERT_EQ(symlink("/dev/null", "seiseki.sco"), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir caseDir;
    c.make();
    struct stat before;
    ASSERT_EQ(lstat("seiseki.sco", &before), 0);
    messages.clear();
    CScoreDlg d;
    // Opening, entering and clearing each say so at once; none waits or reads without end.
    ASSERT_TRUE(OpenScoreDialog(d, 42, TRUE));
    TypeName(d, "x");
    fw::headless::PressButton(&d, IDC_ENTER);
    fw::headless::PressButton(&d, IDC_CLEAR);
    EXPECT_EQ(messages, std::vector<std::string>(3, refused));
    EXPECT_TRUE(EntryEnabled(d));
    EXPECT_TRUE(d.IsWindowVisible());
    d.DestroyWindow();
    struct stat after;
    ASSERT_EQ(lstat("seiseki.sco", &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
  }
}

TEST_F(ScoreDlgTest, ALinkToNoFileYetMakesTheBoardWhereItPoints) {
  ASSERT_EQ(mkdir("boards", 0755), 0);
  ASSERT_EQ(symlink("boards/ours.sco", "seiseki.sco"), 0);
  Open(TRUE, 7);
  EXPECT_TRUE(messages.empty());
  Enter("linked");
  EXPECT_TRUE(messages.empty());
  struct stat st;
  ASSERT_EQ(lstat("seiseki.sco", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  std::ifstream in("boards/ours.sco", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
            Board({Entry(7, "linked")}));
  dlg.DestroyWindow();

  // A link into a folder that is not there: the save says the file is not found.
  TempDir other;
  ASSERT_EQ(symlink("nowhere/ours.sco", "seiseki.sco"), 0);
  messages.clear();
  CScoreDlg d;
  d.m_score = 7;
  d.m_allowEntry = TRUE;
  ASSERT_TRUE(d.Create(IDD_SCORE_DIALOG));
  fw::headless::Pump();
  fw::headless::PressButton(&d, IDC_CLEAR);
  EXPECT_EQ(messages, std::vector<std::string>{"seiseki.sco が見つかりません。"});
  ASSERT_EQ(lstat("seiseki.sco", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  d.DestroyWindow();
}

}  // namespace
