// Merging the CSVs of a batch that ran in shards (on several machines) into the one CSV that
// a single run of the whole batch writes: the same rows in the same order.
#pragma once

#include <string>
#include <vector>

#include "lab/batch.h"
#include "lab/batch_stats.h"

namespace lab {

struct ShardFile {
  std::string name;  // for messages
  std::string text;
};

// The rows of all shards in game order. Fails, saying why, on a file that is not a batch CSV,
// a game found twice, games missing between 0 and the last, or rows of different batches
// (another policy, seed base or tick limit).
// The shards must also agree on what made them (their comment lines, but for the command
// line): the same program and version and the same options; *made (may be null) gets them.
bool MergeShards(const std::vector<ShardFile>& shards, std::vector<GameRow>* rows, std::string* error,
                 Provenance* made = nullptr);

// The fitness curve as CSV: a row per sampled tick, with the number of games at each mean
// fitness 0.0, 0.1, .. 8.0, after the comment lines of what made it. Shards' curves add up to
// the whole batch's.
std::string CurveCsv(const FitnessCurve& curve, const Provenance* made = nullptr);
bool ParseCurve(const std::string& text, FitnessCurve* curve, std::string* error);
// The sum of the shards' curves; they must sample the same ticks and hold `games` games in all.
bool MergeCurves(const std::vector<ShardFile>& curves, long games, FitnessCurve* curve, std::string* error);

}  // namespace lab
