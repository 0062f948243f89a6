// The soak: the real game on the lab runner for a long time under random clicks of both
// buttons anywhere on the main dialog (field, panels, labels, buttons; never "終了", which
// would end it), with every world invariant checked after every tick. Score dialogs that
// open (a clear, the Score button) are closed by the runner; a clear re-enables Start, and a
// click on it begins a new game, which the soak follows. A long soak is a row of sessions, each
// a fresh run of the program with its own clock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CGameDlg;

namespace lab {

// Where clicks may have put food: the field position of every click of each button so far.
class FoodLedger {
 public:
  // A click at main-dialog client pixel (x, y); button 1 or 3.
  void Add(int x, int y, int button);
  // Whether a click of the button for kind (0 plain, 1 scramble) would have put food there.
  bool Explains(double foodX, double foodY, int kind) const;

 private:
  static constexpr int kSpan = 2048;  // client pixels -kSpan/2 .. kSpan/2 on each axis
  std::vector<bool> m_seen[2];
};

// The first broken invariant of the world as a tick leaves it, naming the creature or slot;
// "" when all hold.
std::string CheckWorld(const CGameDlg& dlg, const FoodLedger& ledger);

struct SoakOptions {
  long ticks = 1000000;
  std::uint32_t seed = 1;  // seeds the clicks and sets the clock that seeds the game
};

struct SoakResult {
  bool ok = true;          // no invariant broken and the runner had no trouble
  long ticks = 0;          // ticks run
  std::string violation;   // "tick T (game tick t): ..." for the first broken invariant
  std::string error;       // the runner's trouble, if any
  long leftClicks = 0;
  long rightClicks = 0;
  int sessions = 0;        // runs of the program, 100,000 ticks each at most
  int games = 0;           // games begun by a Start
  int scoreDialogs = 0;
  long foodTicks = 0;      // ticks that ended with food on the field
  long meals = 0;          // foods seen eaten (one placed and eaten in the same tick slips by)
};

SoakResult RunSoak(const SoakOptions& options);

}  // namespace lab
