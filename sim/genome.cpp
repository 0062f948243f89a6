// Genome arithmetic: the 0..9 draw, fitness, random genomes and the repair of newborns.
// Gene 3b + k weighs choice k (0 right, 1 straight on, 2 left) for bearing b; the ideal
// choice is the shortest turn toward the food, right for the tie at bearing 4.
#include "app/game_dlg.h"
#include "sim/random.h"

namespace {

// Per bearing: the ideal gene I and the two others, P the one with the lower index.
struct Triple {
  int ideal;
  int p;
  int q;
};
constexpr Triple kTriples[kBearings] = {
    {1, 0, 2},    {3, 4, 5},    {6, 7, 8},    {9, 10, 11},
    {12, 13, 14}, {17, 15, 16}, {20, 18, 19}, {23, 21, 22},
};

}  // namespace

int CGameDlg::Rand10() {
  // The first k with r < 3277 (k + 1), which is r / 3277 over the whole range 0..32767.
  return sim::rand(m_random) / 3277;
}

int CGameDlg::Fitness(int creature) {
  const double* g = m_genes[creature];
  int fitness = 0;
  for (const Triple& t : kTriples) {
    if (g[t.ideal] > g[t.p] && g[t.ideal] > g[t.q]) ++fitness;
  }
  return fitness;
}

void CGameDlg::RandomizeGenome(int creature) {
  double* g = m_genes[creature];
  // A fresh genome must start poor, so one of fitness 4 or more is thrown away whole.
  do {
    double sum = 0.0;
    for (int k = 0; k < kGenes; ++k) {
      const int v = Rand10() + 1;
      g[k] = v;
      sum += v;
    }
    for (int k = 0; k < kGenes; ++k) g[k] /= sum;
  } while (Fitness(creature) >= 4);
}

void CGameDlg::RandomizeAllGenomes() {
  for (int c = 0; c < kCreatures; ++c) RandomizeGenome(c);
}

void CGameDlg::RepairGenome(int creature, int n) {
  double* g = m_genes[creature];
  int repairs = 0;
  for (const Triple& t : kTriples) {
    if (g[t.ideal] > g[t.p] && g[t.ideal] > g[t.q]) continue;
    // The ideal gene trades places with the strongest rival and tops it by 0.1; between two
    // equal rivals the higher-indexed one is traded.
    const int m = g[t.p] > g[t.q] ? t.p : t.q;
    const double old = g[t.ideal];
    g[t.ideal] = g[m] + 0.1;
    g[m] = old;
    if (++repairs == n) return;
  }
}
