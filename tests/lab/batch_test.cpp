// Batches: the same rows at any number of jobs, shards that merge into the whole, games
// whose emitted scripts replay to the same result, and the same again without drawing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/game_dlg.h"
#include "lab/batch.h"
#include "lab/merge.h"
#include "lab/runner.h"
#include "support/temp_dir.h"
#include "support/read_file.h"

namespace {

// The rows as the CSV text a batch would write, so that two lists compare in every column and a
// failure prints readable lines.
std::string Csv(const std::vector<lab::GameRow>& rows) {
  std::string out = lab::CsvHeader();
  for (const lab::GameRow& r : rows) lab::AppendCsvRow(out, r);
  return out;
}

// The common starting point, which each test changes where it needs to. The seed base 43200 is
// 12:00:00, so game k starts k seconds after noon.
lab::BatchOptions SmallBatch() {
  lab::BatchOptions o;
  o.games = 6;
  o.ticks = 300;
  o.seedBase = 43200;
  o.policy = "guide";
  o.jobs = 1;
  return o;
}

TEST(Batch, GivesTheSameRowsAndCurveAtOneAndAtThreeJobs) {
  lab::BatchOptions o = SmallBatch();
  o.fitness = true;
  const lab::BatchResult one = lab::RunBatch(o);
  o.jobs = 3;
  std::vector<lab::GameRow> streamed;
  // Set only after the first batch has run, so streamed holds the rows of the three-job batch
  // alone.
  o.onRow = [&](const lab::GameRow& r) { streamed.push_back(r); };
  const lab::BatchResult three = lab::RunBatch(o);
  ASSERT_TRUE(one.ok) << one.error;
  ASSERT_TRUE(three.ok) << three.error;
  ASSERT_EQ(one.rows.size(), 6u);
  EXPECT_EQ(Csv(one.rows), Csv(three.rows));
  EXPECT_EQ(one.fitness.games, three.fitness.games);
  EXPECT_EQ(Csv(streamed), Csv(three.rows));  // handed out in game order as they finish
  for (size_t k = 0; k < one.rows.size(); ++k) {
    EXPECT_EQ(one.rows[k].game, static_cast<long>(k));
    // The seed follows from the game's index, not from the job that played it.
    EXPECT_EQ(one.rows[k].seed, 43200 + static_cast<long>(k));
  }
  // Every game is in every point of the curve.
  for (const auto& point : one.fitness.games) {
    // A game adds one to a single fitness sum at each point, so a game dropped from the curve once
    // it was over would leave the later points short of 6.
    long games = 0;
    for (std::uint32_t n : point) games += n;
    EXPECT_EQ(games, 6);
  }
}

TEST(Batch, ShardsMergeIntoTheWholeBatch) {
  lab::BatchOptions o = SmallBatch();
  o.games = 7;  // slices of 2, 2 and 3 games
  o.jobs = 2;
  o.fitness = true;
  const lab::BatchResult whole = lab::RunBatch(o);
  ASSERT_TRUE(whole.ok) << whole.error;
  std::vector<lab::ShardFile> shards, curves;
  for (int k = 3; k >= 1; --k) {  // given out of order
    o.shard = k;
    o.shards = 3;
    const lab::BatchResult part = lab::RunBatch(o);
    ASSERT_TRUE(part.ok) << part.error;
    // What a shard's file holds: its header and rows, then a line saying that this is shard k of
    // 3, that the whole batch has 7 games, and how many rows are here.
    shards.push_back({"shard" + std::to_string(k),
                      Csv(part.rows) + lab::ShardLine({k, 3, 7, static_cast<long>(part.rows.size())})});
    curves.push_back({"curve" + std::to_string(k), lab::CurveCsv(part.fitness)});
  }
  std::vector<lab::GameRow> merged;
  std::string error;
  ASSERT_TRUE(lab::MergeShards(shards, &merged, &error)) << error;
  // The shards went in as 3, 2, 1, so equal text also means that the merge sorted the rows by
  // game.
  EXPECT_EQ(Csv(merged), Csv(whole.rows));
  EXPECT_EQ(lab::FormatSummary(lab::Summarize(merged)), lab::FormatSummary(lab::Summarize(whole.rows)));
  lab::FitnessCurve curve;
  ASSERT_TRUE(lab::MergeCurves(curves, 7, &curve, &error)) << error;
  EXPECT_EQ(lab::CurveCsv(curve), lab::CurveCsv(whole.fitness));
}

// Each slice must begin where the one before ended, and the last must end at the number of games.
// Together these rule out both gaps and overlaps.
TEST(Batch, ShardsAreDisjointSlicesCoveringEveryGame) {
  // Where there are fewer games than shards, as with 1 game in 15, some slices are empty, so first
  // may equal end.
  for (long games : {1L, 2L, 7L, 100L, 86401L}) {
    for (int n : {1, 2, 3, 15}) {
      SCOPED_TRACE(std::to_string(games) + " games in " + std::to_string(n));
      long next = 0;
      for (int k = 1; k <= n; ++k) {
        long first = 0, end = 0;
        lab::ShardRange(games, k, n, &first, &end);
        EXPECT_EQ(first, next);
        EXPECT_GE(end, first);
        // Slices stay even: 7 games in 3 shards may put at most 7 / 3 + 1 = 3 in one.
        EXPECT_LE(end - first, games / n + 1);
        next = end;
      }
      EXPECT_EQ(next, games);
    }
  }
}

// The seed is the base plus the game index, modulo the 86400 seconds of a day: 90000 + 0 leaves
// 3600, which is 01:00:00.
TEST(Batch, SeedsAreSecondsOfTheDayFromTheBase) {
  struct Row {
    long base, game, seed;
    const char* clock;
  } rows[] = {
      {0, 0, 0, "00:00:00"},
      {43200, 5, 43205, "12:00:05"},
      {86399, 1, 0, "00:00:00"},       // the day wraps: only 86400 worlds
      {90000, 0, 3600, "01:00:00"},
      {0, 86400 + 7, 7, "00:00:07"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.base) + " + " + std::to_string(r.game));
    EXPECT_EQ(lab::GameSeed(r.base, r.game), r.seed);
    EXPECT_EQ(lab::ClockText(r.seed), r.clock);
  }
}

