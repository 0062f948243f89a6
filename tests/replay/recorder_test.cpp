// Recording a game by watching the framework, and verifying what was recorded: the recording
// of a scripted game replays to the same world tick for tick, names what was entered, keeps
// the entry's replay beside the board, and when cut at any point says how far it goes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <algorithm>
#include <cstring>

#include "app/game_dlg.h"
#include "framework/application.h"
#include "framework/headless/headless.h"
#include "framework/headless/headless_backend.h"
#include "lab/runner.h"
#include "lab/verify.h"
#include "replay/board_replays.h"
#include "replay/board_copy.h"
#include "replay/recorder.h"
#include "support/lab_command.h"
#include "support/read_file.h"
#include "support/temp_dir.h"

namespace {

// At 00:41:22 the world clears by itself, without food, at count 962; clicks off the field
// leave it alone. The second game is fed, and its board, opened again by Enter, is emptied
// before it is closed.
const char* kSession =
    "clock 00:41:22\n"
    "start\n"
    "tick 80\n"
    "left 8 200\n"
    "entry \\s\\#1 \\\\o/ tester\n"
    "tick 900\n"
    "right 200 150\n"
    "tick 30\n"
    "clock 07:00:01\n"
    "start\n"
    "tick 20\n"
    "left 100 100\n"
    "right 150 150\n"
    "tick 40\n"
    "score\n"
    "press 1062\n"
    "key enter\n"  // the board closes and opens again
    "press 1002\n"
    "press 2\n"
    "tick 5\n";
const char* kName = " #1 \\o/ tester";

struct Played {
  lab::RunResult result;
  std::string trace;
};

// Plays script on a blank board in memory, with a recorder writing to path when given.
Played Play(const std::string& script, const std::string& recordPath, const std::string& tracePath) {
  replay::ScriptFile file;
  if (!recordPath.empty()) {
    EXPECT_TRUE(file.open(recordPath));
  }
  replay::Recorder recorder(recordPath.empty() ? nullptr : &file, {},
                            [](int count, const std::string& name, const std::string& text) {
                              replay::KeepReplay(replay::kReplayFolder, count, name, text);
                            });
  if (!recordPath.empty()) {
    fw::SetMessageObserver([&](CWnd* w, UINT m, WPARAM wp, LPARAM lp, bool h) { recorder.observe(w, m, wp, lp, h); });
  }
  replay::BoardCopy board;
  board.put("seiseki.sco", replay::BlankBoard());
  fw::FileSystem* before = fw::SetFileSystem(&board);
  lab::RunOptions options;
  options.tracePath = tracePath;
  Played p;
  p.result = lab::RunScript(ParsedScript(script), options);
  fw::SetFileSystem(before);
  fw::SetMessageObserver(nullptr);
  recorder.finish();
  EXPECT_TRUE(file.close());
  p.trace = Slurp(tracePath);
  return p;
}

class Recording : public ::testing::Test {
 protected:
  void SetUp() override {
    original = Play(kSession, "rec.txt", "original.jsonl");
    recorded = Slurp("rec.txt");
  }
  TempDir dir;
  Played original;
  std::string recorded;
};

TEST_F(Recording, ReplaysToTheSameWorldEveryTick) {
  ASSERT_TRUE(original.result.ok) << original.result.error;
  const Played again = Play(recorded, "", "again.jsonl");
  ASSERT_TRUE(again.result.ok) << again.result.error;
  EXPECT_EQ(again.result.totalTicks, original.result.totalTicks);
  EXPECT_FALSE(original.trace.empty());
  EXPECT_TRUE(again.trace == original.trace) << "the replay's world differs from the recorded game's";
}

TEST_F(Recording, WritesTheBoardsButtonsAndTheNameAsPressed) {
  for (const char* part : {"# clear at count 962\npress 1062\ntype \\s\\#1 \\\\o/ tester\npress 1061\n# entered 0961  #1 \\o/ tester\npress 2\n",
                           "score\npress 1062\nkey enter\npress 1002\npress 2\n", "clock 07:00:01\nstart\n"})
    EXPECT_NE(recorded.find(part), std::string::npos) << "no\n" << part << "in\n" << recorded;
  EXPECT_EQ(recorded.substr(recorded.size() - 6), "# end\n");
}

TEST_F(Recording, VerifiesAsACompleteGameWithItsClearAndEntry) {
  const lab::Verification v = lab::VerifyRecording(recorded);
  ASSERT_TRUE(v.readable) << v.error;
  EXPECT_TRUE(v.complete);
  EXPECT_TRUE(v.consistent) << v.mismatch;
  EXPECT_EQ(v.ticks, original.result.totalTicks);
  ASSERT_EQ(v.games.size(), 2u);
  EXPECT_EQ(v.games[0].clock, "00:41:22");
  EXPECT_TRUE(v.games[0].cleared);
  EXPECT_EQ(v.games[0].count, 962);
  ASSERT_EQ(v.games[0].entries.size(), 1u);
  EXPECT_EQ(v.games[0].entries[0].count, 961);
  EXPECT_EQ(v.games[0].entries[0].name, kName);
  EXPECT_EQ(v.games[1].clock, "07:00:01");
  EXPECT_FALSE(v.games[1].cleared);
  EXPECT_EQ(v.games[1].count, 65);
  EXPECT_NE(lab::DescribeVerification(v).find("cleared at count 962, entered 0961 as \" #1 \\o/ tester\""), std::string::npos)
      << lab::DescribeVerification(v);
  EXPECT_NE(lab::VerificationJson(v).find("\"name\":\" #1 \\\\o/ tester\""), std::string::npos) << lab::VerificationJson(v);
}

TEST_F(Recording, KeepsTheEntrysGameBesideTheBoard) {
  const std::string path = std::string(replay::kReplayFolder) + "/0961-__1__o__tester.txt";
  ASSERT_TRUE(std::filesystem::exists(path)) << "no " << path;
  const lab::Verification v = lab::VerifyRecording(Slurp(path));
  EXPECT_TRUE(v.complete);
  EXPECT_TRUE(v.consistent) << v.mismatch;
  ASSERT_EQ(v.games.size(), 1u);
  EXPECT_EQ(v.games[0].count, 962);
  ASSERT_EQ(v.games[0].entries.size(), 1u);
  EXPECT_EQ(v.games[0].entries[0].name, kName);
}

// A crash leaves the file cut anywhere: a cut line is left out, the rest replays, and the
// recording says it is incomplete, never inconsistent.
TEST_F(Recording, CutAnywhereVerifiesUpToItsLastWholeTickAsIncomplete) {
  std::vector<size_t> cuts;
  for (size_t i = 0; i < recorded.size(); ++i) {
    if (recorded[i] == '\n') {
      cuts.push_back(i + 1);  // after a whole line
      if (i + 1 < recorded.size()) cuts.push_back(i + 1 + (recorded.find('\n', i + 1) - i) / 2);  // inside the next
    }
  }
  cuts.pop_back();  // the whole file
  ASSERT_GT(cuts.size(), 20u);
  for (size_t cut : cuts) {
    const std::string part = recorded.substr(0, cut);
    SCOPED_TRACE("cut after byte " + std::to_string(cut) + ": ..." + part.substr(part.size() > 40 ? part.size() - 40 : 0));
    // What the whole lines hold: the ticks they let pass while a game runs.
    const std::string whole = part.substr(0, part.rfind('\n') + 1);
    long ticks = 0;
    bool started = false;
    for (const lab::Command& c : ParsedScript(whole).commands) {
      if (c.kind == lab::Command::Kind::Start) started = true;
      if (c.kind == lab::Command::Kind::Tick && started) ticks += c.a;
    }
    const lab::Verification v = lab::VerifyRecording(part);
    ASSERT_TRUE(v.readable) << v.error;
    EXPECT_FALSE(v.complete);
    EXPECT_TRUE(v.consistent) << v.mismatch;
    EXPECT_EQ(v.ticks, ticks);
    EXPECT_NE(lab::DescribeVerification(v).find("incomplete"), std::string::npos);
  }
}

TEST_F(Recording, AnAlteredClickMakesItInconsistent) {
  std::string altered = recorded;
  const size_t at = altered.find("left 8 200");
  ASSERT_NE(at, std::string::npos);
  altered.replace(at, 10, "left 90 90");  // food on the field changes the whole game
  const lab::Verification v = lab::VerifyRecording(altered);
  EXPECT_TRUE(v.complete);
  EXPECT_FALSE(v.consistent);
  EXPECT_NE(v.mismatch.find("clear at count 962"), std::string::npos) << v.mismatch;
}

// A game busy when the player clicks: each press on the field is handled only after the
// cursor has moved on (to a button, or elsewhere on the field), and the game takes the click
// where the cursor is then. The recording, verified, is the game that was played.
class BusyGame : public fw::headless::HeadlessBackend {
 public:
  // Where the cursor has gone when the game reads a press: a control of the main dialog, or
  // a main-dialog client point.
  int control = 0;
  CPoint point;
  int stalled = 0;

