// poterin-lab run end to end: scripts played on the real game, traces and screenshots.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <utility>

#include "app/game_dlg.h"
#include "framework/headless/headless.h"
#include "lab/runner.h"
#include "support/temp_dir.h"
#include "support/lab_command.h"
#include "support/read_file.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

const char* kFeeding =
    "clock 12:34:56\n"
    "start\n"
    "tick 5\n"
    "left 100 100\n"
    "left 200 150\n"
    "right 150 150\n"
    "tick 40\n";

}  // namespace

TEST(LabRun, SameScriptGivesTheSameTraceTickForTick) {
  TempDir dir;
  lab::RunOptions a, b;
  a.tracePath = "a.jsonl";
  b.tracePath = "b.jsonl";
  lab::RunResult ra = lab::RunScript(ParsedScript(kFeeding), a);
  lab::RunResult rb = lab::RunScript(ParsedScript(kFeeding), b);
  ASSERT_TRUE(ra.ok) << ra.error;
  ASSERT_TRUE(rb.ok) << rb.error;
  EXPECT_EQ(ra.ticks, 45);
  EXPECT_EQ(ra.count, 45);
  std::string ta = Slurp("a.jsonl");
  EXPECT_EQ(ta, Slurp("b.jsonl"));
  std::vector<std::string> lines = Lines(ta);
  ASSERT_EQ(lines.size(), 45u);
  EXPECT_EQ(lines[0].rfind("{\"tick\":1,\"count\":1,", 0), 0u);
  EXPECT_EQ(lines[44].rfind("{\"tick\":45,\"count\":45,", 0), 0u);
}

TEST(LabRun, ClicksBetweenTicksReachTheWorldAndTheClockSeedsStart) {
  TempDir dir;
  lab::RunOptions options;
  std::vector<std::pair<double, double>> food;
  int seenTicks = 0;
  options.onTick = [&](long tick, const CGameDlg& d) {
    ++seenTicks;
    if (tick == 5 || tick == 6) food.emplace_back(d.m_foodX[0], d.m_foodY[0]);
  };
  lab::RunResult r = lab::RunScript(ParsedScript(kFeeding), options);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(seenTicks, 45);
  ASSERT_EQ(food.size(), 2u);
  const std::pair<double, double> empty{1000.0, 1000.0};
  EXPECT_EQ(food[0], empty);  // the click comes after tick 5
  // The first click's food, at the field point under it (the field starts at 20, 20).
  EXPECT_EQ(food[1], std::make_pair(80.0, 80.0));

  // Another time of day is another world.
  std::string other = kFeeding;
  other.replace(other.find("12:34:56"), 8, "12:34:57");
  lab::RunOptions t1, t2;
  t1.tracePath = "t1.jsonl";
  t2.tracePath = "t2.jsonl";
  lab::RunScript(ParsedScript(kFeeding), t1);
  lab::RunScript(ParsedScript(other), t2);
  EXPECT_NE(Slurp("t1.jsonl"), Slurp("t2.jsonl"));
}

TEST(LabRun, TicksCountFromTheStartOfTheCurrentGame) {
  TempDir dir;
  lab::RunOptions options;
  options.tracePath = "t.jsonl";
  lab::RunResult r = lab::RunScript(ParsedScript("start\ntick 3\nstart\ntick 2\n"), options);
  ASSERT_TRUE(r.ok);
  // Start is disabled while a game runs, so the second press is ignored.
  EXPECT_EQ(r.ticks, 5);
  EXPECT_EQ(Lines(Slurp("t.jsonl")).size(), 5u);

  // Before Start no tick runs, however long the script waits.
  lab::RunResult idle = lab::RunScript(ParsedScript("tick 50\nleft 100 100\ntick 10\n"), lab::RunOptions{});
  EXPECT_EQ(idle.totalTicks, 0);
}

TEST(LabRun, ScreenshotsAreTakenAfterTheirTick) {
  TempDir dir;
  lab::RunOptions options;
  options.shots = {{3, "three.png"}, {45, "last.png"}, {99, "never.png"}};
  lab::RunResult r = lab::RunScript(ParsedScript(std::string(kFeeding) + "shot now.png\n"), options);
  ASSERT_TRUE(r.ok) << r.error;
  for (const char* f : {"three.png", "last.png", "now.png"}) {
    SCOPED_TRACE(f);
    fw::PixelImage img;
    ASSERT_TRUE(fw::headless::LoadPng(f, &img));
    EXPECT_GT(img.width, 500);
    EXPECT_GT(img.height, 500);
  }
  EXPECT_FALSE(std::ifstream("never.png").good());
  fw::PixelImage last, now;
  fw::headless::LoadPng("last.png", &last);
  fw::headless::LoadPng("now.png", &now);
  EXPECT_EQ(fw::headless::CountDifferences(last, now), 0);
}

