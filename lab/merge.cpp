#include "lab/merge.h"

#include <algorithm>

#include "lab/batch.h"

namespace lab {

namespace {

// The seed base a row was played with: seed = (base + game) mod 86400.
long BaseOf(const GameRow& r) {
  long b = (r.seed - r.game % kSecondsPerDay) % kSecondsPerDay;
  return b < 0 ? b + kSecondsPerDay : b;
}

}  // namespace

bool MergeShards(const std::vector<ShardFile>& shards, std::vector<GameRow>* rows, std::string* error) {
  struct Sourced {
    GameRow row;
    size_t file;
  };
  std::vector<Sourced> all;
  for (size_t f = 0; f < shards.size(); ++f) {
    std::vector<GameRow> part;
    std::string why;
    if (!ParseCsv(shards[f].text, &part, &why)) {
      *error = shards[f].name + ": " + why;
      return false;
    }
    for (const GameRow& r : part) all.push_back({r, f});
  }
  std::stable_sort(all.begin(), all.end(), [](const Sourced& a, const Sourced& b) { return a.row.game < b.row.game; });

  // Games that were not cleared ran to the batch's tick limit, so all of them ran as long.
  const Sourced* unfinished = nullptr;
  rows->clear();
  for (size_t k = 0; k < all.size(); ++k) {
    const Sourced& s = all[k];
    if (k > 0 && all[k - 1].row.game == s.row.game) {
      *error = "game " + std::to_string(s.row.game) + " is in " + shards[all[k - 1].file].name + " and in " +
               shards[s.file].name + " (a shard given twice?)";
      return false;
    }
    const long expected = static_cast<long>(k);
    if (s.row.game != expected) {
      *error = "games " + std::to_string(expected) + ".." + std::to_string(s.row.game - 1) +
               " are missing (a shard not given?)";
      return false;
    }
    if (s.row.policy != all[0].row.policy || BaseOf(s.row) != BaseOf(all[0].row)) {
      *error = shards[s.file].name + " is from another batch than " + shards[all[0].file].name +
               " (another --policy or --seed)";
      return false;
    }
    if (!s.row.cleared) {
      if (!unfinished) unfinished = &s;
      if (s.row.ticks != unfinished->row.ticks) {
        *error = shards[s.file].name + " is from another batch than " + shards[unfinished->file].name +
                 " (another --ticks)";
        return false;
      }
    }
    rows->push_back(s.row);
  }
  return true;
}

}  // namespace lab