  bool pollEvent(fw::Event* event) override {
    if (!HeadlessBackend::pollEvent(event)) return false;
    CGameDlg* main = fw::headless::FindWindow<CGameDlg>();
    if (event->type != fw::Event::Type::MouseDown || !main) return true;
    // Only presses on the field; the buttons are pressed as ever.
    const WindowState* w = window(event->window);
    CPoint down(w->x + event->x, w->y + event->y);
    main->ScreenToClient(&down);
    if (!CRect(20, 20, 320, 320).PtInRect(down)) return true;
    CPoint to = point;
    if (control) {
      CRect r;
      main->GetDlgItem(control)->GetWindowRect(&r);
      to = CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    } else {
      main->ClientToScreen(&to);
    }
    setCursor(to.x, to.y);
    ++stalled;
    return true;
  }
};

TEST(BusyGameRecording, ReplaysToTheGameThatWasPlayed) {
  const struct {
    const char* clicks;
    int control;
    CPoint point;
  } cases[] = {
      {"left 100 100\n", IDOK, {}},              // on toward "終了": a replay must not end the game
      {"left 60 250\nright 150 150\n", IDC_START, {}},  // on toward "スタート": no second game
      {"left 100 100\nright 30 40\n", 0, {200, 250}},   // on over the field: the food goes there
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clicks);
    TempDir dir;
    BusyGame busy;
    busy.control = c.control;
    busy.point = c.point;
    replay::ScriptFile file;
    ASSERT_TRUE(file.open("rec.txt"));
    replay::Recorder recorder(&file, {}, {});
    fw::SetMessageObserver([&](CWnd* w, UINT m, WPARAM wp, LPARAM lp, bool h) { recorder.observe(w, m, wp, lp, h); });
    replay::BoardCopy board;
    board.put("seiseki.sco", replay::BlankBoard());
    fw::FileSystem* before = fw::SetFileSystem(&board);
    lab::RunOptions options;
    options.backend = &busy;
    options.tracePath = "played.jsonl";
    const lab::RunResult played =
        lab::RunScript(ParsedScript(std::string("clock 00:41:22\nstart\ntick 80\n") + c.clicks + "tick 900\n"), options);
    fw::SetFileSystem(before);
    fw::SetMessageObserver(nullptr);
    recorder.finish();
    ASSERT_TRUE(file.close());
    ASSERT_TRUE(played.ok) << played.error;
    EXPECT_EQ(busy.stalled, std::count(c.clicks, c.clicks + std::strlen(c.clicks), '\n'));
    EXPECT_EQ(played.totalTicks, 980);
    const std::string recorded = Slurp("rec.txt");
    // Each click where it went down, with where the game read it.
    std::istringstream clicks(c.clicks);
    for (std::string click; std::getline(clicks, click);)
      EXPECT_NE(recorded.find(click + " "), std::string::npos) << recorded;
    const lab::Verification v = lab::VerifyRecording(recorded);
    ASSERT_TRUE(v.readable) << v.error;
    EXPECT_TRUE(v.complete) << recorded;
    EXPECT_TRUE(v.consistent) << v.mismatch;
    EXPECT_EQ(v.ticks, played.totalTicks) << recorded;
    // Tick for tick the same world.
    lab::RunOptions again;
    again.tracePath = "again.jsonl";
    const lab::RunResult replayed = lab::RunScript(ParsedScript(recorded), again);
    ASSERT_TRUE(replayed.ok) << replayed.error;
    EXPECT_TRUE(Slurp("again.jsonl") == Slurp("played.jsonl")) << recorded;
  }
}

