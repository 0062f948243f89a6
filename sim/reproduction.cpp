// Division, mating and ageing. Every newborn overwrites the frailest creature that is not one
// of its parents, and is repaired up to its (fitter) parent's fitness. Random draws, in order:
// g1 then g2 of each division in creature order, then the 24 crossover draws of the mating.
#include "app/game_dlg.h"

namespace {

constexpr int kCreatureEraser = 49;

}  // namespace

int CGameDlg::ChooseReplaced(int protectedA, int protectedB) {
  // Every frailty is above 0, so a protected candidate halved often enough drops below one of
  // the others and the search ends. The halving is kept: a frail parent comes out younger.
  for (;;) {
    double highest = 0.0;
    int candidate = 0;
    for (int k = 0; k < kCreatures; ++k) {
      if (m_frailty[k] > highest) {
        highest = m_frailty[k];
        candidate = k;
      }
    }
    if (candidate != protectedA && candidate != protectedB) return candidate;
    m_frailty[candidate] /= 2.0;
  }
}

void CGameDlg::Divide() {
  // Later parents see earlier divisions of this pass: a replaced creature keeps the meal count
  // of the one it overwrote and may divide in turn.
  for (int p = 0; p < kCreatures; ++p) {
    if (m_meals[p] != kMealsToDivide) continue;
    const int pf = Fitness(p);
    m_meals[p] = 0;
    const int r = ChooseReplaced(p, -1);

    CWnd* field = GetDlgItem(IDC_FIELD);
    CDC* pDC = field->GetDC();
    BlitSprite(pDC, kCreatureEraser, static_cast<int>(m_x[r]), static_cast<int>(m_y[r]));
    field->ReleaseDC(pDC);

    m_x[r] = m_x[p];
    m_y[r] = m_y[p];

    // Each position is the sum of three draws, redrawn whole while it is off the genome.
    int swap[2];
    for (int& g : swap) {
      do {
        const int a = Rand10();
        const int b = Rand10();
        const int c = Rand10();
        g = a + b + c;
      } while (g >= kGenes);
    }
    for (int k = 0; k < kGenes; ++k) m_genes[r][k] = m_genes[p][k];
    const double held = m_genes[r][swap[0]];
    m_genes[r][swap[0]] = m_genes[r][swap[1]];
    m_genes[r][swap[1]] = held;

    m_frailty[r] = 1.0;
    m_fed[r] = 1;
    m_cooldown[r] = kMateCooldown;
    const int cf = Fitness(r);
    if (cf < pf) RepairGenome(r, pf - cf);
  }
}

void CGameDlg::FindMates() {
  m_mateA = -1;
  m_mateB = -1;
  for (int i = 0; i < kCreatures; ++i) {
    for (int j = 0; j < kCreatures; ++j) {
      if (j == i) continue;
      if (m_cooldown[j] != 0 || m_cooldown[i] != 0) continue;
      // Positions as they are: a pair touching only across a wrapping edge does not count.
      if (m_x[j] + 16.0 >= m_x[i] && m_x[i] + 16.0 >= m_x[j] &&
          m_y[j] + 16.0 >= m_y[i] && m_y[i] + 16.0 >= m_y[j]) {
        m_mateA = j;
        m_mateB = i;
        return;
      }
    }
  }
}

void CGameDlg::Mate() {
  if (m_mateA == -1) return;
  const int a = m_mateA;
  const int b = m_mateB;
  const int r = ChooseReplaced(a, b);

  CWnd* field = GetDlgItem(IDC_FIELD);
  CDC* pDC = field->GetDC();
  BlitSprite(pDC, kCreatureEraser, static_cast<int>(m_x[r]), static_cast<int>(m_y[r]));
  field->ReleaseDC(pDC);

  m_x[r] = (m_x[a] + m_x[b]) / 2;
  m_y[r] = (m_y[a] + m_y[b]) / 2;

  double sum = 0.0;
  for (int g = 0; g < kGenes; ++g) {
    m_genes[r][g] = Rand10() < 5 ? m_genes[a][g] : m_genes[b][g];
    sum += m_genes[r][g];
  }
  for (int g = 0; g < kGenes; ++g) m_genes[r][g] /= sum;

  const int fa = Fitness(a);
  const int fb = Fitness(b);
  const int best = fa > fb ? fa : fb;
  const int cf = Fitness(r);
  if (cf < best) RepairGenome(r, best - cf);

  m_frailty[r] = 1.0;
  m_fed[r] = 1;
  m_cooldown[a] = kMateCooldown;
  m_cooldown[b] = kMateCooldown;
  m_cooldown[r] = kMateCooldown;
}

void CGameDlg::AgeCreatures() {
  for (int i = 0; i < kCreatures; ++i) {
    m_frailty[i] += 1.0 / m_fed[i];
    if (m_cooldown[i] != 0) m_cooldown[i] -= 1;
  }
}
