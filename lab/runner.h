// Runs a lab script on the real game (CGameDlg, the framework and its drawing) on this
// thread's own headless backend, as fast as the machine allows: the virtual clock jumps from
// one timer period to the next. Several runners may run at once on different threads.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "script/script.h"

class CGameDlg;
namespace fw::headless {
class HeadlessBackend;
}

namespace lab {

struct Shot {
  long tick;          // after this tick of the game; 0: just before its first tick
  std::string path;   // "-": standard output
  ShotWindow window = ShotWindow::Main;
  long game = 0;      // of the script's games, from 1 (each Start begins one); 0: the first to reach the tick
};

struct RunOptions {
  // false: each tick the simulation steps alone, nothing drawn (lab/undrawn.h); the script may
  // then hold only clock, start, left, right and tick.
  bool draw = true;
  std::string tracePath;         // one JSON line per tick; empty for none
  // Screenshots after these ticks, each taken once. A window other than the main dialog may
  // also be taken while it is open during its tick (the score dialog of a clear opens inside
  // the tick that cleared the game).
  std::vector<Shot> shots;
  int startHour = 0;             // virtual local time of day when the run begins
  int startMinute = 0;
  int startSecond = 0;
  // Called after every whole tick with the tick number (since the Start of the current game)
  // and the world as the tick left it. Batch statistics and the soak test hang here.
  std::function<void(long tick, const CGameDlg& dlg)> onTick;
  // Called as each tick begins, before any step of it runs, with the number that tick will
  // have: the world as the clicks between ticks left it, which onTick can no longer see.
  std::function<void(long tick, const CGameDlg& dlg)> beforeTick;
  // Called when the script's commands are used up: it may append more (a feeding policy plays
  // this way, a tick at a time); when it appends none the run ends.
  std::function<void(const CGameDlg& dlg, std::vector<Command>* more)> onIdle;
  // Called once when the commands are used up (and onIdle added none), before the runner
  // closes what is open: a viewer shows the last picture here for as long as it likes.
  std::function<void()> onEnd;
  // The backend to run on (one that also shows the windows somewhere); none: a plain one.
  fw::headless::HeadlessBackend* backend = nullptr;
};

struct RunResult {
  bool ok = true;
  std::string error;      // what went wrong when !ok (a file that could not be written)
  long ticks = 0;         // ticks since the last new game's Start
  long totalTicks = 0;    // every tick of the run
  int count = 0;          // m_count at the end
  bool cleared = false;   // m_cleared at the end
  long clearTick = 0;     // tick of the current game in which it was cleared, 0 if never
  int scoreDialogs = 0;   // score dialogs that opened (clears and "score")
  std::vector<std::string> messages;  // the text of every message box the game showed
  std::vector<Shot> missedShots;      // shots whose tick never came
  // The line of the first command that never ran, because the game ended before it (its
  // "終了", a failure) or a tick command was cut short; 0 when every command ran.
  int stoppedAtLine = 0;
};

RunResult RunScript(const Script& script, const RunOptions& options);

// The same with the commands pulled one at a time as the run needs them (a ScriptReader over
// a large recording), so that they are never all in memory; false from source: no more.
using CommandSource = std::function<bool(Command* next)>;
RunResult RunScript(const CommandSource& source, const RunOptions& options);

}  // namespace lab