// Where the recording cannot be written again in place (a pipe, standard output), every tick
// is a line of its own, and the reader adds them up all the same.
TEST(ScriptFile, GivesEveryTickALineWhereItCannotSeek) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::FILE* in = fdopen(ends[1], "wb");
  ASSERT_NE(in, nullptr);
  replay::ScriptFile file;
  file.attach(in);
  file.line("start");
  for (int i = 0; i < 3; ++i) file.tick();
  file.line("left 1 2");
  file.tick();
  EXPECT_TRUE(file.close());
  std::fclose(in);
  std::string text;
  char chunk[256];
  for (long got; (got = read(ends[0], chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<size_t>(got));
  close(ends[0]);
  EXPECT_EQ(text, "start\ntick 1\ntick 1\ntick 1\nleft 1 2\ntick 1\n");
}

// The file as it stands after every tick is a script of exactly the ticks so far.
TEST(ScriptFile, IsAWholeScriptAfterEveryTick) {
  TempDir dir;
  replay::ScriptFile file;
  ASSERT_TRUE(file.open("r.txt"));
  long ticks = 0;
  for (int run : {1, 9, 1, 120, 3}) {
    file.line("left 1 2");
    for (int i = 0; i < run; ++i) {
      file.tick();
      ++ticks;
      lab::Script s = ParsedScript(Slurp("r.txt"));
      long sum = 0;
      for (const lab::Command& c : s.commands)
        if (c.kind == lab::Command::Kind::Tick) sum += c.a;
      ASSERT_EQ(sum, ticks);
    }
  }
  EXPECT_TRUE(file.close());
  EXPECT_EQ(ParsedScript(Slurp("r.txt")).commands.size(), 10u);  // five clicks, five runs of ticks
}

}  // namespace

