// `run --fitness`: a row a tick of how many creatures stand at each fitness, held to the tight
// model's own reading of the same genes, tick by tick, and to the clear the game reports.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_dlg.h"
#include "lab/reference_sim.h"
#include "lab/runner.h"
#include "replay/fitness_rows.h"
#include "support/lab_command.h"
#include "support/read_file.h"
#include "support/temp_dir.h"

namespace {

// Checks the per-tick fitness table by producing it twice. The command writes the CSV from a
// script, then the same script is run in-process with callbacks that rebuild each expected row
// from the dialog's genes through ReferenceWorld, and the two are compared line by line. This
// works only because a script gives the same game on every run. Further tests cover a second game
// in one script and the formatting of a single row from made-up counts.
const std::string kFullGame = POTERIN_SOURCE_DIR "/tests/lab/scripts/full_game.txt";

// Splits at every comma with no regard for quotes, which is enough for these plain numbers. The
// header stays in as row 0, so data rows start at index 1.
std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::istringstream cellsIn(line);
    for (std::string cell; std::getline(cellsIn, cell, ',');) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

// The tight model's fitness of every creature, from the dialog's genes.
std::string ModelLine(long tick, const CGameDlg& dlg) {
  lab::ReferenceWorld w;
  // The genes are copied as raw bytes, so both arrays must have the same element type and layout.
  std::memcpy(w.genes, dlg.m_genes, sizeof w.genes);
  // One counter for each fitness from 0 to 8.
  int at[9] = {};
  int sum = 0;
  for (int c = 0; c < lab::ReferenceWorld::kCreatures; ++c) {
    ++at[w.Fitness(c)];
    sum += w.Fitness(c);
  }
  std::string line = std::to_string(tick) + "," + std::to_string(dlg.m_count) + "," + (dlg.m_cleared ? "1" : "0");
  for (int n : at) line += "," + std::to_string(n);
  // The mean over ten creatures is written with whole numbers, so no rounding enters: a sum of 27
  // gives 27 / 10 = 2 and 27 % 10 = 7, "2.7".
  return line + "," + std::to_string(sum / 10) + "." + std::to_string(sum % 10);
}

TEST(FitnessCsv, EveryTickAgreesWithTheTightModelsFitnessOfTheSameGenes) {
  TempDir dir;
  const LabOutcome o = RunLab({"run", kFullGame, "--fitness", "f.csv"});
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string csv = Slurp("f.csv");
  std::istringstream lines(csv);
  std::string line;
  // Takes the header off the stream, so the comparison loop further down begins at the row of tick
  // 0.
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line + "\n", replay::FitnessCsvHeader());
  EXPECT_EQ(line, "tick,count,cleared,fitness_0,fitness_1,fitness_2,fitness_3,fitness_4,fitness_5,fitness_6,"
                  "fitness_7,fitness_8,mean_fitness");

  const lab::Script script = ParsedScript(Slurp(kFullGame));
  std::vector<std::string> expected;
  lab::RunOptions options;
  // The row of tick 0 is the world before anything has moved. onTick first reports after tick 1,
  // so the starting state has to be caught just before that tick.
  options.beforeTick = [&](long tick, const CGameDlg& dlg) {
    if (tick == 1) expected.push_back(ModelLine(0, dlg));
  };
  options.onTick = [&](long tick, const CGameDlg& dlg) { expected.push_back(ModelLine(tick, dlg)); };
  const lab::RunResult r = lab::RunScript(script, options);
  ASSERT_TRUE(r.cleared);
  // One row for each tick played, plus the row of tick 0.
  ASSERT_EQ(expected.size(), static_cast<size_t>(r.ticks + 1));
  size_t i = 0;
  for (; std::getline(lines, line); ++i) {
    // Stops before reading past the end if the CSV has too many rows; the check after the loop
    // catches too few.
    ASSERT_LT(i, expected.size());
    ASSERT_EQ(line, expected[i]) << "row of tick " << i;
  }
  EXPECT_EQ(i, expected.size());

