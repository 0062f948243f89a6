// One tick: targets, bearings and steering from the positions at the start of the tick, the
// ten moves, eating, division, the mating pair and its child, ageing. The draws of the
// generator come in exactly the game's order; that order is the whole of determinism.
#include "lab/reference_sim.h"

#include <cmath>

#include "framework/own_call.h"

namespace lab {

namespace {

// Eight points on a circle of radius 8 around the centre of the 16-pixel box, clockwise from the
// upper left, in the order of Move's directions: 8 - 8 * 0.71 = 2.32.
constexpr double kOffX[8] = {2.32, 8.0, 13.68, 16.0, 13.68, 8.0, 2.32, 0.0};
constexpr double kOffY[8] = {2.32, 0.0, 2.32, 8.0, 13.68, 16.0, 13.68, 8.0};

}  // namespace

// Counts, from 0 to 8, the ideal genes that beat both their rivals; a tie does not count.
int ReferenceWorld::Fitness(int c) const {
  const double* g = genes[c];
  int f = 0;
  for (int b = 0; b < 8; ++b) f += g[kIdeal[b]] > g[kRivalP[b]] && g[kIdeal[b]] > g[kRivalQ[b]];
  return f;
}

// Draws whole genomes, each scaled to a sum of 1, until one has a fitness below 4. The number of
// draws therefore varies.
void ReferenceWorld::RandomizeGenome(int c) {
  double* g = genes[c];
  do {
    double sum = 0.0;
    for (int k = 0; k < kGenes; ++k) {
      const int v = Rand10() + 1;
      g[k] = v;
      sum += v;
    }
    for (int k = 0; k < kGenes; ++k) g[k] /= sum;
  } while (Fitness(c) >= 4);
}

// Mends up to n failing entries in index order, without drawing. With the ideal gene at 0.02 and
// rivals at 0.05 and 0.03, the ideal becomes 0.15 and the stronger rival 0.02. Each repair adds
// 0.1 to the genome's sum, which is not scaled back here.
void ReferenceWorld::RepairGenome(int c, int n) {
  double* g = genes[c];
  for (int b = 0; b < 8 && n > 0; ++b) {
    const int i = kIdeal[b], p = kRivalP[b], q = kRivalQ[b];
    if (g[i] > g[p] && g[i] > g[q]) continue;
    const int m = g[p] > g[q] ? p : q;
    const double old = g[i];
    g[i] = g[m] + 0.1;
    g[m] = old;
    --n;
  }
}

void ReferenceWorld::NewWorld(std::uint32_t seed) {
  rng = seed;
  for (int c = 0; c < kCreatures; ++c) RandomizeGenome(c);
  // Merging these loops would hand the draws to other uses: all genomes come first, then each
  // frailty, then the positions.
  for (int c = 0; c < kCreatures; ++c) {
    meals[c] = 0;
    dir[c] = 0;
    frailty[c] = Rand10() + 1;
    cooldown[c] = 80;
    // Starts at 1 because Tick divides by it.
    fed[c] = 1;
  }
  for (int c = 0; c < kCreatures; ++c) {
    int v;
    do v = Rand() / 100; while (v < 21 || v > 279);
    x[c] = v;
    do v = Rand() / 100; while (v < 21 || v > 279);
    y[c] = v;
  }
  for (int s = 0; s < kSlots; ++s) {
    // 1000 marks a free slot; Click takes any x above 900 as free.
    foodX[s] = foodY[s] = 1000.0;
    foodKind[s] = 0;
  }
  for (int c = 0; c < kCreatures; ++c) target[c] = bearing[c] = 0;
  mateA = mateB = -1;
}

void ReferenceWorld::Click(int cx, int cy, int button) {
  // Button 1 counts only strictly inside the field, which gives field pixels 1 to 299 across and 1
  // to 294 down.
  if (button == 1 && !(cx > 20 && cx < 320 && cy > 20 && cy < 315)) return;
  // The first free slot takes the food; with none free the click has no effect.
  for (int s = 0; s < kSlots; ++s) {
    if (foodX[s] > 900.0) {
      foodX[s] = cx - 20;
      foodY[s] = cy - 20;
      foodKind[s] = button == 1 ? 0 : 1;
      return;
    }
  }
}

void ReferenceWorld::Move(int i) {
  int d = dir[i];
  // A random direction holds for this one step, as dir[i] is left alone. Values above 7 are drawn
  // again.
  if (Rand10() == 0) {
    do d = Rand10(); while (d > 7);
  }
  double& px = x[i];
  double& py = y[i];
  switch (d) {
    case 0:
      // At an edge only one coordinate wraps and the other stays put, x being tested first: from
      // (0.5, 0.5) the creature goes to (284, 0.5).
      if (px > 0.71 && py > 0.71) { px -= 0.71; py -= 0.71; }
      else if (px <= 0.71) px = 284.0;
      else py = 284.0;
      break;
    case 1:
      if (py > 1.0) py -= 1.0; else py = 284.0;
      break;
    case 2:
      if (px < 283.29 && py > 0.71) { px += 0.71; py -= 0.71; }
      else if (px >= 283.29) px = 0.0;
      else py = 284.0;
      break;
    case 3:
      if (px < 283.0) px += 1.0; else px = 0.0;
      break;
    case 4:
      if (px < 283.29 && py < 283.29) { px += 0.71; py += 0.71; }
      else if (px >= 283.29) px = 0.0;
      else py = 0.0;
      break;
    case 5:
      if (py < 283.0) py += 1.0; else py = 0.0;
      break;
    case 6:
      if (px > 0.71 && py < 283.29) { px -= 0.71; py += 0.71; }
      else if (px <= 0.71) px = 284.0;
      else py = 0.0;
      break;
    default:
      if (px > 1.0) px -= 1.0; else px = 284.0;
      break;
  }
}

// Picks the creature with the highest frailty, the lowest index on a tie. A parent to be kept is
// halved and the search repeated: a parent at 12 drops to 6, so another at 7 is picked. The
// halving stays in force afterwards.
int ReferenceWorld::Replaced(int keepA, int keepB) {
  for (;;) {
    double high = 0.0;
    int r = 0;
    for (int k = 0; k < kCreatures; ++k) {
      if (frailty[k] > high) {
        high = frailty[k];
        r = k;
      }
    }
    if (r != keepA && r != keepB) return r;
    frailty[r] /= 2.0;
  }
}

// A call of its own, as the game's tick is in the bench (framework/own_call.h).
FW_OWN_CALL void ReferenceWorld::Tick() {
  // Targets: nearest food centre to the creature's centre, free slots included.
  for (int i = 0; i < kCreatures; ++i) {
    const double cx = x[i] + 8.0, cy = y[i] + 8.0;
    // A tie keeps the lower slot. With no food on the field every slot lies at (1000, 1000), so
    // slot 0 is the target.
    int best = 0;
    double bestD = 0.0;
    for (int j = 0; j < kSlots; ++j) {
      const double dx = (foodX[j] + 2.0) - cx, dy = (foodY[j] + 2.0) - cy;
      const double d = std::sqrt(dx * dx + dy * dy);
      if (j == 0 || d < bestD) {
        best = j;
        bestD = d;
      }
    }
    target[i] = best;
  }
  // Bearings: the compass point nearest the food's corner, relative to the heading.
  for (int i = 0; i < kCreatures; ++i) {
    const double fx = foodX[target[i]], fy = foodY[target[i]];
    int h = 0;
    double bestD = 0.0;
    for (int k = 0; k < 8; ++k) {
      const double dx = fx - (x[i] + kOffX[k]), dy = fy - (y[i] + kOffY[k]);
      const double d = std::sqrt(dx * dx + dy * dy);
      if (k == 0 || d < bestD) {
        h = k;
        bestD = d;
      }
    }
    // Adding 8 keeps the difference positive before the mask: point 1 seen from heading 6 gives 3.
    bearing[i] = (h + 8 - dir[i]) & 7;
  }
  for (int i = 0; i < kCreatures; ++i) {
    // The three genes of a bearing vote for a clockwise turn, straight on, or a turn back by one
    // (7 is -1 modulo 8). Ties favour the turn clockwise, then straight on.
    const double* g = genes[i] + 3 * bearing[i];
    if (g[0] >= g[1] && g[0] >= g[2]) dir[i] = (dir[i] + 1) & 7;
    else if (!(g[1] >= g[0] && g[1] >= g[2])) dir[i] = (dir[i] + 7) & 7;
  }
  for (int i = 0; i < kCreatures; ++i) Move(i);

  for (int i = 0; i < kCreatures; ++i) {
    for (int j = 0; j < kSlots; ++j) {
      // Touching edges count. An eaten food moves to 1000 at once, so no later creature gets it
      // too.
      if (foodX[j] + 4.0 >= x[i] && x[i] + 16.0 >= foodX[j] && foodY[j] + 4.0 >= y[i] &&
          y[i] + 16.0 >= foodY[j]) {
        ++meals[i];
        ++fed[i];
        if (foodKind[j] == 1) RandomizeGenome(i);
        foodX[j] = foodY[j] = 1000.0;
      }
    }
  }

  for (int p = 0; p < kCreatures; ++p) {
    if (meals[p] != 3) continue;
    const int pf = Fitness(p);
    meals[p] = 0;
    const int r = Replaced(p, -1);
    x[r] = x[p];
    y[r] = y[p];
    int g[2];
    // Two gene positions to swap in the child, each the sum of three draws, redrawn if past the
    // genome. If both are equal the swap changes nothing.
    for (int& v : g) {
      do {
        const int a = Rand10();
        const int b = Rand10();
        v = a + b + Rand10();
      } while (v >= kGenes);
    }
    for (int k = 0; k < kGenes; ++k) genes[r][k] = genes[p][k];
    const double t = genes[r][g[0]];
    genes[r][g[0]] = genes[r][g[1]];
    genes[r][g[1]] = t;
    frailty[r] = 1.0;
    fed[r] = 1;
    cooldown[r] = 80;
    const int cf = Fitness(r);
    // A child at 3 from a parent at 5 is given two repairs.
    if (cf < pf) RepairGenome(r, pf - cf);
  }

  mateA = mateB = -1;
  // At most one pair mates in a tick, the first found in index order. Which one becomes mateA
  // matters, as draws below 5 take its gene.
  for (int i = 0; i < kCreatures && mateA < 0; ++i) {
    if (cooldown[i] != 0) continue;
    for (int j = 0; j < kCreatures; ++j) {
      if (j == i || cooldown[j] != 0) continue;
      if (x[j] + 16.0 >= x[i] && x[i] + 16.0 >= x[j] && y[j] + 16.0 >= y[i] && y[i] + 16.0 >= y[j]) {
        mateA = j;
        mateB = i;
        break;
      }
    }
  }
  if (mateA >= 0) {
    const int a = mateA, b = mateB;
    const int r = Replaced(a, b);
    x[r] = (x[a] + x[b]) / 2;
    y[r] = (y[a] + y[b]) / 2;
    double sum = 0.0;
    for (int k = 0; k < kGenes; ++k) {
      genes[r][k] = Rand10() < 5 ? genes[a][k] : genes[b][k];
      sum += genes[r][k];
    }
    for (int k = 0; k < kGenes; ++k) genes[r][k] /= sum;
    const int fa = Fitness(a), fb = Fitness(b);
    const int best = fa > fb ? fa : fb;
    const int cf = Fitness(r);
    if (cf < best) RepairGenome(r, best - cf);
    frailty[r] = 1.0;
    fed[r] = 1;
    cooldown[a] = cooldown[b] = cooldown[r] = 80;
  }

  for (int i = 0; i < kCreatures; ++i) {
    // Frailty grows more slowly the more a creature has eaten: by 1 a tick at fed 1, by 0.25 at
    // fed 4.
    frailty[i] += 1.0 / fed[i];
    // A cooldown of 80 set earlier in this tick already drops to 79 here.
    if (cooldown[i] != 0) --cooldown[i];
  }
}

}  // namespace lab