// The tally of a replayed script, counted by the same rules as the batch.
lab::GameRow Replay(const std::string& scriptText, const std::string& tracePath) {
  lab::Script script;
  std::string error;
  EXPECT_TRUE(lab::ParseScript(scriptText, &script, &error)) << error;
  lab::GameTally tally;
  lab::RunOptions run;
  run.tracePath = tracePath;
  // The two callbacks enclose each tick and share one tally, as its count is the difference
  // between the world before and after. The tally is held by reference and must outlive the
  // RunScript call.
  run.beforeTick = [&](long, const CGameDlg& dlg) { tally.beforeTick(dlg); };
  run.onTick = [&](long, const CGameDlg& dlg) { tally.afterTick(dlg); };
  const lab::RunResult r = lab::RunScript(script, run);
  EXPECT_TRUE(r.ok) << r.error;
  // game, seed, policy and clicks are not filled in here, because the script's run does not tell
  // them; the caller copies them in before it compares rows.
  lab::GameRow row;
  row.cleared = r.cleared;
  row.count = r.count;
  row.ticks = r.ticks;
  row.meals = tally.meals;
  row.scrambleMeals = tally.scrambleMeals;
  row.divisions = tally.divisions;
  row.matings = tally.matings;
  return row;
}

TEST(Batch, AnEmittedScriptReplaysToTheSameRowAndTrace) {
  TempDir dir;
  for (const char* policy : {"scramble", "random"}) {
    SCOPED_TRACE(policy);
    lab::BatchOptions o = SmallBatch();
    o.policy = policy;
    o.policyOptions.rate = 0.5;
    o.ticks = 400;
    // The trace is asked for the same game that PlayGame plays below; it is compared with the
    // replay's at the end.
    o.traceGame = 4;
    o.traceFile = (dir.path() / "batch.jsonl").string();
    std::vector<lab::Command> commands;
    std::string error;
    const lab::GameRow played = lab::PlayGame(4, o, &commands, nullptr, &error);
    ASSERT_TRUE(error.empty()) << error;
    // Without a meal the tallies would agree at zero and the comparison would show little.
    ASSERT_GT(played.meals, 0);

    const std::string script = lab::FormatScript(commands);
    // Game 4 on the base of 43200 has seed 43204, hence four seconds past noon.
    EXPECT_EQ(script.rfind("clock 12:00:04\nstart\n", 0), 0u) << script.substr(0, 40);
    lab::GameRow replayed = Replay(script, (dir.path() / "replay.jsonl").string());
    // These four only say which game it was and how it was played. With them copied, the equality
    // below rests on the results: cleared, count, ticks, meals, divisions and matings.
    replayed.game = played.game;
    replayed.seed = played.seed;
    replayed.policy = played.policy;
    replayed.clicks = played.clicks;
    EXPECT_EQ(replayed, played);
    const std::string trace = Slurp(dir.path() / "batch.jsonl");
    EXPECT_FALSE(trace.empty());
    EXPECT_EQ(trace, Slurp(dir.path() / "replay.jsonl"));
  }
}

