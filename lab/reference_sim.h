// The game's rules once more, written for speed alone: plain arrays, its own generator, no
// window and no drawing. The benchmark measures the game's own steps against it, and a test
// holds it to the same world bit for bit, so neither can drift without the other noticing.
#pragma once

#include <cstdint>

namespace lab {

struct ReferenceWorld {
  static constexpr int kCreatures = 10;
  static constexpr int kSlots = 20;
  static constexpr int kGenes = 24;
  // Ideal gene and its two rivals (lower index first) for each bearing.
  static constexpr int kIdeal[8] = {1, 3, 6, 9, 12, 17, 20, 23};
  static constexpr int kRivalP[8] = {0, 4, 7, 10, 13, 15, 18, 21};
  static constexpr int kRivalQ[8] = {2, 5, 8, 11, 14, 16, 19, 22};

  double genes[kCreatures][kGenes];
  int dir[kCreatures];
  int bearing[kCreatures];
  double x[kCreatures];
  double y[kCreatures];
  int target[kCreatures];
  int meals[kCreatures];
  int fed[kCreatures];
  double frailty[kCreatures];
  int cooldown[kCreatures];
  int mateA = -1;
  int mateB = -1;
  double foodX[kSlots];
  double foodY[kSlots];
  int foodKind[kSlots];
  std::uint32_t rng = 1;

  // Seeds the generator and builds the world of a new game.
  void NewWorld(std::uint32_t seed);
  // A click of the main dialog at client pixel (cx, cy): button 1 plain food inside the
  // field's bounds, button 3 scramble food anywhere; both into the lowest free slot.
  void Click(int cx, int cy, int button);
  // The simulation steps of one tick, in the game's order, without the count.
  void Tick();

  int Fitness(int c) const;

 private:
  int Rand() {
    rng = rng * 214013u + 2531011u;
    return static_cast<int>((rng >> 16) & 0x7FFFu);
  }
  int Rand10() { return Rand() / 3277; }
  void RandomizeGenome(int c);
  void RepairGenome(int c, int n);
  int Replaced(int keepA, int keepB);
  void Move(int i);
};

}  // namespace lab
