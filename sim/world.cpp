// The world of a new game, built from the random sequence in a fixed order: genomes, then
// frailties, then start positions. The same seed therefore gives the same world.
#include "app/game_dlg.h"
#include "sim/random.h"

namespace {

// rand() / 100 is 0..327; positions 21..279 keep a newborn world away from the wrapping edges.
double DrawStartCoordinate() {
  int v;
  do {
    v = sim::rand() / 100;
  } while (v < 21 || v > 279);
  return static_cast<double>(v);
}

}  // namespace

void CGameDlg::NewWorld() {
  RandomizeAllGenomes();
  for (int c = 0; c < kCreatures; ++c) {
    m_meals[c] = 0;
    m_dir[c] = 0;
    m_frailty[c] = Rand10() + 1;
    m_cooldown[c] = kMateCooldown;
    m_fed[c] = 1;
  }
  // x then y of each creature in turn: the draws alternate creature by creature.
  for (int c = 0; c < kCreatures; ++c) {
    m_x[c] = DrawStartCoordinate();
    m_y[c] = DrawStartCoordinate();
  }
  for (int s = 0; s < kFoodSlots; ++s) {
    m_foodX[s] = kFreeSlotPos;
    m_foodY[s] = kFreeSlotPos;
  }
  m_count = 0;
  m_cleared = FALSE;
  ForgetPanels();  // a new game draws its panels afresh, whatever they showed before
}