TEST(LabRun, UnwritableOutputsAreReportedNotIgnored) {
  TempDir dir;
  lab::RunOptions trace;
  trace.tracePath = "no/such/dir/t.jsonl";
  lab::RunResult r = lab::RunScript(ParsedScript(kFeeding), trace);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("no/such/dir/t.jsonl"), std::string::npos);

  lab::RunResult s = lab::RunScript(ParsedScript("start\ntick 2\nshot no/such/dir/x.png\n"), lab::RunOptions{});
  EXPECT_FALSE(s.ok);
  EXPECT_NE(s.error.find("line 3"), std::string::npos);
}

TEST(LabRun, ScoreOpensTheBoardAndEntryFillsItAtTheClear) {
  TempDir dir;
  lab::RunOptions options;
  bool madeIdeal = false;
  options.onTick = [&](long tick, const CGameDlg& d) {
    if (tick == 10 && !madeIdeal) {
      // The quickest way to a clear: every creature ideal.
      auto& w = const_cast<CGameDlg&>(d);
      static const int kIdeal[8] = {1, 3, 6, 9, 12, 17, 20, 23};
      for (int c = 0; c < kCreatures; ++c) {
        for (int g = 0; g < kGenes; ++g) w.m_genes[c][g] = 0.01;
        for (int b : kIdeal) w.m_genes[c][b] = 0.1;
      }
      madeIdeal = true;
    }
  };
  lab::RunResult r = lab::RunScript(ParsedScript("start\ntick 4\nscore\ntick 2\nentry ぽてりん\ntick 20\n"), options);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.scoreDialogs, 2);
  EXPECT_TRUE(r.cleared);
  EXPECT_EQ(r.clearTick, 11);
  EXPECT_EQ(r.count, 11);
  EXPECT_EQ(r.ticks, 26);
  std::string board = Slurp("seiseki.sco");
  ASSERT_EQ(board.size(), 640u);
  // "0010" (the count less one), four stops, then the name in the file's code page.
  EXPECT_EQ(board.substr(0, 8), "0010....");
  EXPECT_EQ(board.substr(8, 8), "\x82\xdb\x82\xc4\x82\xe8\x82\xf1");
}

namespace {

// Every creature ideal after tick 10, so that the game clears at tick 11.
std::function<void(long, const CGameDlg&)> ClearAtEleven() {
  auto done = std::make_shared<bool>(false);
  return [done](long tick, const CGameDlg& d) {
    if (tick != 10 || *done) return;
    auto& w = const_cast<CGameDlg&>(d);
    static const int kIdeal[8] = {1, 3, 6, 9, 12, 17, 20, 23};
    for (int c = 0; c < kCreatures; ++c) {
      for (int g = 0; g < kGenes; ++g) w.m_genes[c][g] = 0.01;
      for (int b : kIdeal) w.m_genes[c][b] = 0.1;
    }
    *done = true;
  };
}

fw::PixelImage Png(const std::string& path) {
  fw::PixelImage img;
  EXPECT_TRUE(fw::headless::LoadPng(path, &img)) << path;
  return img;
}

}  // namespace

TEST(LabRun, AnEmptyNameIsEnteredAsANameIs) {
  TempDir dir;
  lab::RunOptions options;
  options.onTick = ClearAtEleven();
  lab::RunResult r = lab::RunScript(ParsedScript("start\nentry\ntick 20\n"), options);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.clearTick, 11);
  const std::string board = Slurp("seiseki.sco");
  ASSERT_EQ(board.size(), 640u);
  // Four digits, four stops, and the empty name as spaces.
  EXPECT_EQ(board.substr(0, 8), "0010....");
  EXPECT_EQ(board.substr(8, 23), std::string(23, ' '));
  EXPECT_TRUE(r.messages.empty());
}

