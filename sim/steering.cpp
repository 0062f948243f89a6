// Targeting, steering and the movement step. Targets and bearings are worked out for all ten
// creatures from the positions at the start of the tick; the drawing pass then moves them
// one by one with MoveCreature. Sums are formed as written: offset onto the creature first.
#include <cmath>

#include "app/game_dlg.h"

namespace {

// Compass points on the rim of the 16 x 16 sprite: its centre plus 8 times each step.
constexpr double kCompassX[kBearings] = {2.32, 8.0, 13.68, 16.0, 13.68, 8.0, 2.32, 0.0};
constexpr double kCompassY[kBearings] = {2.32, 0.0, 2.32, 8.0, 13.68, 16.0, 13.68, 8.0};

}  // namespace

void CGameDlg::ChooseTargets() {
  for (int i = 0; i < kCreatures; ++i) {
    int best = 0;
    double bestDistance = 0.0;
    // Free slots take part too: they lie at (1000, 1000), behind any food on the field.
    for (int j = 0; j < kFoodSlots; ++j) {
      const double dx = (m_foodX[j] + 2.0) - (m_x[i] + 8.0);
      const double dy = (m_foodY[j] + 2.0) - (m_y[i] + 8.0);
      const double d = std::sqrt(dx * dx + dy * dy);
      if (j == 0 || d < bestDistance) {
        best = j;
        bestDistance = d;
      }
    }
    m_target[i] = best;
  }
}

void CGameDlg::ComputeBearings() {
  for (int i = 0; i < kCreatures; ++i) {
    const int t = m_target[i];
    int h = 0;
    double bestDistance = 0.0;
    // Measured to the food's top-left corner, unlike the choice of target.
    for (int k = 0; k < kBearings; ++k) {
      const double dx = m_foodX[t] - (m_x[i] + kCompassX[k]);
      const double dy = m_foodY[t] - (m_y[i] + kCompassY[k]);
      const double d = std::sqrt(dx * dx + dy * dy);
      if (k == 0 || d < bestDistance) {
        h = k;
        bestDistance = d;
      }
    }
    m_bearing[i] = (h + 8 - m_dir[i]) % 8;
  }
}

void CGameDlg::Steer() {
  for (int i = 0; i < kCreatures; ++i) {
    const double* g = m_genes[i] + 3 * m_bearing[i];
    const double r = g[0];
    const double s = g[1];
    const double l = g[2];
    // Equal weights: right beats straight on, which beats left.
    if (r >= s && r >= l) {
      m_dir[i] = (m_dir[i] + 1) % 8;
    } else if (s >= r && s >= l) {
      // straight on
    } else {
      m_dir[i] = (m_dir[i] + 7) % 8;
    }
  }
}

void CGameDlg::MoveCreature(int i) {
  int d = m_dir[i];
  // One step in ten wanders; the heading itself is kept for the next tick.
  if (Rand10() == 0) {
    do {
      d = Rand10();
    } while (d > 7);
  }
  double& x = m_x[i];
  double& y = m_y[i];
  // A step that would leave 0..284 is not taken; one coordinate wraps instead, x before y,
  // so a creature in a corner wraps in x on one tick and in y on a later one.
  switch (d) {
    case 0:
      if (x > 0.71 && y > 0.71) {
        x -= 0.71;
        y -= 0.71;
      } else if (x <= 0.71) {
        x = 284.0;
      } else {
        y = 284.0;
      }
      break;
    case 1:
      if (y > 1.0) {
        y -= 1.0;
      } else {
        y = 284.0;
      }
      break;
    case 2:
      if (x < 283.29 && y > 0.71) {
        x += 0.71;
        y -= 0.71;
      } else if (x >= 283.29) {
        x = 0.0;
      } else {
        y = 284.0;
      }
      break;
    case 3:
      if (x < 283.0) {
        x += 1.0;
      } else {
        x = 0.0;
      }
      break;
    case 4:
      if (x < 283.29 && y < 283.29) {
        x += 0.71;
        y += 0.71;
      } else if (x >= 283.29) {
        x = 0.0;
      } else {
        y = 0.0;
      }
      break;
    case 5:
      if (y < 283.0) {
        y += 1.0;
      } else {
        y = 0.0;
      }
      break;
    case 6:
      if (x > 0.71 && y < 283.29) {
        x -= 0.71;
        y += 0.71;
      } else if (x <= 0.71) {
        x = 284.0;
      } else {
        y = 0.0;
      }
      break;
    default:  // 7, left
      if (x > 1.0) {
        x -= 1.0;
      } else {
        x = 284.0;
      }
      break;
  }
}
