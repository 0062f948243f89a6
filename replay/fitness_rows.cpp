/*
 * Counts the creatures at each fitness for one tick and writes that as CSV. ReadFitnessRow fills a
 * row from the dialog; the header and line functions must keep the same column order.
 */
#include "replay/fitness_rows.h"

#include <cstdio>

#include "app/game_dlg.h"

namespace replay {

FitnessRow ReadFitnessRow(long tick, const CGameDlg& dlg) {
  FitnessRow row;
  row.tick = tick;
  row.count = dlg.m_count;
  row.cleared = dlg.m_cleared != FALSE;
  // Fitness only reads the genome.
  CGameDlg& d = const_cast<CGameDlg&>(dlg);
  // The fitness is used as an index, so it must lie within 0 to kMaxFitness.
  for (int i = 0; i < kCreatures; ++i) ++row.creatures[static_cast<size_t>(d.Fitness(i))];
  return row;
}

std::string FitnessCsvHeader() {
  std::string h = "tick,count,cleared";
  for (int f = 0; f <= kMaxFitness; ++f) h += ",fitness_" + std::to_string(f);
  return h + ",mean_fitness\n";
}

std::string FitnessCsvLine(const FitnessRow& row) {
  std::string line = std::to_string(row.tick) + "," + std::to_string(row.count) + (row.cleared ? ",1" : ",0");
  int sum = 0;
  for (int f = 0; f <= kMaxFitness; ++f) {
    line += "," + std::to_string(row.creatures[static_cast<size_t>(f)]);
    sum += f * row.creatures[static_cast<size_t>(f)];
  }
  static_assert(kCreatures == 10, "the mean is written as tenths");
  char mean[16];
  // Seven creatures at 4 and three at 5 sum to 43, written "4.3".
  std::snprintf(mean, sizeof mean, ",%d.%d\n", sum / 10, sum % 10);
  return line + mean;
}

}  // namespace replay