  // The clear: the first row marked cleared has all ten at 8, and the count stands from there.
  const auto rows = CsvRows(csv);
  // The header is passed over as well, since its third cell is the word "cleared" and not "1".
  size_t clear = 0;
  while (clear < rows.size() && rows[clear][2] != "1") ++clear;
  ASSERT_LT(clear, rows.size());
  // Columns 0 to 2 are tick, count and cleared, so fitness_8 is column 3 + 8 = 11 and the mean is
  // column 12.
  EXPECT_EQ(rows[clear][11], "10");
  EXPECT_EQ(rows[clear][12], "8.0");
  EXPECT_EQ(std::stol(rows[clear][0]), r.clearTick);
  EXPECT_EQ(rows.back()[1], rows[clear][1]);
  // The tick before must still lack a creature at 8, so the clear is marked on the first tick it
  // holds and not later.
  EXPECT_NE(rows[clear - 1][11], "10");
}

TEST(FitnessCsv, ANewGameAfterAClearStartsAgainAtTickZeroAndDashIsStdout) {
  TempDir dir;
  // Start is enabled again by the clear alone (before it, it resumes a paused game).
  std::ofstream("two.txt") << Slurp(kFullGame) << "clock 13:00:00\nstart\ntick 2\n";
  const LabOutcome o = RunLab({"run", "two.txt", "--fitness", "-"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.err.find("ticks 2, count 2"), std::string::npos) << o.err;
  const auto rows = CsvRows(o.out);
  // The header, then ticks 0 to 1920 of the first game, then ticks 0 to 2 of the second: 1925
  // rows.
  ASSERT_EQ(rows.size(), 1u + 1921 + 3);
  for (size_t i = 1; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].size(), 13u);
    // Row 1921 is tick 1920 of the first game; row 1922 starts over at tick 0 because 1922 is
    // subtracted from there on.
    const long tick = i <= 1921 ? static_cast<long>(i) - 1 : static_cast<long>(i) - 1922;
    ASSERT_EQ(rows[i][0], std::to_string(tick)) << "row " << i;
  }
  const std::vector<std::string> second = {"0", "0", "0"};
  EXPECT_EQ(std::vector<std::string>(rows[1922].begin(), rows[1922].begin() + 3), second);
  EXPECT_EQ(rows[1921][2], "1");
  EXPECT_EQ(rows.back()[1], "2");
  // The new world is a poor one again.
  EXPECT_NE(rows[1922][11], "10");
}

TEST(FitnessCsv, TheMeanIsTheSumOverTenToOneDecimal) {
  struct Case {
    // The index is the fitness and the value is how many creatures have it; each case adds up to
    // ten creatures.
    replay::FitnessCounts creatures;
    const char* line;
  } cases[] = {
      {{10, 0, 0, 0, 0, 0, 0, 0, 0}, "7,5,0,10,0,0,0,0,0,0,0,0,0.0\n"},
      {{1, 9, 0, 0, 0, 0, 0, 0, 0}, "7,5,0,1,9,0,0,0,0,0,0,0,0.9\n"},
      {{0, 1, 2, 6, 1, 0, 0, 0, 0}, "7,5,0,0,1,2,6,1,0,0,0,0,2.7\n"},
      {{0, 0, 0, 0, 0, 0, 0, 1, 9}, "7,5,0,0,0,0,0,0,0,0,1,9,7.9\n"},
      {{0, 0, 0, 0, 0, 0, 0, 0, 10}, "7,5,0,0,0,0,0,0,0,0,0,10,8.0\n"},
  };
  for (const Case& c : cases) {
    // cleared is not set, and each expected line has 0 in that column. For the third case the mean
    // comes from 1x1 + 2x2 + 6x3 + 1x4 = 27, printed as 2.7.
    replay::FitnessRow row;
    row.tick = 7;
    row.count = 5;
    row.creatures = c.creatures;
    EXPECT_EQ(replay::FitnessCsvLine(row), c.line);
  }
}

}  // namespace
