// Batch experiments: many independent games, each the real game on its own thread's headless
// backend, fed by a built-in policy until it is cleared or a tick limit passes. Game k of a
// batch starts at second (base + k) mod 86400 of the virtual day, since the game seeds from
// the time of day: a batch is reproducible, and there are only 86400 distinct worlds.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lab/batch_stats.h"
#include "lab/policy.h"
#include "script/script.h"

namespace lab {

constexpr long kSecondsPerDay = 86400;
constexpr long kDefaultTicks = 9998;  // the count stops there
constexpr int kFitnessSums = kCreatures * kMaxFitness + 1;  // a world's fitness sum is 0..80

struct BatchOptions {
  long games = 100;
  long seedBase = 0;
  long ticks = kDefaultTicks;
  std::string policy = "guide";
  PolicyOptions policyOptions;
  bool draw = true;     // false: the simulation steps alone (--draw none), the same rows
  int jobs = 1;
  int shard = 1;       // this run plays slice `shard` (1-based) of `shards`
  int shards = 1;
  std::string emitDir;   // every game's script as DIR/game-NNNNNN.txt
  long emitGame = -1;    // or one game's script as emitFile
  std::string emitFile;
  long traceGame = -1;   // one game's per-tick trace
  std::string traceFile;
  bool fitness = false;  // gather the fitness curve for a plot
  // Called now and then from the calling thread while games run.
  std::function<void(long done, long total)> progress;
  // Called from the calling thread with each row in game order, as soon as that game and all
  // before it are done, so a long batch leaves its rows behind as it goes.
  std::function<void(const GameRow& row)> onRow;
};

// Fitness over ticks, across games: for sampled tick t = i * stride (i = 0 is the new world),
// how many games had each fitness sum over their ten creatures. A game that stopped early
// counts with its last world, so a cleared game stays at 80. Counts add up exactly, in any
// order, so shards and threads combine to the same curve.
struct FitnessCurve {
  long stride = 1;
  std::vector<std::array<std::uint32_t, kFitnessSums>> games;  // [i][sum]
  void add(const FitnessCurve& other);
};

struct BatchResult {
  bool ok = true;
  std::string error;
  long first = 0;  // game index of rows[0]
  std::vector<GameRow> rows;
  FitnessCurve fitness;
};

// Second of the day game k starts at.
long GameSeed(long seedBase, long game);
// Games [first, end) of slice k (1-based) of n of a batch of `games`.
void ShardRange(long games, int k, int n, long* first, long* end);
// The sampling stride of the fitness curve for a tick limit: at most about 4000 points.
long FitnessStride(long ticks);

// Script text of commands: consecutive "tick 1" are folded into one "tick N".
std::string FormatScript(const std::vector<Command>& commands);

// Plays game k with the batch's policy. `script` (may be null) receives every command it ran;
// `fitnessSums` (may be null) the fitness sum at each sampled tick, up to its last.
GameRow PlayGame(long game, const BatchOptions& options, std::vector<Command>* script,
                 std::vector<int>* fitnessSums, std::string* error);

// Plays this shard's games on options.jobs threads. Rows come in game order, the same at any
// number of jobs.
BatchResult RunBatch(const BatchOptions& options);

}  // namespace lab
