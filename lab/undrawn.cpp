// Scripts played through the simulation steps alone. The commands and callbacks are those of
// the runner (lab/runner.h), in the same order: the clicks before a tick, beforeTick, the
// tick, onTick, and onIdle when the commands run out; so a batch gives the same rows.
#include "lab/undrawn.h"

#include <deque>

#include "app/game_dlg.h"
#include "framework/application.h"
#include "framework/headless/headless.h"
#include "framework/own_call.h"
#include "lab/runner.h"
#include "lab/trace.h"

namespace lab {

// A call of its own in the loops that run a whole game of ticks (framework/own_call.h).
FW_OWN_CALL void SimulationTick(CGameDlg& d, bool count) {
  d.ChooseTargets();
  d.ComputeBearings();
  d.Steer();
  for (int i = 0; i < kCreatures; ++i) d.MoveCreature(i);  // DrawField's moves, in its order
  d.Eat();
  d.Divide();
  d.FindMates();
  d.Mate();
  if (count) d.CountTick();
  d.AgeCreatures();
}

namespace {

// A click as the game receives it: the handler reads the cursor, so the cursor goes there.
void ClickAt(CGameDlg& dlg, fw::headless::HeadlessBackend& backend, const Command& c) {
  CPoint screen = c.readApart ? CPoint(c.readX, c.readY) : CPoint(c.a, c.b);
  dlg.ClientToScreen(&screen);
  backend.setCursor(screen.x, screen.y);
  if (c.kind == Command::Kind::Left)
    dlg.OnLButtonDown(0, CPoint(c.a, c.b));
  else
    dlg.OnRButtonDown(0, CPoint(c.a, c.b));
}

}  // namespace

void RunUndrawn(const Script& script, const RunOptions& options, fw::headless::HeadlessBackend& backend,
                TraceFile& trace, RunResult& result) {
  // The clock moves only by ticks; a modal loop that would wait (the score dialog of a
  // clear) finds nothing due and is ended as with Esc, as the runner's closing leaves it.
  backend.setTimeLimit(backend.now());
  {
    CGameDlg dlg;
    if (!dlg.Create(IDD_GAME_DIALOG)) {
      result.ok = false;
      result.error = "the main dialog could not be created";
    }
    if (!options.shots.empty()) {
      result.ok = false;
      result.error = "screenshots need the drawing";
    }
    std::deque<Command> pending(script.commands.begin(), script.commands.end());
    long tick = 0;
    while (result.ok) {
      if (pending.empty()) {
        std::vector<Command> more;
        if (options.onIdle) options.onIdle(dlg, &more);
        if (more.empty()) break;
        pending.insert(pending.end(), more.begin(), more.end());
      }
      const Command c = pending.front();
      pending.pop_front();
      switch (c.kind) {
        case Command::Kind::Clock: backend.setLocalTime(c.a, c.b, c.c); break;
        case Command::Kind::Start:
          // As a press of the button: only while it is enabled, and a paused game resumes.
          if (dlg.GetDlgItem(IDC_START)->IsWindowEnabled()) {
            const bool newGame = !dlg.m_paused;
            dlg.OnStart();
            if (newGame) tick = 0;
          }
          break;
        case Command::Kind::Left:
        case Command::Kind::Right: ClickAt(dlg, backend, c); break;
        case Command::Kind::Tick:
          for (int k = 0; k < c.a; ++k) {
            backend.setTimeLimit(backend.now() + kTickPeriodMs);
            backend.advanceClock(kTickPeriodMs);
            // The timer runs from Start on, also after a clear, and not before or paused.
            if (dlg.GetDlgItem(IDC_START)->IsWindowEnabled() && !dlg.m_cleared) continue;
            if (options.beforeTick) options.beforeTick(tick + 1, dlg);
            const BOOL wasCleared = dlg.m_cleared;
            SimulationTick(dlg, true);
            if (dlg.m_cleared && !wasCleared) ++result.scoreDialogs;
            TickDone(++tick, dlg, options, trace, result);
          }
          break;
        default:
          result.ok = false;
          result.error = "line " + std::to_string(c.line) + ": this command needs the drawing";
          break;
      }
    }
    result.ticks = tick;
    result.count = dlg.m_count;
    result.cleared = dlg.m_cleared != FALSE;
    dlg.DestroyWindow();
  }
  fw::ResetThreadState();
}

}  // namespace lab