TEST(Batch, WritesEveryGamesScriptIntoTheEmitDirectory) {
  TempDir dir;
  lab::BatchOptions o = SmallBatch();
  o.games = 3;
  o.ticks = 50;
  o.jobs = 2;
  // Nothing here makes this directory, so the batch has to do it.
  o.emitDir = (dir.path() / "scripts").string();
  const lab::BatchResult r = lab::RunBatch(o);
  ASSERT_TRUE(r.ok) << r.error;
  for (const char* name : {"game-000000.txt", "game-000001.txt", "game-000002.txt"}) {
    SCOPED_TRACE(name);
    const std::string text = Slurp(dir.path() / "scripts" / name);
    lab::Script script;
    std::string error;
    EXPECT_TRUE(lab::ParseScript(text, &script, &error)) << error;
    // The line breaks on both sides ask for a whole line, with another line before it.
    EXPECT_NE(text.find("\nstart\n"), std::string::npos);
  }
}

TEST(Batch, StopsAtTheFirstScriptItCannotWrite) {
  TempDir dir;
  // A plain file now has the name that the paths below use as a directory, so nothing can be
  // opened or made under it. The name is relative and must land in dir, so the test relies on
  // TempDir being the current directory.
  std::ofstream("scripts") << "a file, not a directory";
  lab::BatchOptions o = SmallBatch();
  o.games = 20;
  o.ticks = 10;
  o.jobs = 2;
  o.emitGame = 3;
  o.emitFile = (dir.path() / "scripts" / "game.txt").string();
  long rows = 0;
  o.onRow = [&](const lab::GameRow&) { ++rows; };
  const lab::BatchResult r = lab::RunBatch(o);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error.rfind("cannot write " + o.emitFile + ": ", 0), 0u) << r.error;
  // Rows are handed out in game order, so games 0, 1 and 2 arrive. With two jobs a later game may
  // already have been played, but its row must not be handed out.
  EXPECT_EQ(rows, 3);  // the games before it; none from it on
  // -1 turns the single script off, so the second run fails on the directory and not on the same
  // file again.
  o.emitGame = -1;
  o.emitDir = (dir.path() / "scripts").string();
  EXPECT_EQ(lab::RunBatch(o).error.rfind("cannot make the directory", 0), 0u);
}

// Ticks that follow each other are added up: commands 2 and 3 become "tick 2". The click between
// them and the last tick keeps that one apart, since folding across it would move the click in
// time.
TEST(Batch, ScriptsFoldRunsOfTicks) {
  std::vector<lab::Command> c(6);
  c[0].kind = lab::Command::Kind::Clock;
  c[0].a = 9;
  c[0].b = 5;
  c[0].c = 7;
  c[1].kind = lab::Command::Kind::Start;
  c[2].kind = c[3].kind = c[5].kind = lab::Command::Kind::Tick;
  c[2].a = c[3].a = c[5].a = 1;
  c[4].kind = lab::Command::Kind::Right;
  c[4].a = 40;
  c[4].b = -3;
  EXPECT_EQ(lab::FormatScript(c), "clock 09:05:07\nstart\ntick 2\nright 40 -3\ntick 1\n");
}