// A recording made in the real window by an earlier build: the game still plays it the same.
TEST(RealWindowRecording, StillVerifiesToItsClearAndEntry) {
  const lab::Verification v = lab::VerifyRecording(Slurp(POTERIN_SOURCE_DIR "/tests/lab/scripts/recorded_game.txt"));
  ASSERT_TRUE(v.readable) << v.error;
  EXPECT_TRUE(v.complete);
  EXPECT_TRUE(v.consistent) << v.mismatch;
  ASSERT_EQ(v.games.size(), 2u);
  EXPECT_TRUE(v.games[0].cleared);
  EXPECT_EQ(v.games[0].count, 962);
  ASSERT_EQ(v.games[0].entries.size(), 1u);
  EXPECT_EQ(v.games[0].entries[0].count, 961);
  EXPECT_EQ(v.games[0].entries[0].name, "tester");
  EXPECT_FALSE(v.games[1].cleared);
}

// A disk that takes nothing.
class FullDisk : public replay::BoardCopy {
 public:
  long write(int, const void*, unsigned long) override {
    errno = ENOSPC;
    return -1;
  }
};

// On a full disk the game cannot save the entry (it says so and goes on); the recording notes
// that, and its replay, whose own board takes the entry, still agrees with it.
TEST(RecordingOnAFullDisk, NotesTheEntryTheBoardRefusedAndStillVerifies) {
  TempDir dir;
  replay::ScriptFile file;
  ASSERT_TRUE(file.open("rec.txt"));
  bool kept = false;
  replay::Recorder recorder(&file, {}, [&](int, const std::string&, const std::string&) { kept = true; });
  fw::SetMessageObserver([&](CWnd* w, UINT m, WPARAM wp, LPARAM lp, bool h) { recorder.observe(w, m, wp, lp, h); });
  FullDisk full;
  full.put("seiseki.sco", replay::BlankBoard());
  fw::FileSystem* before = fw::SetFileSystem(&full);
  lab::RunScript(ParsedScript("clock 00:41:22\nstart\ntick 80\nentry tester\ntick 900\n"), lab::RunOptions());
  fw::SetFileSystem(before);
  fw::SetMessageObserver(nullptr);
  recorder.finish();
  ASSERT_TRUE(file.close());
  const std::string recorded = Slurp("rec.txt");
  EXPECT_NE(recorded.find("# entry not saved 0961 tester\n"), std::string::npos) << recorded;
  EXPECT_FALSE(kept) << "a replay was kept for an entry the board does not hold";
  const lab::Verification v = lab::VerifyRecording(recorded);
  EXPECT_TRUE(v.complete);
  EXPECT_TRUE(v.consistent) << v.mismatch;
  ASSERT_EQ(v.games.size(), 1u);
  ASSERT_EQ(v.games[0].entries.size(), 1u);
  EXPECT_FALSE(v.games[0].entries[0].saved);
  EXPECT_NE(lab::DescribeVerification(v).find("entered 0961 as \"tester\" (the board did not take it)"), std::string::npos)
      << lab::DescribeVerification(v);
}
