// Helpers for the simulation tests: a test-side generator with the game's formula, the seed
// that makes a chosen first draw, and a world laid out by hand.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "app/game_dlg.h"
#include "sim/random.h"

namespace simtest {

// The classic generator, written out again so that expected values do not come from sim/.
struct Lcg {
  std::uint32_t state;
  explicit Lcg(std::uint32_t seed) : state(seed) {}
  int Next() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFFu);
  }
  // 0..9 by thresholds, as the game defines it: the first k with r < 3277 (k + 1).
  int Next10() {
    const int r = Next();
    for (int k = 0; k < 9; ++k) {
      if (r < 3277 * (k + 1)) return k;
    }
    return 9;
  }
};

// A seed whose first rand() is r (0..32767): the state after one step must be r << 16, so
// the seed is that state stepped back through the inverse of the multiplier.
inline std::uint32_t SeedForFirstDraw(int r) {
  const std::uint32_t a = 214013u;
  std::uint32_t inverse = a;  // Newton's iteration doubles the correct low bits each round
  for (int i = 0; i < 5; ++i) inverse *= 2u - a * inverse;
  const std::uint32_t after = static_cast<std::uint32_t>(r) << 16;
  return (after - 2531011u) * inverse;
}

// The first seed from `from` on whose first ten Rand10 draws satisfy `want`.
template <typename Pred>
std::uint32_t FindSeed(Pred want, std::uint32_t from = 1) {
  for (std::uint32_t seed = from;; ++seed) {
    if (want(Lcg(seed))) return seed;
  }
}

// Creatures far apart on a grid, none ready to mate, no meals, frailty 1, no food anywhere.
inline void LayOut(CGameDlg& dlg) {
  for (int i = 0; i < kCreatures; ++i) {
    dlg.m_x[i] = 20.0 + 50.0 * (i % 5);
    dlg.m_y[i] = 40.0 + 120.0 * (i / 5);
    dlg.m_dir[i] = 0;
    dlg.m_meals[i] = 0;
    dlg.m_fed[i] = 1;
    dlg.m_frailty[i] = 1.0;
    dlg.m_cooldown[i] = kMateCooldown;
    for (int g = 0; g < kGenes; ++g) dlg.m_genes[i][g] = 1.0 / kGenes;
  }
  for (int j = 0; j < kFoodSlots; ++j) {
    dlg.m_foodX[j] = kFreeSlotPos;
    dlg.m_foodY[j] = kFreeSlotPos;
    dlg.m_foodKind[j] = 0;
  }
  dlg.m_mateA = -1;
  dlg.m_mateB = -1;
}

inline void SetTriple(CGameDlg& dlg, int creature, int bearing, double right, double straight,
                      double left) {
  dlg.m_genes[creature][3 * bearing] = right;
  dlg.m_genes[creature][3 * bearing + 1] = straight;
  dlg.m_genes[creature][3 * bearing + 2] = left;
}

// A genome whose every bearing has the ideal gene strictly largest: fitness 8.
inline void SetIdeal(CGameDlg& dlg, int creature) {
  for (int b = 0; b < kBearings; ++b) {
    const int ideal = b == 0 ? 1 : (b <= 4 ? 0 : 2);
    for (int k = 0; k < 3; ++k) dlg.m_genes[creature][3 * b + k] = k == ideal ? 0.08 : 0.02;
  }
}

inline double GeneSum(const CGameDlg& dlg, int creature) {
  double sum = 0.0;
  for (int g = 0; g < kGenes; ++g) sum += dlg.m_genes[creature][g];
  return sum;
}

}  // namespace simtest
