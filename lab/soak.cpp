// The soak's clicks come from its own generator, a few between ticks and now and then a burst
// that fills every food slot; most land on the field, where the creatures can eat them, the
// rest anywhere on the dialog but "終了". The check after each tick stops the run at the
// first fault, which it reports with the tick and the creature or slot.
#include "lab/soak.h"

#include <cmath>
#include <random>
#include <sstream>

#include "app/game_dlg.h"
#include "lab/reference_sim.h"
#include "lab/runner.h"

namespace lab {

namespace {

constexpr int kMostUnreachable = 2;
// A game whose creatures cannot reach the food they head for eats nothing more, and a
// full food table takes no more clicks: after some 100,000 ticks most games have settled
// so. The program is started afresh then, as a player would, so that the clicks keep
// mattering.
constexpr long kSessionTicks = 100000;

bool InRange(double v, double low, double high) { return v >= low && v <= high; }

}  // namespace

void FoodLedger::Add(int x, int y, int button) {
  const int kind = button == 1 ? 0 : 1;
  if (m_seen[kind].empty()) m_seen[kind].assign(static_cast<size_t>(kSpan) * kSpan, false);
  const int fx = x - 20 + kSpan / 2, fy = y - 20 + kSpan / 2;
  if (fx < 0 || fy < 0 || fx >= kSpan || fy >= kSpan) return;
  m_seen[kind][static_cast<size_t>(fy) * kSpan + fx] = true;
}

bool FoodLedger::Explains(double foodX, double foodY, int kind) const {
  if (kind != 0 && kind != 1) return false;
  if (m_seen[kind].empty() || foodX != std::floor(foodX) || foodY != std::floor(foodY)) return false;
  // A left click puts food only inside the field's bounds.
  if (kind == 0 && !(foodX >= 1 && foodX <= 299 && foodY >= 1 && foodY <= 294)) return false;
  const double fx = foodX + kSpan / 2, fy = foodY + kSpan / 2;
  if (fx < 0 || fy < 0 || fx >= kSpan || fy >= kSpan) return false;
  return m_seen[kind][static_cast<size_t>(fy) * kSpan + static_cast<size_t>(fx)];
}

std::string CheckWorld(const CGameDlg& d, const FoodLedger& ledger) {
  std::ostringstream out;
  out.precision(17);
  for (int i = 0; i < kCreatures; ++i) {
    auto bad = [&](const char* what) -> std::ostringstream& {
      out << "creature " << i << ": " << what << " ";
      return out;
    };
    if (!InRange(d.m_x[i], 0.0, kMaxPos)) bad("x") << d.m_x[i];
    else if (!InRange(d.m_y[i], 0.0, kMaxPos)) bad("y") << d.m_y[i];
    else if (!(d.m_frailty[i] > 0.0 && std::isfinite(d.m_frailty[i]))) bad("frailty") << d.m_frailty[i];
    else if (d.m_cooldown[i] < 0 || d.m_cooldown[i] > kMateCooldown) bad("cooldown") << d.m_cooldown[i];
    else if (d.m_dir[i] < 0 || d.m_dir[i] >= kBearings) bad("dir") << d.m_dir[i];
    else if (d.m_bearing[i] < 0 || d.m_bearing[i] >= kBearings) bad("bearing") << d.m_bearing[i];
    else if (d.m_target[i] < 0 || d.m_target[i] >= kFoodSlots) bad("target") << d.m_target[i];
    else if (d.m_fed[i] < 1) bad("fed") << d.m_fed[i];
    else if (d.m_meals[i] < 0) bad("meals") << d.m_meals[i];
    if (out.tellp() != 0) return out.str();
    int fitness = 0;
    for (int g = 0; g < kGenes; ++g) {
      const double v = d.m_genes[i][g];
      if (!(v > 0.0 && std::isfinite(v))) {
        bad("gene") << g << " = " << v;
        return out.str();
      }
    }
    for (int b = 0; b < kBearings; ++b) {
      // Counted as the reference world counts it, without the game.
      const double* g = d.m_genes[i];
      const int ideal = ReferenceWorld::kIdeal[b];
      fitness += g[ideal] > g[ReferenceWorld::kRivalP[b]] && g[ideal] > g[ReferenceWorld::kRivalQ[b]];
    }
    if (fitness < 0 || fitness > kMaxFitness) {
      bad("fitness") << fitness;
      return out.str();
    }
  }
  const int a = d.m_mateA, b = d.m_mateB;
  const bool none = a == -1 && b == -1;
  const bool pair = a >= 0 && a < kCreatures && b >= 0 && b < kCreatures && a != b;
  if (!none && !pair) {
    out << "mates " << a << " and " << b;
    return out.str();
  }
  if (d.m_count < 0 || d.m_count > kCountCap) {
    out << "count " << d.m_count;
    return out.str();
  }
  for (int j = 0; j < kFoodSlots; ++j) {
    const double x = d.m_foodX[j], y = d.m_foodY[j];
    if (x > kFreeSlotTest) {
      if (x != kFreeSlotPos || y != kFreeSlotPos) {
        out << "food slot " << j << ": free at " << x << "," << y;
        return out.str();
      }
    } else if (!ledger.Explains(x, y, d.m_foodKind[j])) {
      out << "food slot " << j << ": kind " << d.m_foodKind[j] << " at " << x << "," << y
          << " where no click put it";
      return out.str();
    }
  }
  return "";
}

namespace {

// One run of the program: a Start, then `ticks` ticks under random clicks.
void RunSession(long ticks, std::uint32_t second, std::mt19937& random, SoakResult& result) {
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  FoodLedger ledger;
  long issued = 0;  // ticks asked of the runner so far
  long ran = 0;
  // Slots that held food at the end of the last tick: clicks only fill free slots, so one
  // found free after the next tick was eaten (unless a new game freed it).
  bool held[kFoodSlots] = {};

  RunOptions run;
  run.startHour = static_cast<int>(second / 3600);
  run.startMinute = static_cast<int>(second / 60 % 60);
  run.startSecond = static_cast<int>(second % 60);
  run.onTick = [&](long tick, const CGameDlg& dlg) {
    if (!result.violation.empty()) return;
    ++result.ticks;
    ++ran;
    if (tick == 1) ++result.games;
    const std::string broken = CheckWorld(dlg, ledger);
    if (!broken.empty()) {
      std::ostringstream out;
      out << "tick " << result.ticks << " (game tick " << tick << "): " << broken;
      result.violation = out.str();
      return;
    }
    int food = 0;
    for (int j = 0; j < kFoodSlots; ++j) {
      const bool now = dlg.m_foodX[j] <= kFreeSlotTest;
      if (held[j] && !now && tick != 1) ++result.meals;
      held[j] = now;
      food += now;
    }
    if (food > 0) ++result.foodTicks;
  };
  run.onIdle = [&](const CGameDlg& dlg, std::vector<Command>* more) {
    if (!result.violation.empty() || issued >= ticks) return;
    if (issued == 0) more->push_back(MakeCommand(Command::Kind::Start));
    CRect client;
    dlg.GetClientRect(&client);
    // "終了" ends the program; every other spot of the dialog is fair game.
    CRect exitButton;
    dlg.GetDlgItem(IDOK)->GetWindowRect(&exitButton);
    CPoint corner(exitButton.left, exitButton.top);
    dlg.ScreenToClient(&corner);
    exitButton = CRect(corner.x, corner.y, corner.x + exitButton.Width(), corner.y + exitButton.Height());

    // Scramble food dropped off the field is out of every creature's reach and holds its slot
    // until the next game; past a few such slots, clicks off the field use the left button,
    // so that the creatures keep getting food.
    int unreachable = 0;
    for (int j = 0; j < kFoodSlots; ++j) {
      const double x = dlg.m_foodX[j], y = dlg.m_foodY[j];
      unreachable += x <= kFreeSlotTest && (x < -4.0 || x > 300.0 || y < -4.0 || y > 300.0);
    }

    const int roll = below(100);
    const int clicks = roll < 2 ? 5 + below(21) : roll < 50 ? 1 : 0;
    for (int k = 0; k < clicks; ++k) {
      CPoint p;
      const bool onField = below(10) < 8;
      do {
        if (onField) {
          p = CPoint(21 + below(299), 21 + below(294));
        } else {
          p = CPoint(client.left + below(client.Width()), client.top + below(client.Height()));
        }
      } while (exitButton.PtInRect(p));
      const int button = below(10) < 6 || (!onField && unreachable >= kMostUnreachable) ? 1 : 3;
      ledger.Add(p.x, p.y, button);
      (button == 1 ? result.leftClicks : result.rightClicks) += 1;
      more->push_back(MakeCommand(button == 1 ? Command::Kind::Left : Command::Kind::Right, p.x, p.y));
    }
    const long step = std::min<long>(1 + below(3), ticks - issued);
    issued += step;
    more->push_back(MakeCommand(Command::Kind::Tick, static_cast<int>(step)));
  };

  const RunResult r = RunScript(Script(), run);
  result.scoreDialogs += r.scoreDialogs;
  if (!r.ok && result.error.empty()) result.error = r.error;
  if (result.violation.empty() && result.error.empty() && ran != ticks) {
    std::ostringstream out;
    out << "the game ran " << ran << " ticks of " << ticks << " in a session";
    result.error = out.str();
  }
}

}  // namespace

SoakResult RunSoak(const SoakOptions& o) {
  SoakResult result;
  std::mt19937 random(o.seed);
  for (long done = 0, session = 0; done < o.ticks && result.violation.empty() && result.error.empty(); ++session) {
    const long ticks = std::min(kSessionTicks, o.ticks - done);
    RunSession(ticks, static_cast<std::uint32_t>((o.seed + session * 7919) % 86400), random, result);
    done += ticks;
    ++result.sessions;
  }
  result.ok = result.violation.empty() && result.error.empty();
  return result;
}

}  // namespace lab