TEST(Batch, StopsAtTheTickLimitAndTheCurveKeepsTheLastWorld) {
  lab::BatchOptions o = SmallBatch();
  o.ticks = 120;
  o.policy = "none";
  std::vector<int> sums;
  std::string error;
  const lab::GameRow row = lab::PlayGame(0, o, nullptr, &sums, &error);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_EQ(row.ticks, 120);
  EXPECT_EQ(row.count, 120);
  EXPECT_FALSE(row.cleared);
  // One sum for the world before the first tick and one after each of the 120 ticks.
  ASSERT_EQ(sums.size(), 121u);
  // A new world's genomes are all below fitness 4, and nothing divides without food.
  for (int s : sums) EXPECT_LT(s, 40);
}

// ---- without drawing (--draw none): the same games, every policy, with clears ----

TEST(UndrawnBatch, GivesTheDrawnBatchsRowsCurveAndTraceForEveryPolicy) {
  TempDir dir;
  struct Case {
    const char* policy;
    long seedBase;  // game 3 of guide and scramble clears early from these
    bool clears;
  } cases[] = {
      {"none", 100, false}, {"random", 7000, false}, {"guide", 296, true}, {"scramble", 484, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.policy);
    lab::BatchOptions o = SmallBatch();
    o.ticks = 800;
    o.seedBase = c.seedBase;
    o.policy = c.policy;
    o.policyOptions.rate = 0.5;
    o.fitness = true;
    o.traceGame = 3;
    o.traceFile = (dir.path() / "drawn.jsonl").string();
    const lab::BatchResult drawn = lab::RunBatch(o);
    // Both the drawing and the number of jobs change for the second batch, so the rows, the curve
    // and the trace may depend on neither.
    o.draw = false;
    o.jobs = 3;
    o.traceFile = (dir.path() / "undrawn.jsonl").string();
    const lab::BatchResult undrawn = lab::RunBatch(o);
    ASSERT_TRUE(drawn.ok) << drawn.error;
    ASSERT_TRUE(undrawn.ok) << undrawn.error;
    EXPECT_EQ(Csv(undrawn.rows), Csv(drawn.rows));
    EXPECT_EQ(undrawn.fitness.games, drawn.fitness.games);
    const std::string trace = Slurp(dir.path() / "drawn.jsonl");
    // Two empty traces would also be equal, so the drawn one must first hold something.
    EXPECT_FALSE(trace.empty());
    EXPECT_EQ(Slurp(dir.path() / "undrawn.jsonl"), trace);
    // Checks the table itself: guide and scramble have to reach a clear in game 3, or the
    // comparison would no longer cover how a cleared game ends.
    EXPECT_EQ(drawn.rows[3].cleared, c.clears);
  }
}

TEST(UndrawnBatch, ShardsGiveTheWholeBatchsRows) {
  lab::BatchOptions o = SmallBatch();
  o.games = 7;
  o.ticks = 600;
  o.seedBase = 296;
  o.jobs = 2;
  const lab::BatchResult whole = lab::RunBatch(o);
  ASSERT_TRUE(whole.ok) << whole.error;
  // The whole batch above was drawn and the shards are not, so this compares both the slicing and
  // the drawing.
  o.draw = false;
  std::vector<lab::GameRow> joined;
  // The shards run in ascending order, so their rows can simply be joined and are already in game
  // order. The number of jobs changes along with the shard.
  for (int k = 1; k <= 3; ++k) {
    o.shard = k;
    o.shards = 3;
    o.jobs = k;
    const lab::BatchResult part = lab::RunBatch(o);
    ASSERT_TRUE(part.ok) << part.error;
    joined.insert(joined.end(), part.rows.begin(), part.rows.end());
  }
  EXPECT_EQ(Csv(joined), Csv(whole.rows));
}

TEST(UndrawnRun, RefusesACommandThatNeedsTheDrawing) {
  lab::Script script;
  std::string error;
  ASSERT_TRUE(lab::ParseScript("clock 12:00:00\nstart\ntick 5\nscore\ntick 5\n", &script, &error)) << error;
  lab::RunOptions options;
  options.draw = false;
  const lab::RunResult r = lab::RunScript(script, options);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "line 4: this command needs the drawing");
  EXPECT_EQ(r.ticks, 5);
}

}  // namespace
