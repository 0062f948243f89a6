// How many creatures stand at each fitness, a row a tick: what the lab writes with
// `run --fitness` and what the page's chart draws and downloads, in the same CSV, so the two
// agree by a test. The mean is the fitness sum over ten, which is exact to one decimal.
#pragma once

#include <array>
#include <string>

#include "sim/params.h"

class CGameDlg;

namespace replay {

using FitnessCounts = std::array<int, kMaxFitness + 1>;  // [fitness] = creatures at it

struct FitnessRow {
  long tick = 0;   // since the game's Start; 0 is the world Start made
  int count = 0;   // the game's count, which stands still once it is cleared
  bool cleared = false;
  FitnessCounts creatures{};
};

FitnessRow ReadFitnessRow(long tick, const CGameDlg& dlg);

// "tick,count,cleared,fitness_0,..,fitness_8,mean_fitness" and its newline.
std::string FitnessCsvHeader();
// One row with its newline; the mean as "4.3".
std::string FitnessCsvLine(const FitnessRow& row);

}  // namespace replay
