// Merging the CSVs of a batch that ran in shards (on several machines) into the one CSV that
// a single run of the whole batch writes: the same rows in the same order.
#pragma once

#include <string>
#include <vector>

#include "lab/batch_stats.h"

namespace lab {

struct ShardFile {
  std::string name;  // for messages
  std::string text;
};

// The rows of all shards in game order. Fails, saying why, on a file that is not a batch CSV,
// a game found twice, games missing between 0 and the last, or rows of different batches
// (another policy, seed base or tick limit).
bool MergeShards(const std::vector<ShardFile>& shards, std::vector<GameRow>* rows, std::string* error);

}  // namespace lab
