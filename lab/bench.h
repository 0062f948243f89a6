// Speed of the game: the simulation steps alone, the same rules in the tight model, the whole
// tick with drawing, and whole games side by side on several threads. Every measure plays the
// same fixed feeding (FeedingScript), so the worlds being timed are the same worlds.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "framework/headless/headless_backend.h"
#include "script/script.h"

class CGameDlg;

namespace lab {

struct FeedClick {
  int x = 0;  // main-dialog client pixels
  int y = 0;
  int button = 1;  // 1 plain food, 3 scramble food
};

// A player who clicks about one tick in three: mostly plain food on the field, now and then
// scramble food. Its clicks come from its own generator, never from the game's.
class FeedingScript {
 public:
  explicit FeedingScript(std::uint32_t seed = 1) : m_state(seed) {}
  // The click that comes before the next tick, if any.
  bool Next(FeedClick* click);

 private:
  int Draw(int n);  // 0..n-1
  std::uint32_t m_state;
};

// The same feeding as a lab script: clock, start, then each tick's click and the tick.
Script FeedingRunScript(long ticks, int hour, int minute, int second, std::uint32_t feedSeed = 1);

// The main dialog created on this thread's own headless backend, for calling the game's steps
// directly. The backend is this thread's until the object dies.
class HeadlessGame {
 public:
  explicit HeadlessGame(std::uint32_t seed);
  ~HeadlessGame();
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;

  // A click through the game's own handlers, with the cursor where the click is.
  void Click(const FeedClick& click);
  // The tick's simulation steps, with the ten moves in place of the drawing pass.
  void Steps();
  // The whole tick as the timer runs it, drawing included.
  void Tick();
  CGameDlg& dlg() { return *m_dlg; }

 private:
  fw::headless::HeadlessBackend m_backend;
  std::unique_ptr<CGameDlg> m_dlg;
};

struct Rate {
  long ticks = 0;
  double seconds = 0.0;
  double perSecond() const { return seconds > 0.0 ? ticks / seconds : 0.0; }
};

// Each measure plays `ticks` ticks of the feeding from a new world of `seed`, on this thread.
Rate TimeGameSteps(long ticks, std::uint32_t seed);
Rate TimeReferenceSteps(long ticks, std::uint32_t seed);
Rate TimeWholeTick(long ticks, std::uint32_t seed);
// Through the lab runner: clicks as events, the timer and the message loop included; the game
// started at `second` of the day.
Rate TimeRunner(long ticks, long second = 43200);
// `games` games of `poterin-lab batch` (its random feeding, `ticks` ticks each unless one
// clears first) on `jobs` threads at once, drawn or not (--draw none), from seed base
// `second`; the ticks of all games.
Rate TimeParallelGames(int jobs, int games, long ticks, bool draw = true, long second = 43200);
// The seed the game's Start draws at `second` of the day (mod 86400): HHMMSS as a number.
std::uint32_t StartSeed(long second);

struct BenchOptions {
  long ticks = 100000;          // ticks of each measure
  long seed = 43200;            // as batch --seed: every measure's game starts at this second of the day (noon)
  int repeats = 3;              // the best of these is reported
  long batchTicks = 20000;      // ticks of each game of the batch measure
  int batchJobs = 0;            // the most threads of the batch measure; 0: every core
};

// Runs every measure and prints a table to out; 0.
int RunBench(const BenchOptions& options, std::FILE* out);

}  // namespace lab
