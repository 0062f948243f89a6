// The game without its drawing: each tick runs the simulation steps alone, the ten moves in
// place of the field's drawing pass, and draws no panel, lamp or count. The world goes on
// exactly as in the whole tick, since drawing takes no random number and changes no state.
#pragma once

class CGameDlg;

namespace fw::headless {
class HeadlessBackend;
}

namespace lab {

struct Script;
struct RunOptions;
struct RunResult;
class TraceFile;

// One tick's steps in their order without drawing; with count, CountTick in its place (a
// clear runs the score dialog, which ends as with Esc unless a driver closes it first).
void SimulationTick(CGameDlg& dlg, bool count);

// RunScript's body without drawing, on the backend RunScript made: the dialog is made but
// never shown or painted, the commands run as direct calls of the game's handlers, and each
// tick is SimulationTick. Only clock, start, left, right and tick can run this way; any
// other command is refused.
void RunUndrawn(const Script& script, const RunOptions& options, fw::headless::HeadlessBackend& backend,
                TraceFile& trace, RunResult& result);

// What the runner does after every whole tick, drawn or not (lab/runner.cpp): counts it,
// notes a clear, adds the trace line and calls onTick.
void TickDone(long tick, const CGameDlg& dlg, const RunOptions& options, TraceFile& trace, RunResult& result);

}  // namespace lab