TEST(LabRun, ShotsTakeAnyOpenWindow) {
  TempDir dir;
  lab::RunOptions options;
  options.onTick = ClearAtEleven();
  options.shots = {{0, "zero.png"},
                   {11, "clear.png", lab::ShotWindow::Score},  // the board the clear opened, inside tick 11
                   {11, "after.png"}};
  lab::RunResult r = lab::RunScript(ParsedScript("clock 12:00:00\n"
                                          "start\n"
                                          "shot started.png\n"
                                          "tick 2\n"
                                          "score\n"
                                          "shot board.png score\n"
                                          "shot behind.png\n"
                                          "tick 3\n"
                                          "about\n"
                                          "shot about.png about\n"
                                          "shot front.png front\n"
                                          "key escape\n"
                                          "tick 20\n"),
                                    options);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.missedShots.empty());
  const fw::PixelImage main = Png("behind.png"), board = Png("board.png"), about = Png("about.png");
  EXPECT_LT(board.width * board.height, main.width * main.height);
  EXPECT_LT(about.width * about.height, board.width * board.height);
  EXPECT_EQ(fw::headless::CountDifferences(about, Png("front.png")), 0);
  const fw::PixelImage clear = Png("clear.png");
  EXPECT_EQ(clear.width, board.width);
  EXPECT_EQ(clear.height, board.height);
  EXPECT_GT(fw::headless::CountDifferences(clear, board), 0);  // another count, another state
  EXPECT_EQ(Png("after.png").width, main.width);
  // Tick 0 is the world Start made, as a shot right after Start shows it.
  EXPECT_EQ(fw::headless::CountDifferences(Png("zero.png"), Png("started.png")), 0);
}

// Ticks restart at each Start: a shot names the game of the script it is meant for, or else
// goes to the first game that reaches its tick.
TEST(LabRun, ShotsNameATickOfAnyGameOfTheScript) {
  TempDir dir;
  lab::RunOptions options;
  options.onTick = ClearAtEleven();
  options.shots = {{11, "first.png"},
                   {0, "second-0.png", lab::ShotWindow::Main, 2},
                   {7, "second-7.png", lab::ShotWindow::Main, 2},
                   {12, "first-12.png", lab::ShotWindow::Main, 1},  // the first game is cleared at tick 11
                   {3, "third.png", lab::ShotWindow::Main, 3}};
  lab::RunResult r = lab::RunScript(ParsedScript("clock 12:00:00\nstart\nentry\ntick 11\nshot g1.png\n"
                                                 "clock 08:30:00\nstart\nleft 200 90\ntick 7\n"
                                                 "shot g2.png\n"),
                                    options);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.missedShots.size(), 2u);
  EXPECT_EQ(r.missedShots[0].path, "first-12.png");
  EXPECT_EQ(r.missedShots[1].path, "third.png");
  // Each shot is of its own game: game 2's tick 7 is what the script's shot after it saw.
  fw::PixelImage first, second, script, zero;
  ASSERT_TRUE(fw::headless::LoadPng("first.png", &first));
  ASSERT_TRUE(fw::headless::LoadPng("second-7.png", &second));
  ASSERT_TRUE(fw::headless::LoadPng("g2.png", &script));
  ASSERT_TRUE(fw::headless::LoadPng("second-0.png", &zero));
  EXPECT_EQ(fw::headless::CountDifferences(second, script), 0);
  EXPECT_GT(fw::headless::CountDifferences(first, second), 0);
  EXPECT_GT(fw::headless::CountDifferences(zero, second), 0);
}

TEST(LabRun, AShotOfAWindowThatIsNotOpenFailsTheRun) {
  TempDir dir;
  lab::RunResult r = lab::RunScript(ParsedScript("start\ntick 1\nshot x.png score\n"), lab::RunOptions{});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "line 3: the score dialog is not open: nothing written to x.png");
  lab::RunOptions options;
  options.shots = {{1, "y.png", lab::ShotWindow::About}};
  r = lab::RunScript(ParsedScript("start\ntick 3\n"), options);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "after tick 1 the About box is not open: nothing written to y.png");
  EXPECT_FALSE(std::ifstream("x.png").good());
  EXPECT_FALSE(std::ifstream("y.png").good());

  // Without a tick the dialog as the script leaves it is the one before the first tick; a
  // later tick that never comes is reported, not taken.
  options.shots = {{0, "idle.png"}, {5, "late.png"}};
  r = lab::RunScript(ParsedScript("clock 12:00:00\n"), options);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(std::ifstream("idle.png").good());
  ASSERT_EQ(r.missedShots.size(), 1u);
  EXPECT_EQ(r.missedShots[0].path, "late.png");
}

TEST(LabRun, EveryMessageBoxTheGameShowsIsReported) {
  TempDir dir;
  std::filesystem::create_directory("seiseki.sco");  // the board cannot be read or saved
  lab::RunOptions options;
  options.onTick = ClearAtEleven();
  lab::RunResult r = lab::RunScript(ParsedScript("start\ntick 2\nscore\nshot box.png message\ntick 1\nentry\ntick 20\n"), options);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_GE(r.messages.size(), 2u);  // the board of "score", the board and the save of the clear
  for (const std::string& m : r.messages) EXPECT_NE(m.find("seiseki.sco"), std::string::npos) << m;
  const fw::PixelImage box = Png("box.png");
  EXPECT_GT(box.width, 100);
  EXPECT_LT(box.width, 400);
}
